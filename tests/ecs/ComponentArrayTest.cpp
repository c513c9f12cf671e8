// Packed component store: swap-remove, lookup, refusals, releases and name matching.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "TestTypes.h"
#include "ecs/ComponentArray.h"

using namespace BKCS;
using TestTypes::Position;
using TestTypes::Resource;

// Slots stay packed from 0 to Size() - 1, so a component's slot can change whenever another
// entity's component is removed. Here c moves from slot 2 to slot 0 while b stays in slot 1.
TEST(ComponentArray, RemovalMovesTheLastComponentIntoTheFreedSlot) {
    ComponentArray<Position> array;
    const Entity a = 10, b = 20, c = 30;
    array.Insert(a, {1, 0, 0});
    array.Insert(b, {2, 0, 0});
    array.Insert(c, {3, 0, 0});
    EXPECT_EQ(array.SlotOf(a), 0u);
    EXPECT_EQ(array.SlotOf(c), 2u);

    array.Remove(a);
    EXPECT_EQ(array.Size(), 2u);
    EXPECT_EQ(array.SlotOf(c), 0u);
    EXPECT_EQ(array.SlotOf(b), 1u);
    EXPECT_EQ(array.EntityAt(0), c);
    // Slot 2 is past the live range after the move and must no longer name c.
    EXPECT_EQ(array.EntityAt(2), NoEntity);
    EXPECT_FALSE(array.Has(a));
    // The values are checked as well as the slots, since the data has to move together with the
    // entity mapping.
    EXPECT_EQ(array.GetUnchecked(c).x, 3);
    EXPECT_EQ(array.GetUnchecked(b).x, 2);

    array.Remove(b);  // the last live slot: nothing moves
    array.Remove(c);  // the only one
    EXPECT_EQ(array.Size(), 0u);
    EXPECT_FALSE(array.Has(b));
    EXPECT_FALSE(array.Has(c));
}

TEST(ComponentArray, RefusesASecondComponentAndIdsOutOfRange) {
    ComponentArray<Position> array;
    EXPECT_TRUE(array.Insert(1, {5, 0, 0}));
    EXPECT_FALSE(array.Insert(1, {6, 0, 0}));
    EXPECT_EQ(array.GetUnchecked(1).x, 5);
    EXPECT_EQ(array.Size(), 1u);
    // Entity ids run from 0 to 4999, so 5000 is the first one refused.
    EXPECT_FALSE(array.Insert(5000, {}));
    EXPECT_FALSE(array.Insert(NoEntity, {}));

    // Get reports a missing component through a null pointer and a false flag; GetUnchecked has no
    // such result, so it is used here only for entities known to have one.
    auto [missing, found] = array.Get(2);
    EXPECT_FALSE(found);
    EXPECT_EQ(missing, nullptr);
    array.EntityDestroyed(2);  // no component: nothing changes
    array.Remove(4999);
    EXPECT_EQ(array.Size(), 1u);
}

TEST(ComponentArray, FillsAllSlotsAndReusesTheLastOneAfterARemoval) {
    ComponentArray<Position> array;
    for (Entity e = 0; e < MaxEntities; ++e)
        ASSERT_TRUE(array.Insert(e, {static_cast<float>(e), 0, 0}));
    EXPECT_EQ(array.Size(), MaxEntities);
    Position* first = &array.GetUnchecked(0);
    // Entity 4999 moves from the last slot into slot 17. The freed slot is then the last one, and
    // that is where entity 17 lands when it is added back.
    array.Remove(17);
    array.Insert(17, {});
    EXPECT_EQ(array.SlotOf(17), MaxEntities - 1);
    EXPECT_EQ(&array.GetUnchecked(0), first);  // insertions never move components
    EXPECT_EQ(array.GetUnchecked(4999).x, 4999);
}

TEST(ComponentArray, ReleasesOnRemovalAndOnClearOfEverySlot) {
    // The counters are static and outlive a single test, so they start from zero here.
    Resource::releases = 0;
    Resource::inserts = 0;
    ComponentArray<Resource> array;
    Resource owned;
    owned.handle = 9;
    array.Insert(3, owned);
    // Both components are copies of the same value, yet they read back different owners, so the
    // owner is set per entity during Insert.
    array.Insert(4, owned);
    EXPECT_EQ(Resource::inserts, 2);
    EXPECT_EQ(array.GetUnchecked(3).owner, 3u);

    array.Remove(3);
    // Entity 4's component moves into slot 0 here, and that move must not count as a release.
    EXPECT_EQ(Resource::releases, 1);
    EXPECT_EQ(array.GetUnchecked(4).owner, 4u);  // the moved component keeps its owner

    array.Clear();  // releases every slot, never used ones included, without harm
    EXPECT_EQ(Resource::releases, 2);
    EXPECT_EQ(array.Size(), 0u);
    array.Clear();
    EXPECT_EQ(Resource::releases, 2);
}

TEST(ComponentArray, CopyComponentCopiesOnlyFromAnEntityThatHasOne) {
    ComponentArray<Position> array;
    array.Insert(1, {4, 5, 6});
    // Entity 2 gains a copy. Entity 3 has nothing to copy, so entity 4 stays without a component.
    array.CopyComponent(1, 2);
    array.CopyComponent(3, 4);
    EXPECT_EQ(array.GetUnchecked(2).y, 5);
    EXPECT_FALSE(array.Has(4));
    array.Insert(5, {9, 9, 9});
    array.CopyComponent(1, 5);  // target already has one: unchanged
    EXPECT_EQ(array.GetUnchecked(5).x, 9);
}

TEST(ComponentArray, AcceptsOnlyItsOwnNormalisedName) {
    ComponentArray<Position> array;
    // The record is a JSON null throughout, so the name alone decides between the refusals and the
    // successes below.
    const rapidjson::Value record;
    EXPECT_EQ(array.NormalisedName(), "position");
    EXPECT_FALSE(array.Deserialize(1, "Position", record));
    EXPECT_FALSE(array.Deserialize(1, "velocity", record));
    EXPECT_FALSE(array.Has(1));
    EXPECT_TRUE(array.Deserialize(1, "position", record));
    EXPECT_TRUE(array.Has(1));
    EXPECT_TRUE(array.Deserialize(1, "position", record));  // already has one: read component discarded
    EXPECT_EQ(array.Size(), 1u);
}

// Everything up to the last :: is dropped and the rest is lowercased, so types of the same name in
// different namespaces normalise alike.
TEST(ComponentIO, NormalisesTypeNames) {
    EXPECT_EQ(NormaliseTypeName("BK::Component::TransformComponent"), "transformcomponent");
    EXPECT_EQ(NormaliseTypeName("BK::Math::Vec3"), "vec3");
    EXPECT_EQ(NormaliseTypeName("int"), "int");
}

namespace {
// Counts every OnRemove call, whatever the component holds, so an extra or a skipped call shows up
// in the total.
struct GivesBack {
    static inline int removals = 0;
    int id = 0;
    void OnRemove() { ++removals; }
};
}  // namespace
BK_TYPE_NAME(GivesBack)

TEST(ComponentArray, RemovalHookRunsForEverySlotTheLastIncluded) {
    GivesBack::removals = 0;
    ComponentArray<GivesBack> array;
    array.Insert(1, {});
    array.Insert(2, {});
    array.Remove(1);  // swapped
    array.Remove(2);  // the last one: nothing to swap
    // One call for each removal: moving entity 2's component into slot 0 adds none.
    EXPECT_EQ(GivesBack::removals, 2);
}
