// Physics queries: a ray, a sphere sweep and a box sweep tested against every box and sphere
// shape of every active member's actor with the layer's geometry queries, at the poses of the
// last step. Results are ordered by entity id, then shape order, not by distance.
#include "components/PhysicsComponent.h"
#include "ecs/World.h"
#include "physics/PhysicsSystem.h"

namespace BK::System {

using Component::PhysicsComponent;
using namespace physx;

namespace {

constexpr PxHitFlags QueryFlags = 0x0B;  // position, normal and UV

PxVec3 ToPx(const Math::Vec3& v) {
    return PxVec3(v.x, v.y, v.z);
}

}  // namespace

template <class Hit, class Test>
std::vector<Hit> PhysicsSystem::Query(Test&& test) {
    std::vector<Hit> results;
    if (!mWorld)
        return results;
    for (Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        const PhysicsComponent& component = mWorld->GetComponent<PhysicsComponent>(entity);
        if (!component.actor)
            return results;  // outside play every actor is missing: no hit at all
        if (component.colType > 3)
            continue;
        PxRigidActor& actor = *component.actor;
        const PxTransform actorPose = actor.getGlobalPose();
        std::vector<PxShape*> shapes(actor.getNbShapes());
        actor.getShapes(shapes.data(), static_cast<PxU32>(shapes.size()));
        for (PxShape* shape : shapes) {
            PxBoxGeometry box;
            PxSphereGeometry sphere;
            const PxGeometry* geometry = nullptr;
            if (shape->getBoxGeometry(box))
                geometry = &box;
            else if (shape->getSphereGeometry(sphere))
                geometry = &sphere;
            else
                continue;  // meshes are never hit
            const PxTransform shapePose = PxTransformMultiply(actorPose, shape->getLocalPose());
            Hit result;
            result.entity = entity;
            if (test(*geometry, shapePose, result.hit)) {
                result.hit.actor = &actor;
                result.hit.shape = nullptr;
                results.push_back(result);
            }
        }
    }
    return results;
}

std::vector<PhysicsHit> PhysicsSystem::RayCast(const Math::Vec3& origin, const Math::Vec3& direction, float maxDistance,
                                               uint32_t maxHits) {
    return Query<PhysicsHit>([&](const PxGeometry& geometry, const PxTransform& pose, PxRaycastHit& hit) {
        return PxGeometryQuery::raycast(ToPx(origin), ToPx(direction), geometry, pose, maxDistance, QueryFlags, maxHits,
                                        &hit) != 0;
    });
}

std::vector<PhysicsSweepHit> PhysicsSystem::SphereCast(const Math::Vec3& center, float radius,
                                                       const Math::Vec3& direction, float maxDistance) {
    const PxTransform at(ToPx(center));
    return Query<PhysicsSweepHit>([&](const PxGeometry& geometry, const PxTransform& pose, PxSweepHit& hit) {
        return PxGeometryQuery::sweep(ToPx(direction), maxDistance, PxSphereGeometry(radius), at, geometry, pose, hit,
                                      QueryFlags, 0.0f);
    });
}

std::vector<PhysicsSweepHit> PhysicsSystem::BoxCast(const PxTransform& pose, const Math::Vec3& halfExtents,
                                                    const Math::Vec3& direction, float maxDistance) {
    return Query<PhysicsSweepHit>([&](const PxGeometry& geometry, const PxTransform& shapePose, PxSweepHit& hit) {
        return PxGeometryQuery::sweep(ToPx(direction), maxDistance, PxBoxGeometry(ToPx(halfExtents)), pose, geometry,
                                      shapePose, hit, QueryFlags, 0.0f);
    });
}

}  // namespace BK::System
