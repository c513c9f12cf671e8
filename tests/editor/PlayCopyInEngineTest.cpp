// The play-mode copy and the undo snapshots in the running engine (Xvfb, editor mode, the sample
// game with its script project): a play copy that cannot be written refuses play; a stop, an undo
// and a script rebuild whose copy was removed, or could not be written, restore the scene from
// memory; and when nothing can restore it, Ctrl+S refuses to write the world left behind until a
// scene is loaded. Keys go to the editor as the input manager announces them. Skipped without an
// X display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "../engine/EngineTestDriver.h"
#include "EditorGameFolder.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "editor/EditorModule.h"
#include "editor/core/Editor.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "events/EditorEvents.h"
#include "events/KeyEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "managers/SceneManager.h"
#include "platform/Path.h"
#include "scripting/MonoSystem.h"
#include "scripting/ScriptingModule.h"

namespace {

namespace fs = std::filesystem;
using BK::Editor::Editor;
using BK::Engine::GameWindow;

class MonoPlayCopyInEngine : public ::testing::Test {
protected:
    static inline fs::path root;
    static inline GameWindow* engine = nullptr;

    static fs::path Game() { return root / "Game"; }
    static fs::path Scenes() { return Game() / "Resources" / "Scenes"; }
    static fs::path Temp() { return Scenes() / "SampleScene.temp"; }

    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY"))
            return;
        root = fs::temp_directory_path() / ("brask-playcopy-" + std::to_string(getpid()));
        fs::remove_all(root);
        if (!EditorTest::PrepareEditorGame(Game(), "PlayCopyInEngine" + std::to_string(getpid()), false))
            return;
        // The script project beside the game folder, where the editor builds it.
        const fs::path project = root / "Mono" / "Mono";
        fs::create_directories(project);
        for (const auto& entry : fs::directory_iterator(fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono")) {
            const std::string name = entry.path().filename().string();
            if (name != "bin" && name != "obj")
                fs::copy(entry.path(), project / name, fs::copy_options::recursive);
        }
        fs::current_path(Game());
        BK::Engine::ClearEngineModules();
        BK::Engine::RegisterEngineModule(BK::Scripting::ScriptingModule());
        BK::Editor::RegisterEditorModule();
        engine = GameWindow::Instance();
        engine->Init();
        Frames(10);
    }

    static void TearDownTestSuite() { EngineTest::StopEngine(engine, root); }

    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_NE(engine, nullptr);
        ASSERT_NE(Editor::Current(), nullptr);
        ASSERT_NE(BK::System::MonoSystem::Current(), nullptr);
    }

    static void Frames(int count) { EditorTest::RunFrames(*engine, count); }

    template <class E>
    static void Send() {
        E event;
        EventBus::Publish(event);
        Frames(3);
    }

    static BKCS::World& World() { return *engine->GetWorld(); }
    static BK::Manager::SceneManager& SceneManager() { return *engine->GetSceneManager(); }
    static std::size_t Count() { return World().LiveEntities().size(); }
    static std::string Popup() {
        const Editor& editor = *Editor::Current();
        return editor.popUps->empty() ? "" : editor.popUps->back()->GetMessage();
    }
    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // What the engine printed while the body ran.
    template <class Body>
    static std::string Printed(Body body) {
        testing::internal::CaptureStdout();
        body();
        std::fflush(stdout);
        return testing::internal::GetCapturedStdout();
    }
};

TEST_F(MonoPlayCopyInEngine, CopiesThatCannotBeWrittenOrReadBackNeverLoseTheScene) {
    Editor& editor = *Editor::Current();
    const std::size_t scene = Count();
    ASSERT_GT(scene, 1u);
    ASSERT_EQ(BK::SceneState(), 0);
    const std::string saved = ReadText(Scenes() / "SampleScene.scene");
    const std::string restored = "the scene was restored from the copy kept in memory";

    // A folder where the play copy goes: F5 and the Play button are refused, nothing starts.
    fs::remove(Temp());
    fs::create_directories(Temp() / "inside");
    int plays = 0;
    EventBus::Subscribe<ScenePlayEvent>(&plays, [&plays](const ScenePlayEvent*) {
        ++plays;
        return false;
    });
    Send<F5Triggered>();
    EventBus::Unsubscribe(&plays);
    EXPECT_EQ(plays, 0);
    EXPECT_EQ(BK::SceneState(), 0);
    EXPECT_FALSE(editor.playing);
    EXPECT_EQ(Popup(),
              "Play was refused: the play-mode copy \"Resources\\Scenes\\SampleScene.temp\" could not be "
              "written.");
    EXPECT_TRUE(editor.FindWindow("Logger")->open) << "the windows stay";
    editor.popUps->clear();

    // A script rebuild (window focus regained) while the copy cannot be written keeps the scene.
    std::string out = Printed([] { Send<WindowsGainFocusEvent>(); });
    EXPECT_NE(out.find(restored), std::string::npos) << out;
    EXPECT_EQ(Count(), scene);
    fs::remove_all(Temp());

    // The copy removed between play and stop.
    Send<F5Triggered>();
    ASSERT_EQ(BK::SceneState(), 1);
    World().CreateEntity();
    ASSERT_TRUE(fs::remove(Temp()));
    out = Printed([] { Send<F7Triggered>(); });
    EXPECT_EQ(BK::SceneState(), 0);
    EXPECT_NE(out.find(restored), std::string::npos) << out;
    EXPECT_EQ(Count(), scene);

    // An edit, then its snapshots removed: undo still goes back.
    World().CreateEntity();
    SceneManager().TakeSnapshot(false);
    ASSERT_GE(SceneManager().snapshotIndex, 2);
    for (int n = 0; n < SceneManager().snapshotIndex; ++n)
        fs::remove(Platform::NativePath(SceneManager().SnapshotPath(n)));
    out = Printed([] { Send<CtrlZTriggered>(); });
    EXPECT_NE(out.find(restored), std::string::npos) << out;
    EXPECT_EQ(Count(), scene);

    // Neither the file nor memory: the play state stays, and Ctrl+S refuses to save it.
    Send<F5Triggered>();
    ASSERT_EQ(BK::SceneState(), 1);
    World().CreateEntity();
    fs::remove(Temp());
    SceneManager().tempCopy = {};
    Send<F7Triggered>();
    EXPECT_EQ(BK::SceneState(), 0);
    EXPECT_EQ(Count(), scene + 1);
    EXPECT_EQ(Popup(),
              "The scene could not be restored from its play-mode copy \"Resources\\Scenes\\SampleScene.temp\" "
              "or from memory; saving is refused until a scene is loaded.");
    Send<CtrlSTriggered>();
    EXPECT_EQ(
        Popup(),
        "Not saved: the scene could not be restored, so the world may be incomplete. Load a scene before saving.");
    EXPECT_EQ(ReadText(Scenes() / "SampleScene.scene"), saved) << "the user's scene is untouched";
    editor.popUps->clear();

    // Loading the scene ends the refusal.
    SceneManager().currentName = "SampleScene";
    ASSERT_TRUE(SceneManager().ChangeScene());
    Frames(3);
    EXPECT_EQ(Count(), scene);
    Send<CtrlSTriggered>();
    EXPECT_EQ(Popup(), "Overwrite the current scene?");
    editor.popUps->clear();
}

}  // namespace
