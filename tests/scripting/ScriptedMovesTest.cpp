// Bodies placed by scripts during play: a transform a script sets between two fixed steps is where
// Bullet has the body after the next one, for a moving and a fixed body, and a new scale resizes
// the body's box.
#include <gtest/gtest.h>

#include <cmath>

#include "ScriptFixture.h"
#include "components/PhysicsComponent.h"
#include "components/TransformComponent.h"
#include "gameplay/TransformSystems.h"
#include "physics/PhysicsSystem.h"

namespace {

using BK::Component::BoxCollider;
using BK::Component::PhysicsComponent;
using BK::Component::TransformComponent;

const char* const Scripts = R"(using System;

namespace BK
{
    public class Mover : BraskBehaviour
    {
        void Place() { Transform.SetPosition(entity, new Vector3(3, -1, 2)); }
        void Turn() { Transform.SetRotation(entity, new Quaternion(0, 0.70710677f, 0, 0.70710677f)); }
        void Grow() { Transform.SetScale(entity, new Vector3(2, 2, 2)); }
    }
}
)";

constexpr float Step = 1.0f / 60.0f;

class ScriptedMoves : public ScriptTest::ScriptFixture {
protected:
    static void SetUpTestSuite() { StartEngine(Scripts); }
    static void TearDownTestSuite() { StopEngine(); }

    // A unit box of the kind at the origin, at rest, scripted with "Mover".
    static BKCS::Entity Body(uint32_t colType) {
        const BKCS::Entity entity = AddScripted("Moved", {"Mover"});
        World().AddComponent(entity, TransformComponent{});
        PhysicsComponent component;
        component.colType = colType;
        component.linearDamping = 0.0f;
        component.angularDamping = 0.0f;
        BoxCollider box;
        box.geometry = physx::PxBoxGeometry(0.5f, 0.5f, 0.5f);
        component.m_boxes.push_back(box);
        World().AddComponent(entity, component);
        return entity;
    }
    static BK::System::PhysicsSystem& Physics() { return *Engine().physicsSystem; }
    static void Steps(int count) {
        for (int i = 0; i < count; ++i)
            Physics().Update(Step);
    }
    static physx::PxRigidActor& Actor(BKCS::Entity entity) {
        return *World().GetComponent<PhysicsComponent>(entity).actor;
    }
};

TEST_F(ScriptedMoves, ABodyIsWhereItsScriptPutItAfterTheNextStep) {
    ASSERT_TRUE(Physics().playing) << "a game starts its first scene playing";
    for (const uint32_t colType : {0u, 1u}) {
        SCOPED_TRACE(colType == 0 ? "dynamic" : "static");
        const BKCS::Entity body = Body(colType);
        Engine().transformSystem->Update(0.0f);
        Engine().parentChildTransformSystem->Update(0.0f);
        Physics().CreateActor(body);
        ASSERT_NE(World().GetComponent<PhysicsComponent>(body).actor, nullptr);
        Steps(3);  // settled: the pushes before the scripts run have nothing to do

        ASSERT_TRUE(Run(body, "Mover", "Place"));
        Steps(1);
        const physx::PxVec3 p = Actor(body).getGlobalPose().p;
        EXPECT_NEAR(p.x, 3.0f, 1e-5f);
        EXPECT_NEAR(p.y, -1.0f, 1e-5f);
        EXPECT_NEAR(p.z, 2.0f, 1e-5f);

        ASSERT_TRUE(Run(body, "Mover", "Turn"));
        Steps(1);
        const physx::PxQuat q = Actor(body).getGlobalPose().q;
        EXPECT_NEAR(std::fabs(q.y * 0.70710677f + q.w * 0.70710677f), 1.0f, 1e-5f);

        ASSERT_TRUE(Run(body, "Mover", "Grow"));
        Steps(1);
        physx::PxShape* shape = nullptr;
        Actor(body).getShapes(&shape, 1);
        physx::PxBoxGeometry box;
        ASSERT_TRUE(shape && shape->getBoxGeometry(box));
        EXPECT_NEAR(box.halfExtents.x, 1.0f, 1e-5f);
        Calls();
        World().DestroyEntity(body);
    }
}

}  // namespace
