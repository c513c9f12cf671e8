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

    // Lower layers first; each layer is read once rather than at every comparison.
    std::vector<std::pair<int, Entity>> order;
    order.reserve(mEntities.size());
    mWorld->View<SpriteComponent>(mEntities).Each(
        [&order](Entity entity, const SpriteComponent& sprite) { order.emplace_back(sprite.layer, entity); });
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    const GLint imageSize = UniformLocation(program, "uImageSize");
    const GLint localOffset = UniformLocation(program, "uLocalOffset");
    const GLint localScale = UniformLocation(program, "uLocalScale");
    const GLint position = UniformLocation(program, "uPosition");
    const GLint scaleLocation = UniformLocation(program, "uScale");
    const GLint angle = UniformLocation(program, "uAngle");
    const GLint tint = UniformLocation(program, "uTint");
    const GLint fixedSize = UniformLocation(program, "uFixedSize");
    const GLint xFrames = UniformLocation(program, "uXFrames");
    const GLint yFrames = UniformLocation(program, "uYFrames");
    const GLint uv = UniformLocation(program, "uUV");
    const GLint additive = UniformLocation(program, "uAdditiveBlend");
    glActiveTexture(GL_TEXTURE0);
    // State that stays from one sprite to the next is not set again: per-draw calls are what
    // thousands of sprites cost.
    int blend = -1;
    uint32_t boundTexture = ~0u;
    glBindVertexArray(quadMesh->vao);
    const GLsizei indexCount = static_cast<GLsizei>(quadMesh->indices.size());

    for (const auto& [layer, entity] : order) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        SpriteComponent& sprite = mWorld->GetComponent<SpriteComponent>(entity);
        Animate(sprite, deltaTime);

        Math::Vec3 translation, scale;
        Math::Mat3 rotation;
        Math::DecomposeTransform(mWorld->GetComponent<Component::TransformComponent>(entity).worldMatrix, translation,
                                 rotation, scale);
        const float roll = glm::eulerAngles(glm::quat_cast(rotation)).z;

        // A sheet of no columns has no layout: it is read as one column.
        const int columns = std::max(sprite.xFrames, 1);
        const int frame = std::max(sprite.currentFrame, 0);
        const float width = sprite.sprite ? static_cast<float>(sprite.sprite->width) : 0.0f;
        const float height = sprite.sprite ? static_cast<float>(sprite.sprite->height) : 0.0f;
        glUniform2f(imageSize, width, height);
        glUniform3f(localOffset, sprite.localOffset.x, sprite.localOffset.y, sprite.localOffset.z);
        glUniform3f(localScale, sprite.localScale.x, sprite.localScale.y, sprite.localScale.z);
        glUniform3f(position, translation.x, translation.y, translation.z);
        glUniform2f(scaleLocation, scale.x, scale.y);
        glUniform1f(angle, roll);
        SetColor(tint, sprite.color);
        glUniform1i(fixedSize, sprite.fixedSize ? 1 : 0);
        glUniform1f(xFrames, static_cast<float>(sprite.xFrames));
        glUniform1f(yFrames, static_cast<float>(sprite.yFrames));
        glUniform2f(uv, static_cast<float>(frame % columns), static_cast<float>(frame / columns));
        glUniform1i(additive, sprite.additiveBlend ? 1 : 0);
        if (blend != (sprite.additiveBlend ? 1 : 0)) {
            blend = sprite.additiveBlend ? 1 : 0;
            glBlendFunc(GL_SRC_ALPHA, sprite.additiveBlend ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        }
        const uint32_t texture = sprite.sprite ? sprite.sprite->id : 0;
        if (texture != boundTexture) {
            boundTexture = texture;
            glBindTexture(GL_TEXTURE_2D, texture);
        }
        // The quad mesh's draw, with its vertex array bound once for all sprites.
        glDrawElements(GL_TRIANGLES, indexCount, GL_UNSIGNED_INT, nullptr);
    }
    glBindVertexArray(0);

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    scene->Unbind();
}

}  // namespace BK::System
