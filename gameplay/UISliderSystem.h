// Sliders: while the scene plays full-window, a thumb pressed with the left mouse button follows
// the cursor along its slider's track (inset by edge_offset at both ends) until the button goes
// up, and the slider's percentage follows the thumb; a percentage set from outside moves the
// thumb. Sliders and thumbs are linked through the hierarchy on play and stop (a slider's first
// child is its thumb). Gameplay list, signature {ObjectComponent, UITransformComponent,
// UIImageComponent, UISliderThumbComponent}; the step is not used.
// Depends on ecs/System.h, the UI components, the UI transform system and the input manager.
#pragma once

#include <memory>

#include "core/TypeName.h"
#include "ecs/System.h"

namespace BK::Manager {
class InputManager;
}

namespace BK::System {

class UISliderSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Gameplay;

    void Init() override;
    void Update(float deltaTime) override;
    void Exit() override;

    // Every slider with children takes its first child as thumb; every thumb takes its parent as
    // slider (none without a parent). Walks the world's live entities, ascending ids.
    void LinkSliderThumbs();
    bool OnScenePlay();
    bool OnSceneStop();

    bool active = false;
    bool dragging = false;  // some thumb is being dragged
    // Where the cursor comes from; set by the engine context.
    std::shared_ptr<const Manager::InputManager> inputManager;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::UISliderSystem)
