// The frame loop driven by a controllable clock: fixed-step counts, the steps each list gets in
// game and editor mode, single steps, time scale, focus resets, timing records, queued destruction.
#include <gtest/gtest.h>

#include "TestTypes.h"
#include "core/Clock.h"
#include "core/EngineConfig.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "engine/GameWindow.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "input/InputManager.h"
#include "managers/TimeManager.h"

using namespace TestTypes;
using BK::Manager::TimeManager;

namespace {

// Drives GameWindow::Update with time that moves only when a test says so. The fixture never calls
// Init: it puts a world, a time manager and an input manager into the engine by hand and registers
// four systems that record the step of each update. A test advances clockNow, runs a frame and
// reads the recorded steps. The clock source, the configuration and the scene state are global, so
// SetUp has to set them before a test relies on them.
int64_t clockNow = 0;
int64_t clockTick = 0;  // added on every reading
int64_t TestClock() {
    clockNow += clockTick;
    return clockNow;
}

// Frame list system that queues an entity for destruction while the frame runs.
struct QueueingSystem : BKCS::System {
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;
    Entity victim = NoEntity;
    bool aliveDuringFrame = false;
    void Init() override {}
    void Exit() override {}
    void Update(float) override {
        if (victim != NoEntity) {
            // Queueing only marks the entity: it must still be alive on the next line, while the
            // frame list is running.
            mWorld->QueueDestroy(victim);
            aliveDuringFrame = mWorld->IsAlive(victim);
        }
    }
};

}  // namespace

BK_TYPE_NAME(QueueingSystem)

class FrameLoop : public ::testing::Test {
protected:
    void SetUp() override {
        clockNow = 1'000'000'000;
        clockTick = 0;
        // The clock is replaced before the TimeManager is created, so the first frame's step
        // counts from the start value above and not from real time.
        BK::Clock::SetSource(&TestClock);
        // The configuration and the scene state outlive a test, so an earlier editor-mode test
        // would otherwise leak into this one.
        BK::EngineConfig() = {};
        BK::SceneState() = 0;
        engine.world = std::make_shared<BKCS::World>();
        engine.timeManager = std::make_shared<TimeManager>();
        engine.inputManager = std::make_shared<BK::Manager::InputManager>();
        // Turns the frame limiter off. With clockTick at 0 the clock stands still during Update,
        // so a wait for time to pass could not end.
        engine.timeManager->frameTime = 0.0f;
        input = engine.world->RegisterSystem<InputSys>();
        gameplay = engine.world->RegisterSystem<GameplaySys>();
        scene = engine.world->RegisterSystem<SceneSys>();
        frame = engine.world->RegisterSystem<FrameSys>();
    }
    void TearDown() override { BK::Clock::SetSource(nullptr); }

    // One frame whose measured step is `nanoseconds`.
    void Frame(int64_t nanoseconds) {
        clockNow += nanoseconds;
        engine.Update();
    }
    void ClearSteps() {
        input->steps.clear();
        gameplay->steps.clear();
        scene->steps.clear();
        frame->steps.clear();
    }

    BK::Engine::GameWindow engine;
    std::shared_ptr<InputSys> input;
    std::shared_ptr<GameplaySys> gameplay;
    std::shared_ptr<SceneSys> scene;
    std::shared_ptr<FrameSys> frame;
};

TEST_F(FrameLoop, FixedStepCountsFollowTheAccumulator) {
    struct Case {
        int64_t nanoseconds;
        std::size_t steps;
    };
    // 50 ms is three sixtieths on paper but gives 2 steps: a step runs only when the accumulator
    // exceeds FixedStep, and after two steps the remainder does not. For 100 ms and 1 s the float
    // remainders fall the other way and give 6 and 60. 10 ms is below one step.
    const Case cases[] = {{50'000'000, 2}, {100'000'000, 6}, {1'000'000'000, 60}, {10'000'000, 0}};
    for (const auto& c : cases) {
        // Drops the remainder of the previous case. The 50 ms case leaves nearly a whole step
        // behind, which would add to the next count.
        engine.timeManager->accumulator = 0.0f;
        ClearSteps();
        Frame(c.nanoseconds);
        EXPECT_EQ(gameplay->steps.size(), c.steps) << c.nanoseconds;
        EXPECT_EQ(scene->steps.size(), c.steps) << c.nanoseconds;
        EXPECT_EQ(input->steps.size(), c.steps) << c.nanoseconds;
        // The frame list runs once per frame, however many fixed steps came before it, even none.
        EXPECT_EQ(frame->steps.size(), 1u);
    }
}

TEST_F(FrameLoop, AStepOfExactlyOneFixedStepRunsNoneThenCarriesOver) {
    int64_t exact = 0;
    // Searches for a nanosecond count that converts to exactly FixedStep, because a value slightly
    // above it would run a step and hide the strict comparison. Neighbouring floats lie about 2 ns
    // apart here, so a range of 100 ns is ample. The loop ends at the first match.
    for (int64_t ns = 16'666'600; ns < 16'666'700 && !exact; ++ns) {
        if (BK::Clock::ToSeconds(ns) == TimeManager::FixedStep)
            exact = ns;
    }
    ASSERT_NE(exact, 0);
    Frame(exact);
    EXPECT_TRUE(gameplay->steps.empty());
    EXPECT_EQ(engine.timeManager->accumulator, TimeManager::FixedStep);
    // The carried step plus this one makes two, which exceeds FixedStep, so at least one step is
    // taken.
    Frame(exact);
    EXPECT_GE(gameplay->steps.size(), 1u);
}

TEST_F(FrameLoop, FirstFrameHandsTheInitialStepToTheFrameList) {
    Frame(20'000'000);
    ASSERT_EQ(frame->steps.size(), 1u);
    // The frame list gets the step known before this frame's own measurement, so a first frame of
    // 20 ms still hands out the initial value. The 0.02 appears from the second frame on.
    EXPECT_FLOAT_EQ(frame->steps[0], TimeManager::FixedStep);  // measured step before any frame
    EXPECT_FLOAT_EQ(input->steps.at(0), TimeManager::FixedStep);
    Frame(20'000'000);
    EXPECT_FLOAT_EQ(frame->steps[1], 0.02f);
}

TEST_F(FrameLoop, GameModeIgnoresSceneState) {
    // In editor mode this state would turn the gameplay steps into zeros.
    BK::SceneState() = 2;
    Frame(50'000'000);
    ASSERT_EQ(gameplay->steps.size(), 2u);
    EXPECT_FLOAT_EQ(gameplay->steps[0], TimeManager::FixedStep);
}

TEST_F(FrameLoop, EditorModeGivesTheGameplayListZeroWhileStoppedOrPaused) {
    BK::EngineConfig().EditorActive = true;
    // State 4 is left out because the loop changes it while running; the single-step test covers
    // it.
    for (int32_t state : {0, 1, 2, 3, 5}) {
        BK::SceneState() = state;
        ClearSteps();
        engine.timeManager->accumulator = 0.0f;
        // 20 ms from an empty accumulator is one fixed step with about 3.3 ms left, so each fixed
        // list holds one entry to compare.
        Frame(20'000'000);
        ASSERT_EQ(gameplay->steps.size(), 1u) << state;
        const float expected = (state == 0 || state == 2) ? 0.0f : TimeManager::FixedStep;
        EXPECT_EQ(gameplay->steps[0], expected) << state;
        EXPECT_EQ(scene->steps[0], TimeManager::FixedStep) << state;  // transforms stay live
    }
}

TEST_F(FrameLoop, ASingleStepRunsOneFixedStepThenPauses) {
    BK::EngineConfig().EditorActive = true;
    std::vector<int32_t> seenByOthers;
    int owner = 0;
    EventBus::Subscribe<SceneStepOutEvent>(&owner, [&](const SceneStepOutEvent*) {
        seenByOthers.push_back(BK::SceneState());
        return false;
    });
    BK::SceneState() = 4;
    Frame(40'000'000);  // two fixed steps
    EventBus::Unsubscribe(&owner);
    ASSERT_EQ(gameplay->steps.size(), 2u);
    EXPECT_EQ(gameplay->steps[0], TimeManager::FixedStep);
    // The second step still runs, but the state is already 2 by then, so the gameplay list gets
    // zero.
    EXPECT_EQ(gameplay->steps[1], 0.0f);
    EXPECT_EQ(BK::SceneState(), 2);
    // The event goes out while the state is still 4; the change to 2 comes after the listeners
    // have run.
    EXPECT_EQ(seenByOthers, std::vector<int32_t>{4});  // no engine handler here to set 5
}

TEST_F(FrameLoop, TimeScaleZeroStillRunsTheSteps) {
    // The scale applies to the step handed to the systems and not to the accumulator, so 50 ms
    // still counts as two steps.
    engine.timeManager->timeScale = 0.0f;
    Frame(50'000'000);
    ASSERT_EQ(gameplay->steps.size(), 2u);
    EXPECT_EQ(gameplay->steps[0], 0.0f);
    EXPECT_EQ(input->steps[0], 0.0f);
    EXPECT_EQ(frame->steps[0], 0.0f);
}

TEST_F(FrameLoop, RegainingFocusDropsTheTimeAwayFromTheGame) {
    Frame(20'000'000);
    WindowsLoseFocusEvent lost;
    EventBus::Publish(lost);
    // Counted as game time, ten seconds would be about 600 fixed steps in a single frame.
    clockNow += 10'000'000'000;  // ten seconds unfocused
    WindowsGainFocusEvent gained;
    EventBus::Publish(gained);
    ClearSteps();
    Frame(0);
    EXPECT_TRUE(gameplay->steps.empty());  // no burst of fixed steps
    ASSERT_EQ(frame->steps.size(), 1u);
    EXPECT_EQ(frame->steps[0], 0.0f);
    EXPECT_EQ(engine.timeManager->measuredStep, 0.0f);
}

TEST_F(FrameLoop, PlayResetsAndStopRestoresTheTimeScale) {
    // Half a second is worth about 30 pending steps. Play drops them but keeps the time scale,
    // even a negative one; only stop sets the scale back to 1.
    engine.timeManager->accumulator = 0.5f;
    engine.timeManager->timeScale = -2.0f;
    ScenePlayEvent play;
    EventBus::Publish(play);
    EXPECT_EQ(engine.timeManager->accumulator, 0.0f);
    EXPECT_EQ(engine.timeManager->timeScale, -2.0f);
    SceneStopEvent stop;
    EventBus::Publish(stop);
    EXPECT_EQ(engine.timeManager->timeScale, 1.0f);
}

TEST_F(FrameLoop, TimesEverySystemUpdate) {
    clockTick = 1000;  // every clock reading advances one microsecond
    Frame(20'000'000);
    const auto& records = engine.world->Systems().Timings(BKCS::SystemList::Frame);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].name, "TestTypes::FrameSys");
    // The clock is read before and after the update, one tick apart: 1000 ns is 1e-6 s.
    EXPECT_FLOAT_EQ(records[0].seconds, 1e-6f);
}

TEST_F(FrameLoop, TheLimiterWaitsForTheFrameTime) {
    clockTick = 100'000;  // 0.1 ms per reading
    // Each reading adds 0.1 ms, so the wait ends after roughly 100 readings. The upper bound below
    // leaves room for five more.
    engine.timeManager->frameTime = 0.01f;
    engine.timeManager->lastReading = clockNow;
    engine.Update();
    EXPECT_GT(engine.timeManager->measuredStep, 0.01f);
    EXPECT_LT(engine.timeManager->measuredStep, 0.0105f);
}

TEST_F(FrameLoop, QueuedEntitiesAreDestroyedAfterTheFrameList) {
    auto queueing = engine.world->RegisterSystem<QueueingSystem>();
    queueing->victim = engine.world->CreateEntity();
    // 1 ms is less than a fixed step, so only the frame list runs. The victim outlives that list
    // and is gone when Update returns.
    Frame(1'000'000);
    EXPECT_TRUE(queueing->aliveDuringFrame);
    EXPECT_FALSE(engine.world->IsAlive(queueing->victim));
}
