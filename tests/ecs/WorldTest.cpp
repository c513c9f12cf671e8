// The world: entity life cycle, destruction order, duplication, membership and component activity.
#include <gtest/gtest.h>

#include "TestTypes.h"
#include "ecs/World.h"

using namespace BKCS;
using namespace TestTypes;

class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestComponents(world);
        input = world.RegisterSystem<InputSys>();
        moving = world.RegisterSystem<GameplaySys>();
        world.SetSystemSignature<GameplaySys>(SignatureOf({0, 1}));  // Position, Velocity
        tagged = world.RegisterSystem<SceneSys>();
        world.SetSystemSignature<SceneSys>(SignatureOf({2}));
    }
    std::vector<Entity> Live() const { return {world.liveEntities.begin(), world.liveEntities.end()}; }

    World world;
    std::shared_ptr<InputSys> input;
    std::shared_ptr<GameplaySys> moving;
    std::shared_ptr<SceneSys> tagged;
};

TEST_F(WorldTest, MembershipFollowsTheActiveWord) {
    const Entity e = world.CreateEntity();
    EXPECT_TRUE(input->mEntities.empty());  // an entity with word 0 was never recomputed
    world.AddComponent<Position>(e);
    EXPECT_TRUE(input->mEntities.contains(e));  // no signature stored: every entity qualifies
    EXPECT_FALSE(moving->mEntities.contains(e));
    world.AddComponent<Velocity>(e);
    EXPECT_TRUE(moving->mEntities.contains(e));

    world.SetComponentActive<Velocity>(e, false);
    EXPECT_FALSE(moving->mEntities.contains(e));
    EXPECT_FALSE(world.IsComponentActive<Velocity>(e));
    EXPECT_TRUE(world.TryGetComponent<Velocity>(e).second);

    world.AddComponent<Tagged>(e);  // another change keeps the disabled component out
    EXPECT_FALSE(moving->mEntities.contains(e));
    EXPECT_TRUE(tagged->mEntities.contains(e));

    world.SetComponentActive<Velocity>(e, true);
    EXPECT_TRUE(moving->mEntities.contains(e));
    world.RemoveComponent<Position>(e);
    EXPECT_FALSE(moving->mEntities.contains(e));
    EXPECT_FALSE(world.entityManager->presentSignatures[e].test(0));
}

TEST_F(WorldTest, SetComponentActiveWithoutTheComponentChangesNothing) {
    const Entity e = world.CreateEntity();
    world.AddComponent<Position>(e);
    world.SetComponentActive<Velocity>(e, true);
    EXPECT_EQ(world.entityManager->activeSignatures[e], SignatureOf({0}));
    EXPECT_FALSE(moving->mEntities.contains(e));
}

TEST_F(WorldTest, AddComponentRefusesASecondOneAndDeadEntities) {
    const Entity e = world.CreateEntity();
    EXPECT_TRUE(world.AddComponent<Tagged>(e, {1}));
    EXPECT_FALSE(world.AddComponent<Tagged>(e, {2}));
    EXPECT_EQ(world.GetComponent<Tagged>(e).value, 1);
    EXPECT_FALSE(world.AddComponent<Tagged>(4321, {}));
    EXPECT_FALSE(world.AddComponent<Tagged>(70000, {}));
    EXPECT_FALSE(world.TryGetComponent<Tagged>(4321).second);
}

TEST_F(WorldTest, DestroyingAParentDestroysItsSubtreeChildrenFirst) {
    const Entity grand = world.CreateEntity();
    const Entity parent = world.CreateEntity();
    const Entity childA = world.CreateEntity();
    const Entity childB = world.CreateEntity();
    const Entity grandchild = world.CreateEntity();
    world.entityManager->SetParent(grand, parent);
    world.entityManager->SetParent(parent, childA);
    world.entityManager->SetParent(parent, childB);
    world.entityManager->SetParent(childA, grandchild);
    world.AddComponent<Tagged>(grandchild);

    world.DestroyEntity(parent);
    EXPECT_EQ(Live(), std::vector<Entity>{grand});
    EXPECT_FALSE(world.entityManager->HasChildren(grand));
    EXPECT_TRUE(tagged->mEntities.empty());
    EXPECT_EQ(world.componentManager->ArrayOf<Tagged>().Size(), 0u);

    // Ids returned deepest first: grandchild, childA, childB, then parent.
    for (Entity taken = 5; taken < MaxEntities; ++taken)
        ASSERT_EQ(world.CreateEntity(), taken);
    EXPECT_EQ(world.CreateEntity(), grandchild);
    EXPECT_EQ(world.CreateEntity(), childA);
    EXPECT_EQ(world.CreateEntity(), childB);
    EXPECT_EQ(world.CreateEntity(), parent);
    EXPECT_EQ(world.CreateEntity(), NoEntity);  // the 5001st
}

TEST_F(WorldTest, QueuedEntitiesAreDestroyedLowestIdFirstAfterTheFrame) {
    std::vector<Entity> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(world.CreateEntity());
    world.entityManager->SetParent(ids[3], ids[7]);
    world.QueueDestroy(ids[7]);
    world.QueueDestroy(ids[3]);
    EXPECT_TRUE(world.IsAlive(ids[3]));  // usable until the queue is processed
    world.DestroyQueuedEntities();
    EXPECT_TRUE(world.destructionQueue.empty());
    EXPECT_EQ(Live(), (std::vector<Entity>{0, 1, 2, 4, 5, 6}));
    // 3 went first (taking 7 with it as its child): 7 is released before 3.
    for (Entity taken = 8; taken < MaxEntities; ++taken)
        world.CreateEntity();
    EXPECT_EQ(world.CreateEntity(), 7u);
    EXPECT_EQ(world.CreateEntity(), 3u);
}

TEST_F(WorldTest, StaleAndOutOfRangeIdsAreRefused) {
    const Entity e = world.CreateEntity();
    world.DestroyEntity(e);
    world.DestroyEntity(e);     // stale: no second release
    world.DestroyEntity(5000);  // out of range
    world.QueueDestroy(NoEntity);
    world.DestroyQueuedEntities();
    EXPECT_EQ(world.entityManager->FreeCount(), MaxEntities);
    EXPECT_EQ(world.DuplicateEntity(e), NoEntity);
    EXPECT_EQ(world.CreateEntity(), 1u);
}

TEST_F(WorldTest, DestroyAllEntitiesEmptiesEverything) {
    for (int i = 0; i < 5; ++i) {
        const Entity e = world.CreateEntity();
        world.AddComponent<Position>(e);
        world.AddComponent<Velocity>(e);
    }
    world.entityManager->SetParent(0, 1);
    world.QueueDestroy(2);
    world.DestroyAllEntities();
    EXPECT_TRUE(world.liveEntities.empty());
    EXPECT_TRUE(world.destructionQueue.empty());
    EXPECT_TRUE(moving->mEntities.empty());
    EXPECT_TRUE(input->mEntities.empty());
    EXPECT_EQ(world.componentManager->ArrayOf<Position>().Size(), 0u);
    EXPECT_EQ(world.CreateEntity(), 0u);
}

TEST_F(WorldTest, DuplicatingASubtreeCopiesComponentsAndMakesEveryCopyActive) {
    const Entity outer = world.CreateEntity();
    const Entity root = world.CreateEntity();
    const Entity child = world.CreateEntity();
    const Entity grandchild = world.CreateEntity();
    world.entityManager->SetParent(outer, root);
    world.entityManager->SetParent(root, child);
    world.entityManager->SetParent(child, grandchild);
    world.entityManager->SetActive(child, false, true);
    world.AddComponent<Position>(root, {1, 2, 3});
    world.AddComponent<Velocity>(root);
    world.SetComponentActive<Velocity>(root, false);
    world.entityManager->tags[root] = 6;
    world.AddComponent<Tagged>(grandchild, {42});

    const Entity copy = world.DuplicateEntity(root);
    world.DuplicateChildren(root, copy);

    EXPECT_EQ(world.entityManager->GetParent(copy), NoEntity);  // not linked to the source's parent
    EXPECT_EQ(world.GetComponent<Position>(copy).y, 2);
    EXPECT_EQ(world.entityManager->tags[copy], 6);
    EXPECT_EQ(world.entityManager->presentSignatures[copy], world.entityManager->presentSignatures[root]);
    EXPECT_EQ(world.entityManager->activeSignatures[copy], SignatureOf({0}));
    EXPECT_FALSE(moving->mEntities.contains(copy));

    const auto& copiedChildren = world.entityManager->GetChildren(copy);
    ASSERT_EQ(copiedChildren.size(), 1u);
    const Entity childCopy = copiedChildren[0];
    EXPECT_EQ(copy, 4u);
    EXPECT_EQ(childCopy, 5u);  // depth first, parent before children
    const Entity grandchildCopy = world.entityManager->GetChildren(childCopy).at(0);
    EXPECT_EQ(grandchildCopy, 6u);
    EXPECT_TRUE(world.entityManager->IsActive(childCopy));
    EXPECT_TRUE(world.entityManager->IsActive(grandchildCopy));
    EXPECT_EQ(world.GetComponent<Tagged>(grandchildCopy).value, 42);
    EXPECT_TRUE(tagged->mEntities.contains(grandchildCopy));
}

TEST_F(WorldTest, GetSystemFindsRegisteredSystemsOnly) {
    EXPECT_EQ(world.GetSystem<GameplaySys>(), moving);
    EXPECT_EQ(world.GetSystem<GameplaySys>(), world.GetSystem<GameplaySys>());
    EXPECT_EQ(world.GetSystem<FrameSys>(), nullptr);
}

TEST_F(WorldTest, AddComponentByNameUsesTheAcceptingArray) {
    const Entity e = world.CreateEntity();
    EXPECT_FALSE(world.AddComponentByName(e, "Tagged"));
    EXPECT_TRUE(world.entityManager->presentSignatures[e].none());
    EXPECT_TRUE(world.AddComponentByName(e, "tagged"));
    EXPECT_TRUE(world.entityManager->activeSignatures[e].test(2));
    EXPECT_TRUE(tagged->mEntities.contains(e));
}

TEST_F(WorldTest, ComponentTypesAreTheRegistrationOrder) {
    EXPECT_EQ(world.GetComponentType<Position>(), 0);
    EXPECT_EQ(world.GetComponentType<Resource>(), 3);
    EXPECT_EQ(world.componentManager->nextComponentType, 4);
}
