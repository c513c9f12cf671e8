// Physics system: the play-run scene, the fixed step (push, step, write-back, events) and the
// contact and trigger events.
//
// Sections: life cycle, scene state, fixed step, reports.
#include "physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include "components/ObjectComponent.h"
#include "components/PhysicsComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "core/MathHelpers.h"
#include "ecs/World.h"
#include "events/BlackboardEvents.h"
#include "events/PhysicsEvents.h"
#include "events/SceneEvents.h"
#include "gameplay/TransformSystems.h"
#include "managers/TimeManager.h"
#include "rendering/DebugRendererSystem.h"

namespace BK::System {

using Component::PhysicsComponent;
using Component::TransformComponent;
using namespace physx;

namespace {

Entity EntityOf(const void* userData) {
    return static_cast<Entity>(reinterpret_cast<uintptr_t>(userData));
}

// Walks an articulation link and its parents up to the root link, an entity without a parent,
// or a link whose own entity handles it; visit(entity, link, inbound joint or null at the root).
template <class Visit>
void WalkUpLinks(BKCS::World& world, Entity entity, PxRigidActor& actor, Visit visit) {
    auto* link = static_cast<PxArticulationLink*>(&actor);
    for (Entity current = entity;;) {
        PxArticulationJointBase* joint = link->getInboundJoint();
        visit(current, *link, joint);
        if (!joint)
            return;
        const Entity parent = world.Entities().GetParent(current);
        if (parent == BKCS::NoEntity)
            return;
        link = &joint->getParentArticulationLink();
        current = parent;
        if (link->userData != nullptr)
            return;
    }
}

}  // namespace

// [SECTION] Life cycle ----------------------------------------------------------------------------

PhysicsSystem::~PhysicsSystem() {
    Unsubscribe(this);
}

void PhysicsSystem::Init() {
    PxTolerancesScale scale;
    physics = PxCreatePhysics(scale);
    Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) { return OnScenePlay(); });
    Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) { return OnScenePause(); });
    Subscribe<SceneUnpauseEvent>(this, [this](const SceneUnpauseEvent*) { return OnSceneUnpause(); });
    Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) { return OnSceneStop(); });
}

void PhysicsSystem::Exit() {
    if (playing) {
        playing = false;
        // The entities are about to go with their components; their actors go with the scene.
        ReleaseScene(false);
    }
    if (physics) {
        physics->release();
        physics = nullptr;
    }
    Unsubscribe(this);
}

// [SECTION] Scene state ---------------------------------------------------------------------------

bool PhysicsSystem::OnScenePlay() {
    playing = true;
    if (!scene && physics) {
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.simulationEventCallback = &contactReportCallback;
        desc.filterShader = FilterShader;
        dispatcher = PxDefaultCpuDispatcherCreate(2);
        desc.cpuDispatcher = dispatcher;
        scene = physics->createScene(desc);
    }
    unreached.clear();
    // Over a copy: building may change nothing in the set, but a handler might.
    const BKCS::EntitySet members = mEntities;
    for (Entity entity : members)
        CreateActor(entity);
    return false;
}

bool PhysicsSystem::OnScenePause() {
    playing = false;
    return false;
}

bool PhysicsSystem::OnSceneUnpause() {
    playing = true;
    return false;
}

bool PhysicsSystem::OnSceneStop() {
    playing = false;
    ReleaseScene(true);
    return false;
}

void PhysicsSystem::ReleaseScene(bool releaseActors) {
    if (scene) {
        scene->release();
        scene = nullptr;
    }
    if (dispatcher) {
        dispatcher->release();
        dispatcher = nullptr;
    }
    unreached.clear();
    synced_.clear();
    if (!mWorld)
        return;
    for (Entity entity : mEntities) {
        PhysicsComponent& component = mWorld->GetComponent<PhysicsComponent>(entity);
        if (releaseActors) {
            component.Release();
            component.dirty = true;
        } else {
            component.actor = nullptr;
        }
    }
}

PxFilterFlags PhysicsSystem::FilterShader(PxFilterObjectAttributes attributes0, PxFilterData,
                                          PxFilterObjectAttributes attributes1, PxFilterData, PxPairFlags& pairFlags,
                                          const void*, PxU32) {
    if (PxFilterObjectIsTrigger(attributes0) || PxFilterObjectIsTrigger(attributes1))
        pairFlags = 0x0414;  // touch found, touch lost, discrete detection
    else
        pairFlags = 0x061D;  // solve, found, persists, lost, contact points, discrete detection
    return PxFilterFlag::eDEFAULT;
}

// [SECTION] Fixed step ----------------------------------------------------------------------------

PxTransform PhysicsSystem::LocalPose(Entity entity) {
    return LocalPose(mWorld->GetComponent<TransformComponent>(entity));
}

PxTransform PhysicsSystem::LocalPose(const TransformComponent& transform) {
    const Math::Quat& q = transform.rotation;
    return PxTransform(PxVec3(transform.position.x, transform.position.y, transform.position.z),
                       PxQuat(q.x, q.y, q.z, q.w));
}

Math::Vec3 PhysicsSystem::WorldScale(Entity entity) {
    return WorldScale(mWorld->GetComponent<TransformComponent>(entity));
}

Math::Vec3 PhysicsSystem::WorldScale(const TransformComponent& transform) {
    // DecomposeTransform's scale, without the rotation nobody here reads (every step, every body).
    const Math::Mat4& m = transform.worldMatrix;
    Math::Vec3 scale;
    for (int i = 0; i < 3; ++i) {
        const Math::Vec4& column = m[i];
        scale[i] = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z + column.w * column.w);
    }
    return scale;
}

void PhysicsSystem::Update(float dt) {
    if (!playing || !scene) {
        DrawColliderOutlines();
        return;
    }
    const float timeScale = timeManager ? timeManager->timeScale : 1.0f;
    if (std::fabs(timeScale) < 1e-5f)
        return;
    const BKCS::EntitySet members = mEntities;
    for (Entity entity : members)
        Push(entity);
    scene->simulate(dt);
    ++steps_;
    contactReportCallback.listened = contactReportCallback.wantsContactReports();
    scene->fetchResults(true);  // the events are published here, on this thread
    contactReportCallback.listened = true;
    if (!scene) {  // a handler stopped the scene
        DrawColliderOutlines();
        return;
    }
    auto transforms = mWorld->GetSystem<TransformSystem>();
    auto worlds = mWorld->GetSystem<ParentChildTransformSystem>();
    for (Entity entity : BKCS::EntitySet(mEntities)) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        const auto [component, hasComponent] = mWorld->TryGetComponent<PhysicsComponent>(entity);
        if (!hasComponent)
            continue;
        TransformComponent& transform = mWorld->GetComponent<TransformComponent>(entity);
        if (!WriteBack(entity, *component, transform))
            continue;
        // Recomputed for every body that may have moved, resting or not: cheaper than reading
        // back a copy to compare with.
        if (transforms)
            transforms->UpdateModelMatrixRecursive(entity);
        if (worlds)
            worlds->UpdateWorldMatrix(entity);
        if (entity < synced_.size() && synced_[entity].actor == component->actor) {
            synced_[entity].settled = true;
            synced_[entity].scale = transform.scale;
        }
    }
    BlackboardFixedUpdateEvent fixed;
    fixed.fixedTime = dt;
    Publish(fixed);
    if (playing && scene)
        DrawActorOutlines();
    else
        DrawColliderOutlines();
}

// [SECTION] Collider outlines ---------------------------------------------------------------------

namespace {

constexpr Math::Vec4 OutlineColour(0.0f, 1.0f, 0.0f, 1.0f);

Math::Quat ToQuat(const PxQuat& q) {
    return Math::Quat(q.w, q.x, q.y, q.z);
}
Math::Vec3 ToVec3(const PxVec3& v) {
    return Math::Vec3(v.x, v.y, v.z);
}

// The entity's world translation, rotation and scale.
void WorldPlacement(const TransformComponent& transform, Math::Vec3& translation, Math::Quat& rotation,
                    Math::Vec3& scale) {
    Math::Mat3 rotationMatrix;
    Math::DecomposeTransform(transform.worldMatrix, translation, rotationMatrix, scale);
    rotation = glm::quat_cast(rotationMatrix);
}

}  // namespace

void PhysicsSystem::DrawActorOutlines() {
    const auto debug = mWorld->GetSystem<DebugRendererSystem>();
    if (!debug || !debug->enabled)  // the overlay drops its lines unseen while off
        return;
    std::vector<PxShape*> shapes;
    for (const Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity) || !mWorld->HasComponent<PhysicsComponent>(entity))
            continue;
        const PxRigidActor* actor = mWorld->GetComponent<PhysicsComponent>(entity).actor;
        if (!actor)
            continue;
        Math::Vec3 translation, scale;
        Math::Quat rotation;
        WorldPlacement(mWorld->GetComponent<TransformComponent>(entity), translation, rotation, scale);
        const Math::Quat actorRotation = ToQuat(actor->getGlobalPose().q);
        shapes.resize(actor->getNbShapes());
        actor->getShapes(shapes.data(), static_cast<PxU32>(shapes.size()));
        for (const PxShape* shape : shapes) {
            const PxTransform local = shape->getLocalPose();
            const Math::Vec3 centre = translation + actorRotation * ToVec3(local.p);
            PxSphereGeometry sphere;
            PxBoxGeometry box;
            if (shape->getSphereGeometry(sphere))
                debug->AddSphere(centre, sphere.radius, OutlineColour);
            else if (shape->getBoxGeometry(box))
                debug->AddBox(centre, ToVec3(box.halfExtents), glm::eulerAngles(rotation * ToQuat(local.q)),
                              OutlineColour);
        }
    }
}

void PhysicsSystem::DrawColliderOutlines() {
    const auto debug = mWorld->GetSystem<DebugRendererSystem>();
    if (!debug || !debug->enabled)  // the overlay drops its lines unseen while off
        return;
    for (const Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity) || !mWorld->HasComponent<PhysicsComponent>(entity))
            continue;
        const PhysicsComponent& component = mWorld->GetComponent<PhysicsComponent>(entity);
        Math::Vec3 translation, scale;
        Math::Quat rotation;
        WorldPlacement(mWorld->GetComponent<TransformComponent>(entity), translation, rotation, scale);
        for (const Component::BoxCollider& box : component.m_boxes) {
            const Math::Vec3 halfExtents = ToVec3(box.geometry.halfExtents) * scale;
            debug->AddBox(translation + rotation * ToVec3(box.offset.p), halfExtents,
                          glm::eulerAngles(rotation * ToQuat(box.offset.q)), OutlineColour);
        }
        for (const Component::SphereCollider& sphere : component.m_spheres)
            debug->AddSphere(translation + rotation * ToVec3(sphere.offset.p), sphere.geometry.radius * scale.x,
                             OutlineColour);
    }
}

PhysicsSystem::Synced& PhysicsSystem::SyncedOf(Entity entity) {
    if (entity >= synced_.size())
        synced_.resize(static_cast<size_t>(entity) + 1);
    return synced_[entity];
}

void PhysicsSystem::Push(Entity entity) {
    const auto [found, hasComponent] = mWorld->TryGetComponent<PhysicsComponent>(entity);
    if (!hasComponent)
        return;
    PhysicsComponent& component = *found;
    const bool active = mWorld->Entities().IsActive(entity);
    if (!component.actor) {
        if (active && component.dirty)
            CreateActor(entity);
        return;
    }
    PxRigidActor& actor = *component.actor;
    if (!active) {
        if (!component.dirty)
            actor.setActorFlag(PxActorFlag::eDISABLE_SIMULATION, true);
        return;
    }
    if (actor.getActorFlags() & PxActorFlag::eDISABLE_SIMULATION)
        actor.setActorFlag(PxActorFlag::eDISABLE_SIMULATION, false);
    if (component.colType > 3)
        return;
    const TransformComponent& transform = mWorld->GetComponent<TransformComponent>(entity);
    if (actor.getAggregate() && actor.getType() == PxActorType::eARTICULATION_LINK) {
        // Links keep no record: a joint's pose comes from other entities' transforms.
        PushLink(entity, actor);
        PushShapes(actor, component, transform, nullptr);
        return;
    }
    Synced& synced = SyncedOf(entity);
    PushPose(actor, transform, synced);
    PushShapes(actor, component, transform, &synced);
}

void PhysicsSystem::PushPose(PxRigidActor& actor, const TransformComponent& transform, Synced& synced) {
    const PxTransform pose = LocalPose(transform);
    // The actor still has the pose it had when the record was made (a static body never moves; a
    // moving one was written back after the last step) and the transform asks for that pose.
    if (synced.actor == &actor && (synced.poseStep == steps_ || actor.getType() == PxActorType::eRIGID_STATIC) &&
        std::memcmp(&pose, &synced.pose, sizeof pose) == 0)
        return;
    actor.setGlobalPose(pose);
    synced.settled = false;
    synced.actor = &actor;
    synced.poseStep = steps_;
    synced.pose = actor.getGlobalPose();  // what the actor took (nothing, for a pose it refused)
}

namespace {

bool Usable(float value) {
    return std::isfinite(value) && value > 0.0f;
}

// A world scale decomposed from a rotating matrix wobbles in its last bits; such a change is no
// resize (a resize rebuilds the body's collision shape).
bool SameSize(float a, float b) {
    return std::fabs(a - b) <= 1e-5f * std::max(std::fabs(a), std::fabs(b));
}

PxVec3 BoxSize(const Component::BoxCollider& box, const Math::Vec3& scale) {
    return PxVec3(box.geometry.halfExtents.x * scale.x, box.geometry.halfExtents.y * scale.y,
                  box.geometry.halfExtents.z * scale.z);
}

template <class Collider>
bool SameCollider(const Collider& a, const Collider& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

bool PhysicsSystem::ShapesAgree(const PhysicsComponent& component, const Math::Vec3& scale, const Synced& record) {
    // What the push below would do with these colliders at this scale: nothing, when each
    // collider is the one its shape was given and its size, so scaled, is still the shape's.
    if (component.m_boxes.size() != record.boxes.size() || component.m_spheres.size() != record.spheres.size())
        return false;
    for (size_t i = 0; i < record.boxes.size(); ++i) {
        const SyncedBox& synced = record.boxes[i];
        if (!SameCollider(component.m_boxes[i], synced.collider))
            return false;
        const PxVec3 h = BoxSize(synced.collider, scale);
        if (!Usable(h.x) || !Usable(h.y) || !Usable(h.z) || !SameSize(synced.size.x, h.x) ||
            !SameSize(synced.size.y, h.y) || !SameSize(synced.size.z, h.z))
            return false;
    }
    for (size_t i = 0; i < record.spheres.size(); ++i) {
        const SyncedSphere& synced = record.spheres[i];
        if (!SameCollider(component.m_spheres[i], synced.collider))
            return false;
        const float radius = synced.collider.geometry.radius * scale.x;
        if (!Usable(radius) || !SameSize(synced.radius, radius))
            return false;
    }
    return true;
}

void PhysicsSystem::PushShapes(PxRigidActor& actor, const PhysicsComponent& component,
                               const TransformComponent& transform, Synced* record) {
    // Shape sizes follow the world scale: boxes first, then spheres, by index.
    const Math::Vec3 scale = WorldScale(transform);
    if (record && record->shapesActor == &actor && ShapesAgree(component, scale, *record))
        return;
    const PxU32 shapeCount = actor.getNbShapes();
    std::vector<PxShape*>& shapes = pushShapes;  // kept from step to step
    shapes.resize(shapeCount);
    actor.getShapes(shapes.data(), shapeCount);
    // The record holds only when every collider has its shape, of its kind, at its offset; until
    // then each step offers them again (a refused offset with its message again).
    bool agree = component.m_boxes.size() + component.m_spheres.size() <= shapes.size();
    auto place = [&agree](PxShape& shape, const PxTransform& offset) {
        shape.setLocalPose(offset);
        const PxTransform now = shape.getLocalPose();
        agree = agree && std::memcmp(&now, &offset, sizeof offset) == 0;
    };
    if (record) {
        record->boxes.clear();
        record->spheres.clear();
    }
    size_t index = 0;
    for (const Component::BoxCollider& box : component.m_boxes) {
        if (index >= shapes.size())
            break;
        PxShape* shape = shapes[index++];
        const PxVec3 h = BoxSize(box, scale);
        PxBoxGeometry current;
        if (shape->getBoxGeometry(current) && Usable(h.x) && Usable(h.y) && Usable(h.z)) {
            if (!SameSize(current.halfExtents.x, h.x) || !SameSize(current.halfExtents.y, h.y) ||
                !SameSize(current.halfExtents.z, h.z))
                shape->setGeometry(PxBoxGeometry(h));
            place(*shape, box.offset);
            if (record && shape->getBoxGeometry(current))
                record->boxes.push_back({box, current.halfExtents});
        } else {
            agree = false;
        }
    }
    for (const Component::SphereCollider& sphere : component.m_spheres) {
        if (index >= shapes.size())
            break;
        PxShape* shape = shapes[index++];
        const float radius = sphere.geometry.radius * scale.x;
        PxSphereGeometry current;
        if (shape->getSphereGeometry(current) && Usable(radius)) {
            if (!SameSize(current.radius, radius))
                shape->setGeometry(PxSphereGeometry(radius));
            place(*shape, sphere.offset);
            if (record && shape->getSphereGeometry(current))
                record->spheres.push_back({sphere, current.radius});
        } else {
            agree = false;
        }
    }
    if (record)
        record->shapesActor = agree ? &actor : nullptr;
}

void PhysicsSystem::PushLink(Entity entity, PxRigidActor& actor) {
    // Each joint on the way to the root takes its entity's local pose.
    WalkUpLinks(*mWorld, entity, actor,
                [this](Entity current, PxArticulationLink& link, PxArticulationJointBase* joint) {
                    if (joint)
                        joint->setParentPose(LocalPose(current));
                    else
                        link.setGlobalPose(LocalPose(current));
                });
}

bool PhysicsSystem::WriteBack(Entity entity, const PhysicsComponent& component, TransformComponent& own) {
    if (!component.actor || (component.colType != 0 && component.colType != 2))
        return true;
    auto store = [this, entity, &own](Entity target, const PxTransform& pose) {
        TransformComponent& transform = target == entity ? own : mWorld->GetComponent<TransformComponent>(target);
        transform.rotation = Math::Quat(pose.q.w, pose.q.x, pose.q.y, pose.q.z);
        transform.position = Math::Vec3(pose.p.x, pose.p.y, pose.p.z);
    };
    PxRigidActor& actor = *component.actor;
    if (actor.getAggregate() && actor.getType() == PxActorType::eARTICULATION_LINK) {
        WalkUpLinks(*mWorld, entity, actor,
                    [&store](Entity current, PxArticulationLink& link, PxArticulationJointBase* joint) {
                        store(current, joint ? joint->getParentPose() : link.getGlobalPose());
                    });
        return true;
    }
    const PxTransform pose = actor.getGlobalPose();
    Synced& synced = SyncedOf(entity);
    // A body that stayed where it was written last step (asleep, most often), whose transform
    // nobody has written since (a handler during the step may have), keeps all it has. Only a
    // lone body's matrices depend on nothing but its own transform.
    const PxTransform asked = LocalPose(own);
    const BKCS::EntityManager& entities = mWorld->Entities();
    const bool stayed = synced.settled && synced.actor == &actor &&
                        std::memcmp(&pose, &synced.pose, sizeof pose) == 0 &&
                        std::memcmp(&asked, &synced.pose, sizeof asked) == 0 &&
                        std::memcmp(&own.scale, &synced.scale, sizeof own.scale) == 0 &&
                        entities.GetParent(entity) == BKCS::NoEntity && !entities.HasChildren(entity);
    synced.poseStep = steps_;
    if (stayed)
        return false;
    store(entity, pose);
    synced.actor = &actor;
    synced.pose = pose;
    synced.settled = false;
    return true;
}

// [SECTION] Reports -------------------------------------------------------------------------------

namespace {

// `last`: no later event of the pair needs the points, so they move into the event (the event's
// old points, with their capacity, go back to the buffer).
template <class Event>
void PublishContact(Event& event, Entity first, Entity second, std::vector<PxContactPairPoint>& points, bool last) {
    event.entity1 = first;
    event.entity2 = second;
    if (last)
        event.contacts.swap(points);
    else
        event.contacts.assign(points.begin(), points.end());
    Publish(event);
}

// The pair's points straight into the event.
template <class Event>
void PublishPairContact(Event& event, Entity first, Entity second, const PxContactPair& pair) {
    event.entity1 = first;
    event.entity2 = second;
    event.contacts.resize(pair.contactCount);
    if (pair.contactCount > 0)
        pair.extractContacts(event.contacts.data(), pair.contactCount);
    Publish(event);
}

}  // namespace

void PhysicsSystem::ContactReportCallback::onContact(const PxContactPairHeader& header, const PxContactPair* pairs,
                                                     PxU32 count) {
    // Without a subscriber no handler runs, so none can subscribe before the last event either.
    if (!listened || !wantsContactReports())
        return;
    std::unique_ptr<Buffers> own;
    if (depth_ > 0)
        own = std::make_unique<Buffers>();
    Buffers& buffers = own ? *own : buffers_;
    struct Depth {
        int& depth;
        explicit Depth(int& value) : depth(value) { ++depth; }
        ~Depth() { --depth; }
    } depth(depth_);
    // The usual report, one pair with one touch bit: nothing is read after its event's handlers.
    constexpr PxU32 Touch =
        PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_PERSISTS | PxPairFlag::eNOTIFY_TOUCH_LOST;
    const PxU32 touch = count == 1 ? static_cast<PxU32>(pairs[0].events) & Touch : 0;
    if (header.actors[0] && header.actors[1] &&
        (touch == PxPairFlag::eNOTIFY_TOUCH_FOUND || touch == PxPairFlag::eNOTIFY_TOUCH_PERSISTS ||
         touch == PxPairFlag::eNOTIFY_TOUCH_LOST)) {
        const Entity first = EntityOf(header.actors[0]->userData);
        const Entity second = EntityOf(header.actors[1]->userData);
        if (touch == PxPairFlag::eNOTIFY_TOUCH_FOUND)
            PublishPairContact(buffers.enter, first, second, pairs[0]);
        else if (touch == PxPairFlag::eNOTIFY_TOUCH_PERSISTS)
            PublishPairContact(buffers.persist, first, second, pairs[0]);
        else
            PublishPairContact(buffers.exit, first, second, pairs[0]);
        return;
    }
    // Every point first: a handler may release the actors, after which the pairs are not read.
    if (buffers.points.size() < count)
        buffers.points.resize(count);
    buffers.events.resize(count);
    for (PxU32 i = 0; i < count; ++i) {
        buffers.events[i] = pairs[i].events;
        buffers.points[i].resize(pairs[i].contactCount);
        if (pairs[i].contactCount > 0)
            pairs[i].extractContacts(buffers.points[i].data(), pairs[i].contactCount);
    }
    if (!header.actors[0] || !header.actors[1])
        return;
    const Entity first = EntityOf(header.actors[0]->userData);
    const Entity second = EntityOf(header.actors[1]->userData);
    for (PxU32 i = 0; i < count; ++i) {
        const PxPairFlags bits = buffers.events[i];
        std::vector<PxContactPairPoint>& points = buffers.points[i];
        const bool persists = bits & PxPairFlag::eNOTIFY_TOUCH_PERSISTS;
        const bool lost = bits & PxPairFlag::eNOTIFY_TOUCH_LOST;
        if (bits & PxPairFlag::eNOTIFY_TOUCH_FOUND)
            PublishContact(buffers.enter, first, second, points, !persists && !lost);
        if (persists)
            PublishContact(buffers.persist, first, second, points, !lost);
        if (lost)
            PublishContact(buffers.exit, first, second, points, true);
    }
}

bool PhysicsSystem::ContactReportCallback::wantsContactReports() const {
    return EventBus::HasSubscribers<OnCollisionEnter>() || EventBus::HasSubscribers<OnCollisionPersist>() ||
           EventBus::HasSubscribers<OnCollisionExit>();
}

void PhysicsSystem::ContactReportCallback::onTrigger(PxTriggerPair* pairs, PxU32 count) {
    std::vector<PxTriggerPair> copies(pairs, pairs + count);
    for (const PxTriggerPair& pair : copies) {
        if (!pair.triggerActor || !pair.otherActor)
            continue;
        if (pair.status == PxPairFlag::eNOTIFY_TOUCH_FOUND) {
            OnEnter event;
            event._entity1 = EntityOf(pair.triggerActor->userData);
            event._entity2 = EntityOf(pair.otherActor->userData);
            Publish(event);
        } else if (pair.status == PxPairFlag::eNOTIFY_TOUCH_LOST) {
            OnExit event;
            event._entity1 = EntityOf(pair.triggerActor->userData);
            event._entity2 = EntityOf(pair.otherActor->userData);
            Publish(event);
        }
    }
}

}  // namespace BK::System
