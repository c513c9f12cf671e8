// The particle simulation on a clock the test drives: continuous and burst spawning, the pool's
// limit, preview outside play, play, pause, unpause and stop, the three spawn shapes, world and
// local space, prewarm, sprite-sheet frames, settings that would divide by zero, and a seeded
// run that repeats exactly.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "components/Components.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "gameplay/ParticleUpdateSystem.h"

using namespace BK::Component;
using BK::Math::Mat4;
using BK::Math::Vec3;
using BK::System::ParticleUpdateSystem;

namespace {

// The default step length in seconds. Sixty steps make one second, which the step counts in the
// tests below rely on.
constexpr float Step = 1.0f / 60.0f;

class ParticleUpdateSystemTest : public ::testing::Test {
protected:
    // Component types are registered first because the signature is built from them, and the
    // system has to exist before its signature is set. Seeding here gives each test the same
    // random sequence whatever ran before it.
    void SetUp() override {
        RegisterAllComponents(world);
        Signature signature;
        signature.set(world.GetComponentType<ObjectComponent>());
        signature.set(world.GetComponentType<TransformComponent>());
        signature.set(world.GetComponentType<ParticleEmitterComponent>());
        particles = world.RegisterSystem<ParticleUpdateSystem>();
        world.SetSystemSignature<ParticleUpdateSystem>(signature);
        world.InitSystems();
        SeedRandom(1);
    }
    // Pairs with InitSystems in SetUp. GoogleTest calls it even when a fatal assertion ended the
    // test body early.
    void TearDown() override { world.ExitSystems(); }

    // Adds the three components named in the signature, without which the system would not pick
    // the entity up. The world matrix is written directly because no system that would compute it
    // is registered here.
    Entity Emitter(const ParticleEmitterComponent& settings = {}, const Mat4& placement = Mat4(1.0f)) {
        const Entity e = world.CreateEntity();
        world.AddComponent(e, ObjectComponent{});
        TransformComponent transform;
        transform.worldMatrix = placement;
        world.AddComponent(e, transform);
        world.AddComponent(e, settings);
        return e;
    }
    // Returns a reference, so a test that holds on to it sees what later updates change.
    ParticleEmitterComponent& Of(Entity e) { return world.GetComponent<ParticleEmitterComponent>(e); }
    size_t Live(Entity e) { return Of(e).liveSlots.size(); }

    // Emitters meant to prewarm must exist before this call, because the prewarm test finds their
    // particles in place before any update has run.
    void Play() { EventBus::Publish(ScenePlayEvent{}); }
    // A step of 0 seconds spawns a particle without ageing it, which the tests that call
    // UpdateParticle directly use to get a fresh one.
    void Steps(int n, float dt = Step) {
        for (int i = 0; i < n; ++i)
            particles->Update(dt);
    }

    // Every slot is either free or live, once, and the map points into the live list.
    void ExpectPoolConsistent(Entity e) {
        ParticleEmitterComponent& p = Of(e);
        // The sum alone is not enough: one slot lost and another held twice would still add up to
        // the pool size. The count per slot below catches that, as the lost one gives 0 and the
        // doubled one 2.
        EXPECT_EQ(p.liveSlots.size() + p.freeSlots.size(), ParticleEmitterComponent::MaxParticles);
        EXPECT_EQ(p.slotToLive.size(), p.liveSlots.size());
        std::vector<int> seen(ParticleEmitterComponent::MaxParticles, 0);
        for (size_t i = 0; i < p.liveSlots.size(); ++i) {
            ++seen[p.liveSlots[i]];
            EXPECT_EQ(p.slotToLive.at(p.liveSlots[i]), i);
        }
        for (uint16_t slot : p.freeSlots)
            ++seen[slot];
        for (int count : seen)
            ASSERT_EQ(count, 1);
    }

    BKCS::World world;
    std::shared_ptr<ParticleUpdateSystem> particles;
};

TEST_F(ParticleUpdateSystemTest, RandomDrawsFollowTheCRuntimeFormulaAndRepeatWithTheSeed) {
    // The C runtime's first three values after srand(1).
    const int expected[3] = {41, 18467, 6334};
    // The range is as wide as the largest draw, so scaling leaves the draw unchanged: 41 comes
    // back as 41.0. The sequence starts at its first value because SetUp seeded with 1.
    const float unit[2] = {0.0f, 32767.0f};
    for (int value : expected)
        EXPECT_FLOAT_EQ(RandomRange(unit), static_cast<float>(value));

    auto run = [&] {
        // Seeding inside the lambda starts both runs at the same point of the sequence, whatever
        // was drawn before.
        SeedRandom(1234);
        ParticleEmitterComponent settings;
        settings.shape = 2;
        settings.startSpeedMin = 0.5f;
        settings.startSpeedMax = 3.0f;
        // With an interval of 0 the emitter spawns one particle on each step, so 30 steps give the
        // 30 positions checked below.
        settings.spawnRate = 0.0f;
        const Entity e = Emitter(settings);
        Play();
        Steps(30);
        std::vector<Vec3> positions;
        for (uint16_t slot : Of(e).liveSlots)
            positions.push_back(Of(e).positions[slot]);
        // The emitter must be gone before the second run. Otherwise it would go on drawing from
        // the same sequence and shift the values the new emitter gets.
        world.DestroyEntity(e);
        return positions;
    };
    const std::vector<Vec3> first = run();
    ASSERT_EQ(first.size(), 30u);
    // The floats are compared exactly, without a tolerance, because the same seed has to repeat
    // the run to the last bit.
    EXPECT_EQ(run(), first);
}

TEST_F(ParticleUpdateSystemTest, ContinuousEmitterSpawnsOnePerIntervalUpToItsCount) {
    ParticleEmitterComponent settings;  // spawn rate 0.1, count 100
    // The test runs for 1261 steps at most, about 21 seconds, so no particle dies and the live
    // count equals the number spawned.
    settings.lifetimeMin = settings.lifetimeMax = 1000.0f;
    const Entity defaults = Emitter(settings);
    settings.spawnRate = 0.001f;  // shorter than a step: still one a step
    settings.count = 7;
    const Entity fast = Emitter(settings);
    Play();
    Steps(1);
    EXPECT_EQ(Live(defaults), 1u);
    EXPECT_EQ(Live(fast), 1u);
    Steps(5);
    EXPECT_EQ(Live(fast), 6u);
    Steps(54);  // one second: one every sixth step (the seventh where the float timer stays above 0)
    // An interval of 0.1 s is six steps. Spawning at steps 1, 7, 13 and so on gives 10 within 60
    // steps; every seventh step, at 1, 8, 15 up to 57, gives 9.
    EXPECT_GE(Live(defaults), 9u);
    EXPECT_LE(Live(defaults), 10u);
    EXPECT_EQ(Live(fast), 7u);
    // Even at one spawn in seven steps, 1260 steps would yield 180 particles, so it is the count
    // of 100 that stops the emitter.
    Steps(1200);
    EXPECT_EQ(Live(defaults), 100u);
    EXPECT_EQ(Live(fast), 7u);
    ExpectPoolConsistent(defaults);
    ExpectPoolConsistent(fast);
}

TEST_F(ParticleUpdateSystemTest, CountsAboveThePoolStopAtThePoolAndBurstsThatCannotFitWait) {
    ParticleEmitterComponent settings;
    // More than the 500 slots of the pool. The 700 steps below, at one spawn a step, would pass
    // both numbers, so the result shows which limit holds.
    settings.count = 600;  // as a file may hold
    settings.spawnRate = 0.0f;
    settings.lifetimeMin = settings.lifetimeMax = 1000.0f;
    const Entity continuous = Emitter(settings);
    // A burst needs room for its whole count at once. 600 never fit into 500 free slots, so
    // nothing spawns, not even a part of the burst.
    settings.burstMode = true;
    const Entity burst = Emitter(settings);
    Play();
    Steps(700);
    EXPECT_EQ(Live(continuous), 500u);
    EXPECT_EQ(Live(burst), 0u);
    ExpectPoolConsistent(continuous);
    ExpectPoolConsistent(burst);
}

TEST_F(ParticleUpdateSystemTest, BurstsFireTheirCyclesAndTheEmitterGoesAfterTheLast) {
    ParticleEmitterComponent settings;
    settings.burstMode = true;
    settings.burstCycles = 3;
    settings.count = 50;
    settings.spawnRate = 0.5f;
    // Shorter than the 0.5 s between bursts, so each burst has died out before the next one and
    // every rise in the live count is a full 50.
    settings.lifetimeMin = settings.lifetimeMax = 0.2f;
    settings.destroyOnBurst = true;
    const Entity e = Emitter(settings);
    Play();
    int spawned = 0;
    size_t previous = 0;
    std::vector<int> burstSteps;
    // 150 steps are 2.5 seconds. The last burst is due at about 1 second and its particles live
    // 0.2 seconds more, so the bound only ends the loop if the emitter fails to go.
    for (int step = 0; step < 150 && world.IsAlive(e); ++step) {
        particles->Update(Step);
        // Checked again after the update, because Live reads the component and the entity must
        // still be alive for that.
        if (!world.IsAlive(e))
            break;
        if (Live(e) > previous) {
            spawned += static_cast<int>(Live(e) - previous);
            burstSteps.push_back(step);
        }
        previous = Live(e);
        // Stands for the end of the frame, where queued entities are really destroyed. Without it
        // the emitter would stay alive after its last burst.
        world.DestroyQueuedEntities();
    }
    EXPECT_EQ(spawned, 150);
    ASSERT_EQ(burstSteps.size(), 3u);
    EXPECT_EQ(burstSteps[0], 0);
    // 0.5 s is 30 steps, but a timer that sums 1/60 in floats may cross the mark one step early or
    // late.
    EXPECT_NEAR(burstSteps[1], 30, 1);
    EXPECT_NEAR(burstSteps[2], 60, 1);
    EXPECT_FALSE(world.IsAlive(e));
}

TEST_F(ParticleUpdateSystemTest, OutsidePlayOnlyThePreviewRunsAndABurstFiresOnceWithoutCountingDown) {
    ParticleEmitterComponent settings;
    settings.burstMode = true;
    settings.burstCycles = 3;
    settings.count = 10;
    // The particles outlast the whole test, so a second burst would show as 20 live ones. At the
    // default interval of 0.1 s, 200 steps leave time for all three cycles.
    settings.lifetimeMin = settings.lifetimeMax = 100.0f;
    const Entity previewed = Emitter(settings);
    const Entity other = Emitter(settings);
    // No preview emitter is set yet, so neither emitter may run.
    Steps(10);
    EXPECT_EQ(Live(previewed), 0u);
    particles->SetPreviewEmitter(previewed);
    Steps(200);
    EXPECT_EQ(Live(previewed), 10u);
    // The cycles are a setting of the scene, and previewing must not use them up before play
    // starts.
    EXPECT_EQ(Of(previewed).burstCycles, 3);
    EXPECT_EQ(Live(other), 0u);

    world.DestroyEntity(previewed);
    // The system drops the dead preview entity during an update, so one step has to pass before
    // the check.
    Steps(1);
    EXPECT_EQ(particles->previewEntity, NoEntity);
}

TEST_F(ParticleUpdateSystemTest, PauseFreezesTheParticlesUnpauseResumesThemAndStopEmpties) {
    ParticleEmitterComponent settings;
    settings.spawnRate = 0.0f;
    settings.lifetimeMin = settings.lifetimeMax = 100.0f;
    const Entity e = Emitter(settings);
    Play();
    Steps(5);
    EXPECT_EQ(Live(e), 5u);
    // A copy, not a reference: the positions from before the pause are needed to compare with
    // those after it.
    const ParticleEmitterComponent before = *world.TryGetComponent<ParticleEmitterComponent>(e).first;
    EventBus::Publish(ScenePauseEvent{});
    Steps(5);
    EXPECT_EQ(Live(e), 5u) << "paused particles stay";
    const ParticleEmitterComponent& paused = *world.TryGetComponent<ParticleEmitterComponent>(e).first;
    for (const uint16_t slot : paused.liveSlots)
        EXPECT_EQ(paused.positions[slot], before.positions[slot]) << "and do not move";
    EventBus::Publish(SceneUnpauseEvent{});
    // Three steps add exactly three particles, 5 + 3 = 8, so the paused time is not made up for.
    Steps(3);
    EXPECT_EQ(Live(e), 8u);
    EventBus::Publish(SceneStopEvent{});
    // No step lies between the stop event and this check: the pool is emptied by the event itself.
    EXPECT_EQ(Live(e), 0u);
    EXPECT_FALSE(particles->playing);
    ExpectPoolConsistent(e);
}

TEST_F(ParticleUpdateSystemTest, InactiveEmittersDoNotRun) {
    const Entity e = Emitter();
    world.SetEntityActive(e, false);
    Play();
    Steps(30);
    EXPECT_EQ(Live(e), 0u);
}

TEST_F(ParticleUpdateSystemTest, CylinderSpawnsOnACircleAboutTheAxisScaledByItsTilt) {
    ParticleEmitterComponent settings;
    settings.shape = 1;
    // An equal minimum and maximum take the random choice out of the radius, so the distance can
    // be checked against one value.
    settings.startRadiusMin = settings.startRadiusMax = 2.0f;
    settings.spawnRate = 0.0f;
    settings.lifetimeMin = settings.lifetimeMax = 100.0f;
    const Vec3 origin(1, 2, 3);
    const Entity upright = Emitter(settings, glm::translate(Mat4(1.0f), origin));
    // The z axis tilted 45 degrees towards y.
    const Entity tilted = Emitter(settings, glm::rotate(Mat4(1.0f), glm::radians(-45.0f), Vec3(1, 0, 0)));
    Play();
    Steps(20);
    for (uint16_t slot : Of(upright).liveSlots) {
        // localPositions holds the offset from the emitter. The emitter stands at (1, 2, 3), so a
        // length of 2 holds only if that position is not included.
        const Vec3 offset = Of(upright).localPositions[slot];
        EXPECT_NEAR(offset.z, 0.0f, 1e-5f);
        EXPECT_NEAR(glm::length(offset), 2.0f, 1e-4f);
    }
    // The tilt of 45 degrees scales the circle by the cosine, 0.7071, so the radius of 2 becomes
    // about 1.414.
    for (uint16_t slot : Of(tilted).liveSlots)
        EXPECT_NEAR(glm::length(Of(tilted).localPositions[slot]), 2.0f * 0.70710678f, 1e-4f);
}

TEST_F(ParticleUpdateSystemTest, SphereSpawnStartsAtTheEmitterPlusItsOffset) {
    ParticleEmitterComponent settings;
    settings.shape = 2;
    settings.startRadiusMin = 1.0f;
    settings.startRadiusMax = 2.0f;
    settings.spawnRate = 0.0f;
    // Without speed the particles stay where they spawned, so position and spawn offset can still
    // be compared after 20 steps.
    settings.startSpeedMin = settings.startSpeedMax = settings.endSpeedMin = settings.endSpeedMax = 0.0f;
    settings.lifetimeMin = settings.lifetimeMax = 100.0f;
    const Vec3 origin(5, 0, 0);
    const Entity e = Emitter(settings, glm::translate(Mat4(1.0f), origin));
    Play();
    Steps(20);
    for (uint16_t slot : Of(e).liveSlots) {
        const Vec3 offset = Of(e).localPositions[slot];
        EXPECT_GE(glm::length(offset), 1.0f - 1e-5f);
        EXPECT_LE(glm::length(offset), 2.0f + 1e-5f);
        EXPECT_NEAR(glm::distance(Of(e).positions[slot], origin + offset), 0.0f, 1e-5f);
    }
}

TEST_F(ParticleUpdateSystemTest, WorldParticlesStayWhereTheyAreAndLocalOnesFollowTheEmitter) {
    ParticleEmitterComponent settings;
    // With every speed at 0, only the emitter's own movement can change a particle's position.
    settings.startSpeedMin = settings.startSpeedMax = settings.endSpeedMin = settings.endSpeedMax = 0.0f;
    settings.lifetimeMin = settings.lifetimeMax = 100.0f;
    const Entity inWorld = Emitter(settings);
    settings.localSimulationSpace = true;
    const Entity local = Emitter(settings);
    Play();
    Steps(1);
    const Mat4 moved = glm::translate(Mat4(1.0f), Vec3(0, 4, 0));
    world.GetComponent<TransformComponent>(inWorld).worldMatrix = moved;
    world.GetComponent<TransformComponent>(local).worldMatrix = moved;
    // At the default interval of 0.1 s this second step spawns nothing, so liveSlots[0] below is
    // the particle from before the move.
    Steps(1);
    EXPECT_EQ(Of(inWorld).positions[Of(inWorld).liveSlots[0]], Vec3(0.0f));
    EXPECT_EQ(Of(local).positions[Of(local).liveSlots[0]], Vec3(0, 4, 0));
}

TEST_F(ParticleUpdateSystemTest, MotionColourScaleAndRotationFollowTheirRates) {
    ParticleEmitterComponent settings;
    settings.startSpeedMin = settings.startSpeedMax = 2.0f;
    settings.endSpeedMin = settings.endSpeedMax = 4.0f;
    settings.startColorMin = settings.startColorMax = {1, 0, 0, 1};
    settings.endColorMin = settings.endColorMax = {0, 0, 1, 0};
    settings.endScaleMin = settings.endScaleMax = Vec3(3.0f);
    settings.angularVelocityMin = settings.angularVelocityMax = 90.0f;
    settings.lifetimeMin = settings.lifetimeMax = 2.0f;
    const Entity e = Emitter(settings);  // the identity's axis: straight along z
    Play();
    Steps(1, 0.0f);
    ParticleEmitterComponent& p = Of(e);
    const uint16_t slot = p.liveSlots[0];
    // Called directly to age just this particle by 1 second of its 2, without spawning. Halfway,
    // speed goes from 2 to 3, red from 1 to 0.5 and scale from 1 to 2, while 90 degrees a second
    // gives a rotation of 90.
    particles->UpdateParticle(p, world.GetComponent<TransformComponent>(e), slot, 1.0f);
    EXPECT_FLOAT_EQ(p.speeds[slot], 3.0f);
    // The order inside the update matters: the speed is changed first, then the particle moves 3
    // units in the second. Moving first would give 2.
    EXPECT_NEAR(p.positions[slot].z, 3.0f, 1e-5f);  // moved at the new speed
    EXPECT_FLOAT_EQ(p.colors[slot].red, 0.5f);
    EXPECT_FLOAT_EQ(p.colors[slot].blue, 0.5f);
    EXPECT_FLOAT_EQ(p.scales[slot].y, 2.0f);
    EXPECT_FLOAT_EQ(p.rotations[slot], 90.0f);
    EXPECT_FLOAT_EQ(p.lifetimes[slot], 1.0f);
}

TEST_F(ParticleUpdateSystemTest, PrewarmSpreadsParticlesEvenlyOverTheirLives) {
    ParticleEmitterComponent settings;
    settings.prewarm = true;
    settings.lifetimeMin = settings.lifetimeMax = 2.0f;
    // One lifetime of 2 s holds 2 / 0.1 = 20 spawns, which is below the count of 100.
    const Entity e = Emitter(settings);  // spawn rate 0.1, count 100: 20 particles
    Play();
    ParticleEmitterComponent& p = Of(e);
    ASSERT_EQ(p.liveSlots.size(), 20u);
    // Both ends are included, hence the division by 19: the first particle has its full 2 seconds
    // left, the second about 1.895 and the last 0.
    for (size_t i = 0; i < 20; ++i)
        EXPECT_NEAR(p.lifetimes[p.liveSlots[i]], 2.0f * (1.0f - static_cast<float>(i) / 19.0f), 1e-5f);
    // The particle with 0 seconds left dies in this step while a new one spawns, so the total
    // stays at 20.
    Steps(1);
    EXPECT_EQ(p.liveSlots.size(), 19u + 1u);  // the oldest died, one new one spawned
    ExpectPoolConsistent(e);
}

TEST_F(ParticleUpdateSystemTest, SheetFramesStepRowByRowAndWrapBackToTheFirstRow) {
    ParticleEmitterComponent settings;
    settings.xFrames = 4;
    settings.yFrames = 2;
    settings.lifetimeMin = settings.lifetimeMax = 1.0f;
    const Entity e = Emitter(settings);
    Play();
    Steps(1, 0.0f);
    ParticleEmitterComponent& p = Of(e);
    const uint16_t slot = p.liveSlots[0];
    const TransformComponent& transform = world.GetComponent<TransformComponent>(e);
    // 4 x 2 = 8 frames share a lifetime of 1 second, so each lasts 0.125 s. That is exact in
    // binary, so rounding cannot hold a frame back in the steps below.
    EXPECT_FLOAT_EQ(p.frameDurations[slot], 0.125f);
    // x is the column and y the row. A new particle shows (0, 0), so the first update already
    // gives (1, 0) and the eighth wraps round to (0, 0).
    const BK::Math::Vec2 expected[8] = {{1, 0}, {2, 0}, {3, 0}, {0, 1}, {1, 1}, {2, 1}, {3, 1}, {0, 0}};
    for (const auto& frame : expected) {
        particles->UpdateParticle(p, transform, slot, 0.125f);
        EXPECT_EQ(p.frames[slot], frame);
    }
    // A step of three frames' length moves three frames on.
    particles->UpdateParticle(p, transform, slot, 0.375f);
    // The loop ended on (0, 0), and 0.375 / 0.125 = 3 frames lead to (3, 0). A step that moved one
    // frame at most would stop at (1, 0).
    EXPECT_EQ(p.frames[slot], BK::Math::Vec2(3, 0));
}

TEST_F(ParticleUpdateSystemTest, ZeroLifetimeSpawnRateAndFrameCountsGiveFiniteParticles) {
    ParticleEmitterComponent settings;
    settings.prewarm = true;
    settings.spawnRate = 0.0f;
    settings.lifetimeMin = settings.lifetimeMax = 0.0f;
    // Zero and negative frame counts must not reach a division. The frame is expected to stay at
    // (0, 0).
    settings.xFrames = 0;
    settings.yFrames = -3;
    // End values that differ from the start give scale and colour a distance to cover, which a
    // lifetime of 0 would otherwise turn into an infinite rate.
    settings.endScaleMin = settings.endScaleMax = Vec3(2.0f);
    settings.endColorMin = settings.endColorMax = {0, 0, 0, 0};
    const Entity zeroLife = Emitter(settings);
    settings.lifetimeMin = settings.lifetimeMax = 5.0f;
    const Entity zeroRate = Emitter(settings);
    Play();
    // No lifetime: nothing fits one lifetime, so nothing is prewarmed.
    EXPECT_EQ(Live(zeroLife), 0u);
    // No spawn interval: as many as the count allows.
    EXPECT_EQ(Live(zeroRate), 100u);
    Steps(3);
    for (Entity e : {zeroLife, zeroRate}) {
        const ParticleEmitterComponent& p = Of(e);
        for (uint16_t slot : p.liveSlots) {
            EXPECT_TRUE(std::isfinite(p.scales[slot].x));
            EXPECT_TRUE(std::isfinite(p.colors[slot].red));
            EXPECT_TRUE(std::isfinite(p.speeds[slot]));
            EXPECT_TRUE(std::isfinite(p.frames[slot].x) && std::isfinite(p.frames[slot].y));
            EXPECT_EQ(p.frames[slot], BK::Math::Vec2(0, 0));
        }
        ExpectPoolConsistent(e);
    }
    // A particle without life dies at its first update.
    EXPECT_EQ(Live(zeroLife), 0u);
}

}  // namespace
