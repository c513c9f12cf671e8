// Editor camera control: the event handlers and the three camera moves.
#include "rendering/CameraControlSystem.h"

#include <cmath>

#include "components/CameraControllerComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/EditorEvents.h"
#include "events/KeyEvents.h"
#include "events/MouseEvents.h"
#include "events/SceneEvents.h"
#include "rendering/CameraSystem.h"

namespace BK::System {

using Component::CameraControllerComponent;
using Component::TransformComponent;
using Math::Vec3;

namespace {

// Pi divided by 180. Orbit multiplies mouse deltas by it, so one unit of movement turns the camera
// one degree: a dx of 90 becomes about 1.5708 radians.
constexpr float DegreesToRadians = 0.017453292f;

// A turn by -angle about the unit axis a (the transpose of the right-handed rotation).
Math::Mat3 TurnAbout(const Vec3& a, float angle) {
    // Rodrigues' formula. The axis must have length 1, otherwise the result also scales and skews.
    const float c = std::cos(angle);
    const float s = std::sin(angle);
    // GLM's constructor takes columns, so S * v equals cross(v, a), the negative of the usual
    // cross-product matrix; that sign makes the turn run by -angle. With a = (0, 1, 0) and 90
    // degrees, (0, 0, 1) goes to (-1, 0, 0).
    const Math::Mat3 S(Vec3(0.0f, -a.z, a.y), Vec3(a.z, 0.0f, -a.x), Vec3(-a.y, a.x, 0.0f));
    return c * Math::Mat3(1.0f) + (1.0f - c) * glm::outerProduct(a, a) + s * S;
}

}  // namespace

// The handlers capture `this`, so no subscription may outlive the object, even when Exit was not
// called.
CameraControlSystem::~CameraControlSystem() {
    EventBus::Unsubscribe(this);
}

// Gives NoEntity when the world has no camera system; the input handlers test for that value
// before they move or turn anything.
Entity CameraControlSystem::ActiveCamera() const {
    const auto cameras = mWorld->GetSystem<CameraSystem>();
    return cameras ? cameras->activeCamera : NoEntity;
}

void CameraControlSystem::Init() {
    // The camera system subscribed first, so the active camera is already the new one here.
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) {
        enabled = false;
        camera = ActiveCamera();
        return false;
    });
    // Pausing keeps the camera chosen at play; control comes back only with the stop event.
    EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) {
        enabled = false;
        return false;
    });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) {
        enabled = true;
        camera = ActiveCamera();
        return false;
    });
    EventBus::Subscribe<NewSceneEvent>(this, [this](const NewSceneEvent*) {
        camera = ActiveCamera();
        return false;
    });
    // The button and Alt flags are tracked even while control is disabled, so a button released
    // during play no longer counts as held after the stop.
    EventBus::Subscribe<MMouseReleasedEvent>(this, [this](const MMouseReleasedEvent*) {
        middleDown = false;
        return false;
    });
    EventBus::Subscribe<MMouseDownEvent>(this, [this](const MMouseDownEvent*) {
        middleDown = true;
        return false;
    });
    EventBus::Subscribe<MouseMoveEvent>(this, [this](const MouseMoveEvent* e) {
        OnMouseMove(static_cast<float>(e->dx), static_cast<float>(e->dy));
        return false;
    });
    // The wheel amount is passed on unscaled, as Zoom uses only its sign.
    EventBus::Subscribe<MouseScrolledEvent>(this, [this](const MouseScrolledEvent* e) {
        OnMouseScrolled(e->_y);
        return false;
    });
    EventBus::Subscribe<LMouseDownEvent>(this, [this](const LMouseDownEvent*) {
        leftDown = true;
        return false;
    });
    EventBus::Subscribe<LMouseReleasedEvent>(this, [this](const LMouseReleasedEvent*) {
        leftDown = false;
        return false;
    });
    EventBus::Subscribe<RMouseDownEvent>(this, [this](const RMouseDownEvent*) {
        rightDown = true;
        return false;
    });
    EventBus::Subscribe<RMouseReleasedEvent>(this, [this](const RMouseReleasedEvent*) {
        rightDown = false;
        return false;
    });
    EventBus::Subscribe<MENUTriggered>(this, [this](const MENUTriggered*) {
        altDown = true;
        return false;
    });
    EventBus::Subscribe<MENUReleased>(this, [this](const MENUReleased*) {
        altDown = false;
        return false;
    });
    EventBus::Subscribe<FocusOnEntity>(this, [this](const FocusOnEntity* e) {
        OnFocusOnEntity(e->entity);
        return false;
    });
    EventBus::Subscribe<CursorWithinWindow>(this, [this](const CursorWithinWindow* e) {
        cursorInView = e->within;
        return false;
    });
}

void CameraControlSystem::Exit() {
    EventBus::Unsubscribe(this);
}

void CameraControlSystem::OnMouseMove(float dx, float dy) {
    // Drags count only over the game view, like the wheel, so that an Alt-drag in another panel
    // leaves the camera alone.
    if (camera == NoEntity || !enabled || !altDown || !cursorInView)
        return;
    // The first matching branch wins when several buttons are held. With middle and right down, a
    // move of (3, 4) pans, while (0, 4) fails the first test and zooms.
    if (middleDown && dx != 0.0f && dy != 0.0f)
        Pan(dx, dy);
    else if (rightDown && dy != 0.0f)
        Zoom(dy);
    else if (leftDown && dx != 0.0f && dy != 0.0f)
        Orbit(camera, dx, dy);
}

void CameraControlSystem::OnMouseScrolled(float y) {
    if (camera != NoEntity && enabled && cursorInView)
        Zoom(y);
}

void CameraControlSystem::Pan(float dx, float dy) {
    auto [transform, hasTransform] = mWorld->TryGetComponent<TransformComponent>(camera);
    auto [controller, hasController] = mWorld->TryGetComponent<CameraControllerComponent>(camera);
    const auto cameras = mWorld->GetSystem<CameraSystem>();
    if (!hasTransform || !hasController || !cameras)
        return;
    const Vec3 up = cameras->GetUp(camera);
    const Vec3 forward = cameras->GetForward(camera);
    // Normalised because the cross product is shorter than 1 unless both vectors are unit length
    // and perpendicular; the panning speed would otherwise vary with them.
    const Vec3 left = glm::normalize(glm::cross(up, forward));
    transform->position +=
        (left * dx - up * dy) * (timeStep * controller->panningSpeed) * controller->mouseMoveSensitivity;
}

void CameraControlSystem::Zoom(float v) {
    auto [transform, hasTransform] = mWorld->TryGetComponent<TransformComponent>(camera);
    auto [controller, hasController] = mWorld->TryGetComponent<CameraControllerComponent>(camera);
    const auto cameras = mWorld->GetSystem<CameraSystem>();
    // Zero has to leave here, since the choice of direction below treats everything not above zero
    // as a step backwards.
    if (!hasTransform || !hasController || !cameras || v == 0.0f)
        return;
    // The step length does not depend on v: scrolling by 1 or by 5 moves the camera equally far.
    const Vec3 step = cameras->GetForward(camera) * controller->zoomSpeed;
    transform->position += v > 0.0f ? step : -step;
}

// Swings the camera around a point PivotDistance ahead of it, keeping that distance. Needs no
// CameraControllerComponent, unlike Pan and Zoom.
void CameraControlSystem::Orbit(Entity target, float dx, float dy) {
    auto [transform, hasTransform] = mWorld->TryGetComponent<TransformComponent>(target);
    const auto cameras = mWorld->GetSystem<CameraSystem>();
    if (!hasTransform || !cameras)
        return;
    const Vec3 up = glm::normalize(cameras->GetUp(target));
    const Vec3 forward = cameras->GetForward(target);
    // Taken from the orientation before the turn, so both rotations below use axes of the same
    // starting frame.
    const Vec3 left = glm::normalize(glm::cross(up, forward));
    const Math::Mat3 aboutUp = TurnAbout(up, dx * DegreesToRadians);
    const Math::Mat3 aboutLeft = TurnAbout(left, dy * DegreesToRadians);
    const Vec3 pivot = transform->position + glm::normalize(forward) * PivotDistance;
    // r runs from camera to pivot; the turn about up applies first. From the origin, facing (0, 0,
    // -1) with up (0, 1, 0) and D for PivotDistance, dx = 90 alone turns r from (0, 0, -D) to (D,
    // 0, 0), which puts the camera at (-D, 0, -D).
    const Vec3 r = aboutLeft * (aboutUp * (pivot - transform->position));
    transform->position = pivot - r;
    // After the turn r is still the direction to the pivot, so the camera keeps facing it.
    cameras->LookAt(target, r);
}

// Only turns the camera, without moving it closer, and needs neither Alt nor the cursor over the
// view.
void CameraControlSystem::OnFocusOnEntity(Entity entity) {
    if (camera == NoEntity || !enabled)
        return;
    auto [target, hasTarget] = mWorld->TryGetComponent<TransformComponent>(entity);
    auto [own, hasOwn] = mWorld->TryGetComponent<TransformComponent>(camera);
    const auto cameras = mWorld->GetSystem<CameraSystem>();
    if (!hasTarget || !hasOwn || !cameras)
        return;
    // A target at the camera's own position gives no direction: the camera stays as it is.
    const Vec3 offset = target->position - own->position;
    // Normalising a zero vector would hand NaN to LookAt. Focusing on the camera entity itself
    // also ends here.
    if (glm::length(offset) <= 0.0f)
        return;
    cameras->LookAt(camera, glm::normalize(offset));
}

}  // namespace BK::System
