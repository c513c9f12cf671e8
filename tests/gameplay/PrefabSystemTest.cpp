// Prefab propagation: the other instances become copies of the source with its components and
// children but keep their transforms, UI transforms and parents; the replaced entities leave
// through the destruction queue; several sources in one step; copies are not matched again.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "components/Components.h"
#include "ecs/World.h"
#include "gameplay/PrefabSystem.h"

using namespace BK::Component;
using BK::Math::Vec3;
using BK::System::PrefabSystem;

namespace {

// The signature holds the prefab component alone, so the system sees every instance whatever else
// it carries. Each test gets a new fixture and so an empty world.
class PrefabSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents(world);
        Signature signature;
        signature.set(world.GetComponentType<PrefabComponent>());
        prefabs = world.RegisterSystem<PrefabSystem>();
        world.SetSystemSignature<PrefabSystem>(signature);
        world.InitSystems();
    }

    // All instances share one path, even those with different indices, so only prefabIndex decides
    // which belong together.
    Entity Instance(uint32_t index, const Vec3& position, const char* name) {
        const Entity e = world.CreateEntity();
        world.AddComponent(e, PrefabComponent{"Resources\\Prefabs\\thing.prefab", index});
        TransformComponent t;
        t.position = position;
        // The fourth column of a glm matrix is the translation. It is set to agree with position
        // because no transform system runs here to derive it.
        t.worldMatrix[3] = BK::Math::Vec4(position, 1.0f);
        world.AddComponent(e, t);
        ObjectComponent object;
        object.name = name;
        world.AddComponent(e, object);
        return e;
    }

    std::vector<Entity> InstancesOf(uint32_t index) {
        std::vector<Entity> out;
        // A replaced instance stays in mEntities until the queue is emptied, so queued entities
        // are skipped to count only those that remain.
        for (Entity e : prefabs->mEntities)
            if (world.GetComponent<PrefabComponent>(e).prefabIndex == index && !world.DestructionQueue().contains(e))
                out.push_back(e);
        return out;
    }

    BKCS::World world;
    std::shared_ptr<PrefabSystem> prefabs;
};

TEST_F(PrefabSystemTest, ASingleInstanceOnlyClearsTheRequest) {
    const Entity only = Instance(1, Vec3(1, 2, 3), "only");
    // Same path but another index: it must not count as a second instance of the first prefab.
    Instance(2, Vec3(0), "other prefab");
    prefabs->RequestUpdate(only);
    prefabs->Update(0.0f);
    EXPECT_FALSE(prefabs->updateRequested);
    EXPECT_TRUE(prefabs->pending.empty());
    EXPECT_TRUE(world.DestructionQueue().empty());
    // Still the two entities created above, so no copy was made.
    EXPECT_EQ(world.LiveEntities().size(), 2u);
}

TEST_F(PrefabSystemTest, CopiesTakeTheSourceButKeepPlacementAndParent) {
    const Entity source = Instance(7, Vec3(0, 0, 0), "edited");
    const Entity child = world.CreateEntity();
    ObjectComponent childObject;
    childObject.name = "child";
    world.AddComponent(child, childObject);
    // The parent comes first and the child second: child hangs below source.
    world.SetParent(source, child);
    // Only the source has a light, so finding one on the other instances shows that components the
    // old ones lacked are added.
    world.AddComponent(source, LightComponent{});

    const Entity holder = world.CreateEntity();
    const Entity placed = Instance(7, Vec3(5, 6, 7), "old");
    world.SetParent(holder, placed);
    const Entity loose = Instance(7, Vec3(-1, 0, 0), "old too");
    UITransformComponent ui;
    ui.position = Vec3(100, 50, 0);
    world.AddComponent(loose, ui);
    // The source gets a UI transform with default values. The copy in place of loose must still
    // end up with (100, 50, 0), not with these.
    world.AddComponent(source, UITransformComponent{});

    prefabs->RequestUpdate(source);
    prefabs->Update(0.0f);

    // The replaced instances are queued and gone after the frame; the source stays.
    EXPECT_TRUE(world.DestructionQueue().contains(placed));
    EXPECT_TRUE(world.DestructionQueue().contains(loose));
    EXPECT_FALSE(world.DestructionQueue().contains(source));
    // Until this call the replaced instances are only queued and still alive.
    world.DestroyQueuedEntities();
    EXPECT_FALSE(world.IsAlive(placed));
    EXPECT_FALSE(world.IsAlive(loose));

    const std::vector<Entity> instances = InstancesOf(7);
    // The source plus one copy each for placed and loose.
    ASSERT_EQ(instances.size(), 3u);
    int checked = 0;
    for (Entity e : instances) {
        if (e == source)
            continue;
        EXPECT_EQ(world.GetComponent<ObjectComponent>(e).name, "edited");
        EXPECT_TRUE(world.HasComponent<LightComponent>(e));
        ASSERT_TRUE(world.Entities().HasChildren(e));
        ASSERT_EQ(world.Entities().GetChildren(e).size(), 1u);
        const Entity copiedChild = world.Entities().GetChildren(e)[0];
        // A different id shows that the child was duplicated. Sharing the source's child would
        // leave one entity below several parents.
        EXPECT_NE(copiedChild, child);
        EXPECT_EQ(world.GetComponent<ObjectComponent>(copiedChild).name, "child");
        // The copies have new ids, so the kept position is what tells which instance each one
        // replaced.
        const Vec3 position = world.GetComponent<TransformComponent>(e).position;
        if (position == Vec3(5, 6, 7)) {
            EXPECT_EQ(world.Entities().GetParent(e), holder);
            // The matrix is checked as well as the position, because nothing in this test would
            // recompute it for the copy.
            EXPECT_EQ(world.GetComponent<TransformComponent>(e).worldMatrix[3], BK::Math::Vec4(5, 6, 7, 1));
            ++checked;
        } else {
            EXPECT_EQ(position, Vec3(-1, 0, 0));
            EXPECT_EQ(world.Entities().GetParent(e), NoEntity);
            EXPECT_EQ(world.GetComponent<UITransformComponent>(e).position, Vec3(100, 50, 0));
            ++checked;
        }
    }
    // Shows that the loop reached both copies and did not merely skip over entities.
    EXPECT_EQ(checked, 2);
    // The holder lost its old child and holds the copy only: no dangling id in its list.
    for (Entity c : world.Entities().GetChildren(holder))
        EXPECT_TRUE(world.IsAlive(c));
}

TEST_F(PrefabSystemTest, TwoSourcesInOneStepLeaveOneInstancePerPlace) {
    const Entity first = Instance(3, Vec3(1, 0, 0), "first");
    const Entity second = Instance(3, Vec3(2, 0, 0), "second");
    Instance(3, Vec3(3, 0, 0), "third");
    prefabs->RequestUpdate(first);
    prefabs->RequestUpdate(second);
    // Both requests are handled in this one update, in the order they were made.
    prefabs->Update(0.0f);
    world.DestroyQueuedEntities();

    // The first replaces the second and the third; the second (alive until the frame ends)
    // replaces the first. Each place holds exactly one instance.
    EXPECT_FALSE(world.IsAlive(first));
    EXPECT_FALSE(world.IsAlive(second));
    std::vector<float> places;
    for (Entity e : InstancesOf(3))
        places.push_back(world.GetComponent<TransformComponent>(e).position.x);
    // Sorted because the order of the entities in the system is not part of what is tested.
    std::sort(places.begin(), places.end());
    EXPECT_EQ(places, (std::vector<float>{1, 2, 3}));
    for (Entity e : InstancesOf(3)) {
        const float x = world.GetComponent<TransformComponent>(e).position.x;
        // The first request puts copies of "first" at 2 and 3; the second then puts a copy of
        // "second" at 1. The copies at 2 and 3 are not replaced again, which is why they still
        // read "first".
        EXPECT_EQ(world.GetComponent<ObjectComponent>(e).name, x == 1 ? "second" : "first") << x;
    }
}

TEST_F(PrefabSystemTest, NothingHappensWithoutARequestOrForADeadSource) {
    const Entity a = Instance(4, Vec3(0), "a");
    Instance(4, Vec3(1), "b");
    // Two instances of one prefab exist, but without a request the update must leave both alone.
    prefabs->Update(0.0f);
    EXPECT_TRUE(world.DestructionQueue().empty());

    prefabs->RequestUpdate(a);
    // Destroyed at once, not queued, so the pending request names a dead entity when the update
    // runs. The other instance must survive and the request must still be cleared.
    world.DestroyEntity(a);
    prefabs->Update(0.0f);
    EXPECT_TRUE(world.DestructionQueue().empty());
    EXPECT_FALSE(prefabs->updateRequested);
}

}  // namespace
