// The Bullet side of the physics layer: a scene's dynamics world with its pair bookkeeping and
// pending reports, and an actor's Bullet body. Only platform/physics/ includes this file.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/physics/PxPhysicsAPI.h"

namespace physx::detail {

inline btVector3 ToBt(const PxVec3& v) {
    return btVector3(v.x, v.y, v.z);
}
btQuaternion ToBt(const PxQuat& q);
btTransform ToBt(const PxTransform& t);
inline PxVec3 ToPx(const btVector3& v) {
    return PxVec3(static_cast<float>(v.x()), static_cast<float>(v.y()), static_cast<float>(v.z()));
}
PxTransform ToPx(const btTransform& t);

// Which of an actor's two Bullet objects a collision object is.
enum ObjectRole : int { SolidObject = 0, TriggerObject = 1 };

// The Bullet objects of an actor that owns a body (a plain actor or an articulation's root).
struct BodyState {
    explicit BodyState(PxRigidActor& owner);
    ~BodyState();

    // Rebuilds both collision shapes and the mass properties from the parts' shapes, taking the
    // objects out of the world and back when they are in it.
    void Rebuild();
    void UpdateMass();
    void UpdateMotionFlags();
    void AddToWorld();
    void RemoveFromWorld();
    bool IsStatic() const { return owner.getType() == PxActorType::eRIGID_STATIC; }
    bool IsKinematic() const;
    bool IsDynamic() const { return !IsStatic() && !IsKinematic(); }
    // The Bullet damping factors that give PhysX's damping over one step of dt.
    void ApplyDamping(float dt);
    // The actor parts whose shapes the body carries: the owner and, for a root, every link.
    std::vector<PxRigidActor*> Parts() const;
    // The filter attributes of the solid or the trigger object, as the shader is given them.
    PxFilterObjectAttributes Attributes(bool triggerObject) const;
    PxShape* SolidShape(int childIndex) const;
    PxShape* TriggerShape(int childIndex) const;
    // The solid's world transform as a pose; remembered for the transform it came from, since the
    // physics system asks for every pose twice a step and a resting body's never changes. Until the
    // next step (or a pose set through the layer) the remembered pose is taken without a look.
    PxTransform Pose() const;
    // The Bullet shape of one collider, in its own frame; null for a geometry Bullet cannot carry.
    static std::unique_ptr<btCollisionShape> MakeLeaf(const PxShape& shape);

    // What every step reads first, side by side.
    PxRigidActor& owner;
    std::unique_ptr<btRigidBody> solid;
    mutable uint64_t poseStep = 0;  // the step count when the pose was last checked
    mutable PxTransform pose;
    mutable bool poseKnown = false;
    bool inWorld = false;
    mutable btTransform poseSource;
    std::unique_ptr<btCollisionObject> trigger;  // only while the actor has trigger shapes
    btCollisionShape* solidShape = nullptr;      // one of the owned shapes below
    btCollisionShape* triggerShape = nullptr;
    std::vector<std::unique_ptr<btCollisionShape>> ownedShapes;
    std::vector<PxShape*> solidParts;  // compound child index -> shape
    std::vector<PxShape*> triggerParts;
    btEmptyShape empty;
};

// Steps of every scene so far: a body moves only in a step or through the layer.
extern uint64_t stepsTaken;

struct PairKey {
    const void* a;
    const void* b;
    bool operator==(const PairKey& other) const { return a == other.a && b == other.b; }
};
struct PairKeyHash {
    // Pointers share their low bits; mix them before they pick a bucket.
    size_t operator()(const PairKey& key) const {
        const uint64_t a = reinterpret_cast<uintptr_t>(key.a) >> 4;
        const uint64_t b = reinterpret_cast<uintptr_t>(key.b) >> 4;
        uint64_t h = (a * 0x9E3779B97F4A7C15ull) ^ (b + 0x7F4A7C159E3779B9ull + (a << 6) + (a >> 2));
        h ^= h >> 29;
        return static_cast<size_t>(h * 0xBF58476D1CE4E5B9ull);
    }
};

// One touching shape pair: the shapes in their key order, their actors, and the manifolds that
// hold this step's points (pendingManifolds[manifoldFirst, manifoldFirst + manifoldCount), with
// pointCount points in all). What every step reads comes first, within 64 bytes.
struct TouchRecord {
    // The manifold the shapes were last looked up from, with what the lookup read: the same
    // manifold with the same objects and first point indices names the same shapes again.
    const btPersistentManifold* manifold = nullptr;
    const btCollisionObject* objects[2] = {nullptr, nullptr};
    int indices[2] = {0, 0};
    uint64_t stamp = 0;  // the step that last saw the pair touch
    uint32_t manifoldFirst = 0;
    uint32_t manifoldCount = 0;
    uint32_t pointCount = 0;
    PxPairFlags pairFlags = 0;
    bool trigger = false;       // shapes[0] is the trigger
    bool persists = false;      // it touched in the step before too
    bool singleParts = false;   // both bodies carry one part of the pair's kind: indices name nothing
    bool singleShapes = false;  // both actors have one shape each, as the last lookup found
    PxShape* shapes[2] = {nullptr, nullptr};
    PxRigidActor* actors[2] = {nullptr, nullptr};
};

// One actor pair's report: its shape pairs are pendingPairs[first, first + count).
struct ContactReport {
    PxContactPairHeader header;
    size_t first = 0;
    size_t count = 0;
};

struct SceneState;

struct FilterCallback : btOverlapFilterCallback {
    explicit FilterCallback(SceneState& scene) : scene(scene) {}
    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;
    SceneState& scene;
};

struct SceneState {
    SceneState(PxScene& scene, const PxSceneDesc& desc);
    ~SceneState();

    void Step(float dt);
    PxFilterFlags PairFlags(const BodyState& body0, bool trigger0, const BodyState& body1, bool trigger1,
                            PxPairFlags& flags) const;
    // Whether two objects of these filter attributes make a pair (the broadphase asks for every
    // overlap of moving objects, every step).
    bool Collides(PxFilterObjectAttributes attributes0, PxFilterObjectAttributes attributes1) const;
    static constexpr PxFilterObjectAttributes FilterKinds = 64;
    // A kinematic body reaches its pending target in this step; without one it stands still.
    static void MoveKinematic(PxRigidActor& actor, float dt);
    // After the step: stamps this step's touches and queues their reports. Without a callback
    // that wants contact reports only trigger pairs are followed; the contact pairs' records are
    // dropped and FollowPairsAgain makes them anew from the manifolds before the next step that
    // wants them, while the manifolds still hold the last step's touches.
    void GatherTouches(bool contactsWanted);
    void FollowPairsAgain();
    void DropContactPairs();
    // The record of the manifold's shape pair (found or added) or null when the manifold names no
    // pair to report; `added` tells a new record.
    TouchRecord* LookUpTouch(const btPersistentManifold& manifold, int slot, bool& added);
    void EraseTouch(size_t index);
    // Copies the points of every pending pair out of the manifolds; runs before anything can free
    // a manifold while reports wait (a body leaving the world).
    void CopyPendingPoints();
    void Deliver();
    // Drops every pending report and remembered pair that names the actor or its shapes.
    void Forget(PxRigidActor& actor);
    void ForgetShape(const PxShape* shape);

    PxScene& scene;
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher{&configuration};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
    FilterCallback filter{*this};

    PxSimulationEventCallback* callback = nullptr;
    PxSimulationFilterShader shader = PxDefaultSimulationFilterShader;
    // Collides' answers by the two kinds: 0 not asked yet, 1 a pair, 2 none.
    mutable std::array<uint8_t, FilterKinds * FilterKinds> collides{};
    std::vector<PxRigidActor*> actors;
    std::vector<PxArticulation*> articulations;
    // The actors a step moves or follows before stepping (kinematic bodies, bodies with a trigger
    // object), in actor order; made again when bodyChanges has moved on (an actor joins or leaves,
    // a body is rebuilt or changes its motion kind).
    std::vector<PxRigidActor*> moved;
    uint64_t bodyChanges = 0;
    uint64_t movedFor = ~0ull;
    float lastDt = 1.0f / 60.0f;

    // The shape pairs touching after the last step (stamped with it), and where each is by key.
    std::vector<TouchRecord> touches;
    std::unordered_map<PairKey, size_t, PairKeyHash> touchIndex;
    std::vector<size_t> touchedNow;  // this step's records in Bullet's pair order
    uint64_t stamp = 0;
    // Per manifold slot, the record it named last step (plus one; 0 none). Valid while no body
    // leaves the world: that is when Bullet frees manifolds and shapes are rebuilt.
    std::vector<size_t> slotRecords;
    uint64_t membership = 0;    // counts bodies leaving the world
    int triggersInWorld = 0;    // bodies in the world with a trigger object
    bool pairsFollowed = true;  // the last step stamped the contact pairs' records too
    uint64_t slotsMembership = 0;
    // The step's reports in flat arrays that keep their capacity from step to step. A pair's
    // points stay in Bullet's manifolds until a callback extracts them or CopyPendingPoints
    // moves them to pendingPoints.
    std::vector<ContactReport> pendingContacts;
    std::vector<PxContactPair> pendingPairs;
    std::vector<const btPersistentManifold*> pendingManifolds;
    std::vector<PxContactPairPoint> pendingPoints;
    bool pointsInManifolds = false;   // some pending pair still reads its manifolds
    bool contactsWanted = true;       // the callback's answer for this step
    std::vector<size_t> pairReports;  // each pending pair's report, while they are gathered
    std::vector<PxContactPair> regrouped;
    std::vector<PxContactPair> delivered;
    std::unordered_map<PairKey, size_t, PairKeyHash> reportOfActors;
    std::vector<PxTriggerPair> pendingTriggers;
    bool delivering = false;
    bool releaseRequested = false;
};

}  // namespace physx::detail
