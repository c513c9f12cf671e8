// Checkboxes: while the scene plays full-window, hovering shows the hover images and a press over
// a hovered box toggles it, once per press; otherwise each box shows the image of its value.
// Gameplay list, signature {ObjectComponent, UITransformComponent, UIImageComponent,
// UICheckboxComponent}; the step is not used.
// Depends on ecs/System.h, the UI components and the input manager (gameplay/detail/UIWidgetInput.h).
#pragma once

#include <memory>

#include "core/TypeName.h"
#include "ecs/System.h"

namespace BK::Manager {
class InputManager;
}

namespace BK::System {

class UICheckboxSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Gameplay;

    void Init() override;
    void Update(float deltaTime) override;
    void Exit() override;

    bool active = false;
    // Where the cursor comes from; set by the engine context.
    std::shared_ptr<const Manager::InputManager> inputManager;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::UICheckboxSystem)
