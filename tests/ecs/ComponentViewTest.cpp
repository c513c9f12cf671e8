// Views and lookups: which members a walk visits, in which order, with which components, as
// membership, slots and components change between walks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>
#include <vector>

#include "TestTypes.h"
#include "ecs/World.h"

using namespace BKCS;
using namespace TestTypes;

namespace {
struct Unregistered {
    int value = 0;
};
}  // namespace

namespace {

using Visit = std::tuple<Entity, Position*, Velocity*>;

// What a loop over the members with lookups through the world finds.
std::vector<Visit> LookedUp(World& world, const EntitySet& members) {
    std::vector<Visit> visits;
    for (Entity e : members) {
        auto [position, hasPosition] = world.TryGetComponent<Position>(e);
        auto [velocity, hasVelocity] = world.TryGetComponent<Velocity>(e);
        if (hasPosition && hasVelocity)
            visits.emplace_back(e, position, velocity);
    }
    return visits;
}

std::vector<Visit> Walked(World& world, const EntitySet& members) {
    std::vector<Visit> visits;
    world.View<Position, Velocity>(members).Each(
        [&visits](Entity e, Position& position, Velocity& velocity) { visits.emplace_back(e, &position, &velocity); });
    return visits;
}

class ComponentViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestComponents(world);
        everyone = world.RegisterSystem<InputSys>();  // no signature: members may lack components
        moving = world.RegisterSystem<GameplaySys>();
        world.SetSystemSignature<GameplaySys>(SignatureOf({0, 1}));  // Position, Velocity
    }

    // Both walks agree, for the members by signature and for members that may lack components.
    void ExpectWalksMatchLookups(const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(Walked(world, moving->mEntities), LookedUp(world, moving->mEntities));
        EXPECT_EQ(Walked(world, everyone->mEntities), LookedUp(world, everyone->mEntities));
    }

    World world;
    std::shared_ptr<InputSys> everyone;
    std::shared_ptr<GameplaySys> moving;
};

// Layouts of the stores: components given in id order (stretches of consecutive slots across
// words), in reverse and shuffled order (no stretches), to every other entity, to every
// entity but a few; then rounds of removals (the last slot moves into the gap), additions,
// disabled components, destroyed and new entities between walks.
TEST_F(ComponentViewTest, WalkVisitsTheMembersWithEveryComponentInIdOrder) {
    struct Layout {
        const char* name;
        int entities;
        int order;  // 0 ascending, 1 descending, 2 shuffled
        int skipEvery;
    };
    const Layout layouts[] = {
        {"all in order", static_cast<int>(MaxEntities), 0, 0},
        {"in order, every 97th without velocity", 3000, 0, 97},
        {"reversed", 700, 1, 0},
        {"shuffled", 700, 2, 0},
        {"every other", 700, 0, 2},
    };
    for (const Layout& layout : layouts) {
        SCOPED_TRACE(layout.name);
        world.DestroyAllEntities();
        std::vector<Entity> ids;
        for (int i = 0; i < layout.entities; ++i) {
            ids.push_back(world.CreateEntity());
            world.AddComponent<Position>(ids.back());
        }
        std::mt19937 random(17);
        std::vector<Entity> order = ids;
        if (layout.order == 1)
            std::reverse(order.begin(), order.end());
        if (layout.order == 2)
            std::shuffle(order.begin(), order.end(), random);
        for (Entity e : order) {
            if (layout.skipEvery == 0 || e % layout.skipEvery != 0)
                world.AddComponent<Velocity>(e);
        }
        ExpectWalksMatchLookups("as laid out");

        auto pick = [&] { return ids[random() % ids.size()]; };
        for (int round = 0; round < 6; ++round) {
            for (int change = 0; change < 40; ++change) {
                const Entity e = pick();
                switch (random() % 5) {
                    case 0:
                        world.RemoveComponent<Velocity>(e);
                        break;
                    case 1:
                        world.AddComponent<Velocity>(e);
                        break;
                    case 2:
                        world.RemoveComponent<Position>(e);
                        break;
                    case 3:
                        world.SetComponentActive<Velocity>(e, random() % 2 == 0);
                        break;
                    default:
                        world.DestroyEntity(e);
                        const Entity made = world.CreateEntity();
                        world.AddComponent<Position>(made);
                        world.AddComponent<Velocity>(made);
                        std::replace(ids.begin(), ids.end(), e, made);
                }
            }
            ExpectWalksMatchLookups("after changes");
        }
    }
}

// A body of the kind that is walked as one loop over the stores: every member's update lands on
// its own components and no other, whatever the slots.
TEST_F(ComponentViewTest, UpdatesLandOnEachMembersOwnComponents) {
    std::vector<Entity> ids;
    for (int i = 0; i < 300; ++i) {
        ids.push_back(world.CreateEntity());
        world.AddComponent<Position>(ids.back(), Position{float(i), 0, 0});
        world.AddComponent<Velocity>(ids.back(), Velocity{1, float(i), 0});
    }
    // A removal moves the last slot into the gap; the entity added back goes last.
    world.RemoveComponent<Velocity>(40);
    world.RemoveComponent<Position>(90);
    world.AddComponent<Velocity>(40, Velocity{1, 40, 0});
    world.SetComponentActive<Position>(150, false);

    const float dt = 0.5f;
    world.View<Position, Velocity>(moving->mEntities).Each([dt](Position& position, const Velocity& velocity) {
        position.x += velocity.x * dt;
        position.y += velocity.y * dt;
        position.z += velocity.z * dt;
    });
    for (Entity e : ids) {
        auto [position, hasPosition] = world.TryGetComponent<Position>(e);
        if (!hasPosition)
            continue;
        const bool member = e != 90 && e != 150;
        EXPECT_EQ(position->x, float(e) + (member ? 0.5f : 0.0f)) << e;
        EXPECT_EQ(position->y, member ? float(e) * 0.5f : 0.0f) << e;
    }
}

TEST_F(ComponentViewTest, TypesTheWorldDoesNotKnowAreNeverFound) {
    const Entity e = world.CreateEntity();
    world.AddComponent<Position>(e);
    int visits = 0;
    world.View<Position, Unregistered>(everyone->mEntities).Each([&visits](Position&, Unregistered&) { ++visits; });
    EXPECT_EQ(visits, 0);
    world.View<Position>(everyone->mEntities).Each([&visits](Position&) { ++visits; });
    EXPECT_EQ(visits, 1);

    EXPECT_EQ(world.Lookup<Unregistered>().Find(e), nullptr);
    EXPECT_EQ(world.Lookup<Position>().Find(e), &world.GetComponent<Position>(e));
    EXPECT_FALSE(world.Lookup<Position>().Has(e + 1));
    EXPECT_FALSE(world.Lookup<Position>().Has(MaxEntities));
    EXPECT_FALSE(world.Lookup<Position>().Has(NoEntity));
}

}  // namespace
