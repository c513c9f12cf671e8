// The inspector's script panel on the null GUI back end with the Mono runtime: scripts in class
// order with their accessible fields only; every editor changes the live object once (one undo
// snapshot) and the change survives a save and a load; values the editors cannot show in full
// stay as they are until edited; array lengths clamp; a dropped script file attaches once; "X"
// and "Active"; "New Script". The runtime starts once per process (ctest runs every test in its
// own): these suites are named Mono* and carry the label "mono".
#include <unistd.h>

#include <mono/metadata/appdomain.h>
#include <mono/metadata/class.h>
#include <mono/metadata/object.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "PanelFixture.h"
#include "components/Components.h"
#include "components/MonoComponent.h"
#include "components/ObjectComponent.h"
#include "editor/windows/Inspector.h"
#include "managers/FileManager.h"
#include "scripting/MonoSystem.h"
#include "scripting/ScriptProject.h"
#include "scripting/ScriptingModule.h"

namespace {

namespace fs = std::filesystem;
using BK::Component::MonoComponent;
using BK::Component::ObjectComponent;

// The initial values matter to the tests below: the edit cases type something different from them,
// and several expectations spell them out. Door mixes fields the panel draws with kinds it leaves
// out, Enemy holds one field of each plain kind, and Odd holds values that a field can show only
// in part or not at all.
const char* const TestScripts = R"(using System;

namespace BK
{
    public class Door : BraskBehaviour
    {
        public int count = 3;
        public bool open;
        public Vector3 where;
        internal float inner = 0.5f;
        private int hidden = 7;
        public Door other;
        public Vector3[] path = new Vector3[2];
        public static int shared = 5;
        public const int Fixed = 6;
        public int Hidden() { return hidden; }
    }

    public class Enemy : BraskBehaviour
    {
        public float speed = 1.5f;
        public double ratio = 0.25;
        public uint mask = 3000000000;
        public char letter = 'a';
        public string label = "start";
        public Vector2 offset;
        public Vector4 tint;
    }

    public class Numbers : BraskBehaviour
    {
        public int[] values = { 4, 5, 6 };
    }

    public class Names : BraskBehaviour
    {
        public string[] names = { "a", "b" };
    }

    public class Odd : BraskBehaviour
    {
        public long big = 0x100000005;
        public char wide = '\u4E2D';
        public string longText = new string('x', 300);
        public string nothing;
        public int[] empty = new int[0];
        public string[] holes = { null, "b" };
        public int[] many = new int[25];
    }
}
)";

using EditorTest::ReadFile;
using EditorTest::WriteFile;

// One world, one script host and one runtime serve the whole suite. A test starts with an empty
// world and gives back an empty one, so anything it sets on the host itself has to be undone by
// the test.
class MonoScriptPanel : public EditorTest::PanelGui {
protected:
    // Holds a copy of the script project under Mono/Mono and a Game folder that is the working
    // directory while tests run. The process id in its name keeps parallel test processes apart.
    static inline fs::path root;
    static inline std::shared_ptr<BKCS::World> scriptWorld;
    static inline std::shared_ptr<BK::System::MonoSystem> host;

    static fs::path Project() { return root / "Mono" / "Mono"; }

    // The assembly of the engine's sources and the test scripts, built once per distinct text
    // and kept in the build folder.
    static bool BuildAssembly() {
        // The text that becomes the cache key. File names go in along with contents, so a renamed
        // source gives a new key just as a changed one does.
        std::string sources = TestScripts;
        for (const std::string& file : BK::Scripting::CompileList(Project().string() + "/")) {
            std::string path = file;
            // A backslash is an ordinary character in a POSIX file name, so the listed path must
            // be converted before it can be joined to the project folder and opened.
            std::replace(path.begin(), path.end(), '\\', '/');
            sources += file + "\n" + ReadFile(Project() / path);
        }
        const fs::path cache =
            fs::path(BRASK_BINARY_DIR) / "script_cache" / std::to_string(std::hash<std::string>{}(sources));
        // A hit skips the build altogether. On a miss the build leaves Mono.dll in the working
        // directory, from where it is copied into the cache.
        if (!fs::exists(cache / "Mono.dll")) {
            BK::Scripting::RegenerateProject(BK::Scripting::ProjectFolder);
            if (!BK::Scripting::BuildProject(BK::Scripting::ProjectFolder))
                return false;
            fs::create_directories(cache);
            // The copy is written under a name of its own and then renamed within the same folder.
            // The rename is atomic, so another test process sees either no Mono.dll or a complete
            // one, not a half-written file.
            const fs::path staged = cache / ("Mono.dll." + std::to_string(::getpid()));
            fs::copy_file("Mono.dll", staged, fs::copy_options::overwrite_existing);
            fs::rename(staged, cache / "Mono.dll");
        }
        // Runs after a hit and after a build alike; after a build it merely replaces the file with
        // an equal one.
        fs::copy_file(cache / "Mono.dll", "Mono.dll", fs::copy_options::overwrite_existing);
        return true;
    }

    // The order counts: the project copy and the working directory must be in place before
    // BuildAssembly, which uses relative paths, and the assembly must be in place before Init.
    // When the build fails, Init is skipped and SetUp reports the missing image in every test.
    static void SetUpTestSuite() {
        root = fs::temp_directory_path() / ("brask_script_panel_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(Project());
        // Works on a copy because the tests write into the project: NewScript, for one, adds
        // Player.cs to it. The build output folders bin and obj stay behind.
        for (const auto& entry : fs::directory_iterator(fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono")) {
            const std::string name = entry.path().filename().string();
            if (name != "bin" && name != "obj" && name != "Pulse.cs")
                fs::copy(entry.path(), Project() / name, fs::copy_options::recursive);
        }
        WriteFile(Project() / "TestScripts.cs", TestScripts);
        // Nothing else in this setup makes the Game folder, so this write has to come before the
        // switch of the working directory into it.
        WriteFile(root / "Game" / "Resources" / "Scripts" / ".gitignore", "*\n");
        fs::current_path(root / "Game");

        EditorTest::RegisterTypesOnce();
        scriptWorld = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*scriptWorld);
        // Both component types are required, so the script system takes in just those entities
        // that have an ObjectComponent and a MonoComponent.
        BKCS::Signature signature;
        signature.set(scriptWorld->GetComponentType<ObjectComponent>());
        signature.set(scriptWorld->GetComponentType<MonoComponent>());
        host = scriptWorld->RegisterSystem<BK::System::MonoSystem>();
        scriptWorld->SetSystemSignature<BK::System::MonoSystem>(signature);
        if (!BuildAssembly())
            return;
        BK::Scripting::InstallScriptHost(*host);
        host->Init();
    }

    static void TearDownTestSuite() {
        scriptWorld->DestroyAllEntities();
        // After a failed build Init did not run, and there is no root domain to shut down.
        if (host->rootDomain)
            host->Exit();
        // The global script host and the subscription both refer to the host object, so they are
        // taken back before the last shared pointers are released.
        BK::Scripting::ClearScriptHost();
        ::Unsubscribe(host.get());
        host.reset();
        scriptWorld.reset();
        // Steps out of the folder before it is deleted; otherwise the process would be left with a
        // working directory that no longer exists.
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(root);
    }

    // Puts the suite's world in the place of the fixture's own, so that the panel draws the
    // entities whose scripts live in the shared host.
    void BeforeInit() override { world = scriptWorld; }

    void SetUp() override {
        // Must stay ahead of the GUI setup. GoogleTest calls TearDown even after a fatal failure
        // here, and TearDown tests the same image pointer, so it does not take down a GUI that was
        // not set up.
        ASSERT_NE(host->image, nullptr) << "the test scripts did not build";
        EditorGui::SetUp();
        fs::current_path(root / "Game");  // where the script project is found
        GiveInspectorTheHeight();
        Frame();
    }

    void TearDown() override {
        if (host && host->image) {
            // Script objects go first, while the entities whose components list them still exist.
            host->DestroyScripts();
            world->DestroyAllEntities();
            EditorGui::TearDown();
        }
    }

    // Makes an entity with a live, enabled script object for each class name and selects it. The
    // frames drawn at the end fill the item registry, so a test can look up labels right after the
    // call.
    Entity Select(const std::vector<std::string>& classes) {
        const Entity entity = world->CreateEntity();
        world->AddComponent(entity, ObjectComponent{"Scripted"});
        MonoComponent component;
        for (const std::string& className : classes) {
            component.scripts[className] = host->CreateScriptObject(className);
            component.enabled[className] = true;
        }
        world->AddComponent(entity, component);
        editor->selectedEntity = entity;
        Frame(2);
        return entity;
    }

    MonoComponent& Scripts(Entity entity) { return world->GetComponent<MonoComponent>(entity); }

    // Looks the object up on every call instead of keeping the pointer, so the same check works on
    // whatever object the component holds after a load. The class must be attached, since at()
    // throws otherwise.
    MonoObject* Object(Entity entity, const std::string& className) {
        return static_cast<MonoObject*>(Scripts(entity).scripts.at(className).object);
    }

    MonoClassField* Field(Entity entity, const std::string& className, const char* name) {
        return mono_class_get_field_from_name(mono_object_get_class(Object(entity, className)), name);
    }

    // Mono copies the field's raw bytes into the value, so T must have the size and layout of the
    // managed type: int32_t for int, uint16_t for char, three floats for Vector3, a MonoString
    // pointer for string. A smaller T would be written past its end.
    template <class T>
    T Get(Entity entity, const std::string& className, const char* name) {
        T value{};
        mono_field_get_value(Object(entity, className), Field(entity, className, name), &value);
        return value;
    }

    // A null string becomes "(null)", which keeps it apart from an empty one in comparisons. The
    // UTF-8 buffer belongs to the caller and is released with mono_free once copied.
    std::string Text(MonoString* text) {
        if (!text)
            return "(null)";
        char* utf8 = mono_string_to_utf8(text);
        std::string result = utf8;
        mono_free(utf8);
        return result;
    }

    std::string GetText(Entity entity, const std::string& className, const char* name) {
        return Text(Get<MonoString*>(entity, className, name));
    }

    // Elements are found by stepping sizeof(T) bytes, so T must match the element size; for a
    // string array that is a pointer. A null array gives an empty vector, as does an array of
    // length zero.
    template <class T>
    std::vector<T> GetArray(Entity entity, const std::string& className, const char* name) {
        auto* array = Get<MonoArray*>(entity, className, name);
        std::vector<T> values;
        for (uintptr_t i = 0; array && i < mono_array_length(array); ++i)
            values.push_back(*reinterpret_cast<T*>(mono_array_addr_with_size(array, sizeof(T), i)));
        return values;
    }

    std::vector<std::string> GetTexts(Entity entity, const std::string& className, const char* name) {
        std::vector<std::string> texts;
        for (MonoString* text : GetArray<MonoString*>(entity, className, name))
            texts.push_back(Text(text));
        return texts;
    }

    // The inspector's labels of the last frame, in drawing order.
    std::vector<std::string> Labels() {
        std::vector<std::string> labels;
        for (const auto& item : BK::Editor::ItemRegistry::Items())
            if (item.window == "Inspector")
                labels.push_back(item.label);
        return labels;
    }

    bool Shown(const std::string& label) { return BK::Editor::ItemRegistry::Find("Inspector", label) != nullptr; }

    // Positions are compared relative to the window's left edge, which keeps the layout checks
    // independent of where the inspector is placed.
    float Left() { return ImGui::FindWindowByName("Inspector")->Pos.x; }

    // The item drawn right after the one with that label.
    BK::Editor::DrawnItem ItemAfter(const std::string& label) {
        // Finds fields that are easier to reach through their neighbour, such as the script name
        // field behind "Mono". Just the labelled item is matched by window and label; its follower
        // is returned as a copy, which stays valid when later frames refill the registry.
        const auto& items = BK::Editor::ItemRegistry::Items();
        for (std::size_t i = 0; i + 1 < items.size(); ++i)
            if (items[i].window == "Inspector" && items[i].label == label)
                return items[i + 1];
        ADD_FAILURE() << "nothing after " << label;
        return {};
    }

    // Clicks the field (a number field selects all of its text), types and presses Enter.
    void TypeInto(const std::string& label, const std::string& text) {
        Frame(30);  // no double click with the last click
        Click("Inspector", label);
        // In a text field the typed characters go behind the existing text, so "ed" typed into
        // "start" gives "started", while in a number field they replace the value.
        TypeText(text);
        PressKey(ImGuiKey_Enter);
    }

    void Drag(const std::string& label, float dx) {
        // The same pause as in TypeInto: a press soon after an earlier click would count as a
        // double click, which turns a drag field into a text input.
        Frame(30);
        PanelGui::Drag(label, dx);
    }

    // The shared world outlives the test, so emptying it means dropping the script objects as well
    // as the entities.
    void Empty() override {
        host->DestroyScripts();
        world->DestroyAllEntities();
    }
    void SaveAndLoad() { PanelGui::SaveAndLoad(root / "Game" / "Panel.scene"); }
};

TEST_F(MonoScriptPanel, ScriptsShowInClassOrderWithTheirAccessibleFieldsOnly) {
    // Enemy is named first on purpose: finding Door on top then shows that the order comes from
    // the class names and not from the order of attaching.
    Select({"Enemy", "Door"});
    const std::vector<std::string> labels = Labels();
    // Gives the position of a label in drawing order. A label that was not drawn gives
    // labels.size(), which lies behind every drawn one.
    const auto at = [&](const std::string& label) {
        return std::find(labels.begin(), labels.end(), label) - labels.begin();
    };
    EXPECT_LT(at("Remove Door"), at("Remove Enemy")) << "class-name order";
    for (const char* shown :
         {"count", "open", "where", "inner", "speed", "ratio", "mask", "letter", "label", "offset", "tint"})
        EXPECT_TRUE(Shown(shown)) << shown;
    // In this order: a private field, a reference to another script, an array of vectors, a static
    // field and a constant.
    for (const char* hidden : {"hidden", "other", "path", "shared", "Fixed"})
        EXPECT_FALSE(Shown(hidden)) << hidden;
    EXPECT_EQ(std::count(labels.begin(), labels.end(), "Arr Length"), 0) << "no Vector3[]";
    EXPECT_LT(at("count"), at("open"));
    EXPECT_LT(at("open"), at("where")) << "declaration order";

    EXPECT_FLOAT_EQ(ItemAfter("Mono").min.x - Left(), 150.0f) << "the new-script field";
    for (const char* label : {"Remove Door", "Active Door", "count", "where"})
        EXPECT_FLOAT_EQ(Item("Inspector", label).min.x - Left(), 200.0f) << label;
}

// The edited check runs before the edit, after it and, for saved kinds, once more after a load, so
// it has to read the current object each time.
struct EditCase {
    const char* label;
    const char* className;
    std::function<void()> edit;
    std::function<bool()> edited;
    bool saved;  // a kind that the scene keeps
};

TEST_F(MonoScriptPanel, EachEditorChangesTheObjectOnceAndTheChangeSurvivesASaveAndLoad) {
    using Vector2 = std::array<float, 2>;
    using Vector3 = std::array<float, 3>;
    // Declared ahead of the cases because their lambdas capture it by reference; the loop gives it
    // a new entity before any of them runs.
    Entity entity = NoEntity;
    // Two cases show how numbers are taken over. Typing -2 into the unsigned mask wraps to
    // 0xFFFFFFFE. The 64-bit big starts as 0x100000005, and typing 7 replaces its low 32 bits
    // while the high half stays, which gives 0x100000007.
    const std::vector<EditCase> cases = {
        {"count", "Door", [&] { TypeInto("count", "9"); }, [&] { return Get<int32_t>(entity, "Door", "count") == 9; },
         true},
        {"where", "Door", [&] { Drag("where", 40.0f); },
         [&] { return Get<Vector3>(entity, "Door", "where")[0] > 0.0f; }, true},
        {"speed", "Enemy", [&] { TypeInto("speed", "2.75"); },
         [&] { return Get<float>(entity, "Enemy", "speed") == 2.75f; }, true},
        {"ratio", "Enemy", [&] { TypeInto("ratio", "0.125"); },
         [&] { return Get<double>(entity, "Enemy", "ratio") == 0.125; }, true},
        {"mask", "Enemy", [&] { TypeInto("mask", "-2"); },
         [&] { return Get<uint32_t>(entity, "Enemy", "mask") == 0xFFFFFFFEu; }, true},
        {"letter", "Enemy",
         [&] {
             Frame(30);
             Click("Inspector", "letter");
             // Removes the old 'a' first, since typed text is added to what a text field holds and
             // this field stands for a single character.
             PressKey(ImGuiKey_Backspace);
             TypeText("Z");
             PressKey(ImGuiKey_Enter);
         },
         [&] { return Get<uint16_t>(entity, "Enemy", "letter") == 'Z'; }, true},
        {"label", "Enemy", [&] { TypeInto("label", "ed"); },
         [&] { return GetText(entity, "Enemy", "label") == "started"; }, true},
        {"offset", "Enemy", [&] { Drag("offset", 40.0f); },
         [&] { return Get<Vector2>(entity, "Enemy", "offset")[0] > 0.0f; }, true},
        {"values [1]", "Numbers", [&] { TypeInto("values [1]", "8"); },
         [&] {
             // The whole array is compared, so a write to a neighbouring element would show as
             // well.
             return GetArray<int32_t>(entity, "Numbers", "values") == std::vector<int32_t>{4, 8, 6};
         },
         true},
        {"names [0]", "Names", [&] { TypeInto("names [0]", "z"); },
         [&] {
             return GetTexts(entity, "Names", "names") == std::vector<std::string>{"az", "b"};
         },
         true},
        {"big", "Odd", [&] { TypeInto("big", "7"); }, [&] { return Get<int64_t>(entity, "Odd", "big") == 0x100000007; },
         false},
    };
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.label);
        // Every case starts from a fresh object with its initial values, whatever the case before
        // it changed or loaded.
        host->DestroyScripts();
        world->DestroyAllEntities();
        entity = Select({c.className});
        // Proves that the initial value differs from the edited one; without this the check after
        // the edit could pass although nothing was written.
        ASSERT_FALSE(c.edited());
        // The counter runs on across the cases, so the difference is what counts. It must be one
        // for a drag too, although a drag changes the value over several frames.
        const int before = snapshots;
        c.edit();
        EXPECT_TRUE(c.edited());
        EXPECT_EQ(snapshots, before + 1);
        if (c.saved) {
            SaveAndLoad();
            // The entity must come back under the same id, because the check reads the script
            // through that id.
            ASSERT_TRUE(world->IsAlive(entity));
            EXPECT_TRUE(c.edited()) << "after a save and a load";
        }
    }
}

TEST_F(MonoScriptPanel, ValuesShownInPartAreWrittenOnlyWhenEdited) {
    const Entity entity = Select({"Odd", "Enemy"});
    // Drawing alone must not write back what the fields show. A write-back would cut big from
    // 0x100000005 to its low half, 5, and longText from 300 characters to 255.
    Frame(5);
    EXPECT_EQ(Get<uint16_t>(entity, "Odd", "wide"), 0x4E2D) << "a wide character";
    EXPECT_EQ(GetText(entity, "Odd", "longText"), std::string(300, 'x')) << "a text longer than its field";
    EXPECT_EQ(GetArray<int32_t>(entity, "Odd", "empty").size(), 0u) << "an empty array";
    EXPECT_EQ(GetArray<int32_t>(entity, "Odd", "many").size(), 25u) << "a longer array than an edit makes";
    EXPECT_EQ(Get<uint32_t>(entity, "Enemy", "mask"), 3000000000u);
    EXPECT_EQ(Get<int64_t>(entity, "Odd", "big"), 0x100000005);
    EXPECT_FALSE(Shown("nothing")) << "a null string has no field";
    EXPECT_FALSE(Shown("holes [0]")) << "nor a null element";
    EXPECT_TRUE(Shown("holes [1]"));
    EXPECT_TRUE(Shown("many [24]"));
    for (const char* label : {"big", "longText", "many [0]"})
        EXPECT_FLOAT_EQ(Item("Inspector", label).min.x - Left(), 200.0f) << label;
    EXPECT_EQ(snapshots, 0);

    // Enter on an unchanged text commits nothing.
    TypeInto("longText", "");
    EXPECT_EQ(GetText(entity, "Odd", "longText"), std::string(300, 'x'));
    // An edit commits the field's text: the first 255 bytes with the edit.
    Frame(30);
    Click("Inspector", "longText");
    // The click may land anywhere in the long text, so End moves the caret behind its last
    // character before the deletion.
    PressKey(ImGuiKey_End);
    PressKey(ImGuiKey_Backspace);
    TypeText("y");
    PressKey(ImGuiKey_Enter);
    // The field holds 255 of the 300 characters; Backspace leaves 254 and the y makes 255 again.
    // The 45 characters that did not fit are gone after this commit.
    EXPECT_EQ(GetText(entity, "Odd", "longText"), std::string(254, 'x') + "y");
}

TEST_F(MonoScriptPanel, ArrayLengthsClampToOneToTwentyAndKeepTheirFirstElements) {
    const Entity numbers = Select({"Numbers"});
    struct Step {
        const char* typed;
        std::vector<int32_t> values;
    };
    // What the array holds after being cut to {4} and grown again: the 5 and 6 were dropped by the
    // cut, and the new elements are zero.
    std::vector<int32_t> twenty(20, 0);
    twenty[0] = 4;
    std::vector<int32_t> grown = twenty;
    grown[1] = 5;
    grown[2] = 6;
    // The steps build on one another. 25 is held to twenty and keeps 4, 5, 6; 0 becomes length one
    // and leaves {4}; -1 ends at twenty, not at one; 3 then cuts the array to {4, 0, 0}.
    for (const Step& step : {Step{"25", grown}, Step{"0", {4}}, Step{"-1", twenty}, Step{"3", {4, 0, 0}}}) {
        SCOPED_TRACE(step.typed);
        TypeInto("Arr Length", step.typed);
        EXPECT_EQ(GetArray<int32_t>(numbers, "Numbers", "values"), step.values);
        // The panel must follow the new length at once: at twenty elements "values [19]" is drawn
        // and "values [20]" is not.
        EXPECT_TRUE(Shown("values [" + std::to_string(step.values.size() - 1) + "]"));
        EXPECT_FALSE(Shown("values [" + std::to_string(step.values.size()) + "]"));
    }

    host->DestroyScripts();
    world->DestroyAllEntities();
    const Entity names = Select({"Names"});
    TypeInto("Arr Length", "4");
    // Added elements are empty strings and not null. A null element gets no field, so names [3]
    // could not be typed into below.
    EXPECT_EQ(GetTexts(names, "Names", "names"), (std::vector<std::string>{"a", "b", "", ""}));
    TypeInto("names [3]", "d");
    EXPECT_EQ(GetTexts(names, "Names", "names"), (std::vector<std::string>{"a", "b", "", "d"}))
        << "each new element has its own field";
}

TEST_F(MonoScriptPanel, ADroppedScriptFileAttachesItsClassOnceEnabled) {
    EditorTest::FileSource& files = AddFileSource(ImVec2(10.0f, 100.0f), ImVec2(200.0f, 100.0f));
    // The file holds no class at all. What gets attached is the Door class of the built assembly,
    // found through the file's name.
    WriteFile(root / "Game" / "Door.cs", "// a script file\n");
    WriteFile(root / "Game" / "Nothing.txt", "no class\n");
    const Entity entity = Select({"Enemy"});
    auto dropOnZone = [&](const std::string& fileName) {
        files.Offer(root / "Game" / fileName);
        Frame(30);
        DropFile(fileName, Centre(Item("Inspector", "Script Drop Zone")));
    };

    dropOnZone("Door.cs");
    ASSERT_EQ(Scripts(entity).scripts.count("Door"), 1u);
    EXPECT_TRUE(Scripts(entity).enabled.at("Door"));
    EXPECT_TRUE(Shown("Remove Door"));
    void* attached = Scripts(entity).scripts.at("Door").object;
    // Switched off so that the second drop has something to disturb: attaching again would show as
    // a new object or as a flag set back to true.
    Scripts(entity).enabled["Door"] = false;

    dropOnZone("Door.cs");
    EXPECT_EQ(Scripts(entity).scripts.size(), 2u);
    EXPECT_EQ(Scripts(entity).scripts.at("Door").object, attached) << "an attached class keeps its object";
    EXPECT_FALSE(Scripts(entity).enabled.at("Door"));

    dropOnZone("Nothing.txt");
    EXPECT_EQ(Scripts(entity).scripts.size(), 2u) << "a file that names no class attaches nothing";
}

TEST_F(MonoScriptPanel, XRemovesOneScriptAndActiveSwitchesItsFlag) {
    const Entity entity = Select({"Door", "Enemy"});
    // Differs from the initial 1.5, so an Enemy object created anew during the removal would be
    // noticed at the end.
    float speed = 7.0f;
    mono_field_set_value(Object(entity, "Enemy"), Field(entity, "Enemy", "speed"), &speed);
    Frame(30);
    Click("Inspector", "Active Door");
    EXPECT_FALSE(Scripts(entity).enabled.at("Door"));
    EXPECT_EQ(snapshots, 0) << "a checkbox takes no snapshot";
    Frame(30);
    Click("Inspector", "Active Door");
    EXPECT_TRUE(Scripts(entity).enabled.at("Door"));

    Frame(30);
    Click("Inspector", "Remove Door");
    const MonoComponent& component = Scripts(entity);
    // The class name is a key in three maps of the component and has to leave all of them.
    EXPECT_EQ(component.scripts.count("Door"), 0u);
    EXPECT_EQ(component.enabled.count("Door"), 0u);
    EXPECT_EQ(component.activeChanged.count("Door"), 0u);
    EXPECT_FALSE(Shown("Remove Enemy")) << "no further script in the frame of the click";
    Frame();
    EXPECT_TRUE(Shown("Remove Enemy"));
    EXPECT_FALSE(Shown("Remove Door"));
    EXPECT_EQ(Get<float>(entity, "Enemy", "speed"), 7.0f) << "the other script is untouched";
}

TEST_F(MonoScriptPanel, NewScriptWritesTheNamedFileAndEmptiesTheField) {
    Select({"Door"});
    // The host is shared by the suite, so the mode is set back at the end of the test.
    host->editorMode = true;
    // The project file's text serves as the witness that Enter on an empty name neither adds a
    // script nor rewrites the project.
    const std::string before = ReadFile(Project() / "Mono.csproj");
    Frame(30);
    ClickAt(Centre(ItemAfter("Mono")));
    PressKey(ImGuiKey_Enter);
    EXPECT_EQ(ReadFile(Project() / "Mono.csproj"), before) << "an empty name changes nothing";

    Frame(30);
    ClickAt(Centre(ItemAfter("Mono")));
    TypeText("Player");
    EXPECT_STREQ(BK::Editor::NewScriptNameBuffer().data(), "Player");
    PressKey(ImGuiKey_Enter);
    EXPECT_TRUE(fs::exists(Project() / "Player.cs"));
    EXPECT_EQ(BK::Editor::NewScriptNameBuffer()[0], '\0');
    // The image is read from the host after the key press, so the class is looked up in the
    // assembly that is loaded by then.
    EXPECT_NE(mono_class_from_name(host->image, "BK", "Player"), nullptr) << "rebuilt and reloaded";
    Frame(3);  // the panel goes on with the reloaded scene
    host->editorMode = false;
}

}  // namespace
