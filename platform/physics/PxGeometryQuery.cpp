// Geometry queries against one box or sphere: rays exactly (slabs and the sphere's quadratic),
// sweeps with Bullet's conservative-advancement cast after an overlap test at the start, so a start inside reports a
// hit at distance 0 with the normal against the direction.
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include <BulletCollision/NarrowPhaseCollision/btContinuousConvexCollision.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkEpaPenetrationDepthSolver.h>
#include <BulletCollision/NarrowPhaseCollision/btGjkPairDetector.h>
#include <BulletCollision/NarrowPhaseCollision/btPointCollector.h>
#include <BulletCollision/NarrowPhaseCollision/btVoronoiSimplexSolver.h>

#include "platform/physics/PxPhysicsAPI.h"
#include "platform/physics/detail/BulletState.h"

namespace physx {

using detail::ToBt;
using detail::ToPx;

namespace {

// The ray is cut against the three pairs of parallel faces. Each axis gives an interval of
// distances, and the ray hits if the three intervals overlap. Everything is in the box's own
// frame, centred at the origin. From (-5,0,0) along +x with half extents 1, x gives 4 to 6, so
// distance is 4 and the normal (-1,0,0).
bool RayBox(const btVector3& origin, const btVector3& dir, const btVector3& half, btScalar& distance,
            btVector3& normal) {
    // Infinite bounds let an axis the ray runs parallel to leave the interval unchanged.
    btScalar near = -std::numeric_limits<btScalar>::infinity();
    btScalar far = std::numeric_limits<btScalar>::infinity();
    int nearAxis = -1;
    btScalar nearSign = 0;
    for (int axis = 0; axis < 3; ++axis) {
        // Dividing by a component this small would give huge or NaN bounds, so the axis only
        // decides whether the origin lies between its two faces.
        if (std::fabs(dir[axis]) < btScalar(1e-12)) {
            if (origin[axis] < -half[axis] || origin[axis] > half[axis])
                return false;
            continue;
        }
        btScalar t0 = (-half[axis] - origin[axis]) / dir[axis];
        btScalar t1 = (half[axis] - origin[axis]) / dir[axis];
        // The ray is assumed to enter by the negative face. When it travels the other way, t0
        // comes out larger, and the swap also flips the normal to the positive face.
        btScalar sign = -1;
        if (t0 > t1) {
            std::swap(t0, t1);
            sign = 1;
        }
        // The latest entry decides the face that is hit. On a tie, as at an exact edge, the lower
        // axis keeps the normal.
        if (t0 > near) {
            near = t0;
            nearAxis = axis;
            nearSign = sign;
        }
        far = std::min(far, t1);
        if (near > far)
            return false;
    }
    // The whole interval lies behind the origin.
    if (far < 0)
        return false;
    // The entry is behind or at the origin while the exit is not, so the ray starts inside or on
    // the surface.
    if (near <= 0 || nearAxis < 0) {
        distance = 0;
        normal = -dir;
        return true;
    }
    distance = near;
    normal = btVector3(0, 0, 0);
    normal[nearAxis] = nearSign;
    return true;
}

// Solves t² + 2bt + c = 0 for a sphere centred at the origin, which holds only for a unit dir.
// From (-5,0,0) along +x with radius 1, b is -5, c is 24 and the discriminant 1, giving distance
// 4.
bool RaySphere(const btVector3& origin, const btVector3& dir, btScalar radius, btScalar& distance, btVector3& normal) {
    const btScalar b = origin.dot(dir);
    const btScalar c = origin.length2() - radius * radius;
    if (c <= 0) {
        distance = 0;
        normal = -dir;
        return true;
    }
    const btScalar discriminant = b * b - c;
    // The origin is outside here, so a positive b means the ray is heading away from the centre.
    if (b > 0 || discriminant < 0)
        return false;
    // The smaller root is the entry point.
    distance = -b - std::sqrt(discriminant);
    normal = (origin + dir * distance).normalized();
    return true;
}

// The caller owns the returned shape. Types other than box and sphere give null, so callers check
// UsableGeometry first.
std::unique_ptr<btConvexShape> QueryShape(const PxGeometry& geometry) {
    if (geometry.getType() == PxGeometryType::eBOX) {
        const PxVec3& h = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
        auto box = std::make_unique<btBoxShape>(ToBt(h));
        box->setMargin(0);  // exact corners; GJK handles a box without margin
        return box;
    }
    if (geometry.getType() == PxGeometryType::eSPHERE)
        return std::make_unique<btSphereShape>(static_cast<const PxSphereGeometry&>(geometry).radius);
    return nullptr;
}

// The finite test is needed beside the sign test because infinity is also greater than zero.
bool UsableGeometry(const PxGeometry& geometry) {
    if (geometry.getType() == PxGeometryType::eBOX) {
        const PxVec3& h = static_cast<const PxBoxGeometry&>(geometry).halfExtents;
        return std::isfinite(h.x) && std::isfinite(h.y) && std::isfinite(h.z) && h.x > 0 && h.y > 0 && h.z > 0;
    }
    if (geometry.getType() == PxGeometryType::eSPHERE) {
        const float r = static_cast<const PxSphereGeometry&>(geometry).radius;
        return std::isfinite(r) && r > 0;
    }
    return false;
}

}  // namespace

PxU32 PxGeometryQuery::raycast(const PxVec3& origin, const PxVec3& unitDir, const PxGeometry& geometry,
                               const PxTransform& pose, PxReal maxDist, PxHitFlags hitFlags, PxU32 maxHits,
                               PxRaycastHit* rayHits) {
    // Written as a negation so that a NaN maxDist is refused too.
    if (maxHits == 0 || !rayHits || !UsableGeometry(geometry) || !(maxDist >= 0))
        return 0;
    // In the shape's frame.
    const btTransform shapePose = ToBt(pose);
    const btTransform inverse = shapePose.inverse();
    const btVector3 localOrigin = inverse * ToBt(origin);
    // Only the rotation applies to a direction. It keeps the length, so distances found in the
    // local frame hold in world space.
    const btVector3 localDir = inverse.getBasis() * ToBt(unitDir);
    btScalar distance = 0;
    btVector3 normal;
    bool hit;
    // UsableGeometry has left only boxes and spheres, which makes the sphere cast in the other
    // branch valid.
    if (geometry.getType() == PxGeometryType::eBOX)
        hit = RayBox(localOrigin, localDir, ToBt(static_cast<const PxBoxGeometry&>(geometry).halfExtents), distance,
                     normal);
    else
        hit = RaySphere(localOrigin, localDir, static_cast<const PxSphereGeometry&>(geometry).radius, distance, normal);
    if (!hit || distance > maxDist)
        return 0;
    // At most one hit is written, however large maxHits is.
    PxRaycastHit& out = rayHits[0];
    out.distance = static_cast<float>(distance);
    // Other requested bits are dropped: eNORMAL with eUV comes back as eNORMAL alone. Position and
    // normal are filled in whatever was asked for.
    out.flags = hitFlags & (PxHitFlag::ePOSITION | PxHitFlag::eNORMAL);
    if (distance == 0) {
        out.position = origin;
        out.normal = PxVec3(-unitDir.x, -unitDir.y, -unitDir.z);
    } else {
        out.position = ToPx(shapePose * (localOrigin + localDir * distance));
        out.normal = ToPx(shapePose.getBasis() * normal);
    }
    out.faceIndex = 0xFFFFFFFFu;
    return 1;
}

// geometry0 moves from pose0 along unitDir without turning, while geometry1 stays at pose1.
bool PxGeometryQuery::sweep(const PxVec3& unitDir, PxReal maxDist, const PxGeometry& geometry0,
                            const PxTransform& pose0, const PxGeometry& geometry1, const PxTransform& pose1,
                            PxSweepHit& sweepHit, PxHitFlags hitFlags, PxReal inflation) {
    if (!UsableGeometry(geometry0) || !UsableGeometry(geometry1) || !(maxDist >= 0))
        return false;
    // The detector and the cast work through raw pointers to these shapes, so both must stay alive
    // until the function returns.
    std::unique_ptr<btConvexShape> moving = QueryShape(geometry0);
    std::unique_ptr<btConvexShape> still = QueryShape(geometry1);
    const btTransform from = ToBt(pose0);
    const btTransform at = ToBt(pose1);
    const btVector3 direction = ToBt(unitDir);

    // Overlap at the start: a hit at distance 0.
    btVoronoiSimplexSolver simplex;
    btGjkEpaPenetrationDepthSolver penetration;
    btGjkPairDetector detector(moving.get(), still.get(), &simplex, &penetration);
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_transformA = from;
    input.m_transformB = at;
    btPointCollector closest;
    detector.getClosestPoints(input, closest, nullptr);
    // Overlapping shapes have a negative distance, so with no inflation touching already counts.
    // With inflation 0.1, a gap of 0.05 is also a hit at the start.
    if (closest.m_hasResult && closest.m_distance <= inflation) {
        sweepHit.distance = 0;
        // For a start hit the position is the moving shape's origin, not a contact point.
        sweepHit.position = ToPx(from.getOrigin());
        sweepHit.normal = PxVec3(-unitDir.x, -unitDir.y, -unitDir.z);
        sweepHit.flags = hitFlags & (PxHitFlag::ePOSITION | PxHitFlag::eNORMAL);
        sweepHit.faceIndex = 0xFFFFFFFFu;
        return true;
    }

    btTransform to = from;
    // The end pose lies maxDist away, so the cast's fraction converts straight to a distance: 0.25
    // of a sweep of 8 is 2.
    to.setOrigin(from.getOrigin() + direction * maxDist);
    btContinuousConvexCollision cast(moving.get(), still.get(), &simplex, &penetration);
    btConvexCast::CastResult result;
    result.m_fraction = btScalar(1.0001);
    if (!cast.calcTimeOfImpact(from, to, at, at, result) || result.m_fraction > 1)
        return false;
    sweepHit.distance = static_cast<float>(result.m_fraction * maxDist);
    btVector3 normal = result.m_normal;
    // A zero vector cannot be normalised, so it is passed on unchanged.
    if (normal.length2() > 0)
        normal.normalize();
    // The normal faces back along the sweep, as PhysX reports it.
    if (normal.dot(direction) > 0)
        normal = -normal;
    sweepHit.normal = ToPx(normal);
    sweepHit.position = ToPx(result.m_hitPoint);
    sweepHit.flags = hitFlags & (PxHitFlag::ePOSITION | PxHitFlag::eNORMAL);
    sweepHit.faceIndex = 0xFFFFFFFFu;
    return true;
}

}  // namespace physx
