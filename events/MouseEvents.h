// Mouse events: movement and the buttons polled by the input manager, and the middle button and
// wheel messages of the window. Depends on core/Event.h.
#pragma once

#include <cstdint>

#include "core/Event.h"

// x, y: the cursor relative to the centre of the client area, y up; dx, dy: the change since the
// previous fixed step.
struct MouseMoveEvent : Event {
    BK_EVENT_NAME(MouseMoveEvent)
    int32_t x = 0;
    int32_t y = 0;
    int32_t dx = 0;
    int32_t dy = 0;
};

// The modifier keys held; always false in the events the window messages publish.
#define BK_MOUSE_BUTTON_EVENT(Name) \
    struct Name : Event {           \
        BK_EVENT_NAME(Name)         \
        bool shift = false;         \
        bool ctrl = false;          \
        bool alt = false;           \
    };

BK_MOUSE_BUTTON_EVENT(LMouseDownEvent)
BK_MOUSE_BUTTON_EVENT(LMouseReleasedEvent)
BK_MOUSE_BUTTON_EVENT(LMousePressedEvent)
BK_MOUSE_BUTTON_EVENT(LMouseDoubleClickEvent)
BK_MOUSE_BUTTON_EVENT(RMouseDownEvent)
BK_MOUSE_BUTTON_EVENT(RMouseReleasedEvent)
BK_MOUSE_BUTTON_EVENT(RMousePressedEvent)
BK_MOUSE_BUTTON_EVENT(RMouseDoubleClickEvent)
BK_MOUSE_BUTTON_EVENT(MMouseDownEvent)
BK_MOUSE_BUTTON_EVENT(MMouseReleasedEvent)

#undef BK_MOUSE_BUTTON_EVENT

// _x is always 0; _y the signed wheel delta, 120 per notch, towards the user negative.
struct MouseScrolledEvent : Event {
    BK_EVENT_NAME(MouseScrolledEvent)
    float _x = 0.0f;
    float _y = 0.0f;
};
