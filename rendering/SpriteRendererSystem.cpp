// World sprite renderer: view size, animation and the layered draws.
#include "rendering/SpriteRendererSystem.h"

#include <epoxy/gl.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "assets/AssetManager.h"
#include "assets/Mesh.h"
#include "components/SpriteComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "core/MathHelpers.h"
#include "ecs/World.h"
#include "events/EditorEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "rendering/FBOManager.h"
#include "rendering/Uniforms.h"
#include "rendering/detail/ActiveCamera.h"
#include "rendering/detail/SheetAnimation.h"

namespace BK::System {

using namespace Rendering;
using Component::SpriteComponent;

namespace {

constexpr const char* VertexPath = "Resources\\Shaders\\worldSprite.vert";
constexpr const char* FragmentPath = "Resources\\Shaders\\worldSprite.frag";

// Lower layers first; each layer is read once rather than at every comparison.
void ByLayer(BKCS::World& world, const BKCS::EntitySet& entities, std::vector<std::pair<int, Entity>>& order) {
    // Clearing keeps the capacity, so the list is not allocated anew every frame.
    order.clear();
    world.View<SpriteComponent>(entities).Each(
        [&order](Entity entity, const SpriteComponent& sprite) { order.emplace_back(sprite.layer, entity); });
    // A stable sort keeps the view's order within a layer: (2, a), (0, b), (2, c) becomes b, a, c.
    // Otherwise overlapping sprites of one layer could swap places from frame to frame.
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

using Instance = SpriteRendererSystem::Instance;
// Four attributes of four floats, then the cell's two and the tint's four.
static_assert(offsetof(Instance, imageSize) == 16 && offsetof(Instance, localOffset) == 32 &&
                  offsetof(Instance, localScale) == 48 && offsetof(Instance, cell) == 64 &&
                  offsetof(Instance, tint) == 72 && sizeof(Instance) == 88,
              "the instance attributes are packed as the shader reads them");

// A run of consecutive sprites drawn by one instanced draw.
struct Run {
    // Index of the run's first sprite in the instance list, not a byte offset.
    GLsizei first = 0;
    GLsizei count = 0;
    uint32_t texture = 0;
    bool additive = false;
};

// One sprite's attributes, as the shader computes its corners and cell from them.
Instance InstanceOf(const SpriteComponent& sprite, const Math::Mat4& worldMatrix) {
    Math::Vec3 translation, scale;
    Math::Mat3 rotation;
    Math::DecomposeTransform(worldMatrix, translation, rotation, scale);
    // A sheet of no columns has no layout: it is read as one column.
    const int columns = std::max(sprite.xFrames, 1);
    // A negative frame is read as the first one, so that the remainder and quotient below stay in
    // the sheet's range.
    const int frame = std::max(sprite.currentFrame, 0);
    Instance instance;
    instance.position = translation;
    // Unturned sprites are the common case; their roll is 0 either way.
    instance.angle = rotation == Math::Mat3(1.0f) ? 0.0f : glm::eulerAngles(glm::quat_cast(rotation)).z;
    // A sprite without an image has size 0 but still gets an instance, which keeps the run counts
    // in step with the list.
    instance.imageSize =
        sprite.sprite ? Math::Vec2(static_cast<float>(sprite.sprite->width), static_cast<float>(sprite.sprite->height))
                      : Math::Vec2(0.0f);
    instance.scale = Math::Vec2(scale);
    instance.localOffset = sprite.localOffset;
    instance.fixedSize = sprite.fixedSize ? 1.0f : 0.0f;
    instance.localScale = Math::Vec2(sprite.localScale);
    instance.frames = Math::Vec2(static_cast<float>(sprite.xFrames), static_cast<float>(sprite.yFrames));
    // Frames count along a row first: with 4 columns, frame 6 is column 2, row 1.
    instance.cell = Math::Vec2(static_cast<float>(frame % columns), static_cast<float>(frame / columns));
    instance.tint = sprite.color;
    return instance;
}

// The instance attributes from `first` on: GL 3.3 has no base instance, so a run moves the
// pointers instead.
void PointInstances(GLsizei first) {
    // One vertex attribute: its shader location, its number of floats and its byte offset within
    // an Instance.
    struct Attribute {
        GLuint location;
        GLint components;
        std::size_t offset;
    };
    // The four-float attributes each cover two neighbouring members, for example position with
    // angle, or localScale with frames. Reordering Instance therefore changes what the shader
    // receives.
    static constexpr Attribute attributes[] = {
        {2, 4, offsetof(Instance, position)},    {3, 4, offsetof(Instance, imageSize)},
        {4, 4, offsetof(Instance, localOffset)}, {5, 4, offsetof(Instance, localScale)},
        {6, 2, offsetof(Instance, cell)},        {7, 4, offsetof(Instance, tint)},
    };
    // Bytes before the run's first instance: with 88 bytes each, a run starting at 3 begins at
    // byte 264, and its tint is read from 264 + 72 = 336. The calls below record the buffer bound
    // to GL_ARRAY_BUFFER into the bound vertex array, so the caller must have both instanceBuffer
    // and instanceVao bound.
    const std::size_t base = static_cast<std::size_t>(first) * sizeof(Instance);
    for (const Attribute& a : attributes)
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, sizeof(Instance),
                              reinterpret_cast<const void*>(base + a.offset));
}

}  // namespace

// The event handlers capture this, so they must not outlive the system, even if Exit was not
// called. The GL objects are deleted in Exit only.
SpriteRendererSystem::~SpriteRendererSystem() {
    EventBus::Unsubscribe(this);
}

void SpriteRendererSystem::Init() {
    if (Manager::AssetManager* assets = Manager::AssetManager::Current()) {
        quadMesh = assets->GetQuadMesh(1, 1);
        assets->LoadShaderProgram(VertexPath, FragmentPath, "");
        // The program is looked up by its two paths joined, so both calls must use the same
        // spelling of them.
        program = assets->GetShaderProgram(std::string(VertexPath) + FragmentPath);
    }
    UseProgram(program);
    SetInt(program, "uSprite", 0);
    // Without an uploaded quad the vertex array stays 0 and Update draws nothing. The test for 0
    // keeps a repeated Init from leaking the first pair of objects.
    if (quadMesh && quadMesh->vao != 0 && instanceVao == 0) {
        glGenVertexArrays(1, &instanceVao);
        glGenBuffers(1, &instanceBuffer);
        // A vertex array of its own reads the quad's buffers next to the instance buffer, so the
        // mesh's own vertex array is left without instance attributes.
        glBindVertexArray(instanceVao);
        glBindBuffer(GL_ARRAY_BUFFER, quadMesh->vbo);
        glEnableVertexAttribArray(0);
        glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Asset::Vertex),
                              reinterpret_cast<const void*>(offsetof(Asset::Vertex, position)));
        glEnableVertexAttribArray(1);
        glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Asset::Vertex),
                              reinterpret_cast<const void*>(offsetof(Asset::Vertex, uv)));
        // The index buffer binding is stored in the vertex array, so it has to be made while
        // instanceVao is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadMesh->ebo);
        glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
        // A divisor of 1 advances these attributes once per sprite rather than once per vertex.
        // Their pointers are not set here: PointInstances sets them for each run.
        for (GLuint location = 2; location <= 7; ++location) {
            glEnableVertexAttribArray(location);
            glVertexAttribDivisor(location, 1);
        }
        glBindVertexArray(0);
        glBindBuffer(GL_ARRAY_BUFFER, 0);
    }

    // The playing flag picks which of the two resize events counts. Switching it does not change
    // the stored size, which holds until the next event of the matching kind.
    EventBus::Subscribe<WindowsResizeEvent>(this, [this](const WindowsResizeEvent* e) {
        if (playing) {
            viewWidth = static_cast<float>(e->width);
            viewHeight = static_cast<float>(e->height);
        }
        return false;
    });
    EventBus::Subscribe<EditorGameWindowResize>(this, [this](const EditorGameWindowResize* e) {
        if (!playing) {
            viewWidth = static_cast<float>(e->width);
            viewHeight = static_cast<float>(e->height);
        }
        return false;
    });
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) {
        playing = true;
        return false;
    });
    // A pause counts as not playing, so the size then follows the editor's game view, as after a
    // stop.
    EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) {
        playing = false;
        return false;
    });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) {
        playing = false;
        return false;
    });
}

void SpriteRendererSystem::Exit() {
    EventBus::Unsubscribe(this);
    if (instanceBuffer != 0)
        glDeleteBuffers(1, &instanceBuffer);
    if (instanceVao != 0)
        glDeleteVertexArrays(1, &instanceVao);
    instanceBuffer = instanceVao = 0;
}

void SpriteRendererSystem::Animate(SpriteComponent& sprite, float deltaTime) {
    Rendering::AdvanceSheet(sprite, deltaTime);
}

// The sprites in layer order, over the scene without depth test: their attributes streamed once,
// then one draw for each run of one texture and blend.
void SpriteRendererSystem::Update(float deltaTime) {
    // The framebuffer is asked for every frame rather than kept from Init.
    Manager::FBOManager* fbo = Manager::FBOManager::Current();
    Framebuffer<1>* scene = fbo ? fbo->GetFramebuffer(0) : nullptr;
    Rendering::Detail::CameraView camera;
    // A non-zero instanceVao also means that quadMesh was set, which the index count below relies
    // on. Returning here also skips Animate, so animations stand still while there is no camera to
    // draw with.
    if (!scene || instanceVao == 0 || !Rendering::Detail::ActiveCameraView(*mWorld, camera))
        return;

    ByLayer(*mWorld, mEntities, order);
    instances.clear();
    std::vector<Run> runs;
    for (const auto& [layer, entity] : order) {
        // An inactive sprite neither advances its animation nor splits the run around it.
        if (!mWorld->Entities().IsActive(entity))
            continue;
        SpriteComponent& sprite = mWorld->GetComponent<SpriteComponent>(entity);
        // Animated before InstanceOf, so that the cell sent to the shader is that of the new
        // frame.
        Animate(sprite, deltaTime);
        const uint32_t texture = sprite.sprite ? sprite.sprite->id : 0;
        // Only neighbours are joined: textures 5, 5, 7, 5 make three runs. Joining all the 5s
        // would need fewer draws but would break the layer order. The run starts at the current
        // list size, so it must be opened before its first instance is added.
        if (runs.empty() || runs.back().texture != texture || runs.back().additive != sprite.additiveBlend)
            runs.push_back({static_cast<GLsizei>(instances.size()), 0, texture, sprite.additiveBlend});
        ++runs.back().count;
        instances.push_back(
            InstanceOf(sprite, mWorld->GetComponent<Component::TransformComponent>(entity).worldMatrix));
    }

    UseProgram(program);
    SetMat4(program, "uProjection", camera.projection);
    SetMat4(program, "uView", camera.view);
    // Until the view size is known the ratio is 0; the shader then draws fixed sizes square.
    SetFloat(program, "uScreenRatio", viewHeight > 0.0f ? viewWidth / viewHeight : 0.0f);
    scene->Bind();
    glEnable(GL_BLEND);
    // The layer order alone decides what covers what; a depth test would let the distance to the
    // camera override it.
    glDisable(GL_DEPTH_TEST);

    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    // All instances go up in one call that replaces the buffer's storage, so last frame's contents
    // need not be kept. With no sprites the size is 0 and there are no runs to draw.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(instances.size() * sizeof(Instance)), instances.data(),
                 GL_STREAM_DRAW);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(instanceVao);
    const GLsizei indexCount = static_cast<GLsizei>(quadMesh->indices.size());
    // Matches neither blend mode, so the first run always sets its own; later runs set it only on
    // a change.
    int blend = -1;
    for (const Run& run : runs) {
        if (blend != (run.additive ? 1 : 0)) {
            blend = run.additive ? 1 : 0;
            glBlendFunc(GL_SRC_ALPHA, run.additive ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        }
        glBindTexture(GL_TEXTURE_2D, run.texture);
        PointInstances(run.first);
        glDrawElementsInstanced(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr, run.count);
    }
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // These are fixed values, not the state found on entry: blending off, depth test on and the
    // ordinary alpha blend function for whatever draws next.
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    scene->Unbind();
}

}  // namespace BK::System
