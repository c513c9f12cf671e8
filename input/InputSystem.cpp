// The input system's key translation, generated from the key table (events/KeyTable.h).
#include "input/InputSystem.h"

#include "core/EventBus.h"
#include "events/KeyEvents.h"

namespace BK::System {
namespace {

// Each set phase flag publishes its event; a key record has exactly one.
template <class Triggered, class Down, class Released>
void PublishPhases(const KeyEvent& event) {
    if (event.triggered) {
        EventBus::Publish(Triggered{});
    }
    if (event.released) {
        EventBus::Publish(Released{});
    }
    if (event.down) {
        EventBus::Publish(Down{});
    }
}

// The shortcut macro builds these names by pasting the phase onto InPhase, so a shortcut row can
// only use a phase that has a function here.
bool InPhaseTriggered(const KeyEvent& event) {
    return event.triggered;
}
bool InPhaseReleased(const KeyEvent& event) {
    return event.released;
}

}  // namespace

void InputSystem::Init() {
    // The lambda captures this, so the subscription must be gone before the system is destroyed;
    // Exit removes it by the same owner pointer.
    EventBus::Subscribe<KeyEvent>(this, [this](const KeyEvent* event) { return OnKeyEvent(event); });
}

void InputSystem::Update(float) {}

void InputSystem::Exit() {
    EventBus::Unsubscribe(this);
}

bool InputSystem::OnKeyEvent(const KeyEvent* event) {
    PublishPhases<ANYTriggered, ANYDown, ANYReleased>(*event);

    // Each table row becomes a case label, so two rows with the same code would not compile. A key
    // without a row still had its ANY event above.
    switch (event->key) {
#define BK_KEY_CASE(Stem, Code)                                             \
    case Code:                                                              \
        PublishPhases<Stem##Triggered, Stem##Down, Stem##Released>(*event); \
        break;
        BK_KEY_TABLE(BK_KEY_CASE)
#undef BK_KEY_CASE
        default:
            break;
    }

    // Shortcuts come in addition to the key's own event, which the switch has already published
    // for this record.
    if (event->ctrl) {
#define BK_SHORTCUT_CASE(Letter, Phase)                         \
    if (event->key == Keys::Letter && InPhase##Phase(*event)) { \
        EventBus::Publish(Ctrl##Letter##Phase{});               \
    }
        BK_CTRL_SHORTCUT_TABLE(BK_SHORTCUT_CASE)
#undef BK_SHORTCUT_CASE
    }
    return true;
}

}  // namespace BK::System
