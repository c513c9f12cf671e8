// What the script host says when scripts are missing, and how often: a script entry without
// object (its class is not in the assembly) and a missing class are reported once until the next
// load; the editor without an assembly runs on and says so once; new scripts never replace a
// user's file and refuse C#'s keywords.
#include <gmock/gmock.h>

#include <functional>

#include "ScriptFixture.h"
#include "events/PhysicsEvents.h"
#include "events/SceneEvents.h"

namespace {

namespace fs = std::filesystem;
using ::testing::HasSubstr;

const char* const Scripts = R"(namespace BK
{
    public class Alpha : BraskBehaviour { void Update() { } }
    public class Beta : BraskBehaviour { void Update() { } }
}
)";

constexpr const char* EmptyWarning = "WARNING: Empty MonoClas Object Found";

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size()))
        ++count;
    return count;
}

class ScriptLoad : public ScriptTest::ScriptFixture {
protected:
    static void SetUpTestSuite() { StartHost(Scripts); }
    static void TearDownTestSuite() { StopHost(); }

    // Frames and fixed steps of a playing scene.
    static void Play(int frames) {
        for (int i = 0; i < frames; ++i) {
            Host().Update(0.016f);
            FixedSystem().Update(1.0f / 60.0f);
        }
    }
    // The empty-object warnings while the scene starts playing and runs the frames.
    static int WarningsPlaying(int frames) {
        return Count(Printed([frames] {
                         ::Publish(ScenePlayEvent{});
                         Play(frames);
                     }),
                     EmptyWarning);
    }
};

TEST_F(ScriptLoad, AScriptWithoutItsClassIsWarnedOncePerEntityWithALineEnd) {
    // The first never starts (its one other script is disabled), so its start passes come back
    // every frame; the second starts through Alpha and is passed over by every update.
    const BKCS::Entity waiting = AddWithScripts({{"NoSuchScript", true}, {"Beta", false}});
    const BKCS::Entity started = AddWithScripts({{"NoSuchScript", true}, {"Alpha", true}});
    const std::string out = Printed([&] {
        ::Publish(ScenePlayEvent{});
        Play(5);
        OnCollisionEnter collision;
        collision.entity1 = waiting;
        collision.entity2 = started;
        ::Publish(collision);
        for (int i = 0; i < 3; ++i)
            EXPECT_FALSE(Host().InvokeMethod(nullptr, "NoSuchScript", "Update", nullptr));
    });
    EXPECT_EQ(Count(out, EmptyWarning), 2) << out;
    EXPECT_EQ(Count(out, std::string(EmptyWarning) + "\n"), 2) << out;
    EXPECT_EQ(Count(out, "Failed to get MonoClass from NoSuchScript\n"), 1) << out;
    EXPECT_FALSE(ScriptsOf(waiting).started);
    EXPECT_TRUE(ScriptsOf(started).started);
}

TEST_F(ScriptLoad, WithoutAnAssemblyTheEditorRunsOnSaysSoOnceAndWarnsAgainAfterTheNextLoad) {
    AddWithScripts({{"NoSuchScript", true}, {"Alpha", true}});
    EXPECT_EQ(WarningsPlaying(3), 1);
    Host().DestroyScripts();
    World().DestroyAllEntities();

    // A build that fails with no earlier assembly to fall back on.
    WriteFile(Project() / "Broken.cs", "namespace BK { public class Broken : BraskBehaviour { void Update( } }\n");
    BK::Scripting::RegenerateProject(Host().projectFolder);
    fs::remove("Mono.dll");
    std::string out = Printed([] { EXPECT_FALSE(Host().BuildAndLoad()); });
    EXPECT_EQ(Host().image, nullptr);
    EXPECT_EQ(Count(out, "Failed to load Mono Assembly\n"), 1) << out;
    EXPECT_EQ(Count(out, "The editor runs on without scripts.\n"), 1) << out;

    // The scene plays on without scripts, and nothing more is said frame after frame.
    const BKCS::Entity entity = AddWithScripts({{"Alpha", true}, {"NoSuchScript", true}});
    EXPECT_EQ(Object(entity, "Alpha"), nullptr);
    out = Printed([] {
        Play(10);
        Host().DestroyScripts();
    });
    EXPECT_EQ(out, "");
    World().DestroyAllEntities();

    // The scripts build again: loaded, and the missing class is warned about again, once.
    fs::remove(Project() / "Broken.cs");
    BK::Scripting::RegenerateProject(Host().projectFolder);
    ASSERT_TRUE(Host().BuildAndLoad());
    ASSERT_NE(Host().image, nullptr);
    AddWithScripts({{"NoSuchScript", true}, {"Alpha", true}});
    EXPECT_EQ(WarningsPlaying(3), 1);
}

TEST_F(ScriptLoad, ANewScriptNeverReplacesAFileAndNoKeywordNamesOne) {
    const std::string folder = Project().string() + "/";
    for (const char* word : {"class", "int", "namespace", "void", "string"}) {
        const std::string out = Printed([&] { EXPECT_FALSE(BK::Scripting::CreateScriptFile(folder, word)) << word; });
        EXPECT_THAT(out, HasSubstr(std::string("\"") + word + "\" is a C# keyword"));
        EXPECT_FALSE(fs::exists(Project() / (std::string(word) + ".cs"))) << word;
    }
    // Identifiers that only look like keywords stay names.
    for (const char* name : {"Class", "integer", "var", "_int"})
        EXPECT_FALSE(BK::Scripting::IsCSharpKeyword(name)) << name;

    const std::string mine = "// the user's own script\nnamespace BK { public class Mine : BraskBehaviour { } }\n";
    WriteFile(Project() / "Mine.cs", mine);
    for (const char* name : {"Mine", "mine", "MINE"}) {
        const std::string out = Printed([&] { EXPECT_FALSE(BK::Scripting::CreateScriptFile(folder, name)) << name; });
        EXPECT_THAT(out, HasSubstr("Mine.cs exists already")) << name;
    }
    EXPECT_EQ(ReadFile(Project() / "Mine.cs"), mine);
    EXPECT_FALSE(fs::exists(Project() / "mine.cs"));

    // The editor's command refuses before anything is rebuilt: the scene stays, the files too.
    const std::string tests = ReadFile(Project() / "TestScripts.cs");
    const BKCS::Entity entity = AddWithScripts({{"Beta", true}});
    const std::string out = Printed([] {
        EXPECT_FALSE(Host().CreateNewScript("TestScripts"));
        EXPECT_FALSE(Host().CreateNewScript("class"));
    });
    EXPECT_THAT(out, HasSubstr("TestScripts.cs exists already"));
    EXPECT_THAT(out, HasSubstr("\"class\" is a C# keyword"));
    EXPECT_EQ(ReadFile(Project() / "TestScripts.cs"), tests);
    EXPECT_TRUE(World().IsAlive(entity));
    EXPECT_NE(Object(entity, "Beta"), nullptr);
}

}  // namespace
