// BK.TimeManager, BK.Transform and the parts of BK.BKMath that read the engine: an entity's
// direction vectors and the ray, sphere and box casts into the physics scene. The pure maths of
// BK.BKMath is in MathCalls.cpp.
//
// Transform setters refresh the entity's local matrix and the world matrices of it and its
// descendants before they return, so the next call in the same script method reads the new
// placement. An id that is not a live entity with a transform prints a line naming the call and
// gives the neutral result.
//
// Sections: time, transforms, entity directions, casts, registration (the rows of
// TimeTransformMathCalls.def).
#include <mono/metadata/class.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <vector>

#include "components/TransformComponent.h"
#include "core/MathHelpers.h"
#include "engine/GameWindow.h"
#include "gameplay/TransformSystems.h"
#include "managers/TimeManager.h"
#include "physics/PhysicsSystem.h"
#include "scripting/MonoSystem.h"
#include "scripting/calls/CallFamilies.h"
#include "scripting/calls/CallRows.h"

namespace BK::Scripting::Calls {

using Component::TransformComponent;

namespace {

bool Finite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

// [SECTION] Time

namespace TimeManager {

namespace {

Manager::TimeManager* Time() {
    Engine::GameWindow* engine = EngineContext();
    return engine ? engine->timeManager.get() : nullptr;
}

}  // namespace

float GetFixedDT() {
    const Manager::TimeManager* time = Time();
    return time ? time->ScaledFixedStep() : Manager::TimeManager::FixedStep;
}

float GetDeltaTime() {
    const Manager::TimeManager* time = Time();
    return time ? time->ScaledFrameStep() : 0.0f;
}

float GetUnscaledFixedDT() {
    return Manager::TimeManager::FixedStep;
}

float GetUnscaledDeltaTime() {
    const Manager::TimeManager* time = Time();
    return time ? time->measuredStep : 0.0f;
}

// Any finite scale, negative and zero included; NaN or an infinity would reach every step.
void SetTimeScale(const char* call, float scale) {
    Manager::TimeManager* time = Time();
    if (!std::isfinite(scale)) {
        Report(call, "the time scale must be a finite number");
        return;
    }
    if (time)
        time->timeScale = scale;
}

}  // namespace TimeManager

// [SECTION] Transforms

namespace Transform {

namespace {

// The local matrix, then the world matrices of the entity and its descendants; `transform` is
// the entity's.
void Refresh(Engine::GameWindow* engine, BKCS::Entity entity, TransformComponent& transform) {
    if (engine->transformSystem)
        engine->transformSystem->UpdateModelMatrix(entity, transform);
    if (engine->parentChildTransformSystem)
        engine->parentChildTransformSystem->UpdateWorldMatrix(entity, transform);
}

template <class R, class Read>
R Get(const char* call, int32_t id, R neutral, Read&& read) noexcept {
    return Guarded(call, neutral, [&] {
        const TransformComponent* transform = Find<TransformComponent>(id, call);
        return transform ? read(*transform) : neutral;
    });
}

template <class Write>
void Set(const char* call, int32_t id, Write&& write) noexcept {
    Guarded(call, [&] {
        Engine::GameWindow* engine = EngineContext();
        TransformComponent* transform = Find<TransformComponent>(engine->GetWorld(), id, call);
        if (!transform)
            return;
        write(*transform);
        Refresh(engine, ToEntity(id), *transform);
    });
}

// The rotation and scale of the world matrix.
void DecomposeWorld(const TransformComponent& transform, Math::Mat3& rotation, Vector3& scale) {
    Vector3 translation;
    Math::DecomposeTransform(transform.worldMatrix, translation, rotation, scale);
}

}  // namespace

Vector3 GetLocalPosition(const char* call, int32_t entity) {
    return Get(call, entity, Vector3(0.0f), [](const TransformComponent& t) { return t.position; });
}

Vector3 GetGlobalPosition(const char* call, int32_t entity) {
    return Get(call, entity, Vector3(0.0f), [](const TransformComponent& t) { return Vector3(t.worldMatrix[3]); });
}

// The neutral rotation is the identity, so that a script multiplying with it keeps its value.
Quaternion GetLocalRotation(const char* call, int32_t entity) {
    return Get(call, entity, Quaternion(1.0f, 0.0f, 0.0f, 0.0f),
               [](const TransformComponent& t) { return t.rotation; });
}

Quaternion GetGlobalRotation(const char* call, int32_t entity) {
    return Get(call, entity, Quaternion(1.0f, 0.0f, 0.0f, 0.0f), [](const TransformComponent& t) {
        Math::Mat3 rotation;
        Vector3 scale;
        DecomposeWorld(t, rotation, scale);
        return glm::quat_cast(rotation);
    });
}

Vector3 GetLocalScale(const char* call, int32_t entity) {
    return Get(call, entity, Vector3(0.0f), [](const TransformComponent& t) { return t.scale; });
}

Vector3 GetGlobalScale(const char* call, int32_t entity) {
    return Get(call, entity, Vector3(0.0f), [](const TransformComponent& t) {
        Math::Mat3 rotation;
        Vector3 scale;
        DecomposeWorld(t, rotation, scale);
        return scale;
    });
}

void SetPosition(const char* call, int32_t entity, Vector3 position) {
    Set(call, entity, [&](TransformComponent& t) { t.position = position; });
}

// Stored as given, not normalised.
void SetRotation(const char* call, int32_t entity, Quaternion rotation) {
    Set(call, entity, [&](TransformComponent& t) { t.rotation = rotation; });
}

void SetScale(const char* call, int32_t entity, Vector3 scale) {
    Set(call, entity, [&](TransformComponent& t) { t.scale = scale; });
}

}  // namespace Transform

// [SECTION] Entity directions

namespace BKMath {

namespace {

Vector3 Unit(const Vector4& column) {
    const Vector3 v(column);
    return v * (1.0f / std::sqrt(glm::dot(v, v)));
}

Vector3 Column(const char* call, int32_t id, int column, bool world) noexcept {
    return Guarded(call, Vector3(0.0f), [&] {
        const TransformComponent* transform = Find<TransformComponent>(id, call);
        if (!transform)
            return Vector3(0.0f);
        return Unit(world ? transform->worldMatrix[column] : transform->modelMatrix[column]);
    });
}

}  // namespace

// By the entity's own rotation only; its parents' are not applied.
Vector3 TransformDirection(const char* call, int32_t entity, Vector3 direction) {
    return Guarded(call, Vector3(0.0f), [&] {
        const TransformComponent* transform = Find<TransformComponent>(entity, call);
        return transform ? Math::Mat3(glm::mat4_cast(transform->rotation)) * direction : Vector3(0.0f);
    });
}

Vector3 GetSide(const char* call, int32_t entity) {
    return Column(call, entity, 0, true);
}

Vector3 GetUp(const char* call, int32_t entity) {
    return Column(call, entity, 1, true);
}

Vector3 GetForward(const char* call, int32_t entity) {
    return Column(call, entity, 2, true);
}

Vector3 GetLocalSide(const char* call, int32_t entity) {
    return Column(call, entity, 0, false);
}

Vector3 GetLocalUp(const char* call, int32_t entity) {
    return Column(call, entity, 1, false);
}

Vector3 GetLocalForward(const char* call, int32_t entity) {
    return Column(call, entity, 2, false);
}

// [SECTION] Casts

namespace {

// The script struct "collisionPoint": 64-bit entity, normal, point, distance, 4 bytes of padding.
struct CollisionPoint {
    uint64_t entity;
    Vector3 normal;
    Vector3 point;
    float distance;
};
static_assert(sizeof(CollisionPoint) == 40 && offsetof(CollisionPoint, normal) == 8 &&
              offsetof(CollisionPoint, point) == 20 && offsetof(CollisionPoint, distance) == 32);

System::PhysicsSystem* Physics() {
    Engine::GameWindow* engine = EngineContext();
    return engine ? engine->physicsSystem.get() : nullptr;
}

// A direction the casts can follow: finite and not zero. Otherwise false, with a message.
bool UsableDirection(const char* call, const Vector3& direction) {
    if (!Finite(direction)) {
        Report(call, "the direction must be finite");
        return false;
    }
    if (direction == Vector3(0.0f)) {
        Report(call, "the direction must not be zero");
        return false;
    }
    return true;
}

bool FiniteArguments(const char* call, std::initializer_list<float> values) {
    for (float value : values)
        if (!std::isfinite(value)) {
            Report(call, "the arguments must be finite numbers");
            return false;
        }
    return true;
}

// The hits as a new collisionPoint[] in the script domain, in the order of the list; null for
// no hit (or no script assembly).
template <class Hit>
MonoArray* HitArray(const char* call, const std::vector<Hit>& hits) {
    if (hits.empty())
        return nullptr;
    System::MonoSystem* host = System::MonoSystem::Current();
    if (!host || !host->image || !host->scriptDomain)
        return nullptr;
    MonoClass* pointClass = mono_class_from_name(host->image, "BK", "collisionPoint");
    if (!pointClass) {
        Report(call, "the script assembly has no class collisionPoint");
        return nullptr;
    }
    MonoArray* array = mono_array_new(host->scriptDomain, pointClass, hits.size());
    if (!array)
        return nullptr;
    if (mono_array_element_size(mono_object_get_class(reinterpret_cast<MonoObject*>(array))) !=
        static_cast<int32_t>(sizeof(CollisionPoint))) {
        Report(call, "collisionPoint is not laid out as 40 bytes");
        return nullptr;
    }
    for (std::size_t i = 0; i < hits.size(); ++i) {
        const auto& hit = hits[i].hit;
        const CollisionPoint point{hits[i].entity, Vector3(hit.normal.x, hit.normal.y, hit.normal.z),
                                   Vector3(hit.position.x, hit.position.y, hit.position.z), hit.distance};
        std::memcpy(mono_array_addr_with_size(array, sizeof(CollisionPoint), i), &point, sizeof(point));
    }
    return array;
}

}  // namespace

// The direction is passed on as it is: a unit direction gives distances in world units.
MonoArray* RayCastShoot(const char* call, Vector3 origin, Vector3 direction, float maxDistance, int32_t maxHits) {
    return Guarded(call, static_cast<MonoArray*>(nullptr), [&]() -> MonoArray* {
        System::PhysicsSystem* physics = Physics();
        if (!physics || !UsableDirection(call, direction) ||
            !FiniteArguments(call, {origin.x, origin.y, origin.z, maxDistance}))
            return nullptr;
        return HitArray(call, physics->RayCast(origin, direction, maxDistance, static_cast<uint32_t>(maxHits)));
    });
}

MonoArray* SphereCast(const char* call, Vector3 origin, float radius, Vector3 direction, float maxDistance, int32_t) {
    return Guarded(call, static_cast<MonoArray*>(nullptr), [&]() -> MonoArray* {
        System::PhysicsSystem* physics = Physics();
        if (!physics || !UsableDirection(call, direction) ||
            !FiniteArguments(call, {origin.x, origin.y, origin.z, radius, maxDistance}))
            return nullptr;
        return HitArray(call, physics->SphereCast(origin, radius, direction, maxDistance));
    });
}

MonoArray* BoxCast(const char* call, Vector3 centre, Quaternion rotation, Vector3 halfExtents, Vector3 direction,
                   float maxDistance, int32_t) {
    return Guarded(call, static_cast<MonoArray*>(nullptr), [&]() -> MonoArray* {
        System::PhysicsSystem* physics = Physics();
        if (!physics || !UsableDirection(call, direction) ||
            !FiniteArguments(call, {centre.x, centre.y, centre.z, rotation.x, rotation.y, rotation.z, rotation.w,
                                    halfExtents.x, halfExtents.y, halfExtents.z, maxDistance}))
            return nullptr;
        if (rotation == Quaternion(0.0f, 0.0f, 0.0f, 0.0f)) {
            Report(call, "the rotation must not be the zero quaternion");
            return nullptr;
        }
        const physx::PxTransform pose(physx::PxVec3(centre.x, centre.y, centre.z),
                                      physx::PxQuat(rotation.x, rotation.y, rotation.z, rotation.w));
        return HitArray(call, physics->BoxCast(pose, halfExtents, direction, maxDistance));
    });
}

}  // namespace BKMath

// [SECTION] Registration

void AddTimeTransformMathCalls(std::vector<InternalCall>& table) {
#include "scripting/calls/TimeTransformMathCalls.def"
}

}  // namespace BK::Scripting::Calls
