// The scene manager on real files in a temporary game folder: paths, loading, play-mode copy,
// the undo history and the mended faults (missing files, saves while playing, new scene while
// playing, snapshots that are gone, copies that cannot be written or read back).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "HostileFiles.h"
#include "components/Components.h"
#include "core/EditorHooks.h"
#include "core/EngineConfig.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "gameplay/TransformSystems.h"
#include "managers/FileManager.h"
#include "managers/SceneManager.h"
#include "platform/Path.h"
#include "reflection/Reflection.h"
#include "serialization/Serializer.h"

namespace fs = std::filesystem;
using BK::Component::ObjectComponent;
using BK::Manager::SceneManager;

// What the scene manager tells and asks the editor.
class RecordingEditor : public BK::Editor::EditorBase {
public:
    // The lifecycle calls do nothing, so the recorder keeps no reference to the world it is given.
    void Init(std::shared_ptr<BKCS::World>) override {}
    void Update() override {}
    void Shutdown() override {}
    // Kept in order of arrival, so tests can check the number of messages as well as the text of
    // the last one.
    void PushPopUpNotification(std::string message) override { notifications.push_back(std::move(message)); }
    // Only the question is kept. The callback is dropped, so an action that waits for the user's
    // yes does not run under this editor.
    void PushPopUpConfirmation(std::string message, std::function<void()>) override {
        questions.push_back(std::move(message));
    }
    unsigned long long GetSelectedEntity() const override { return selected; }
    void SetSelectedEntity(unsigned long long entity) override { selected = entity; }

    std::vector<std::string> notifications, questions;
    // All bits set, the highest 64-bit value, so it stands for no selection and cannot be mistaken
    // for the low ids these small worlds hand out.
    unsigned long long selected = ~0ull;
};

// Reads the file byte for byte in binary mode. A file that cannot be opened gives an empty string
// instead of an error, so compare the result with text known not to be empty.
std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Gives each test its own game folder as the working directory, a fresh world and an initialised
// scene manager. The relative "Resources/..." paths in the tests hold only because SetUp changes
// the working directory.
class SceneManagerTest : public ::testing::Test {
protected:
    // The order matters: the working directory changes before the file manager takes its root from
    // it, and the configuration and component types are in place before the scene manager's Init.
    void SetUp() override {
        previous = fs::current_path();
        // The process id and the test name together keep tests that run at the same time in
        // separate processes out of each other's folders.
        dir = fs::temp_directory_path() / ("brask-scenes-" + std::to_string(getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what an aborted run with the same process id may have left; remove_all accepts a
        // path that does not exist.
        fs::remove_all(dir);
        fs::create_directories(dir / "Resources" / "Scenes" / "cmdSave");
        fs::current_path(dir);
        // The configuration is shared by the whole process, so it is reset here and again in
        // TearDown to keep one test's settings out of the next.
        BK::EngineConfig() = {};
        BK::EngineConfig().EditorActive = true;
        BK::EngineConfig().StartingScene = "level";
        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        Reflection::RegisterTypes();
        BK::Component::RegisterComponentTypes();
        Serializer::Instance().SetWorld(world.get());
        // The root is joined with a backslash, the separator the engine's own paths use; the tests
        // reach the same files through std::filesystem with forward slashes.
        files = std::make_shared<BK::Manager::FileManager>(fs::current_path().string() + "\\Resources");
        scenes = std::make_unique<SceneManager>();
        scenes->Init(world, files);
        // Answers the request for cameras with one plain entity named "Camera". The subscription
        // is keyed by the fixture's address, which is how TearDown finds it again.
        EventBus::Subscribe<GenerateCameras>(this, [this](const GenerateCameras*) {
            Add("Camera");
            return false;
        });
    }
    // Unsubscribes first because the handlers capture the fixture or a test's locals. The scene
    // manager goes before the serializer loses its world, and the working directory is restored
    // before the folder under it is deleted.
    void TearDown() override {
        EventBus::Unsubscribe(this);
        BK::Editor::CurrentEditor().reset();
        scenes.reset();
        Serializer::Instance().SetWorld(nullptr);
        BK::EngineConfig() = {};
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    // Gives the entity an ObjectComponent and nothing else, which is what Names needs to read it
    // back.
    Entity Add(const std::string& name) {
        const Entity e = world->CreateEntity();
        world->AddComponent(e, ObjectComponent{name});
        return e;
    }
    // Lists the names in the order LiveEntities returns the entities, so comparisons check order
    // as well as content. Each live entity needs an ObjectComponent, because GetComponent is
    // called without a check.
    std::vector<std::string> Names() {
        std::vector<std::string> names;
        for (Entity e : world->LiveEntities())
            names.push_back(world->GetComponent<ObjectComponent>(e).name);
        return names;
    }
    // A saved scene "level" with the given entity names.
    void SaveLevel(const std::vector<std::string>& names) {
        // The world is emptied first, so the file holds just the given names. Afterwards the world
        // still holds them too; a test that wants to prove a load must empty or change it. The
        // current scene name is not set here.
        world->DestroyAllEntities();
        for (const auto& name : names)
            Add(name);
        // A failed assertion here leaves only this helper; the calling test is marked as failed
        // but runs on.
        ASSERT_TRUE(scenes->Save("level", false));
    }
    template <class E>
    void Publish() {
        E event;
        EventBus::Publish(event);
    }
    // The editor is shared between the global slot and the caller, so a test can read the recorded
    // messages while the scene manager uses it. TearDown empties the slot.
    std::shared_ptr<RecordingEditor> InstallEditor() {
        auto editor = std::make_shared<RecordingEditor>();
        BK::Editor::CurrentEditor() = editor;
        return editor;
    }
    // The snapshot folder replaced by a file: no snapshot can be written, for root as well.
    static void BlockSnapshotFolder() {
        // The folder has to go first, since a stream cannot create a file where a directory
        // stands. Tests that need snapshots on disk afterwards must put the folder back.
        fs::remove_all("Resources/Scenes/cmdSave");
        std::ofstream("Resources/Scenes/cmdSave") << "a file where the folder goes";
    }

    // The working directory from before the test, which TearDown returns to, and the temporary
    // game folder.
    fs::path previous, dir;
    std::shared_ptr<BKCS::World> world;
    std::shared_ptr<BK::Manager::FileManager> files;
    std::unique_ptr<SceneManager> scenes;
};

// A bare name gets the scene folder and ".scene"; a name with a folder keeps that folder; a name
// that already has an extension gets no second one, so "my.scene.old" stays as it is.
TEST_F(SceneManagerTest, ResolvesNamesToScenePaths) {
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"level", "Resources\\Scenes\\level.scene"},
        {"Resources\\Levels\\a",
         "Resources\\Levels\\a"
         ".scene"},
        {"level.temp", "Resources\\Scenes\\level.temp"},
        {"my.scene.old", "Resources\\Scenes\\my.scene.old"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(scenes->ResolvePath(c.name), c.path) << c.name;
}

TEST_F(SceneManagerTest, LaunchLoadsTheStartingSceneAndStartsTheHistory) {
    SaveLevel({"A", "B"});
    // Emptied so that A and B can only come from the file.
    world->DestroyAllEntities();
    Publish<LaunchEvent>();
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(scenes->currentName, "level");
    EXPECT_EQ(scenes->nameBuffer, "level");
    // The index is the number the next snapshot will get: loading wrote snapshot 0, so it stands
    // at 1.
    EXPECT_EQ(scenes->snapshotIndex, 1);
    EXPECT_TRUE(fs::exists("Resources/Scenes/cmdSave/level_Command0.cmdSave"));
    EXPECT_TRUE(fs::exists("Resources/Scenes/level.temp"));
}

// A failed change must leave everything of the old scene in place: entities, name, play copy and
// history. If the name alone moved on, the next save would write the old world over another
// scene's file.
TEST_F(SceneManagerTest, AMissingOrBrokenSceneLeavesTheWorldAndTheName) {
    SaveLevel({"A"});
    Publish<LaunchEvent>();  // "level" loaded: its play copy and snapshot 0 exist
    const int32_t snapshots = scenes->snapshotIndex;
    // Cut off in the middle of the array, so this file opens but does not parse, while "missing"
    // already fails at opening. Both failures must come before the world is touched.
    std::ofstream("Resources/Scenes/broken.scene") << "{ \"Entities\": [ ";
    for (const char* name : {"missing", "broken"}) {
        SceneChangeEvent change;
        change.sceneName = name;
        EventBus::Publish(change);
        EXPECT_FALSE(scenes->ChangeScene()) << name;
        // The event raised this flag; it is lowered by hand so that the next name starts without a
        // pending request.
        scenes->changeRequested = false;
        EXPECT_EQ(Names(), std::vector<std::string>{"A"}) << name;
        EXPECT_EQ(scenes->currentName, "level") << name << ": a save must not write this world under the new name";
        EXPECT_TRUE(fs::exists("Resources/Scenes/level.temp")) << name << ": the play copy stays";
        EXPECT_EQ(scenes->snapshotIndex, snapshots) << name;
    }
    // Load gets a named string so the check below can show that a failed load leaves the caller's
    // variable unchanged.
    std::string name = "missing";
    EXPECT_FALSE(scenes->Load(name));
    EXPECT_EQ(name, "missing");
    EXPECT_EQ(Names(), std::vector<std::string>{"A"});
}

// Reading and writing are both tried with names that climb out with backslashes, with forward
// slashes, from within an explicit scene folder, and with an absolute path. Counted from
// Resources/Scenes, two steps up reach the game folder and the third leaves it.
TEST_F(SceneManagerTest, SceneNamesThatLeaveTheGameFolderAreNeitherReadNorWritten) {
    // A readable scene beside the game folder, as a name from a script, a board or the
    // configuration could reach it.
    const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside");
    fs::create_directories(outside);
    SaveLevel({"Victim"});
    // Copied out before the next SaveLevel overwrites level.scene, so the scene outside holds
    // "Victim" and a load that got through would show in Names.
    fs::copy_file("Resources/Scenes/level.scene", outside / "Victim.scene");
    SaveLevel({"A"});
    Publish<LaunchEvent>();
    const std::string out = outside.filename().string();
    for (const std::string& name :
         {"..\\" + out + "\\Victim", "../../../" + out + "/Victim",
          "Resources\\Scenes\\..\\..\\..\\" + out + "\\Victim", std::string("\\tmp\\Victim")}) {
        SceneChangeEvent change;
        change.sceneName = name;
        EventBus::Publish(change);
        // GoogleTest allows one stdout capture at a time, so each capture is read back before the
        // next one starts.
        testing::internal::CaptureStdout();
        EXPECT_FALSE(scenes->ChangeScene()) << name;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("its path leaves the game folder; the current scene stays"), std::string::npos) << output;
        scenes->changeRequested = false;
        EXPECT_EQ(Names(), std::vector<std::string>{"A"}) << name;
        EXPECT_EQ(scenes->currentName, "level") << name;
        testing::internal::CaptureStdout();
        EXPECT_FALSE(scenes->Save(name, false)) << name;
        EXPECT_NE(testing::internal::GetCapturedStdout().find("was not saved: its path leaves the game folder"),
                  std::string::npos);
    }
    // The same scene inside the folder loads.
    fs::copy_file(outside / "Victim.scene", "Resources/Scenes/Victim.scene");
    // A name may contain ".." as long as the resolved path stays inside: this one goes up to
    // Resources and down into Scenes again.
    std::string inside = "Resources\\Scenes\\..\\Scenes\\Victim";
    EXPECT_TRUE(scenes->Load(inside));
    EXPECT_EQ(Names(), std::vector<std::string>{"Victim"});
    // One entry, the Victim.scene copied there by the test itself; a second one would be a file
    // written by Save.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1)
        << "nothing written beside the game folder";
    fs::remove_all(outside);
}

// If either pipe were opened in the plain way, this test would hang instead of failing.
TEST_F(SceneManagerTest, PipesInTheSceneFolderHoldNothingUp) {
    // A pipe without a writer blocks a plain open for reading or writing.
    ASSERT_EQ(mkfifo("Resources/Scenes/pipe.scene", 0600), 0);
    ASSERT_EQ(mkfifo("Resources/Scenes/pipe.temp", 0600), 0);
    // Launching takes the scene from currentName, so setting it here after Init overrides the
    // configured "level".
    scenes->currentName = "pipe";
    testing::internal::CaptureStdout();
    Publish<LaunchEvent>();  // not loaded: the scene starts empty under its name, with its play copy
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("pipe.scene\": not a regular file"), std::string::npos) << output;
    // The pipe under the copy's name has been replaced by a real file, while the pipe under the
    // scene's name below is left as it was.
    EXPECT_TRUE(fs::is_regular_file("Resources/Scenes/pipe.temp"));
    EXPECT_EQ(fs::status("Resources/Scenes/pipe.scene").type(), fs::file_type::fifo);
}

// Snapshot 0 is the empty scene and snapshot n holds n entities, so the entity count tells which
// snapshot is loaded. After 25 edits the newest is 25, and 18 steps back lead to snapshot 7.
TEST_F(SceneManagerTest, UndoGoesBackAtMostEighteenStepsAndRedoForward) {
    SaveLevel({});
    scenes->currentName = "level";
    scenes->TakeSnapshot(true);
    for (int edit = 1; edit <= 25; ++edit) {
        Add("E" + std::to_string(edit));
        scenes->TakeSnapshot(false);
    }
    // 26 snapshots, numbered 0 to 25; the index is one past the snapshot now shown.
    EXPECT_EQ(scenes->snapshotIndex, 26);
    EXPECT_EQ(scenes->snapshotCount, 26);
    EXPECT_TRUE(fs::exists("Resources/Scenes/cmdSave/level_Command0.cmdSave"));
    for (int n = 1; n <= 6; ++n)
        EXPECT_FALSE(fs::exists("Resources/Scenes/cmdSave/level_Command" + std::to_string(n) + ".cmdSave")) << n;
    // Nineteen files stay: the current state, 25, and the eighteen before it. Snapshot 0 also
    // stays on disk although undo no longer reaches it.
    for (int n = 7; n <= 25; ++n)
        EXPECT_TRUE(fs::exists("Resources/Scenes/cmdSave/level_Command" + std::to_string(n) + ".cmdSave")) << n;

    for (int step = 1; step <= 18; ++step) {
        scenes->Undo();
        EXPECT_EQ(world->LiveEntities().size(), static_cast<std::size_t>(25 - step)) << step;  // snapshot 25-step
    }
    // Each undo lowers the index by one, 26 - 18 = 8, and loads the snapshot below it, number 7.
    EXPECT_EQ(scenes->snapshotIndex, 8);
    scenes->Undo();  // the 19th does nothing
    EXPECT_EQ(world->LiveEntities().size(), 7u);

    scenes->Redo();
    EXPECT_EQ(world->LiveEntities().size(), 8u);
    EXPECT_EQ(scenes->snapshotIndex, 9);

    // The index is 9 here, so the edit becomes snapshot 9 and index and count both end at 10. The
    // old snapshots from 10 upwards no longer count, and the Redo below has nothing to load.
    Add("new edit");  // an edit drops the redo steps
    scenes->TakeSnapshot(false);
    EXPECT_EQ(scenes->snapshotIndex, 10);
    EXPECT_EQ(scenes->snapshotCount, 10);
    const auto before = Names();
    scenes->Redo();
    EXPECT_EQ(Names(), before);
}

// Dropping the redo steps lowers the count, so a window worked out from the count alone would open
// again towards snapshots that were already deleted. Undo has to stop at the oldest one still
// kept.
TEST_F(SceneManagerTest, UndoNeverReachesASnapshotThatIsGone) {
    SaveLevel({});
    scenes->currentName = "level";
    scenes->TakeSnapshot(true);
    for (int edit = 1; edit <= 25; ++edit) {
        Add("E" + std::to_string(edit));
        scenes->TakeSnapshot(false);
    }
    for (int step = 0; step < 18; ++step)
        scenes->Undo();
    ASSERT_EQ(scenes->snapshotIndex, 8);  // snapshots 1..6 were deleted
    Add("edit");
    scenes->TakeSnapshot(false);  // index and count 9: the window allows going back further
    // Eight entities: the seven of snapshot 7 and the new edit, stored as snapshot 8.
    const std::size_t current = world->LiveEntities().size();
    for (int step = 0; step < 5; ++step)
        scenes->Undo();
    // Only the first of the five undos has an effect, from index 9 to 8; the next would need
    // snapshot 6.
    EXPECT_EQ(scenes->snapshotIndex, 8);  // stopped at snapshot 7, the oldest one kept
    EXPECT_EQ(world->LiveEntities().size(), current - 1);
}

TEST_F(SceneManagerTest, StoppingPlayRestoresTheWorldAndTheName) {
    SaveLevel({"A", "B"});
    scenes->currentName = scenes->savedName = "level";
    Publish<ScenePlayEvent>();
    EXPECT_TRUE(scenes->playing);
    // SavePlayCopy was not called, so the play event itself must have written the copy.
    ASSERT_TRUE(fs::exists("Resources/Scenes/level.temp"));
    Add("spawned during play");
    // Relies on the first entity of an emptied world getting id 0. An added and a changed entity
    // together show that the whole world is replaced, not just trimmed.
    world->GetComponent<ObjectComponent>(0).name = "renamed";
    scenes->currentName = "elsewhere";  // a script changed the scene name during play
    Publish<SceneStopEvent>();
    EXPECT_FALSE(scenes->playing);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(scenes->currentName, "level");
}

// The save writes A and B to level.scene, while stopping must still return to the state before
// play, A alone. If saving refreshed or removed the play copy, B would survive the stop.
TEST_F(SceneManagerTest, SavingWhilePlayingKeepsThePlayCopy) {
    SaveLevel({"A"});
    scenes->currentName = scenes->savedName = "level";
    Publish<ScenePlayEvent>();
    Add("B");
    ASSERT_TRUE(scenes->Save("level", false));
    Publish<SceneStopEvent>();
    EXPECT_EQ(Names(), std::vector<std::string>{"A"});
}

TEST_F(SceneManagerTest, NewSceneWhilePlayingEndsPlayFirst) {
    SaveLevel({"A"});
    scenes->currentName = scenes->savedName = "level";
    Publish<ScenePlayEvent>();
    // Play has to end as part of this call. With the flag still set, the later stop would load the
    // old scene's play copy over the new scene.
    scenes->NewScene();
    EXPECT_FALSE(scenes->playing);
    EXPECT_EQ(scenes->currentName, "default");
    EXPECT_EQ(scenes->snapshotIndex, 1);
    Publish<SceneStopEvent>();  // a later stop does not bring the old scene back
}

TEST_F(SceneManagerTest, AFailedSaveIsNotReportedAsSaved) {
    fs::create_directories("Resources/Scenes/blocked.scene");  // a folder where the file should go
    testing::internal::CaptureStdout();
    // Both halves are checked below: the success message must be absent and the failure message
    // present, besides the false result.
    EXPECT_FALSE(scenes->Save("blocked", false));
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_EQ(output.find("File saved."), std::string::npos) << output;
    EXPECT_NE(output.find("File not saved"), std::string::npos) << output;
}

TEST_F(SceneManagerTest, GameModeSceneChangesPlayAtOnce) {
    BK::EngineConfig().EditorActive = false;
    SaveLevel({"A"});
    int plays = 0;
    // Keyed by the fixture, so TearDown removes it before anything else is taken down; the handler
    // holds a reference to the local counter.
    EventBus::Subscribe<ScenePlayEvent>(this, [&](const ScenePlayEvent*) {
        ++plays;
        return false;
    });
    SceneChangeEvent change;
    change.sceneName = "level";
    EventBus::Publish(change);
    // The event only notes the request. The world is exchanged in ChangeScene, so whoever
    // published the event does not lose its entities in the middle of the call.
    EXPECT_TRUE(scenes->changeRequested);
    scenes->ChangeScene();
    EXPECT_EQ(plays, 1);
    EXPECT_EQ(scenes->tempPath, "Resources\\Scenes\\level.temp");
    EXPECT_FALSE(fs::exists("Resources/Scenes/level.temp")) << "game mode writes no play-mode copy";
}

TEST_F(SceneManagerTest, WithoutItsStartingSceneTheEngineStartsAnEmptyScene) {
    for (const bool editor : {true, false}) {
        BK::EngineConfig().EditorActive = editor;
        int plays = 0;
        // Keyed by the counter's address and removed within the same pass, because the counter
        // ends with the loop body.
        EventBus::Subscribe<ScenePlayEvent>(&plays, [&](const ScenePlayEvent*) {
            ++plays;
            return false;
        });
        Publish<LaunchEvent>();  // no "level" file yet
        EventBus::Unsubscribe(&plays);
        EXPECT_TRUE(Names().empty()) << editor;
        EXPECT_EQ(scenes->currentName, "level") << "saving creates the starting scene";
        if (editor) {
            EXPECT_EQ(plays, 0);
            EXPECT_EQ(scenes->snapshotIndex, 1) << "the undo history starts";
            EXPECT_TRUE(fs::exists("Resources/Scenes/cmdSave/level_Command0.cmdSave"));
        } else {
            EXPECT_EQ(plays, 1) << "game mode plays the empty scene";
            Publish<SceneStopEvent>();
        }
    }
}

// The refused value must not be treated as an empty name: that would resolve to
// Resources\Scenes\.scene, where a loadable scene is planted. The engine has to fall back to
// "default" and an empty world.
TEST_F(SceneManagerTest, ARefusedStartingSceneLeavesTheDefaultScene) {
    // A scene under the name an empty starting scene would resolve to.
    SaveLevel({"Planted"});
    fs::copy_file("Resources/Scenes/level.scene", "Resources/Scenes/.scene");
    std::ofstream("config.ini") << "ResourceDir Resources\nStartingScene ..\\..\\outside\\Victim\n";
    for (const bool editor : {true, false}) {
        BK::EngineConfigValues config;
        std::string failure;
        testing::internal::CaptureStdout();
        // Reading still succeeds: a starting scene outside the folder costs only that setting and
        // is reported on stdout.
        ASSERT_TRUE(BK::ReadConfigFile("config.ini", config, failure)) << failure;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("StartingScene \"..\\..\\outside\\Victim\" leaves the game folder; it is not used."),
                  std::string::npos)
            << output;
        config.EditorActive = editor;
        BK::EngineConfig() = config;
        // Built anew after the configuration is replaced, so that it starts from this
        // configuration and not from the "level" of SetUp.
        scenes = std::make_unique<SceneManager>();
        scenes->Init(world, files);
        // The world still holds entities from SaveLevel or the previous pass; without this the
        // check for an empty world would prove nothing.
        world->DestroyAllEntities();
        Publish<LaunchEvent>();
        EXPECT_TRUE(Names().empty()) << editor;
        EXPECT_EQ(scenes->currentName, "default") << editor;
        if (editor)
            EXPECT_TRUE(fs::exists("Resources/Scenes/cmdSave/default_Command0.cmdSave"));
        else
            Publish<SceneStopEvent>();
    }
}

// The paths look as if they lie inside the game folder, and only following the links shows that
// they do not. Three removals are tried: the play copy on a scene change, old snapshots, and the
// general clean-up.
TEST_F(SceneManagerTest, CopiesReachedThroughALinkOutOfTheGameFolderAreNotRemoved) {
    const fs::path outside = dir.parent_path() / (dir.filename().string() + "-outside");
    fs::create_directories(outside);
    for (const char* name : {"level.temp", "level_Command1.cmdSave"})
        std::ofstream(outside / name) << "outside";
    fs::create_directory_symlink(outside, "Resources/Linked");
    fs::remove_all("Resources/Scenes/cmdSave");
    fs::create_directory_symlink(outside, "Resources/Scenes/cmdSave");
    SaveLevel({"A"});
    testing::internal::CaptureStdout();
    // The play copy of the scene changed from.
    scenes->tempPath = "Resources\\Linked\\level.temp";
    scenes->currentName = "level";
    ASSERT_TRUE(scenes->ChangeScene());
    // Snapshots past the kept ones, and the history reset, remove the oldest.
    for (int32_t i = 0; i <= SceneManager::KeptSnapshots + 2; ++i)
        scenes->TakeSnapshot(false);
    scenes->TakeSnapshot(true);
    scenes->DeleteTempFiles();
    const std::string output = testing::internal::GetCapturedStdout();
    for (const char* name : {"level.temp", "level_Command1.cmdSave"})
        EXPECT_EQ(ReadText(outside / name), "outside") << name;
    // Just the two files planted above, so no snapshot was written through the linked folder
    // either.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 2) << "nothing written there";
    EXPECT_NE(output.find("\"Resources/Linked/level.temp\" leads outside the game folder; it is not removed."),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("\"Resources/Scenes/cmdSave/level_Command1.cmdSave\" leads outside the game folder; it is "
                          "not removed."),
              std::string::npos)
        << output;
    fs::remove_all(outside);
}

TEST_F(SceneManagerTest, SnapshotsOfANameWithAnExtensionStayFindable) {
    SaveLevel({"A"});
    scenes->currentName = "level.temp";  // the name a stopped play session leaves behind
    scenes->TakeSnapshot(true);
    Add("B");
    scenes->TakeSnapshot(false);
    // The snapshot name is built from the whole scene name, extension included. Writing and
    // reading must build it alike, or Undo would look for a different file.
    EXPECT_TRUE(fs::exists("Resources/Scenes/cmdSave/level.temp_Command1.cmdSave"));
    scenes->Undo();
    EXPECT_EQ(Names(), std::vector<std::string>{"A"});
    scenes->MakeTempPath();
    // The ".temp" is not added twice, so "level" and "level.temp" share one play copy path.
    EXPECT_EQ(scenes->tempPath, "Resources\\Scenes\\level.temp");
}

// No frame runs between the change and the checks, so ChangeScene itself must bring the transform
// systems up to date before it returns.
TEST_F(SceneManagerTest, WorldTransformsAreCurrentRightAfterAChange) {
    Signature transformOnly;
    transformOnly.set(world->GetComponentType<BK::Component::TransformComponent>());
    world->RegisterSystem<BK::System::TransformSystem>();
    world->SetSystemSignature<BK::System::TransformSystem>(transformOnly);
    world->RegisterSystem<BK::System::ParentChildTransformSystem>();
    world->SetSystemSignature<BK::System::ParentChildTransformSystem>(transformOnly);
    world->DestroyAllEntities();
    const Entity parent = Add("parent");
    const Entity child = Add("child");
    BK::Component::TransformComponent placed;
    placed.position = {1, 2, 3};
    world->AddComponent(parent, placed);
    world->AddComponent(child, placed);
    world->SetParent(parent, child);
    ASSERT_TRUE(scenes->Save("level", false));
    scenes->currentName = "level";
    scenes->ChangeScene();
    // Looked up with the id from before the change, so this also relies on the loaded entities
    // getting their old ids back.
    const auto& loaded = world->GetComponent<BK::Component::TransformComponent>(child);
    // The child's translation adds to its parent's: x is 1 + 1 = 2 and z is 3 + 3 = 6. Without the
    // parent step they would be 1 and 3.
    EXPECT_FLOAT_EQ(loaded.worldMatrix[3][0], 2.0f);
    EXPECT_FLOAT_EQ(loaded.worldMatrix[3][2], 6.0f);
}

TEST_F(SceneManagerTest, ASceneChangeEndsPhysicsBeforeTheEntitiesGo) {
    SaveLevel({"A", "B"});
    std::vector<std::string> aliveWhenPhysicsEnded;
    int ended = 0;
    // The callback records which names are alive at the moment it runs. "Old" shows that it came
    // before the old entities were destroyed; an empty list or A and B would mean it came too
    // late.
    scenes->endPhysics = [&] {
        ++ended;
        aliveWhenPhysicsEnded = Names();
    };
    world->DestroyAllEntities();
    Add("Old");
    SceneChangeEvent change;
    change.sceneName = "level";
    EventBus::Publish(change);
    ASSERT_TRUE(scenes->ChangeScene());
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(aliveWhenPhysicsEnded, std::vector<std::string>{"Old"});
    // A scene that cannot be read changes nothing, physics included.
    change.sceneName = "missing";
    EventBus::Publish(change);
    EXPECT_FALSE(scenes->ChangeScene());
    EXPECT_EQ(ended, 1);
}

// The callback must run once for each real replacement, while the old entities still exist, and
// not at all for a file that cannot be read.
TEST_F(SceneManagerTest, ScriptsEndWhileTheOldWorldStandsBeforeASceneReplacesIt) {
    SaveLevel({"A"});
    std::ofstream("Resources/Scenes/broken.scene") << "{ \"Entities\": [ ";
    std::vector<std::string> seen;  // the world's names each time the seam runs
    scenes->destroyScripts = [&] {
        const std::vector<std::string> names = Names();
        seen.push_back(names.empty() ? "" : names.front());
    };
    scenes->currentName = scenes->savedName = "level";
    Publish<ScenePlayEvent>();
    // Renamed so that the world during play can be told apart from the restored one, which holds
    // "A" again.
    world->GetComponent<ObjectComponent>(0).name = "during play";
    Publish<SceneStopEvent>();  // play ends: the play copy replaces the world
    std::string broken = "broken";
    EXPECT_FALSE(scenes->Load(broken));  // an unreadable file replaces nothing
    std::string level = "level";
    EXPECT_TRUE(scenes->Load(level));
    // The stop sees the world of play, the last load sees the restored one, and the broken file in
    // between adds no entry.
    EXPECT_EQ(seen, (std::vector<std::string>{"during play", "A"}));
}

// The copy is what a stop returns to, so play must not start without it. The user is told once,
// the scene file stays as it was, and a second try succeeds when the obstacle is gone.
TEST_F(SceneManagerTest, PlayIsRefusedWhenThePlayCopyCannotBeWritten) {
    const auto editor = InstallEditor();
    const fs::path temp = "Resources/Scenes/level.temp";
    for (const bool sizeLimit : {false, true}) {
        SCOPED_TRACE(sizeLimit ? "every write fails" : "a folder where the copy goes");
        SaveLevel({"A"});
        const std::string scene = ReadText("Resources/Scenes/level.scene");
        scenes->currentName = scenes->savedName = "level";
        editor->notifications.clear();
        {
            // Optional, so that only one of the two cases sets the limit. It ends with this block,
            // before the files are read and written again below.
            std::optional<TestSupport::FileSizeLimit> limit;
            if (sizeLimit)
                limit.emplace(64);
            else
                fs::create_directories(temp / "inside");
            EXPECT_FALSE(scenes->SavePlayCopy());
        }
        EXPECT_EQ(editor->notifications, std::vector<std::string>{"Play was refused: the play-mode copy "
                                                                  "\"Resources\\Scenes\\level.temp\" could not be "
                                                                  "written."});
        EXPECT_FALSE(scenes->playing);
        EXPECT_EQ(ReadText("Resources/Scenes/level.scene"), scene);
        fs::remove_all(temp);
        EXPECT_TRUE(scenes->SavePlayCopy()) << "a writable folder plays again";
        EXPECT_TRUE(fs::is_regular_file(temp));
    }
}

TEST_F(SceneManagerTest, StopRestoresTheSceneFromMemoryWhenItsCopyCannotBeRead) {
    const fs::path temp = "Resources/Scenes/level.temp";
    // The first three lose a copy that was written properly; the last has none on disk from the
    // start. In each case the copy in memory is all that is left.
    for (const std::string how : {"removed", "broken", "replaced by a folder", "never written"}) {
        SCOPED_TRACE(how);
        SaveLevel({"A", "B"});
        scenes->currentName = scenes->savedName = "level";
        if (how == "never written") {
            // The limit covers only the start of play; the stop and the later save run without it.
            TestSupport::FileSizeLimit limit(64);
            Publish<ScenePlayEvent>();  // play reached without the editor's check
        } else {
            ASSERT_TRUE(scenes->SavePlayCopy());
            Publish<ScenePlayEvent>();
        }
        ASSERT_TRUE(scenes->playing);
        Add("spawned during play");
        if (how == "removed") {
            fs::remove(temp);
        } else if (how == "broken") {
            std::ofstream(temp) << "{ \"Entities\": [";
        } else if (how == "replaced by a folder") {
            fs::remove(temp);
            // The inner folder keeps the directory from being empty, so a plain remove cannot
            // clear it out of the way.
            fs::create_directories(temp / "inside");
        }
        testing::internal::CaptureStdout();
        Publish<SceneStopEvent>();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
        EXPECT_NE(output.find("the scene was restored from the copy kept in memory"), std::string::npos) << output;
        // Restoring from memory counts as a full restore, so saving stays allowed.
        EXPECT_FALSE(scenes->sceneNotRestored);
        EXPECT_TRUE(scenes->Save("level", false)) << "the restored scene saves";
        fs::remove_all(temp);
    }
}

TEST_F(SceneManagerTest, UndoAndRedoReadSnapshotsFromMemoryWhenTheirFilesAreGone) {
    for (const bool blocked : {false, true}) {
        SCOPED_TRACE(blocked ? "no snapshot could be written" : "snapshots removed behind the editor's back");
        SaveLevel({});
        scenes->currentName = "level";
        if (blocked)
            BlockSnapshotFolder();
        scenes->TakeSnapshot(true);
        Add("E1");
        scenes->TakeSnapshot(false);
        Add("E2");
        scenes->TakeSnapshot(false);
        // Snapshot 0 is empty, 1 holds E1 and 2 holds E1 and E2.
        ASSERT_EQ(scenes->snapshotIndex, 3);
        // Deleted through the path the manager itself builds, turned into a native one. When the
        // folder is blocked there are no files to delete, so the loop does not run.
        for (int n = 0; n < 3 && !blocked; ++n)
            ASSERT_TRUE(fs::remove(Platform::NativePath(scenes->SnapshotPath(n))));
        testing::internal::CaptureStdout();
        scenes->Undo();
        EXPECT_EQ(Names(), std::vector<std::string>{"E1"});
        scenes->Undo();
        EXPECT_TRUE(Names().empty());
        scenes->Redo();
        scenes->Redo();
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_EQ(Names(), (std::vector<std::string>{"E1", "E2"}));
        EXPECT_EQ(scenes->snapshotIndex, 3);
        // The path is quoted just as it was joined, with two backslashes before cmdSave. Capturing
        // began after the snapshots were taken, so even the message about a failed write has to
        // come from undo or redo.
        EXPECT_NE(
            output.find("The undo snapshot \"Resources\\Scenes\\\\cmdSave\\level_Command0.cmdSave\" could not be " +
                        std::string(blocked ? "written" : "read back")),
            std::string::npos)
            << output;
        // The next pass needs a real folder here; remove_all takes away a folder or the blocking
        // file alike.
        fs::remove_all("Resources/Scenes/cmdSave");
        fs::create_directories("Resources/Scenes/cmdSave");
    }
}

// With no file to fall back on, the steps below run purely on the copies in memory. These must not
// grow with the number of edits, and must cover all eighteen steps.
TEST_F(SceneManagerTest, SnapshotsKeptInMemoryFollowTheUndoWindow) {
    BlockSnapshotFolder();
    SaveLevel({});
    scenes->currentName = "level";
    scenes->TakeSnapshot(true);
    for (int edit = 1; edit <= 25; ++edit) {
        Add("E" + std::to_string(edit));
        scenes->TakeSnapshot(false);
    }
    EXPECT_EQ(scenes->snapshotIndex, 26);
    // Numbers 7 to 25, the same nineteen as on disk; snapshot 0 gets no extra copy in memory.
    ASSERT_EQ(scenes->snapshotCopies.size(), 19u) << "the snapshots undo can reach, no more";
    EXPECT_EQ(scenes->snapshotCopies.begin()->first, 7);
    for (int step = 1; step <= 18; ++step) {
        scenes->Undo();
        EXPECT_EQ(world->LiveEntities().size(), static_cast<std::size_t>(25 - step)) << step;
    }
    scenes->Undo();  // the 19th does nothing
    EXPECT_EQ(world->LiveEntities().size(), 7u);
    scenes->Redo();
    EXPECT_EQ(world->LiveEntities().size(), 8u);
    Add("new edit");  // drops the redo steps, in memory too
    scenes->TakeSnapshot(false);
    // The edit was stored as number 9, so the copies 10 to 25 of the dropped redo steps are gone
    // too.
    EXPECT_EQ(scenes->snapshotCopies.rbegin()->first, 9);
    const auto before = Names();
    scenes->Redo();
    EXPECT_EQ(Names(), before);
}

// With file and memory both lost, the world may hold only part of the scene, and a save would
// overwrite the good file with it. The flag blocks saves and undo steps until a scene loads or a
// new one is begun.
TEST_F(SceneManagerTest, WhenNoCopyRestoresTheSceneSavesAreRefusedUntilASceneLoads) {
    const auto editor = InstallEditor();
    const fs::path temp = "Resources/Scenes/level.temp";
    for (const std::string trigger : {"stop", "script rebuild"}) {
        SCOPED_TRACE(trigger);
        SaveLevel({"A", "B"});
        const std::string scene = ReadText("Resources/Scenes/level.scene");
        scenes->currentName = scenes->savedName = "level";
        if (trigger == "stop") {
            ASSERT_TRUE(scenes->SavePlayCopy());
            Publish<ScenePlayEvent>();
            Add("spawned during play");
        } else {
            // What the rebuild does around building the scripts.
            scenes->MakeTempPath();
            ASSERT_TRUE(scenes->SaveTemp());
            world->DestroyAllEntities();
        }
        fs::remove(temp);
        // Together with the removed file this takes away the second source, which would otherwise
        // restore the scene quietly.
        scenes->tempCopy = {};  // memory lost as well
        editor->notifications.clear();
        if (trigger == "stop")
            Publish<SceneStopEvent>();
        else
            EXPECT_FALSE(scenes->LoadTemp());
        EXPECT_TRUE(scenes->sceneNotRestored);
        ASSERT_EQ(editor->notifications.size(), 1u);
        EXPECT_EQ(editor->notifications[0],
                  "The scene could not be restored from its play-mode copy \"Resources\\Scenes\\level.temp\" or "
                  "from memory; saving is refused until a scene is loaded.");

        EXPECT_FALSE(scenes->Save("level", false));
        scenes->SaveWithConfirm();
        EXPECT_TRUE(editor->questions.empty()) << "no question before a refused save";
        // One message for the failed restore, one for Save and one for SaveWithConfirm.
        EXPECT_EQ(editor->notifications.size(), 3u);
        EXPECT_EQ(editor->notifications.back(),
                  "Not saved: the scene could not be restored, so the world may be incomplete. Load a scene before "
                  "saving.");
        EXPECT_EQ(ReadText("Resources/Scenes/level.scene"), scene) << "the user's scene is untouched";
        // The index must stand still: a snapshot of this world would let undo bring the incomplete
        // state back later.
        const int32_t steps = scenes->snapshotIndex;
        Add("edit");
        scenes->TakeSnapshot(false);
        EXPECT_EQ(scenes->snapshotIndex, steps) << "no undo step of such a world";

        // Play and stop bring back the world the copy was written from: still not to be saved.
        ASSERT_TRUE(scenes->SavePlayCopy());
        Publish<ScenePlayEvent>();
        Publish<SceneStopEvent>();
        EXPECT_TRUE(scenes->sceneNotRestored);

        scenes->currentName = "level";
        // Reading the untouched scene file replaces the whole world, and that is what lifts the
        // refusal.
        ASSERT_TRUE(scenes->ChangeScene());
        EXPECT_FALSE(scenes->sceneNotRestored);
        EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
        EXPECT_TRUE(scenes->Save("level", false));
        editor->notifications.clear();
    }
    // Set by hand, as only the effect of NewScene on the flag matters here.
    scenes->sceneNotRestored = true;
    scenes->NewScene();
    EXPECT_FALSE(scenes->sceneNotRestored) << "a new scene may be saved";
}

// Listing a path that is not a directory makes std::filesystem report an error. It must neither
// escape as an exception nor stop the clean-up before it reaches old.temp.
TEST_F(SceneManagerTest, AFileWhereTheSnapshotFolderWasLeavesTheOtherCopiesToBeDeleted) {
    std::ofstream("Resources/Scenes/old.temp") << "{}";
    BlockSnapshotFolder();
    EXPECT_NO_THROW(scenes->DeleteSnapshotFiles());
    EXPECT_NO_THROW(scenes->DeleteTempFiles());
    EXPECT_FALSE(fs::exists("Resources/Scenes/old.temp"));
}
