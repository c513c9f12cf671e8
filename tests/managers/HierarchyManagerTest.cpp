// Root UI entities and the search for a descendant by name, on a small world.
// Depends on GoogleTest, the world and the event bus.
#include "managers/HierarchyManager.h"

#include <gtest/gtest.h>

#include "components/ObjectComponent.h"
#include "components/UITransformComponent.h"
#include "core/EventBus.h"
#include "events/SceneEvents.h"

namespace {

using BK::Component::ObjectComponent;
using BK::Component::UITransformComponent;
using BK::Manager::HierarchyManager;

class HierarchyManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        world.RegisterComponent<ObjectComponent>();
        world.RegisterComponent<UITransformComponent>();
    }
    Entity Make(const std::string& name, bool ui = false, Entity parent = NoEntity) {
        const Entity entity = world.CreateEntity();
        world.AddComponent(entity, ObjectComponent{name});
        if (ui)
            world.AddComponent(entity, UITransformComponent{});
        if (parent != NoEntity) {
            EXPECT_TRUE(world.SetParent(parent, entity));
        }
        return entity;
    }

    BKCS::World world;
};

TEST_F(HierarchyManagerTest, RootsAreParentlessUiEntitiesAsOfTheLastSceneEvent) {
    HierarchyManager manager(&world);
    const Entity plain = Make("Plain");
    const Entity canvas = Make("Canvas", true);
    Make("Button", true, canvas);
    Make("Panel", true, plain);  // UI under a non-UI entity is no root
    const Entity hud = Make("Hud", true);
    EXPECT_TRUE(manager.roots.empty());  // nothing before the first event
    EXPECT_GE(manager.roots.capacity(), 128u);
    EXPECT_GE(manager.nameSearchResults.capacity(), 128u);

    EventBus::Publish(ScenePlayEvent{});
    EXPECT_EQ(manager.roots, (std::vector<Entity>{canvas, hud}));

    const Entity late = Make("Late", true);  // created during play: not seen until the next event
    EXPECT_EQ(manager.roots, (std::vector<Entity>{canvas, hud}));
    EventBus::Publish(SceneStopEvent{});
    EXPECT_EQ(manager.roots, (std::vector<Entity>{canvas, hud, late}));

    world.DestroyEntity(canvas);
    EventBus::Publish(NewSceneEvent{});
    EXPECT_EQ(manager.roots, (std::vector<Entity>{hud, late}));
}

TEST_F(HierarchyManagerTest, HandlersLetLaterSubscribersSeeTheEventAndLeaveWithTheManager) {
    int seen = 0;
    {
        HierarchyManager manager(&world);
        EventBus::Subscribe<ScenePlayEvent>(&seen, [&seen](const ScenePlayEvent*) {
            ++seen;
            return false;
        });
        EventBus::Publish(ScenePlayEvent{});
        EXPECT_EQ(seen, 1);
    }
    Make("Canvas", true);
    EventBus::Publish(ScenePlayEvent{});  // the destroyed manager is no longer called
    EXPECT_EQ(seen, 2);
    EventBus::Unsubscribe(&seen);
}

TEST_F(HierarchyManagerTest, FindChildByNameSearchesDescendantsInPreOrder) {
    HierarchyManager manager(&world);
    const Entity top = Make("X");
    const Entity a = Make("A", false, top);
    const Entity deepX = Make("X", false, a);
    const Entity secondX = Make("X", false, top);
    const Entity nameless = world.CreateEntity();  // no ObjectComponent: skipped, its subtree searched
    EXPECT_TRUE(world.SetParent(secondX, nameless));
    const Entity below = Make("Below", false, nameless);
    const Entity leaf = Make("Leaf");

    EXPECT_EQ(manager.FindChildByName(top, "X"), deepX);  // A's subtree before the second child
    EXPECT_EQ(manager.FindChildByName(top, "A"), a);
    EXPECT_EQ(manager.FindChildByName(top, "Below"), below);
    EXPECT_EQ(manager.FindChildByName(a, "A"), NoEntity);  // the entity itself is never tested
    EXPECT_EQ(manager.FindChildByName(top, "x"), NoEntity);
    EXPECT_EQ(manager.FindChildByName(leaf, "Leaf"), NoEntity);

    // Ids from scripts and boards: out of range or not alive give -1.
    EXPECT_EQ(manager.FindChildByName(NoEntity, "X"), NoEntity);
    EXPECT_EQ(manager.FindChildByName(4999, "X"), NoEntity);
    EXPECT_EQ(manager.FindChildByName(1ull << 40, "X"), NoEntity);
    world.DestroyEntity(top);
    EXPECT_EQ(manager.FindChildByName(top, "A"), NoEntity);
}

}  // namespace
