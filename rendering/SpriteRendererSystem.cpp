// World sprite renderer: view size, animation and the layered draws.
#include "rendering/SpriteRendererSystem.h"

#include <epoxy/gl.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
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
std::vector<std::pair<int, Entity>> ByLayer(BKCS::World& world, const BKCS::EntitySet& entities) {
    std::vector<std::pair<int, Entity>> order;
    order.reserve(entities.size());
    world.View<SpriteComponent>(entities).Each(
        [&order](Entity entity, const SpriteComponent& sprite) { order.emplace_back(sprite.layer, entity); });
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    return order;
}

// The sprite shader's per-draw uniforms, looked up once per frame.
struct SpriteUniforms {
    explicit SpriteUniforms(const Asset::ShaderProgram* program)
        : imageSize(UniformLocation(program, "uImageSize")),
          localOffset(UniformLocation(program, "uLocalOffset")),
          localScale(UniformLocation(program, "uLocalScale")),
          position(UniformLocation(program, "uPosition")),
          scale(UniformLocation(program, "uScale")),
          angle(UniformLocation(program, "uAngle")),
          tint(UniformLocation(program, "uTint")),
          fixedSize(UniformLocation(program, "uFixedSize")),
          xFrames(UniformLocation(program, "uXFrames")),
          yFrames(UniformLocation(program, "uYFrames")),
          uv(UniformLocation(program, "uUV")),
          additive(UniformLocation(program, "uAdditiveBlend")) {}
    GLint imageSize, localOffset, localScale, position, scale, angle, tint, fixedSize, xFrames, yFrames, uv, additive;
};

// State that stays from one sprite to the next is not set again: per-draw calls are what
// thousands of sprites cost.
struct DrawState {
    int blend = -1;
    uint32_t boundTexture = ~0u;
};

// One sprite's uniforms, blend and texture, then the quad mesh's draw, with its vertex array
// bound once for all sprites.
inline void DrawSprite(const SpriteUniforms& u, DrawState& state, const SpriteComponent& sprite,
                       const Math::Mat4& worldMatrix, GLsizei indexCount) {
    Math::Vec3 translation, scale;
    Math::Mat3 rotation;
    Math::DecomposeTransform(worldMatrix, translation, rotation, scale);
    const float roll = glm::eulerAngles(glm::quat_cast(rotation)).z;

    // A sheet of no columns has no layout: it is read as one column.
    const int columns = std::max(sprite.xFrames, 1);
    const int frame = std::max(sprite.currentFrame, 0);
    const float width = sprite.sprite ? static_cast<float>(sprite.sprite->width) : 0.0f;
    const float height = sprite.sprite ? static_cast<float>(sprite.sprite->height) : 0.0f;
    glUniform2f(u.imageSize, width, height);
    glUniform3f(u.localOffset, sprite.localOffset.x, sprite.localOffset.y, sprite.localOffset.z);
    glUniform3f(u.localScale, sprite.localScale.x, sprite.localScale.y, sprite.localScale.z);
    glUniform3f(u.position, translation.x, translation.y, translation.z);
    glUniform2f(u.scale, scale.x, scale.y);
    glUniform1f(u.angle, roll);
    SetColor(u.tint, sprite.color);
    glUniform1i(u.fixedSize, sprite.fixedSize ? 1 : 0);
    glUniform1f(u.xFrames, static_cast<float>(sprite.xFrames));
    glUniform1f(u.yFrames, static_cast<float>(sprite.yFrames));
    glUniform2f(u.uv, static_cast<float>(frame % columns), static_cast<float>(frame / columns));
    glUniform1i(u.additive, sprite.additiveBlend ? 1 : 0);
    if (state.blend != (sprite.additiveBlend ? 1 : 0)) {
        state.blend = sprite.additiveBlend ? 1 : 0;
        glBlendFunc(GL_SRC_ALPHA, sprite.additiveBlend ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
    }
    const uint32_t texture = sprite.sprite ? sprite.sprite->id : 0;
    if (texture != state.boundTexture) {
        state.boundTexture = texture;
        glBindTexture(GL_TEXTURE_2D, texture);
    }
    glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
}

}  // namespace

SpriteRendererSystem::~SpriteRendererSystem() {
    EventBus::Unsubscribe(this);
}

void SpriteRendererSystem::Init() {
    if (Manager::AssetManager* assets = Manager::AssetManager::Current()) {
        quadMesh = assets->GetQuadMesh(1, 1);
        assets->LoadShaderProgram(VertexPath, FragmentPath, "");
        program = assets->GetShaderProgram(std::string(VertexPath) + FragmentPath);
    }
    UseProgram(program);
    SetInt(program, "uSprite", 0);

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
}

void SpriteRendererSystem::Animate(SpriteComponent& sprite, float deltaTime) {
    Rendering::AdvanceSheet(sprite, deltaTime);
}

// The sprites in layer order, over the scene without depth test.
void SpriteRendererSystem::Update(float deltaTime) {
    Manager::FBOManager* fbo = Manager::FBOManager::Current();
    Framebuffer<1>* scene = fbo ? fbo->GetFramebuffer(0) : nullptr;
    Rendering::Detail::CameraView camera;
    if (!scene || !quadMesh || quadMesh->vao == 0 || !Rendering::Detail::ActiveCameraView(*mWorld, camera))
        return;

    UseProgram(program);
    SetMat4(program, "uProjection", camera.projection);
    SetMat4(program, "uView", camera.view);
    // Until the view size is known the ratio is 0; the shader then draws fixed sizes square.
    SetFloat(program, "uScreenRatio", viewHeight > 0.0f ? viewWidth / viewHeight : 0.0f);
    scene->Bind();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    const std::vector<std::pair<int, Entity>> order = ByLayer(*mWorld, mEntities);
    const SpriteUniforms uniforms(program);
    glActiveTexture(GL_TEXTURE0);
    DrawState state;
    glBindVertexArray(quadMesh->vao);
    const GLsizei indexCount = static_cast<GLsizei>(quadMesh->indices.size());
    for (const auto& [layer, entity] : order) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        SpriteComponent& sprite = mWorld->GetComponent<SpriteComponent>(entity);
        Animate(sprite, deltaTime);
        DrawSprite(uniforms, state, sprite, mWorld->GetComponent<Component::TransformComponent>(entity).worldMatrix,
                   indexCount);
    }
    glBindVertexArray(0);

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    scene->Unbind();
}

}  // namespace BK::System
