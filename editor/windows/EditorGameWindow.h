// The "Editor Game Window": the engine's finished frame letterboxed to 16:9, and click picking.
// Every frame it is drawn it publishes where the picture is (EditorGameWindowPosition), whether
// the cursor is over it (CursorWithinWindow) and its size (EditorGameWindowResize); the picture's
// rectangle is the one the cursor mapping and the picking use. Depends on Dear ImGui, the event
// bus, the components and the engine context's managers.
#pragma once

#include "core/MathTypes.h"
#include "ecs/Entity.h"
#include "editor/core/ImGuiWindows.h"

struct LMousePressedEvent;

namespace BK::Editor {

class Editor;

// The largest 16:9 picture inside a region of that size.
void FitPicture(float width, float height, float& pictureWidth, float& pictureHeight);

// The nearest entity in front of the ray's origin whose bounding sphere the ray meets (entities
// with a renderer and a transform and no camera), or NoEntity.
Entity PickEntity(BKCS::World& world, const Math::Vec3& origin, const Math::Vec3& direction);

class GameWindow : public ImGuiWindows {
public:
    GameWindow(bool open, Editor& editor);
    ~GameWindow() override;
    // A frame in which the view is not drawn (behind another tab): the cursor is not over it.
    void Hide();

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return "GameWindow"; }
    bool OnMousePressed(const LMousePressedEvent* event);

private:
    Editor& editor_;
    std::shared_ptr<BKCS::World> world_;
    bool cursorWithin_ = false;
};

}  // namespace BK::Editor
