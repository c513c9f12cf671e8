// Camera choice and camera matrices.
#include "rendering/CameraSystem.h"

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "components/CameraComponent.h"
#include "components/ObjectComponent.h"
#include "components/TransformComponent.h"
#include "core/EngineConfig.h"
#include "core/EventBus.h"
#include "core/MathHelpers.h"
#include "ecs/World.h"
#include "events/CameraEvents.h"
#include "events/EditorEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "platform/Log.h"

namespace BK::System {

using Component::CameraComponent;
using Component::ObjectComponent;
using Component::TransformComponent;

namespace {
// v / |v| without a zero test: the rotated axes have unit length.
Math::Vec3 Normalize(const Math::Vec3& v) {
    return v * (1.0f / std::sqrt(glm::dot(v, v)));
}
}  // namespace

void CameraSystem::Init() {
    gameCamera = NoEntity;
    editorCamera = NoEntity;
    activeCamera = NoEntity;
    playing = false;
    reportedInactive_ = NoEntity;
    EventBus::Subscribe<NewSceneEvent>(this, [this](const NewSceneEvent* e) { return OnNewScene(e); });
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent* e) { return OnScenePlay(e); });
    EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) { return OnSceneStop(nullptr); });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent* e) { return OnSceneStop(e); });
    EventBus::Subscribe<WindowsResizeEvent>(this, [this](const WindowsResizeEvent* e) { return OnWindowResize(e); });
    EventBus::Subscribe<EditorGameWindowResize>(
        this, [this](const EditorGameWindowResize* e) { return OnEditorGameWindowResize(e); });
    EventBus::Subscribe<SceneUnpauseEvent>(this, [this](const SceneUnpauseEvent*) { return OnScenePlay(nullptr); });
}

void CameraSystem::Exit() {
    EventBus::Unsubscribe(this);
}

Math::Mat3 CameraSystem::CameraRotation(Entity entity) {
    auto [transform, found] = mWorld->TryGetComponent<TransformComponent>(entity);
    if (!found)
        return Math::Mat3(1.0f);
    Math::Vec3 translation, scale;
    Math::Mat3 rotation;
    Math::DecomposeTransform(transform->worldMatrix, translation, rotation, scale);
    // Through a quaternion only: a detour through Euler angles loses the rotation near a yaw of
    // +-90 degrees (a camera facing along x) and a few digits elsewhere.
    return glm::mat3_cast(glm::quat_cast(rotation));
}

Math::Vec3 CameraSystem::GetUp(Entity entity) {
    return Normalize(CameraRotation(entity) * Math::Vec3(0.0f, 1.0f, 0.0f));
}

Math::Vec3 CameraSystem::GetForward(Entity entity) {
    return Normalize(CameraRotation(entity) * Math::Vec3(0.0f, 0.0f, -1.0f));
}

void CameraSystem::LookAt(Entity entity, const Math::Vec3& direction) {
    auto [transform, found] = mWorld->TryGetComponent<TransformComponent>(entity);
    if (!found)
        return;
    const Math::Vec3& p = transform->position;
    const Math::Mat4 view = glm::lookAtRH(p, p + direction, Math::Vec3(0.0f, 1.0f, 0.0f));
    const Math::Quat rotation = glm::quat_cast(glm::transpose(Math::Mat3(view)));
    // A degenerate basis yields NaN, which would spread into every matrix derived from it.
    if (std::isfinite(rotation.x) && std::isfinite(rotation.y) && std::isfinite(rotation.z) &&
        std::isfinite(rotation.w))
        transform->rotation = rotation;
}

void CameraSystem::Update(float) {
    if (activeCamera == NoEntity || !mWorld->IsAlive(activeCamera))
        return;
    auto [transform, hasTransform] = mWorld->TryGetComponent<TransformComponent>(activeCamera);
    auto [camera, hasCamera] = mWorld->TryGetComponent<CameraComponent>(activeCamera);
    if (!hasTransform || !hasCamera)
        return;
    // An inactive camera still gives the view its matrices: skipped, it would keep whatever it
    // last had, the scene before play and nothing (zero matrices) in the copy restored on stop.
    if (!mWorld->Entities().IsActive(activeCamera)) {
        if (reportedInactive_ != activeCamera) {
            auto [object, named] = mWorld->TryGetComponent<ObjectComponent>(activeCamera);
            Platform::Log(Platform::LogLevel::Warning,
                          "No active camera: \"%s\" is inactive; the view still shows the scene through it.\n",
                          named ? object->name.c_str() : "");
            reportedInactive_ = activeCamera;
        }
    } else {
        reportedInactive_ = NoEntity;
    }

    const Math::Mat3 rotation = CameraRotation(activeCamera);
    const Math::Vec3 up = Normalize(rotation * Math::Vec3(0.0f, 1.0f, 0.0f));
    const Math::Vec3 forward = Normalize(rotation * Math::Vec3(0.0f, 0.0f, -1.0f));
    const Math::Vec3 eye(transform->worldMatrix[3]);
    camera->view = glm::lookAtRH(eye, eye + forward, up);

    const float half = camera->fov * 0.017453292f * 0.5f;
    const float n = camera->nearPlane;
    const float f = camera->farPlane;
    const float a = camera->aspect;
    Math::Mat4 projection(0.0f);
    if (camera->infinite) {
        const float r = std::tan(half) * n;
        projection[0][0] = 2.0f * n / (2.0f * r * a);
        projection[1][1] = 2.0f * n / (2.0f * r);
        projection[2][2] = -1.0f;
        projection[2][3] = -1.0f;
        projection[3][2] = -2.0f * n;
    } else {
        const float t = std::tan(half);
        projection[0][0] = 1.0f / (a * t);
        projection[1][1] = 1.0f / t;
        projection[2][2] = -(f + n) / (f - n);
        projection[2][3] = -1.0f;
        projection[3][2] = -(2.0f * f * n) / (f - n);
    }
    camera->projection = projection;

    const bool game = activeCamera == gameCamera;
    const float w = static_cast<float>(game ? windowWidth : gameViewWidth);
    const float h = static_cast<float>(game ? windowHeight : gameViewHeight);
    Math::Mat4 ortho(0.0f);
    ortho[0][0] = 2.0f / w;
    ortho[1][1] = 2.0f / h;
    ortho[2][2] = -1.0f;
    ortho[3][3] = 1.0f;
    camera->orthoProjection = ortho;

    CameraDataEvent data;
    data.view = camera->view;
    data.projection = camera->projection;
    data.position = eye;
    EventBus::Publish(data);
}

bool CameraSystem::OnNewScene(const NewSceneEvent*) {
    // Cameras that did not survive the change are forgotten: a stale id would leave the view black.
    for (Entity* camera : {&editorCamera, &gameCamera, &activeCamera}) {
        if (*camera != NoEntity && !mWorld->IsAlive(*camera))
            *camera = NoEntity;
    }
    for (Entity entity : mWorld->LiveEntities()) {
        if (!mWorld->HasComponent<CameraComponent>(entity))
            continue;
        auto [object, named] = mWorld->TryGetComponent<ObjectComponent>(entity);
        if (!named)
            continue;
        if (object->name == "Editor Camera")
            editorCamera = entity;
        else if (object->name == "Game Camera")
            gameCamera = entity;
    }
    if (editorCamera == NoEntity && gameCamera == NoEntity)
        return false;
    activeCamera = ChooseActiveCamera();
    return false;
}

// The one rule for the camera the view shows: the game camera in game mode and while a scene
// plays; in the editor while stopped or paused, the editor camera, or the game camera when the
// scene has no editor camera (the shipped sample scene is one), so the view never goes black.
Entity CameraSystem::ChooseActiveCamera() const {
    const bool editorCameraLives = editorCamera != NoEntity && mWorld->IsAlive(editorCamera);
    const bool throughGame = !EngineConfig().EditorActive || playing || !editorCameraLives;
    return throughGame ? gameCamera : editorCamera;
}

bool CameraSystem::OnScenePlay(const ScenePlayEvent*) {
    playing = true;
    activeCamera = ChooseActiveCamera();
    return false;
}

bool CameraSystem::OnSceneStop(const SceneStopEvent*) {
    playing = false;
    activeCamera = ChooseActiveCamera();
    return false;
}

void CameraSystem::SetAspect(Entity camera, int32_t width, int32_t height) {
    if (gameCamera == NoEntity || editorCamera == NoEntity)
        return;
    auto [component, found] = mWorld->TryGetComponent<CameraComponent>(camera);
    if (found)
        component->aspect = static_cast<float>(width) / static_cast<float>(height);
}

bool CameraSystem::OnWindowResize(const WindowsResizeEvent* event) {
    windowWidth = event->width != 0 ? event->width : 2;
    windowHeight = event->height != 0 ? event->height : 2;
    SetAspect(gameCamera, windowWidth, windowHeight);
    return false;
}

bool CameraSystem::OnEditorGameWindowResize(const EditorGameWindowResize* event) {
    gameViewWidth = event->width != 0 ? event->width : 2;
    gameViewHeight = event->height != 0 ? event->height : 2;
    SetAspect(editorCamera, gameViewWidth, gameViewHeight);
    return false;
}

}  // namespace BK::System
