// System registration: the four lists, their timing records, init and exit order, signatures.
#include <gtest/gtest.h>

#include "TestTypes.h"
#include "ecs/World.h"

using namespace BKCS;
using namespace TestTypes;

TEST(SystemManager, ListsRecordsAndInitOrderFollowTheLists) {
    World world;
    RegisterTestComponents(world);
    // Registration order differs from list order on purpose.
    world.RegisterSystem<FrameSys>();
    world.RegisterSystem<SceneSys>();
    world.RegisterSystem<GameplaySys>();
    world.RegisterSystem<InputSys>();
    world.RegisterSystem<GameplaySys2>();

    const SystemManager& systems = world.Systems();
    EXPECT_EQ(systems.List(SystemList::Input).size(), 1u);
    ASSERT_EQ(systems.List(SystemList::Gameplay).size(), 2u);
    // Timing records share the index of their system within its list, carry the qualified type
    // name and start at zero seconds.
    EXPECT_EQ(systems.Timings(SystemList::Gameplay)[0].name, "TestTypes::GameplaySys");
    EXPECT_EQ(systems.Timings(SystemList::Gameplay)[1].name, "TestTypes::GameplaySys2");
    EXPECT_EQ(systems.Timings(SystemList::Gameplay)[1].seconds, 0.0f);
    EXPECT_EQ(systems.Timings(SystemList::Frame).size(), 1u);
    world.RecordSystemTime(SystemList::Gameplay, 1, 0.25f);
    world.RecordSystemTime(SystemList::Gameplay, 2, 1.0f);  // no such system: ignored
    EXPECT_EQ(systems.Timings(SystemList::Gameplay)[1].seconds, 0.25f);
    EXPECT_EQ(systems.Timings(SystemList::Gameplay).size(), 2u);

    // The systems write to one shared log, so it is cleared before each phase to hold that phase's
    // calls alone.
    CallLog().clear();
    world.InitSystems();
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"init0", "init1", "init4", "init2", "init3"}));
    CallLog().clear();
    world.ExitSystems();
    // Exit runs in the same order as init, not in reverse.
    EXPECT_EQ(CallLog(), (std::vector<std::string>{"exit0", "exit1", "exit4", "exit2", "exit3"}));
}

TEST(SystemManager, FirstSignatureStaysAndSystemsSharingOneHaveTheSameMembers) {
    World world;
    RegisterTestComponents(world);
    auto a = world.RegisterSystem<GameplaySys>();
    auto b = world.RegisterSystem<GameplaySys2>();
    // The numbers are component indices: 0 is Position and 1 is Velocity, as registered by
    // RegisterTestComponents.
    world.SetSystemSignature<GameplaySys>(SignatureOf({0}));
    world.SetSystemSignature<GameplaySys>(SignatureOf({1}));  // ignored
    world.SetSystemSignature<GameplaySys2>(SignatureOf({0}));
    EXPECT_EQ(world.Systems().signatures.at("TestTypes::GameplaySys"), SignatureOf({0}));

    // Entities 0 and 2 get Position, 1 and 3 get Velocity. Had the second signature replaced the
    // first, system a would hold 1 and 3 instead.
    for (int i = 0; i < 4; ++i) {
        const Entity e = world.CreateEntity();
        if (i % 2 == 0)
            world.AddComponent<Position>(e);
        else
            world.AddComponent<Velocity>(e);
    }
    std::vector<Entity> membersA(a->mEntities.begin(), a->mEntities.end());
    std::vector<Entity> membersB(b->mEntities.begin(), b->mEntities.end());
    EXPECT_EQ(membersA, (std::vector<Entity>{0, 2}));
    EXPECT_EQ(membersA, membersB);
}

TEST(EntitySet, IteratesInAscendingOrder) {
    EntitySet set;
    // The ids are inserted out of order, and 63, 64 and 128 sit at multiples of 64 or just below,
    // where a set that packs its bits into words could go wrong.
    for (Entity e : {4999ull, 3ull, 64ull, 63ull, 0ull, 128ull})
        EXPECT_TRUE(set.insert(e));
    EXPECT_FALSE(set.insert(3));
    EXPECT_FALSE(set.insert(5000));
    EXPECT_EQ(std::vector<Entity>(set.begin(), set.end()), (std::vector<Entity>{0, 3, 63, 64, 128, 4999}));
    // The front is the smallest member, so erasing 0 makes it 3.
    EXPECT_EQ(set.front(), 0u);
    EXPECT_TRUE(set.erase(0));
    EXPECT_FALSE(set.erase(0));
    EXPECT_EQ(set.front(), 3u);
    // Six accepted ids less one erased leaves 5; the refused inserts and the repeated erase must
    // not change the count.
    EXPECT_EQ(set.size(), 5u);
}
