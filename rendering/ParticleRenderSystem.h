// The particle renderer: every active emitter's live particles as camera-facing textured quads,
// one instanced draw per emitter (ascending entity id) into the scene framebuffer (FBOManager
// framebuffer 0), after the culling of each particle's bounding sphere against the view frustum
// and a sort by distance from the camera, farthest first. Per instance: colour, scale, world position and
// (sheet column, sheet row, rotation in radians). Depth-tested, no depth writes; additive or
// alpha blending per emitter. Frame list, signature {TransformComponent, ParticleEmitterComponent}.
//
// Construction needs the GL context and the FBOManager. Depends on ecs/World.h, the camera and
// scene renderer systems, rendering/Framebuffer.h and the particle emitter component.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"
#include "rendering/Framebuffer.h"

namespace BK::Asset {
class ShaderProgram;
}
namespace BK::Component {
struct ParticleEmitterComponent;
}

namespace BK::System {

class ParticleRenderSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;
    static constexpr std::size_t MaxInstances = 500;

    ParticleRenderSystem();

    // The quad, its index buffer, the four instance buffers and the particle program.
    void Init() override;
    void Update(float deltaTime) override;
    // Deletes the buffers and the vertex array.
    void Exit() override;

    // The live slots of the emitter whose bounding sphere (half the largest scale) is not wholly
    // outside the planes, in live-list order; particles of no width or height are dropped.
    static std::vector<uint16_t> CullParticles(const Component::ParticleEmitterComponent& emitter,
                                               const std::array<Math::Vec4, 6>& planes);

    uint32_t quadVao = 0;
    uint32_t quadVbo = 0;
    uint32_t quadEbo = 0;
    uint32_t colorBuffer = 0;
    uint32_t scaleBuffer = 0;
    uint32_t positionBuffer = 0;
    uint32_t frameBuffer = 0;                    // sheet column, sheet row, rotation
    Framebuffer<1>* sceneFramebuffer = nullptr;  // owned by the FBOManager
    Asset::ShaderProgram* program = nullptr;     // owned by the AssetManager

private:
    // Reused for every emitter and frame.
    std::vector<Math::Vec3> positions;
    std::vector<Math::Vec3> frames;
    std::vector<Math::Vec3> scales;
    std::vector<Color> colors;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::ParticleRenderSystem)
