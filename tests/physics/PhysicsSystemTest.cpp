// The physics system on the real layer: play builds an actor per member by body kind, stop
// releases them, the fixed step moves bodies and publishes contacts and triggers after the step,
// trees become one articulation (an unreachable descendant is built once, as nothing), copies get
// their own actors, bad content gives no actor, and the three queries.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

#include "assets/AssetManager.h"
#include "assets/Mesh.h"
#include "components/Components.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/BlackboardEvents.h"
#include "events/PhysicsEvents.h"
#include "events/SceneEvents.h"
#include "gameplay/TransformSystems.h"
#include "managers/TimeManager.h"
#include "physics/PhysicsSystem.h"
#include "rendering/DebugRendererSystem.h"

using namespace BK::Component;
using BK::Math::Vec3;
using BK::System::PhysicsSystem;
using namespace physx;

namespace {

constexpr float Step = 1.0f / 60.0f;

struct EventLog {
    EventLog() {
        Subscribe<OnCollisionEnter>(this, [this](const OnCollisionEnter* e) {
            enters.push_back(*e);
            if (onEnter)
                onEnter(*e);
            return false;
        });
        Subscribe<OnCollisionPersist>(this, [this](const OnCollisionPersist*) {
            ++persists;
            return false;
        });
        Subscribe<OnCollisionExit>(this, [this](const OnCollisionExit* e) {
            exits.push_back(*e);
            return false;
        });
        Subscribe<OnEnter>(this, [this](const OnEnter* e) {
            triggerEnters.push_back(*e);
            return false;
        });
        Subscribe<OnExit>(this, [this](const OnExit* e) {
            triggerExits.push_back(*e);
            return false;
        });
        Subscribe<BlackboardFixedUpdateEvent>(this, [this](const BlackboardFixedUpdateEvent*) {
            ++fixedUpdates;
            return false;
        });
    }
    ~EventLog() { Unsubscribe(this); }
    std::vector<OnCollisionEnter> enters;
    std::vector<OnCollisionExit> exits;
    std::vector<OnEnter> triggerEnters;
    std::vector<OnExit> triggerExits;
    int persists = 0;
    int fixedUpdates = 0;
    std::function<void(const OnCollisionEnter&)> onEnter;
};

class PhysicsSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents(world);
        Signature transformOnly;
        transformOnly.set(world.GetComponentType<TransformComponent>());
        local = world.RegisterSystem<BK::System::TransformSystem>();
        world.SetSystemSignature<BK::System::TransformSystem>(transformOnly);
        global = world.RegisterSystem<BK::System::ParentChildTransformSystem>();
        world.SetSystemSignature<BK::System::ParentChildTransformSystem>(transformOnly);
        physics = world.RegisterSystem<PhysicsSystem>();
        Signature signature;
        signature.set(world.GetComponentType<ObjectComponent>());
        signature.set(world.GetComponentType<TransformComponent>());
        signature.set(world.GetComponentType<PhysicsComponent>());
        world.SetSystemSignature<PhysicsSystem>(signature);
        time = std::make_shared<BK::Manager::TimeManager>();
        physics->timeManager = time;
        world.InitSystems();
    }
    void TearDown() override {
        Publish(SceneStopEvent());
        world.DestroyAllEntities();
        world.ExitSystems();
    }

    Entity Body(const Vec3& at, uint32_t colType, float half = 0.5f, Entity parent = BKCS::NoEntity) {
        const Entity e = world.CreateEntity();
        world.AddComponent(e, ObjectComponent());
        TransformComponent transform;
        transform.position = at;
        world.AddComponent(e, transform);
        PhysicsComponent component;
        component.colType = colType;
        component.restitution = 0.0f;
        component.linearDamping = 0.0f;
        component.angularDamping = 0.0f;
        if (half != 0.0f) {  // NaN and negative sizes too, as damaged files give them
            BoxCollider box;
            box.geometry = PxBoxGeometry(half, half, half);
            component.m_boxes.push_back(box);
        }
        world.AddComponent(e, component);
        if (parent != BKCS::NoEntity)
            world.SetParent(parent, e);
        return e;
    }
    PhysicsComponent& P(Entity e) { return world.GetComponent<PhysicsComponent>(e); }
    TransformComponent& T(Entity e) { return world.GetComponent<TransformComponent>(e); }
    void Play() {
        local->Update(0);
        global->Update(0);
        Publish(ScenePlayEvent());
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i)
            physics->Update(Step);
    }
    PxRigidDynamic* Dynamic(Entity e) { return static_cast<PxRigidDynamic*>(P(e).actor); }

    BKCS::World world;
    std::shared_ptr<BK::System::TransformSystem> local;
    std::shared_ptr<BK::System::ParentChildTransformSystem> global;
    std::shared_ptr<PhysicsSystem> physics;
    std::shared_ptr<BK::Manager::TimeManager> time;
    EventLog log;
};

TEST_F(PhysicsSystemTest, PlayBuildsEachBodyKindAndStopReleasesThem) {
    const Entity dynamic = Body({0, 0, 0}, 0);
    const Entity fixed = Body({5, 0, 0}, 1);
    const Entity kinematic = Body({10, 0, 0}, 2);
    const Entity trigger = Body({15, 0, 0}, 3);
    const Entity bare = Body({20, 0, 0}, 1, 0.0f);  // no colliders: dynamic whatever its kind
    const Entity none = Body({25, 0, 0}, 4);
    EXPECT_EQ(physics->scene, nullptr);
    Play();
    ASSERT_NE(physics->scene, nullptr);
    EXPECT_EQ(P(dynamic).actor->getType(), PxActorType::eRIGID_DYNAMIC);
    EXPECT_FALSE(Dynamic(dynamic)->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC);
    EXPECT_EQ(P(fixed).actor->getType(), PxActorType::eRIGID_STATIC);
    EXPECT_TRUE(Dynamic(kinematic)->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC);
    EXPECT_EQ(P(trigger).actor->getType(), PxActorType::eRIGID_STATIC);
    PxShape* shape = nullptr;
    P(trigger).actor->getShapes(&shape, 1);
    EXPECT_TRUE(shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE);
    EXPECT_FALSE(shape->getFlags() & PxShapeFlag::eSIMULATION_SHAPE);
    EXPECT_EQ(P(bare).actor->getType(), PxActorType::eRIGID_DYNAMIC);
    EXPECT_EQ(P(none).actor, nullptr);
    for (Entity e : {dynamic, fixed, kinematic, trigger, bare}) {
        EXPECT_FALSE(P(e).dirty) << e;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(P(e).actor->userData), e);
        EXPECT_EQ(P(e).actorEntity, e);
    }
    Publish(SceneStopEvent());
    EXPECT_EQ(physics->scene, nullptr);
    for (Entity e : {dynamic, fixed, kinematic, trigger, bare}) {
        EXPECT_EQ(P(e).actor, nullptr);
        EXPECT_TRUE(P(e).dirty);
    }
}

TEST_F(PhysicsSystemTest, SettingsReachTheBody) {
    const Entity e = Body({0, 0, 0}, 0);
    P(e).mass = 8.0f;
    P(e).lockLinearY = true;
    P(e).lockAxisX = true;
    P(e).linearDamping = 0.5f;
    P(e).dynamicFriction = 0.25f;
    T(e).scale = Vec3(2, 1, 1);
    Play();
    PxRigidDynamic* body = Dynamic(e);
    EXPECT_EQ(body->getMass(), 8.0f);
    EXPECT_EQ(body->getRigidDynamicLockFlags(),
              PxRigidDynamicLockFlag::eLOCK_LINEAR_Y | PxRigidDynamicLockFlag::eLOCK_ANGULAR_X);
    EXPECT_EQ(body->getLinearDamping(), 0.5f);
    EXPECT_EQ(P(e).material->getDynamicFriction(), 0.25f);
    PxShape* shape = nullptr;
    body->getShapes(&shape, 1);
    PxBoxGeometry box;
    ASSERT_TRUE(shape->getBoxGeometry(box));
    EXPECT_EQ(box.halfExtents.x, 1.0f);  // half extent times the scale
    // Scaling during play resizes the shape at the next push (from the world scale).
    T(e).scale = Vec3(3, 1, 1);
    local->Update(0);
    global->Update(0);
    Run(1);
    ASSERT_TRUE(shape->getBoxGeometry(box));
    EXPECT_NEAR(box.halfExtents.x, 1.5f, 1e-5f);
}

// Transforms and colliders are written in many places, often straight into the members (the
// inspector's widgets, scripts, boards, whole-component copies); whatever writes them between two
// steps, Bullet has the body where the transform says after the next step. Each case lets the
// body settle for a few steps (the push then has nothing to do), writes, and steps once more.
TEST_F(PhysicsSystemTest, EveryWriteReachesTheBodyAtTheNextStep) {
    const PxQuat quarter(0.0f, 0.70710677f, 0.0f, 0.70710677f);  // a quarter turn about y
    struct Case {
        const char* name;
        uint32_t colType;
        std::function<void(Entity)> write;
        std::function<void(Entity)> check;
    };
    auto at = [this](Vec3 expected) {
        return [this, expected](Entity e) {
            const PxTransform pose = P(e).actor->getGlobalPose();
            EXPECT_NEAR(pose.p.x, expected.x, 1e-5f);
            EXPECT_NEAR(pose.p.y, expected.y, 1e-5f);
            EXPECT_NEAR(pose.p.z, expected.z, 1e-5f);
            EXPECT_NEAR(T(e).position.x, expected.x, 1e-5f);  // and the transform agrees
        };
    };
    auto shape = [this](Entity e) {
        PxShape* first = nullptr;
        P(e).actor->getShapes(&first, 1);
        return first;
    };
    auto halfX = [this, shape](float expected) {
        return [this, shape, expected](Entity e) {
            PxBoxGeometry box;
            ASSERT_TRUE(shape(e)->getBoxGeometry(box));
            EXPECT_NEAR(box.halfExtents.x, expected, 1e-5f);
        };
    };
    const Case cases[] = {
        {"a dynamic body's position", 0, [this](Entity e) { T(e).position = Vec3(3, 1, 0); }, at(Vec3(3, 1, 0))},
        {"a static body's position", 1, [this](Entity e) { T(e).position = Vec3(3, 1, 0); }, at(Vec3(3, 1, 0))},
        {"a kinematic body's position", 2, [this](Entity e) { T(e).position = Vec3(3, 1, 0); }, at(Vec3(3, 1, 0))},
        {"a trigger's position", 3, [this](Entity e) { T(e).position = Vec3(3, 1, 0); }, at(Vec3(3, 1, 0))},
        {"a rotation", 1,
         [this, quarter](Entity e) { T(e).rotation = BK::Math::Quat(quarter.w, quarter.x, quarter.y, quarter.z); },
         [this, quarter](Entity e) {
             const PxQuat q = P(e).actor->getGlobalPose().q;
             EXPECT_NEAR(std::fabs(q.x * quarter.x + q.y * quarter.y + q.z * quarter.z + q.w * quarter.w), 1.0f, 1e-5f);
         }},
        {"the whole transform, copied over", 0,
         [this](Entity e) {
             TransformComponent moved = T(e);
             moved.position = Vec3(-2, 0, 4);
             T(e) = moved;
         },
         at(Vec3(-2, 0, 4))},
        {"a position written back to where it was before the last step", 0,
         [this](Entity e) {
             Dynamic(e)->setLinearVelocity(PxVec3(6, 0, 0));
             Run(1);
             T(e).position = Vec3(0, 0, 0);
             Dynamic(e)->setLinearVelocity(PxVec3(0, 0, 0));
         },
         at(Vec3(0, 0, 0))},
        {"the scale, with the matrices", 1,
         [this](Entity e) {
             T(e).scale = Vec3(3, 1, 1);
             local->Update(0);
             global->Update(0);
         },
         halfX(1.5f)},
        {"a box's half extents", 1, [this](Entity e) { P(e).m_boxes[0].geometry.halfExtents.x = 2.0f; }, halfX(2.0f)},
        {"a box's offset", 1, [this](Entity e) { P(e).m_boxes[0].offset.p = PxVec3(0, 2, 0); },
         [this, shape](Entity e) { EXPECT_EQ(shape(e)->getLocalPose().p.y, 2.0f); }},
        {"a box's size back to the one before", 1,
         [this](Entity e) {
             P(e).m_boxes[0].geometry.halfExtents.x = 2.0f;
             Run(1);
             P(e).m_boxes[0].geometry.halfExtents.x = 0.5f;
         },
         halfX(0.5f)},
        {"a move while the entity is inactive", 0,
         [this](Entity e) {
             world.SetEntityActive(e, false);
             Run(1);
             T(e).position = Vec3(0, 5, 0);
             world.SetEntityActive(e, true);
         },
         at(Vec3(0, 5, 0))},
        {"a move by a fixed-update handler, after the write-back", 1,
         [this](Entity e) {
             struct Mover {
             } mover;
             Subscribe<BlackboardFixedUpdateEvent>(&mover, [this, e](const BlackboardFixedUpdateEvent*) {
                 T(e).position = Vec3(0, 0, 7);
                 return false;
             });
             Run(1);
             Unsubscribe(&mover);
         },
         at(Vec3(0, 0, 7))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entity e = Body({0, 0, 0}, c.colType);
        Play();
        ASSERT_NE(P(e).actor, nullptr);
        Run(3);
        c.write(e);
        Run(1);
        c.check(e);
        Publish(SceneStopEvent());
        world.DestroyEntity(e);
    }
}

// A body that slid to rest and fell asleep is not written back while it stays there, yet its
// transform has Bullet's pose and its matrices follow what changes around it: each case writes
// something during the body's sleep, steps once, and the transform systems then find nothing
// to change.
TEST_F(PhysicsSystemTest, ASleepingBodyKeepsBulletsPoseAndItsMatricesFollow) {
    struct Case {
        const char* name;
        std::function<void(Entity)> write;
    };
    struct Mover {
    } mover;
    Entity parent = BKCS::NoEntity;
    const Case cases[] = {
        {"nothing", [](Entity) {}},
        {"its scale", [this](Entity e) { T(e).scale = Vec3(2, 1, 1); }},
        {"its position, by a handler during the step",
         [this, &mover](Entity e) {
             Subscribe<OnCollisionPersist>(&mover, [this, e](const OnCollisionPersist*) {
                 T(e).position = Vec3(0, 3, 0);
                 return false;
             });
         }},
        {"a parent",
         [this, &parent](Entity e) {
             parent = world.CreateEntity();
             TransformComponent transform;
             transform.position = Vec3(0, 0, 5);
             world.AddComponent(parent, transform);
             local->Update(0);
             global->Update(0);
             world.SetParent(parent, e);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Entity floor = Body({0, -1, 0}, 1, 0.5f);
        const Entity box = Body({0, 0, 0}, 0);
        P(box).linearDamping = 2.0f;
        Play();
        Dynamic(box)->setLinearVelocity(PxVec3(1, 0, 0));
        for (int i = 0; i < 1200 && !Dynamic(box)->isSleeping(); ++i)
            Run(1);
        ASSERT_TRUE(Dynamic(box)->isSleeping());
        Run(2);
        c.write(box);
        Run(1);
        Unsubscribe(&mover);
        EXPECT_TRUE(Dynamic(box)->isSleeping());
        const PxTransform pose = P(box).actor->getGlobalPose();
        EXPECT_GT(pose.p.x, 0.1f) << "the body never slid";
        EXPECT_EQ(T(box).position, Vec3(pose.p.x, pose.p.y, pose.p.z));
        EXPECT_EQ(T(box).rotation, BK::Math::Quat(pose.q.w, pose.q.x, pose.q.y, pose.q.z));
        const TransformComponent after = T(box);
        local->Update(0);
        global->Update(0);
        EXPECT_EQ(after.modelMatrix, T(box).modelMatrix);
        EXPECT_EQ(after.worldMatrix, T(box).worldMatrix);
        Publish(SceneStopEvent());
        world.DestroyEntity(box);
        world.DestroyEntity(floor);
        if (parent != BKCS::NoEntity)
            world.DestroyEntity(parent);
        parent = BKCS::NoEntity;
    }
}

// A body that stops being written back (its kind changed during play) is put back where its
// transform says every step, as Bullet moves it on in each.
TEST_F(PhysicsSystemTest, ABodyNoLongerWrittenBackFollowsItsTransformEachStep) {
    const Entity e = Body({0, 0, 0}, 0);
    Play();
    Dynamic(e)->setLinearVelocity(PxVec3(6, 0, 0));
    Run(1);
    const float x = T(e).position.x;
    EXPECT_NEAR(x, 0.1f, 1e-4f);
    P(e).colType = 1;
    Run(3);
    EXPECT_EQ(T(e).position.x, x);
    EXPECT_NEAR(P(e).actor->getGlobalPose().p.x, x + 0.1f, 1e-4f);  // one step on from the transform
}

// After stop and play again the new actors start from the transforms and follow later writes,
// whatever the old ones were told.
TEST_F(PhysicsSystemTest, ANewPlayRunFollowsTheTransformsAgain) {
    const Entity e = Body({0, 0, 0}, 1);
    Play();
    Run(2);
    Publish(SceneStopEvent());
    T(e).position = Vec3(4, 0, 0);
    Play();
    Run(1);
    EXPECT_NEAR(P(e).actor->getGlobalPose().p.x, 4.0f, 1e-6f);
    T(e).position = Vec3(0, 0, 0);
    Run(1);
    EXPECT_NEAR(P(e).actor->getGlobalPose().p.x, 0.0f, 1e-6f);
    // A component copied over its own mid-play gets a new actor, which follows too.
    P(e) = PhysicsComponent(P(e));
    Run(1);
    ASSERT_NE(P(e).actor, nullptr);
    T(e).position = Vec3(-3, 0, 0);
    Run(1);
    EXPECT_NEAR(P(e).actor->getGlobalPose().p.x, -3.0f, 1e-6f);
}

TEST_F(PhysicsSystemTest, BodiesCollideAndEventsArriveAfterTheStep) {
    const Entity wall = Body({0, 0, 0}, 1);
    const Entity box = Body({-3, 0, 0}, 0);
    Play();
    Dynamic(box)->setLinearVelocity(PxVec3(4, 0, 0));
    // A handler may destroy what it meets: the world is consistent when events arrive.
    log.onEnter = [&](const OnCollisionEnter& e) {
        EXPECT_TRUE(e.entity1 == box || e.entity2 == box);
        EXPECT_TRUE(e.entity1 == wall || e.entity2 == wall);
        ASSERT_FALSE(e.contacts.empty());
        EXPECT_NEAR(std::fabs(e.contacts.front().normal.x), 1.0f, 1e-3f);
    };
    Run(90);
    EXPECT_EQ(log.enters.size(), 1u);
    EXPECT_GT(log.persists, 0);
    EXPECT_NEAR(T(box).position.x, -1.0f, 0.05f);
    EXPECT_NEAR(T(box).worldMatrix[3].x, T(box).position.x, 1e-5f);  // matrices follow the write-back
    EXPECT_EQ(log.fixedUpdates, 90);

    // Time scale 0: nothing moves and nothing is published.
    time->timeScale = 0.0f;
    Dynamic(box)->setLinearVelocity(PxVec3(-4, 0, 0));
    const float x = T(box).position.x;
    Run(10);
    EXPECT_EQ(T(box).position.x, x);
    EXPECT_EQ(log.fixedUpdates, 90);
}

TEST_F(PhysicsSystemTest, AHandlerMayDestroyTheEntitiesItIsToldAbout) {
    Body({0, 0, 0}, 1);
    const Entity box = Body({-3, 0, 0}, 0);
    Play();
    Dynamic(box)->setLinearVelocity(PxVec3(4, 0, 0));
    log.onEnter = [&](const OnCollisionEnter&) {
        if (world.IsAlive(box))
            world.DestroyEntity(box);
    };
    Run(90);
    EXPECT_FALSE(world.IsAlive(box));
    EXPECT_EQ(log.enters.size(), 1u);
}

TEST_F(PhysicsSystemTest, TriggerReportsOneEnterAndOneExit) {
    const Entity trigger = Body({0, 0, 0}, 3, 1.0f);
    const Entity ball = Body({-4, 0, 0}, 0, 0.0f);
    SphereCollider sphere;
    sphere.geometry = PxSphereGeometry(0.25f);
    P(ball).m_spheres.push_back(sphere);
    Play();
    Dynamic(ball)->setLinearVelocity(PxVec3(6, 0, 0));
    Run(120);
    ASSERT_EQ(log.triggerEnters.size(), 1u);
    ASSERT_EQ(log.triggerExits.size(), 1u);
    EXPECT_EQ(log.triggerEnters[0]._entity1, trigger);
    EXPECT_EQ(log.triggerEnters[0]._entity2, ball);
    EXPECT_GT(T(ball).position.x, 4.0f);
}

TEST_F(PhysicsSystemTest, ContactReportsPublishPerPairAndPerTouchBit) {
    // Straight through the report handler, as the layer would call it.
    const Entity a = Body({0, 0, 0}, 0);
    const Entity b = Body({5, 0, 0}, 0);
    Play();
    PxContactPairHeader header;
    header.actors[0] = P(a).actor;
    header.actors[1] = P(b).actor;
    PxContactPairPoint point;
    point.separation = -0.01f;
    PxContactPair pairs[2];
    pairs[0].events = PxPairFlag::eNOTIFY_TOUCH_FOUND | PxPairFlag::eNOTIFY_TOUCH_LOST;  // found and lost at once
    pairs[0].contactCount = 1;
    pairs[0].points = &point;
    pairs[1].events = PxPairFlag::eNOTIFY_TOUCH_PERSISTS;  // a second shape pair of another kind
    physics->contactReportCallback.onContact(header, pairs, 2);
    ASSERT_EQ(log.enters.size(), 1u);
    ASSERT_EQ(log.exits.size(), 1u);
    EXPECT_EQ(log.persists, 1);
    EXPECT_EQ(log.enters[0].entity1, a);
    EXPECT_EQ(log.enters[0].entity2, b);
    ASSERT_EQ(log.enters[0].contacts.size(), 1u);
    EXPECT_EQ(log.enters[0].contacts[0].separation, -0.01f);
}

TEST_F(PhysicsSystemTest, TreesBecomeOneArticulation) {
    const Entity root = Body({0, 0, 0}, 0);
    const Entity child = Body({2, 0, 0}, 0, 0.5f, root);
    const Entity plain = world.CreateEntity();  // a child without physics
    world.AddComponent(plain, ObjectComponent());
    world.AddComponent(plain, TransformComponent());
    world.SetParent(root, plain);
    const Entity grandchild = Body({0, 1, 0}, 0, 0.5f, plain);
    const Entity plainBelow = world.CreateEntity();
    world.AddComponent(plainBelow, ObjectComponent());
    world.AddComponent(plainBelow, TransformComponent());
    world.SetParent(grandchild, plainBelow);
    const Entity unreachable = Body({0, 0, 1}, 0, 0.5f, plainBelow);
    Play();
    ASSERT_NE(P(root).actor, nullptr);
    ASSERT_EQ(P(child).actor->getType(), PxActorType::eARTICULATION_LINK);
    auto* rootLink = static_cast<PxArticulationLink*>(P(root).actor);
    auto* childLink = static_cast<PxArticulationLink*>(P(child).actor);
    EXPECT_EQ(&childLink->getArticulation(), &rootLink->getArticulation());
    EXPECT_EQ(&childLink->getInboundJoint()->getParentArticulationLink(), rootLink);
    EXPECT_NE(rootLink->getAggregate(), nullptr);
    // The plain child gets an empty link and the grandchild a link under it; one level lower
    // an entity without physics ends the tree and the one below it is built once, as nothing.
    auto* grandLink = static_cast<PxArticulationLink*>(P(grandchild).actor);
    ASSERT_NE(grandLink, nullptr);
    EXPECT_EQ(grandLink->getInboundJoint()->getParentArticulationLink().userData, nullptr);
    EXPECT_EQ(rootLink->getArticulation().getNbLinks(), 4u);
    EXPECT_EQ(P(unreachable).actor, nullptr);
    EXPECT_FALSE(P(unreachable).dirty);
    Run(3);
    EXPECT_EQ(P(root).actor, rootLink);  // no rebuild in any step
    EXPECT_EQ(rootLink->getArticulation().getNbLinks(), 4u);

    // The whole tree moves as one: the child keeps its place relative to the root.
    rootLink->setLinearVelocity(PxVec3(0, 6, 0));
    Run(30);
    EXPECT_GT(T(root).position.y, 1.0f);
    EXPECT_NEAR(T(child).position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(T(child).worldMatrix[3].y, T(root).position.y, 1e-4f);
}

TEST_F(PhysicsSystemTest, AParentWithoutPhysicsGetsAnEmptyRootLink) {
    const Entity parent = world.CreateEntity();
    world.AddComponent(parent, ObjectComponent());
    world.AddComponent(parent, TransformComponent());
    const Entity child = Body({1, 0, 0}, 0, 0.5f, parent);
    Play();
    ASSERT_NE(P(child).actor, nullptr);
    auto* link = static_cast<PxArticulationLink*>(P(child).actor);
    PxArticulationLink* root = link->getArticulation().getRoot();
    EXPECT_NE(root, link);
    EXPECT_EQ(root->userData, nullptr);
}

TEST_F(PhysicsSystemTest, CopiesGetTheirOwnActors) {
    const Entity source = Body({0, 0, 0}, 0);
    Play();
    const Entity copy = world.DuplicateEntity(source);
    EXPECT_EQ(P(copy).actor, nullptr);
    EXPECT_TRUE(P(copy).dirty);
    T(copy).position = Vec3(5, 0, 0);
    Run(1);
    ASSERT_NE(P(copy).actor, nullptr);
    EXPECT_NE(P(copy).actor, P(source).actor);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(P(copy).actor->userData), copy);
}

TEST_F(PhysicsSystemTest, BadContentGivesNoActorAndIsNotRetried) {
    const float nan = std::nanf("");
    const Entity zero = Body({0, 0, 0}, 0, 0.0f);
    P(zero).m_boxes.push_back(BoxCollider());  // a box of size 0, as a damaged file gives
    const Entity negative = Body({3, 0, 0}, 1, -1.0f);
    const Entity notANumber = Body({6, 0, 0}, 0, nan);
    const Entity unknownKind = Body({9, 0, 0}, 7);
    const Entity emptyMesh = Body({12, 0, 0}, 1, 0.0f);
    MeshCollider mesh;
    mesh.path = "Resources\\Models\\missing.bkm";
    P(emptyMesh).m_meshes.push_back(mesh);
    Play();
    for (Entity e : {zero, negative, notANumber, unknownKind, emptyMesh}) {
        EXPECT_EQ(P(e).actor, nullptr) << e;
        EXPECT_FALSE(P(e).dirty) << e;
    }
    Run(2);
    EXPECT_EQ(physics->scene->getNbActors(), 0u);
}

TEST_F(PhysicsSystemTest, QueriesFollowEntityOrderAndSeeOnlyThePlayingScene) {
    const Entity far = Body({10, 0, 0}, 1);
    const Entity near = Body({5, 0, 0}, 3);  // a trigger is hit like any shape, and it is nearer
    EXPECT_TRUE(physics->RayCast(Vec3(0), Vec3(1, 0, 0), 100.0f, 1).empty());  // before play
    Play();
    const auto hits = physics->RayCast(Vec3(0), Vec3(1, 0, 0), 100.0f, 1);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].entity, far);
    EXPECT_NEAR(hits[0].hit.distance, 9.5f, 1e-5f);
    EXPECT_EQ(hits[0].hit.actor, P(far).actor);
    EXPECT_EQ(hits[0].hit.shape, nullptr);
    EXPECT_EQ(hits[1].entity, near);
    EXPECT_NEAR(hits[1].hit.distance, 4.5f, 1e-5f);

    const auto spheres = physics->SphereCast(Vec3(0), 0.5f, Vec3(1, 0, 0), 100.0f);
    ASSERT_EQ(spheres.size(), 2u);
    EXPECT_NEAR(spheres[1].hit.distance, 4.0f, 2e-3f);
    const auto boxes = physics->BoxCast(PxTransform(PxIdentity), Vec3(1, 1, 1), Vec3(1, 0, 0), 6.0f);
    ASSERT_EQ(boxes.size(), 1u);  // the far one is out of reach
    EXPECT_EQ(boxes[0].entity, near);
    EXPECT_NEAR(boxes[0].hit.distance, 3.5f, 2e-3f);
    Publish(SceneStopEvent());
    EXPECT_TRUE(physics->RayCast(Vec3(0), Vec3(1, 0, 0), 100.0f, 1).empty());
}

TEST_F(PhysicsSystemTest, MeshCollidersMakeDynamicBodiesKinematicAndAreNeverQueried) {
    // A cached mesh without GL objects: two triangles of a 2 x 2 square in the xy plane at z = 0.
    BK::Manager::AssetManager assets;
    BK::Manager::AssetManager::Install(&assets);
    const std::string path = "Resources\\Models\\square.bkm";
    auto square = std::make_unique<BK::Asset::Mesh>(path);
    for (const Vec3& p : {Vec3(-1, -1, 0), Vec3(1, -1, 0), Vec3(1, 1, 0), Vec3(-1, 1, 0)}) {
        BK::Asset::Vertex vertex;
        vertex.position = p;
        square->vertices.push_back(vertex);
    }
    square->indices = {0, 1, 2, 0, 2, 3};
    assets.meshes[path] = std::move(square);

    const Entity body = Body({0, 0, 5}, 0, 0.0f);
    MeshCollider mesh;
    mesh.path = path;
    P(body).m_meshes.push_back(mesh);
    P(body).mass = 8.0f;
    const Entity trigger = Body({0, 0, 10}, 3, 0.5f);
    SphereCollider sphere;
    sphere.geometry = PxSphereGeometry(0.5f);
    P(trigger).m_spheres.push_back(sphere);
    P(trigger).m_meshes.push_back(mesh);
    Play();
    BK::Manager::AssetManager::Install(nullptr);

    ASSERT_NE(P(body).actor, nullptr);
    EXPECT_EQ(P(body).colType, 2u);
    EXPECT_TRUE(Dynamic(body)->getRigidBodyFlags() & PxRigidBodyFlag::eKINEMATIC);
    EXPECT_NE(Dynamic(body)->getMass(), 8.0f);  // a kinematic body keeps no mass of its own
    ASSERT_EQ(P(trigger).actor->getNbShapes(), 3u);
    PxShape* shapes[3];
    P(trigger).actor->getShapes(shapes, 3);
    for (PxShape* shape : shapes)
        EXPECT_TRUE(shape->getFlags() & PxShapeFlag::eTRIGGER_SHAPE);
    EXPECT_EQ(shapes[2]->getGeometryType(), PxGeometryType::eTRIANGLEMESH);
    // A ray along z meets the square first, but only the trigger's box and sphere answer.
    const auto hits = physics->RayCast(Vec3(0, 0, 0), Vec3(0, 0, 1), 100.0f, 1);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].entity, trigger);
    EXPECT_EQ(hits[1].entity, trigger);
    Run(2);  // a kinematic mesh body steps like any other
}

}  // namespace

// Green outlines queued for the debug renderer: the components' colliders before play (scaled by
// the entity), the actor's shapes where the body is while playing, none while time stands still.
TEST_F(PhysicsSystemTest, CollidersAndActorsAreOutlinedForTheDebugRenderer) {
    const auto debug = world.RegisterSystem<BK::System::DebugRendererSystem>();  // never drawn here
    debug->enabled = true;  // the overlay is on: while off nothing is queued
    const Entity box = Body(Vec3(2, 0, 0), 0);
    T(box).scale = Vec3(2, 1, 1);
    local->Update(0);
    global->Update(0);
    // The extremes of the queued lines, per axis.
    auto bounds = [&](Vec3& low, Vec3& high) {
        low = Vec3(1e9f);
        high = Vec3(-1e9f);
        for (const auto& line : debug->lines)
            for (const Vec3& p : {line.from, line.to}) {
                low = glm::min(low, p);
                high = glm::max(high, p);
            }
    };
    Vec3 low, high;

    physics->Update(Step);  // stopped: from the component
    ASSERT_EQ(debug->lines.size(), 12u);
    bounds(low, high);
    EXPECT_NEAR(low.x, 1.0f, 1e-4f) << "half extent 0.5 times scale 2";
    EXPECT_NEAR(high.x, 3.0f, 1e-4f);
    EXPECT_NEAR(high.y, 0.5f, 1e-4f);
    EXPECT_EQ(debug->lines.front().colour, BK::Math::Vec4(0, 1, 0, 1));

    debug->lines.clear();
    Play();
    Dynamic(box)->setLinearVelocity(PxVec3(0, 6, 0));
    Run(10);
    const size_t perStep = 12;
    EXPECT_EQ(debug->lines.size(), 10 * perStep) << "one outline of the actor's box per step";
    debug->lines.erase(debug->lines.begin(), debug->lines.end() - perStep);
    bounds(low, high);
    EXPECT_NEAR((low.y + high.y) / 2, T(box).position.y, 1e-3f) << "drawn where the body is";
    EXPECT_GT(T(box).position.y, 0.5f);

    debug->lines.clear();
    time->timeScale = 0.0f;
    Run(1);
    EXPECT_TRUE(debug->lines.empty()) << "no simulation, no outlines";
}
