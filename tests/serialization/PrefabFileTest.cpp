// The prefab file: layout of a saved subtree, instantiation under fresh ids, and files that
// create nothing because they are unreadable, break the format or need too many entities.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "SerializationFixture.h"

using namespace SerializationTest;
using testing::HasSubstr;

namespace {

// The serializer is one shared object, so the tests below check that IsReading and IsWriting are
// false again after a failure. A flag left on would carry over into the next call.
Serializer& S() {
    return Serializer::Instance();
}

// Matched against the printed text including its line break, so a change to the loader's wording
// has to be made here as well. Details of the failure follow on the next line of output.
constexpr const char* PrefabError = "prefab loading error, seek tech team please!!\n";

// Adds helpers to the shared fixture: SaveTree writes a known tree of four entities, while Load
// and LoadText read a file into the same world, in which the saved entities can still be alive.
class PrefabFileTest : public SerializationFixture {
protected:
    // The path has to be set first, since LoadPrefab takes no argument. The result is the root of
    // the new copy, or NoEntity when the file was refused.
    Entity Load(const std::string& file) {
        S().SetFile(file);
        return S().LoadPrefab();
    }
    // The local path hides the member of the same name, so a tree saved earlier keeps its path.
    Entity LoadText(const std::string& text) {
        const std::string file = File("input.prefab");
        WriteText(file, text);
        return Load(file);
    }
    // Builds root -> (a, b), b -> c and saves it.
    void SaveTree() {
        world->AddTag("Crate");
        for (int i = 0; i < 3; ++i)
            world->CreateEntity();  // the tree does not start at id 0
        // The three fillers hold ids 0 to 2, so root, a, b and c get 3, 4, 5 and 6, the numbers
        // the expected text relies on.
        root = world->CreateEntity();
        a = world->CreateEntity();
        b = world->CreateEntity();
        c = world->CreateEntity();
        world->AddComponent(root, NameComponent{"Root"});
        world->AddComponent(b, PointComponent{2, 0.5f, 0});
        // A disabled component still has its record in the file; only its bit is missing.
        // PointComponent is bit 1, so b is written with "componentActive" 0 instead of 2.
        world->SetComponentActive<PointComponent>(b, false);
        world->AddComponent(c, FlagComponent{true});
        world->SetTag(c, "Crate");
        // The order of attachment is the order of "children" in the file: a before b gives 4, 5.
        world->SetParent(root, a);
        world->SetParent(root, b);
        world->SetParent(b, c);
        file = File("Tree.prefab");
        S().SetFile(file);
        // A failed ASSERT leaves only this helper, not the test that called it, which then carries
        // on with whatever was saved.
        ASSERT_TRUE(S().SavePrefab(root));
    }
    Entity root = NoEntity, a = NoEntity, b = NoEntity, c = NoEntity;
    std::string file;
};

// Pre-order puts each entity before its children: 3, 4, 5, 6. "parent" says whether the entity has
// children, not whether it has a parent, and "children" is left out when there are none.
TEST_F(PrefabFileTest, SubtreeIsWrittenInPreOrder) {
    SaveTree();
    EXPECT_EQ(ReadText(file), R"({
    "Entities": [
        {
            "id": 3,
            "tag": "",
            "active": true,
            "parent": true,
            "componentActive": 1,
            "namecomponent": {
                "name": "Root"
            },
            "children": [
                4,
                5
            ]
        },
        {
            "id": 4,
            "tag": "",
            "active": true,
            "parent": false,
            "componentActive": 0
        },
        {
            "id": 5,
            "tag": "",
            "active": true,
            "parent": true,
            "componentActive": 0,
            "pointcomponent": {
                "count": 2,
                "x": 0.5,
                "y": 0.0
            },
            "children": [
                6
            ]
        },
        {
            "id": 6,
            "tag": "Crate",
            "active": true,
            "parent": false,
            "componentActive": 4,
            "flagcomponent": {
                "on": true
            }
        }
    ]
})");
}

// The originals stay alive throughout, so stored ids 3 to 6 cannot be reused and the links in the
// file have to be translated to the new ids.
TEST_F(PrefabFileTest, LoadingTwiceGivesTwoIndependentCopiesUnderFreshIds) {
    SaveTree();
    std::vector<Entity> roots;
    for (int copy = 0; copy < 2; ++copy) {
        const std::size_t liveBefore = world->LiveEntities().size();
        const Entity loaded = Load(file);
        ASSERT_NE(loaded, NoEntity);
        // One load adds the whole tree, which is root, a, b and c.
        EXPECT_EQ(world->LiveEntities().size(), liveBefore + 4);
        roots.push_back(loaded);

        const auto& entities = world->Entities();
        const auto& children = entities.GetChildren(loaded);
        ASSERT_EQ(children.size(), 2u);
        // The copy keeps the child order of the file, so the first child stands for a and the
        // second for b.
        const Entity newA = children[0], newB = children[1];
        ASSERT_EQ(entities.GetChildren(newB).size(), 1u);
        const Entity newC = entities.GetChildren(newB)[0];
        for (Entity e : {loaded, newA, newB, newC})
            EXPECT_TRUE(e != root && e != a && e != b && e != c);
        // The copy's root stays unattached.
        EXPECT_EQ(entities.GetParent(loaded), NoEntity);
        EXPECT_EQ(world->GetComponent<NameComponent>(loaded).name, "Root");
        EXPECT_EQ(world->GetComponent<PointComponent>(newB).count, 2);
        EXPECT_FALSE(world->IsComponentActive<PointComponent>(newB));
        EXPECT_TRUE(world->GetComponent<FlagComponent>(newC).on);
        EXPECT_EQ(world->GetTagName(newC), "Crate");
        EXPECT_EQ(entities.tags[newA], BKCS::TagRegistry::Untagged);
    }
    EXPECT_NE(roots[0], roots[1]);
    // The first copy still has its own children after the second load.
    EXPECT_EQ(world->Entities().GetChildren(roots[0]).size(), 2u);
    // Both loads find "Crate" already registered, and the empty tag of the other three entities
    // adds no name.
    EXPECT_EQ(world->Tags().Names().size(), 1u);
}

TEST_F(PrefabFileTest, SingleChildlessEntity) {
    const Entity only = world->CreateEntity();
    S().SetFile(File("One.prefab"));
    ASSERT_TRUE(S().SavePrefab(only));
    rapidjson::Document parsed;
    parsed.Parse(ReadText(File("One.prefab")).c_str());
    ASSERT_EQ(parsed["Entities"].Size(), 1u);
    EXPECT_FALSE(parsed["Entities"][0]["parent"].GetBool());
    EXPECT_FALSE(parsed["Entities"][0].HasMember("children"));
    const Entity loaded = Load(File("One.prefab"));
    // The file stores id 0, which its original still holds, so the copy gets 1.
    EXPECT_EQ(loaded, 1u);
    EXPECT_EQ(world->LiveEntities().size(), 2u);
}

// The flag of the root wins over those below it. Elements 2 and 3 say true, yet they end up
// inactive because element 1 says false. A scene file differs: there an active entity may sit
// below an inactive one.
TEST_F(PrefabFileTest, InactiveRootMakesTheWholeCopyInactive) {
    ASSERT_NE(LoadText(R"({"Entities": [
        {"id": 1, "active": false, "children": [2]},
        {"id": 2, "active": true, "children": [3]},
        {"id": 3, "active": true}]})"),
              NoEntity);
    for (Entity e : world->LiveEntities())
        EXPECT_FALSE(world->Entities().IsActive(e)) << e;
}

// Ids 10 and 11 are only names inside the file. The two new entities get 0 and 1, and the result
// is the one made from the first element.
TEST_F(PrefabFileTest, SeveralRootsReturnTheFirst) {
    EXPECT_EQ(LoadText(R"({"Entities": [{"id": 10}, {"id": 11}]})"), 0u);
    EXPECT_EQ(world->LiveEntities().size(), 2u);
}

// One entity is alive beforehand, so each case can show that nothing was added and nothing was
// removed.
TEST_F(PrefabFileTest, RefusedFilesCreateNothing) {
    const Entity existing = world->CreateEntity();
    const struct {
        const char* name;
        const char* text;     // null: no file
        const char* message;  // null: only the error line
    } cases[] = {
        {"missing file", nullptr, "No such file"},
        {"malformed", R"({"Entities": [{"id": 1})", "JSON error"},
        {"root not an object", R"([{"id": 1}])", "does not hold a JSON object"},
        {"no Entities", R"({})", "no \"Entities\""},
        {"empty Entities", R"({"Entities": []})", nullptr},
        {"Entities not an array", R"({"Entities": {"id": 1}})", "\"Entities\" is not an array"},
        {"element not an object", R"({"Entities": [1]})", "is not an object"},
        {"id out of range", R"({"Entities": [{"id": 5000}]})", "not an id from 0 to 4999"},
        {"id a string", R"({"Entities": [{"id": "1"}]})", "not an id from 0 to 4999"},
        {"duplicate ids", R"({"Entities": [{"id": 1}, {"id": 1}]})", "entity id 1 appears twice"},
        {"child not in file", R"({"Entities": [{"id": 1, "children": [2]}]})",
         "names an entity the file does not hold"},
        {"children not an array", R"({"Entities": [{"id": 1, "children": 2}]})", "\"children\" is not an array"},
        {"tag not a string", R"({"Entities": [{"id": 1, "tag": 1}]})", "\"tag\" is not a string"},
        {"active not a bool", R"({"Entities": [{"id": 1, "active": 1}]})", "\"active\" is not true or false"},
        {"componentActive negative", R"({"Entities": [{"id": 1, "componentActive": -1}]})", "\"componentActive\""},
        {"no element with an id", R"({"Entities": [{"tag": "x"}]})", nullptr},
        {"every element is a child", R"({"Entities": [{"id": 1, "children": [2]}, {"id": 2, "children": [1]}]})",
         "closes a cycle of children"},
    };
    for (const auto& c : cases) {
        const std::string path = File("bad.prefab");
        // Clears the file of the previous case; otherwise the row without text would read that
        // one.
        std::filesystem::remove(path);
        if (c.text)
            WriteText(path, c.text);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Load(path), NoEntity) << c.name;
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_THAT(output, HasSubstr(PrefabError)) << c.name;
        // HasSubstr needs a real string, so rows with a null message skip this check.
        if (c.message) {
            EXPECT_THAT(output, HasSubstr(c.message)) << c.name;
        }
        EXPECT_EQ(Live(), (std::vector<Entity>{existing})) << c.name;
        EXPECT_FALSE(S().IsReading()) << c.name;
    }
    // One refused file carries the tag "x". Its name must not stay registered, so a refusal leaves
    // the tag list alone too.
    EXPECT_TRUE(world->Tags().Names().empty());
}

// The message blames the link that leads back, not the entity it leads to. In the last case the
// path is 0, 1, 2, 3 and then 1 again, so entity 3 is named.
TEST_F(PrefabFileTest, ChildrenThatFormACycleAreRefusedNamingTheFileAndTheEntityThatClosesIt) {
    const Entity existing = world->CreateEntity();
    const struct {
        const char* text;
        const char* closing;
    } cases[] = {
        {R"({"Entities": [{"id": 1, "children": [2]}, {"id": 2, "children": [1]}]})",
         "entity 2 (entity element 1) names entity 1 as a child"},
        {R"({"Entities": [{"id": 7, "children": [7]}]})", "entity 7 (entity element 0) names entity 7 as a child"},
        // A root above the cycle does not make it a tree.
        {R"({"Entities": [{"id": 0, "children": [1]}, {"id": 1, "children": [2]}, {"id": 2, "children": [3]},)"
         R"( {"id": 3, "children": [1]}]})",
         "entity 3 (entity element 3) names entity 1 as a child"},
    };
    const std::string path = File("cycle.prefab");
    for (const auto& c : cases) {
        WriteText(path, c.text);
        testing::internal::CaptureStdout();
        EXPECT_EQ(Load(path), NoEntity) << c.text;
        // Compares the entire output, so an additional line printed on refusal fails the test as
        // well.
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  std::string(PrefabError) + "Could not load \"" + path + "\": " + c.closing +
                      ", which closes a cycle of children. Nothing was created.\n");
        EXPECT_EQ(Live(), (std::vector<Entity>{existing})) << c.text;
    }
    // Shared children without a way back are no cycle.
    WriteText(path, R"({"Entities": [{"id": 0, "children": [1, 2]}, {"id": 1, "children": [2]}, {"id": 2}]})");
    // Entity 2 is listed under both 0 and 1, but no path returns to an entity already on it, so
    // the file is accepted.
    EXPECT_NE(Load(path), NoEntity);
}

TEST_F(PrefabFileTest, PrefabLargerThanTheFreeIdsCreatesNothing) {
    SaveTree();  // 4 entities, 7 alive
    // Stops with three ids free, one fewer than the saved tree needs.
    while (world->LiveEntities().size() < MaxEntities - 3)
        world->CreateEntity();
    testing::internal::CaptureStdout();
    EXPECT_EQ(Load(file), NoEntity);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_THAT(output, HasSubstr("it needs 4 entities but only 3 ids are free"));
    EXPECT_THAT(output, HasSubstr(PrefabError));
    EXPECT_EQ(world->LiveEntities().size(), MaxEntities - 3);
    // Frees a filler, which has no links to the tree. Four ids are then free, and the load fills
    // the world to its limit.
    world->DestroyEntity(0);
    EXPECT_NE(Load(file), NoEntity);  // exactly enough now
    EXPECT_EQ(world->LiveEntities().size(), MaxEntities);
}

// Each call breaks one condition only: 42 is not alive while the path is good, then the entity is
// alive while the path is empty.
TEST_F(PrefabFileTest, SavingNeedsALiveRootAndAPath) {
    testing::internal::CaptureStdout();
    S().SetFile(File("x.prefab"));
    EXPECT_FALSE(S().SavePrefab(42));
    S().SetFile("");
    EXPECT_FALSE(S().SavePrefab(world->CreateEntity()));
    // Ends the capture and drops the text; only the results, the file and the writing flag are
    // checked.
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(std::filesystem::exists(File("x.prefab")));
    EXPECT_FALSE(S().IsWriting());
}

}  // namespace
