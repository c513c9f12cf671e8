// The "Editor Game Window": the engine's finished frame letterboxed to 16:9, and click picking.
// Every frame it is drawn it publishes where the picture is (EditorGameWindowPosition), whether
// the cursor is over it (CursorWithinWindow) and its size (EditorGameWindowResize); the picture's
// rectangle is the one the cursor mapping and the picking use. Depends on Dear ImGui, the event
// bus, the components and the engine context's managers.
#pragma once

#include "core/MathTypes.h"
#include "ecs/Entity.h"
#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"

namespace BK::Editor {

class Editor;

// The largest 16:9 picture inside a region of that size.
void FitPicture(float width, float height, float& pictureWidth, float& pictureHeight);

// The entity whose bounding sphere the ray enters nearest in front of its origin (entities with a
// renderer and a transform and no camera); a sphere holding the origin only when the ray enters
// no other, of several the one it leaves first; NoEntity when the ray meets none.
Entity PickEntity(BKCS::World& world, const Math::Vec3& origin, const Math::Vec3& direction);

class GameWindow : public ImGuiWindows {
public:
    GameWindow(bool open, Editor& editor);
    ~GameWindow() override;
    // A frame in which the view is not drawn (behind another tab): the cursor is not over it.
    void Hide();

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::GameWindow.name; }

private:
    // Selects what the ray through that point of the picture (normalised device coordinates) meets.
    void Pick(BKCS::World& world, float x, float y);

    Editor& editor_;
    bool cursorWithin_ = false;
};

}  // namespace BK::Editor
