// The world sprite renderer: every active SpriteComponent as a textured quad placed in the world
// (facing the camera, turned by the roll of its transform), optionally animated through a sprite
// sheet row by row, tinted, alpha-blended or additive, in ascending layer order, over the scene
// framebuffer (FBOManager framebuffer 0) without depth testing. Each sprite is one instance of
// the quad; a run of consecutive sprites with the same texture and blend is one instanced draw,
// so the order on screen is the layer order. The view size for fixed-size sprites follows the
// window while playing and the editor's game view otherwise.
// Frame list, signature {TransformComponent, SpriteComponent}.
// Depends on ecs/World.h, the camera system, the FBOManager, the AssetManager's quad and the
// sprite component.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"

namespace BK::Asset {
class Mesh;
class ShaderProgram;
}  // namespace BK::Asset
namespace BK::Component {
struct SpriteComponent;
}

namespace BK::System {

class SpriteRendererSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;

    ~SpriteRendererSystem() override;

    // The quad, program and instance buffer; subscribes to the two resize events and to play,
    // pause and stop.
    void Init() override;
    // Advances every active sprite's animation by deltaTime and draws the sprites.
    void Update(float deltaTime) override;
    // Also deletes the instance buffer and its vertex array.
    void Exit() override;

    // One animation step: after "Seconds Per Frame" the next frame, wrapping at "End Frame" to
    // "Start Frame"; time left over is dropped.
    static void Animate(Component::SpriteComponent& sprite, float deltaTime);

    bool playing = false;
    float viewWidth = 0.0f;
    float viewHeight = 0.0f;
    Asset::Mesh* quadMesh = nullptr;          // owned by the AssetManager
    Asset::ShaderProgram* program = nullptr;  // owned by the AssetManager

    // One sprite's attributes as the shader reads them (worldSprite.vert, locations 2 to 7).
    struct Instance {
        Math::Vec3 position;  // the transform's translation
        float angle;          // its roll
        Math::Vec2 imageSize;
        Math::Vec2 scale;  // the transform's scale in x and y
        Math::Vec3 localOffset;
        float fixedSize;  // 1 or 0
        Math::Vec2 localScale;
        Math::Vec2 frames;  // columns and rows of the sheet
        Math::Vec2 cell;    // column and row of the current frame
        Color tint;
    };
    uint32_t instanceVao = 0;  // the quad mesh's buffers and the instance buffer
    uint32_t instanceBuffer = 0;
    std::vector<Instance> instances;            // this frame's, in draw order
    std::vector<std::pair<int, Entity>> order;  // this frame's layers and sprites
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::SpriteRendererSystem)
