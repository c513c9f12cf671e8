// The editor's scene-state machine driven by the six scene events, on an engine started for real
// (Xvfb): the play state, the single step the frame loop takes and ends with SceneStepOutEvent,
// and the input manager's playing flag, which picks the area the cursor is mapped over. Skipped
// without an X display. Depends on GoogleTest.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/Clock.h"
#include "core/EventBus.h"
#include "engine/GameWindow.h"
#include "events/Events.h"
#include "input/InputManager.h"

namespace fs = std::filesystem;

namespace {

int64_t clockNow = 1'000'000'000;
int64_t TestClock() {
    return clockNow;
}

// An engine started from a configuration in a temporary folder, with a controllable clock.
class StartedEngine : public ::testing::Test {
protected:
    void Start(bool editor) {
        previous_ = fs::current_path();
        dir_ = fs::temp_directory_path() / ("brask-scene-state-" + std::to_string(getpid()));
        fs::create_directories(dir_ / "Resources" / "Config");
        std::ofstream(dir_ / "Resources" / "Config" / "config.ini")
            << "WindowTitle SceneStateTest\nWidth 320\nHeight 200\nTargetFPS 0\nEditorActive " << (editor ? 1 : 0)
            << "\nVSync 0\n";
        std::ofstream(dir_ / "GlobalVariableFile.txt") << "Lives int 3\n";
        fs::current_path(dir_);
        BK::Clock::SetSource(&TestClock);
        BK::SceneState() = 0;
        engine_ = std::make_unique<BK::Engine::GameWindow>();
        engine_->Init();
    }

    void TearDown() override {
        if (engine_) {
            engine_->Shutdown();
            engine_->Quit();
            engine_.reset();
            BK::Clock::SetSource(nullptr);
            fs::current_path(previous_);
            fs::remove_all(dir_);
        }
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "needs an X display";
        }
    }

    // The x of the cursor at the window's centre in normalised device coordinates: 0 over the
    // whole window while playing, otherwise over a 100 x 56 game view at the window's top left.
    float CentreNdcX() {
        engine_->inputManager->cursorPoint = {0, 0};
        const BK::Math::Vec3 point = engine_->inputManager->GetMouseInWorld();
        return point.x / point.z;
    }

    std::unique_ptr<BK::Engine::GameWindow> engine_;
    fs::path previous_;
    fs::path dir_;
};

struct Transition {
    const char* event;
    void (*publish)();
    int32_t state;
    bool playing;  // the input manager's flag
};

template <class T>
void PublishEvent() {
    EventBus::Publish(T{});
}

TEST_F(StartedEngine, TheSixSceneEventsDriveTheEditorsState) {
    Start(true);
    EditorGameWindowResize gameView;
    gameView.width = 100;
    gameView.height = 56;
    EventBus::Publish(gameView);
    const float stoppedNdcX = (160.0f - 50.0f) / 50.0f;

    const Transition transitions[] = {
        {"ScenePlayEvent", &PublishEvent<ScenePlayEvent>, 1, true},
        {"ScenePauseEvent", &PublishEvent<ScenePauseEvent>, 2, false},
        {"SceneUnpauseEvent", &PublishEvent<SceneUnpauseEvent>, 3, false},  // not subscribed by the input manager
        {"ScenePlayEvent", &PublishEvent<ScenePlayEvent>, 1, true},
        {"SceneStopEvent", &PublishEvent<SceneStopEvent>, 0, false},
        {"SceneStepInEvent", &PublishEvent<SceneStepInEvent>, 4, false},
        {"SceneStepOutEvent", &PublishEvent<SceneStepOutEvent>, 5, false},
    };
    for (const Transition& t : transitions) {
        SCOPED_TRACE(t.event);
        t.publish();
        EXPECT_EQ(BK::SceneState(), t.state);
        EXPECT_NEAR(CentreNdcX(), t.playing ? 0.0f : stoppedNdcX, 1e-5f);
    }
}

TEST_F(StartedEngine, ARequestedSingleStepRunsOneFixedStepThenPauses) {
    Start(true);
    EventBus::Publish(ScenePlayEvent{});
    EventBus::Publish(ScenePauseEvent{});
    int owner = 0;
    std::vector<int32_t> stateAtStepOut;
    EventBus::Subscribe<SceneStepOutEvent>(&owner, [&](const SceneStepOutEvent*) {
        stateAtStepOut.push_back(BK::SceneState());
        return false;
    });
    EventBus::Publish(SceneStepInEvent{});
    ASSERT_EQ(BK::SceneState(), 4);
    // Play restarted the time measurement, so the first frame measures nothing.
    for (int frame = 0; frame < 3 && BK::SceneState() == 4; ++frame) {
        clockNow += 20'000'000;
        engine_->Update();
    }
    EXPECT_EQ(stateAtStepOut, std::vector<int32_t>{5});
    EXPECT_EQ(BK::SceneState(), 2) << "back to paused";
    clockNow += 20'000'000;
    engine_->Update();
    EXPECT_EQ(stateAtStepOut.size(), 1u) << "one step only";
    EventBus::Unsubscribe(&owner);
}

TEST_F(StartedEngine, GameModeLeavesTheStateAlone) {
    Start(false);
    EventBus::Publish(ScenePauseEvent{});
    EventBus::Publish(SceneStepInEvent{});
    EXPECT_EQ(BK::SceneState(), 0);
}

}  // namespace
