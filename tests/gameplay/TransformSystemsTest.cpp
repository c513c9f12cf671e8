// The transform systems: local matrices (translate x rotate x scale), world matrices along the
// parent chain in either id order, the single-entity refreshes, reparenting, inactive and UI
// entities, and parent data with cycles.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "WorldTestAccess.h"
#include "components/Components.h"
#include "ecs/World.h"
#include "gameplay/TransformSystems.h"

using namespace BK::Component;
using BK::Math::Mat4;
using BK::Math::Quat;
using BK::Math::Vec3;
using BK::Math::Vec4;
using BK::System::ParentChildTransformSystem;
using BK::System::TransformSystem;

namespace {

constexpr float HalfPi = 1.57079633f;

Quat AboutAxis(float angle, const Vec3& axis) {
    return glm::angleAxis(angle, axis);
}

void ExpectMatNear(const Mat4& actual, const Mat4& expected, float tolerance = 1e-5f) {
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            EXPECT_NEAR(actual[column][row], expected[column][row], tolerance) << "[" << column << "][" << row << "]";
}

class TransformSystemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents(world);
        Signature signature;
        signature.set(world.GetComponentType<TransformComponent>());
        local = world.RegisterSystem<TransformSystem>();
        world.SetSystemSignature<TransformSystem>(signature);
        global = world.RegisterSystem<ParentChildTransformSystem>();
        world.SetSystemSignature<ParentChildTransformSystem>(signature);
        world.InitSystems();
    }

    Entity Make(const Vec3& position, const Quat& rotation = Quat(1, 0, 0, 0), const Vec3& scale = Vec3(1)) {
        const Entity e = world.CreateEntity();
        TransformComponent t;
        t.position = position;
        t.rotation = rotation;
        t.scale = scale;
        world.AddComponent(e, t);
        return e;
    }
    TransformComponent& T(Entity e) { return world.GetComponent<TransformComponent>(e); }
    void Step() {
        local->Update(1.0f / 60.0f);
        global->Update(1.0f / 60.0f);
    }
    Vec3 WorldPosition(Entity e) { return Vec3(T(e).worldMatrix[3]); }

    BKCS::World world;
    std::shared_ptr<TransformSystem> local;
    std::shared_ptr<ParentChildTransformSystem> global;
};

TEST_F(TransformSystemsTest, LocalMatrixIsTranslationTimesRotationTimesScale) {
    const Entity e = Make({1, 2, 3}, AboutAxis(HalfPi, {0, 0, 1}), {2, 3, 4});
    local->Update(0.0f);
    // Columns: x scaled by 2 then turned onto y, y scaled by 3 turned onto -x, z scaled by 4, and
    // the translation untouched by rotation and scale.
    const Mat4 expected(Vec4(0, 2, 0, 0), Vec4(-3, 0, 0, 0), Vec4(0, 0, 4, 0), Vec4(1, 2, 3, 1));
    ExpectMatNear(T(e).modelMatrix, expected);
    // The world matrix belongs to the second system.
    EXPECT_EQ(T(e).worldMatrix, Mat4(1.0f));
    global->Update(0.0f);
    ExpectMatNear(T(e).worldMatrix, expected);
}

// Root turned a quarter about y at (1, 0, 0); child at (0, 0, 2) scaled by 2; grandchild at
// (1, 0, 0). The grandchild's origin: (1,0,0) -> scaled (2,0,0) -> moved (2,0,2) -> turned
// (2,0,-2) -> moved (3,0,-2). The result must not depend on which entity has the lower id.
TEST_F(TransformSystemsTest, WorldMatricesComposeOverThreeLevelsInEitherIdOrder) {
    for (bool childrenFirst : {false, true}) {
        world.DestroyAllEntities();
        Entity root, child, grandchild;
        if (childrenFirst) {
            grandchild = Make({1, 0, 0});
            child = Make({0, 0, 2}, Quat(1, 0, 0, 0), Vec3(2));
            root = Make({1, 0, 0}, AboutAxis(HalfPi, {0, 1, 0}));
        } else {
            root = Make({1, 0, 0}, AboutAxis(HalfPi, {0, 1, 0}));
            child = Make({0, 0, 2}, Quat(1, 0, 0, 0), Vec3(2));
            grandchild = Make({1, 0, 0});
        }
        ASSERT_TRUE(world.SetParent(root, child));
        ASSERT_TRUE(world.SetParent(child, grandchild));
        Step();
        SCOPED_TRACE(childrenFirst ? "children have the lower ids" : "parents have the lower ids");
        const Mat4 expectedChild = T(root).modelMatrix * T(child).modelMatrix;
        ExpectMatNear(T(root).worldMatrix, T(root).modelMatrix);
        ExpectMatNear(T(child).worldMatrix, expectedChild);
        ExpectMatNear(T(grandchild).worldMatrix, expectedChild * T(grandchild).modelMatrix);
        const Vec3 p = WorldPosition(grandchild);
        EXPECT_NEAR(p.x, 3.0f, 1e-5f);
        EXPECT_NEAR(p.y, 0.0f, 1e-5f);
        EXPECT_NEAR(p.z, -2.0f, 1e-5f);
        EXPECT_NEAR(glm::length(Vec3(T(grandchild).worldMatrix[0])), 2.0f, 1e-5f);  // inherited scale
    }
}

TEST_F(TransformSystemsTest, ReparentedChildFollowsItsNewParentAtTheNextStep) {
    const Entity a = Make({10, 0, 0});
    const Entity b = Make({0, 20, 0});
    const Entity c = Make({1, 1, 1});
    world.SetParent(a, c);
    Step();
    EXPECT_EQ(WorldPosition(c), Vec3(11, 1, 1));
    world.SetParent(b, c);
    Step();
    EXPECT_EQ(WorldPosition(c), Vec3(1, 21, 1));
    world.RemoveChild(b, c);
    Step();
    EXPECT_EQ(WorldPosition(c), Vec3(1, 1, 1));
}

TEST_F(TransformSystemsTest, SingleEntityRefreshesReachEveryDescendant) {
    const Entity root = Make({0, 0, 0});
    const Entity child = Make({0, 1, 0});
    const Entity grandchild = Make({0, 0, 1});
    const Entity other = Make({5, 0, 0});
    world.SetParent(root, child);
    world.SetParent(child, grandchild);
    Step();

    T(root).position = {3, 0, 0};
    T(grandchild).position = {0, 0, 2};
    T(other).position = {7, 0, 0};
    local->UpdateModelMatrixRecursive(root);
    global->UpdateWorldMatrix(root);
    EXPECT_EQ(WorldPosition(root), Vec3(3, 0, 0));
    EXPECT_EQ(WorldPosition(child), Vec3(3, 1, 0));
    EXPECT_EQ(WorldPosition(grandchild), Vec3(3, 1, 2));
    EXPECT_EQ(WorldPosition(other), Vec3(5, 0, 0));  // not below the root: untouched

    // Without children the recursive refresh is the entity alone.
    T(grandchild).position = {0, 0, 4};
    T(child).position = {0, 9, 0};
    local->UpdateModelMatrixRecursive(grandchild);
    EXPECT_EQ(Vec3(T(grandchild).modelMatrix[3]), Vec3(0, 0, 4));
    EXPECT_EQ(Vec3(T(child).modelMatrix[3]), Vec3(0, 1, 0));
    // The world refresh takes the parent's stored world matrix.
    global->UpdateWorldMatrix(grandchild);
    EXPECT_EQ(WorldPosition(grandchild), Vec3(3, 1, 4));
}

TEST_F(TransformSystemsTest, InactiveEntitiesAreStillUpdated) {
    const Entity parent = Make({1, 0, 0});
    const Entity child = Make({0, 1, 0});
    world.SetParent(parent, child);
    world.SetEntityActive(parent, false);
    ASSERT_FALSE(world.Entities().IsActive(child));
    Step();
    EXPECT_EQ(WorldPosition(child), Vec3(1, 1, 0));
}

TEST_F(TransformSystemsTest, UIEntitiesKeepTheirMatricesInTheStepButNotInTheWorldRefresh) {
    const Entity ui = Make({4, 5, 6});
    world.AddComponent(ui, UITransformComponent{});
    const Mat4 marker(2.0f);
    T(ui).modelMatrix = marker;
    T(ui).worldMatrix = marker;
    Step();
    local->UpdateModelMatrix(ui);
    EXPECT_EQ(T(ui).modelMatrix, marker);
    EXPECT_EQ(T(ui).worldMatrix, marker);
    // The single-entity world refresh does not look for the UI component.
    global->UpdateWorldMatrix(ui);
    EXPECT_EQ(T(ui).worldMatrix, marker);  // identity (no parent) x marker
    T(ui).modelMatrix = Mat4(3.0f);
    global->UpdateWorldMatrix(ui);
    EXPECT_EQ(T(ui).worldMatrix, Mat4(3.0f));
}

TEST_F(TransformSystemsTest, AncestorsWithoutATransformCountAsIdentity) {
    const Entity top = Make({1, 0, 0});
    const Entity bare = world.CreateEntity();
    world.AddComponent(bare, ObjectComponent{});
    const Entity below = Make({0, 2, 0});
    world.SetParent(top, bare);
    world.SetParent(bare, below);
    Step();
    EXPECT_EQ(WorldPosition(below), Vec3(1, 2, 0));
    global->UpdateWorldMatrix(top);  // the bare entity has no matrix to hand down
    EXPECT_EQ(WorldPosition(below), Vec3(0, 2, 0));
    local->UpdateModelMatrixRecursive(top);
    EXPECT_EQ(Vec3(T(below).modelMatrix[3]), Vec3(0, 2, 0));
}

// Parent data written past SetParent (which refuses cycles) must not hang or overflow the stack.
TEST_F(TransformSystemsTest, CyclesInTheParentDataEndTheWalks) {
    BKCS::EntityManager& entities = BKCS::WorldTestAccess::Entities(world);
    auto link = [&](Entity parent, Entity child) {
        entities.parents[child] = parent;
        entities.children[parent].push_back(child);
        entities.hasChildren[parent] = true;
    };
    // e -> p -> e: e's walk stops when it meets itself.
    const Entity e = Make({1, 0, 0});
    const Entity p = Make({0, 2, 0});
    link(p, e);
    link(e, p);
    Step();
    EXPECT_EQ(WorldPosition(e), Vec3(1, 2, 0));  // p's local x e's local
    EXPECT_EQ(WorldPosition(p), Vec3(1, 4, 0));  // e done before p: e's world x p's local

    // f -> q -> r -> q: a loop above f that never reaches f.
    const Entity f = Make({0, 0, 1});
    const Entity q = Make({0, 0, 0});
    const Entity r = Make({0, 0, 0});
    link(r, q);
    link(q, r);
    entities.parents[f] = q;  // f listed under nobody: the recursion cannot reach it
    Step();
    EXPECT_EQ(WorldPosition(f), Vec3(0, 0, 1));

    // The recursive refreshes visit each entity of the loop once.
    local->UpdateModelMatrixRecursive(e);
    global->UpdateWorldMatrix(e);
    EXPECT_EQ(WorldPosition(e), Vec3(2, 4, 0));  // p's world (1, 4, 0) x e's local
    EXPECT_EQ(WorldPosition(p), Vec3(2, 6, 0));  // then p below e, and not e again
    global->UpdateWorldMatrix(q);
}

}  // namespace
