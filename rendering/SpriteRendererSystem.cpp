// World sprite renderer: view size, animation and the layered draws.
#include "rendering/SpriteRendererSystem.h"

#include <epoxy/gl.h>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <string>
#include <vector>

#include "assets/AssetManager.h"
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
    sprite.frameTimer += deltaTime;
    if (sprite.frameTimer >= sprite.secondsPerFrame) {
        sprite.frameTimer = 0.0f;
        sprite.currentFrame += 1;
        if (sprite.currentFrame >= sprite.endFrame)
            sprite.currentFrame = sprite.startFrame;
    }
}

void SpriteRendererSystem::Update(float deltaTime) {
    Manager::FBOManager* fbo = Manager::FBOManager::Current();
    Framebuffer<1>* scene = fbo ? fbo->GetFramebuffer(0) : nullptr;
    Rendering::Detail::CameraView camera;
    if (!scene || !quadMesh || !Rendering::Detail::ActiveCameraView(*mWorld, camera))
        return;

    UseProgram(program);
    SetMat4(program, "uProjection", camera.projection);
    SetMat4(program, "uView", camera.view);
    // Until the view size is known the ratio is 0; the shader then draws fixed sizes square.
    SetFloat(program, "uScreenRatio", viewHeight > 0.0f ? viewWidth / viewHeight : 0.0f);
    scene->Bind();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);

    std::vector<Entity> order(mEntities.begin(), mEntities.end());
    std::stable_sort(order.begin(), order.end(), [&](Entity a, Entity b) {
        return mWorld->GetComponent<SpriteComponent>(a).layer < mWorld->GetComponent<SpriteComponent>(b).layer;
    });

    for (const Entity entity : order) {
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
        UseProgram(program);
        const float width = sprite.sprite ? static_cast<float>(sprite.sprite->width) : 0.0f;
        const float height = sprite.sprite ? static_cast<float>(sprite.sprite->height) : 0.0f;
        glUniform2f(UniformLocation(program, "uImageSize"), width, height);
        SetVec3(program, "uLocalOffset", sprite.localOffset);
        SetVec3(program, "uLocalScale", sprite.localScale);
        SetVec3(program, "uPosition", translation);
        glUniform2f(UniformLocation(program, "uScale"), scale.x, scale.y);
        SetFloat(program, "uAngle", roll);
        SetColor(program, "uTint", sprite.color);
        SetInt(program, "uFixedSize", sprite.fixedSize ? 1 : 0);
        SetFloat(program, "uXFrames", static_cast<float>(sprite.xFrames));
        SetFloat(program, "uYFrames", static_cast<float>(sprite.yFrames));
        glUniform2f(UniformLocation(program, "uUV"), static_cast<float>(frame % columns),
                    static_cast<float>(frame / columns));
        SetInt(program, "uAdditiveBlend", sprite.additiveBlend ? 1 : 0);
        glBlendFunc(GL_SRC_ALPHA, sprite.additiveBlend ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, sprite.sprite ? sprite.sprite->id : 0);
        quadMesh->Draw();
    }

    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    scene->Unbind();
}

}  // namespace BK::System
