// Buttons: each step the state and image follow the cursor and the left mouse button (idle,
// hovering, clicked while held, released for one step after a click). Active only while the
// scene plays full-window; once a gamepad is connected the mouse is ignored until it
// disconnects. Gameplay list, signature {ObjectComponent, UITransformComponent,
// UIImageComponent, UIButtonComponent}; the step is not used.
// Depends on ecs/System.h, the UI components and the input manager (gameplay/detail/UIWidgetInput.h).
#pragma once

#include <memory>

#include "core/TypeName.h"
#include "ecs/System.h"

namespace BK::Manager {
class InputManager;
}
namespace BK::Component {
struct UIImageComponent;
struct UIButtonComponent;
}  // namespace BK::Component

namespace BK::System {

class UIButtonSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Gameplay;

    void Init() override;
    void Update(float deltaTime) override;
    void Exit() override;

    // The state operations, also used by scripts.
    static void SetIdle(Component::UIImageComponent& image, Component::UIButtonComponent& button);
    static void SetHovering(Component::UIImageComponent& image, Component::UIButtonComponent& button);
    static void SetClicked(Component::UIImageComponent& image, Component::UIButtonComponent& button);
    // Released shows the hover image: the button has none of its own for it.
    static void SetReleased(Component::UIImageComponent& image, Component::UIButtonComponent& button);

    bool OnGamepadConnect();
    bool OnGamepadDisconnect();

    bool active = false;
    bool gamepadConnected = false;
    // Where the cursor comes from; set by the engine context.
    std::shared_ptr<const Manager::InputManager> inputManager;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::UIButtonSystem)
