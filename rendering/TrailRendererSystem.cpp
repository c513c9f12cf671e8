// Trail renderer: recording, trimming, the strip and its draw.
#include "rendering/TrailRendererSystem.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <string>

#include "assets/AssetManager.h"
#include "components/TrailRendererComponent.h"
#include "components/TransformComponent.h"
#include "ecs/World.h"
#include "rendering/FBOManager.h"
#include "rendering/Uniforms.h"
#include "rendering/detail/ActiveCamera.h"

namespace BK::System {

using namespace Rendering;
using Component::TrailRendererComponent;

namespace {

constexpr const char* VertexPath = "Resources\\Shaders\\trail.vert";
constexpr const char* FragmentPath = "Resources\\Shaders\\trail.frag";

// GLM matrices are stored by column, and the fourth column holds the translation.
Math::Vec3 PositionOf(const Math::Mat4& m) {
    return Math::Vec3(m[3]);
}

}  // namespace

void TrailRendererSystem::Init() {
    // Until the first trail: a white quad, so that the buffer is never empty.
    static constexpr float placeholder[4 * FloatsPerVertex] = {
        -0.5f, -0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 0.5f,  -0.5f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f,
        0.5f,  0.5f,  0.0f, 1.0f, 1.0f, 1.0f, 1.0f, -0.5f, 0.5f,  0.0f, 1.0f, 1.0f, 1.0f, 1.0f,
    };
    // One buffer and one vertex array serve all trails; Update refills the buffer for each trail
    // in turn.
    glGenBuffers(1, &vbo);
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(placeholder), placeholder, GL_DYNAMIC_DRAW);
    glEnableVertexAttribArray(0);
    // A vertex is the position's three floats followed by the colour's four, the order in which
    // BuildStrip writes them; the colour therefore starts 12 bytes in.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, FloatsPerVertex * sizeof(float), nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, FloatsPerVertex * sizeof(float),
                          reinterpret_cast<const void*>(3 * sizeof(float)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Fetched once and kept. If there is no manager the pointer stays as it was, and with null
    // Update returns at once.
    if (Manager::FBOManager* fbo = Manager::FBOManager::Current())
        sceneFramebuffer = fbo->GetFramebuffer(0);
    if (Manager::AssetManager* assets = Manager::AssetManager::Current()) {
        assets->LoadShaderProgram(VertexPath, FragmentPath, "");
        program = assets->GetShaderProgram(std::string(VertexPath) + FragmentPath);
    }
}

void TrailRendererSystem::Exit() {
    // GL ignores the name 0 here, so Exit without a prior Init does no harm; the zeroed vao then
    // stops Update.
    glDeleteBuffers(1, &vbo);
    glDeleteVertexArrays(1, &vao);
    vbo = vao = 0;
}

void TrailRendererSystem::Record(TrailRendererComponent& trail, const Math::Mat4& worldMatrix) {
    const Math::Vec3 position = PositionOf(worldMatrix);
    auto& points = trail.points;
    // Squared distances save a square root: with a minDistance of 0.5, a move of 0.3 gives 0.09 <
    // 0.25 and is not recorded. The first point always is, and a minDistance of 0 records one
    // every call, even at rest.
    const bool moved =
        points.empty() || glm::dot(position - PositionOf(points.back()), position - PositionOf(points.back())) >=
                              trail.minDistance * trail.minDistance;
    if (moved) {
        points.push_back(worldMatrix);
        // The length is kept as a running sum of the gaps between stored points, so each point
        // added or removed must adjust it.
        if (points.size() >= 2)
            trail.length += glm::distance(PositionOf(points[points.size() - 1]), PositionOf(points[points.size() - 2]));
    }
    // At most one point, the oldest, goes per call, whether or not one was added. Points at x = 0,
    // 1, 2, 3 have length 3; with a maxLength of 2 the point at 0 goes and 2 remains. A trail that
    // is far too long therefore shortens over several frames.
    if (trail.length > trail.maxLength && !points.empty()) {
        // A lone point has no gap to subtract, so the sum is simply reset.
        if (points.size() < 2)
            trail.length = 0.0f;
        else
            trail.length -= glm::distance(PositionOf(points[0]), PositionOf(points[1]));
        points.pop_front();
    }
}

// Makes two vertices per recorded point, oldest first, in view space. That is why Update gives the
// shader a projection but no view matrix.
std::vector<float> TrailRendererSystem::BuildStrip(const TrailRendererComponent& trail, const Math::Mat4& view) {
    const std::size_t count = trail.points.size();
    std::vector<float> vertices;
    if (count == 0)
        return vertices;
    vertices.reserve(count * 2 * FloatsPerVertex);
    // Dividing by the count rather than the count less one means the newest point stops one step
    // short of the maximum: four points from width 0 to 1 get 0, 0.25, 0.5 and 0.75.
    const float n = static_cast<float>(count);
    const Color step{(trail.maxColor.red - trail.minColor.red) / n, (trail.maxColor.green - trail.minColor.green) / n,
                     (trail.maxColor.blue - trail.minColor.blue) / n,
                     (trail.maxColor.alpha - trail.minColor.alpha) / n};
    Color color = trail.minColor;
    for (std::size_t i = 0; i < count; ++i) {
        const Math::Vec3 q = PositionOf(view * trail.points[i]);
        const float width = trail.minWidth + static_cast<float>(i) * (trail.maxWidth - trail.minWidth) / n;
        // The pair is spread along the view's x axis, so the ribbon's width does not turn with its
        // path. For a width of 2 the corners lie at x - 1 and x + 1, both at y - 1.
        for (const float side : {-0.5f, 0.5f}) {
            const float vertex[FloatsPerVertex] = {q.x + side * width, q.y - 0.5f * width, q.z,        color.red,
                                                   color.green,        color.blue,         color.alpha};
            vertices.insert(vertices.end(), vertex, vertex + FloatsPerVertex);
        }
        // The oldest point keeps the colour as given; every later one is clamped to 0..1.
        color = Color{std::clamp(color.red + step.red, 0.0f, 1.0f), std::clamp(color.green + step.green, 0.0f, 1.0f),
                      std::clamp(color.blue + step.blue, 0.0f, 1.0f), std::clamp(color.alpha + step.alpha, 0.0f, 1.0f)};
    }
    return vertices;
}

void TrailRendererSystem::Update(float) {
    Rendering::Detail::CameraView camera;
    // Returning here also skips Record, so trails do not grow while there is no camera.
    if (!sceneFramebuffer || vao == 0 || !Rendering::Detail::ActiveCameraView(*mWorld, camera))
        return;

    // The strip's winding depends on which way the trail runs across the view, so culling would
    // hide some stretches of it.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Trails write no depth, so their translucent parts do not hide what is drawn behind them
    // later.
    glDepthMask(GL_FALSE);
    sceneFramebuffer->Bind();
    UseProgram(program);
    SetMat4(program, "uProjection", camera.projection);

    for (const Entity entity : mEntities) {
        auto& trail = mWorld->GetComponent<TrailRendererComponent>(entity);
        // Forgetting the points while inactive keeps a reactivated trail from stretching from its
        // old place to the new one.
        if (!mWorld->Entities().IsActive(entity)) {
            trail.points.clear();
            trail.length = 0.0f;
            continue;
        }
        Record(trail, mWorld->GetComponent<Component::TransformComponent>(entity).worldMatrix);
        // A single point makes no strip.
        if (trail.points.size() < 2)
            continue;
        const std::vector<float> vertices = BuildStrip(trail, camera.view);
        glBindVertexArray(vao);
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                     GL_DYNAMIC_DRAW);
        // The strip has two vertices per point: 5 points give 10 vertices, hence 8 triangles.
        glDrawArrays(GL_TRIANGLE_STRIP, 0, static_cast<GLsizei>(trail.points.size() * 2));
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    sceneFramebuffer->Unbind();
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    // Depth writes must come back on: clearing a depth buffer obeys this mask as well as drawing
    // does.
    glDepthMask(GL_TRUE);
}

}  // namespace BK::System
