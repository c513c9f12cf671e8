// UI images: every UI image drawn once per frame as a textured quad in screen units into the
// scene framebuffer (FBOManager framebuffer 0), lowest layer first, with premultiplied-alpha
// blending; while drawing, each image's sprite-sheet animation steps at most one cell. Frame
// list, signature {ObjectComponent, UITransformComponent, UIImageComponent}, after the UI text.
// Init needs the GL context and the AssetManager (the unit quad and the sprite program).
// Depends on ecs/World.h, the UI components, the camera system and the FBOManager.
#pragma once

#include "core/TypeName.h"
#include "ecs/System.h"

namespace BK::Asset {
class Mesh;
class ShaderProgram;
}  // namespace BK::Asset

namespace BK::System {

class UIRenderSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;

    void Init() override;
    // Draws the images and advances their animations by the frame step.
    void Update(float deltaTime) override;
    void Exit() override {}

    Asset::Mesh* quadMesh = nullptr;          // the asset manager's unit quad, not owned
    Asset::ShaderProgram* program = nullptr;  // sprite.vert + sprite.frag, not owned
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::UIRenderSystem)
