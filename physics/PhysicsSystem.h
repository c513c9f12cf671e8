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
    void WriteBack(Entity entity, const Component::PhysicsComponent& component, Component::TransformComponent& own);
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

    BKCS::EntitySet unreached;  // of this play run
    std::vector<physx::PxShape*> pushShapes;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::PhysicsSystem)
