// Entity id bookkeeping: FIFO reuse, the 5000 limit, parenting rules and the tag registry.
#include <gtest/gtest.h>

#include "ecs/EntityManager.h"

using namespace BKCS;

TEST(EntityManager, HandsOutIdsInOrderAndReusesReleasedOnesLast) {
    EntityManager manager;
    for (Entity expected = 0; expected < 10; ++expected)
        EXPECT_EQ(manager.TakeId(), expected);
    // Id 5 goes to the back of the queue, behind 10 to 4999, so it returns only after all of those
    // have been handed out.
    EXPECT_TRUE(manager.ReleaseId(5));
    for (Entity expected = 10; expected < MaxEntities; ++expected)
        ASSERT_EQ(manager.TakeId(), expected);
    EXPECT_EQ(manager.TakeId(), 5u);
}

TEST(EntityManager, RefusesTheId5001AndDoubleRelease) {
    EntityManager manager;
    for (std::size_t i = 0; i < MaxEntities; ++i)
        manager.TakeId();
    // With all ids taken, TakeId returns NoEntity, so callers have to check for it before indexing
    // a table.
    EXPECT_EQ(manager.TakeId(), NoEntity);
    EXPECT_EQ(manager.FreeCount(), 0u);

    EXPECT_TRUE(manager.ReleaseId(42));
    EXPECT_FALSE(manager.ReleaseId(42));    // already free: the queue must not hold it twice
    EXPECT_FALSE(manager.ReleaseId(5000));  // out of range
    EXPECT_FALSE(manager.ReleaseId(NoEntity));
    // Only the first release of 42 was queued. A second copy would let two entities share one id,
    // which the next two TakeId calls would reveal.
    EXPECT_EQ(manager.FreeCount(), 1u);
    EXPECT_EQ(manager.TakeId(), 42u);
    EXPECT_EQ(manager.TakeId(), NoEntity);
}

TEST(EntityManager, ReleaseResetsTheIdsTables) {
    EntityManager manager;
    const Entity e = manager.TakeId();
    ASSERT_NE(e, NoEntity);
    // The tables are indexed by id and ids are reused, so anything left here would pass to the
    // next entity that takes this id.
    manager.presentSignatures[e].set(3);
    manager.activeSignatures[e].set(3);
    manager.tags[e] = 4;
    manager.ReleaseId(e);
    EXPECT_TRUE(manager.presentSignatures[e].none());
    EXPECT_TRUE(manager.activeSignatures[e].none());
    EXPECT_EQ(manager.tags[e], TagRegistry::Untagged);
    EXPECT_FALSE(manager.IsActive(e));
}

// Starts each test with six live, unlinked ids. They must be taken from the manager first, because
// SetParent refuses ids that are not alive.
class Hierarchy : public ::testing::Test {
protected:
    void SetUp() override {
        for (int i = 0; i < 6; ++i)
            ids.push_back(manager.TakeId());
    }
    EntityManager manager;
    std::vector<Entity> ids;
};

TEST_F(Hierarchy, RefusesSelfRepeatAndDirectInversion) {
    // SetParent takes the parent first and the child second, and returns whether the link was
    // made. A refused call leaves the existing links as they were, as the checks at the end show.
    const Entity p = ids[0], c = ids[1];
    EXPECT_FALSE(manager.SetParent(p, p));
    EXPECT_TRUE(manager.SetParent(p, c));
    EXPECT_FALSE(manager.SetParent(p, c));  // already its parent
    EXPECT_FALSE(manager.SetParent(c, p));  // c is a direct child of p
    EXPECT_EQ(manager.GetParent(c), p);
    EXPECT_EQ(manager.GetParent(p), NoEntity);
    EXPECT_EQ(manager.GetChildren(p), std::vector<Entity>{c});
}

TEST_F(Hierarchy, RefusesIdsThatAreNotAlive) {
    // Id 4000 is within range but was never handed out, while 99999 lies outside the tables; both
    // are refused.
    EXPECT_FALSE(manager.SetParent(ids[0], 4000));
    EXPECT_FALSE(manager.SetParent(ids[0], 99999));
    EXPECT_FALSE(manager.SetParent(NoEntity, ids[0]));
    EXPECT_FALSE(manager.HasChildren(ids[0]));
    EXPECT_FALSE(manager.RemoveChild(99999, ids[0]));
}

TEST_F(Hierarchy, ParentingUnderAGrandchildDetachesTheBranch) {
    const Entity p = ids[0], a = ids[1], g = ids[2];
    manager.SetParent(p, a);
    manager.SetParent(a, g);
    // FindChildOnPathTo gives the direct child of p whose branch contains g. That is the link that
    // must be cut to avoid a cycle.
    ASSERT_EQ(manager.FindChildOnPathTo(p, g), a);

    // The chain p, a, g becomes a, g, p. Keeping the link from p to a would have closed a loop.
    EXPECT_TRUE(manager.SetParent(g, p));
    EXPECT_EQ(manager.GetParent(a), NoEntity);  // the branch holding g became a root
    EXPECT_EQ(manager.GetParent(g), a);         // g keeps its place below that branch
    EXPECT_EQ(manager.GetParent(p), g);
    EXPECT_EQ(manager.GetChildren(g), std::vector<Entity>{p});
    EXPECT_FALSE(manager.HasChildren(p));
}

TEST_F(Hierarchy, ChildrenKeepLinkOrderAndTheLastRemovalDropsTheEntry) {
    const Entity p = ids[0];
    for (int i = 1; i <= 3; ++i)
        manager.SetParent(p, ids[i]);
    EXPECT_TRUE(manager.RemoveChild(p, ids[2]));
    // The remaining children close up in their original order; the last one is not swapped into
    // the gap.
    EXPECT_EQ(manager.GetChildren(p), (std::vector<Entity>{ids[1], ids[3]}));
    EXPECT_FALSE(manager.RemoveChild(p, ids[2]));
    EXPECT_TRUE(manager.RemoveChild(p, ids[1]));
    EXPECT_TRUE(manager.RemoveChild(p, ids[3]));
    EXPECT_FALSE(manager.HasChildren(p));
    // The map entry itself must go, not just its contents, so that the map agrees with
    // HasChildren.
    EXPECT_EQ(manager.children.count(p), 0u);
    EXPECT_EQ(manager.FindChildOnPathTo(p, ids[3]), NoEntity);
}

TEST_F(Hierarchy, ReparentingTakesTheParentsActiveFlagForTheSubtree) {
    const Entity root = ids[0], child = ids[1], grandchild = ids[2];
    manager.SetParent(child, grandchild);
    // The third argument says whether the change reaches the descendants. Here only root is
    // switched off, so child and grandchild can become inactive only through the SetParent call
    // that follows.
    manager.SetActive(root, false, false);
    manager.SetParent(root, child);
    EXPECT_FALSE(manager.IsActive(child));
    EXPECT_FALSE(manager.IsActive(grandchild));

    manager.SetActive(root, true, true);
    EXPECT_TRUE(manager.IsActive(grandchild));
    // Without passing the change down, a child can stay active under an inactive parent.
    manager.SetActive(root, false, false);
    EXPECT_FALSE(manager.IsActive(root));
    EXPECT_TRUE(manager.IsActive(child));
}

TEST_F(Hierarchy, ResetGivesTheTablesOfANewManager) {
    manager.SetParent(ids[0], ids[1]);
    // Links are removed before the ids are released, so no released id is left as a parent or
    // child.
    for (Entity e : ids) {
        manager.RemoveChild(manager.GetParent(e), e);
        manager.ReleaseId(e);
    }
    manager.Reset();
    EntityManager fresh;
    EXPECT_EQ(manager.activeFlags, fresh.activeFlags);
    EXPECT_EQ(manager.parents, fresh.parents);
    EXPECT_EQ(manager.hasChildren, fresh.hasChildren);
    EXPECT_TRUE(manager.children.empty());
    // After the releases, ids 0 to 5 were queued behind 4999 and the next would have been 6. Reset
    // restores the starting order as well, so 0 comes first.
    EXPECT_EQ(manager.TakeId(), 0u);
}

TEST(TagRegistry, FindAddAndNameOf) {
    TagRegistry tags;
    EXPECT_EQ(tags.Find("Player"), TagRegistry::Untagged);
    EXPECT_TRUE(tags.Add("Player"));
    EXPECT_TRUE(tags.Add("Enemy"));
    EXPECT_FALSE(tags.Add("Player"));
    // Indices follow the order of adding: Player is 0 and Enemy is 1. The refused duplicate uses
    // none, so the next is 2.
    EXPECT_EQ(tags.NextIndex(), 2);
    EXPECT_EQ(tags.Find("Enemy"), 1);
    EXPECT_EQ(tags.Find("enemy"), TagRegistry::Untagged);  // case-sensitive

    EXPECT_EQ(tags.NameOf(255), "");
    EXPECT_EQ(tags.Find(""), 255);
}

TEST(TagRegistry, NeverHandsOutTheUntaggedIndex) {
    TagRegistry tags;
    // These tags fill indices 0 to 254. One more would receive 255, the value that Find returns
    // for an unknown name, so Add refuses it.
    for (int i = 0; i < 255; ++i)
        ASSERT_TRUE(tags.Add("tag" + std::to_string(i)));
    EXPECT_FALSE(tags.Add("one too many"));
    EXPECT_EQ(tags.Find("one too many"), TagRegistry::Untagged);
    EXPECT_EQ(tags.Find("tag254"), 254);
}
