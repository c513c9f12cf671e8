// The input system: the first system and the only one in the input list. It turns every
// KeyEvent into the any-key event of its phase, the key's own event (ATriggered, F5Down,
// VK_PAD_AReleased ...) and the Ctrl shortcut events, and consumes the record. It has no
// signature and no per-frame work. Depends on ecs/System.h, core/TypeName.h and the key events.
#pragma once

#include "core/TypeName.h"
#include "ecs/System.h"

struct KeyEvent;

namespace BK::System {

class InputSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Input;

    // Subscribes OnKeyEvent to KeyEvent, with the system as owner.
    void Init() override;
    void Update(float deltaTime) override;
    // Removes the system's subscriptions.
    void Exit() override;

    // Publishes, in order: ANYTriggered, ANYReleased or ANYDown; the key's event of that phase
    // when the key has a family; the Ctrl shortcut when one applies. Always true: no later
    // KeyEvent subscriber receives the record.
    bool OnKeyEvent(const KeyEvent* event);
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::InputSystem)
