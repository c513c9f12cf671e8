// The game's own function nodes (palette "Others" / "Others"): speed smoothing, ship steering
// and field of view, auto-levelling and roll, three ways of firing, bullet life and damage, a
// following camera and a pursuit steering. A node keeps its state (cooldowns, speeds, flags) in
// the values its inputs are linked to and writes through them.
// Every step that integrates over time takes dt, the time manager's scaled fixed step, so a test
// drives the cadences through the time scale. Entity ids are checked before use and components
// looked up on every run; a node missing its world, time manager, input or a component reports
// it in one line and leaves that part undone.
//
// Sections: engine access, shared steps (the entity and audio families' spawning, cloning,
// destroying and playing), bodies, the table.
// Depends on the board manager, the engine context and its managers, the camera system, the
// entity and audio families' shared steps.
#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <tuple>

#include "components/AudioEmitterComponent.h"
#include "components/CameraComponent.h"
#include "components/TransformComponent.h"
#include "core/MathHelpers.h"
#include "ecs/World.h"
#include "engine/EngineCalls.h"
#include "engine/GameWindow.h"
#include "managers/TimeManager.h"
#include "platform/Log.h"
#include "rendering/CameraSystem.h"
#include "visual_scripting/Blackboard.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/AudioNodes.h"
#include "visual_scripting/nodes/EntityNodes.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting::Nodes {

namespace {

using Component::AudioEmitterComponent;
using Component::CameraComponent;
using Component::TransformComponent;
using Math::Quat;
using Math::Vec3;

// [SECTION] Engine access ------------------------------------------------------------------

// The scaled fixed step; nothing (with a message) without a time manager.
std::optional<float> StepSeconds(const char* node) {
    // The window instance is dereferenced without a test, so it has to exist before a node runs;
    // the manager alone may be missing.
    const Manager::TimeManager* time = Engine::GameWindow::Instance()->timeManager.get();
    if (!time) {
        Platform::Log(Platform::LogLevel::Error, "%s: no time manager is running; the node does nothing.\n", node);
        return std::nullopt;
    }
    return time->ScaledFixedStep();
}

// The pin's id as a live entity, or nothing with a message naming the node.
std::optional<Entity> LiveEntity(const BKCS::World& world, int id, const char* node) {
    // The sign is tested before the conversion to Entity, so -1 fails here and InRange sees ids
    // from 0 up. The range test also comes before IsAlive, which is therefore asked about ids
    // inside the world's range.
    if (id < 0 || !BKCS::InRange(static_cast<Entity>(id))) {
        Platform::Log(Platform::LogLevel::Error, "%s: entity id %d is out of range (0 to %zu).\n", node, id,
                      MaxEntities - 1);
        return std::nullopt;
    }
    if (!world.IsAlive(static_cast<Entity>(id))) {
        Platform::Log(Platform::LogLevel::Error, "%s: entity %d is not alive.\n", node, id);
        return std::nullopt;
    }
    return static_cast<Entity>(id);
}

// For inputs that may name no entity: -1 is none, quietly.
std::optional<Entity> OptionalEntity(const BKCS::World& world, int id, const char* node) {
    // Other negative ids still go through the full check: -2 is reported as out of range, while -1
    // gives nothing without a message.
    return id == -1 ? std::nullopt : LiveEntity(world, id, node);
}

// Looks the component up anew on each call and returns null after logging when the entity lacks
// it. Callers test the result before using it.
template <class T>
T* ComponentOf(BKCS::World& world, Entity entity, const char* node) {
    const auto [component, found] = world.TryGetComponent<T>(entity);
    if (!found)
        Platform::Log(Platform::LogLevel::Error, "%s: entity %llu has no %s.\n", node, entity, TypeName<T>());
    return found ? component : nullptr;
}

float Clamp(float value, float low, float high) {
    // The argument order matters for NaN: both comparisons are false, so the result is high. Code
    // that must not turn NaN into a bound has to test for it before calling.
    return value < low ? low : std::min(high, value);
}

// Column 3 of the matrix holds the translation, and the Vec3 constructor drops its w. The result
// is as current as the last update of worldMatrix.
Vec3 WorldPosition(const TransformComponent& transform) {
    return Vec3(transform.worldMatrix[3]);
}

// value approaches target by one step of exponential smoothing.
void Approach(float& value, float target, float rate) {
    // The rate is the share of the remaining gap covered in this step and is not limited. From 10
    // towards 20 at rate 0.02 gives 10.2; a rate of 1 lands on the target and a larger one
    // overshoots it.
    value = value + (target - value) * rate;
}

// [SECTION] Shared steps -------------------------------------------------------------------

// The shared entity steps, with "nothing" for no entity.
std::optional<Entity> SpawnPrefab(const std::string& fileName, const char* node) {
    const Entity root = SpawnPrefabFile(fileName, node);
    // Turns the NoEntity sentinel into an empty optional, so callers test every entity result in
    // the same way.
    return root == NoEntity ? std::nullopt : std::optional<Entity>(root);
}

std::optional<Entity> CloneEntity(BKCS::World& world, Entity source) {
    const Entity copy = CloneEntityTree(world, source);
    return copy == NoEntity ? std::nullopt : std::optional<Entity>(copy);
}

// A shot's sound, requested as the audio nodes request theirs (clip category 0).
void PlayShotSound(AudioEmitterComponent* emitter, const char* fileName) {
    // The emitter is dereferenced here, so callers pass one that ComponentOf has returned as
    // non-null.
    PublishClipFile(*emitter, fileName, 0, 0x00100000);
}

// Puts the entity at the muzzle's world position with the ship's rotation.
void PlaceAt(BKCS::World& world, Entity entity, const TransformComponent& muzzle, const TransformComponent& ship,
             const char* node) {
    // The position comes from the muzzle's world matrix, but the rotation from the ship's own
    // rotation field; the muzzle's rotation is not used. An entity without a transform is reported
    // and left where it is.
    if (TransformComponent* transform = ComponentOf<TransformComponent>(world, entity, node)) {
        transform->position = WorldPosition(muzzle);
        transform->rotation = ship.rotation;
    }
}

// One auto-levelling step of `level` for the angle in degrees.
void Level(float& level, float angle, float dt) {
    // Rounding to two decimals makes a small dead band: an angle of 0.004 counts as level, 0.006
    // becomes 0.01 and does not.
    const float rounded = std::round(angle * 100.0f) / 100.0f;
    if (rounded == 0.0f) {
        // The level fades towards 0 by the share dt and is set to exactly 0 once it rounds to
        // 0.00. Without this snap the fade would keep approaching zero in ever smaller steps.
        if (std::fabs(std::round(level * 100.0f) / 100.0f) <= 0.0f)
            level = 0.0f;
        else
            level = Clamp(level + (0.0f - level) * dt, -1.0f, 1.0f);
        return;
    }
    // The level moves towards the target by the share dt and stays within -1 to 1. With an angle
    // of 10, a level of 0 and dt 0.02, it becomes -0.02.
    float target = 0.0f;
    if (angle < 180.0f)
        target = -1.0f;
    else if (angle > 180.0f)
        target = 1.0f;
    else
        return;  // exactly 180 or not a number
    level = Clamp(level + (target - level) * dt, -1.0f, 1.0f);
}

// The next field of view of the ship's camera for throttle and boost.
float NextFov(float fov, float throttle, float boost, float step) {
    // Boost lifts the ceiling from 45 to 55 while the throttle is forward or at rest. With the
    // throttle in reverse it has no effect, since that branch does not read it.
    const bool boosting = boost > 0.2f;
    if (throttle > 0.0f) {
        if (boosting)
            return Clamp(fov + step, 30.0f, 55.0f);
        // Forward throttle without boost settles at 45 from either side. With a step of 0.4, 50
        // falls to 49.6 and 45.2 stops at 45 instead of passing it; from below, 44.8 rises to 45
        // and stays there.
        if (fov > 45.0f) {
            const float v = fov - step;
            return v < 45.0f ? 45.0f : std::min(55.0f, v);
        }
        const float v = fov + step;
        return v < 30.0f ? 30.0f : std::min(45.0f, v);
    }
    if (throttle < 0.0f) {
        // Reverse throttle narrows the view down to 30. For a step that is not negative, the upper
        // bound matters just when the view starts above 55.
        const float v = fov - step;
        return v < 30.0f ? 30.0f : std::min(fov > 45.0f ? 55.0f : 45.0f, v);
    }
    // With the throttle at zero, boost alone widens the view; otherwise it is returned unchanged,
    // even when it lies outside 30 to 55.
    return boosting ? Clamp(fov + step, 30.0f, 55.0f) : fov;
}

// The camera component of the camera system's active camera, or null with a message.
CameraComponent* ActiveLens(const char* node) {
    BKCS::World* world = NodeWorld(node);
    if (!world)
        return nullptr;
    // The shared pointer keeps the camera system alive while its active camera is read.
    const std::shared_ptr<System::CameraSystem> cameras = world->GetSystem<System::CameraSystem>();
    if (!cameras) {
        Platform::Log(Platform::LogLevel::Error, "%s: no camera system is running; the field of view stays.\n", node);
        return nullptr;
    }
    // Tested ahead of LiveEntity so that having no camera gets its own message instead of one
    // about an id out of range.
    if (cameras->activeCamera == NoEntity) {
        Platform::Log(Platform::LogLevel::Error, "%s: there is no active camera; the field of view stays.\n", node);
        return nullptr;
    }
    // The id is narrowed to int because LiveEntity takes ids in the form the pins use. A camera
    // that is set but no longer alive is caught here.
    const auto camera = LiveEntity(*world, static_cast<int>(cameras->activeCamera), node);
    return camera ? ComponentOf<CameraComponent>(*world, *camera, node) : nullptr;
}

// [SECTION] Bodies -------------------------------------------------------------------------

void Forward(float* value, float* target) {
    // The body of both "Forward" and "Backward": the direction comes entirely from the target, so
    // a negative target moves the value backwards.
    if (const auto dt = StepSeconds("Forward"))
        Approach(*value, *target, *dt);
}

void Boost(float* value, float* target, float* boostInput) {
    // At or below 0.2 the value keeps its last setting; it does not fall back. NextFov uses the
    // same threshold, so speed and view react to the same boost input.
    if (*boostInput > 0.2f) {
        if (const auto dt = StepSeconds("Boost"))
            Approach(*value, *target, *dt);
    }
}

void ShipMovement(float* axis, float* value, float* targetUp, float* targetDown) {
    // Written with negated comparisons so that NaN also counts as inside the dead zone. Exactly
    // 0.2 and -0.2 are inside too, and the value then stays as it was.
    if (!(*axis > 0.2f) && !(*axis < -0.2f))
        return;
    if (const auto dt = StepSeconds("Ship Movement"))
        Approach(*value, *axis > 0.2f ? *targetUp : *targetDown, *dt);
}

// A plain product without dt, so any scaling by time has to be in one of the inputs already.
float RollMovement(float* a, float* b) {
    return *a * *b;
}

void ControllerShipInput(bool* hold, float* verticalSpeed, float* horizontalSpeed, float* deadZone, float* maxSpeed,
                         float* rate, float* x, float* y, float* throttle, float* boost, bool* stickMode) {
    constexpr const char* node = "ControllerShipInput";
    const auto dt = StepSeconds(node);
    if (!dt)
        return;
    // In stick mode x and y are used as the pins supply them; otherwise the cursor overwrites both
    // pins before the dead zone is applied.
    if (!*stickMode) {
        if (!Engine::GameWindow::Instance()->inputManager) {
            Platform::Log(Platform::LogLevel::Error, "%s: no input manager is running; the node does nothing.\n", node);
            return;
        }
        const float width = Engine::Calls::GetWindowWidth();
        const float height = Engine::Calls::GetWindowHeight();
        // Scaling both axes by the shorter side gives them the same sensitivity on a wide window.
        // At 1920 by 1080 the divisor is 162, so a cursor coordinate of 81 gives 0.5. The result
        // may exceed 1 until it is clamped further down.
        const float shorter = height < width ? height : width;
        const Vec3 cursor = Engine::Calls::GetMouseOnScreen();
        *x = cursor.x / (shorter * 0.15f);
        *y = cursor.y / (shorter * 0.15f);
    }
    // Each axis is cut separately and written back to its pin. A value equal to the dead zone
    // passes, and values beyond it are not rescaled.
    if (*deadZone > std::fabs(*x))
        *x = 0.0f;
    if (*deadZone > std::fabs(*y))
        *y = 0.0f;

    // Done before the early returns below, so the view follows throttle and boost even with a
    // centred stick or while hold is set. The step is 20 per second, or 0.4 at dt 0.02.
    if (CameraComponent* lens = ActiveLens(node))
        lens->fov = NextFov(lens->fov, *throttle, *boost, 20.0f * *dt);

    // The negated test stops on a zero length and on NaN. It has to come before the clamps, since
    // Clamp would turn a NaN axis into 1. When it stops, both speeds keep their last values.
    const float length = std::sqrt(*y * *y + *x * *x + 0.0f);
    if (!(length > 0.0f))
        return;
    *x = Clamp(*x, -1.0f, 1.0f);
    *y = Clamp(*y, -1.0f, 1.0f);
    // While hold is set the clamped x and y are already written back, but the speeds stay frozen.
    if (*hold)
        return;
    // The full-stick speed is reduced by the dead zone: with 0.1, x at 1 and a maximum of 100, the
    // target is 90. The speed closes the share dt times rate of the gap in each run.
    const float k = *dt * *rate;
    Approach(*horizontalSpeed, (1.0f - *deadZone) * *x * *maxSpeed, k);
    Approach(*verticalSpeed, (1.0f - *deadZone) * *y * *maxSpeed, k);
}

void ControllerShipUpdate(TransformComponent** ship, Vec3* currentRotation, Vec3* motion, float* x, float* y,
                          float* forwardSpeed, float* throttle, float* roll, float* rollRate, float* pitchLevel,
                          float* yawLevel, float* yActivity, float* xActivity, bool* inverted) {
    constexpr const char* node = "ControllerShipUpdate";
    // This tests the transform the reference leads to; the pin pointer itself must be valid.
    if (!*ship) {
        Platform::Log(Platform::LogLevel::Error,
                      "%s: the ship reference designates no transform; the node does nothing.\n", node);
        return;
    }
    const auto dt = StepSeconds(node);
    if (!dt)
        return;
    // Zero activity on an axis clears its pin, so the motion and roll below both see y as 0.
    if (*yActivity == 0.0f)
        *y = 0.0f;
    // A local copy, so that the sign flip below reaches the motion but not the x pin. Flipping the
    // pin itself would reverse a linked value on each run.
    float horizontal = *x;
    if (*xActivity == 0.0f) {
        *x = 0.0f;
        horizontal = 0.0f;
    }
    // The sign is flipped when inverted is false. With x 0.5, inverted false and dt 0.02, the
    // factor 50 times dt is 1 and the motion's x is -0.5.
    if (!*inverted)
        horizontal = -horizontal;
    *motion = Vec3(horizontal, -*y, *forwardSpeed * *throttle) * (50.0f * *dt);

    // glm gives the angles in radians; the factor converts them to the degrees that Level compares
    // against.
    const Vec3 euler = glm::eulerAngles((*ship)->rotation) * 57.29578f;
    Level(*pitchLevel, euler.x, *dt);
    Level(*yawLevel, euler.y, *dt);

    // The previous roll sets the target, and the new roll is then eased from the current
    // rotation's z, not from the old roll. With roll 10, y -1, z 8 and a share of 0.1, the target
    // is 11 and the result 8.3.
    const float target = Clamp(*roll - *y, -45.0f, 45.0f);
    const float z = currentRotation->z;
    *roll = z + (target - z) * (*dt * *rollRate);
}

void PlayerShoot(int* leftMuzzle, int* rightMuzzle, int* leftFlash, int* rightFlash, int* ship, float* cooldown,
                 float* interval, float*, std::string* bulletPrefab, float*, float*) {
    constexpr const char* node = "PlayerShoot";
    BKCS::World* world = NodeWorld(node);
    const auto dt = StepSeconds(node);
    if (!world || !dt)
        return;
    // The cooldown counts up from minus the interval, and a run that counts does not fire. With
    // interval 0.25 and dt 0.1 it goes -0.25, -0.15, -0.05, 0.05, so the fourth run after a shot
    // fires. Starting from 0, the first run counts and the second fires.
    if (!(*cooldown > 0.0f)) {
        *cooldown += *dt;
        return;
    }
    // All three ids are resolved before the test, so one run reports every bad one. Nothing has
    // been spawned at this point and the cooldown stays above zero, so the next run tries again.
    const auto left = LiveEntity(*world, *leftMuzzle, node);
    const auto right = LiveEntity(*world, *rightMuzzle, node);
    const auto body = LiveEntity(*world, *ship, node);
    if (!left || !right || !body)
        return;
    const auto first = SpawnPrefab(*bulletPrefab, node);
    if (!first)
        return;
    const auto second = SpawnPrefab(*bulletPrefab, node);
    if (!second)
        return;  // the first bullet stays
    *cooldown = -*interval;

    // Looked up after both spawns, so no component pointer is held while new entities are being
    // created.
    const TransformComponent* shipTransform = ComponentOf<TransformComponent>(*world, *body, node);
    const TransformComponent* leftTransform = ComponentOf<TransformComponent>(*world, *left, node);
    const TransformComponent* rightTransform = ComponentOf<TransformComponent>(*world, *right, node);
    // The two sides are independent: a muzzle without a transform leaves its own bullet and flash
    // unplaced but not the other side's. A flash id of -1 is skipped quietly and the bullet is
    // still placed.
    if (shipTransform && leftTransform) {
        if (const auto flash = OptionalEntity(*world, *leftFlash, node))
            PlaceAt(*world, *flash, *leftTransform, *shipTransform, node);
        PlaceAt(*world, *first, *leftTransform, *shipTransform, node);
    }
    if (shipTransform && rightTransform) {
        if (const auto flash = OptionalEntity(*world, *rightFlash, node))
            PlaceAt(*world, *flash, *rightTransform, *shipTransform, node);
        PlaceAt(*world, *second, *rightTransform, *shipTransform, node);
    }
    // One sound for the pair of bullets, played from the ship's emitter. A ship without one still
    // fires.
    if (AudioEmitterComponent* emitter = ComponentOf<AudioEmitterComponent>(*world, *body, node))
        PlayShotSound(emitter, "RB.wav");
}

void RailShoot(int* muzzle, int* marker, int* ship, float* timer, float*, float*, std::string* bulletPrefab, float*) {
    constexpr const char* node = "RailShoot";
    BKCS::World* world = NodeWorld(node);
    const auto dt = StepSeconds(node);
    if (!world || !dt)
        return;
    const auto from = LiveEntity(*world, *muzzle, node);
    const auto body = LiveEntity(*world, *ship, node);
    if (!from || !body)
        return;
    *timer += *dt;
    const TransformComponent* muzzleTransform = ComponentOf<TransformComponent>(*world, *from, node);
    const TransformComponent* shipTransform = ComponentOf<TransformComponent>(*world, *body, node);
    // The timer runs from -0.5 to 0.5, so shots are about one second apart, or some 50 runs at dt
    // 0.02. It also advances in the run that fires, unlike the cooldown in PlayerShoot.
    if (*timer >= 0.5f) {
        // The timer is reset only by a shot, so a failed spawn is tried again on the next run.
        const auto bullet = SpawnPrefab(*bulletPrefab, node);
        if (!bullet)
            return;
        *timer = -0.5f;
        // The timer is already reset here, so a missing transform costs the bullet its placement
        // but does not cause another shot on the next run.
        if (muzzleTransform && shipTransform)
            PlaceAt(*world, *bullet, *muzzleTransform, *shipTransform, node);
        if (AudioEmitterComponent* emitter = ComponentOf<AudioEmitterComponent>(*world, *body, node))
            PlayShotSound(emitter, "RG.wav");
        return;
    }
    // Reached on runs without a shot: the marker is kept at the muzzle with the ship's rotation. A
    // marker of -1 means there is none.
    if (const auto aim = OptionalEntity(*world, *marker, node); aim && muzzleTransform && shipTransform)
        PlaceAt(*world, *aim, *muzzleTransform, *shipTransform, node);
}

Vec3 ControllerShoot(int* muzzle, int* bulletTemplate, int* bullet, float* speed, float* cooldown, float* interval,
                     float* trigger) {
    constexpr const char* node = "ControllerShoot";
    // Tested before the cooldown, so the cooldown advances only while the trigger is held. A zero
    // vector is returned on every run that does not complete a shot.
    if (!(*trigger > 0.0f))
        return Vec3(0.0f);
    BKCS::World* world = NodeWorld(node);
    const auto dt = StepSeconds(node);
    if (!world || !dt)
        return Vec3(0.0f);
    if (!(*cooldown > 0.0f)) {
        *cooldown += *dt;
        return Vec3(0.0f);
    }
    const auto from = LiveEntity(*world, *muzzle, node);
    const auto source = LiveEntity(*world, *bulletTemplate, node);
    if (!from || !source)
        return Vec3(0.0f);
    // The template entity itself stays in place; the copy becomes the bullet, and its id is
    // written to the bullet pin for other nodes to use.
    const auto copy = CloneEntity(*world, *source);
    if (!copy)
        return Vec3(0.0f);
    *bullet = static_cast<int>(*copy);
    *cooldown = -*interval;
    // Both transforms are fetched after the clone. If either is missing, the copy and the new
    // cooldown remain and the returned velocity is zero.
    const TransformComponent* muzzleTransform = ComponentOf<TransformComponent>(*world, *from, node);
    TransformComponent* copyTransform = ComponentOf<TransformComponent>(*world, *copy, node);
    if (!muzzleTransform || !copyTransform)
        return Vec3(0.0f);
    copyTransform->position = muzzleTransform->position;
    copyTransform->rotation = muzzleTransform->rotation;
    // Turns the local z axis, scaled by speed, into the bullet's direction. With no rotation and
    // speed 30 the result is (0, 0, 30).
    return copyTransform->rotation * Vec3(0.0f, 0.0f, *speed);
}

float BulletLife(int* bullet, float* decay, float* life, bool* destroyed) {
    constexpr const char* node = "BulletLife";
    if (*destroyed)
        return 0.0f;
    // The decay is taken per run, not per second, and a life of exactly 0 has not expired. With
    // life 2 and decay 1, three runs return 1, 0 and -1, and the fourth destroys the bullet.
    if (*life < 0.0f) {
        // A negative bullet id means there is nothing to destroy: the node returns 0 without a
        // message and leaves destroyed unset.
        if (*bullet >= 0) {
            BKCS::World* world = NodeWorld(node);
            const auto target = world ? LiveEntity(*world, *bullet, node) : std::nullopt;
            if (!target)
                return 0.0f;
            Platform::Log(Platform::LogLevel::Info, "Destroyed Bullet ID: %d\n", *bullet);
            // The destruction is queued, not immediate, so the flag set after it keeps later runs
            // from queueing the same bullet again.
            DestroyNamedEntity(*world, *target);
            *destroyed = true;
        }
        return 0.0f;
    }
    *life -= *decay;
    return *life;
}

void BulletDamage(int* other, int*, float* health, float* damage, bool* dead) {
    constexpr const char* node = "Bullet Damage";
    // Once dead is set, further hits leave the health as it is until something else clears the
    // flag.
    if (*dead)
        return;
    BKCS::World* world = NodeWorld(node);
    // Without a world the optional is empty, so the test below returns before the world pointer is
    // used.
    const auto hit = world ? LiveEntity(*world, *other, node) : std::nullopt;
    if (!hit || world->GetTagName(*hit) != "Bullet")
        return;
    *health -= *damage;
    // Zero health already counts as dead, and the health is not held at zero: 10 less 15 leaves
    // -5.
    if (*health <= 0.0f)
        *dead = true;
}

void PlayerDamage(int*, int*, float*, float*, bool*) {}

void CameraClip(int* target, int* camera, float* positionRate, float* rotationRate) {
    constexpr const char* node = "Camera Clip";
    BKCS::World* world = NodeWorld(node);
    const auto dt = StepSeconds(node);
    if (!world || !dt)
        return;
    const auto followed = LiveEntity(*world, *target, node);
    const auto follower = LiveEntity(*world, *camera, node);
    if (!followed || !follower)
        return;
    const TransformComponent* from = ComponentOf<TransformComponent>(*world, *followed, node);
    TransformComponent* to = ComponentOf<TransformComponent>(*world, *follower, node);
    if (!from || !to)
        return;
    Vec3 translation, scale;
    Math::Mat3 rotation;
    // The world matrix is taken apart so that a followed entity with a parent is tracked where it
    // really is. The scale is not used.
    Math::DecomposeTransform(from->worldMatrix, translation, rotation, scale);
    const Quat goal = glm::quat_cast(rotation);
    // The share of the gap closed in this run: dt 0.02 and a rate of 5 give 0.1. A share above 1
    // would carry the camera past its target.
    const float k = *dt * *positionRate;
    to->position = to->position + (translation - to->position) * k;
    // Component by component, neither normalised nor along the shorter way.
    const float j = *dt * *rotationRate;
    to->rotation = goal * j + to->rotation * (1.0f - j);
}

void VornPursuit(int* pursuer, int* target, TransformComponent**, int* guard, Vec3* velocity, float* maxSpeed, float*,
                 Vec3* goal) {
    constexpr const char* node = "Vorn_Pursuit";
    // The guard matters just by being linked; its value is not read. A target of -1 ends the run
    // quietly, while other bad ids are reported below.
    if (!guard || *target == -1)
        return;
    BKCS::World* world = NodeWorld(node);
    if (!world)
        return;
    const auto chaser = LiveEntity(*world, *pursuer, node);
    const auto chased = LiveEntity(*world, *target, node);
    if (!chaser || !chased)
        return;
    const TransformComponent* from = ComponentOf<TransformComponent>(*world, *chaser, node);
    const TransformComponent* to = ComponentOf<TransformComponent>(*world, *chased, node);
    if (!from || !to)
        return;
    const Vec3 position = WorldPosition(*from);
    const float separation = glm::distance(position, WorldPosition(*to));
    const Vec3 toGoal = *goal - position;
    const float reach = glm::length(toGoal);
    // The velocity is renewed while the target is at least 20 away or the goal more than 10;
    // otherwise it keeps its last value. Its length is capped at maxSpeed: with 8, a goal 12 away
    // gives 8 and one 5 away gives 5. For a maxSpeed of 0 or more, a zero distance takes the first
    // branch, so a zero vector is not normalised.
    if (separation >= 20.0f || reach > 10.0f)
        *velocity = reach <= *maxSpeed ? toGoal : glm::normalize(toGoal) * *maxSpeed;
}

void UpdateVfx(float*, float*, float*, float*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*, int*) {
}

void LogZelm(TransformComponent** component) {
    // This tests whether the pin is linked, not whether the reference leads to a transform.
    if (component)
        Platform::Log(Platform::LogLevel::Info, "LOGGING THINGS \n");
}

// [SECTION] The table ----------------------------------------------------------------------

template <class R, class... Args>
struct Kind {
    // The body's signature is part of the type, so nodes with different pins can share one tuple
    // and each keeps its exact function type for registration.
    const char* name;
    R (*body)(Args...);
};
// Spelled out: clang 14 does not deduce an aggregate's template arguments.
template <class R, class... Args>
Kind(const char*, R (*)(Args...)) -> Kind<R, Args...>;

// In the catalogue's order; all in "Others" / "Others".
const auto Catalogue = std::make_tuple(
    Kind{"Forward", &Forward}, Kind{"Backward", &Forward}, Kind{"Boost", &Boost}, Kind{"PlayerShoot", &PlayerShoot},
    Kind{"RailShoot", &RailShoot}, Kind{"BulletLife", &BulletLife}, Kind{"ControllerShoot", &ControllerShoot},
    Kind{"ControllerShipInput", &ControllerShipInput}, Kind{"ControllerShipUpdate", &ControllerShipUpdate},
    Kind{"Roll Movement", &RollMovement}, Kind{"Ship Movement", &ShipMovement}, Kind{"Update VFX", &UpdateVfx},
    Kind{"Camera Clip", &CameraClip}, Kind{"Player Damage", &PlayerDamage}, Kind{"Bullet Damage", &BulletDamage},
    Kind{"Vorn_Pursuit", &VornPursuit}, Kind{"Log Zelm", &LogZelm});

}  // namespace

void RegisterGameNodes(Manager::BlackboardManager& manager) {
    // Unpacks the tuple and registers each entry through a comma fold, which runs from left to
    // right and so keeps the table's order. A new node needs just an entry in the table.
    std::apply(
        [&](const auto&... kind) {
            (manager.RegisterFunctionNode(kind.name, kind.body, CategoryOthers, SubOthers), ...);
        },
        Catalogue);
}

}  // namespace BK::VisualScripting::Nodes
