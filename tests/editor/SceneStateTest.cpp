// Play state on the null GUI back end: the scene controls' buttons and the F5, F6, F7 and F11
// shortcuts move the editor's one play state, publish the scene-state events, hide the windows
// and fade the GUI while a scene plays, and restore them from the remembered flags. The other
// shortcuts: key capture, selection, Ctrl+B, and nothing saved or undone while a scene plays. Play
// is refused while the scene manager cannot write the play-mode copy.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "EditorGuiFixture.h"
#include "components/Components.h"
#include "components/ObjectComponent.h"
#include "core/EngineConfig.h"
#include "core/EventBus.h"
#include "editor/windows/Profiler.h"
#include "editor/windows/SceneEditor.h"
#include "engine/GameWindow.h"
#include "events/EditorEvents.h"
#include "events/KeyEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "gameplay/TransformSystems.h"
#include "input/InputSystem.h"
#include "managers/SceneManager.h"
#include "managers/TimeManager.h"
#include "serialization/Serializer.h"

namespace {

using EditorTest::Counter;
using EditorTest::EditorGui;

// The editor's two flags, playing and paused, folded into one value for the tables below.
enum class State { Idle, Runs, Paused };

// Playing is tested first, so if both flags were set the result would be Runs.
State StateOf(const BK::Editor::Editor& editor) {
    if (editor.playing)
        return State::Runs;
    return editor.paused ? State::Paused : State::Idle;
}

template <class Key>
void Press() {
    Key key;
    EventBus::Publish(key);
}

// Runs each key sequence from idle and compares the final state and the number of events of each
// kind. Counting the events catches a key that leaves the state right but announces the change
// twice.
TEST_F(EditorGui, PlayKeysFollowTheTransitionTable) {
    struct Case {
        const char* keys;  // 5 F5, 6 F6, 7 F7, b F11
        State end;
        int plays, pauses, unpauses, stops, steps;
    };
    // Take 5666757: F5 plays, F6 pauses, unpauses and pauses again, F7 is ignored while paused, F5
    // resumes and the last F7 stops. That makes one play, two pauses, two unpauses and one stop.
    // F11 steps only while paused, so 5b and 67b count no step.
    const std::vector<Case> cases = {
        {"5", State::Runs, 1, 0, 0, 0, 0},       {"56", State::Paused, 1, 1, 0, 0, 0},
        {"566", State::Runs, 1, 1, 1, 0, 0},     {"5666", State::Paused, 1, 2, 1, 0, 0},
        {"56667", State::Paused, 1, 2, 1, 0, 0}, {"566675", State::Runs, 1, 2, 2, 0, 0},
        {"5666757", State::Idle, 1, 2, 2, 1, 0}, {"55", State::Runs, 1, 0, 0, 0, 0},
        {"5b", State::Runs, 1, 0, 0, 0, 0},      {"67b", State::Idle, 0, 0, 0, 0, 0},
        {"56b", State::Paused, 1, 1, 0, 0, 1},   {"565", State::Runs, 1, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        // The counters are made anew for each case, so they start at zero and do not see the stop
        // published at the end of the case before.
        Counter<ScenePlayEvent> plays;
        Counter<ScenePauseEvent> pauses;
        Counter<SceneUnpauseEvent> unpauses;
        Counter<SceneStopEvent> stops;
        Counter<SceneStepInEvent> steps;
        for (const char* key = c.keys; *key; ++key) {
            switch (*key) {
                case '5':
                    Press<F5Triggered>();
                    break;
                case '6':
                    Press<F6Triggered>();
                    break;
                case '7':
                    Press<F7Triggered>();
                    break;
                default:
                    Press<F11Triggered>();
                    break;
            }
        }
        EXPECT_EQ(StateOf(*editor), c.end) << c.keys;
        EXPECT_EQ(plays.count, c.plays) << c.keys;
        EXPECT_EQ(pauses.count, c.pauses) << c.keys;
        EXPECT_EQ(unpauses.count, c.unpauses) << c.keys;
        EXPECT_EQ(stops.count, c.stops) << c.keys;
        EXPECT_EQ(steps.count, c.steps) << c.keys;
        // Back to idle for the next case, the way the stop button does it.
        SceneStopEvent stop;
        // Published directly because F7 does not leave a paused scene, and several cases end
        // paused. The counts were checked above, so this stop does not disturb them.
        EventBus::Publish(stop);
    }
}

TEST_F(EditorGui, PlayHidesTheWindowsAndFadesPauseAndStopRestoreThem) {
    // The Windows menu last recorded the graph editor closed and the inspector open.
    Press<F5Triggered>();
    Frame();
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 0.1f);
    for (const auto& window : editor->windows) {
        // The scene controls have to stay, since they hold the buttons for pause and stop, and the
        // popup window has to stay for messages.
        const bool stays = window->GetName() == "SceneEditor" || window->GetName() == "PopUpWindow";
        EXPECT_EQ(window->open, stays) << window->GetName();
    }
    EXPECT_TRUE(WindowDrawn("SceneEditor"));
    EXPECT_FALSE(WindowDrawn("Logger"));
    Press<F6Triggered>();
    Frame();
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 1.0f);
    // Walks by index because windowOpenFlags runs parallel to windows: entry i is the remembered
    // state of window i. A change in the order of the windows has to be made in both.
    for (std::size_t i = 0; i < editor->windows.size(); ++i) {
        const auto& window = *editor->windows[i];
        const bool fixed = window.GetName() == "SceneEditor" || window.GetName() == "PopUpWindow";
        if (!fixed) {
            EXPECT_EQ(window.open, editor->windowOpenFlags[i]) << window.GetName();
        }
    }
    Press<F6Triggered>();  // unpause: the windows stay as the pause left them
    EXPECT_TRUE(editor->FindWindow("Logger")->open);
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 1.0f);
}

TEST_F(EditorGui, SceneControlButtonsShareThePlayState) {
    Counter<ScenePlayEvent> plays;
    // Counts the resize event, which each press of Play sends, even one that starts nothing
    // because the scene already runs.
    Counter<WindowsResizeEvent> resizes;
    Click("SceneEditor", "Play");
    EXPECT_EQ(plays.count, 1);
    EXPECT_EQ(resizes.count, 1);
    EXPECT_EQ(StateOf(*editor), State::Runs);
    Click("SceneEditor", "Play");
    EXPECT_EQ(plays.count, 1) << "a running scene is not started again";
    EXPECT_EQ(resizes.count, 2) << "the resize is announced on every press";
    EXPECT_EQ(BK::Editor::ItemRegistry::Find("SceneEditor", "Step"), nullptr);

    Click("SceneEditor", "Pause");
    EXPECT_EQ(StateOf(*editor), State::Paused);
    // "Step" is drawn only while paused, and the click on "Pause" came after the buttons of its
    // frame were laid out, so one more frame is needed to find it.
    Frame();
    ASSERT_NE(BK::Editor::ItemRegistry::Find("SceneEditor", "Step"), nullptr) << "Step while paused";
    Counter<SceneStepInEvent> steps;
    Click("SceneEditor", "Step");
    EXPECT_EQ(steps.count, 1);

    Press<F7Triggered>();
    EXPECT_EQ(StateOf(*editor), State::Paused) << "F7 leaves a paused scene";
    Click("SceneEditor", "Stop");
    EXPECT_EQ(StateOf(*editor), State::Idle) << "the Stop button stops it";

    // New counters, made once the editor is idle, so the earlier pause and stop are not included.
    Counter<ScenePauseEvent> pauses;
    Counter<SceneStopEvent> stops;
    Click("SceneEditor", "Pause");
    Click("SceneEditor", "Stop");
    EXPECT_EQ(pauses.count + stops.count, 0) << "nothing to pause or stop while idle";
}

// The scene manager answers the stop as in the engine: subscribed before the editor, it reads the
// play copy back, and that load clears the selection as every load does.
class StopWithPlayCopy : public EditorGui {
protected:
    // Hides the base class's static function of the same name, so only the type registration runs
    // for this suite.
    static void SetUpTestSuite() { EditorTest::RegisterTypesOnce(); }
    // Builds the world itself instead of calling the base, because the scene manager needs it at
    // once. The bus calls subscribers in order, so Init has to run before the editor subscribes;
    // then, on a stop, the scene is loaded back before the editor sets its selection.
    void BeforeInit() override {
        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        EditorTest::WriteFile("Resources/Scenes/Start.scene", "");
        // A process-wide setting, remembered here and put back in TearDown so that later tests
        // find it unchanged.
        editorActive = BK::EngineConfig().EditorActive;
        BK::EngineConfig().EditorActive = true;
        Serializer::Instance().SetWorld(world.get());
        scenes = std::make_shared<BK::Manager::SceneManager>();
        scenes->Init(world, nullptr);
        scenes->currentName = "Start";
        scenes->savedName = "Start";
    }
    // The editor is taken down first, then the manager. The serializer's plain pointer to the
    // world is cleared afterwards, so it does not outlive what it points to.
    void TearDown() override {
        EditorGui::TearDown();
        scenes.reset();
        Serializer::Instance().SetWorld(nullptr);
        BK::EngineConfig().EditorActive = editorActive;
    }
    Entity Named(const std::string& name) {
        const Entity entity = world->CreateEntity();
        world->AddComponent(entity, BK::Component::ObjectComponent{name});
        return entity;
    }

    std::shared_ptr<BK::Manager::SceneManager> scenes;
    bool editorActive = false;
};

TEST_F(StopWithPlayCopy, StoppingKeepsTheSelectionWhileItsEntityIsStillThere) {
    struct Case {
        const char* how;
        bool pauseFirst;
        std::function<void()> stop;
    };
    // Two ways to stop, since F7 has no effect on a paused scene; the paused case has to use the
    // button.
    const std::vector<Case> cases = {
        {"F7", false, [] { Press<F7Triggered>(); }},
        {"the Stop button while paused", true, [this] { Click("SceneEditor", "Stop"); }},
    };
    const Entity crate = Named("Crate");
    Named("Barrel");
    Frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        // Selected again for each case, before play starts, as the state to be kept. The id
        // remains usable in the second case because loading the copy brings the entity back under
        // it.
        editor->selectedEntity = crate;
        Press<F5Triggered>();
        ASSERT_TRUE(scenes->playing);
        if (c.pauseFirst)
            Press<F6Triggered>();
        // Changes the entity after the copy was written. Finding "Crate" again after the stop
        // proves that the copy was loaded, and not merely that the state was reset.
        world->GetComponent<BK::Component::ObjectComponent>(crate).name = "Played";
        Frame();
        c.stop();
        Frame();
        EXPECT_FALSE(scenes->playing);
        EXPECT_EQ(world->GetComponent<BK::Component::ObjectComponent>(crate).name, "Crate") << "the copy is back";
        EXPECT_EQ(editor->selectedEntity, crate);
    }

    // An entity made while playing is gone after the stop, and so is the selection.
    Press<F5Triggered>();
    // Created after the copy was written, so the load does not bring it back, and its id must not
    // stay selected.
    editor->selectedEntity = Named("Spawned");
    Press<F7Triggered>();
    EXPECT_EQ(editor->selectedEntity, NoEntity);
}

TEST_F(EditorGui, EditingShortcutsActOnTheSelectionUnlessATextFieldHoldsTheKeys) {
    const Entity parent = world->CreateEntity();
    const Entity child = world->CreateEntity();
    world->AddComponent(parent, BK::Component::ObjectComponent{"Parent"});
    world->AddComponent(child, BK::Component::ObjectComponent{"Child"});
    // Makes a subtree of two, so the duplicate and the deletion below can show that they take the
    // child along.
    world->SetParent(parent, child);

    Counter<FocusOnEntity> focus;
    // Subscribed after the editor, so it receives F only when the editor lets the event through:
    // once without a selection, and not at all while the keys are captured.
    Counter<FTriggered> laterF;
    Press<FTriggered>();
    EXPECT_EQ(focus.count, 0) << "no selection";
    EXPECT_EQ(laterF.count, 1);

    editor->selectedEntity = parent;
    editor->keyCapture = true;
    Press<FTriggered>();
    Press<CtrlDTriggered>();
    Press<_DELETETriggered>();
    EXPECT_EQ(focus.count, 0);
    EXPECT_EQ(laterF.count, 1) << "the key stops at the editor while captured";
    EXPECT_EQ(editor->selectedEntity, parent);

    editor->keyCapture = false;
    Press<FTriggered>();
    EXPECT_EQ(focus.count, 1);
    const std::size_t before = world->LiveEntities().size();
    Press<CtrlDTriggered>();
    // The parent and its child are both copied, hence two more entities, and the selection moves
    // from the original to the copy.
    EXPECT_EQ(world->LiveEntities().size(), before + 2) << "the copy takes the subtree";
    EXPECT_NE(editor->selectedEntity, parent);
    Press<_DELETETriggered>();
    EXPECT_EQ(editor->selectedEntity, NoEntity);
    // Deleting queues the entities and clears the selection at once; the entities themselves go
    // when the queue is emptied.
    EXPECT_TRUE(world->DestructionQueue().size() >= 2);
}

TEST_F(EditorGui, UndoAndRedoStopAtTheEditorAndSaveWhilePlayingSaysSo) {
    // Both counters subscribe after the editor. A count of zero means that the editor ended the
    // event's way along the bus, even with nothing to undo or redo.
    Counter<CtrlZTriggered> laterUndo;
    Counter<CtrlYTriggered> laterRedo;
    Press<CtrlZTriggered>();
    Press<CtrlYTriggered>();
    EXPECT_EQ(laterUndo.count + laterRedo.count, 0);

    Press<F5Triggered>();
    // While playing, the world holds the played state, so the shortcut gives a plain notice
    // instead of asking whether to overwrite the scene.
    Press<CtrlSTriggered>();
    ASSERT_EQ(editor->popUps->size(), 1u);
    EXPECT_EQ(editor->popUps->front()->GetMessage(), "The scene is playing: stop it to save.");
}

TEST_F(EditorGui, PlayIsRefusedByKeyAndButtonWhileThePlayCopyCannotBeWritten) {
    const bool editorActive = BK::EngineConfig().EditorActive;
    BK::EngineConfig().EditorActive = true;
    Serializer::Instance().SetWorld(world.get());
    // A reference to the pointer held by the game window, so the assignment below installs the
    // manager there and the reset at the end removes it again.
    auto& scenes = BK::Engine::GameWindow::Instance()->sceneManager;
    scenes = std::make_shared<BK::Manager::SceneManager>();
    scenes->world = world;
    scenes->currentName = scenes->savedName = "level";
    std::filesystem::create_directories("Resources/Scenes/level.temp/inside");  // a folder where the copy goes

    Counter<ScenePlayEvent> plays;
    // The key and the button go through the same refusal: each leaves one popup, which makes two,
    // and neither publishes a play event.
    Press<F5Triggered>();
    Click("SceneEditor", "Play");
    EXPECT_EQ(plays.count, 0);
    EXPECT_EQ(StateOf(*editor), State::Idle);
    ASSERT_EQ(editor->popUps->size(), 2u);
    for (const auto& popUp : *editor->popUps)
        EXPECT_EQ(popUp->GetMessage(),
                  "Play was refused: the play-mode copy \"Resources\\Scenes\\level.temp\" could not be written.");
    EXPECT_TRUE(editor->FindWindow("Logger")->open);

    // With the folder gone the path is free, and the same button now starts play and leaves a
    // regular file there.
    std::filesystem::remove_all("Resources/Scenes/level.temp");
    Click("SceneEditor", "Play");
    EXPECT_EQ(plays.count, 1);
    EXPECT_EQ(StateOf(*editor), State::Runs);
    EXPECT_TRUE(std::filesystem::is_regular_file("Resources/Scenes/level.temp"));

    // The global state is put back in order: first the manager, then the serializer's pointer to
    // this test's world, then the setting.
    scenes.reset();
    Serializer::Instance().SetWorld(nullptr);
    BK::EngineConfig().EditorActive = editorActive;
}

// Ctrl+B changes only the window itself. Its remembered flag, entry 4, stays false, and since a
// pause restores the windows from those flags, a graph editor opened this way is not restored as
// open.
TEST_F(EditorGui, CtrlBTogglesTheGraphEditorWithoutItsRememberedBit) {
    auto* graph = editor->FindWindow("BlackboardEditor");
    Press<CtrlBReleased>();
    EXPECT_TRUE(graph->open);
    EXPECT_FALSE(editor->windowOpenFlags[4]);
    Press<CtrlBReleased>();
    EXPECT_FALSE(graph->open);
}

TEST_F(EditorGui, NewSceneClearsPlayingCaptureAndSelectionButNotPause) {
    // The flags are set by hand, and 3 need not be a living entity: only the resetting is checked.
    // Because paused is left alone, the editor counts as paused afterwards.
    editor->paused = true;
    editor->playing = true;
    editor->keyCapture = true;
    editor->selectedEntity = 3;
    NewSceneEvent scene;
    EventBus::Publish(scene);
    EXPECT_FALSE(editor->playing);
    EXPECT_FALSE(editor->keyCapture);
    EXPECT_EQ(editor->selectedEntity, NoEntity);
    EXPECT_TRUE(editor->paused);
}

}  // namespace

namespace {

TEST_F(EditorGui, TheFrameRateReadoutChangesOncePerHalfSecondOfScaledTime) {
    auto& time = BK::Engine::GameWindow::Instance()->timeManager;
    time = std::make_shared<BK::Manager::TimeManager>();
    // Five frames of 0.1 s make 0.5 s, which is not above the threshold, so the readout keeps its
    // starting 60. The sixth passes it and shows 1 / 0.1 = 10.
    time->measuredStep = 0.1f;
    auto& controls = dynamic_cast<BK::Editor::SceneEditor&>(*editor->FindWindow("SceneEditor"));
    Frame(5);  // 0.5 s: not yet more than half a second
    EXPECT_FLOAT_EQ(controls.ShownFrameRate(), 60.0f);
    Frame();
    EXPECT_FLOAT_EQ(controls.ShownFrameRate(), 10.0f);
    // Twenty frames of 0.05 s are a full second of real time and would show 20. Scaled by 0 they
    // add nothing, so the threshold is not reached again.
    time->timeScale = 0.0f;
    time->measuredStep = 0.05f;
    Frame(20);
    EXPECT_FLOAT_EQ(controls.ShownFrameRate(), 10.0f) << "frozen while the time scale is 0";
    // Empties the game window's own pointer through the reference, so later tests do not find this
    // clock.
    time.reset();
}

TEST(Profiler, SharesOfTheStepPerListAndZeroWithoutAStep) {
    BKCS::World world;
    world.RegisterSystem<BK::System::InputSystem>();
    world.RegisterSystem<BK::System::TransformSystem>();
    // Index 0 is used twice because each list counts its own systems: the input system is first in
    // one, the transform system first in the other.
    world.RecordSystemTime(BKCS::SystemList::Input, 0, 0.001f);
    world.RecordSystemTime(BKCS::SystemList::Scene, 0, 0.001f);
    BK::Editor::Profiler profiler(true, std::make_shared<BKCS::World>());
    EXPECT_TRUE(profiler.Names().empty());

    // The world lives on the stack, so the shared pointer gets a deleter that does nothing. The
    // world is declared before the profiler and therefore outlives it.
    auto shared = std::shared_ptr<BKCS::World>(&world, [](BKCS::World*) {});
    BK::Editor::Profiler timed(true, shared);
    ASSERT_EQ(timed.Names().size(), 2u);
    EXPECT_NE(timed.Names()[0].find("InputSystem"), std::string::npos) << "input list first";
    // Both systems took 0.001 s. Against the frame step of 0.02 s that is 5 per cent; the 6 per
    // cent for the scene list corresponds to a fixed step of 1/60 s.
    timed.ComputeValues(world, 1.0f, 0.02f);
    EXPECT_NEAR(timed.Values()[0], 5.0f, 1e-3f) << "input: a share of the frame step";
    EXPECT_NEAR(timed.Values()[1], 6.0f, 1e-3f) << "scene: a share of the fixed step";
    // With 0 as the second argument both shares are 0, although the recorded times are still
    // there.
    timed.ComputeValues(world, 0.0f, 0.02f);
    EXPECT_EQ(timed.Values()[0], 0.0f);
    EXPECT_EQ(timed.Values()[1], 0.0f);
}

}  // namespace
