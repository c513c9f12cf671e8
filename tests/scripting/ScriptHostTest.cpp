// The script host on the real Mono runtime: the project built through its wrapper, script
// objects, the lifecycle calls in their order, scene states, exceptions, missing classes,
// fixed steps, script variables, rebuilds, event forwarding and the scripts' key state.
#include <gmock/gmock.h>

#include "ScriptFixture.h"
#include "core/EngineConfig.h"
#include "events/EditorEvents.h"
#include "events/GamepadEvents.h"
#include "events/KeyEvents.h"
#include "events/MouseEvents.h"
#include "events/PhysicsEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "managers/SceneManager.h"
#include "platform/Log.h"

namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

// The scripts the tests call, written into the project beside the engine's own sources.
const char* const Scripts = R"(using System;

namespace BK
{
    public class Alpha : BraskBehaviour
    {
        void Init() { Log.Add("Alpha.Init " + entity); }
        void Start() { Log.Add("Alpha.Start"); }
        void Update() { Log.Add("Alpha.Update"); }
        void FixedUpdate() { Log.Add("Alpha.FixedUpdate"); }
        void OnDestroy() { Log.Add("Alpha.OnDestroy"); }
        void LMouseTriggered() { Log.Add("Alpha.LMouseTriggered"); }
        void LJoystick(float x, float y) { Log.Add("Alpha.LJoystick " + x + " " + y); }
        void RTriggerEnter(float value) { Log.Add("Alpha.RTriggerEnter " + value); }
        void OnCollisionEnter(EntityPair pair, int contacts) { Log.Add("Alpha.OnCollisionEnter " + pair.first + " " + pair.second + " " + contacts + " on " + entity); }
        void OnTriggerExit(EntityPair pair) { Log.Add("Alpha.OnTriggerExit " + pair.first + " " + pair.second); }
    }

    public class Beta : BraskBehaviour
    {
        void Init() { Log.Add("Beta.Init " + entity); }
        void Start() { Log.Add("Beta.Start"); }
        void Update() { Log.Add("Beta.Update"); }
        void FixedUpdate() { Log.Add("Beta.FixedUpdate"); }
        void OnDestroy() { Log.Add("Beta.OnDestroy"); }
    }

    public class Thrower : BraskBehaviour
    {
        void Start() { throw new InvalidOperationException("boom in Start"); }
        void FixedUpdate() { throw new InvalidOperationException("boom in FixedUpdate"); }
    }

    public class Keys : BraskBehaviour
    {
        void Update()
        {
            Log.Add("A down " + Input.GetKeyDown(65) + " triggered " + Input.GetKeyTriggered(65) +
                    " released " + Input.GetKeyReleased(65) + " up " + Input.GetKeyUp(65) +
                    " pad " + Input.GetKeyTriggered(0x5800) + " left " + Input.GetKeyTriggered(1));
        }
    }

    public class Fields : BraskBehaviour
    {
        public int count = 1;
        public float speed = 2.5f;
        public bool on;
        public char letter = 'a';
        public double big = 0.25;
        public uint mask = 3;
        public string label = "start";
        public Vector3 where;
        public int[] path;
        public string[] names;
        internal int shared = 4;
        private int hidden = 7;

        void Mutate()
        {
            count = 42; speed = -1.5f; on = true; letter = 'Z'; big = 1e300; mask = 4000000000;
            label = "changed"; where = new Vector3(1, 2, 3); path = new int[] { 5, 6, 7 };
            names = new string[] { "x", null, "z" }; shared = 9; hidden = 8;
        }

        void Report()
        {
            Log.Add(count + " " + speed + " " + on + " " + letter + " " + big + " " + mask + " " + label + " " +
                    where + " " + (path == null ? "null" : string.Join(",", path)) + " " +
                    (names == null ? "null" : names.Length + ":" + names[0] + names[2]) + " " + shared + " " + hidden);
        }
    }
}
)";

// The host is started once for the suite and outlives each test. A test that changes the host's
// sceneManager or EngineConfig(), or adds a script that no longer builds, puts that back at its
// end, or the tests after it would run against it.
class ScriptHost : public ScriptTest::ScriptFixture {
protected:
    static void SetUpTestSuite() { StartHost(Scripts); }
    static void TearDownTestSuite() { StopHost(); }
};

// The paths are relative to the working folder. BraskEngine.cs must be absent from the mirror
// because it belongs to the engine; TestScripts.cs stands for the user's own scripts.
TEST_F(ScriptHost, BuildPutsTheAssemblyInTheWorkingFolderAndMirrorsTheUserScripts) {
    EXPECT_TRUE(fs::exists("Mono.dll"));
    EXPECT_TRUE(fs::exists("Resources/Scripts/TestScripts.cs"));
    EXPECT_FALSE(fs::exists("Resources/Scripts/BraskEngine.cs"));
    EXPECT_TRUE(fs::exists("Resources/Scripts/.gitignore"));
}

TEST_F(ScriptHost, PlayRunsTheStartPassesThenEachFrameUpdatesAndEachFixedStepFixedUpdates) {
    // Each pair is a class name and its enabled flag. The order of the list is also the order in
    // which the calls are expected below.
    const BKCS::Entity entity = AddWithScripts({{"Alpha", true}, {"Beta", true}});
    ::Publish(ScenePlayEvent{});
    const std::string id = std::to_string(entity);
    // The start passes go over the scripts one pass at a time: both Init calls come before the
    // first Start. Calls() hands over the log and empties it, so each later check sees just the
    // calls made since the previous one.
    EXPECT_THAT(Calls(), ElementsAre("Alpha.Init " + id, "Beta.Init " + id, "Alpha.Start", "Beta.Start"));
    Host().Update(0.016f);
    EXPECT_THAT(Calls(), ElementsAre("Alpha.Update", "Beta.Update"));
    // Fixed steps come through their own system. Host().Update above logged no FixedUpdate, and
    // this call logs no Update.
    FixedSystem().Update(1.0f / 60.0f);
    EXPECT_THAT(Calls(), ElementsAre("Alpha.FixedUpdate", "Beta.FixedUpdate"));

    ::Publish(ScenePauseEvent{});
    // While paused, neither the frame nor the fixed step may reach a script. The unpause below
    // resumes with Update alone: Init and Start are not repeated.
    Host().Update(0.016f);
    FixedSystem().Update(1.0f / 60.0f);
    EXPECT_THAT(Calls(), IsEmpty());
    ::Publish(SceneUnpauseEvent{});
    Host().Update(0.016f);
    EXPECT_THAT(Calls(), ElementsAre("Alpha.Update", "Beta.Update"));

    ::Publish(SceneStopEvent{});  // GameMangerScript.ClearVideoAudio runs; nothing else
    Host().Update(0.016f);
    FixedSystem().Update(1.0f / 60.0f);
    EXPECT_THAT(Calls(), IsEmpty());

    // OnDestroy comes from DestroyScripts and not from the stop event, as the empty log above
    // shows. Afterwards the component holds no scripts and counts as not started, so scripts added
    // later would go through the start passes again.
    Host().DestroyScripts();
    EXPECT_THAT(Calls(), ElementsAre("Alpha.OnDestroy", "Beta.OnDestroy"));
    EXPECT_TRUE(ScriptsOf(entity).scripts.empty());
    EXPECT_FALSE(ScriptsOf(entity).started);
}

TEST_F(ScriptHost, ADisabledScriptGetsInitButNeitherStartNorUpdates) {
    // Beta's flag is off, yet its Init is expected: the flag holds back Start and the updates, not
    // the first pass.
    const BKCS::Entity entity = AddWithScripts({{"Alpha", true}, {"Beta", false}});
    const BKCS::Entity inactive = AddWithScripts({{"Alpha", true}});
    // This entity's script is enabled, so the entity's inactive state alone must silence it. It
    // gets not even Init: the one Alpha.Init expected below carries the other entity's id.
    World().SetEntityActive(inactive, false);
    ::Publish(ScenePlayEvent{});
    Host().Update(0.016f);
    FixedSystem().Update(1.0f / 60.0f);
    const std::string id = std::to_string(entity);
    EXPECT_THAT(Calls(),
                ElementsAre("Alpha.Init " + id, "Beta.Init " + id, "Alpha.Start", "Alpha.Update", "Alpha.FixedUpdate"));
}

TEST_F(ScriptHost, ExceptionsAreReportedWithTheirTextAndTheEngineGoesOn) {
    // Thrower declares Start and FixedUpdate but no Init, so it throws once at play and once in
    // the fixed step, while Alpha beside it must log its normal calls.
    const BKCS::Entity entity = AddWithScripts({{"Alpha", true}, {"Thrower", true}});
    testing::internal::CaptureStdout();
    ::Publish(ScenePlayEvent{});
    FixedSystem().Update(1.0f / 60.0f);
    // Pushes buffered output into the capture before the capture ends and its text is read.
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Exception in MonoSystem::Start"));
    EXPECT_THAT(out, HasSubstr("boom in Start"));
    EXPECT_THAT(out, HasSubstr("Exception in MonoSystem::FixedUpdate"));
    EXPECT_THAT(out, HasSubstr("boom in FixedUpdate"));
    // Alpha's Start returned: the entity started; the other script's calls still ran.
    EXPECT_TRUE(ScriptsOf(entity).started);
    // The log holds Alpha's calls from both steps; Thrower logs nothing because its methods throw
    // at once.
    EXPECT_THAT(Calls(), ElementsAre("Alpha.Init " + std::to_string(entity), "Alpha.Start", "Alpha.FixedUpdate"));
}

TEST_F(ScriptHost, AStartThatThrowsLeavesTheEntityToStartAgainNextFrame) {
    // Thrower is the sole script here, so no Start returns and nothing marks the entity as
    // started. With Alpha beside it, as in the test above, the entity does count as started.
    const BKCS::Entity entity = AddWithScripts({{"Thrower", true}});
    testing::internal::CaptureStdout();
    ::Publish(ScenePlayEvent{});
    Host().Update(0.016f);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(ScriptsOf(entity).started);
    // Reported at play and again in the next frame's start passes.
    const std::size_t first = out.find("Exception in MonoSystem::Start");
    ASSERT_NE(first, std::string::npos);
    // The search resumes one character after the first hit, so the same message cannot be counted
    // twice.
    EXPECT_NE(out.find("Exception in MonoSystem::Start", first + 1), std::string::npos);
}

TEST_F(ScriptHost, AMissingClassIsReportedAndNothingEnds) {
    testing::internal::CaptureStdout();
    const BK::Scripting::ScriptInstance missing = Host().CreateScriptObject("NoSuchScript");
    // No object and no arguments are passed, so the class name decides the result. An unknown
    // class gives false, whereas a known class that lacks the method gives true, as
    // AMethodTheClassDoesNotDeclareIsSuccessWithoutACall checks.
    const bool invoked = Host().InvokeMethod(nullptr, "NoSuchScript", "Update", nullptr);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(missing.object, nullptr);
    // Without an object there is no GC handle to hold it; 0 stands for none.
    EXPECT_EQ(missing.gcHandle, 0u);
    EXPECT_FALSE(invoked);
    EXPECT_THAT(out, HasSubstr("Failed to load C# stuff"));
    EXPECT_THAT(out, HasSubstr("Failed to get MonoClass from NoSuchScript"));

    // A scene naming the class loads; the entry stays without object and is passed over with a
    // warning.
    const fs::path scene = root / "missing.scene";
    // The smallest scene that names a class the assembly lacks: one entity with one script entry
    // and no saved variables.
    WriteFile(scene, R"({"Entities": [{"id": 0, "objectcomponent": {"name": "Lost"},
        "monocomponent": {"Scripts": [{"SN": "NoSuchScript", "ScriptVar": []}]}}]})");
    testing::internal::CaptureStdout();
    Serializer::Instance().SetFile(scene.string());
    const bool loaded = Serializer::Instance().LoadScene();
    // Destroying the scripts belongs inside the capture: the entry without an object must get
    // through this pass as well, and a warning printed here is still part of the checked text.
    Host().DestroyScripts();
    std::fflush(stdout);
    const std::string loadOut = testing::internal::GetCapturedStdout();
    // The load as a whole succeeds; one unknown class does not make the scene fail.
    EXPECT_TRUE(loaded);
    EXPECT_THAT(loadOut, HasSubstr("Failed to load C# stuff"));
    EXPECT_THAT(loadOut, HasSubstr("WARNING: Empty MonoClas Object Found"));
}

TEST_F(ScriptHost, AMethodTheClassDoesNotDeclareIsSuccessWithoutACall) {
    const BKCS::Entity entity = AddWithScripts({{"Beta", true}});
    // True means that nothing failed, not that a method ran. This lets an event go to scripts that
    // do not handle it without being treated as an error.
    EXPECT_TRUE(Host().InvokeMethod(Object(entity, "Beta"), "Beta", "LMouseTriggered", nullptr));
    // Cleanup is the base class's: not found under the script's own class.
    EXPECT_TRUE(Host().InvokeMethod(Object(entity, "Beta"), "Beta", "Cleanup", nullptr));
    EXPECT_THAT(Calls(), IsEmpty());
}

// [SECTION] Script variables

TEST_F(ScriptHost, ACopiedComponentGetsItsOwnObjectsWithTheFieldsCopied) {
    const BKCS::Entity source = AddWithScripts({{"Fields", true}});
    // Mutate gives each field a value other than its initial one, the private one included, so a
    // field that the copy misses shows up in the report.
    Host().InvokeMethod(Object(source, "Fields"), "Fields", "Mutate", nullptr);
    const BKCS::Entity copy = World().DuplicateEntity(source);
    ASSERT_NE(copy, BKCS::NoEntity);
    // Two components sharing one managed object would also report equal values, so the objects
    // themselves are compared first.
    EXPECT_NE(Object(copy, "Fields"), Object(source, "Fields"));
    // In the expected line, 3:xz is the length of names followed by its elements 0 and 2; the null
    // between them is not printed. The last two numbers are shared and hidden: shared is internal
    // and arrives as 9, while hidden was set to 8 in the source but reads 7 in the copy.
    Host().InvokeMethod(Object(copy, "Fields"), "Fields", "Report", nullptr);
    // Private fields are not script variables: the copy keeps its initial value.
    EXPECT_THAT(Calls(), ElementsAre("42 -1.5 True Z 1E+300 4000000000 changed (1, 2, 3) 5,6,7 3:xz 9 7"));

    // The enabled flag travels with the component, but the copy counts as not started and so has
    // its own start passes ahead of it.
    EXPECT_EQ(ScriptsOf(copy).enabled.at("Fields"), true);
    EXPECT_FALSE(ScriptsOf(copy).started);
}

// Goes from the script's fields to the scene file and back into a new object, checking the text of
// the file in between.
TEST_F(ScriptHost, ScriptVariablesAreSavedWithTheSceneAndRestored) {
    const BKCS::Entity entity = AddWithScripts({{"Fields", true}});
    Host().InvokeMethod(Object(entity, "Fields"), "Fields", "Mutate", nullptr);
    const fs::path scene = root / "fields.scene";
    Serializer::Instance().SetFile(scene.string());
    ASSERT_TRUE(Serializer::Instance().SaveScene());
    std::ifstream in(scene);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    // These three pieces of text belong to the file format: the key for an array's length, a
    // struct's type name with its namespace, and an array's type name. Scenes already saved depend
    // on them.
    EXPECT_THAT(text, HasSubstr("\"varArrLen\""));
    EXPECT_THAT(text, HasSubstr("\"BK.Vector3\""));
    EXPECT_THAT(text, HasSubstr("\"Int32[]\""));
    // A private field is no script variable, so not even its name may reach the file.
    EXPECT_EQ(text.find("hidden"), std::string::npos);

    // Both the script objects and the entities go before the load, so the values reported below
    // can come from the file alone.
    Host().DestroyScripts();
    World().DestroyAllEntities();
    ASSERT_TRUE(Serializer::Instance().LoadScene());
    // The loaded entity must have the id it was saved with; the old handle is used again for the
    // report.
    ASSERT_TRUE(World().IsAlive(entity));
    Host().InvokeMethod(Object(entity, "Fields"), "Fields", "Report", nullptr);
    EXPECT_THAT(Calls(), ElementsAre("42 -1.5 True Z 1E+300 4000000000 changed (1, 2, 3) 5,6,7 3:xz 9 7"));
}

TEST_F(ScriptHost, ASavedValueIsRestoredOnlyIntoAFieldOfTheSavedType) {
    const fs::path scene = root / "typed.scene";
    // Five entries, each a different case. count is an int saved as Single, so it stays 1. speed
    // matches and becomes 3. label has the right type but a number as its value, so it stays
    // "start". path has length 2 and just its element 1, giving 0,8. gone names no field and is
    // passed over without failing the load.
    WriteFile(scene, R"({"Entities": [{"id": 0, "objectcomponent": {"name": "Typed"},
        "monocomponent": {"Scripts": [{"SN": "Fields", "ScriptVar": [
            {"varName": "count", "varType": "Single", "varData": 7.5},
            {"varName": "speed", "varType": "Single", "varData": 3.0},
            {"varName": "label", "varType": "String", "varData": 12},
            {"varName": "path", "varType": "Int32[]", "varData [1]": 8, "varArrLen": 2},
            {"varName": "gone", "varType": "Int32", "varData": 1}]}]}}]})");
    Serializer::Instance().SetFile(scene.string());
    ASSERT_TRUE(Serializer::Instance().LoadScene());
    // The entity's id is 0 because the file above says so. Fields that the file does not mention
    // report their initial values, such as 0.25 for big and null for names.
    Host().InvokeMethod(Object(0, "Fields"), "Fields", "Report", nullptr);
    // count keeps its default (saved as another type), label too (the value is no string); the
    // array's missing element is 0.
    EXPECT_THAT(Calls(), ElementsAre("1 3 False a 0.25 3 start (0, 0, 0) 0,8 null 4 7"));
}

// [SECTION] Rebuild and reload

TEST_F(ScriptHost, AChangedScriptIsRebuiltAndAFailedBuildKeepsThePreviousAssembly) {
    // Three builds of one class follow: v1, v2 and a source that does not compile. The text logged
    // by Init tells which assembly is loaded.
    WriteFile(Project() / "Gamma.cs", R"(namespace BK { public class Gamma : BraskBehaviour {
        void Init() { Log.Add("Gamma.Init v1"); } } })");
    // A new file has to enter the project's compile list before the build can see it. The later
    // rounds change just the content of Gamma.cs, which is listed by then, so they build without
    // this step.
    BK::Scripting::RegenerateProject(Host().projectFolder);
    ASSERT_TRUE(Host().BuildAndLoad());
    AddWithScripts({{"Gamma", true}});
    ::Publish(ScenePlayEvent{});
    EXPECT_THAT(Calls(), ElementsAre("Gamma.Init v1"));
    // Play mode is ended by hand, and the script objects and entities go before the next load, so
    // none of them outlives the assembly it was made from. The next ScenePlayEvent then starts
    // afresh.
    Host().playing = false;
    Host().DestroyScripts();
    World().DestroyAllEntities();

    WriteFile(Project() / "Gamma.cs", R"(namespace BK { public class Gamma : BraskBehaviour {
        void Init() { Log.Add("Gamma.Init v2"); } } })");
    ASSERT_TRUE(Host().BuildAndLoad());
    AddWithScripts({{"Gamma", true}});
    ::Publish(ScenePlayEvent{});
    EXPECT_THAT(Calls(), ElementsAre("Gamma.Init v2"));
    Host().playing = false;
    Host().DestroyScripts();
    World().DestroyAllEntities();

    WriteFile(Project() / "Gamma.cs", "namespace BK { public class Gamma : BraskBehaviour { void Init( } }");
    // Empties the log, so that the entries taken after the build are the build's own and can be
    // compared with the captured output as a whole.
    Platform::TakeLog();
    testing::internal::CaptureStdout();
    // The result is true although the compiler fails: it tells that an assembly is loaded, here
    // the one from the v2 build.
    const bool loaded = Host().BuildAndLoad();
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded);
    EXPECT_THAT(out, HasSubstr("error CS"));  // the compiler's own messages
    EXPECT_THAT(out, HasSubstr("The scripts did not build"));
    // The log (and so the editor's log window) gets the same text, the compiler's errors as errors.
    std::string logged;
    bool compilerError = false;
    for (const auto& entry : Platform::TakeLog()) {
        logged += entry.text;
        // Level and text must meet in the same entry. An error-level entry in one place and the
        // compiler's text at a lower level in another would not do.
        compilerError |= entry.level == Platform::LogLevel::Error && entry.text.find("error CS") != std::string::npos;
    }
    EXPECT_EQ(logged, out);
    EXPECT_TRUE(compilerError);
    // A new object made after the failed build still runs the v2 code.
    AddWithScripts({{"Gamma", true}});
    ::Publish(ScenePlayEvent{});
    EXPECT_THAT(Calls(), ElementsAre("Gamma.Init v2"));
    // The project is shared by the suite. The file that does not compile has to go, and the list
    // has to forget it, or later builds would fail.
    fs::remove(Project() / "Gamma.cs");
    BK::Scripting::RegenerateProject(Host().projectFolder);
}

TEST_F(ScriptHost, ARebuildKeepsTheSceneWithItsScriptVariablesButNeverWhilePlaying) {
    BK::EngineConfig().EditorActive = true;
    fs::create_directories("Resources/Scenes");
    BK::Manager::SceneManager scenes;
    scenes.world = hostWorld;
    scenes.currentName = "kept";
    // The host keeps a pointer to this local object, so it is set back to nullptr at the end of
    // the test, before the object goes out of scope.
    Host().sceneManager = &scenes;
    const BKCS::Entity entity = AddWithScripts({{"Alpha", true}, {"Fields", true}});
    Host().InvokeMethod(Object(entity, "Fields"), "Fields", "Mutate", nullptr);

    // The flag is set directly instead of through ScenePlayEvent, which would run Init and Start.
    // The log therefore stays empty unless the refused rebuild touches the scripts.
    Host().playing = true;
    testing::internal::CaptureStdout();
    Host().Recompile();
    std::fflush(stdout);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("rebuilt when the scene is stopped"));
    EXPECT_THAT(Calls(), IsEmpty());
    Host().playing = false;

    // Now stopped, the rebuild goes ahead. Alpha logs the teardown of the old world; Fields
    // declares no OnDestroy and logs nothing.
    Host().Recompile();
    EXPECT_THAT(Calls(), ElementsAre("Alpha.OnDestroy"));  // the old world went
    ASSERT_TRUE(World().IsAlive(entity));
    // The restored entity has its old id and its field values but new script objects, so it counts
    // as not started.
    EXPECT_FALSE(ScriptsOf(entity).started);
    Host().InvokeMethod(Object(entity, "Fields"), "Fields", "Report", nullptr);
    EXPECT_THAT(Calls(), ElementsAre("42 -1.5 True Z 1E+300 4000000000 changed (1, 2, 3) 5,6,7 3:xz 9 7"));
    Host().sceneManager = nullptr;
    BK::EngineConfig() = {};
}

TEST_F(ScriptHost, ARebuildWhoseCopyCannotBeWrittenOrReadBackRestoresTheSceneFromMemory) {
    BK::EngineConfig().EditorActive = true;
    fs::create_directories("Resources/Scenes");
    BK::Manager::SceneManager scenes;
    scenes.world = hostWorld;
    scenes.currentName = "kept";
    Host().sceneManager = &scenes;
    // The copy that a rebuild writes beside the scenes, named after the scene manager's
    // currentName.
    const fs::path temp = "Resources/Scenes/kept.temp";
    // Two ways to lose the copy on disk: in the first round it cannot be written, in the second it
    // is gone before it is read back. Both must end with the same restored scene.
    for (const bool blocked : {true, false}) {
        SCOPED_TRACE(blocked ? "a folder where the copy goes" : "the copy removed during the build");
        const BKCS::Entity entity = AddWithScripts({{"Fields", true}});
        Host().InvokeMethod(Object(entity, "Fields"), "Fields", "Mutate", nullptr);
        fs::remove_all(temp);
        // The inner folder keeps the blocking one from being empty, so a plain remove cannot clear
        // the way for the file. In the other round a handler deletes the copy when
        // SceneResetBBEvent arrives, which is after it was written and before it is read.
        if (blocked)
            fs::create_directories(temp / "inside");
        else
            EventBus::Subscribe<SceneResetBBEvent>(&scenes, [&temp](const SceneResetBBEvent*) {
                fs::remove(temp);
                return false;
            });
        const std::string out = Printed([] { Host().Recompile(); });
        // The handler was registered under the address of scenes and holds a reference to temp, so
        // it must be gone before either is. In the blocked round there is nothing to remove.
        EventBus::Unsubscribe(&scenes);
        EXPECT_THAT(out, HasSubstr("the scene was restored from the copy kept in memory"));
        // The flag marks a scene that was lost in a rebuild; falling back on the copy in memory
        // must not set it.
        EXPECT_FALSE(scenes.sceneNotRestored);
        ASSERT_TRUE(World().IsAlive(entity));
        Host().InvokeMethod(Object(entity, "Fields"), "Fields", "Report", nullptr);
        EXPECT_THAT(Calls(), ElementsAre("42 -1.5 True Z 1E+300 4000000000 changed (1, 2, 3) 5,6,7 3:xz 9 7"));
        fs::remove_all(temp);
        // Leaves an empty world, so that the second round starts as the first did.
        Host().DestroyScripts();
        World().DestroyAllEntities();
    }
    Host().sceneManager = nullptr;
    BK::EngineConfig() = {};
}

TEST_F(ScriptHost, RegainedFocusRebuildsOnlyWhileStoppedAndWhenTheSettingAllowsIt) {
    // Without a scene manager a rebuild leaves the world empty, which is what shows it ran.
    const BKCS::Entity entity = AddWithScripts({{"Beta", true}});
    // The setting arrives as an event too. With it off, regained focus must leave the world alone
    // even though the scene is stopped.
    RecompileFocus off;
    off.enabled = false;
    ::Publish(off);
    ::Publish(WindowsGainFocusEvent{});
    EXPECT_TRUE(World().IsAlive(entity));
    RecompileFocus on;
    on.enabled = true;
    ::Publish(on);
    ::Publish(ScenePauseEvent{});
    ::Publish(WindowsGainFocusEvent{});
    EXPECT_TRUE(World().IsAlive(entity)) << "paused counts as playing";
    ::Publish(SceneStopEvent{});
    ::Publish(WindowsGainFocusEvent{});
    // Stopped and with the setting on, the third focus event is the one that rebuilds. Beta's
    // single OnDestroy is the teardown of that rebuild.
    EXPECT_FALSE(World().IsAlive(entity));
    EXPECT_THAT(Calls(), ElementsAre("Beta.OnDestroy"));
    // The rebuild ended with an assembly loaded, not just with the old scripts thrown away.
    EXPECT_NE(Host().image, nullptr);
}

TEST_F(ScriptHost, ANewScriptNeedsAValidNameAndIsMadeFromTheTemplate) {
    const std::string folder = Project().string() + "/";
    // One name for each kind of refusal: empty, climbing out of the folder, naming a subfolder,
    // starting with a digit, and containing a space or a dot.
    for (const char* bad : {"", "../Escape", "Sub/Dir", "9Lives", "Has Space", "a.b"})
        EXPECT_FALSE(BK::Scripting::CreateScriptFile(folder, bad)) << bad;
    // This is where "../Escape" would have landed, one level above the project's sources.
    EXPECT_FALSE(fs::exists(root / "Mono" / "Escape.cs"));
    ASSERT_TRUE(BK::Scripting::CreateScriptFile(folder, "Delta"));
    std::ifstream in(Project() / "Delta.cs");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(text, HasSubstr("public class Delta : BraskBehaviour"));
    // The new script has plain line feeds, with no carriage returns.
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_FALSE(Host().CreateNewScript("../Escape"));
    ASSERT_TRUE(Host().CreateNewScript("Epsilon"));  // written, listed, built and loaded
    EXPECT_TRUE(fs::exists("Resources/Scripts/Epsilon.cs"));
    // Delta was merely written to the project folder earlier. It can be created now because making
    // Epsilon listed and built whatever sources the folder held.
    EXPECT_NE(Host().CreateScriptObject("Delta").object, nullptr);
    EXPECT_NE(Host().CreateScriptObject("Epsilon").object, nullptr);
}

// [SECTION] Events and input

TEST_F(ScriptHost, MouseGamepadAndPhysicsEventsReachScriptsInEveryState) {
    // Nothing is played in this test and this script is disabled. Both scripts are expected to get
    // each event all the same, unlike Update, which needs a running scene and an enabled script.
    const BKCS::Entity first = AddWithScripts({{"Alpha", false}});
    const BKCS::Entity second = AddWithScripts({{"Alpha", true}});
    ::Publish(LMousePressedEvent{});
    LJoystickEvent stick;
    stick._x = 0.5f;
    stick._y = -1.0f;
    ::Publish(stick);
    RTriggerEvent trigger;
    trigger._value = 0.25f;
    ::Publish(trigger);
    OnCollisionEnter collision;
    collision.entity1 = second;
    collision.entity2 = first;
    // Of the contacts, the script gets just their number, so three empty ones are enough.
    collision.contacts.resize(3);
    ::Publish(collision);
    OnExit exit;
    exit._entity1 = first;
    exit._entity2 = second;
    ::Publish(exit);
    // The pair keeps the event's order, so the collision prints second before first. Both scripts
    // get the physics events, whichever entities took part. The trailing -1 is the script's own
    // entity field, which still has no id because no Init pass has run.
    const std::string a = std::to_string(first), b = std::to_string(second);
    EXPECT_THAT(Calls(), ElementsAre("Alpha.LMouseTriggered", "Alpha.LMouseTriggered", "Alpha.LJoystick 0.5 -1",
                                     "Alpha.LJoystick 0.5 -1", "Alpha.RTriggerEnter 0.25", "Alpha.RTriggerEnter 0.25",
                                     "Alpha.OnCollisionEnter " + b + " " + a + " 3 on -1",
                                     "Alpha.OnCollisionEnter " + b + " " + a + " 3 on -1",
                                     "Alpha.OnTriggerExit " + a + " " + b, "Alpha.OnTriggerExit " + a + " " + b));
}

TEST_F(ScriptHost, TheKeyStateFollowsTheKeyEventsForOneFrame) {
    AddWithScripts({{"Keys", true}});
    ::Publish(ScenePlayEvent{});
    ::Publish(ATriggered{});
    ::Publish(ADown{});
    ::Publish(VK_PAD_ATriggered{});
    ::Publish(LMousePressedEvent{});
    // A fresh press sets two bits: held down, and triggered in this frame.
    EXPECT_EQ(Host().keyStates.at(65), BK::System::MonoSystem::KeyDown | BK::System::MonoSystem::KeyTriggered);
    // The first frame sees the presses, and its end drops what lasts for one frame. The left
    // button shows it: no release is sent, yet its trigger reads False in the second line.
    Host().Update(0.016f);
    ::Publish(AReleased{});
    ::Publish(VK_PAD_ADown{});
    // In the second frame A has been released, so released and up are both True. The pad button
    // had just a down event since the last frame, so it is held but no longer triggered.
    Host().Update(0.016f);
    ::Publish(VK_PAD_AReleased{});
    EXPECT_THAT(Calls(), ElementsAre("A down True triggered True released False up False pad True left True",
                                     "A down False triggered False released True up True pad False left False"));
    // The pad's release came after the second frame, so it is still pending: state 0 together with
    // the changed mark reads as released. ClearInputState drops the mark, after which the button
    // is simply up.
    EXPECT_EQ(Host().padButtonStates.at(0x5800), 0);
    EXPECT_TRUE(Host().padButtonChanged.at(0x5800));
    EXPECT_TRUE(Host().GetKeyReleased(0x5800));
    Host().ClearInputState();
    EXPECT_FALSE(Host().GetKeyReleased(0x5800));
    EXPECT_TRUE(Host().GetKeyUp(0x5800));
}

}  // namespace
