// The script host on the real Mono runtime: the project built through its wrapper, script
// objects, the lifecycle calls in their order, scene states, exceptions, missing classes,
// fixed steps, script variables, rebuilds, event forwarding and the scripts' key state.
#include <gmock/gmock.h>

#include "ScriptHostFixture.h"
#include "core/EngineConfig.h"
#include "events/EditorEvents.h"
#include "events/GamepadEvents.h"
#include "events/KeyEvents.h"
#include "events/MouseEvents.h"
#include "events/PhysicsEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "managers/SceneManager.h"

namespace ScriptHostTest {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;

using ScriptHost = ScriptHostFixture;

TEST_F(ScriptHost, BuildPutsTheAssemblyInTheWorkingFolderAndMirrorsTheUserScripts) {
    EXPECT_TRUE(fs::exists("Mono.dll"));
    EXPECT_TRUE(fs::exists("Resources/Scripts/TestScripts.cs"));
    EXPECT_FALSE(fs::exists("Resources/Scripts/BraskEngine.cs"));
    EXPECT_TRUE(fs::exists("Resources/Scripts/.gitignore"));
}

TEST_F(ScriptHost, PlayRunsTheStartPassesThenEachFrameUpdatesAndEachFixedStepFixedUpdates) {
    const BKCS::Entity entity = AddScripted({{"Alpha", true}, {"Beta", true}});
    ::Publish(ScenePlayEvent{});
    const std::string id = std::to_string(entity);
    EXPECT_THAT(Calls(), ElementsAre("Alpha.Init " + id, "Beta.Init " + id, "Alpha.Start", "Beta.Start"));
    host->Update(0.016f);
    EXPECT_THAT(Calls(), ElementsAre("Alpha.Update", "Beta.Update"));
    fixedSystem->Update(1.0f / 60.0f);
    EXPECT_THAT(Calls(), ElementsAre("Alpha.FixedUpdate", "Beta.FixedUpdate"));

    ::Publish(ScenePauseEvent{});
    host->Update(0.016f);
    fixedSystem->Update(1.0f / 60.0f);
    EXPECT_THAT(Calls(), IsEmpty());
    ::Publish(SceneUnpauseEvent{});
    host->Update(0.016f);
    EXPECT_THAT(Calls(), ElementsAre("Alpha.Update", "Beta.Update"));

    ::Publish(SceneStopEvent{});  // GameMangerScript.ClearVideoAudio runs; nothing else
    host->Update(0.016f);
    fixedSystem->Update(1.0f / 60.0f);
    EXPECT_THAT(Calls(), IsEmpty());

    host->DestroyScripts();
    EXPECT_THAT(Calls(), ElementsAre("Alpha.OnDestroy", "Beta.OnDestroy"));
    EXPECT_TRUE(Scripts(entity).scripts.empty());
    EXPECT_FALSE(Scripts(entity).started);
}

TEST_F(ScriptHost, ADisabledScriptGetsInitButNeitherStartNorUpdates) {
    const BKCS::Entity entity = AddScripted({{"Alpha", true}, {"Beta", false}});
    const BKCS::Entity inactive = AddScripted({{"Alpha", true}});
    world->SetEntityActive(inactive, false);
    ::Publish(ScenePlayEvent{});
    host->Update(0.016f);
    fixedSystem->Update(1.0f / 60.0f);
    const std::string id = std::to_string(entity);
    EXPECT_THAT(Calls(),
                ElementsAre("Alpha.Init " + id, "Beta.Init " + id, "Alpha.Start", "Alpha.Update", "Alpha.FixedUpdate"));
}

TEST_F(ScriptHost, ExceptionsAreReportedWithTheirTextAndTheEngineGoesOn) {
    const BKCS::Entity entity = AddScripted({{"Alpha", true}, {"Thrower", true}});
    testing::internal::CaptureStdout();
    ::Publish(ScenePlayEvent{});
    fixedSystem->Update(1.0f / 60.0f);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_THAT(out, HasSubstr("Exception in MonoSystem::Start"));
    EXPECT_THAT(out, HasSubstr("boom in Start"));
    EXPECT_THAT(out, HasSubstr("Exception in MonoSystem::FixedUpdate"));
    EXPECT_THAT(out, HasSubstr("boom in FixedUpdate"));
    // Alpha's Start returned: the entity started; the other script's calls still ran.
    EXPECT_TRUE(Scripts(entity).started);
    EXPECT_THAT(Calls(), ElementsAre("Alpha.Init " + std::to_string(entity), "Alpha.Start", "Alpha.FixedUpdate"));
}

TEST_F(ScriptHost, AStartThatThrowsLeavesTheEntityToStartAgainNextFrame) {
    const BKCS::Entity entity = AddScripted({{"Thrower", true}});
    testing::internal::CaptureStdout();
    ::Publish(ScenePlayEvent{});
    host->Update(0.016f);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(Scripts(entity).started);
    // Reported at play and again in the next frame's start passes.
    const std::size_t first = out.find("Exception in MonoSystem::Start");
    ASSERT_NE(first, std::string::npos);
    EXPECT_NE(out.find("Exception in MonoSystem::Start", first + 1), std::string::npos);
}

TEST_F(ScriptHost, AMissingClassIsReportedAndNothingEnds) {
    testing::internal::CaptureStdout();
    const BK::Scripting::ScriptInstance missing = host->CreateScriptObject("NoSuchScript");
    const bool invoked = host->InvokeMethod(nullptr, "NoSuchScript", "Update", nullptr);
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(missing.object, nullptr);
    EXPECT_EQ(missing.gcHandle, 0u);
    EXPECT_FALSE(invoked);
    EXPECT_THAT(out, HasSubstr("Failed to load C# stuff"));
    EXPECT_THAT(out, HasSubstr("Failed to get MonoClass from NoSuchScript"));

    // A scene naming the class loads; the entry stays without object and is passed over with a
    // warning.
    const fs::path scene = root / "missing.scene";
    WriteFile(scene, R"({"Entities": [{"id": 0, "objectcomponent": {"name": "Lost"},
        "monocomponent": {"Scripts": [{"SN": "NoSuchScript", "ScriptVar": []}]}}]})");
    testing::internal::CaptureStdout();
    Serializer::Instance().SetFile(scene.string());
    const bool loaded = Serializer::Instance().LoadScene();
    host->DestroyScripts();
    std::fflush(stdout);
    const std::string loadOut = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded);
    EXPECT_THAT(loadOut, HasSubstr("Failed to load C# stuff"));
    EXPECT_THAT(loadOut, HasSubstr("WARNING: Empty MonoClas Object Found"));
}

TEST_F(ScriptHost, AMethodTheClassDoesNotDeclareIsSuccessWithoutACall) {
    const BKCS::Entity entity = AddScripted({{"Beta", true}});
    EXPECT_TRUE(host->InvokeMethod(Object(entity, "Beta"), "Beta", "LMouseTriggered", nullptr));
    // Cleanup is the base class's: not found under the script's own class.
    EXPECT_TRUE(host->InvokeMethod(Object(entity, "Beta"), "Beta", "Cleanup", nullptr));
    EXPECT_THAT(Calls(), IsEmpty());
}

// [SECTION] Script variables

TEST_F(ScriptHost, ACopiedComponentGetsItsOwnObjectsWithTheFieldsCopied) {
    const BKCS::Entity source = AddScripted({{"Fields", true}});
    host->InvokeMethod(Object(source, "Fields"), "Fields", "Mutate", nullptr);
    const BKCS::Entity copy = world->DuplicateEntity(source);
    ASSERT_NE(copy, BKCS::NoEntity);
    EXPECT_NE(Object(copy, "Fields"), Object(source, "Fields"));
    host->InvokeMethod(Object(copy, "Fields"), "Fields", "Report", nullptr);
    // Private fields are not script variables: the copy keeps its initial value.
    EXPECT_THAT(Calls(), ElementsAre("42 -1.5 True Z 1E+300 4000000000 changed (1, 2, 3) 5,6,7 3:xz 9 7"));

    EXPECT_EQ(Scripts(copy).enabled.at("Fields"), true);
    EXPECT_FALSE(Scripts(copy).started);
}

TEST_F(ScriptHost, ScriptVariablesAreSavedWithTheSceneAndRestored) {
    const BKCS::Entity entity = AddScripted({{"Fields", true}});
    host->InvokeMethod(Object(entity, "Fields"), "Fields", "Mutate", nullptr);
    const fs::path scene = root / "fields.scene";
    Serializer::Instance().SetFile(scene.string());
    ASSERT_TRUE(Serializer::Instance().SaveScene());
    std::ifstream in(scene);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(text, HasSubstr("\"varArrLen\""));
    EXPECT_THAT(text, HasSubstr("\"BK.Vector3\""));
    EXPECT_THAT(text, HasSubstr("\"Int32[]\""));
    EXPECT_EQ(text.find("hidden"), std::string::npos);

    host->DestroyScripts();
    world->DestroyAllEntities();
    ASSERT_TRUE(Serializer::Instance().LoadScene());
    ASSERT_TRUE(world->IsAlive(entity));
    host->InvokeMethod(Object(entity, "Fields"), "Fields", "Report", nullptr);
    EXPECT_THAT(Calls(), ElementsAre("42 -1.5 True Z 1E+300 4000000000 changed (1, 2, 3) 5,6,7 3:xz 9 7"));
}

TEST_F(ScriptHost, ASavedValueIsRestoredOnlyIntoAFieldOfTheSavedType) {
    const fs::path scene = root / "typed.scene";
    WriteFile(scene, R"({"Entities": [{"id": 0, "objectcomponent": {"name": "Typed"},
        "monocomponent": {"Scripts": [{"SN": "Fields", "ScriptVar": [
            {"varName": "count", "varType": "Single", "varData": 7.5},
            {"varName": "speed", "varType": "Single", "varData": 3.0},
            {"varName": "label", "varType": "String", "varData": 12},
            {"varName": "path", "varType": "Int32[]", "varData [1]": 8, "varArrLen": 2},
            {"varName": "gone", "varType": "Int32", "varData": 1}]}]}}]})");
    Serializer::Instance().SetFile(scene.string());
    ASSERT_TRUE(Serializer::Instance().LoadScene());
    host->InvokeMethod(Object(0, "Fields"), "Fields", "Report", nullptr);
    // count keeps its default (saved as another type), label too (the value is no string); the
    // array's missing element is 0.
    EXPECT_THAT(Calls(), ElementsAre("1 3 False a 0.25 3 start (0, 0, 0) 0,8 null 4 7"));
}

// [SECTION] Rebuild and reload

TEST_F(ScriptHost, AChangedScriptIsRebuiltAndAFailedBuildKeepsThePreviousAssembly) {
    WriteFile(Project() / "Gamma.cs", R"(namespace BK { public class Gamma : BraskBehaviour {
        void Init() { Log.Add("Gamma.Init v1"); } } })");
    BK::Scripting::RegenerateProject(host->projectFolder);
    ASSERT_TRUE(host->BuildAndLoad());
    AddScripted({{"Gamma", true}});
    ::Publish(ScenePlayEvent{});
    EXPECT_THAT(Calls(), ElementsAre("Gamma.Init v1"));
    host->playing = false;
    host->DestroyScripts();
    world->DestroyAllEntities();

    WriteFile(Project() / "Gamma.cs", R"(namespace BK { public class Gamma : BraskBehaviour {
        void Init() { Log.Add("Gamma.Init v2"); } } })");
    ASSERT_TRUE(host->BuildAndLoad());
    AddScripted({{"Gamma", true}});
    ::Publish(ScenePlayEvent{});
    EXPECT_THAT(Calls(), ElementsAre("Gamma.Init v2"));
    host->playing = false;
    host->DestroyScripts();
    world->DestroyAllEntities();

    WriteFile(Project() / "Gamma.cs", "namespace BK { public class Gamma : BraskBehaviour { void Init( } }");
    testing::internal::CaptureStdout();
    const bool loaded = host->BuildAndLoad();
    std::fflush(stdout);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(loaded);
    EXPECT_THAT(out, HasSubstr("error CS"));  // the compiler's own messages
    EXPECT_THAT(out, HasSubstr("The scripts did not build"));
    AddScripted({{"Gamma", true}});
    ::Publish(ScenePlayEvent{});
    EXPECT_THAT(Calls(), ElementsAre("Gamma.Init v2"));
    fs::remove(Project() / "Gamma.cs");
    BK::Scripting::RegenerateProject(host->projectFolder);
}

TEST_F(ScriptHost, ARebuildKeepsTheSceneWithItsScriptVariablesButNeverWhilePlaying) {
    BK::EngineConfig().EditorActive = true;
    fs::create_directories("Resources/Scenes");
    BK::Manager::SceneManager scenes;
    scenes.world = world;
    scenes.currentName = "kept";
    host->sceneManager = &scenes;
    const BKCS::Entity entity = AddScripted({{"Alpha", true}, {"Fields", true}});
    host->InvokeMethod(Object(entity, "Fields"), "Fields", "Mutate", nullptr);

    host->playing = true;
    testing::internal::CaptureStdout();
    host->Recompile();
    std::fflush(stdout);
    EXPECT_THAT(testing::internal::GetCapturedStdout(), HasSubstr("rebuilt when the scene is stopped"));
    EXPECT_THAT(Calls(), IsEmpty());
    host->playing = false;

    host->Recompile();
    EXPECT_THAT(Calls(), ElementsAre("Alpha.OnDestroy"));  // the old world went
    ASSERT_TRUE(world->IsAlive(entity));
    EXPECT_FALSE(Scripts(entity).started);
    host->InvokeMethod(Object(entity, "Fields"), "Fields", "Report", nullptr);
    EXPECT_THAT(Calls(), ElementsAre("42 -1.5 True Z 1E+300 4000000000 changed (1, 2, 3) 5,6,7 3:xz 9 7"));
    host->sceneManager = nullptr;
    BK::EngineConfig() = {};
}

TEST_F(ScriptHost, RegainedFocusRebuildsOnlyWhileStoppedAndWhenTheSettingAllowsIt) {
    // Without a scene manager a rebuild leaves the world empty, which is what shows it ran.
    const BKCS::Entity entity = AddScripted({{"Beta", true}});
    RecompileFocus off;
    off.enabled = false;
    ::Publish(off);
    ::Publish(WindowsGainFocusEvent{});
    EXPECT_TRUE(world->IsAlive(entity));
    RecompileFocus on;
    on.enabled = true;
    ::Publish(on);
    ::Publish(ScenePauseEvent{});
    ::Publish(WindowsGainFocusEvent{});
    EXPECT_TRUE(world->IsAlive(entity)) << "paused counts as playing";
    ::Publish(SceneStopEvent{});
    ::Publish(WindowsGainFocusEvent{});
    EXPECT_FALSE(world->IsAlive(entity));
    EXPECT_THAT(Calls(), ElementsAre("Beta.OnDestroy"));
    EXPECT_NE(host->image, nullptr);
}

TEST_F(ScriptHost, ANewScriptNeedsAValidNameAndIsMadeFromTheTemplate) {
    const std::string folder = Project().string() + "/";
    for (const char* bad : {"", "../Escape", "Sub/Dir", "9Lives", "Has Space", "a.b"})
        EXPECT_FALSE(BK::Scripting::CreateScriptFile(folder, bad)) << bad;
    EXPECT_FALSE(fs::exists(root / "Mono" / "Escape.cs"));
    ASSERT_TRUE(BK::Scripting::CreateScriptFile(folder, "Delta"));
    std::ifstream in(Project() / "Delta.cs");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_THAT(text, HasSubstr("public class Delta : BraskBehaviour"));
    EXPECT_EQ(text.find('\r'), std::string::npos);
    EXPECT_FALSE(host->CreateNewScript("../Escape"));
    ASSERT_TRUE(host->CreateNewScript("Epsilon"));  // written, listed, built and loaded
    EXPECT_TRUE(fs::exists("Resources/Scripts/Epsilon.cs"));
    EXPECT_NE(host->CreateScriptObject("Delta").object, nullptr);
    EXPECT_NE(host->CreateScriptObject("Epsilon").object, nullptr);
}

// [SECTION] Events and input

TEST_F(ScriptHost, MouseGamepadAndPhysicsEventsReachScriptsInEveryState) {
    const BKCS::Entity first = AddScripted({{"Alpha", false}});
    const BKCS::Entity second = AddScripted({{"Alpha", true}});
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
    collision.contacts.resize(3);
    ::Publish(collision);
    OnExit exit;
    exit._entity1 = first;
    exit._entity2 = second;
    ::Publish(exit);
    const std::string a = std::to_string(first), b = std::to_string(second);
    EXPECT_THAT(Calls(), ElementsAre("Alpha.LMouseTriggered", "Alpha.LMouseTriggered", "Alpha.LJoystick 0.5 -1",
                                     "Alpha.LJoystick 0.5 -1", "Alpha.RTriggerEnter 0.25", "Alpha.RTriggerEnter 0.25",
                                     "Alpha.OnCollisionEnter " + b + " " + a + " 3 on -1",
                                     "Alpha.OnCollisionEnter " + b + " " + a + " 3 on -1",
                                     "Alpha.OnTriggerExit " + a + " " + b, "Alpha.OnTriggerExit " + a + " " + b));
}

TEST_F(ScriptHost, TheKeyStateFollowsTheKeyEventsForOneFrame) {
    AddScripted({{"Keys", true}});
    ::Publish(ScenePlayEvent{});
    ::Publish(ATriggered{});
    ::Publish(ADown{});
    ::Publish(VK_PAD_ATriggered{});
    ::Publish(LMousePressedEvent{});
    EXPECT_EQ(host->keyStates.at(65), BK::System::MonoSystem::KeyDown | BK::System::MonoSystem::KeyTriggered);
    host->Update(0.016f);
    ::Publish(AReleased{});
    ::Publish(VK_PAD_ADown{});
    host->Update(0.016f);
    ::Publish(VK_PAD_AReleased{});
    EXPECT_THAT(Calls(), ElementsAre("A down True triggered True released False up False pad True left True",
                                     "A down False triggered False released True up True pad False left False"));
    EXPECT_EQ(host->padButtonStates.at(0x5800), 0);
    EXPECT_TRUE(host->padButtonChanged.at(0x5800));
    EXPECT_TRUE(host->GetKeyReleased(0x5800));
    host->ClearInputState();
    EXPECT_FALSE(host->GetKeyReleased(0x5800));
    EXPECT_TRUE(host->GetKeyUp(0x5800));
}

}  // namespace ScriptHostTest
