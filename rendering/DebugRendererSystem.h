// The debug renderer: coloured 3D line segments that any code queues during a frame (boxes,
// spheres, arrows, circles), each drawn as one point that the line program's geometry stage
// stretches into the segment, and a green wireframe of the inspected entity's mesh; into the
// scene framebuffer (FBOManager framebuffer 0) after every other renderer. The overlay is on
// while the editor's scene is stopped or paused and off while it plays; T toggles it, and R
// recompiles every cached shader program. Queued lines are dropped every frame, drawn or not,
// except those queued during a fixed step: a frame may run no step, so they are drawn every frame
// until the next step begins.
// Frame list, signature {ObjectComponent, TransformComponent, RendererComponent}.
//
// Construction needs the FBOManager; Init the GL context. Depends on ecs/World.h, the camera
// system, the AssetManager's programs and the renderer component.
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

namespace BK::System {

struct DebugLine {
    Math::Vec3 from;
    Math::Vec3 to;
    Math::Vec4 colour;  // red, green, blue, alpha
};

class DebugRendererSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;
    static constexpr int CircleSegments = 32;

    DebugRendererSystem();
    ~DebugRendererSystem() override;

    // The one-point buffer, the line program and the key and scene-state subscriptions.
    void Init() override;
    // Draws the wireframe and the queued lines while enabled, then empties the queue.
    void Update(float deltaTime) override;
    void Exit() override;

    // The 12 edges of a box turned by Euler angles (radians) about its centre.
    void AddBox(const Math::Vec3& centre, const Math::Vec3& halfExtents, const Math::Vec3& angles,
                const Math::Vec4& colour);
    // A shaft, a four-line head at 90 % of it and a ring about the head: 37 segments.
    void AddArrow(const Math::Vec3& from, const Math::Vec3& to, const Math::Vec4& colour);
    // Three axis circles and the outline seen from the active camera: 128 segments (96 when the
    // camera is inside the sphere, which has no outline then).
    void AddSphere(const Math::Vec3& centre, float radius, const Math::Vec4& colour);
    // A 32-segment circle spanned by two axes, used as given (not normalised).
    void AddCircle(const Math::Vec3& centre, float radius, const Math::Vec3& firstAxis, const Math::Vec3& secondAxis,
                   const Math::Vec4& colour);

    // Called by the frame loop before each fixed step and after the last: lines queued between
    // the two go to stepLines, which the next BeginStep empties.
    void BeginStep();
    void EndSteps();

    // R: recompiles every program of the AssetManager's cache. T: switches the overlay.
    void OnReloadShaders();
    void OnToggle() { enabled = !enabled; }

    Math::Mat4 view{1.0f};
    Math::Mat4 projection{1.0f};
    Asset::ShaderProgram* lineProgram = nullptr;  // owned by the AssetManager
    std::vector<DebugLine> lines;                 // this frame's
    std::vector<DebugLine> stepLines;             // the last fixed step's
    uint32_t lineVbo = 0;
    uint32_t lineVao = 0;
    bool enabled = false;
    Entity highlightEntity = NoEntity;           // drawn as a wireframe
    Framebuffer<1>* sceneFramebuffer = nullptr;  // owned by the FBOManager

private:
    std::vector<DebugLine>& Queue() { return inStep_ ? stepLines : lines; }
    void DrawLines(const std::vector<DebugLine>& queue);

    bool inStep_ = false;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::DebugRendererSystem)
