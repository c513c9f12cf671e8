// The physics layer on Bullet itself: a moving box stops at a static one, a trigger reports one
// enter and one exit, contact reports carry their points in the event layout, reports arrive
// after the step and survive handlers that release actors or the scene, rays and sweeps hit at
// the analytic distances, and bad sizes and meshes are refused.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "platform/physics/PxPhysicsAPI.h"

using namespace physx;

namespace {

constexpr float Step = 1.0f / 60.0f;

struct Recorder : PxSimulationEventCallback {
    struct Contact {
        PxRigidActor* first;
        PxRigidActor* second;
        PxPairFlags events;
        std::vector<PxContactPairPoint> points;
    };
    void onContact(const PxContactPairHeader& header, const PxContactPair* pairs, PxU32 count) override {
        for (PxU32 i = 0; i < count; ++i) {
            Contact contact{header.actors[0], header.actors[1], pairs[i].events, {}};
            contact.points.resize(pairs[i].contactCount);
            pairs[i].extractContacts(contact.points.data(), pairs[i].contactCount);
            contacts.push_back(contact);
        }
        if (onAnyContact)
            onAnyContact(header);
    }
    void onTrigger(PxTriggerPair* pairs, PxU32 count) override {
        for (PxU32 i = 0; i < count; ++i)
            triggers.push_back(pairs[i]);
    }
    int Count(PxPairFlag::Enum status) const {
        int n = 0;
        for (const PxTriggerPair& pair : triggers)
            n += pair.status == status;
        return n;
    }
    std::vector<Contact> contacts;
    std::vector<PxTriggerPair> triggers;
    bool wantsContactReports() const override { return wanted; }
    std::function<void(const PxContactPairHeader&)> onAnyContact;
    bool wanted = true;
};

PxFilterFlags ReportingShader(PxFilterObjectAttributes a0, PxFilterData, PxFilterObjectAttributes a1, PxFilterData,
                              PxPairFlags& flags, const void*, PxU32) {
    flags = PxFilterObjectIsTrigger(a0) || PxFilterObjectIsTrigger(a1) ? PxPairFlags(0x0414) : PxPairFlags(0x061D);
    return PxFilterFlag::eDEFAULT;
}

class PhysicsLayer : public ::testing::Test {
protected:
    void SetUp() override {
        physics = PxCreatePhysics();
        PxSceneDesc desc(physics->getTolerancesScale());
        desc.simulationEventCallback = &recorder;
        desc.filterShader = ReportingShader;
        scene = physics->createScene(desc);
        material = physics->createMaterial(0.5f, 0.5f, 0.0f);
    }
    void TearDown() override {
        if (scene)
            scene->release();
        for (PxRigidActor* actor : actors)
            actor->release();
        material->release();
        physics->release();
    }
    template <class Actor>
    Actor* Keep(Actor* actor) {
        actors.push_back(actor);
        return actor;
    }
    PxShape* Attach(PxRigidActor& actor, const PxGeometry& geometry, bool trigger = false) {
        PxShape* shape = physics->createShape(geometry, *material);
        if (trigger) {
            shape->setFlag(PxShapeFlag::eSIMULATION_SHAPE, false);
            shape->setFlag(PxShapeFlag::eTRIGGER_SHAPE, true);
        }
        actor.attachShape(*shape);
        shape->release();
        return shape;
    }
    PxRigidDynamic* Box(const PxVec3& at, float half = 0.5f) {
        PxRigidDynamic* body = Keep(physics->createRigidDynamic(PxTransform(at)));
        Attach(*body, PxBoxGeometry(half, half, half));
        PxRigidBodyExt::setMassAndUpdateInertia(*body, 1.0f);
        body->setLinearDamping(0.0f);
        body->setAngularDamping(0.0f);
        scene->addActor(*body);
        return body;
    }
    // A box sent at a static box, against which it comes to rest within a second: a pair that
    // touches from then on.
    PxRigidDynamic* BoxComingToRestAtAWall() {
        StaticBox(PxVec3(0, 0, 0));
        PxRigidDynamic* box = Box(PxVec3(-3, 0, 0));
        box->setLinearVelocity(PxVec3(4, 0, 0));
        return box;
    }
    // A small ball thrown along x from `at`, undamped.
    PxRigidDynamic* BallThrough(const PxVec3& at) {
        PxRigidDynamic* ball = Keep(physics->createRigidDynamic(PxTransform(at)));
        Attach(*ball, PxSphereGeometry(0.25f));
        PxRigidBodyExt::setMassAndUpdateInertia(*ball, 1.0f);
        ball->setLinearDamping(0.0f);
        scene->addActor(*ball);
        ball->setLinearVelocity(PxVec3(6, 0, 0));
        return ball;
    }
    PxRigidStatic* StaticBox(const PxVec3& at, float half = 0.5f, bool trigger = false) {
        PxRigidStatic* body = Keep(physics->createRigidStatic(PxTransform(at)));
        Attach(*body, PxBoxGeometry(half, half, half), trigger);
        scene->addActor(*body);
        return body;
    }
    void Run(int steps) {
        for (int i = 0; i < steps; ++i) {
            scene->simulate(Step);
            scene->fetchResults(true);
        }
    }

    Recorder recorder;
    PxPhysics* physics = nullptr;
    PxScene* scene = nullptr;
    PxMaterial* material = nullptr;
    std::vector<PxRigidActor*> actors;
};

TEST_F(PhysicsLayer, SceneHasNoGravityByDefault) {
    EXPECT_EQ(scene->getGravity().y, 0.0f);
    PxRigidDynamic* box = Box(PxVec3(0, 5, 0));
    Run(60);
    EXPECT_NEAR(box->getGlobalPose().p.y, 5.0f, 1e-6f);
}

TEST_F(PhysicsLayer, MovingBoxStopsAtAStaticBox) {
    StaticBox(PxVec3(0, 0, 0));
    PxRigidDynamic* box = Box(PxVec3(-3, 0, 0));
    box->setLinearVelocity(PxVec3(4, 0, 0));
    Run(120);
    // The faces meet at x = -0.5: the centre rests one half extent before it.
    EXPECT_NEAR(box->getGlobalPose().p.x, -1.0f, 0.03f);
    EXPECT_NEAR(box->getLinearVelocity().x, 0.0f, 0.05f);
    ASSERT_FALSE(recorder.contacts.empty());
    EXPECT_EQ(recorder.contacts.front().events, PxPairFlag::eNOTIFY_TOUCH_FOUND);
}

TEST_F(PhysicsLayer, ContactPointsCarryPositionNormalSeparationAndImpulse) {
    PxRigidStatic* wall = StaticBox(PxVec3(0, 0, 0));
    PxRigidDynamic* box = Box(PxVec3(-3, 0, 0));
    box->setLinearVelocity(PxVec3(4, 0, 0));
    Run(120);
    const Recorder::Contact* found = nullptr;
    for (const auto& contact : recorder.contacts)
        if (contact.events == PxPairFlag::eNOTIFY_TOUCH_FOUND && !found)
            found = &contact;
    ASSERT_NE(found, nullptr);
    ASSERT_FALSE(found->points.empty());
    const PxContactPairPoint& point = found->points.front();
    // Normal from the second actor to the first; the impulse along it.
    const float sign = found->first == box ? -1.0f : 1.0f;
    EXPECT_TRUE(found->first == box || found->first == wall);
    EXPECT_NEAR(point.normal.x, sign, 1e-3f);
    EXPECT_NEAR(point.position.x, -0.5f, 0.06f);
    EXPECT_LE(point.separation, 0.05f);
    EXPECT_GT(point.impulse.x * sign, 0.0f);
    // Touching goes on: persists after found, never a second found.
    int foundCount = 0, persists = 0;
    for (const auto& contact : recorder.contacts) {
        foundCount += contact.events == PxPairFlag::eNOTIFY_TOUCH_FOUND;
        persists += contact.events == PxPairFlag::eNOTIFY_TOUCH_PERSISTS;
    }
    EXPECT_EQ(foundCount, 1);
    EXPECT_GT(persists, 0);
}

TEST_F(PhysicsLayer, SphereThroughATriggerEntersAndExitsOnce) {
    PxRigidStatic* trigger = StaticBox(PxVec3(0, 0, 0), 1.0f, true);
    PxRigidDynamic* ball = BallThrough(PxVec3(-4, 0, 0));
    Run(120);
    EXPECT_EQ(recorder.Count(PxPairFlag::eNOTIFY_TOUCH_FOUND), 1);
    EXPECT_EQ(recorder.Count(PxPairFlag::eNOTIFY_TOUCH_LOST), 1);
    ASSERT_EQ(recorder.triggers.size(), 2u);
    EXPECT_EQ(recorder.triggers[0].triggerActor, trigger);
    EXPECT_EQ(recorder.triggers[0].otherActor, ball);
    // The trigger never stops it, and no contact is reported for it.
    EXPECT_GT(ball->getGlobalPose().p.x, 4.0f);
    EXPECT_TRUE(recorder.contacts.empty());
}

TEST_F(PhysicsLayer, StaticAndKinematicPairsAreNeverMade) {
    StaticBox(PxVec3(0, 0, 0));
    StaticBox(PxVec3(0.5f, 0, 0));  // overlapping statics
    PxRigidDynamic* kinematic = Keep(physics->createRigidDynamic(PxTransform(PxVec3(0, 0.5f, 0))));
    kinematic->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    Attach(*kinematic, PxBoxGeometry(0.5f, 0.5f, 0.5f));
    scene->addActor(*kinematic);
    Run(5);
    EXPECT_TRUE(recorder.contacts.empty());
}

TEST_F(PhysicsLayer, KinematicTargetSurvivesAPoseSetInTheSameStep) {
    PxRigidDynamic* kinematic = Keep(physics->createRigidDynamic(PxTransform(PxVec3(0, 0, 0))));
    kinematic->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    Attach(*kinematic, PxBoxGeometry(0.5f, 0.5f, 0.5f));
    scene->addActor(*kinematic);
    kinematic->setKinematicTarget(PxTransform(PxVec3(1, 0, 0)));
    kinematic->setGlobalPose(PxTransform(PxVec3(0, 0, 0)));  // what a per-step pose push does
    Run(1);
    EXPECT_NEAR(kinematic->getGlobalPose().p.x, 1.0f, 1e-5f);
    PxTransform target;
    EXPECT_FALSE(kinematic->getKinematicTarget(target));
}

// A body that turns kinematic, or gets a trigger shape, while in the scene is moved (or followed)
// by the very next step.
TEST_F(PhysicsLayer, BodiesMadeKinematicOrGivenATriggerInTheSceneAreMovedByTheNextStep) {
    PxRigidDynamic* kinematic = Box(PxVec3(0, 5, 0));
    Run(1);
    kinematic->setRigidBodyFlag(PxRigidBodyFlag::eKINEMATIC, true);
    kinematic->setKinematicTarget(PxTransform(PxVec3(2, 5, 0)));
    Run(1);
    EXPECT_NEAR(kinematic->getGlobalPose().p.x, 2.0f, 1e-5f);

    StaticBox(PxVec3(0, 0, 0));
    PxRigidDynamic* box = Box(PxVec3(-4, 0, 0), 0.25f);
    box->setLinearVelocity(PxVec3(4, 0, 0));
    Run(1);
    Attach(*box, PxSphereGeometry(1.0f), true);
    Run(60);  // the sphere reaches the static box after about 0.6 s
    EXPECT_EQ(recorder.Count(PxPairFlag::eNOTIFY_TOUCH_FOUND), 1) << "the trigger stayed where it was made";
}

TEST_F(PhysicsLayer, PushingBackTheSamePoseLetsARestingBodySleep) {
    PxRigidDynamic* box = Box(PxVec3(0, 0, 0));
    for (int i = 0; i < 240; ++i) {
        box->setGlobalPose(box->getGlobalPose());  // what the per-step push does with a written-back pose
        Run(1);
    }
    EXPECT_TRUE(box->isSleeping());
    box->setGlobalPose(PxTransform(PxVec3(1, 0, 0)));  // a real move wakes it
    EXPECT_FALSE(box->isSleeping());
}

TEST_F(PhysicsLayer, AxisLocksHoldTheBodyOnItsLockedAxes) {
    PxRigidDynamic* box = Box(PxVec3(0, 0, 0));
    box->setRigidDynamicLockFlags(PxRigidDynamicLockFlag::eLOCK_LINEAR_Y | PxRigidDynamicLockFlag::eLOCK_ANGULAR_Z);
    box->addForce(PxVec3(1, 1, 0), PxForceMode::eVELOCITY_CHANGE);
    box->addTorque(PxVec3(0, 0, 5), PxForceMode::eVELOCITY_CHANGE);
    Run(30);
    EXPECT_GT(box->getGlobalPose().p.x, 0.3f);
    EXPECT_NEAR(box->getGlobalPose().p.y, 0.0f, 1e-6f);
    EXPECT_NEAR(box->getAngularVelocity().z, 0.0f, 1e-6f);
}

TEST_F(PhysicsLayer, DampingFollowsPhysXPerStepFactor) {
    PxRigidDynamic* box = Box(PxVec3(0, 0, 0));
    box->setLinearDamping(1.0f);
    box->setLinearVelocity(PxVec3(1, 0, 0));
    Run(60);
    EXPECT_NEAR(box->getLinearVelocity().x, std::pow(1.0f / (1.0f + Step), 60.0f), 1e-3f);
}

TEST_F(PhysicsLayer, MassAndInertiaComeFromTheSimulationShapes) {
    PxRigidDynamic* body = Keep(physics->createRigidDynamic(PxTransform(PxIdentity)));
    Attach(*body, PxBoxGeometry(1.0f, 0.5f, 0.5f));
    Attach(*body, PxSphereGeometry(3.0f), true);  // a trigger adds nothing
    ASSERT_TRUE(PxRigidBodyExt::setMassAndUpdateInertia(*body, 6.0f));
    EXPECT_EQ(body->getMass(), 6.0f);
    // Solid box 2 x 1 x 1: Ixx = m (1 + 1) / 12, Iyy = Izz = m (4 + 1) / 12.
    EXPECT_NEAR(body->getMassSpaceInertiaTensor().x, 1.0f, 1e-5f);
    EXPECT_NEAR(body->getMassSpaceInertiaTensor().y, 2.5f, 1e-5f);
    EXPECT_FALSE(PxRigidBodyExt::setMassAndUpdateInertia(*body, std::nanf("")));
    EXPECT_FALSE(PxRigidBodyExt::setMassAndUpdateInertia(*body, -1.0f));
    EXPECT_EQ(body->getMass(), 6.0f);
}

TEST_F(PhysicsLayer, ArticulationMovesAsOneBody) {
    PxArticulation* articulation = physics->createArticulation();
    PxArticulationLink* root = articulation->createLink(nullptr, PxTransform(PxVec3(0, 0, 0)));
    Attach(*root, PxBoxGeometry(0.5f, 0.5f, 0.5f));
    PxArticulationLink* child = articulation->createLink(root, PxTransform(PxVec3(2, 0, 0)));
    Attach(*child, PxSphereGeometry(0.5f));
    EXPECT_EQ(articulation->createLink(nullptr, PxTransform(PxIdentity)), nullptr);  // one root only
    PxAggregate* aggregate = physics->createAggregate(64, false);
    ASSERT_TRUE(aggregate->addArticulation(*articulation));
    ASSERT_TRUE(scene->addArticulation(*articulation));
    EXPECT_EQ(child->getAggregate(), aggregate);
    ASSERT_NE(child->getInboundJoint(), nullptr);
    EXPECT_EQ(root->getInboundJoint(), nullptr);
    root->setLinearVelocity(PxVec3(0, 3, 0));
    Run(60);
    EXPECT_NEAR(root->getGlobalPose().p.y, 3.0f, 0.2f);
    EXPECT_NEAR(child->getGlobalPose().p.x - root->getGlobalPose().p.x, 2.0f, 1e-4f);
    EXPECT_NEAR(child->getGlobalPose().p.y, root->getGlobalPose().p.y, 1e-4f);
    // Releasing a child link, then the root, then the scene leaves nothing dangling.
    child->release();
    Run(1);
    root->release();
    Run(1);
}

TEST_F(PhysicsLayer, HandlersMayReleaseActorsAndTheSceneDuringDelivery) {
    StaticBox(PxVec3(0, 0, 0));
    PxRigidDynamic* a = Box(PxVec3(-3, 0, 0));
    PxRigidDynamic* b = Box(PxVec3(3, 0, 0));
    a->setLinearVelocity(PxVec3(5, 0, 0));
    b->setLinearVelocity(PxVec3(-5, 0, 0));
    int calls = 0;
    recorder.onAnyContact = [&](const PxContactPairHeader&) {
        ++calls;
        // The first report releases both moving boxes: the other one's report is dropped.
        for (PxRigidDynamic* body : {a, b}) {
            std::erase(actors, body);
            body->release();
        }
        a = b = nullptr;
        recorder.onAnyContact = nullptr;
    };
    Run(60);
    EXPECT_EQ(calls, 1);

    PxRigidDynamic* c = Box(PxVec3(-3, 0, 0));
    c->setLinearVelocity(PxVec3(5, 0, 0));
    recorder.onAnyContact = [&](const PxContactPairHeader&) {
        scene->release();
        scene = nullptr;
        recorder.onAnyContact = nullptr;
    };
    for (int i = 0; i < 60 && scene; ++i) {
        scene->simulate(Step);
        scene->fetchResults(true);
    }
    EXPECT_EQ(scene, nullptr);
    EXPECT_EQ(c->getScene(), nullptr);  // actors outlive their scene and release cleanly
}

// Reports read their points from Bullet's manifolds when extracted; a handler that rebuilds a body
// (Bullet lets go of its manifolds) leaves the step's later reports delivered with their points.
TEST_F(PhysicsLayer, ALaterReportKeepsItsPointsWhenAHandlerRebuildsItsBody) {
    PxRigidStatic* wall = StaticBox(PxVec3(0, 0, 0));
    PxRigidDynamic* a = Box(PxVec3(-3, 0, 0));
    PxRigidDynamic* b = Box(PxVec3(3, 0, 0));
    a->setLinearVelocity(PxVec3(5, 0, 0));
    b->setLinearVelocity(PxVec3(-5, 0, 0));
    size_t before = 0;
    recorder.onAnyContact = [&](const PxContactPairHeader& header) {
        // The first report of the step resizes the other moving box's shape.
        PxRigidDynamic* other = header.actors[0] == a || header.actors[1] == a ? b : a;
        PxShape* shape = nullptr;
        other->getShapes(&shape, 1);
        shape->setGeometry(PxBoxGeometry(0.45f, 0.45f, 0.45f));
        before = recorder.contacts.size();
        recorder.onAnyContact = nullptr;
    };
    for (int i = 0; i < 60 && recorder.onAnyContact; ++i)
        Run(1);
    ASSERT_EQ(recorder.onAnyContact, nullptr) << "the boxes never met the wall";
    ASSERT_GT(recorder.contacts.size(), before) << "the other box's report of that step was dropped";
    const Recorder::Contact& later = recorder.contacts[before];
    EXPECT_TRUE(later.first == wall || later.second == wall);
    ASSERT_FALSE(later.points.empty());
    for (const PxContactPairPoint& point : later.points) {
        EXPECT_NEAR(std::fabs(point.normal.x), 1.0f, 1e-3f);
        EXPECT_NEAR(std::fabs(point.position.x), 0.5f, 0.06f);
    }
}

// A callback may decline the contact reports of a step; a pair that touched all along persists
// once reports are wanted again, and a pair that parted meanwhile is found anew.
TEST_F(PhysicsLayer, DeclinedReportsKeepTheTouchesFollowed) {
    recorder.wanted = false;
    PxRigidDynamic* box = BoxComingToRestAtAWall();
    Run(120);
    EXPECT_TRUE(recorder.contacts.empty());

    recorder.wanted = true;
    Run(1);
    ASSERT_EQ(recorder.contacts.size(), 1u);
    EXPECT_EQ(recorder.contacts[0].events, PxPairFlag::eNOTIFY_TOUCH_PERSISTS);
    EXPECT_FALSE(recorder.contacts[0].points.empty());

    recorder.wanted = false;
    box->setGlobalPose(PxTransform(PxVec3(-5, 0, 0)));
    box->setLinearVelocity(PxVec3(0, 0, 0));
    Run(2);
    recorder.wanted = true;
    recorder.contacts.clear();
    box->setGlobalPose(PxTransform(PxVec3(-1.0f, 0, 0)));
    Run(1);
    ASSERT_EQ(recorder.contacts.size(), 1u);
    EXPECT_EQ(recorder.contacts[0].events, PxPairFlag::eNOTIFY_TOUCH_FOUND) << "the parting was followed unreported";
}

// Declined contact reports still leave trigger pairs followed and reported (a trigger joining
// the scene meanwhile too), and a contact pair that touched all along persists once wanted.
TEST_F(PhysicsLayer, DeclinedContactsLeaveTriggersReported) {
    recorder.wanted = false;
    PxRigidDynamic* box = BoxComingToRestAtAWall();
    Run(60);
    StaticBox(PxVec3(0, 10, 0), 1.0f, true);
    BallThrough(PxVec3(-4, 10, 0));
    Run(120);
    EXPECT_EQ(recorder.Count(PxPairFlag::eNOTIFY_TOUCH_FOUND), 1);
    EXPECT_EQ(recorder.Count(PxPairFlag::eNOTIFY_TOUCH_LOST), 1);
    EXPECT_TRUE(recorder.contacts.empty());

    recorder.wanted = true;
    Run(1);
    ASSERT_EQ(recorder.contacts.size(), 1u);
    EXPECT_EQ(recorder.contacts[0].second == box || recorder.contacts[0].first == box, true);
    EXPECT_EQ(recorder.contacts[0].events, PxPairFlag::eNOTIFY_TOUCH_PERSISTS);
}

// A pose read after every step (a sleeping body's then comes from memory) agrees with one read
// only now and then (from Bullet's transform): through sliding and spinning to rest, falling
// asleep, a move while asleep, and waking. The twins are apart in x only, so their rotations and
// y and z agree to the bit.
TEST_F(PhysicsLayer, PosesReadEachStepOrSeldomAgree) {
    PxRigidDynamic* watched = Box(PxVec3(-20, 0, 0));
    PxRigidDynamic* seldom = Box(PxVec3(20, 0, 0));
    for (PxRigidDynamic* body : {watched, seldom}) {
        body->setLinearDamping(2.0f);
        body->setAngularDamping(2.0f);
        body->setLinearVelocity(PxVec3(0, 1, 0));
        body->setAngularVelocity(PxVec3(0, 1, 0.5f));
    }
    auto agree = [&] {
        const PxTransform a = watched->getGlobalPose();
        const PxTransform b = seldom->getGlobalPose();
        EXPECT_EQ(a.p.y, b.p.y);
        EXPECT_EQ(a.p.z, b.p.z);
        EXPECT_EQ(std::memcmp(&a.q, &b.q, sizeof a.q), 0);
    };
    int steps = 0;
    auto step = [&] {
        Run(1);
        watched->getGlobalPose();
        if (++steps % 7 == 0)
            agree();
    };
    auto run = [&](int count) {
        for (int i = 0; i < count; ++i)
            step();
        agree();
    };
    while (steps < 1200 && !watched->isSleeping())
        step();
    ASSERT_TRUE(watched->isSleeping());
    ASSERT_TRUE(seldom->isSleeping());
    EXPECT_GT(watched->getGlobalPose().p.y, 0.1f) << "the body never moved";
    run(20);
    for (PxRigidDynamic* body : {watched, seldom}) {
        const PxTransform pose = body->getGlobalPose();
        body->setGlobalPose(PxTransform(PxVec3(pose.p.x, 3, 0), pose.q), false);
    }
    run(20);
    EXPECT_EQ(watched->getGlobalPose().p.y, 3.0f);
    for (PxRigidDynamic* body : {watched, seldom}) {
        body->wakeUp();
        body->setAngularVelocity(PxVec3(1, 0, 0));
    }
    run(30);
    EXPECT_FALSE(watched->isSleeping());
}

TEST_F(PhysicsLayer, BadSizesAndMeshesAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const PxBoxGeometry& box : {PxBoxGeometry(0, 1, 1), PxBoxGeometry(-1, 1, 1), PxBoxGeometry(nan, 1, 1)})
        EXPECT_EQ(physics->createShape(box, *material), nullptr);
    for (float radius : {0.0f, -1.0f, nan, std::numeric_limits<float>::infinity()})
        EXPECT_EQ(physics->createShape(PxSphereGeometry(radius), *material), nullptr);

    EXPECT_EQ(physics->createTriangleMesh(PxTriangleMeshDesc()), nullptr);
    const float points[] = {0, 0, 0, 1, 0, 0, 2, 0, 0, 0, 1, 0};
    const uint32_t collinear[] = {0, 1, 2};
    const uint32_t outside[] = {0, 1, 7};
    const uint32_t good[] = {0, 1, 3};
    auto make = [&](const uint32_t* triangles) {
        PxTriangleMeshDesc desc;
        desc.points = {4, 12, points};
        desc.triangles = {1, 12, triangles};
        return physics->createTriangleMesh(desc);
    };
    EXPECT_EQ(make(collinear), nullptr);
    EXPECT_EQ(make(outside), nullptr);
    PxTriangleMesh* mesh = make(good);
    ASSERT_NE(mesh, nullptr);
    EXPECT_EQ(mesh->getNbTriangles(), 1u);
    PxShape* shape = physics->createShape(PxTriangleMeshGeometry(mesh), *material);
    mesh->release();
    ASSERT_NE(shape, nullptr);
    shape->release();
}

TEST_F(PhysicsLayer, RaysHitBoxesAndSpheresAtTheAnalyticDistance) {
    struct Case {
        const char* name;
        PxVec3 origin;
        PxVec3 direction;
        float expected;  // < 0: no hit
    };
    const PxBoxGeometry box(1.0f, 2.0f, 3.0f);
    const PxSphereGeometry sphere(1.5f);
    const PxTransform at(PxVec3(10, 0, 0));
    const Case cases[] = {
        {"box face", PxVec3(0, 0, 0), PxVec3(1, 0, 0), 9.0f},
        {"box miss", PxVec3(0, 5, 0), PxVec3(1, 0, 0), -1.0f},
        {"box inside", PxVec3(10, 0, 0), PxVec3(1, 0, 0), 0.0f},
        {"box behind", PxVec3(20, 0, 0), PxVec3(1, 0, 0), -1.0f},
        {"box too far", PxVec3(0, 0, 0), PxVec3(1, 0, 0), -1.0f},
    };
    for (const Case& c : cases) {
        PxRaycastHit hit;
        const float maxDist = std::string(c.name) == "box too far" ? 8.0f : 100.0f;
        const PxU32 hits = PxGeometryQuery::raycast(c.origin, c.direction, box, at, maxDist, 0x0B, 1, &hit);
        EXPECT_EQ(hits, c.expected >= 0 ? 1u : 0u) << c.name;
        if (hits) {
            EXPECT_NEAR(hit.distance, c.expected, 1e-5f) << c.name;
        }
    }
    PxRaycastHit hit;
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(0, 0, 0), PxVec3(1, 0, 0), sphere, at, 100, 0x0B, 4, &hit), 1u);
    EXPECT_NEAR(hit.distance, 8.5f, 1e-5f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-5f);
    EXPECT_NEAR(hit.position.x, 8.5f, 1e-5f);
    // A rotated box: a quarter turn about z puts its 2-unit half extent along x.
    const PxTransform turned(PxVec3(10, 0, 0), PxQuat(0, 0, 0.70710678f, 0.70710678f));
    ASSERT_EQ(PxGeometryQuery::raycast(PxVec3(0, 0, 0), PxVec3(1, 0, 0), box, turned, 100, 0x0B, 1, &hit), 1u);
    EXPECT_NEAR(hit.distance, 8.0f, 1e-4f);
}

TEST_F(PhysicsLayer, SweepsHitAtTheAnalyticDistanceAndOverlapAtZero) {
    const PxTransform at(PxVec3(10, 0, 0));
    PxSweepHit hit;
    // Sphere r 0.5 toward a box of half 1: touches when the centre is at 8.5.
    ASSERT_TRUE(PxGeometryQuery::sweep(PxVec3(1, 0, 0), 100, PxSphereGeometry(0.5f), PxTransform(PxIdentity),
                                       PxBoxGeometry(1, 1, 1), at, hit));
    EXPECT_NEAR(hit.distance, 8.5f, 2e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-2f);
    // Box half 0.5 toward a sphere r 2: touches at 10 - 2 - 0.5.
    ASSERT_TRUE(PxGeometryQuery::sweep(PxVec3(1, 0, 0), 100, PxBoxGeometry(0.5f, 0.5f, 0.5f), PxTransform(PxIdentity),
                                       PxSphereGeometry(2.0f), at, hit));
    EXPECT_NEAR(hit.distance, 7.5f, 2e-3f);
    // Box toward box, with a reach only a little longer than the gap.
    ASSERT_TRUE(PxGeometryQuery::sweep(PxVec3(1, 0, 0), 6, PxBoxGeometry(1, 1, 1), PxTransform(PxIdentity),
                                       PxBoxGeometry(0.5f, 0.5f, 0.5f), PxTransform(PxVec3(5, 0, 0)), hit));
    EXPECT_NEAR(hit.distance, 3.5f, 2e-3f);
    // Sphere toward sphere.
    ASSERT_TRUE(PxGeometryQuery::sweep(PxVec3(1, 0, 0), 100, PxSphereGeometry(1.0f), PxTransform(PxIdentity),
                                       PxSphereGeometry(2.0f), at, hit));
    EXPECT_NEAR(hit.distance, 7.0f, 2e-3f);
    // Out of reach and passing by.
    EXPECT_FALSE(PxGeometryQuery::sweep(PxVec3(1, 0, 0), 5, PxSphereGeometry(1.0f), PxTransform(PxIdentity),
                                        PxSphereGeometry(2.0f), at, hit));
    EXPECT_FALSE(PxGeometryQuery::sweep(PxVec3(1, 0, 0), 100, PxSphereGeometry(1.0f), PxTransform(PxVec3(0, 5, 0)),
                                        PxSphereGeometry(2.0f), at, hit));
    // Starting inside: distance 0, normal against the direction.
    ASSERT_TRUE(PxGeometryQuery::sweep(PxVec3(1, 0, 0), 100, PxSphereGeometry(0.5f), PxTransform(PxVec3(9.5f, 0, 0)),
                                       PxBoxGeometry(1, 1, 1), at, hit));
    EXPECT_EQ(hit.distance, 0.0f);
    EXPECT_EQ(hit.normal.x, -1.0f);
}

}  // namespace
