// Chooses the camera the engine renders from and, every fixed step, writes that camera's view,
// perspective projection and screen-space orthographic projection into its CameraComponent, then
// announces view, projection and position with CameraDataEvent. The cameras are found by name
// ("Editor Camera", "Game Camera"); the play state picks between them in editor mode.
// Gameplay list, signature {TransformComponent, CameraComponent}; the member set is not walked.
// Depends on ecs/World.h, core/EventBus.h, core/EngineConfig.h, core/MathHelpers.h, the camera,
// transform and object components, and the scene, window, editor and camera events.
#pragma once

#include <cstdint>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"

struct NewSceneEvent;
struct ScenePlayEvent;
struct ScenePauseEvent;
struct SceneStopEvent;
struct SceneUnpauseEvent;
struct WindowsResizeEvent;
struct EditorGameWindowResize;

namespace BK::System {

class CameraSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Gameplay;

    // Resets the three ids and the play flag, then subscribes NewSceneEvent, ScenePlayEvent,
    // ScenePauseEvent, SceneStopEvent, WindowsResizeEvent, EditorGameWindowResize and
    // SceneUnpauseEvent, in this order.
    void Init() override;
    // The active camera's matrices and CameraDataEvent, also while that camera's entity is
    // inactive (logged once until it is active again or another camera is chosen); nothing while
    // the active camera is unknown, dead or lacks its transform or camera component. The step is
    // not used.
    void Update(float deltaTime) override;
    // Removes the system's subscriptions.
    void Exit() override;

    // Unit up and forward of the entity's world-matrix rotation; world up (0, 1, 0) and
    // forward (0, 0, -1) for an entity without a transform.
    Math::Vec3 GetUp(Entity entity);
    Math::Vec3 GetForward(Entity entity);
    // Turns the entity's rotation to look along `direction` with world up (0, 1, 0). A direction
    // that gives no view basis (zero, or parallel to world up) leaves the rotation as it is.
    void LookAt(Entity entity, const Math::Vec3& direction);

    // Every handler returns false, so later subscribers receive the event too.
    bool OnNewScene(const NewSceneEvent* event);
    bool OnScenePlay(const ScenePlayEvent* event);  // also SceneUnpauseEvent
    bool OnSceneStop(const SceneStopEvent* event);  // also ScenePauseEvent
    // The camera the view shows in the current play state and with the cameras present.
    Entity ChooseActiveCamera() const;
    bool OnWindowResize(const WindowsResizeEvent* event);
    bool OnEditorGameWindowResize(const EditorGameWindowResize* event);

    Entity gameCamera = NoEntity;
    Entity editorCamera = NoEntity;
    Entity activeCamera = NoEntity;
    bool playing = false;
    int32_t windowWidth = 2;  // the 16:9 size of the last WindowsResizeEvent
    int32_t windowHeight = 2;
    int32_t gameViewWidth = 2;  // the size of the last EditorGameWindowResize
    int32_t gameViewHeight = 2;

private:
    Entity reportedInactive_ = NoEntity;  // the inactive camera the log last told of
    // The rotation of the entity's world matrix (scale divided out), as a proper rotation.
    Math::Mat3 CameraRotation(Entity entity);
    void SetAspect(Entity camera, int32_t width, int32_t height);
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::CameraSystem)
