// The trail renderer: records the world matrix of every entity with a TrailRendererComponent
// whenever it has moved "Min Distance" since the last record, drops the oldest record while the
// trail is longer than "Max Length" (one a frame), and draws the records as a camera-facing
// strip, built on the CPU in view space, whose width and colour ramp from the minimum at the
// oldest point towards the maximum at the newest. Into the scene framebuffer (FBOManager
// framebuffer 0), depth-tested without depth writes, alpha-blended. An inactive entity loses
// its trail. Frame list, signature {TransformComponent, TrailRendererComponent}.
//
// Needs the GL context and the FBOManager. Depends on ecs/World.h, the camera system and the
// trail and transform components.
#pragma once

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
struct TrailRendererComponent;
}

namespace BK::System {

class TrailRendererSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;
    static constexpr int FloatsPerVertex = 7;  // view-space position, colour

    // The strip's buffer (a placeholder quad until the first trail), the framebuffer, the program.
    void Init() override;
    void Update(float deltaTime) override;
    // Deletes the buffer and the vertex array.
    void Exit() override;

    // Records the newest position when it has moved far enough, then trims the oldest point
    // while the trail is too long (at most one a call).
    static void Record(Component::TrailRendererComponent& trail, const Math::Mat4& worldMatrix);
    // Two vertices a point, oldest first, in view space: (position, colour) each.
    static std::vector<float> BuildStrip(const Component::TrailRendererComponent& trail, const Math::Mat4& view);

    uint32_t vao = 0;
    uint32_t vbo = 0;
    Framebuffer<1>* sceneFramebuffer = nullptr;  // owned by the FBOManager
    Asset::ShaderProgram* program = nullptr;     // owned by the AssetManager
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::TrailRendererSystem)
