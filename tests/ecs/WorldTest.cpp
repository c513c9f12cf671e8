// The world: entity life cycle, destruction order, duplication, membership and component activity.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>
#include <vector>

#include "TestTypes.h"
#include "ecs/World.h"

using namespace BKCS;
using namespace TestTypes;

// Drives a fresh world in each test and checks that its entity tables, component arrays and system
// membership sets stay in step. Changes go in through the world's methods; the results are read
// from the systems' mEntities, the present and active signature words, the live list and the ids
// that CreateEntity hands out next. Components are registered before signatures are set, because a
// signature names bits by registration order: Position 0, Velocity 1, Tagged 2, Resource 3. gtest
// builds a new fixture per test, so ids start at 0 again and can be compared with literals.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestComponents(world);
        // Gets no signature on purpose, so its set shows when membership is recomputed at all,
        // while the other two systems show filtering.
        input = world.RegisterSystem<InputSys>();
        moving = world.RegisterSystem<GameplaySys>();
        world.SetSystemSignature<GameplaySys>(SignatureOf({0, 1}));  // Position, Velocity
        tagged = world.RegisterSystem<SceneSys>();
        world.SetSystemSignature<SceneSys>(SignatureOf({2}));
    }
    // Copies the ids, so a list taken earlier stays as it was when the world changes. The
    // comparisons below rely on LiveEntities being in ascending order.
    std::vector<Entity> Live() const { return {world.LiveEntities().begin(), world.LiveEntities().end()}; }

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

    // Clears bit 1 of the active word only: the word goes from {0, 1} to {0}, which no longer
    // covers the signature {0, 1}, while the component and its data stay in place.
    world.SetComponentActive<Velocity>(e, false);
    EXPECT_FALSE(moving->mEntities.contains(e));
    EXPECT_FALSE(world.IsComponentActive<Velocity>(e));
    EXPECT_TRUE(world.TryGetComponent<Velocity>(e).second);

    world.AddComponent<Tagged>(e);  // another change keeps the disabled component out
    EXPECT_FALSE(moving->mEntities.contains(e));
    EXPECT_TRUE(tagged->mEntities.contains(e));

    world.SetComponentActive<Velocity>(e, true);
    EXPECT_TRUE(moving->mEntities.contains(e));
    // Leaves bits 1 and 2, so the signature {0, 1} fails on bit 0. Removal clears the present bit
    // too, unlike disabling.
    world.RemoveComponent<Position>(e);
    EXPECT_FALSE(moving->mEntities.contains(e));
    EXPECT_FALSE(world.Entities().presentSignatures[e].test(0));
}

TEST_F(WorldTest, SetComponentActiveWithoutTheComponentChangesNothing) {
    const Entity e = world.CreateEntity();
    world.AddComponent<Position>(e);
    // Bit 1 must not be set for a component that is not there: the active word would become {0, 1}
    // and the moving system would take in an entity without a Velocity.
    world.SetComponentActive<Velocity>(e, true);
    EXPECT_EQ(world.Entities().activeSignatures[e], SignatureOf({0}));
    EXPECT_FALSE(moving->mEntities.contains(e));
}

TEST_F(WorldTest, AddComponentRefusesASecondOneAndDeadEntities) {
    const Entity e = world.CreateEntity();
    EXPECT_TRUE(world.AddComponent<Tagged>(e, {1}));
    EXPECT_FALSE(world.AddComponent<Tagged>(e, {2}));
    // The value is still 1, so the refused second add did not overwrite the first component.
    EXPECT_EQ(world.GetComponent<Tagged>(e).value, 1);
    // 4321 is a valid id that was not created, 70000 lies beyond the 5000 entity slots. Both are
    // refused through the return value.
    EXPECT_FALSE(world.AddComponent<Tagged>(4321, {}));
    EXPECT_FALSE(world.AddComponent<Tagged>(70000, {}));
    EXPECT_FALSE(world.TryGetComponent<Tagged>(4321).second);
}

// The tree is 0 over 1, 1 over 2 and 3, and 2 over 4. The order of destruction is read from the
// free ids, which are handed out first in, first out: once the untouched ids 5 to 4999 are used
// up, the released ones come back in release order, 4, 2, 3, 1.
TEST_F(WorldTest, DestroyingAParentDestroysItsSubtreeChildrenFirst) {
    const Entity grand = world.CreateEntity();
    const Entity parent = world.CreateEntity();
    const Entity childA = world.CreateEntity();
    const Entity childB = world.CreateEntity();
    const Entity grandchild = world.CreateEntity();
    // The parent is the first argument, the child the second.
    world.SetParent(grand, parent);
    world.SetParent(parent, childA);
    world.SetParent(parent, childB);
    world.SetParent(childA, grandchild);
    world.AddComponent<Tagged>(grandchild);

    world.DestroyEntity(parent);
    EXPECT_EQ(Live(), std::vector<Entity>{grand});
    // The survivor must lose its link to the destroyed child. A stale entry would later point at
    // whatever new entity receives that id.
    EXPECT_FALSE(world.Entities().HasChildren(grand));
    EXPECT_TRUE(tagged->mEntities.empty());
    EXPECT_EQ(world.Components().ArrayOf<Tagged>().Size(), 0u);

    // Ids returned deepest first: grandchild, childA, childB, then parent.
    for (Entity taken = 5; taken < MaxEntities; ++taken)
        ASSERT_EQ(world.CreateEntity(), taken);
    EXPECT_EQ(world.CreateEntity(), grandchild);
    EXPECT_EQ(world.CreateEntity(), childA);
    EXPECT_EQ(world.CreateEntity(), childB);
    EXPECT_EQ(world.CreateEntity(), parent);
    EXPECT_EQ(world.CreateEntity(), NoEntity);  // the 5001st
}

// Entity 7 is reached twice, as a child of 3 and through its own queue entry. The second visit
// finds it dead and must do nothing, otherwise its id would be released twice.
TEST_F(WorldTest, QueuedEntitiesAreDestroyedLowestIdFirstAfterTheFrame) {
    std::vector<Entity> ids;
    for (int i = 0; i < 8; ++i)
        ids.push_back(world.CreateEntity());
    world.SetParent(ids[3], ids[7]);
    world.QueueDestroy(ids[7]);
    world.QueueDestroy(ids[3]);
    EXPECT_TRUE(world.IsAlive(ids[3]));  // usable until the queue is processed
    world.DestroyQueuedEntities();
    EXPECT_TRUE(world.DestructionQueue().empty());
    EXPECT_EQ(Live(), (std::vector<Entity>{0, 1, 2, 4, 5, 6}));
    // 3 went first (taking 7 with it as its child): 7 is released before 3.
    for (Entity taken = 8; taken < MaxEntities; ++taken)
        world.CreateEntity();
    // Ids 0 to 7 were taken at the start and 8 to 4999 by the loop, so only the two released ids
    // remain.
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
    // One creation lowers the count from 5000 to 4999 and one release restores it. A second
    // release of the stale id would make it 5001 and let two entities share an id.
    EXPECT_EQ(world.Entities().FreeCount(), MaxEntities);
    EXPECT_EQ(world.DuplicateEntity(e), NoEntity);
    // Id 0 went to the back of the free queue, so the next one is 1.
    EXPECT_EQ(world.CreateEntity(), 1u);
}

TEST_F(WorldTest, DestroyAllEntitiesEmptiesEverything) {
    for (int i = 0; i < 5; ++i) {
        const Entity e = world.CreateEntity();
        world.AddComponent<Position>(e);
        world.AddComponent<Velocity>(e);
    }
    // The link and the queued entry give DestroyAllEntities more than components to clear. A queue
    // entry left behind would destroy the next entity that receives id 2.
    world.SetParent(0, 1);
    world.QueueDestroy(2);
    world.DestroyAllEntities();
    EXPECT_TRUE(world.LiveEntities().empty());
    EXPECT_TRUE(world.DestructionQueue().empty());
    EXPECT_TRUE(moving->mEntities.empty());
    EXPECT_TRUE(input->mEntities.empty());
    EXPECT_EQ(world.Components().ArrayOf<Position>().Size(), 0u);
    // The free ids start over in ascending order. Released one by one to the back of the queue, 0
    // to 4 would have waited and the next id would have been 5.
    EXPECT_EQ(world.CreateEntity(), 0u);
}

// With only plain components the entities are not destroyed one by one; with a resource among
// them they are. Either way every id ends as a new one and each resource is released once.
TEST_F(WorldTest, DestroyAllEntitiesLeavesEveryIdNewWithOrWithoutResources) {
    for (const bool withResource : {false, true}) {
        SCOPED_TRACE(withResource ? "with a resource" : "plain components only");
        // The counter is static and outlives the world's entities, so each round has to start it
        // at zero.
        Resource::releases = 0;
        for (int i = 0; i < 4; ++i) {
            const Entity e = world.CreateEntity();
            // Entity 0 gets x = 1, which differs from the default 0. That lets the check on the
            // fresh entity below tell a new component from leftover data.
            world.AddComponent<Position>(e, {float(i + 1), 0, 0});
            world.AddComponent<Tagged>(e);
            world.SetTag(e, "Enemy");
        }
        world.SetParent(3, 1);
        if (withResource) {
            Resource owned;
            owned.handle = 5;
            world.AddComponent<Resource>(2, owned);
        }
        world.DestroyAllEntities();
        EXPECT_EQ(Resource::releases, withResource ? 1 : 0);
        // Looks at the tables of the dead ids directly, because a word, tag or child list left
        // behind would be inherited by the next entity with that id.
        for (Entity e = 0; e < 4; ++e) {
            EXPECT_FALSE(world.IsAlive(e));
            EXPECT_TRUE(world.Entities().presentSignatures[e].none());
            EXPECT_TRUE(world.Entities().activeSignatures[e].none());
            EXPECT_EQ(world.Entities().tags[e], TagRegistry::Untagged);
            EXPECT_FALSE(world.Entities().HasChildren(e));
            EXPECT_FALSE(world.TryGetComponent<Position>(e).second);
        }
        EXPECT_TRUE(tagged->mEntities.empty());
        EXPECT_EQ(world.Components().ArrayOf<Tagged>().Size(), 0u);
        EXPECT_EQ(world.Entities().FreeCount(), MaxEntities);
        const Entity fresh = world.CreateEntity();
        EXPECT_EQ(fresh, 0u);
        EXPECT_FALSE(world.TryGetComponent<Tagged>(fresh).second);
        world.AddComponent<Position>(fresh);
        EXPECT_EQ(world.GetComponent<Position>(fresh).x, 0.0f);  // a new component, not entity 0's old one
        // The second round uses the literal ids 0 to 3 again, so it needs an empty world.
        world.DestroyAllEntities();
    }
}

// Builds the chain 0 over 1 over 2 over 3 and copies it from 1 downwards. Entity activity is reset
// in the copies, whereas the activity of single components is carried over.
TEST_F(WorldTest, DuplicatingASubtreeCopiesComponentsAndMakesEveryCopyActive) {
    const Entity outer = world.CreateEntity();
    const Entity root = world.CreateEntity();
    const Entity child = world.CreateEntity();
    const Entity grandchild = world.CreateEntity();
    world.SetParent(outer, root);
    world.SetParent(root, child);
    world.SetParent(child, grandchild);
    // Switched off so that the active child copy checked below proves a reset, not a copied state.
    world.SetEntityActive(child, false, true);
    world.AddComponent<Position>(root, {1, 2, 3});
    world.AddComponent<Velocity>(root);
    world.SetComponentActive<Velocity>(root, false);
    world.SetTag(root, "Crate");
    world.AddComponent<Tagged>(grandchild, {42});

    // The copy takes two steps: this call makes the root's copy, and DuplicateChildren then hangs
    // copies of the descendants under it.
    const Entity copy = world.DuplicateEntity(root);
    world.DuplicateChildren(root, copy);

    EXPECT_EQ(world.Entities().GetParent(copy), NoEntity);  // not linked to the source's parent
    EXPECT_EQ(world.GetComponent<Position>(copy).y, 2);
    EXPECT_EQ(world.GetTagName(copy), "Crate");
    EXPECT_EQ(world.Entities().tags[copy], world.Entities().tags[root]);
    EXPECT_EQ(world.Entities().presentSignatures[copy], world.Entities().presentSignatures[root]);
    // Velocity is present in the copy but still disabled, as in the source: present is {0, 1},
    // active only {0}. This keeps the copy out of the moving system.
    EXPECT_EQ(world.Entities().activeSignatures[copy], SignatureOf({0}));
    EXPECT_FALSE(moving->mEntities.contains(copy));

    const auto& copiedChildren = world.Entities().GetChildren(copy);
    ASSERT_EQ(copiedChildren.size(), 1u);
    const Entity childCopy = copiedChildren[0];
    EXPECT_EQ(copy, 4u);
    EXPECT_EQ(childCopy, 5u);  // depth first, parent before children
    const Entity grandchildCopy = world.Entities().GetChildren(childCopy).at(0);
    EXPECT_EQ(grandchildCopy, 6u);
    EXPECT_TRUE(world.Entities().IsActive(childCopy));
    EXPECT_TRUE(world.Entities().IsActive(grandchildCopy));
    EXPECT_EQ(world.GetComponent<Tagged>(grandchildCopy).value, 42);
    EXPECT_TRUE(tagged->mEntities.contains(grandchildCopy));
}

TEST_F(WorldTest, GetSystemFindsRegisteredSystemsOnly) {
    EXPECT_EQ(world.GetSystem<GameplaySys>(), moving);
    EXPECT_EQ(world.GetSystem<GameplaySys>(), world.GetSystem<GameplaySys>());
    // FrameSys is not registered in SetUp, and the lookup answers with null instead of creating
    // it.
    EXPECT_EQ(world.GetSystem<FrameSys>(), nullptr);
}

TEST_F(WorldTest, AddComponentByNameUsesTheAcceptingArray) {
    const Entity e = world.CreateEntity();
    // A default-constructed rapidjson Value is null, so the record supplies no field values.
    const rapidjson::Value record;
    // The name is compared with case: the type is called Tagged, but its array accepts only the
    // lower-case spelling. A refused name leaves the entity's words empty.
    EXPECT_FALSE(world.AddComponentByName(e, "Tagged", record));
    EXPECT_TRUE(world.Entities().presentSignatures[e].none());
    EXPECT_TRUE(world.AddComponentByName(e, "tagged", record));
    EXPECT_TRUE(world.Entities().activeSignatures[e].test(2));
    EXPECT_TRUE(tagged->mEntities.contains(e));
}

// These numbers are also the bit positions in the signatures, so reordering the registration would
// silently change what {0, 1} and {2} mean in the other tests.
TEST_F(WorldTest, ComponentTypesAreTheRegistrationOrder) {
    EXPECT_EQ(world.GetComponentType<Position>(), 0);
    EXPECT_EQ(world.GetComponentType<Resource>(), 3);
    EXPECT_EQ(world.Components().nextComponentType, 4);
}

TEST_F(WorldTest, CreateEntitiesWithIdsTakesExactlyThemAndFreesTheRestInAscendingOrder) {
    // A rotated free queue beforehand: the created ids and the free order do not depend on it.
    for (int i = 0; i < 3; ++i)
        world.CreateEntity();
    // Leaves the free queue as 3 to 4999, then 1, 0, 2. Had this order survived the next call,
    // CreateEntity would return 3 first instead of 0.
    for (Entity id : {1ull, 0ull, 2ull})
        world.DestroyEntity(id);
    // The list is unsorted and names 2 twice. The duplicate counts once, so three entities are
    // created and the free count drops by 3, not 4.
    ASSERT_TRUE(world.CreateEntitiesWithIds(std::vector<Entity>{7, 2, 4999, 2}));
    EXPECT_EQ(Live(), (std::vector<Entity>{2, 7, 4999}));
    EXPECT_TRUE(world.Entities().IsActive(7));
    EXPECT_FALSE(world.Entities().IsActive(0));
    EXPECT_EQ(world.Entities().FreeCount(), MaxEntities - 3);
    EXPECT_EQ(world.CreateEntity(), 0u);
    EXPECT_EQ(world.CreateEntity(), 1u);
    // Id 2 is taken, so the ascending order skips from 1 to 3.
    EXPECT_EQ(world.CreateEntity(), 3u);
    EXPECT_TRUE(world.AddComponent<Position>(4999));

    // Refused: entities are alive, or an id is out of range. Nothing changes either way.
    const std::vector<Entity> before = Live();
    // Id 5 is free, yet the call is refused because it needs a world without live entities.
    EXPECT_FALSE(world.CreateEntitiesWithIds(std::vector<Entity>{5}));
    EXPECT_EQ(Live(), before);
    world.DestroyAllEntities();
    // Id 4 alone would be accepted. One bad id refuses the whole list before anything is created,
    // as the empty live list shows.
    EXPECT_FALSE(world.CreateEntitiesWithIds(std::vector<Entity>{4, MaxEntities}));
    EXPECT_TRUE(Live().empty());
    EXPECT_EQ(world.CreateEntity(), 0u);
    world.DestroyAllEntities();

    // Every id: nothing is free until one is released.
    std::vector<Entity> all;
    // Compares before it decrements, so the body sees 4999 down to 0 and the loop ends without
    // stepping below zero.
    for (Entity id = MaxEntities; id-- > 0;)
        all.push_back(id);
    ASSERT_TRUE(world.CreateEntitiesWithIds(all));
    EXPECT_EQ(world.LiveEntities().front(), 0u);
    EXPECT_EQ(world.LiveEntities().back(), MaxEntities - 1);
    EXPECT_EQ(world.CreateEntity(), NoEntity);
    world.DestroyEntity(42);
    EXPECT_EQ(world.CreateEntity(), 42u);
}

TEST_F(WorldTest, SetActiveComponentsKeepsOnlyPresentComponentsAndUpdatesMembership) {
    const Entity e = world.CreateEntity();
    world.AddComponent<Position>(e);
    world.AddComponent<Velocity>(e);
    // Replaces the whole active word in one call, and membership follows at once: without bit 1
    // the entity leaves the moving system.
    world.SetActiveComponents(e, SignatureOf({0}));
    EXPECT_EQ(world.Entities().activeSignatures[e], SignatureOf({0}));
    EXPECT_FALSE(moving->mEntities.contains(e));
    world.SetActiveComponents(e, SignatureOf({0, 1, 2}));  // no Tagged component: bit 2 dropped
    EXPECT_EQ(world.Entities().activeSignatures[e], SignatureOf({0, 1}));
    EXPECT_TRUE(moving->mEntities.contains(e));
    EXPECT_FALSE(tagged->mEntities.contains(e));

    world.DestroyEntity(e);
    // If this were accepted, the dead id would enter the input system, which has no signature to
    // keep it out.
    world.SetActiveComponents(e, SignatureOf({0}));  // not alive: refused
    EXPECT_TRUE(world.Entities().activeSignatures[e].none());
    EXPECT_FALSE(input->mEntities.contains(e));
}

// Names get indices in order of first use: Known takes 0 through AddTag, Enemy takes 1 through the
// first SetTag and is reused by the second.
TEST_F(WorldTest, SetTagRegistersNewNamesAndGetTagNameRegistersNothing) {
    const Entity a = world.CreateEntity();
    const Entity b = world.CreateEntity();
    EXPECT_TRUE(world.AddTag("Known"));
    EXPECT_FALSE(world.AddTag("Known"));
    EXPECT_TRUE(world.SetTag(a, "Enemy"));
    EXPECT_TRUE(world.SetTag(b, "Enemy"));
    EXPECT_EQ(world.Entities().tags[a], 1u);
    EXPECT_EQ(world.Entities().tags[b], 1u);
    EXPECT_EQ(world.GetTagName(b), "Enemy");
    EXPECT_TRUE(world.SetTag(b, ""));
    EXPECT_EQ(world.Entities().tags[b], TagRegistry::Untagged);
    EXPECT_EQ(world.GetTagName(b), "");
    EXPECT_EQ(world.GetTagName(MaxEntities), "");
    // Still only Known and Enemy, so neither the lookups nor the repeated names added an entry.
    EXPECT_EQ(world.Tags().Names().size(), 2u);
    EXPECT_FALSE(world.SetTag(4321, "Enemy"));  // not alive

    // With every index in use a new name leaves the entity untagged.
    for (int i = world.Tags().NextIndex(); i < TagRegistry::Untagged; ++i)
        ASSERT_TRUE(world.AddTag("tag" + std::to_string(i)));
    testing::internal::CaptureStdout();
    // Indices 0 to 254 hold names and 255 is Untagged, so there is no room for another. The failed
    // call also takes away the entity's earlier tag, Enemy.
    EXPECT_FALSE(world.SetTag(a, "OneTooMany"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("all 255 tags are in use"), std::string::npos);
    EXPECT_EQ(world.Entities().tags[a], TagRegistry::Untagged);
    // A full registry refuses only new names; known ones can still be assigned.
    EXPECT_TRUE(world.SetTag(a, "Known"));
    EXPECT_EQ(world.Entities().tags[a], 0u);
}

namespace {
struct NeverRegistered {
    int value = 5;
};
}  // namespace
BK_TYPE_NAME(NeverRegistered)

// Ids and types from scripts, boards and files are checked in every build type, not only by
// debug assertions: a missing component or an unregistered type is reported and changes nothing.
TEST_F(WorldTest, MissingComponentsAndUnregisteredTypesAreReportedAndChangeNothing) {
    const Entity e = world.CreateEntity();
    world.AddComponent<Position>(e, Position{4, 5, 6});

    // gtest allows one stdout capture at a time, so each block ends its capture before the next
    // begins.
    testing::internal::CaptureStdout();
    Velocity& standIn = world.GetComponent<Velocity>(e);
    EXPECT_EQ(standIn.x, 1.0f) << "a default component stands in";
    standIn.x = 99.0f;
    // The second lookup must yield the default 1 again, not 99. Otherwise a write meant for one
    // entity would show up in later failed lookups.
    EXPECT_EQ(world.GetComponent<Velocity>(e).x, 1.0f) << "what was written to the stand-in is not kept";
    EXPECT_EQ(world.GetComponent<Velocity>(MaxEntities + 7).y, 2.0f) << "an id past the tables";
    const std::string missing = testing::internal::GetCapturedStdout();
    EXPECT_NE(missing.find("GetComponent: entity " + std::to_string(e) + " has no TestTypes::Velocity"),
              std::string::npos)
        << missing;
    EXPECT_FALSE(world.HasComponent<Velocity>(e));
    EXPECT_EQ(world.GetComponent<Position>(e).z, 6.0f);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(world.AddComponent<NeverRegistered>(e));
    EXPECT_FALSE(world.HasComponent<NeverRegistered>(e));
    EXPECT_FALSE(world.IsComponentActive<NeverRegistered>(e));
    // This call and the removal return nothing, so their lack of effect is judged by the present
    // word at the end, still {0}.
    world.SetComponentActive<NeverRegistered>(e, true);
    world.RemoveComponent<NeverRegistered>(e);
    EXPECT_EQ(world.GetComponent<NeverRegistered>(e).value, 5);
    EXPECT_FALSE(world.TryGetComponent<NeverRegistered>(e).second);
    const std::string unregistered = testing::internal::GetCapturedStdout();
    EXPECT_NE(unregistered.find("Component type NeverRegistered was never registered"), std::string::npos)
        << unregistered;
    EXPECT_EQ(world.Entities().presentSignatures[e], SignatureOf({0})) << "the entity's words are untouched";
}

// Lookups read per-world tables: a type another world registered, with components there, is
// still unknown to a world that never registered it.
TEST_F(WorldTest, ATypeRegisteredInAnotherWorldStaysUnregisteredHere) {
    World other;
    other.RegisterComponent<NeverRegistered>();
    const Entity there = other.CreateEntity();
    other.AddComponent<NeverRegistered>(there, NeverRegistered{8});
    const Entity here = world.CreateEntity();
    // Both worlds must use the same id for the test to mean anything: a lookup through shared
    // tables would then find the other world's component with value 8.
    ASSERT_EQ(here, there);

    testing::internal::CaptureStdout();
    EXPECT_FALSE(world.HasComponent<NeverRegistered>(here));
    EXPECT_FALSE(world.TryGetComponent<NeverRegistered>(here).second);
    EXPECT_EQ(world.GetComponent<NeverRegistered>(here).value, 5);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("Component type NeverRegistered was never registered"), std::string::npos) << output;
    EXPECT_EQ(other.GetComponent<NeverRegistered>(there).value, 8);
}
