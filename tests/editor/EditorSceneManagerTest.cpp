// The scene and prefab file window on the null GUI back end, in a folder of its own: scene files
// saved, loaded after "Load a new file?" and replaced by a default scene when missing; prefab files
// written from the selection and loaded back; files dropped from a drag source; the recompile
// events; and names that would leave the resource folder refused.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "EditorGuiFixture.h"
#include "components/ComponentReflection.h"
#include "components/Components.h"
#include "core/EngineConfig.h"
#include "editor/windows/EditorSceneManager.h"
#include "engine/GameWindow.h"
#include "events/EditorEvents.h"
#include "events/KeyEvents.h"
#include "managers/FileManager.h"
#include "managers/SceneManager.h"
#include "serialization/Serializer.h"

namespace {

using BK::Component::ObjectComponent;
using BK::Component::PrefabComponent;
using BK::Editor::EditorSceneManager;
using EditorTest::Counter;
using EditorTest::ReadFile;
namespace fs = std::filesystem;

constexpr const char* Window = "EditorSceneManager";

// Standard 32-bit FNV-1a.
uint32_t Fnv1a(const std::string& text) {
    // The basis is also the result for an empty text. Each byte is xored in before the
    // multiplication, which wraps modulo 2^32 because the type is unsigned.
    uint32_t hash = 0x811c9dc5u;
    // Bytes are read as unsigned char: a plain char above 0x7F could be negative, and its sign
    // extension would flip the upper 24 bits of the hash.
    for (const unsigned char c : text)
        hash = (hash ^ c) * 0x01000193u;
    return hash;
}

// Fixture that runs the window against real files. Part of its state outlives a test: the
// GameWindow's scene manager, the Serializer's world, the static prefab name and recompile flag,
// and EditorActive. SetUp and BeforeInit give these known values, and a change that adds such
// state needs the same treatment, or one test's result depends on the test before it.
class SceneFiles : public EditorTest::EditorGui {
protected:
    // Registration is shared by the whole suite, whereas the world and its entities are made anew
    // for each test.
    static void SetUpTestSuite() { EditorTest::RegisterTypesOnce(); }
    void BeforeInit() override {
        // One level down, so that a name escaping the working folder still lands in the test's own.
        fs::create_directories(folder / "Work");
        // The folder has to exist before it can become the working folder. From here on relative
        // paths such as "Resources/Scenes" resolve below Work, so the directories made further
        // down depend on this line coming first.
        fs::current_path(folder / "Work");
        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        fs::create_directories("Resources/Scenes");
        fs::create_directories("Resources/Prefabs");
        // Kept so that TearDown can put back the value found here, whichever it was.
        editorActive = BK::EngineConfig().EditorActive;
        BK::EngineConfig().EditorActive = true;
    }
    void SetUp() override {
        EditorGui::SetUp();
        // The window gets the whole left region; the outline stays closed when a new scene
        // brings the windows back, as it does once closed from the Windows menu.
        editor->FindWindow("SceneEditor")->open = false;
        // The two lists run in parallel: index i means the same window in both, which is why this
        // loops by index and clears the window's own flag together with the remembered one.
        for (std::size_t i = 0; i < editor->windows.size(); ++i) {
            if (editor->windows[i]->GetName() == "Hierarchy")
                editor->windows[i]->open = editor->windowOpenFlags[i] = false;
        }
        // The Serializer is handed a raw pointer and shares no ownership of the world, so TearDown
        // has to take it back.
        Serializer::Instance().SetWorld(world.get());
        // A reference to the GameWindow's own pointer: assigning to it replaces the manager that
        // the rest of the editor reaches through the GameWindow.
        auto& scenes = BK::Engine::GameWindow::Instance()->sceneManager;
        scenes = std::make_shared<BK::Manager::SceneManager>();
        scenes->world = world;
        // The current scene and the text of the name field are separate values. Both start as
        // "Start", so a test can tell an edited field from a scene that was really saved or
        // loaded.
        scenes->currentName = "Start";
        scenes->nameBuffer = "Start";
        dragSource = &AddFileSource(ImVec2(1000.0f, 400.0f), ImVec2(200.0f, 120.0f));
        // The window covers x 300 to 900 and y 60 to 620, large enough for its fields to be
        // clicked. Calls by name change nothing for a window ImGui has not drawn yet.
        ImGui::SetWindowPos(Window, ImVec2(300.0f, 60.0f));
        ImGui::SetWindowSize(Window, ImVec2(600.0f, 560.0f));
        ImGui::SetWindowFocus(Window);
        Frame(2);
        crate = world->CreateEntity();
        world->AddComponent(crate, ObjectComponent{"Crate"});
        // Both values are static, so without these two lines a name typed or a box unticked in one
        // test would still be there in the next.
        EditorSceneManager::PrefabName().clear();
        EditorSceneManager::RecompileOnRefocus() = true;
    }
    // The scene manager and the Serializer let go of the world before the base class tears down.
    // EditorActive is restored last, so it stays true while the editor shuts down.
    void TearDown() override {
        BK::Engine::GameWindow::Instance()->sceneManager.reset();
        Serializer::Instance().SetWorld(nullptr);
        EditorGui::TearDown();
        BK::EngineConfig().EditorActive = editorActive;
    }

    BK::Manager::SceneManager& Scenes() { return *BK::Engine::GameWindow::Instance()->sceneManager; }
    // The cast to a reference throws std::bad_cast if the window of that name has another type,
    // rather than giving a null pointer.
    EditorSceneManager& Panel() { return dynamic_cast<EditorSceneManager&>(*editor->FindWindow(Window)); }

    // Lists the queue from front to back, so comparing the result with a vector checks the texts,
    // their order and their number at once.
    std::vector<std::string> Messages() const {
        std::vector<std::string> messages;
        for (const auto& popUp : *editor->popUps)
            messages.push_back(popUp->GetMessage());
        return messages;
    }
    // Answers the popup at the front of the queue.
    void Answer(bool yes) {
        // ASSERT leaves this helper but not the test that called it, so the caller's later checks
        // still run after a failure here.
        ASSERT_FALSE(editor->popUps->empty());
        // Copied out before pop_front removes the element, and popped before Confirm runs:
        // afterwards the queue holds just the older popups and whatever confirming has added. A
        // "No" calls nothing on the popup and merely drops it.
        auto popUp = editor->popUps->front();
        editor->popUps->pop_front();
        if (yes)
            popUp->Confirm();
        Frame();
    }
    // The text is added to what the field already holds: typing "b" into "Level2" gives "Level2b".
    // Clear the buffer first when the whole name matters.
    void Type(const std::string& label, const std::string& text) {
        Click(Window, label);
        TypeText(text);
    }
    // Walks the entity numbers upwards, so names come in the order of those numbers, not of
    // creation. Living entities without an ObjectComponent are left out.
    std::vector<std::string> ObjectNames() {
        std::vector<std::string> names;
        for (Entity entity = 0; entity < MaxEntities; ++entity) {
            if (world->IsAlive(entity)) {
                if (auto [object, found] = world->TryGetComponent<ObjectComponent>(entity); found)
                    names.push_back(object->name);
            }
        }
        return names;
    }
    // Drags the source's entry over a field and releases it there.
    void DropOn(const std::string& label, const std::string& relativePath) {
        // An existing file is kept, so a test can drop a prefab it has really saved. A missing one
        // is created as "{}", which has the right extension but loads no entity.
        if (!fs::exists(relativePath))
            std::ofstream(relativePath) << "{}";
        const std::string name = dragSource->Offer(fs::current_path() / relativePath).name;
        // The offered entry has to be drawn once before it can be found by name and dragged.
        Frame();
        DropFile(name, Centre(Item(Window, label)));
    }

    EditorTest::FileSource* dragSource = nullptr;
    Entity crate = NoEntity;
    bool editorActive = false;
};

TEST_F(SceneFiles, SaveWritesTheNamedSceneAndLoadBringsItBackAfterNewScene) {
    Scenes().nameBuffer = "Level1";
    Click(Window, "Save Scene");
    ASSERT_TRUE(fs::exists("Resources/Scenes/Level1.scene"));
    EXPECT_EQ(Scenes().currentName, "Level1");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"File saved."}));
    editor->popUps->clear();

    Click(Window, "Create New Scene");
    EXPECT_TRUE(ObjectNames().empty()) << "a new scene at once, without a question";
    EXPECT_EQ(Scenes().nameBuffer, "default");
    EXPECT_TRUE(Messages().empty());

    // Creating the scene has set the field to "default", so the name must be entered again before
    // loading.
    Scenes().nameBuffer = "Level1";
    Click(Window, "Load Scene");
    EXPECT_TRUE(ObjectNames().empty()) << "nothing loads before the answer";
    ASSERT_EQ(Messages(), (std::vector<std::string>{"Load a new file?"}));
    Answer(true);
    EXPECT_EQ(ObjectNames(), (std::vector<std::string>{"Crate"}));
    EXPECT_EQ(Scenes().currentName, "Level1");

    // The same button that saved at once above now asks, because Level1.scene exists by this
    // point.
    Click(Window, "Save Scene");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Overwrite the current scene?"}));
    editor->popUps->clear();

    // As Ctrl+S: a playing world is not saved over the authored scene.
    editor->playing = true;
    // A new name, so that the missing file proves nothing was written; Level1.scene would exist
    // either way.
    Scenes().nameBuffer = "Played";
    Click(Window, "Save Scene");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"The scene is playing: stop it to save."}));
    EXPECT_FALSE(fs::exists("Resources/Scenes/Played.scene"));
    editor->playing = false;
}

TEST_F(SceneFiles, EnterInTheNameFieldAsksOnceAndLeavingItByClickAsksNothing) {
    Scenes().nameBuffer.clear();
    Type("FileName", "Level2");
    EXPECT_EQ(Scenes().nameBuffer, "Level2");
    Click(Window, "Create default scene \nif scene missing?");  // leaves the field
    EXPECT_TRUE(Messages().empty());

    Type("FileName", "b");
    PressKey(ImGuiKey_Enter);
    // Two frames rather than one, so that a question repeated on the following frame would show up
    // as a second message.
    Frame(2);
    EXPECT_EQ(Scenes().nameBuffer, "Level2b");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Load a new file?"}));

    // While that question waits, Load and a dropped scene ask nothing more; answered, Load asks again.
    Click(Window, "Load Scene");
    // The dropped file is of the right kind and would raise the question by itself; the waiting
    // popup is what holds it back.
    DropOn("FileName", "Resources/Scenes/Dropped.scene");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Load a new file?"}));
    Answer(false);
    EXPECT_TRUE(Messages().empty());
    Click(Window, "Load Scene");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Load a new file?"}));
}

TEST_F(SceneFiles, AMissingSceneGivesADefaultSceneOnlyWhenTheBoxIsTicked) {
    EXPECT_TRUE(Panel().createDefaultScene) << "ticked at start";
    Scenes().nameBuffer = "Level9";
    Click(Window, "Load Scene");
    Answer(true);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"File does not exist. \nDefault file generated."}));
    EXPECT_TRUE(ObjectNames().empty());
    EXPECT_EQ(Scenes().nameBuffer, "default");
    editor->popUps->clear();

    // The default scene has emptied the world, so a new crate is needed to show that the second
    // attempt leaves the scene alone.
    crate = world->CreateEntity();
    world->AddComponent(crate, ObjectComponent{"Crate"});
    Click(Window, "Create default scene \nif scene missing?");
    EXPECT_FALSE(Panel().createDefaultScene);
    Scenes().nameBuffer = "Level9";
    Click(Window, "Load Scene");
    Answer(true);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"File does not exist."}));
    EXPECT_EQ(ObjectNames(), (std::vector<std::string>{"Crate"})) << "the scene stays";
    EXPECT_EQ(Scenes().nameBuffer, "Level9");
    EXPECT_FALSE(fs::exists("Resources/Scenes/Level9.scene"));
}

TEST_F(SceneFiles, SavePrefabTagsTheSelectionAndLoadPrefabMakesACopy) {
    editor->selectedEntity = crate;
    EditorSceneManager::PrefabName() = "Door";
    Click(Window, "Save Prefab");
    ASSERT_TRUE(fs::exists("Resources/Prefabs/Door.prefab"));
    auto [prefab, found] = world->TryGetComponent<PrefabComponent>(crate);
    ASSERT_TRUE(found);
    EXPECT_EQ(prefab->prefabPath, "Resources\\Prefabs\\Door.prefab");
    // The index is the hash of the lower-case path with backslashes, so it must be computed from
    // that form and not from prefabPath as stored. Changing the case or the slashes before hashing
    // would give prefabs other indices.
    EXPECT_EQ(prefab->prefabIndex, Fnv1a("resources\\prefabs\\door.prefab"));
    EXPECT_TRUE(Messages().empty());

    Click(Window, "Load Prefab");
    EXPECT_EQ(ObjectNames(), (std::vector<std::string>{"Crate", "Crate"}));
    EXPECT_TRUE(Messages().empty());

    // A second save over the file asks first; "No" keeps the file, "Yes" writes the new state.
    const std::string before = ReadFile("Resources/Prefabs/Door.prefab");
    // The rename makes the entity differ from the file, so the two answers can be told apart by
    // the file's content.
    world->GetComponent<ObjectComponent>(crate).name = "Gate";
    Click(Window, "Save Prefab");
    ASSERT_EQ(Messages(), (std::vector<std::string>{"Overwrite the existing prefab?"}));
    Answer(false);
    EXPECT_EQ(ReadFile("Resources/Prefabs/Door.prefab"), before);
    Click(Window, "Save Prefab");
    editor->selectedEntity = NoEntity;  // the question keeps the entity of the press
    Answer(true);
    EXPECT_NE(ReadFile("Resources/Prefabs/Door.prefab").find("Gate"), std::string::npos);
}

TEST_F(SceneFiles, PrefabButtonsReportAnEmptyNameAndAFileThatGivesNothing) {
    editor->selectedEntity = crate;
    for (const char* button : {"Load Prefab", "Save Prefab"}) {
        Click(Window, button);
        EXPECT_EQ(Messages(), (std::vector<std::string>{"Please enter prefab name."})) << button;
        editor->popUps->clear();
    }
    EXPECT_TRUE(fs::is_empty("Resources/Prefabs"));
    EXPECT_FALSE(world->HasComponent<PrefabComponent>(crate));

    EditorSceneManager::PrefabName() = "Nothing";
    Click(Window, "Load Prefab");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Prefab did not load.\nPlease check prefab name."}));
    EXPECT_EQ(ObjectNames().size(), 1u);

    editor->popUps->clear();
    editor->selectedEntity = NoEntity;
    EditorSceneManager::PrefabName() = "Door";
    Click(Window, "Save Prefab");
    EXPECT_TRUE(fs::is_empty("Resources/Prefabs")) << "no selection, no file";
    EXPECT_TRUE(Messages().empty());
}

TEST_F(SceneFiles, NamesThatLeaveTheResourceFolderAreRefused) {
    // Saved scene, saved prefab and loaded prefab names; a separator may be either slash.
    const std::vector<std::string> names = {"..\\Outside",
                                            "../Outside",
                                            "Sub/../../Outside",
                                            (folder / "Outside").string(),
                                            "Resources\\..\\Outside",
                                            "Resources\\Scenes\\\\..\\Outside"};
    // With a selection in place, Save Prefab has something to write, so the name is the one reason
    // left for refusing.
    editor->selectedEntity = crate;
    for (const std::string& name : names) {
        Scenes().nameBuffer = name;
        Click(Window, "Save Scene");
        EditorSceneManager::PrefabName() = name;
        Click(Window, "Save Prefab");
        Click(Window, "Load Prefab");
        const std::vector<std::string> messages = Messages();
        EXPECT_EQ(messages.size(), 3u) << name;
        // Searching backwards from position 0 can match just at the start, which makes this a test
        // for the prefix; the rest of the message may vary.
        for (const std::string& message : messages)
            EXPECT_EQ(message.rfind("Not a path inside the Resources folder:\n", 0), 0u) << name << ": " << message;
        editor->popUps->clear();
    }
    EXPECT_EQ(Scenes().currentName, "Start");
    EXPECT_FALSE(world->HasComponent<PrefabComponent>(crate));
    const auto noOutsideFile = [](const fs::path& where) {
        for (const fs::path name : {"Outside.scene", "Outside.prefab", "Outside.temp"})
            EXPECT_FALSE(fs::exists(where / name)) << where / name;
    };
    // The names would land in different places: "../Outside" below Resources/Scenes leads to
    // Work/Resources, "Resources\..\Outside" to Work, and the absolute name to the test's own
    // folder.
    for (const fs::path& where : {folder, folder / "Work", folder / "Work" / "Resources"})
        noOutsideFile(where);

    // A refused scene name reaches neither a load nor Ctrl+S.
    Scenes().nameBuffer = "../Outside";
    Click(Window, "Load Scene");
    // The question comes before the name is checked. Answering takes it off the queue, so the one
    // message left is the refusal.
    Answer(true);
    EXPECT_EQ(Messages().size(), 1u);
    editor->popUps->clear();
    CtrlSTriggered save;
    EventBus::Publish(save);
    EXPECT_EQ(Messages().size(), 1u);
    noOutsideFile(folder);
}

// Needs no fixture, since the check is static and works on the text alone.
TEST(EditorSceneManagerPaths, ResourcePathsStayInsideTheResourceFolder) {
    struct Case {
        const char* path;
        bool inside;
    };
    // The first part must be "Resources" in either case, with either slash, and the folder by
    // itself counts as inside. Empty parts and "." are refused, and so is ".." even within a file
    // name, as in "a..b.prefab".
    const Case cases[] = {
        {"Resources\\Scenes\\Level1.scene", true},
        {"resources/Prefabs/Door.prefab", true},
        {"Resources\\Prefabs\\a..b.prefab", false},
        {"Resources", true},
        {"Resources\\..\\x", false},
        {"Resources\\.\\x", false},
        {"Resources\\\\x", false},
        {"\\Resources\\x", false},
        {"Other\\x.scene", false},
        {"C:\\Resources\\x", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(EditorSceneManager::IsResourcePath(c.path), c.inside) << c.path;
}

TEST_F(SceneFiles, DroppedFilesFillTheirFieldOnlyWhenOfTheirKind) {
    const std::string sceneFile = "Resources/Scenes/Level1.scene";
    DropOn("FileName", "Resources/Prefabs/Image.png");
    EXPECT_EQ(Scenes().nameBuffer, "Start");
    EXPECT_TRUE(Messages().empty()) << "another kind of file is ignored";

    DropOn("FileName", sceneFile);
    // The source offers an absolute path, but the field receives it relative to the working folder
    // and with backslashes.
    EXPECT_EQ(Scenes().nameBuffer, "Resources\\Scenes\\Level1.scene");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Load a new file?"}));
    editor->popUps->clear();

    // A dropped prefab loads at once; the file here is a broken one.
    DropOn("Prefab", "Resources/Prefabs/Broken.prefab");
    EXPECT_EQ(EditorSceneManager::PrefabName(), "Resources\\Prefabs\\Broken.prefab");
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Prefab did not load.\nPlease check prefab name."}));
    editor->popUps->clear();

    // Saved through the Serializer directly, so DropOn finds a valid file and does not put "{}" in
    // its place.
    Serializer::Instance().SetFile("Resources\\Prefabs\\Crate.prefab");
    ASSERT_TRUE(Serializer::Instance().SavePrefab(crate));
    DropOn("Prefab", "Resources/Prefabs/Crate.prefab");
    EXPECT_TRUE(Messages().empty());
    // The crate that was saved plus the copy loaded from the file.
    EXPECT_EQ(ObjectNames().size(), 2u);
}

TEST_F(SceneFiles, TheRecompileControlsPublishOnlyOnAChangeOrAPress) {
    Counter<RecompileFocus> focus;
    // Starts as true, so the false expected below can come from the event alone.
    bool lastValue = true;
    // The handler refers to a local variable, so it has to be unsubscribed before the test
    // returns; `this` is the key for that.
    EventBus::Subscribe<RecompileFocus>(this, [&](const RecompileFocus* event) {
        lastValue = event->enabled;
        return false;
    });
    Counter<ForceRecompile> recompile;
    Click(Window, "Recompile on \nEngine Refocus");
    EXPECT_EQ(focus.count, 1);
    EXPECT_FALSE(lastValue);
    // Idle frames must not publish the unticked state again.
    Frame(3);
    EXPECT_EQ(focus.count, 1);
    Click(Window, "Recompile Mono");
    EXPECT_EQ(recompile.count, 1);
    EXPECT_EQ(focus.count, 1);
    EventBus::Unsubscribe(this);
}

TEST_F(SceneFiles, NameFieldsHoldAtMost1023Characters) {
    Scenes().nameBuffer.clear();
    // Seven characters more than fit: the surplus is dropped and the first 1023 stay, rather than
    // the whole input being refused.
    Type("FileName", std::string(1030, 'a'));
    EXPECT_EQ(Scenes().nameBuffer, std::string(1023, 'a'));
    Type("Prefab", std::string(1030, 'b'));
    EXPECT_EQ(EditorSceneManager::PrefabName(), std::string(1023, 'b'));
}

}  // namespace
