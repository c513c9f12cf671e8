// Keyboard and gamepad-button events: the raw KeyEvent record, the Triggered/Down/Released
// family of every key in the key table, the any-key events and the Ctrl shortcuts. Depends on
// core/Event.h and events/KeyTable.h.
#pragma once

#include "core/Event.h"
#include "events/KeyTable.h"

// One key in one fixed step; exactly one of triggered (went down), down (held) and released (went
// up) is set. Gamepad buttons carry false modifiers.
struct KeyEvent : Event {
    BK_EVENT_NAME(KeyEvent)
    KeyCode key = 0;
    bool shift = false;
    bool ctrl = false;
    bool alt = false;
    bool triggered = false;
    bool down = false;
    bool released = false;
};

#define BK_EMPTY_EVENT(Name) \
    struct Name : Event {    \
        BK_EVENT_NAME(Name)  \
    };

#define BK_KEY_FAMILY(Stem, Code)   \
    BK_EMPTY_EVENT(Stem##Triggered) \
    BK_EMPTY_EVENT(Stem##Down)      \
    BK_EMPTY_EVENT(Stem##Released)

// ATriggered, ADown, AReleased, ... VK_PAD_RTHUMB_PRESSReleased.
BK_KEY_TABLE(BK_KEY_FAMILY)

// Published for every key record, before the key's own event.
BK_KEY_FAMILY(ANY, 0)

// Declared for the script host's key state; no key-table entry, so never published.
BK_KEY_FAMILY(BACKSPACE, 0x08)

#define BK_CTRL_SHORTCUT(Letter, Phase) BK_EMPTY_EVENT(Ctrl##Letter##Phase)
// CtrlBReleased, CtrlCTriggered, CtrlDTriggered, CtrlSTriggered, CtrlVTriggered, CtrlYTriggered, CtrlZTriggered.
BK_CTRL_SHORTCUT_TABLE(BK_CTRL_SHORTCUT)
#undef BK_CTRL_SHORTCUT

#undef BK_KEY_FAMILY
#undef BK_EMPTY_EVENT
