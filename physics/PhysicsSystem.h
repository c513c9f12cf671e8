// Rigid-body physics for every entity with an ObjectComponent, a TransformComponent and a
// PhysicsComponent, on the physics layer (platform/physics/). The physics scene exists while a
// scene plays: play builds an actor per member (PhysicsActorBuilder.cpp), each fixed step pushes
// the transforms in, steps, writes the poses back and publishes the collision and trigger events
// after the step; stop releases every actor. The three scene queries are in PhysicsQueries.cpp.
// Gameplay list. Depends on ecs/, components/, events/, managers/TimeManager.h, the asset
// manager (mesh colliders) and the transform systems.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "components/PhysicsComponent.h"
#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/EntitySet.h"
#include "ecs/System.h"
#include "events/PhysicsEvents.h"
#include "platform/physics/PxPhysicsAPI.h"

namespace BK::Manager {
class TimeManager;
}
namespace BK::Component {
struct PhysicsComponent;
struct TransformComponent;
}  // namespace BK::Component

namespace BK::System {

// One ray result: the member entity whose shape was hit, then the hit itself.
struct PhysicsHit {
    uint64_t entity = 0;
    physx::PxRaycastHit hit;
};

// One sweep result.
struct PhysicsSweepHit {
    uint64_t entity = 0;
    physx::PxSweepHit hit;
};

class PhysicsSystem : public BKCS::System {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Gameplay;

    // Turns the layer's reports into collision and trigger events. Each contact pair publishes
    // one event per touch bit it carries, with that pair's points, so a pair found and lost in one
    // report, or a report whose pairs differ, is never lost.
    class ContactReportCallback : public physx::PxSimulationEventCallback {
    public:
        void onContact(const physx::PxContactPairHeader& header, const physx::PxContactPair* pairs,
                       physx::PxU32 count) override;
        void onTrigger(physx::PxTriggerPair* pairs, physx::PxU32 count) override;
        // Reports only while someone listens to collision events.
        bool wantsContactReports() const override;
        // False while a delivery that began without collision subscribers runs: no handler runs
        // in it, so none can subscribe before its last report either.
        bool listened = true;

    private:
        // A report's points and the events published from it, kept with their capacity from
        // report to report; a report delivered inside another's handlers gets its own.
        struct Buffers {
            std::vector<std::vector<physx::PxContactPairPoint>> points;  // per pair; only the first `count` used
            std::vector<physx::PxPairFlags> events;
            OnCollisionEnter enter;
            OnCollisionPersist persist;
            OnCollisionExit exit;
        };
        Buffers buffers_;
        int depth_ = 0;  // onContact calls in progress
    };

    ~PhysicsSystem() override;
    void Init() override;
    void Update(float dt) override;
    void Exit() override;

    bool OnScenePlay();
    bool OnScenePause();
    bool OnSceneUnpause();
    // Also the scene manager's first step of a scene change: no actor outlives its entities.
    bool OnSceneStop();

    static physx::PxFilterFlags FilterShader(physx::PxFilterObjectAttributes attributes0,
                                             physx::PxFilterData filterData0,
                                             physx::PxFilterObjectAttributes attributes1,
                                             physx::PxFilterData filterData1, physx::PxPairFlags& pairFlags,
                                             const void* constantBlock, physx::PxU32 constantBlockSize);

    // Actor construction ----------------------------------------------------------------
    // Builds what the entity needs and adds it to the scene; nothing when it has an actor.
    void CreateActor(Entity entity);
    // One rigid actor into the component's actor, not added to the scene.
    void CreateSingleActor(Component::PhysicsComponent& component, Entity entity);
    bool HasPhysicsInSubtree(Entity entity);
    void AddChildColliders(physx::PxArticulation* articulation, physx::PxArticulationLink* parentLink, Entity child);

    // Queries ----------------------------------------------------------------------------
    // Ordered by entity id, then shape order; empty outside play.
    std::vector<PhysicsHit> RayCast(const Math::Vec3& origin, const Math::Vec3& direction, float maxDistance,
                                    uint32_t maxHits);
    std::vector<PhysicsSweepHit> SphereCast(const Math::Vec3& center, float radius, const Math::Vec3& direction,
                                            float maxDistance);
    std::vector<PhysicsSweepHit> BoxCast(const physx::PxTransform& pose, const Math::Vec3& halfExtents,
                                         const Math::Vec3& direction, float maxDistance);

    physx::PxDefaultCpuDispatcher* dispatcher = nullptr;
    ContactReportCallback contactReportCallback;
    physx::PxPhysics* physics = nullptr;
    physx::PxScene* scene = nullptr;
    bool playing = false;
    // The time scale comes from here; set by the engine context (none: scale 1).
    std::shared_ptr<const Manager::TimeManager> timeManager;

private:
    // Green outlines for the debug renderer (when the world has one): while playing the actors'
    // box and sphere shapes, otherwise the components' colliders.
    void DrawActorOutlines();
    void DrawColliderOutlines();
    void ReleaseScene(bool releaseActors);
    void Push(Entity entity);
    // `own` is the entity's transform.
    // Returns whether the transform may differ from the one its matrices were last made from.
    bool WriteBack(Entity entity, const Component::PhysicsComponent& component, Component::TransformComponent& own);
    physx::PxTransform LocalPose(Entity entity);
    static physx::PxTransform LocalPose(const Component::TransformComponent& transform);
    Math::Vec3 WorldScale(Entity entity);
    static Math::Vec3 WorldScale(const Component::TransformComponent& transform);
    void PrepareMaterial(Component::PhysicsComponent& component);
    // The component's shapes (boxes, spheres, then meshes when asked), box and sphere sizes times
    // `scale`, meshes times the world scale. False, with a message and nothing made, when one
    // cannot be built; `hasMesh` tells whether a mesh shape is among them.
    bool MakeShapes(Component::PhysicsComponent& component, Entity entity, const Math::Vec3& scale, bool trigger,
                    bool withMeshes, std::vector<physx::PxShape*>& shapes, bool& hasMesh);
    physx::PxShape* MakeMeshShape(const std::string& path, const Math::Vec3& worldScale, bool trigger,
                                  const physx::PxMaterial& material);
    // Attaches the shapes (and releases the creation reference of each).
    static void AttachAll(physx::PxRigidActor& actor, std::vector<physx::PxShape*>& shapes);
    void FinishArticulation(physx::PxArticulation* articulation);
    // Physics entities of the tree under root that no link reached: built as nothing, once.
    void MarkUnreached(Entity root);
    template <class Hit, class Test>
    std::vector<Hit> Query(Test&& test);

    // What a plain actor was last made to agree with, per entity. Transforms and colliders are
    // written in many places, several of them straight into the members (the inspector's widgets,
    // generic member writes from boards, whole-component copies), so the push compares each body
    // with this record, in this system's own memory, rather than asking Bullet and the shapes.
    // A collider as its shape was given it, with the size the shape has.
    struct SyncedBox {
        Component::BoxCollider collider;
        physx::PxVec3 size;
    };
    struct SyncedSphere {
        Component::SphereCollider collider;
        float radius = 0.0f;
    };
    struct Synced {
        const physx::PxRigidActor* actor = nullptr;  // the pose below is this actor's
        uint64_t poseStep = 0;                       // steps_ when the actor's pose was `pose`
        physx::PxTransform pose;
        // The transform still has `pose` and this scale, and the physics step made its matrices
        // from them: a body that stays there needs neither a write-back nor new matrices.
        bool settled = false;
        Math::Vec3 scale;
        const physx::PxRigidActor* shapesActor = nullptr;  // the colliders below are this actor's
        std::vector<SyncedBox> boxes;
        std::vector<SyncedSphere> spheres;
    };
    Synced& SyncedOf(Entity entity);
    static bool ShapesAgree(const Component::PhysicsComponent& component, const Math::Vec3& scale,
                            const Synced& record);
    // Put the transform's pose (not on a link) and the colliders' sizes and offsets on the actor,
    // unless the record says it has them; the record learns what the actor now has. A link's
    // shapes keep no record (null).
    void PushPose(physx::PxRigidActor& actor, const Component::TransformComponent& transform, Synced& synced);
    void PushShapes(physx::PxRigidActor& actor, const Component::PhysicsComponent& component,
                    const Component::TransformComponent& transform, Synced* record);
    void PushLink(Entity entity, physx::PxRigidActor& actor);

    BKCS::EntitySet unreached;  // of this play run
    std::vector<physx::PxShape*> pushShapes;
    std::vector<Synced> synced_;  // by entity
    uint64_t steps_ = 0;          // steps of this system so far
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::PhysicsSystem)
