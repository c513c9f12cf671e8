// Places the UI elements: positions authored on a 1920 x 1080 reference canvas are mapped onto
// the area the game image occupies (the window's 16:9 area while the scene plays full-window,
// the editor's game view otherwise), shifted by their anchors, and turned into the model matrix
// the UI renderers draw with and the screen position and scale the widgets hit-test against.
// Gameplay list, signature {ObjectComponent, UITransformComponent}; the step is not used.
// Depends on ecs/System.h, ecs/World.h, the event bus, the UI components and assets/Sprite.h.
#pragma once

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"

struct WindowsResizeEvent;
struct EditorGameWindowResize;

namespace BK::System {

class UITransformSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Gameplay;
    static constexpr float CanvasWidth = 1920.0f;
    static constexpr float CanvasHeight = 1080.0f;
    // Half the size of an image as the anchors and the widget hit tests count it.
    static constexpr float HalfImageFactor = 0.54f;

    // Subscribes play, pause, unpause, stop and both resize events, with the system as owner.
    void Init() override;
    // UpdateTransform for every active member, ascending ids.
    void Update(float deltaTime) override;
    void Exit() override;

    // Recomputes one element's screen position, screen scale and model matrix.
    void UpdateTransform(Entity entity);
    // The shift the element's anchors add to its screen position, for its current screen scale.
    Math::Vec2 AnchorShift(Entity entity) const;
    // Pixels of the current image area per reference pixel, across and down.
    Math::Vec2 AreaFactors() const;

    bool OnScenePlay();
    bool OnScenePauseOrStop();
    bool OnSceneUnpause();
    bool OnWindowResize(const WindowsResizeEvent* event);
    bool OnEditorGameWindowResize(const EditorGameWindowResize* event);

    float windowWidth = 0.0f;  // the 16:9 image inside the window
    float windowHeight = 0.0f;
    float viewWidth = 0.0f;  // the editor's game view
    float viewHeight = 0.0f;
    bool fullWindow = false;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::UITransformSystem)
