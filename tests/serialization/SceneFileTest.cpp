// The scene file: its exact text, round trips that keep ids, links, active flags, enabled
// components and tags, the reader's rules for odd but legal files, and files that are refused
// without touching the world.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SerializationFixture.h"
#include "ecs/System.h"
#include "platform/AtomicFile.h"

using namespace SerializationTest;
using testing::HasSubstr;

namespace {

// The smallest system that can be registered. It does no work; the test only looks at which
// entities end up in its mEntities.
struct NamedSystem : BKCS::System {
    static constexpr BKCS::SystemList List = BKCS::SystemList::Gameplay;
    void Init() override {}
    void Update(float) override {}
    void Exit() override {}
};

}  // namespace

// The unnamed namespace is closed before the macro and opened again after it, so that it expands
// at global scope. NamedSystem can still be named there without a qualifier.
BK_TYPE_NAME(NamedSystem)

namespace {

Serializer& S() {
    return Serializer::Instance();
}

class SceneFileTest : public SerializationFixture {};

// Pins the layout of the file. Entities carry only their own data; links and active flags are
// stored in separate lists after them, unlike in a prefab, where each element holds its own.
TEST_F(SceneFileTest, SmallSceneIsWrittenAsExpected) {
    world->AddTag("Player");
    const Entity hero = world->CreateEntity();
    const Entity child = world->CreateEntity();
    world->AddComponent(hero, NameComponent{"Hero"});
    world->AddComponent(hero, PointComponent{-3, 0.1f, 1.0f});
    // NameComponent is bit 0 and PointComponent bit 1. With the second disabled the word is 1
    // instead of 3, but its values are still written.
    world->SetComponentActive<PointComponent>(hero, false);
    // A default component is written with its default name, "Object", rather than left out.
    world->AddComponent(child, NameComponent{});
    world->SetTag(hero, "Player");
    world->SetParent(hero, child);
    // Only active entities are listed under "ActiveStates", so the child's id 1 is missing there.
    world->SetEntityActive(child, false, false);

    // The float 0.1f is written as the double of the same value, hence 0.10000000149011612. Text
    // shortened to 0.1 would not match this expectation.
    EXPECT_EQ(SceneText(),
              R"({
    "Entities": [
        {
            "id": 0,
            "tag": "Player",
            "componentActive": 1,
            "namecomponent": {
                "name": "Hero"
            },
            "pointcomponent": {
                "count": -3,
                "x": 0.10000000149011612,
                "y": 1.0
            }
        },
        {
            "id": 1,
            "tag": "",
            "componentActive": 1,
            "namecomponent": {
                "name": "Object"
            }
        }
    ],
    "Parents": [
        {
            "id": 0,
            "children": [
                1
            ]
        }
    ],
    "ActiveStates": {
        "ActiveStates": [
            0
        ]
    },
    "BB": {},
    "Renderer": {
        "FogEnable": true,
        "FogStart": 2.5
    }
})");
    EXPECT_EQ(world->Tags().Names().size(), 1u);  // writing "" for untagged adds no name
}

// Empty lists are written as [] and not omitted, and such a file is legal to load.
TEST_F(SceneFileTest, EmptyWorldSavesEmptyListsAndLoadsBackEmpty) {
    const std::string text = SceneText();
    EXPECT_EQ(text, R"({
    "Entities": [],
    "Parents": [],
    "ActiveStates": {
        "ActiveStates": []
    },
    "BB": {},
    "Renderer": {
        "FogEnable": true,
        "FogStart": 2.5
    }
})");
    // Gives the load something to remove: a scene replaces the world's entities, where a prefab
    // adds to them.
    world->CreateEntity();
    EXPECT_TRUE(LoadSceneText(text));
    EXPECT_TRUE(world->LiveEntities().empty());
    // The ids start over after the load, although 0 was in use just before it.
    EXPECT_EQ(world->CreateEntity(), 0u);
}

// Mixes the cases that could get lost between save and load: a gap in the ids, disabled
// components, tags, child order that is not id order, and active flags that differ between parent
// and child.
TEST_F(SceneFileTest, RoundTripGivesTheSameWorldAndTheSameFile) {
    world->AddTag("Enemy");
    world->AddTag("Door");
    std::vector<Entity> e;
    for (int i = 0; i < 6; ++i)
        e.push_back(world->CreateEntity());
    world->DestroyEntity(e[2]);  // a gap in the ids
    world->AddComponent(e[0], NameComponent{"Root"});
    world->AddComponent(e[0], PointComponent{4, 1.5f, -2.25f});
    world->AddComponent(e[1], FlagComponent{true});
    world->SetComponentActive<FlagComponent>(e[1], false);
    world->AddComponent(e[3], NameComponent{"Leaf"});
    world->AddComponent(e[5], PointComponent{});
    world->SetTag(e[1], "Door");
    world->SetTag(e[5], "Enemy");
    // Attaches 4 before 1, so a loader that sorted children by id would be caught.
    world->SetParent(e[0], e[4]);
    world->SetParent(e[0], e[1]);
    world->SetParent(e[1], e[3]);
    // Entity 3, below this one, stays active, so the file has to store the flag for each entity
    // and the load must not pass it down.
    world->SetEntityActive(e[1], false, false);  // an inactive entity below an active parent
    world->SetEntityActive(e[5], false, false);
    const std::string saved = SceneText();

    // Into a fresh world of a fresh run: new tag registry, ids reused as stored.
    auto original = std::move(world);
    // The old world lives on in the local variable, so the serializer has to be given the new
    // pointer before anything is loaded.
    world = NewWorld();
    S().SetWorld(world.get());
    // Takes the first tag index, which belonged to "Enemy" in the saved run. Tags stored by index
    // instead of by name would come back wrong.
    world->AddTag("Other");
    ASSERT_TRUE(LoadSceneText(saved));

    // Id 2 stays unused; the load does not close the gap.
    EXPECT_EQ(Live(), (std::vector<Entity>{0, 1, 3, 4, 5}));
    const auto& entities = world->Entities();
    EXPECT_EQ(entities.GetChildren(0), (std::vector<Entity>{4, 1}));
    EXPECT_EQ(entities.GetChildren(1), (std::vector<Entity>{3}));
    EXPECT_EQ(entities.GetParent(3), 1u);
    EXPECT_TRUE(entities.IsActive(0));
    EXPECT_FALSE(entities.IsActive(1));
    // Its parent, entity 1, is inactive, but its own stored flag decides.
    EXPECT_TRUE(entities.IsActive(3));
    EXPECT_FALSE(entities.IsActive(5));
    EXPECT_EQ(world->GetTagName(1), "Door");
    EXPECT_EQ(world->GetTagName(5), "Enemy");
    EXPECT_EQ(entities.tags[0], BKCS::TagRegistry::Untagged);
    EXPECT_EQ(world->GetComponent<NameComponent>(0).name, "Root");
    // Exact comparison is fine here, since -2.25 has an exact binary form and the text keeps every
    // digit needed.
    EXPECT_EQ(world->GetComponent<PointComponent>(0).y, -2.25f);
    EXPECT_TRUE(world->GetComponent<FlagComponent>(1).on);
    EXPECT_TRUE(world->HasComponent<FlagComponent>(1));
    EXPECT_FALSE(world->IsComponentActive<FlagComponent>(1));  // present but disabled
    EXPECT_EQ(world->GetComponent<NameComponent>(3).name, "Leaf");

    // Tag indices differ in this run, names do not: the file is the same byte for byte.
    EXPECT_EQ(SceneText(), saved);
}

// The file lists 7 before 3, yet the live list comes back sorted. New entities then take 0, 1, 2
// and 4, stepping over the loaded 3.
TEST_F(SceneFileTest, LoadKeepsIdsSortsTheLiveListAndFreesTheRestInOrder) {
    ASSERT_TRUE(LoadSceneText(R"({"Entities": [{"id": 7}, {"id": 3}]})"));
    EXPECT_EQ(Live(), (std::vector<Entity>{3, 7}));
    EXPECT_EQ(world->CreateEntity(), 0u);
    EXPECT_EQ(world->CreateEntity(), 1u);
    EXPECT_EQ(world->CreateEntity(), 2u);
    EXPECT_EQ(world->CreateEntity(), 4u);
}

// Needs a world in which a higher id was created before a lower one. Ids are handed out from a
// queue, so getting 3 after 7 means using up the others first.
TEST_F(SceneFileTest, EntitiesAreWrittenInCreationOrder) {
    for (int i = 0; i < 8; ++i)
        world->CreateEntity();
    // Leaves only 7 alive and puts 0 to 6 at the back of the free ids, in that order.
    for (Entity id = 0; id < 7; ++id)
        world->DestroyEntity(id);
    // Runs through 8 to 4999, then 0, 1 and 2, and stops when 3 is handed out again.
    while (world->CreateEntity() != 3) {  // the freed ids come back after 8..4999
    }
    // Removes the entities created on the way. The check for being alive is needed because 4, 5
    // and 6 were never created again.
    for (Entity id = 0; id < MaxEntities; ++id) {
        if (id != 3 && id != 7 && world->IsAlive(id))
            world->DestroyEntity(id);
    }
    // Makes sure the setup worked; with the list in id order the checks below would prove nothing.
    ASSERT_EQ(Live(), (std::vector<Entity>{7, 3}));
    rapidjson::Document parsed;
    parsed.Parse(SceneText().c_str());
    ASSERT_EQ(parsed["Entities"].Size(), 2u);
    EXPECT_EQ(parsed["Entities"][0]["id"].GetUint64(), 7u);
    EXPECT_EQ(parsed["Entities"][1]["id"].GetUint64(), 3u);
}

// One file gathers the odd inputs that are accepted: missing ids, unknown keys, absent fields,
// several records for one parent, and bits for components that are not there.
TEST_F(SceneFileTest, ReaderRulesForLegalFiles) {
    world->AddTag("Known");
    ASSERT_TRUE(LoadSceneText(R"({
        "Entities": [
            {"id": 0, "tag": "Known", "namecomponent": {"name": "a"}},
            {"id": 2, "tag": "Fresh", "NameComponent": {"name": "wrong case"}},
            {"tag": "Fresh", "pointcomponent": {"count": 5}, "componentActive": 0},
            {"id": 4, "tag": "", "namecomponent": {}, "flagcomponent": {"on": true}, "componentActive": 6}
        ],
        "Parents": [{"id": 0, "children": [4]}, {"children": [2]}, {"id": 0, "children": [2]}],
        "ActiveStates": {"ActiveStates": [0, 4]},
        "Unknown": {"x": 1}
    })"));
    const auto& entities = world->Entities();
    EXPECT_EQ(Live(), (std::vector<Entity>{0, 1, 2, 4}));

    // Tags: a known name keeps its index, a new one is registered once, "" is untagged.
    EXPECT_EQ(entities.tags[0], world->Tags().Find("Known"));
    // "Known" holds index 0, so the new name "Fresh" gets 1, and both elements using it share that
    // index.
    EXPECT_EQ(entities.tags[2], 1u);
    EXPECT_EQ(entities.tags[1], 1u);
    EXPECT_EQ(entities.tags[4], BKCS::TagRegistry::Untagged);
    EXPECT_EQ(world->Tags().Names().size(), 2u);

    // The element without "id" took the lowest unused id; its component is present but disabled.
    EXPECT_EQ(world->GetComponent<PointComponent>(1).count, 5);
    // The element has a point record but a word of 0, and the word decides what is enabled.
    EXPECT_FALSE(world->IsComponentActive<PointComponent>(1));
    // A key in the wrong letter case is not a component.
    EXPECT_FALSE(world->HasComponent<NameComponent>(2));
    // Without "componentActive" every component read is enabled.
    EXPECT_TRUE(world->IsComponentActive<NameComponent>(0));
    // A word bit for a component the entity lacks (bit 1) is dropped; bit 2 is kept.
    EXPECT_EQ(entities.activeSignatures[4], Signature(0b100));
    // The word 6 leaves bit 0 off, so this component is disabled, yet it exists and can be read.
    EXPECT_EQ(world->GetComponent<NameComponent>(4).name, "Object");  // absent field keeps the default

    // Children are appended in file order; the active flags are those of "ActiveStates".
    EXPECT_EQ(entities.GetChildren(0), (std::vector<Entity>{4, 2}));
    EXPECT_TRUE(entities.IsActive(0));
    // Entity 2 hangs below the active entity 0 but is not listed, so it is inactive. Missing from
    // the list means inactive, not inherited.
    EXPECT_FALSE(entities.IsActive(2));
    EXPECT_TRUE(entities.IsActive(4));
    EXPECT_FALSE(entities.IsActive(1));
}

// Entity 0 claims bit 0 without having a NameComponent. Kept as stored, the bit would match the
// signature and put the entity into a system that expects the component.
TEST_F(SceneFileTest, DroppedWordBitsKeepSystemsAwayFromMissingComponents) {
    auto system = world->RegisterSystem<NamedSystem>();
    // The signature is set before the load, so membership has to come from the entities being
    // read.
    world->SetSystemSignature<NamedSystem>(Signature(0b1));  // NameComponent
    ASSERT_TRUE(LoadSceneText(R"({"Entities": [{"id": 0, "componentActive": 1}, {"id": 1, "namecomponent": {}}]})"));
    EXPECT_FALSE(system->mEntities.contains(0));
    // An empty record still creates the component, and without a word it counts as enabled.
    EXPECT_TRUE(system->mEntities.contains(1));
}

// Neither file has an "Entities" list, which a scene may omit while a prefab without one is
// refused.
TEST_F(SceneFileTest, SectionsAreReadBeforeEntitiesAndOnlyWhenPresent) {
    renderer.fogEnable = true;
    // Differs from the 2.5 that other tests see in the saved text, so falling back to a default
    // would show.
    renderer.fogStart = 9.0f;
    ASSERT_TRUE(LoadSceneText(R"({"BB": {}})"));
    EXPECT_EQ(board.reads, 1);
    EXPECT_EQ(renderer.reads, 0);  // absent: keeps its settings
    EXPECT_EQ(renderer.fogStart, 9.0f);
    // FogStart is written as the integer 1 here and has to be accepted for a float field.
    ASSERT_TRUE(LoadSceneText(R"({"Renderer": {"FogEnable": false, "FogStart": 1}})"));
    EXPECT_FALSE(renderer.fogEnable);
    EXPECT_EQ(renderer.fogStart, 1.0f);
}

// Windows line ends are plain white space to JSON, between tokens as well as after the closing
// brace.
TEST_F(SceneFileTest, CrLfFileIsRead) {
    ASSERT_TRUE(
        LoadSceneText("{\r\n    \"Entities\": [\r\n        {\r\n            \"id\": 5\r\n        }\r\n    ],\r\n"
                      "    \"ActiveStates\": {\"ActiveStates\": [5]}\r\n}\r\n"));
    EXPECT_EQ(Live(), (std::vector<Entity>{5}));
    EXPECT_TRUE(world->Entities().IsActive(5));
}

// Loading has two halves: ParseSceneFile checks the file and keeps the document, and
// ReadParsedScene replaces the world with it. Between the two the old world stays usable.
TEST_F(SceneFileTest, ParsingAloneLeavesTheWorldAndReadingFollowsLater) {
    const Entity kept = world->CreateEntity();
    world->AddComponent(kept, NameComponent{"Kept"});
    const std::string file = File("parsed.scene");
    WriteText(file, R"({"Entities": [{"id": 9, "namecomponent": {"name": "Loaded"}}]})");
    S().SetFile(file);
    ASSERT_TRUE(S().ParseSceneFile());
    EXPECT_EQ(Live(), (std::vector<Entity>{kept}));
    EXPECT_EQ(world->GetComponent<NameComponent>(kept).name, "Kept");
    EXPECT_FALSE(S().IsReading());

    // The path is not needed again; this works on the document accepted above.
    ASSERT_TRUE(S().ReadParsedScene());
    EXPECT_EQ(Live(), (std::vector<Entity>{9}));
    EXPECT_EQ(world->GetComponent<NameComponent>(9).name, "Loaded");
    EXPECT_FALSE(S().IsReading());

    testing::internal::CaptureStdout();
    EXPECT_FALSE(S().ReadParsedScene());  // the accepted document is used once
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("no checked scene file"));
    // A second read without a new parse fails and keeps the loaded world, instead of emptying it.
    EXPECT_EQ(Live(), (std::vector<Entity>{9}));
}

// Every check has to pass before the world is changed, since there is no way back once entities
// are gone. The world therefore holds a component of each of two kinds, a tag and a link, so that
// a loss would show.
TEST_F(SceneFileTest, RefusedFilesLeaveTheWorldAsItWas) {
    // The brackets are never closed, but the reader must stop at the depth limit and report that,
    // not the missing end.
    const std::string deep(1000000, '[');
    // A valid scene whose board record nests 100,000 levels: refused as a whole before any
    // component reads it.
    const std::string deepRecord = R"({"Entities": [{"id": 0, "blackboardcomponent": {"Board Datas": )" +
                                   std::string(100000, '[') + std::string(100000, ']') + "}}]}";
    world->AddTag("Player");
    const Entity a = world->CreateEntity();
    const Entity b = world->CreateEntity();
    world->AddComponent(a, NameComponent{"A"});
    world->AddComponent(b, FlagComponent{true});
    world->SetTag(a, "Player");
    world->SetParent(a, b);
    // The text of the whole scene serves as the picture of the world that each case is compared
    // with.
    const std::string before = SceneText();

    // The rows hold plain pointers into the two long strings above, which therefore have to
    // outlive the loop.
    const struct {
        const char* name;
        const char* text;  // null: no file
        const char* message;
    } cases[] = {
        {"missing file", nullptr, "No such file"},
        {"empty file", "", "JSON error"},
        {"blanks only", "  \n\r\n ", "JSON error"},
        {"unterminated object", R"({"Entities": [)", "JSON error on line 1"},
        {"syntax error on line 3", "{\n\"Entities\": [],\n\"Parents\" []\n}", "JSON error on line 3"},
        {"root is an array", "[]", "does not hold a JSON object"},
        {"a million unclosed brackets", deep.c_str(), "nest deeper than 256 levels"},
        {"a board record nested 100,000 levels", deepRecord.c_str(), "nest deeper than 256 levels"},
        {"Entities not an array", R"({"Entities": {}})", "\"Entities\" is not an array"},
        {"element not an object", R"({"Entities": [3]})", "entity element 0 is not an object"},
        {"id is a string", R"({"Entities": [{"id": "4"}]})", "\"id\" that is not a non-negative integer"},
        {"id is negative", R"({"Entities": [{"id": -1}]})", "\"id\" that is not a non-negative integer"},
        {"id is a double", R"({"Entities": [{"id": 1.0}]})", "\"id\" that is not a non-negative integer"},
        {"id out of range", R"({"Entities": [{"id": 5000}]})", "id 5000, outside 0 to 4999"},
        {"duplicate ids", R"({"Entities": [{"id": 4}, {"id": 4}]})", "entity id 4 appears twice"},
        {"implicit id taken later", R"({"Entities": [{}, {"id": 0}]})", "entity id 0 appears twice"},
        {"tag not a string", R"({"Entities": [{"id": 1, "tag": 3}]})", "\"tag\" that is not a string"},
        {"componentActive a string", R"({"Entities": [{"id": 1, "componentActive": "1"}]})",
         "\"componentActive\" that is not"},
        {"Parents not an array", R"({"Entities": [{"id": 1}], "Parents": 1})", "\"Parents\" is not an array"},
        {"parent not in file", R"({"Entities": [{"id": 1}], "Parents": [{"id": 2, "children": [1]}]})",
         "parent id that is not an entity of the file"},
        {"child not in file", R"({"Entities": [{"id": 1}], "Parents": [{"id": 1, "children": [3]}]})",
         "names entity 3, which the file does not hold"},
        {"child out of range", R"({"Entities": [{"id": 1}], "Parents": [{"id": 1, "children": [70000]}]})",
         "names id 70000, outside 0 to 4999"},
        {"children not an array", R"({"Entities": [{"id": 1}], "Parents": [{"id": 1, "children": 1}]})",
         "is not an array"},
        {"ActiveStates not an object", R"({"Entities": [{"id": 1}], "ActiveStates": [1]})",
         "\"ActiveStates\" is not an object"},
        {"active id not in file", R"({"Entities": [{"id": 1}], "ActiveStates": {"ActiveStates": [2]}})",
         "names entity 2"},
        {"active id not an integer", R"({"Entities": [{"id": 1}], "ActiveStates": {"ActiveStates": [true]}})",
         "not a non-negative integer"},
        {"section not an object", R"({"Renderer": 1})", "the section \"Renderer\" is not an object"},
    };
    const std::string file = File("bad.scene");
    for (const auto& c : cases) {
        // Without this the row that has no text would find the file of the case before it.
        std::filesystem::remove(file);
        if (c.text)
            WriteText(file, c.text);
        S().SetFile(file);
        testing::internal::CaptureStdout();
        EXPECT_FALSE(S().LoadScene()) << c.name;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_THAT(output, HasSubstr("Could not load \"" + file + "\"")) << c.name;
        EXPECT_THAT(output, HasSubstr(c.message)) << c.name;
        EXPECT_FALSE(S().IsReading()) << c.name;
        // The counters are never reset in the loop, so zero means that no refused file so far
        // reached the renderer or the board, even when the error sits in a later section.
        EXPECT_EQ(renderer.reads + board.reads, 0) << c.name;
        EXPECT_EQ(SceneText(), before) << c.name;
    }
    // Refused files add no tag name; only "Player" remains.
    EXPECT_EQ(world->Tags().Names().size(), 1u);
}

// A save goes to a temporary path first, so a failure there cannot damage the existing level.
TEST_F(SceneFileTest, FailedSceneSaveKeepsTheOldFile) {
    const std::string file = File("level.scene");
    world->CreateEntity();
    S().SetFile(file);
    ASSERT_TRUE(S().SaveScene());
    const std::string before = ReadText(file);
    // Makes the second save differ from the first; otherwise an overwritten file would look the
    // same as a kept one.
    world->CreateEntity();
    // A directory in the place of the temporary file cannot be opened for writing, which makes the
    // save fail on purpose.
    std::filesystem::create_directory(Platform::TemporaryPathFor(file));
    S().SetFile(file);
    testing::internal::CaptureStdout();
    EXPECT_FALSE(S().SaveScene());
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Could not save \"" + file + "\""));
    EXPECT_FALSE(S().IsWriting());
    EXPECT_EQ(ReadText(file), before);
}

// SaveScene can hand out the text it produced, and ParseSceneText accepts that text in place of a
// file. Together they restore a scene even when the disk write failed.
TEST_F(SceneFileTest, TheTextOfASaveLoadsLikeItsFileAlsoWhenTheFileCouldNotBeWritten) {
    world->AddTag("Player");
    const Entity a = world->CreateEntity();
    const Entity b = world->CreateEntity();
    world->AddComponent(a, NameComponent{"A"});
    world->SetTag(a, "Player");
    world->SetParent(a, b);
    world->SetEntityActive(b, false, false);
    const std::string file = File("level.scene");
    S().SetFile(file);
    std::string text;
    // The text handed out has to equal the bytes in the file, or loading one would not be the same
    // as loading the other.
    ASSERT_TRUE(S().SaveScene(&text));
    EXPECT_EQ(text, ReadText(file));
    std::filesystem::create_directory(Platform::TemporaryPathFor(file));
    std::string unwritten;
    testing::internal::CaptureStdout();
    // The result is false because of the blocked temporary path, but the text is still filled in.
    EXPECT_FALSE(S().SaveScene(&unwritten));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(unwritten, text);

    // With the world and the file both gone, the text is the only source left to rebuild the scene
    // from.
    world->DestroyAllEntities();
    std::filesystem::remove(file);  // the text stands for the file, which is not read
    S().SetFile(file);
    ASSERT_TRUE(S().ParseSceneText(text));
    // Text goes through the same two steps as a file: the parse accepts it and this call changes
    // the world.
    ASSERT_TRUE(S().ReadParsedScene());
    EXPECT_EQ(SceneText(), text);

    // Even for text the path matters, since the error message names it.
    S().SetFile(file);
    testing::internal::CaptureStdout();
    // Half of the text ends before its outer object is closed, so it cannot be valid JSON.
    EXPECT_FALSE(S().ParseSceneText(text.substr(0, text.size() / 2)));
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("Could not load \"" + file + "\": JSON error"));
    EXPECT_EQ(SceneText(), text) << "a broken text changes nothing";
}

// The stored path and the path that is opened are kept apart: GetFile returns what was set, while
// the file system gets native separators.
TEST_F(SceneFileTest, StoredPathKeepsBackslashesAndIsOpenedNatively) {
    std::filesystem::create_directories(folder / "Resources" / "Scenes");
    // Backslashes are used on every platform here. Opened unchanged where they are ordinary
    // characters, this would create one oddly named file instead of Level.scene in its folder.
    const std::string stored = folder.string() + "\\Resources\\Scenes\\Level.scene";
    world->CreateEntity();
    S().SetFile(stored);
    ASSERT_TRUE(S().SaveScene());
    EXPECT_EQ(S().GetFile(), stored);
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Resources" / "Scenes" / "Level.scene"));
    // Empties the world, so entity 0 at the end can only come from the file.
    world->DestroyAllEntities();
    // The directories and the file were created with capitals. The load has to find them from
    // lower-case names, also on a file system that tells the two apart.
    S().SetFile(folder.string() + "\\resources\\scenes\\level.scene");  // authored on Windows
    ASSERT_TRUE(S().LoadScene());
    EXPECT_EQ(Live(), (std::vector<Entity>{0}));
}

}  // namespace
