// Event nodes in the running engine (Xvfb): a board loaded from its file while the game plays,
// whose event nodes each count their runs into a board variable, driven by real key presses and
// mouse clicks (xdotool to the engine's window) and by a virtual gamepad. Each phase runs once
// per fixed step: "OnUpdate" counts the steps. Skipped without an X display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <string>

#include "../engine/EngineTestDriver.h"
#include "../input/InputTestSupport.h"
#include "components/BlackboardComponent.h"
#include "components/ObjectComponent.h"
#include "components/PhysicsComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "events/Events.h"
#include "physics/PhysicsSystem.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/VisualScriptingModule.h"

namespace {

namespace fs = std::filesystem;
using BK::Engine::GameWindow;
using BK::Manager::BlackboardManager;

// Event node -> the variable it counts into.
const std::map<std::string, std::string> counters = {
    {"OnPlay", "Plays"},
    {"OnUpdate", "Steps"},
    {"OnFixedUpdate", "FixedSteps"},
    {"Input A Down", "ADown"},
    {"Input A Triggered", "ATriggered"},
    {"Input A Released", "AReleased"},
    {"Input ANY Triggered", "AnyTriggered"},
    {"Left Mouse Down", "LeftDown"},
    {"Left Mouse Triggered", "LeftTriggered"},
    {"Left Mouse Released", "LeftReleased"},
    {"Left Mouse Double Click Event", "LeftDoubleClicks"},
    {"Input VK_PAD_A Triggered", "PadATriggered"},
    {"Input VK_PAD_A Released", "PadAReleased"},
    {"LJoyStick", "StickRuns"},
    {"LJoyStickRelease", "StickReleases"},
    {"Gamepad Connect", "Connects"},
    {"Blackboard OnCollisionEnter", "Enters"},
    {"Blackboard OnCollisionExit", "Exits"},
    {"Blackboard OnCollisionWithin", "Withins"},
};

// The suite starts one engine and its state is static, so the tests share one board instance and
// counts carry over from test to test. Checks such as "ATriggered is 1" hold because each of those
// tests drives events whose exact counts the others leave alone; "Steps" keeps running, so it is
// compared by difference.
class EventNodesInEngine : public ::testing::Test {
protected:
    static inline fs::path root;
    static inline GameWindow* engine = nullptr;
    static inline std::string windowId;
    // Owning handle on the running board's data, which the carrier's component lends only as a
    // weak pointer. Count() refreshes it, and it stays null when setup stops early, which SetUp()
    // reports.
    static inline std::shared_ptr<BK::BlackBoardNS::BlackBoardData> instance;
    static inline BKCS::Entity carrierId = BKCS::NoEntity;
    static inline std::shared_ptr<BK::EventNode> stick;
    static inline std::shared_ptr<BK::EventNode> enter;
    // Written to config.ini as "EditorActive 0" or "EditorActive 1", so it has to be set before
    // the suite's setup runs.
    static inline bool editorMode = false;

    // A failed ASSERT in here returns before `instance` is filled, so each test then fails in
    // SetUp() instead of running on a half-built scene.
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY"))
            return;
        // The process id keeps test processes running side by side out of each other's
        // directories.
        root = fs::temp_directory_path() / ("brask-event-nodes-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fs::copy(fs::path(BRASK_SOURCE_DIR) / "SampleGame" / "Resources", root / "Resources",
                 fs::copy_options::recursive);
        // The process id also makes the title unique, so the anchored xdotool search below finds
        // this engine's window and not that of another run.
        const std::string title = "EventNodes" + std::to_string(getpid());
        std::ofstream(root / "Resources" / "Config" / "config.ini")
            << "WindowTitle " << title << "\nWidth 320\nHeight 180\nTargetFPS 120\nEditorActive " << editorMode
            << "\nVSync 0\n"
            << "ResourceDir Resources\nStartingScene Empty\n";
        std::ofstream(root / "Resources" / "Scenes" / "Empty.scene") << "{\n    \"Entities\": []\n}\n";
        std::ofstream(root / "GlobalVariableFile.txt") << "";
        // The board paths further down are relative, so the working directory has to be the copied
        // tree before anything is saved or loaded.
        fs::current_path(root);

        // This setup runs once for each of the two suites in the process, so the module list is
        // emptied before the module is registered again.
        BK::Engine::ClearEngineModules();
        BK::VisualScripting::RegisterVisualScriptingModule();
        engine = GameWindow::Instance();
        engine->Init();
        // Lets the window come up before xdotool searches for it by title.
        Frames(5);
        windowId = EngineTest::RunCommand("xdotool search --name '^" + title + "$' | head -n 1");

        // The board, built, saved and loaded back while the game plays.
        BlackboardManager& manager = *BlackboardManager::Current();
        const uint16_t built = manager.CreateBoard("Counters", false)->boardId;
        // Each pair becomes a small flow: the event's flow pin leads to an "Increment Int" node
        // whose input is linked to the variable. Three runs of "OnUpdate" therefore leave "Steps"
        // at 3.
        for (const auto& [event, variable] : counters) {
            auto count = manager.AddVariable(built, variable, 0);
            const auto node = manager.CreateEventNode(built, event);
            const auto increment = manager.CreateFunctionNode(built, "Increment Int");
            manager.CreateLink(built, count->outputs[0].id, increment->inputs[0].id);
            manager.CreateLink(built, node->flowPins[0].id, increment->flowPins[0].id);
        }
        // The carrier gets the board that comes back from the file, so the counts also show that
        // event names, links and variables survive saving and loading.
        ASSERT_TRUE(manager.SaveBoard(built, "Resources/Boards/Counters.board"));
        const auto loaded = manager.LoadBoard("Resources/Boards/Counters.board");
        ASSERT_TRUE(loaded);
        for (const auto& node : loaded->nodes.Of<BK::EventNode>()) {
            // While playing, the left side holds for each event node; in editor mode it holds for
            // "OnPlay" alone, and the other bindings must still be off.
            EXPECT_EQ(node->model->IsActive(), !editorMode || node->name == "OnPlay")
                << node->name << ": the loader switches bindings on while playing, and always for OnPlay";
            if (node->name == "LJoyStick")
                stick = node;
            if (node->name == "Blackboard OnCollisionEnter")
                enter = node;
        }
        BKCS::World& world = *engine->GetWorld();
        const BKCS::Entity carrier = world.CreateEntity();
        world.AddComponent(carrier, BK::Component::ObjectComponent{});
        world.AddComponent(carrier, BK::Component::BlackboardComponent{});
        // The component's list is read right after the event is published, so the handler has to
        // create the instance before Publish() returns.
        AddBlackboardToComponentEvent add;
        add.entity = carrier;
        add.boardId = loaded->boardId;
        EventBus::Publish(add);
        carrierId = carrier;
        instance = world.GetComponent<BK::Component::BlackboardComponent>(carrier).boardDatas.at(0).lock();
    }

    // The shared pointers into the board are dropped before the engine that runs it is stopped.
    static void TearDownTestSuite() {
        instance.reset();
        stick.reset();
        enter.reset();
        EngineTest::StopEngine(engine, root);
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(instance) << "the board did not start";
        ASSERT_FALSE(windowId.empty());
    }

    // A failed ASSERT returns from this helper only: the failure is recorded and the calling test
    // goes on.
    static void ToWindow(const std::string& command, const std::string& argument) {
        ASSERT_TRUE(EngineTest::ToWindow(windowId, command, argument)) << command;
    }

    // Messages are pumped before the update, so input waiting at the window can be seen by the
    // same frame.
    static void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            engine->PumpMessages();
            engine->Update();
        }
    }

    // The carrier's instance as it is now: stopping in editor mode puts back the scene as it was
    // when play began, carrier and instance included.
    static int Count(const std::string& variable) {
        // The carrier is looked up on each call because a stop may replace its instance. If no
        // live one is found, the last instance held is read. The name must be a variable of the
        // board, since the result of FindVariable() is used unchecked.
        BKCS::World& world = *engine->GetWorld();
        if (world.IsAlive(carrierId)) {
            const auto [boards, found] = world.TryGetComponent<BK::Component::BlackboardComponent>(carrierId);
            if (found && !boards->boardDatas.empty())
                if (auto current = boards->boardDatas.front().lock())
                    instance = current;
        }
        return instance->FindVariable(variable)->value->Get<int>();
    }

    // Runs frames until the condition holds or five seconds pass.
    static bool FramesUntil(const std::function<bool()>& condition) {
        return EngineTest::FramesUntil(condition, [] { Frames(1); });
    }

    // Runs frames until `steps` more fixed steps have run.
    static void Steps(int steps) {
        // The wait ends at or past the target, as a count is looked at only between frames. Tests
        // therefore compare a counter's growth with the growth of "Steps", not with the number
        // passed in.
        const int target = Count("Steps") + steps;
        ASSERT_TRUE(FramesUntil([target] { return Count("Steps") >= target; }));
    }
};

TEST_F(EventNodesInEngine, KeysAndMouseButtonsRunEachPhaseOncePerStep) {
    EXPECT_EQ(Count("Steps"), Count("FixedSteps")) << "one physics step per board step";

    // The key arrives some steps after this reading, so the count is only bounded. With 100 steps
    // before and 103 when the trigger is seen, "ADown" must lie between 1 and 3.
    const int stepsBeforePress = Count("Steps");
    ToWindow("keydown", "a");
    ASSERT_TRUE(FramesUntil([] { return Count("ATriggered") == 1; }));
    const int stepsAtPress = Count("Steps"), downAtPress = Count("ADown");
    EXPECT_GE(downAtPress, 1);
    EXPECT_LE(downAtPress, stepsAtPress - stepsBeforePress);
    EXPECT_GE(Count("AnyTriggered"), 1);
    Steps(10);
    EXPECT_EQ(Count("ADown") - downAtPress, Count("Steps") - stepsAtPress) << "held: once per step";
    ToWindow("keyup", "a");
    ASSERT_TRUE(FramesUntil([] { return Count("AReleased") == 1; }));
    const int downAtRelease = Count("ADown");
    // Extra steps give a repeated trigger, a second release or a stray "down" run time to show up
    // in the counts.
    Steps(5);
    EXPECT_EQ(Count("ATriggered"), 1);
    EXPECT_EQ(Count("AReleased"), 1);
    EXPECT_EQ(Count("ADown"), downAtRelease);

    const int stepsBeforeClick = Count("Steps");
    ToWindow("mousedown", "1");
    ASSERT_TRUE(FramesUntil([] { return Count("LeftTriggered") == 1; }));
    const int stepsAtClick = Count("Steps"), leftDownAtClick = Count("LeftDown");
    EXPECT_GE(leftDownAtClick, 1);
    EXPECT_LE(leftDownAtClick, stepsAtClick - stepsBeforeClick) << "at most once per step";
    Steps(6);
    EXPECT_EQ(Count("LeftDown") - leftDownAtClick, Count("Steps") - stepsAtClick) << "one source: once per step";
    ToWindow("mouseup", "1");
    // Waiting for at least one release, not exactly one, lets a doubled release reach the check
    // below and fail there instead of timing out here.
    ASSERT_TRUE(FramesUntil([] { return Count("LeftReleased") >= 1; }));
    Steps(5);
    EXPECT_EQ(Count("LeftTriggered"), 1);
    EXPECT_EQ(Count("LeftReleased"), 1) << "a release runs its node once";

    // A click that begins and ends between two steps still runs each phase once (its press is a
    // double click when it comes within half a second of the first).
    ToWindow("click", "1");
    ASSERT_TRUE(FramesUntil([] { return Count("LeftReleased") == 2; }));
    Steps(3);
    EXPECT_EQ(Count("LeftReleased"), 2);
    // The first click gave one trigger. The second adds one to either counter, depending on how
    // soon it came, so the sum is 2 both ways.
    EXPECT_EQ(Count("LeftTriggered") + Count("LeftDoubleClicks"), 2);
}

TEST_F(EventNodesInEngine, AVirtualPadRunsButtonStickAndConnectNodesWithItsValues) {
    InputTest::VirtualPad pad;
    ASSERT_TRUE(pad.Attach());
    ASSERT_TRUE(FramesUntil([] { return Count("Connects") == 1; }));

    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    ASSERT_TRUE(FramesUntil([] { return Count("PadATriggered") == 1; }));
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    ASSERT_TRUE(FramesUntil([] { return Count("PadAReleased") == 1; }));

    // 32767 is the largest value of an SDL axis, which the node is expected to hand out as 1.0 on
    // its first pin, with the untouched vertical axis at 0 on the second.
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 32767);
    // Three runs from a single axis change show that the node repeats while the stick is held.
    ASSERT_TRUE(FramesUntil([] { return Count("StickRuns") >= 3; }));
    ASSERT_TRUE(stick);
    ASSERT_EQ(stick->outputs.size(), 2u);
    EXPECT_FLOAT_EQ(stick->outputs[0].value->Get<float>(), 1.0f);
    EXPECT_FLOAT_EQ(stick->outputs[1].value->Get<float>(), 0.0f);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    ASSERT_TRUE(FramesUntil([] { return Count("StickReleases") == 1; }));
    // The count is taken after the release was seen, so further growth would mean the node still
    // runs with the stick at rest.
    const int runs = Count("StickRuns");
    Steps(5);
    EXPECT_EQ(Count("StickRuns"), runs);
    EXPECT_EQ(Count("StickReleases"), 1);
    EXPECT_FLOAT_EQ(stick->outputs[0].value->Get<float>(), 1.0f) << "a release leaves the stick's pins";
    pad.Detach();
}

// A ball rolling through a trigger while the game plays: the enter and exit nodes run once each
// with the trigger and the ball in their pins; nothing publishes "within".
TEST_F(EventNodesInEngine, ABodyCrossingATriggerRunsEnterAndExitOnceWithThePair) {
    using namespace BK::Component;
    BKCS::World& world = *engine->GetWorld();
    // Makes a box for type 3 and a sphere otherwise. The components are added before
    // CreateActor(), which is given only the entity and has to find position and shape there. Zero
    // damping keeps the ball from being slowed on its way.
    const auto body = [&](const BK::Math::Vec3& at, uint32_t colType) {
        const BKCS::Entity e = world.CreateEntity();
        world.AddComponent(e, ObjectComponent{});
        TransformComponent transform;
        transform.position = at;
        world.AddComponent(e, transform);
        PhysicsComponent physics;
        physics.colType = colType;
        physics.linearDamping = 0.0f;
        if (colType == 3) {
            BoxCollider box;
            box.geometry = physx::PxBoxGeometry(1.0f, 1.0f, 1.0f);
            physics.m_boxes.push_back(box);
        } else {
            SphereCollider sphere;
            sphere.geometry = physx::PxSphereGeometry(0.25f);
            physics.m_spheres.push_back(sphere);
        }
        world.AddComponent(e, physics);
        engine->physicsSystem->CreateActor(e);
        return e;
    };
    // PhysX boxes take half extents, so the box spans -1 to 1 in x. The ball of radius 0.25 starts
    // at -4 and touches it at -1.25; at 6 units a second that takes about 0.46 seconds, well
    // inside the five-second wait.
    const BKCS::Entity trigger = body({0, 50, 0}, 3);
    const BKCS::Entity ball = body({-4, 50, 0}, 0);
    auto* actor = static_cast<physx::PxRigidDynamic*>(world.GetComponent<PhysicsComponent>(ball).actor);
    ASSERT_TRUE(actor);
    actor->setLinearVelocity(physx::PxVec3(6, 0, 0));

    ASSERT_TRUE(FramesUntil([] { return Count("Exits") == 1; }));
    // Ten more steps would reveal a second enter or exit for the same crossing.
    Steps(10);
    EXPECT_EQ(Count("Enters"), 1);
    EXPECT_EQ(Count("Exits"), 1);
    EXPECT_EQ(Count("Withins"), 0);
    ASSERT_TRUE(enter);
    // The pins are read after the exit, so they must still hold the pair from the enter node's one
    // run: the trigger first, then the ball.
    EXPECT_EQ(enter->outputs.at(0).value->Get<unsigned long long>(), trigger);
    EXPECT_EQ(enter->outputs.at(1).value->Get<unsigned long long>(), ball);
    world.DestroyEntity(ball);
    world.DestroyEntity(trigger);
}

// The same board in editor mode: the life-cycle nodes follow play, pause, step and stop.
class LifecycleInEditor : public EventNodesInEngine {
protected:
    // Hides the base's function of the same name, so GoogleTest calls this one, and the flag is
    // set before the base writes the config and checks the bindings. Teardown is inherited.
    static void SetUpTestSuite() {
        editorMode = true;
        EventNodesInEngine::SetUpTestSuite();
    }
};

TEST_F(LifecycleInEditor, PlayPauseStepAndStopGateTheLifecycleNodes) {
    Frames(10);
    // The counters only go up from 0, so a sum of 0 means each of them is 0.
    EXPECT_EQ(Count("Steps") + Count("FixedSteps") + Count("Plays"), 0) << "stopped: nothing runs";

    EventBus::Publish(ScenePlayEvent{});
    // No frame runs between the event and this check, so the count can only come from the publish
    // call itself.
    EXPECT_EQ(Count("Plays"), 1) << "OnPlay runs inside the play event";
    Steps(5);
    EXPECT_EQ(Count("FixedSteps"), Count("Steps")) << "each playing step runs OnFixedUpdate and OnUpdate";

    EventBus::Publish(ScenePauseEvent{});
    // Both counts are read before another frame runs, which makes them the exact values that the
    // pause and the single step must leave unchanged.
    const int paused = Count("Steps"), pausedFixed = Count("FixedSteps");
    Frames(20);
    EventBus::Publish(SceneStepInEvent{});
    Frames(20);
    EXPECT_EQ(Count("Steps"), paused) << "paused, and a single step requested: no OnUpdate";
    EXPECT_EQ(Count("FixedSteps"), pausedFixed) << "nor OnFixedUpdate";

    EventBus::Publish(SceneUnpauseEvent{});
    // This wait also proves that steps run again after the pause, since it fails if "Steps" does
    // not grow by three.
    Steps(3);
    EXPECT_EQ(Count("Plays"), 1) << "unpausing does not run OnPlay again";

    EventBus::Publish(SceneStopEvent{});
    // Read after the stop, because stopping restores the scene and Count() then finds the restored
    // carrier's instance.
    const int stopped = Count("Steps");
    Frames(20);
    EXPECT_EQ(Count("Steps"), stopped);
    const int plays = Count("Plays");  // the scene as play found it is back
    EventBus::Publish(ScenePlayEvent{});
    EXPECT_EQ(Count("Plays"), plays + 1) << "the next start of play runs it again";
    EventBus::Publish(SceneStopEvent{});
}

}  // namespace
