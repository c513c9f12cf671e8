// Debug renderer: the queue's shapes, the keys and the overlay pass.
//
// Sections: lifecycle, shapes, drawing.
#include "rendering/DebugRendererSystem.h"

#include <epoxy/gl.h>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <string>

#include "assets/AssetManager.h"
#include "components/ObjectComponent.h"
#include "components/RendererComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/KeyEvents.h"
#include "events/SceneEvents.h"
#include "rendering/FBOManager.h"
#include "rendering/Uniforms.h"
#include "rendering/detail/ActiveCamera.h"

namespace BK::System {

using namespace Rendering;
using Math::Vec3;
using Math::Vec4;

namespace {

// The manager finds a program under its paths joined as vertex, fragment, geometry, so the same
// constants, spelled the same way, must go into both the load and the lookup.
constexpr const char* LineVertexPath = "Resources/Shaders/line.vert";
constexpr const char* LineFragmentPath = "Resources/Shaders/line.frag";
constexpr const char* LineGeometryPath = "Resources/Shaders/line.geom";
constexpr const char* WireVertexPath = "Resources\\Shaders\\pbr.vert";
constexpr const char* WireFragmentPath = "Resources\\Shaders\\debug.frag";

// Some vector perpendicular to d (not normalised).
Vec3 Perpendicular(const Vec3& d) {
    // Two components of d are swapped and one negated, so the dot product is zero: (0.6, 0, 0.8)
    // gives (0, 0.8, 0). Testing for the largest component keeps the result from vanishing: x is
    // dropped only when y or z outweighs it. For a unit d the length lies between about 0.71 and
    // 1; a zero d gives zero.
    if (std::abs(d.x) >= std::abs(d.y) && std::abs(d.x) >= std::abs(d.z))
        return Vec3(-d.y, d.x, 0.0f);
    return Vec3(0.0f, d.z, -d.y);
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lifecycle

DebugRendererSystem::DebugRendererSystem() {
    // Taken once and kept, so the manager must exist before this system and outlive its drawing.
    // Without a manager the pointer stays null and Update draws nothing.
    if (Manager::FBOManager* fbo = Manager::FBOManager::Current())
        sceneFramebuffer = fbo->GetFramebuffer(0);
}

// The handlers capture this, so none may stay subscribed once the object is gone, even if Exit
// never ran.
DebugRendererSystem::~DebugRendererSystem() {
    EventBus::Unsubscribe(this);
}

void DebugRendererSystem::Init() {
    static constexpr float origin[3] = {0.0f, 0.0f, 0.0f};
    glGenBuffers(1, &lineVbo);
    glGenVertexArrays(1, &lineVao);
    glBindVertexArray(lineVao);
    glBindBuffer(GL_ARRAY_BUFFER, lineVbo);
    // A single vertex at the origin serves every segment: DrawLines places it with uModel and
    // gives the extent in uDiff, so this buffer is never rewritten.
    glBufferData(GL_ARRAY_BUFFER, sizeof(origin), origin, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    // The vertex array records the buffer bound at this call, so lineVbo has to be bound first.
    // The stride of 12 bytes is three floats.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 12, nullptr);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    if (Manager::AssetManager* assets = Manager::AssetManager::Current()) {
        assets->LoadShaderProgram(LineVertexPath, LineFragmentPath, LineGeometryPath);
        lineProgram = assets->GetShaderProgram(std::string(LineVertexPath) + LineFragmentPath + LineGeometryPath);
    }

    EventBus::Subscribe<RTriggered>(this, [this](const RTriggered*) {
        OnReloadShaders();
        return false;
    });
    EventBus::Subscribe<TTriggered>(this, [this](const TTriggered*) {
        OnToggle();
        return false;
    });
    // Play also forgets the highlighted entity, so switching the overlay on with T during play
    // brings back lines but no wireframe until an entity is set again.
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) {
        enabled = false;
        highlightEntity = NoEntity;
        return false;
    });
    // Both subscriptions copy this lambda, which holds nothing but this, so it stays usable after
    // Init returns.
    auto show = [this] {
        enabled = true;
        highlightEntity = NoEntity;
        return false;
    };
    EventBus::Subscribe<ScenePauseEvent>(this, [show](const ScenePauseEvent*) { return show(); });
    EventBus::Subscribe<SceneStopEvent>(this, [show](const SceneStopEvent*) { return show(); });
}

void DebugRendererSystem::Exit() {
    if (lineVbo != 0 || lineVao != 0) {  // nothing to delete (and maybe no context) before Init
        glDeleteBuffers(1, &lineVbo);
        glDeleteVertexArrays(1, &lineVao);
    }
    // Zeroed names make a second Exit skip the GL calls.
    lineVbo = lineVao = 0;
    EventBus::Unsubscribe(this);
}

void DebugRendererSystem::OnReloadShaders() {
    // Programs are recompiled in place, so lineProgram and other held pointers need no new lookup.
    if (Manager::AssetManager* assets = Manager::AssetManager::Current())
        for (auto& [key, program] : assets->programs)
            if (program)
                program->Compile();
}

// ---------------------------------------------------------------------------------------------
// Shapes

void DebugRendererSystem::AddCircle(const Vec3& c, float r, const Vec3& a, const Vec3& b, const Vec4& colour) {
    constexpr float step = 0.19634955f;  // pi / 16
    Vec3 previous = c + r * a;
    float angle = step;
    // The float sum stops after 31 steps; the last segment closes the ring.
    do {
        // The axes carry the shape: perpendicular unit axes give a true circle, longer or shorter
        // ones scale it. With r = 2, a = x and b = y the ring starts at (2, 0, 0) and reaches (0,
        // 2, 0) after eight steps.
        const Vec3 p = c + std::cos(angle) * r * a + std::sin(angle) * r * b;
        Queue().push_back({previous, p, colour});
        previous = p;
        angle += step;
    } while (angle < 6.2831855f);
    Queue().push_back({previous, c + r * a, colour});
}

void DebugRendererSystem::AddArrow(const Vec3& from, const Vec3& to, const Vec4& colour) {
    Queue().push_back({from, to, colour});
    // An arrow of no length has no direction for its head.
    if (glm::length(to - from) <= 0.0f)
        return;
    // Normalising a zero vector would yield NaN, hence the return above. For an arrow from the
    // origin to (10, 0, 0), d is (1, 0, 0), p1 (0, 1, 0), p2 (0, 0, 1) and base (9, 0, 0), so the
    // head lines run from the tip to (9, ±0.25, 0) and (9, 0, ±0.25). The head's depth grows with
    // the arrow, its width does not.
    const Vec3 d = glm::normalize(to - from);
    const Vec3 p1 = Perpendicular(d);
    const Vec3 p2 = glm::cross(d, p1);
    const Vec3 base = from + 0.9f * (to - from);
    Queue().push_back({to, base + 0.25f * p1, colour});
    Queue().push_back({to, base - 0.25f * p1, colour});
    Queue().push_back({to, base + 0.25f * p2, colour});
    Queue().push_back({to, base - 0.25f * p2, colour});
    AddCircle(base, glm::length(0.25f * p1), p1, p2, colour);
}

void DebugRendererSystem::AddSphere(const Vec3& c, float r, const Vec4& colour) {
    AddCircle(c, r, Vec3(0, 1, 0), Vec3(0, 0, 1), colour);
    AddCircle(c, r, Vec3(0, 0, 1), Vec3(1, 0, 0), colour);
    AddCircle(c, r, Vec3(1, 0, 0), Vec3(0, 1, 0), colour);

    // The outline depends on the camera at the moment of queuing and is not recomputed at drawing.
    // With no world or camera the three axis circles stand alone.
    Rendering::Detail::CameraView camera;
    if (!mWorld || !Rendering::Detail::ActiveCameraView(*mWorld, camera))
        return;
    const Vec3 toCentre = c - camera.position;
    const float h = glm::length(toCentre);
    // From inside or on the sphere there is no outline to draw.
    if (!(h > std::abs(r)))
        return;
    const Vec3 n = toCentre / h;
    // Sight lines from the camera touch the sphere on a circle of radius rho, whose plane lies t
    // in front of the centre. With r = 3 and h = 5, rho is 4 * 3 / 5 = 2.4 and t is sqrt(9 - 5.76)
    // = 1.8. The max guards the root against a difference rounded just below zero.
    const float rho = std::sqrt(h * h - r * r) * r / h;
    const float t = std::sqrt(std::max(r * r - rho * rho, 0.0f));
    const Vec3 p1 = Perpendicular(n);
    AddCircle(c - t * n, rho, p1, glm::cross(n, p1), colour);
}

void DebugRendererSystem::AddBox(const Vec3& c, const Vec3& he, const Vec3& angles, const Vec4& colour) {
    const Math::Mat3 R = glm::mat3_cast(Math::Quat(angles));
    // lo and hi are opposite corners, and ex, ey, ez are the full edges between them. Three edges
    // leave each corner and six join the rest. Unturned at the origin with half extents (1, 2, 3),
    // lo + ex is (1, -2, -3) and hi - ez is (1, 2, -3), an edge of length 4 along y.
    const Vec3 lo = c - R * he;
    const Vec3 hi = c + R * he;
    const Vec3 ex = glm::normalize(R * Vec3(1, 0, 0)) * 2.0f * std::abs(he.x);
    const Vec3 ey = glm::normalize(R * Vec3(0, 1, 0)) * 2.0f * std::abs(he.y);
    const Vec3 ez = glm::normalize(R * Vec3(0, 0, 1)) * 2.0f * std::abs(he.z);
    const DebugLine edges[12] = {
        {lo, lo + ex, colour},      {lo, lo + ey, colour},      {lo, lo + ez, colour},      {hi, hi - ex, colour},
        {hi, hi - ey, colour},      {hi, hi - ez, colour},      {lo + ex, hi - ez, colour}, {lo + ex, hi - ey, colour},
        {lo + ey, hi - ex, colour}, {lo + ey, hi - ez, colour}, {lo + ez, hi - ex, colour}, {lo + ez, hi - ey, colour},
    };
    Queue().insert(Queue().end(), std::begin(edges), std::end(edges));
}

// ---------------------------------------------------------------------------------------------
// Drawing

void DebugRendererSystem::Update(float) {
    // Line mode turns the highlighted mesh's triangles into a wireframe. It is set outside the
    // condition, as is the reset at the end, so the two always pair up.
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(2.0f);
    Rendering::Detail::CameraView camera;
    if (enabled && sceneFramebuffer && Rendering::Detail::ActiveCameraView(*mWorld, camera)) {
        sceneFramebuffer->Bind();
        Asset::ShaderProgram* wire = nullptr;
        if (Manager::AssetManager* assets = Manager::AssetManager::Current()) {
            assets->LoadShaderProgram(WireVertexPath, WireFragmentPath, "");
            wire = assets->GetShaderProgram(std::string(WireVertexPath) + WireFragmentPath);
        }
        // DrawLines reads these members, so they must be set before it is called.
        view = camera.view;
        projection = camera.projection;
        UseProgram(wire);
        SetMat4(wire, "uView", view);
        SetMat4(wire, "uProjection", projection);

        if (highlightEntity != NoEntity) {
            // A missing ObjectComponent is taken as a destroyed entity and clears the highlight
            // for good. An inactive entity is just skipped, so its wireframe returns when it is
            // active again.
            if (!mWorld->TryGetComponent<Component::ObjectComponent>(highlightEntity).second) {
                highlightEntity = NoEntity;  // destroyed
            } else if (mWorld->Entities().IsActive(highlightEntity)) {
                auto [renderer, hasRenderer] = mWorld->TryGetComponent<Component::RendererComponent>(highlightEntity);
                auto [transform, hasTransform] =
                    mWorld->TryGetComponent<Component::TransformComponent>(highlightEntity);
                if (hasRenderer && hasTransform && renderer->mesh) {
                    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
                    SetMat4(wire, "uModel", transform->worldMatrix);
                    // glUniform4f acts on the program in use, so wire must still be bound here;
                    // DrawLines switches to another one afterwards.
                    glUniform4f(UniformLocation(wire, "uColor"), 0.0f, 1.0f, 0.0f, 1.0f);
                    renderer->mesh->Draw();
                }
            }
        }
        DrawLines(stepLines);
        DrawLines(lines);
        sceneFramebuffer->Unbind();
    }
    // Done even when nothing was drawn, or the queue would grow while the overlay is off or no
    // camera exists.
    lines.clear();
    // Otherwise lines of an old step would reappear if the overlay came back on before another
    // step ran.
    if (!enabled)
        stepLines.clear();
    // Polygon mode is global GL state: left as it is, triangles drawn later would show as
    // outlines.
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glLineWidth(1.0f);
}

void DebugRendererSystem::BeginStep() {
    // With several steps in one frame only the last one's lines survive: three steps of ten lines
    // each leave ten, not thirty.
    stepLines.clear();
    inStep_ = true;
}

void DebugRendererSystem::EndSteps() {
    // Only the target queue changes back; stepLines keeps its content for the coming Update calls.
    inStep_ = false;
}

void DebugRendererSystem::DrawLines(const std::vector<DebugLine>& queue) {
    UseProgram(lineProgram);
    SetMat4(lineProgram, "uProjection", projection);
    SetMat4(lineProgram, "uView", view);
    // Locations are looked up once per queue, since the loop below sets them for each segment.
    const GLint diff = UniformLocation(lineProgram, "uDiff");
    const GLint model = UniformLocation(lineProgram, "uModel");
    const GLint color = UniformLocation(lineProgram, "uColor");
    glBindVertexArray(lineVao);
    for (const DebugLine& line : queue) {
        // A segment from (1, 2, 3) to (4, 2, 3) sends uDiff (3, 0, 0) and a model matrix whose
        // last column is (1, 2, 3, 1); glm indexes matrices by column. Each segment costs its own
        // draw call.
        const Vec3 d = line.to - line.from;
        glUniform3f(diff, d.x, d.y, d.z);
        Math::Mat4 translation(1.0f);
        translation[3] = Vec4(line.from, 1.0f);
        SetMat4(model, translation);
        glUniform4f(color, line.colour.r, line.colour.g, line.colour.b, line.colour.a);
        glDrawArrays(GL_POINTS, 0, 1);
    }
    glBindVertexArray(0);
}

}  // namespace BK::System
