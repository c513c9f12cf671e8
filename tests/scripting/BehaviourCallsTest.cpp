// The internal calls of BK.BraskBehaviour through real C# scripts: global variables, the
// scripts' enabled flags, the 36 component accessors and the physics add, entities, activation
// with its lifecycle calls, prefab spawning with its three passes, the entity tree, and a table
// of bad arguments that must print and return neutral values without throwing.
#include <gmock/gmock.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScriptFixture.h"
#include "components/ComponentTable.h"
#include "gameplay/TransformSystems.h"
#include "managers/FileManager.h"
#include "managers/GlobalVariableManager.h"
#include "managers/HierarchyManager.h"
#include "physics/PhysicsSystem.h"
#include "serialization/Serializer.h"

namespace {

namespace fs = std::filesystem;
using namespace BK::Component;
using ::testing::HasSubstr;
using ::testing::Not;

// The C# half of these tests, handed to StartEngine as one source text. A test puts one of these
// classes on an entity and invokes a method by class and method name; the method makes the
// internal calls and writes what came back with Log.Add. The test then compares that log, fetched
// with Calls(), and often the captured console output too. Calls() also empties the log, so each
// expected list covers only what was logged since the last fetch. Class names, method names and
// log formats here must stay in step with the strings in the tests below.
const char* const Scripts = R"(using System;

namespace BK
{
    public class Globals : BraskBehaviour
    {
        void RoundTrips()
        {
            SetGlobalVar_Bool("MusicOn", false);
            Log.Add(GetGlobalVar_Bool("MusicOn"));
            SetGlobalVar_Bool("MusicOn", true);
            Log.Add(GetGlobalVar_Bool("MusicOn"));
            SetGlobalVar_Int("PlayerLives", -42);
            Log.Add(GetGlobalVar_Int("PlayerLives"));
            SetGlobalVar_Float("Gravity", 0.1f);
            Log.Add(GetGlobalVar_String("Gravity"));
            Log.Add(GetGlobalVar_Float("Gravity").ToString("R"));
            SetGlobalVar_String("PlayerName", "Ada");
            Log.Add(GetGlobalVar_String("PlayerName"));
        }

        void Missing()
        {
            SetGlobalVar_Int("Lives", 3);
            Log.Add(GetGlobalVar_Int("Lives"));
            Log.Add(GetGlobalVar_String("Lives") == null);
        }

        void NotNumbers()
        {
            Log.Add(GetGlobalVar_Int("PlayerName"));
            Log.Add(GetGlobalVar_Float("PlayerName"));
            Log.Add(GetGlobalVar_Bool("PlayerName"));
            Log.Add(GetGlobalVar_Int("Huge"));
        }

        void EmptyText()
        {
            Log.Add(GetGlobalVar_String("PlayerName") == "");
        }

        void Nulls()
        {
            Log.Add(GetGlobalVar_Int(null));
            Log.Add(GetGlobalVar_String(null) == null);
            SetGlobalVar_String("PlayerName", null);
            SetGlobalVar_Int(null, 1);
            Log.Add(GetGlobalVar_String("PlayerName"));
        }
    }

    public class Flags : BraskBehaviour
    {
        void Run()
        {
            SetScriptActive(entity, "Flags", false);
            Log.Add(GetScriptActive(entity, "Flags"));
            SetScriptActive(entity, "Flags", true);
            Log.Add(GetScriptActive(entity, "Flags"));
            Log.Add(GetScriptActive(entity, "Nope"));
            int plain = SearchEntityByName("Plain");
            SetScriptActive(plain, "Flags", true);
            Log.Add(GetScriptActive(plain, "Flags"));
        }
    }

    public class Accessors : BraskBehaviour
    {
        static string Row(string name, IntPtr address, bool active)
        {
            return name + " " + (address != IntPtr.Zero) + " " + active;
        }

        void Run()
        {
            int e = entity;
            Log.Add(Row("Transform", GetComponent_Transform(e), GetComponentActiveTransform(e)));
            Log.Add(Row("Object", GetComponent_Object(e), GetComponentActiveObject(e)));
            Log.Add(Row("Camera", GetComponent_Camera(e), GetComponentActiveCamera(e)));
            Log.Add(Row("CameraController", GetComponent_CameraController(e), GetComponentActiveCameraController(e)));
            Log.Add(Row("Physics", GetComponent_Physics(e), GetComponentActivePhysics(e)));
            Log.Add(Row("Renderer", GetComponent_Renderer(e), GetComponentActiveRenderer(e)));
            Log.Add(Row("Light", GetComponent_Light(e), GetComponentActiveLight(e)));
            Log.Add(Row("AudioListener", GetComponent_AudioListener(e), GetComponentActiveAudioListener(e)));
            Log.Add(Row("AudioEmitter", GetComponent_AudioEmitter(e), GetComponentActiveAudioEmitter(e)));
            Log.Add(Row("Sprite", GetComponent_Sprite(e), GetComponentActiveSprite(e)));
            Log.Add(Row("ParticleEmitter", GetComponent_ParticleEmitter(e), GetComponentActiveParticleEmitter(e)));
            Log.Add(Row("TrailRenderer", GetComponent_TrailRenderer(e), GetComponentActiveTrailRenderer(e)));
            Log.Add(GetComponent_Transform(e).ToInt64());
            Log.Add(GetComponent_Object(e).ToInt64());
            Log.Add(GetComponent_Light(e).ToInt64());
            Log.Add(GetComponent_TrailRenderer(e).ToInt64());
        }

        void Toggle()
        {
            int e = entity;
            SetComponentActiveLight(e, false);
            SetComponentActiveTrailRenderer(e, false);
            SetComponentActiveCamera(e, true);
            Log.Add(GetComponentActiveLight(e) + " " + GetComponentActiveTrailRenderer(e) + " " + GetComponentActiveCamera(e));
            SetComponentActiveLight(e, true);
            Log.Add(GetComponentActiveLight(e));
        }

        void AddPhysics()
        {
            AddComponent_Physics(entity);
            Log.Add(GetComponent_Physics(entity) != IntPtr.Zero);
        }
    }

    public class Entities : BraskBehaviour
    {
        void Destroy()
        {
            int doomed = SearchEntityByName("Doomed");
            DestroyEntity(doomed);
            Log.Add(SearchEntityByName("Doomed") == doomed);
        }

        void Clone()
        {
            int copy = CloneEntity(SearchEntityByName("Original"));
            Log.Add(copy != SearchEntityByName("Original"));
            Log.Add(GetEntityname(copy) + " " + GetChildCount(copy) + " " + GetEntityname(GetChild(copy, 0)));
            Log.Add(copy);
        }

        void Names()
        {
            int root = SearchEntityByName("Root");
            int grandchild = SearchChild(root, "Grandchild");
            Log.Add(GetEntityname(grandchild));
            Log.Add(GetRootParent(grandchild) == root);
            Log.Add(GetRootParent(root) == root);
            Log.Add(SearchChild(root, "Root") + " " + SearchChild(root, "Nope"));
            SetEntityName(grandchild, "Renamed");
            Log.Add(SearchEntityByName("Renamed") == grandchild);
            Log.Add(SearchEntityByName("Grandchild"));
            Log.Add(GetTagID(root) + " " + GetTagID(grandchild));
        }

        void Recursive()
        {
            int root = SearchEntityByName("Sleeper");
            SetRecursiveActive(root, false);
            Log.Add(GetEntityActive(root) + " " + GetEntityActive(GetChild(root, 0)));
            SetRecursiveActive(root, true);
            Log.Add(GetEntityActive(root) + " " + GetEntityActive(GetChild(root, 0)));
        }

        void Wake() { SetActive(SearchEntityByName("Sleeper"), true); }
        void Sleep() { SetActive(SearchEntityByName("Sleeper"), false); }
        void NoEntity() { SetActive(-1, true); Log.Add("done"); }
    }

    // Logs its lifecycle; the entity in "Init" shows "BehaviourInit" came first.
    public class LifeA : BraskBehaviour
    {
        void Init() { Log.Add("LifeA Init " + GetEntityname(entity)); }
        void Start() { Log.Add("LifeA Start " + GetEntityname(entity)); }
        void OnWake() { Log.Add("LifeA OnWake " + GetEntityname(entity)); }
        void OnSleep() { Log.Add("LifeA OnSleep " + GetEntityname(entity)); }
    }

    public class LifeB : BraskBehaviour
    {
        void Init() { Log.Add("LifeB Init " + GetEntityname(entity)); }
        void Start() { Log.Add("LifeB Start " + GetEntityname(entity)); }
        void OnWake() { Log.Add("LifeB OnWake " + GetEntityname(entity)); }
        void OnSleep() { Log.Add("LifeB OnSleep " + GetEntityname(entity)); }
    }

    public class Spawner : BraskBehaviour
    {
        static Vector3 P = new Vector3(1, 2, 3);
        static Quaternion R = new Quaternion(0, 0.70710677f, 0, 0.70710677f);
        static Vector3 S = new Vector3(2, 2, 2);

        void One()
        {
            int root = SpawnPrefabWithPositionRotationScale("Thing.prefab", P, R, S);
            Log.Add("returned " + GetEntityname(root));
        }

        void Variants()
        {
            Log.Add("id " + SpawnPrefab("Thing.prefab"));
            Log.Add("id " + SpawnPrefabWithPosition("Thing.prefab", P));
            Log.Add("id " + SpawnPrefabWithRotation("Thing.prefab", R));
            Log.Add("id " + SpawnPrefabWithScale("Thing.prefab", S));
            Log.Add("id " + SpawnPrefabWithPositionRotation("Thing.prefab", P, R));
            Log.Add("id " + SpawnPrefabWithPositionScale("Thing.prefab", P, S));
            Log.Add("id " + SpawnPrefabWithRotationScale("Thing.prefab", R, S));
            Log.Add("id " + SpawnPrefabWithPositionRotationScale("Thing.prefab", P, R, S));
        }

        void Odd()
        {
            Log.Add("bare " + GetEntityname(SpawnPrefabWithPosition("Bare.prefab", P)));
            Log.Add("missing " + SpawnPrefab("Nowhere.prefab"));
            Log.Add("null " + SpawnPrefabWithScale(null, S));
        }

        void Body() { Log.Add("body " + SpawnPrefab("Body.prefab")); }
        void Nest() { Log.Add("outer " + GetEntityname(SpawnPrefab("Nest.prefab"))); }
    }

    // Spawns again from its own "Start": the passes re-enter the script host.
    public class Nested : BraskBehaviour
    {
        void Start()
        {
            Log.Add("Nested Start " + GetEntityname(entity));
            if (GetEntityParent(entity) == -1 && GetEntityname(entity) == "NestRoot")
                Log.Add("inner " + GetEntityname(SpawnPrefab("Thing.prefab")));
        }
    }

    public class Spawned : BraskBehaviour
    {
        void Init() { Log.Add("Init " + GetEntityname(entity)); }
        void Start() { Log.Add("Start " + GetEntityname(entity)); }
        void Update() { Log.Add("Update " + GetEntityname(entity)); }
    }

    public class Tree : BraskBehaviour
    {
        void Queries()
        {
            int parent = SearchEntityByName("Parent");
            int child = SearchEntityByName("Child");
            Log.Add(GetEntityParent(child) + " " + GetEntityParent(parent));
            Log.Add(GetChildCount(parent) + " " + GetChild(parent, 0) + " " + GetChild(parent, 1) + " " + GetChild(parent, -1) + " " + GetChild(child, 0));
            Log.Add(GetEntityValid(-1) + " " + GetEntityValid(child) + " " + GetEntityActive(child));
            Log.Add(IsSceneName("Empty") + " " + IsSceneName("empty") + " " + IsSceneName("Empty ") + " " + IsSceneName(null));
            long[] twins = GetEntityArrayByName("Twin");
            string ids = twins.Length.ToString();
            foreach (long id in twins) ids += " " + id;
            Log.Add(ids);
            Log.Add(GetEntityArrayByName("Nobody").Length);
            int count = GetTopLevelUIEntitiesCount();
            string roots = count.ToString();
            for (int i = 0; i < count; ++i) roots += " " + GetEntityname(GetTopLevelUIEntities(i));
            Log.Add(roots + " " + GetTopLevelUIEntities(count) + " " + GetTopLevelUIEntities(-1));
        }

        void Link() { SetParent(SearchEntityByName("Parent"), SearchEntityByName("Mover")); }
        void Unlink() { RemoveParent(SearchEntityByName("Parent"), SearchEntityByName("Mover")); }
    }

    // Every call with ids that are no live entity and with null strings: nothing may throw.
    public class BadArguments : BraskBehaviour
    {
        void Ids(int e)
        {
            string row = e + ":";
            row += " " + (GetComponent_Transform(e) == IntPtr.Zero) + " " + GetComponentActiveLight(e);
            SetComponentActiveTransform(e, false);
            AddComponent_Physics(e);
            SetScriptActive(e, "BadArguments", false);
            row += " " + GetScriptActive(e, "BadArguments");
            DestroyEntity(e);
            row += " " + CloneEntity(e);
            SetActive(e, false);
            SetRecursiveActive(e, false);
            SetEntityName(e, "x");
            row += " " + GetTagID(e) + " " + GetRootParent(e) + " " + SearchChild(e, "x");
            row += " " + (GetEntityname(e) == null) + " " + GetEntityActive(e) + " " + GetEntityValid(e);
            row += " " + GetEntityParent(e) + " " + GetChild(e, 0) + " " + GetChildCount(e);
            SetParent(e, entity);
            SetParent(entity, e);
            RemoveParent(e, entity);
            Log.Add(row);
        }

        void Run()
        {
            Ids(-5);
            Ids(5000);
            Ids(99999);
            Ids(SearchEntityByName("Gone"));
            Ids(-1);
        }

        void Strings()
        {
            Log.Add(SearchEntityByName(null) + " " + SpawnPrefab(null) + " " + SearchChild(entity, null));
            SetEntityName(entity, null);
            Log.Add(GetEntityname(entity) + " " + GetEntityArrayByName(null).Length + " " + GetScriptActive(entity, null));
            SetScriptActive(entity, null, false);
            Log.Add(GetScriptActive(entity, "BadArguments"));
        }
    }
}
)";

// Fixture shared by the tests of the internal calls. It builds entities straight through the
// world, without the script calls under test, so that a test knows its starting state. The static
// helpers work on the one engine of the suite.
class BehaviourCalls : public ScriptTest::ScriptFixture {
protected:
    // Runs once per suite rather than once per test, so the scripts above are set up a single
    // time. BehaviourSpawn inherits this pair of functions and, being a suite of its own, starts
    // and stops the engine again.
    static void SetUpTestSuite() { StartEngine(Scripts); }
    static void TearDownTestSuite() { StopEngine(); }

    // Returns the engine's own manager by reference: what a test changes here is what the scripts
    // read, and what the scripts set is visible here.
    static BK::Manager::GlobalVariableManager& Globals() { return *Engine().globalVariableManager; }

    // A named entity with a transform at the position, optionally under a parent.
    static BKCS::Entity AddPlaced(const std::string& name, BK::Math::Vec3 position, BKCS::Entity parent = NoEntity) {
        // Only components and the link are made here; no system runs. A test that needs a current
        // worldMatrix has to call RefreshMatrices afterwards.
        const BKCS::Entity entity = World().CreateEntity();
        ObjectComponent object;
        object.name = name;
        World().AddComponent(entity, object);
        TransformComponent transform;
        transform.position = position;
        World().AddComponent(entity, transform);
        // NoEntity, the default, means a top-level entity. World().SetParent takes the parent
        // first and the child second, the same order as the SetParent call of the scripts.
        if (parent != NoEntity)
            World().SetParent(parent, entity);
        return entity;
    }

    // An entity whose scripts have had no lifecycle call at all, not even "BehaviourInit".
    static BKCS::Entity AddUnstarted(const std::string& name, const std::vector<std::string>& classes,
                                     BKCS::Entity parent = NoEntity) {
        // Builds on AddPlaced, so the entity also has a name and a transform at the origin. The
        // component's started flag is left at its default, which is what makes the first
        // activation, spawn or host update run the first-time calls.
        const BKCS::Entity entity = AddPlaced(name, BK::Math::Vec3(0.0f), parent);
        MonoComponent component;
        for (const std::string& className : classes) {
            // The two maps are keyed by the same class name and are filled together: one holds the
            // managed object, the other its enabled flag.
            component.scripts[className] = Host().CreateScriptObject(className);
            component.enabled[className] = true;
        }
        // Added only when both maps are complete, so the world never holds this component half
        // filled.
        World().AddComponent(entity, component);
        return entity;
    }

    // Brings the stored world matrices up to date after positions or links were written directly.
    // The plain transform pass goes first and the parent-child pass second, since a child's world
    // matrix depends on that of its parent.
    static void RefreshMatrices() {
        Engine().transformSystem->Update(0.0f);
        Engine().parentChildTransformSystem->Update(0.0f);
    }

    // Reads the translation from the fourth column of the stored matrix. Nothing is computed here,
    // so the result is only as fresh as the last matrix update.
    static BK::Math::Vec3 WorldPosition(BKCS::Entity entity) {
        return BK::Math::Vec3(World().GetComponent<TransformComponent>(entity).worldMatrix[3]);
    }

    // Saves the subtree as Resources/Prefabs/<file>, removes it from the world and lists the
    // file in the resource tree.
    static void SavePrefab(BKCS::Entity root, const std::string& file) {
        // The path is relative to the working directory. Creating a folder that already exists is
        // no error, so this may run once per saved prefab.
        fs::create_directories("Resources/Prefabs");
        // The target file is state of the serializer singleton and SavePrefab takes only the root,
        // so the path has to be set before saving.
        Serializer::Instance().SetFile("Resources/Prefabs/" + file);
        // A failed ASSERT leaves only this helper, not the test that called it. The root then
        // stays in the world and the resource tree is not refreshed.
        ASSERT_TRUE(Serializer::Instance().SavePrefab(root));
        // Removing the originals matters to the spawn tests: they look for entities by name, and
        // with the source subtree gone a hit can only be a spawned copy.
        World().DestroyEntity(root);
        auto& files = *Engine().fileManager;
        // The scripts name a prefab by its bare file name, such as "Thing.prefab", so the resource
        // tree has to know the new file before anything can spawn it.
        files.RefreshFolder(files.FindFolder("Prefabs"));
    }

    // The default arguments above can use this name although it is declared after them, because
    // default arguments are looked up in the complete class.
    static constexpr BKCS::Entity NoEntity = BKCS::NoEntity;
};

// [SECTION] Global variables ---------------------------------------------------------------

TEST_F(BehaviourCalls, GlobalVariablesAreWrittenAsTextsAndReadBack) {
    // Shows how values pass through text. A bool is stored as "1" when true, and 0.1f is stored
    // with six decimals as "0.100000". Reading Gravity as a string gives that raw text, while
    // reading it as a float parses it and the "R" format prints "0.1".
    const BKCS::Entity entity = AddScripted("Globals", {"Globals"});
    Run(entity, "Globals", "RoundTrips");
    EXPECT_EQ(Calls(), (std::vector<std::string>{"False", "True", "-42", "0.100000", "0.1", "Ada"}));
    EXPECT_EQ(Globals().Get("MusicOn"), "1");
    EXPECT_EQ(Globals().Get("PlayerLives"), "-42");
    EXPECT_EQ(Globals().Get("Gravity"), "0.100000");
    // Types are kept: setters replace texts only.
    for (const auto& variable : Globals().variables) {
        // Gravity was written through the float setter above; its type entry has to be the same
        // word as before the script ran.
        if (variable.name == "Gravity") {
            EXPECT_EQ(variable.type, "float");
        }
    }
}

TEST_F(BehaviourCalls, MissingGlobalVariablesPrintBothMessagesAndAreNotCreated) {
    // The script makes three calls on the unknown name "Lives": one set and two gets. Each prints
    // the same pair of lines, hence the pair three times in the expected output. The int getter
    // then returns 0 and the string getter null, logged as "True".
    const BKCS::Entity entity = AddScripted("Globals", {"Globals"});
    const std::size_t count = Globals().variables.size();
    const std::string printed = Printed([&] { Run(entity, "Globals", "Missing"); });
    const std::string both = "Missing Global Variable Name : Lives\nVariable Lives could not be found.\n";
    EXPECT_EQ(printed, both + both + both);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"0", "True"}));
    // The count is compared because a setter that created the missing variable would otherwise go
    // unnoticed here.
    EXPECT_EQ(Globals().variables.size(), count);
}

TEST_F(BehaviourCalls, TextsThatAreNoNumbersReadAsZeroWithAMessage) {
    const BKCS::Entity entity = AddScripted("Globals", {"Globals"});
    // A variable of type int whose text is all digits but does not fit: 99999999999 is above
    // 2147483647, the largest 32-bit int. It tests the range check apart from the check for text
    // that is no number.
    Globals().variables.push_back({"Huge", "int", "99999999999"});
    bool finished = false;
    // Printed returns the console text, so the result of Run has to leave the lambda through the
    // captured variable.
    const std::string printed = Printed([&] { finished = Run(entity, "Globals", "NotNumbers"); });
    // Taken out before the first expectation. This removes the right entry because "Huge" was
    // pushed last and the script adds no variable.
    Globals().variables.pop_back();
    EXPECT_TRUE(finished);
    // In the order of the script: PlayerName read as int, float and bool, then Huge as int. The
    // value that is too large reads as 0 as well; it is neither clamped nor cut to its low bits.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"0", "0", "False", "0"}));
    EXPECT_THAT(printed, HasSubstr("BK.BraskBehaviour::GetGlobalVar_Int: variable PlayerName holds"));
    EXPECT_THAT(printed, HasSubstr("BK.BraskBehaviour::GetGlobalVar_Float: variable PlayerName holds"));
    EXPECT_THAT(printed, HasSubstr("BK.BraskBehaviour::GetGlobalVar_Bool: variable PlayerName holds"));
    EXPECT_THAT(printed, HasSubstr("variable Huge holds \"99999999999\", which is out of range"));
    // The failed parses must be dealt with on the native side; an exception reaching the script
    // would show up in the output.
    EXPECT_THAT(printed, Not(HasSubstr("Exception")));
}

TEST_F(BehaviourCalls, AVariableWithAnEmptyTextIsStillAVariable) {
    // Separates an empty value from a missing variable. A missing one reads as null with two
    // messages, while an existing one with no text reads as "" and prints nothing.
    const BKCS::Entity entity = AddScripted("Globals", {"Globals"});
    for (auto& variable : Globals().variables) {
        if (variable.name == "PlayerName")
            variable.value.clear();
    }
    const std::string printed = Printed([&] { Run(entity, "Globals", "EmptyText"); });
    EXPECT_EQ(Calls(), std::vector<std::string>{"True"});
    EXPECT_EQ(printed, "");
    // Gives the variable a text again, because the manager belongs to the engine that the tests of
    // this suite share.
    Globals().Set("PlayerName", "Brask");
}

TEST_F(BehaviourCalls, NullNamesAndValuesChangeNothing) {
    const BKCS::Entity entity = AddScripted("Globals", {"Globals"});
    // Read at run time instead of being written as a literal, so the expectation holds whatever
    // text the variable has when this test starts.
    const std::string before = Globals().Get("PlayerName");
    const std::string printed = Printed([&] { Run(entity, "Globals", "Nulls"); });
    // The null name reads as 0 for an int and as null for a string. The last entry is PlayerName
    // after it was set to null: still the old text, so a null value does not clear the variable.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"0", "True", before}));
    EXPECT_THAT(printed, HasSubstr("GetGlobalVar_Int: the variable name is null"));
    EXPECT_THAT(printed, HasSubstr("SetGlobalVar_String: the value is null"));
    EXPECT_THAT(printed, Not(HasSubstr("Exception")));
}

// [SECTION] Script flags ---------------------------------------------------------------------

TEST_F(BehaviourCalls, ScriptFlagsChangeTheComponentAndReportMissingScripts) {
    // The script switches its own flag off and on, then asks for a script the entity lacks, and
    // last turns to an entity without a MonoComponent. Both failing reads return False.
    const BKCS::Entity entity = AddScripted("Flagged", {"Flags"});
    const BKCS::Entity plain = AddPlaced("Plain", BK::Math::Vec3(0.0f));
    const std::string printed = Printed([&] { Run(entity, "Flags", "Run"); });
    EXPECT_EQ(Calls(), (std::vector<std::string>{"False", "True", "False", "False"}));
    const MonoComponent& component = World().GetComponent<MonoComponent>(entity);
    EXPECT_TRUE(component.enabled.at("Flags"));
    // Setting a flag also marks the script as changed, even though it ends on the value it began
    // with.
    EXPECT_TRUE(component.activeChanged.at("Flags"));
    EXPECT_FALSE(component.started);  // no script method ran
    const std::string id = std::to_string(entity), plainId = std::to_string(plain);
    // One line for the unknown script "Nope", then two equal lines for the plain entity, since
    // both the setter and the getter report the lacking component.
    EXPECT_EQ(printed, "Entity " + id + " does not have script Nope\nEntity " + plainId +
                           " does not have a MonoComponent\nEntity " + plainId + " does not have a MonoComponent\n");
}

// [SECTION] Components -----------------------------------------------------------------------

TEST_F(BehaviourCalls, EachAccessorReachesItsOwnComponentType) {
    // The entity holds only some of the twelve component types, so an accessor wired to a wrong
    // type would show up as a wrong row or a wrong address.
    const BKCS::Entity entity = AddScripted("Holder", {"Accessors"});
    World().AddComponent(entity, TransformComponent());
    World().AddComponent(entity, LightComponent());
    World().AddComponent(entity, TrailRendererComponent());
    // Present but switched off: the row must read "TrailRenderer True False", an address together
    // with an inactive flag. This tells presence and activity apart, which the other rows cannot
    // do as their two values agree.
    World().SetComponentActive<TrailRendererComponent>(entity, false);

    Run(entity, "Accessors", "Run");
    const std::vector<std::string> log = Calls();
    // Twelve rows of name, presence and activity, then four raw addresses. The size is asserted
    // first because the code below indexes up to 15.
    ASSERT_EQ(log.size(), 16u);
    EXPECT_EQ(
        std::vector<std::string>(log.begin(), log.begin() + 12),
        (std::vector<std::string>{"Transform True True", "Object True True", "Camera False False",
                                  "CameraController False False", "Physics False False", "Renderer False False",
                                  "Light True True", "AudioListener False False", "AudioEmitter False False",
                                  "Sprite False False", "ParticleEmitter False False", "TrailRenderer True False"}));
    // Formats a native pointer as a signed decimal, the way ToInt64 prints it in the script, so
    // both sides can be compared as text.
    auto address = [&](auto* component) { return std::to_string(reinterpret_cast<intptr_t>(component)); };
    EXPECT_EQ(log[12], address(World().TryGetComponent<TransformComponent>(entity).first));
    EXPECT_EQ(log[13], address(World().TryGetComponent<ObjectComponent>(entity).first));
    EXPECT_EQ(log[14], address(World().TryGetComponent<LightComponent>(entity).first));
    EXPECT_EQ(log[15], address(World().TryGetComponent<TrailRendererComponent>(entity).first));

    // Snapshot of which components the entity has. Toggling may change the active state only, so
    // this signature must come out the same at the end.
    const auto present = World().Entities().presentSignatures[entity];
    Run(entity, "Accessors", "Toggle");
    // The first entry covers light, trail and camera after the three setters. The camera stays
    // False although it was set to true, because the entity has none. The second entry is the
    // light switched on again.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"False False False", "True"}));
    EXPECT_FALSE(World().IsComponentActive<TrailRendererComponent>(entity));
    EXPECT_FALSE(World().IsComponentActive<CameraComponent>(entity));  // no camera: nothing set
    EXPECT_EQ(World().Entities().presentSignatures[entity], present);
}

TEST_F(BehaviourCalls, AddedPhysicsGetsItsActorAtOnceAndASecondAddIsRefused) {
    auto& physics = *Engine().physicsSystem;
    // Physics has to be playing before the component is added; the test is about an actor being
    // made at once in a running scene.
    physics.OnScenePlay();
    const BKCS::Entity entity = AddScripted("Body", {"Accessors"});
    // The body gets its transform before the script adds physics to it.
    World().AddComponent(entity, TransformComponent());
    Run(entity, "Accessors", "AddPhysics");
    ASSERT_TRUE(World().HasComponent<PhysicsComponent>(entity));
    auto* first = World().TryGetComponent<PhysicsComponent>(entity).first;
    // Kept for comparison after the second add: the same pointer then shows that the refused call
    // did not rebuild the actor.
    const auto* actor = first->actor;
    EXPECT_NE(actor, nullptr);
    const std::string printed = Printed([&] { Run(entity, "Accessors", "AddPhysics"); });
    // The script logs whether the component is there, not whether the add worked, so the refused
    // call also logs True. The refusal itself shows only in the printed message.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"True", "True"}));
    EXPECT_EQ(printed, "BK.BraskBehaviour::AddComponent_Physics: entity " + std::to_string(entity) +
                           " already has a PhysicsComponent; none added\n");
    EXPECT_EQ(World().TryGetComponent<PhysicsComponent>(entity).first->actor, actor);
    // The entity goes while physics is still playing, and only then is the scene stopped, so no
    // body of this test outlives the scene.
    World().DestroyEntity(entity);
    physics.OnSceneStop();
}

// [SECTION] Entities -------------------------------------------------------------------------

TEST_F(BehaviourCalls, DestroyingWaitsForTheEndOfTheFrameAndTakesTheSubtree) {
    // The child is not mentioned by the script; it is here to show that the deletion of its parent
    // takes it along.
    const BKCS::Entity doomed = AddPlaced("Doomed", BK::Math::Vec3(0.0f));
    const BKCS::Entity child = AddPlaced("DoomedChild", BK::Math::Vec3(0.0f), doomed);
    // True means the name search still finds the entity right after DestroyEntity: within the
    // frame the call only queues it.
    EXPECT_EQ(RunScript("Entities", "Destroy"), std::vector<std::string>{"True"});
    EXPECT_TRUE(World().IsAlive(doomed));
    // Stands for the end of the frame; the queue is worked off here, and only now are the ids
    // dead.
    World().DestroyQueuedEntities();
    EXPECT_FALSE(World().IsAlive(doomed));
    EXPECT_FALSE(World().IsAlive(child));
}

TEST_F(BehaviourCalls, ClonesCopyTheSubtreeWithFreshUnstartedScripts) {
    const BKCS::Entity original = AddScripted("Original", {"LifeA"});
    World().AddComponent(original, TransformComponent());
    // Marked as started for two reasons: the copy's flag can then be seen to be reset and not
    // copied, and the host update below has no cause to start the original.
    World().GetComponent<MonoComponent>(original).started = true;
    AddPlaced("Kid", BK::Math::Vec3(0.0f), original);
    const std::vector<std::string> log = RunScript("Entities", "Clone");
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], "True");
    // Name, child count and name of the first child, all asked of the copy: the name is taken over
    // unchanged and the subtree is cloned with it.
    EXPECT_EQ(log[1], "Original 1 Kid");
    const BKCS::Entity copy = static_cast<BKCS::Entity>(std::stoll(log[2]));
    const MonoComponent& scripts = World().GetComponent<MonoComponent>(copy);
    EXPECT_FALSE(scripts.started);
    ASSERT_TRUE(scripts.scripts.contains("LifeA"));
    // The copy must own a separate managed object; sharing one would make both entities run on the
    // same script state.
    EXPECT_NE(scripts.scripts.at("LifeA").object,
              World().GetComponent<MonoComponent>(original).scripts.at("LifeA").object);
    // The script host starts the copy (and only the copy) at its next update.
    Host().playing = true;
    // The update only starts scripts while playing is set, and the flag is cleared right after so
    // that the host is idle again. Both entities are called "Original", so a single Init and Start
    // pair shows that just one of them was started.
    Host().Update(0.0f);
    Host().playing = false;
    EXPECT_EQ(Calls(), (std::vector<std::string>{"LifeA Init Original", "LifeA Start Original"}));
}

TEST_F(BehaviourCalls, NamesTagsRootsAndChildSearches) {
    // Three levels, so that the child search has to go deeper than direct children and the root
    // search has to climb more than one step.
    const BKCS::Entity root = AddPlaced("Root", BK::Math::Vec3(0.0f));
    const BKCS::Entity middle = AddPlaced("Middle", BK::Math::Vec3(0.0f), root);
    const BKCS::Entity grandchild = AddPlaced("Grandchild", BK::Math::Vec3(0.0f), middle);
    ASSERT_TRUE(World().SetTag(grandchild, "Enemy"));
    // The id is looked up from the world instead of being assumed, as it depends on how the tag is
    // registered.
    const int32_t tag = World().Entities().tags[grandchild];
    // SearchChild does not count the root itself as a hit, so "Root" gives -1 just like "Nope".
    // After the rename the old name finds nothing. The untagged root reports tag 255.
    EXPECT_EQ(RunScript("Entities", "Names"), (std::vector<std::string>{"Grandchild", "True", "True", "-1 -1", "True",
                                                                        "-1", "255 " + std::to_string(tag)}));
    EXPECT_EQ(World().GetComponent<ObjectComponent>(grandchild).name, "Renamed");
}

TEST_F(BehaviourCalls, RecursiveActivationSetsTheSubtreeAndCallsNoScript) {
    // Both scripts would log Init, Start or OnWake if they were called. The returned log holds
    // only the two lines of the driving script, which proves that SetRecursiveActive flips flags
    // without notifying anyone.
    const BKCS::Entity sleeper = AddUnstarted("Sleeper", {"LifeA"});
    const BKCS::Entity kid = AddUnstarted("SleeperKid", {"LifeA"}, sleeper);
    EXPECT_EQ(RunScript("Entities", "Recursive"), (std::vector<std::string>{"False False", "True True"}));
    EXPECT_FALSE(World().GetComponent<MonoComponent>(sleeper).started);
    EXPECT_FALSE(World().GetComponent<MonoComponent>(kid).started);
}

TEST_F(BehaviourCalls, ActivationRunsTheFirstTimeCallsScriptByScriptThenOnlyWakesAndSleeps) {
    // LifeB is listed before LifeA on purpose: the calls below come in order of class name, not in
    // the order in which the scripts were given.
    const BKCS::Entity sleeper = AddUnstarted("Sleeper", {"LifeB", "LifeA"});
    const BKCS::Entity kid = AddUnstarted("SleeperKid", {"LifeA"}, sleeper);
    World().SetEntityActive(sleeper, false);
    // An entry without object is passed over with a warning; the others are still notified.
    World().GetComponent<MonoComponent>(sleeper).scripts["Ghost"] = {};
    // A separate entity makes the calls, so its own scripts and activity do not mix with those of
    // the subtree being switched.
    const BKCS::Entity driver = AddScripted("Driver", {"Entities"});

    EXPECT_THAT(Printed([&] { Run(driver, "Entities", "Wake"); }), HasSubstr("WARNING: Empty MonoClas Object Found\n"));
    // Each script gets Init, Start and OnWake in a row before the next script begins, and the
    // parent's scripts are finished before the child's. Spawning orders this differently: there
    // the Inits of the whole subtree come before the first Start.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"LifeA Init Sleeper", "LifeA Start Sleeper", "LifeA OnWake Sleeper",
                                        "LifeB Init Sleeper", "LifeB Start Sleeper", "LifeB OnWake Sleeper",
                                        "LifeA Init SleeperKid", "LifeA Start SleeperKid", "LifeA OnWake SleeperKid"}));
    EXPECT_TRUE(World().Entities().IsActive(kid));
    // The flag is set on parent and child alike; it is what reduces the later wake to OnWake
    // alone.
    EXPECT_TRUE(World().GetComponent<MonoComponent>(sleeper).started);
    EXPECT_TRUE(World().GetComponent<MonoComponent>(kid).started);

    Run(driver, "Entities", "Wake");  // already active: nothing
    // Activating something already active is no change, so no OnWake is sent. The repeated Sleep
    // further down is the same case.
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    Run(driver, "Entities", "Sleep");
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"LifeA OnSleep Sleeper", "LifeB OnSleep Sleeper", "LifeA OnSleep SleeperKid"}));
    EXPECT_FALSE(World().Entities().IsActive(kid));
    Run(driver, "Entities", "Sleep");
    EXPECT_EQ(Calls(), std::vector<std::string>{});
    Run(driver, "Entities", "Wake");
    // The second real wake: same order as the first, but without Init and Start.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"LifeA OnWake Sleeper", "LifeB OnWake Sleeper", "LifeA OnWake SleeperKid"}));

    // Id -1 is accepted silently here, unlike in CloneEntity or SetParent, which print a message
    // for an entity that is not alive. "done" shows that the script carried on after the call.
    const std::string printed = Printed([&] { Run(driver, "Entities", "NoEntity"); });
    EXPECT_EQ(Calls(), std::vector<std::string>{"done"});
    EXPECT_EQ(printed, "");
}

// [SECTION] Prefabs --------------------------------------------------------------------------

class BehaviourSpawn : public BehaviourCalls {
protected:
    // Writes the four prefab files anew before each test, using the helpers of the base fixture,
    // and leaves the world without the entities they were made from.
    void SetUp() override {
        BehaviourCalls::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked before the engine is used here.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Thing: a root at (7, 7, 7) with a child one unit along x, both scripted.
        const BKCS::Entity root = AddUnstarted("SpawnRoot", {"Spawned"});
        // A saved position that is neither zero nor the spawn position (1, 2, 3), so a test can
        // tell a value kept from the file from one that was reset or overwritten.
        World().GetComponent<TransformComponent>(root).position = BK::Math::Vec3(7.0f);
        const BKCS::Entity kid = AddUnstarted("SpawnKid", {"Spawned"}, root);
        World().GetComponent<TransformComponent>(kid).position = BK::Math::Vec3(1.0f, 0.0f, 0.0f);
        SavePrefab(root, "Thing.prefab");
        // Bare: no transform.
        const BKCS::Entity bare = World().CreateEntity();
        // Built by hand, because AddPlaced and AddUnstarted both add a transform, which this
        // prefab must not have.
        ObjectComponent object;
        object.name = "BareRoot";
        World().AddComponent(bare, object);
        MonoComponent scripts;
        scripts.scripts["Spawned"] = Host().CreateScriptObject("Spawned");
        scripts.enabled["Spawned"] = true;
        World().AddComponent(bare, scripts);
        SavePrefab(bare, "Bare.prefab");
        // Body: a physics root.
        const BKCS::Entity body = AddPlaced("BodyRoot", BK::Math::Vec3(0.0f));
        World().AddComponent(body, PhysicsComponent());
        SavePrefab(body, "Body.prefab");
        // NestRoot: its script spawns Thing from "Start".
        SavePrefab(AddUnstarted("NestRoot", {"Nested"}), "Nest.prefab");
        // Empties the script log, so that a test starts with nothing left over from making the
        // prefabs.
        Calls();
    }
};

TEST_F(BehaviourSpawn, ThePassesRunOverTheWholeSubtreeBeforeTheCallReturns) {
    const BKCS::Entity spawner = AddScripted("Spawner", {"Spawner"});
    Run(spawner, "Spawner", "One");
    // Init runs over the whole subtree before the first Start, parent before child, so a Start can
    // rely on the Init of its relatives. "returned" comes last: the passes are over before the
    // script gets the id back.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Init SpawnRoot", "Init SpawnKid", "Start SpawnRoot", "Start SpawnKid",
                                                 "returned SpawnRoot"}));
    BKCS::Entity spawned = NoEntity, kid = NoEntity;
    // The script logs only names, so the entities are looked up in the world. Each name matches
    // once, as SavePrefab destroyed the originals.
    for (BKCS::Entity entity : World().LiveEntities()) {
        const std::string& name = World().GetComponent<ObjectComponent>(entity).name;
        if (name == "SpawnRoot")
            spawned = entity;
        if (name == "SpawnKid")
            kid = entity;
    }
    ASSERT_NE(spawned, NoEntity);
    ASSERT_NE(kid, NoEntity);
    EXPECT_TRUE(World().GetComponent<MonoComponent>(spawned).started);
    EXPECT_TRUE(World().GetComponent<MonoComponent>(kid).started);
    // The matrices are current at once: the child sits one unit along x, turned a quarter about
    // y (onto -z) and doubled, from (1, 2, 3).
    const BK::Math::Vec3 kidPosition = WorldPosition(kid);
    // Traced: (1, 0, 0) doubled is (2, 0, 0), the quarter turn makes it (0, 0, -2), and adding (1,
    // 2, 3) gives (1, 2, 1). The tolerance absorbs the rounding of 0.70710677.
    EXPECT_NEAR(kidPosition.x, 1.0f, 1e-5f);
    EXPECT_NEAR(kidPosition.y, 2.0f, 1e-5f);
    EXPECT_NEAR(kidPosition.z, 1.0f, 1e-5f);

    // The script host does not start them again.
    Host().playing = true;
    Host().Update(0.0f);
    Host().playing = false;
    // Only Update appears. With started unset after the spawn, the host would have logged a second
    // Init and Start here.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Update SpawnRoot", "Update SpawnKid"}));
}

TEST_F(BehaviourSpawn, EachVariantWritesOnlyItsOwnValues) {
    const BKCS::Entity spawner = AddScripted("Spawner", {"Spawner"});
    Run(spawner, "Spawner", "Variants");
    std::vector<BKCS::Entity> roots;
    for (const std::string& line : Calls()) {
        // The log also holds the Init and Start lines of the spawned scripts. Searching backwards
        // from position 0 is a test for the prefix, and the three characters of "id " are cut off
        // before parsing, so "id 12" gives 12.
        if (line.rfind("id ", 0) == 0)
            roots.push_back(static_cast<BKCS::Entity>(std::stoll(line.substr(3))));
    }
    // One root per call in the script; the loop below indexes the case table with the same count.
    ASSERT_EQ(roots.size(), 8u);
    const BK::Math::Vec3 p(1, 2, 3), unmoved(7.0f), s(2.0f), one(1.0f);
    // This constructor takes w first, as the identity (1, 0, 0, 0) shows, whereas the C# one takes
    // it last. Both therefore describe the same quarter turn about y.
    const BK::Math::Quat r(0.70710677f, 0.0f, 0.70710677f, 0.0f), identity(1, 0, 0, 0);
    struct Case {
        BK::Math::Vec3 position;
        BK::Math::Quat rotation;
        BK::Math::Vec3 scale;
    };
    // The rows follow the order of the calls in Variants, as they are paired by index. A value
    // that a variant does not take must be the saved one: position 7, no turn, scale 1.
    const Case cases[] = {{unmoved, identity, one}, {p, identity, one}, {unmoved, r, one},
                          {unmoved, identity, s},   {p, r, one},        {p, identity, s},
                          {unmoved, r, s},          {p, r, s}};
    for (std::size_t i = 0; i < roots.size(); ++i) {
        ASSERT_TRUE(World().IsAlive(roots[i])) << "variant " << i;
        const TransformComponent& transform = World().GetComponent<TransformComponent>(roots[i]);
        // Compared exactly, since the values are stored as given and not computed.
        EXPECT_EQ(transform.position, cases[i].position) << "variant " << i;
        EXPECT_EQ(transform.rotation, cases[i].rotation) << "variant " << i;
        EXPECT_EQ(transform.scale, cases[i].scale) << "variant " << i;
        // A spawned root has no parent, so the translation of its world matrix equals its
        // position. A stale matrix would fail here, because no system has run since the spawn.
        EXPECT_EQ(BK::Math::Vec3(transform.worldMatrix[3]), cases[i].position) << "variant " << i;
    }
}

TEST_F(BehaviourSpawn, PrefabsWithoutTransformMissingFilesAndNullNames) {
    const BKCS::Entity spawner = AddScripted("Spawner", {"Spawner"});
    // Counted after the spawner was made, so that only the spawned entities make a difference.
    const std::size_t before = World().LiveEntities().size();
    const std::string printed = Printed([&] { Run(spawner, "Spawner", "Odd"); });
    // A position given to a prefab without a transform has nowhere to go, yet the spawn succeeds
    // and its scripts run. The missing file and the null name both return -1.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"Init BareRoot", "Start BareRoot", "bare BareRoot", "missing -1", "null -1"}));
    // One more entity: the bare root. The two failed spawns leave nothing behind.
    EXPECT_EQ(World().LiveEntities().size(), before + 1);
    // The whole output is compared, so the prefab without a transform and the unlisted file must
    // not print anything through this channel.
    EXPECT_EQ(printed, "BK.BraskBehaviour::SpawnPrefabWithScale: the prefab file name is null\n");
}

TEST_F(BehaviourSpawn, APhysicsRootGetsItsActorWhileTheSceneRuns) {
    auto& physics = *Engine().physicsSystem;
    // Set to playing before the spawn, because the actor is expected to exist as soon as the call
    // returns.
    physics.OnScenePlay();
    const BKCS::Entity spawner = AddScripted("Spawner", {"Spawner"});
    Run(spawner, "Spawner", "Body");
    const std::vector<std::string> log = Calls();
    ASSERT_EQ(log.size(), 1u);
    // Cuts off the five characters of "body " and parses the rest as the id.
    const BKCS::Entity body = static_cast<BKCS::Entity>(std::stoll(log[0].substr(5)));
    ASSERT_TRUE(World().HasComponent<PhysicsComponent>(body));
    EXPECT_NE(World().GetComponent<PhysicsComponent>(body).actor, nullptr);
    World().DestroyEntity(body);
    physics.OnSceneStop();
}

TEST_F(BehaviourSpawn, AScriptSpawningFromItsStartReentersThePasses) {
    const BKCS::Entity spawner = AddScripted("Spawner", {"Spawner"});
    Run(spawner, "Spawner", "Nest");
    // The Start of NestRoot spawns Thing, whose own Init and Start passes run to the end inside
    // that call. So "inner" is logged while the outer spawn is still in its Start pass, and
    // "outer" follows last.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"Nested Start NestRoot", "Init SpawnRoot", "Init SpawnKid", "Start SpawnRoot",
                                        "Start SpawnKid", "inner SpawnRoot", "outer NestRoot"}));
}

// [SECTION] Entity tree ----------------------------------------------------------------------

TEST_F(BehaviourCalls, TreeQueriesSceneNameNameArraysAndUiRoots) {
    const BKCS::Entity parent = AddPlaced("Parent", BK::Math::Vec3(0.0f));
    const BKCS::Entity child = AddPlaced("Child", BK::Math::Vec3(0.0f), parent);
    const BKCS::Entity twinA = AddPlaced("Twin", BK::Math::Vec3(0.0f));
    // Placed below the child, so the name array has to find a nested entity as well as a top-level
    // one; it also serves as the child's first child in the queries.
    const BKCS::Entity twinB = AddPlaced("Twin", BK::Math::Vec3(0.0f), child);
    for (const char* name : {"MenuB", "MenuA"}) {
        // MenuB is made before MenuA, so the expected "MenuB MenuA" shows that the UI roots are
        // not sorted by name.
        const BKCS::Entity ui = AddPlaced(name, BK::Math::Vec3(0.0f));
        World().AddComponent(ui, UITransformComponent());
    }
    // The script reads the list of roots kept by the hierarchy manager, so it is rebuilt after the
    // entities were added directly to the world.
    Engine().hierarchyManager->RebuildRoots();
    const std::string p = std::to_string(parent), c = std::to_string(child);
    // An index past the end or below zero gives -1 and not an error, for children and for UI
    // roots. The scene name has to match exactly: "empty", "Empty " with a trailing space and null
    // are all refused.
    EXPECT_EQ(RunScript("Tree", "Queries"),
              (std::vector<std::string>{
                  p + " -1", "1 " + c + " -1 -1 " + std::to_string(twinB), "False True True", "True False False False",
                  "2 " + std::to_string(twinA) + " " + std::to_string(twinB), "0", "2 MenuB MenuA -1 -1"}));
    EXPECT_EQ(Engine().hierarchyManager->nameSearchResults, std::vector<BKCS::Entity>{});
}

TEST_F(BehaviourCalls, ReparentingKeepsTheWorldPlacement) {
    const BKCS::Entity parent = AddPlaced("Parent", BK::Math::Vec3(2.0f, 0.0f, 0.0f));
    const BKCS::Entity mover = AddPlaced("Mover", BK::Math::Vec3(5.0f, 0.0f, 0.0f));
    // Linking derives the new local position from the world placement, so the matrices have to be
    // current before the script is run.
    RefreshMatrices();
    const BKCS::Entity tree = AddScripted("Tree", {"Tree"});
    Run(tree, "Tree", "Link");
    EXPECT_EQ(World().Entities().GetParent(mover), parent);
    // World x is 5 and the parent stands at x 2, so the local x becomes 5 - 2 = 3 while the world
    // position stays at 5.
    EXPECT_EQ(World().GetComponent<TransformComponent>(mover).position, BK::Math::Vec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(WorldPosition(mover), BK::Math::Vec3(5.0f, 0.0f, 0.0f));
    // Linking again changes no link, and so nothing else.
    Run(tree, "Tree", "Link");
    EXPECT_EQ(World().GetComponent<TransformComponent>(mover).position, BK::Math::Vec3(3.0f, 0.0f, 0.0f));
    EXPECT_EQ(WorldPosition(mover), BK::Math::Vec3(5.0f, 0.0f, 0.0f));
    Run(tree, "Tree", "Unlink");
    EXPECT_EQ(World().Entities().GetParent(mover), NoEntity);
    // Without a parent, local and world position are the same again, so 3 goes back to 5.
    EXPECT_EQ(World().GetComponent<TransformComponent>(mover).position, BK::Math::Vec3(5.0f, 0.0f, 0.0f));
    // Unlinking from an entity that is not the parent changes nothing either.
    Run(tree, "Tree", "Unlink");
    EXPECT_EQ(World().GetComponent<TransformComponent>(mover).position, BK::Math::Vec3(5.0f, 0.0f, 0.0f));

    // From one parent to another: the world placement stays, scale and turn included.
    const BKCS::Entity other = AddPlaced("Other", BK::Math::Vec3(0.0f, 4.0f, 0.0f));
    // A scaled parent makes the case harder: keeping the placement now takes a change of local
    // scale too, not just a subtraction of positions.
    World().GetComponent<TransformComponent>(other).scale = BK::Math::Vec3(2.0f);
    World().SetParent(other, mover);
    // Written after linking, so this is a local position under the new parent: (0, 4, 0) + 2 * (1,
    // 0, 0) gives the world position (2, 4, 0).
    World().GetComponent<TransformComponent>(mover).position = BK::Math::Vec3(1.0f, 0.0f, 0.0f);
    RefreshMatrices();
    const BK::Math::Vec3 placed = WorldPosition(mover);  // (2, 4, 0)
    Run(tree, "Tree", "Link");
    EXPECT_EQ(World().Entities().GetParent(mover), parent);
    const BK::Math::Vec3 after = WorldPosition(mover);
    EXPECT_NEAR(after.x, placed.x, 1e-5f);
    EXPECT_NEAR(after.y, placed.y, 1e-5f);
    // The mover appeared at double size under the old parent. The new one has scale 1, so the
    // mover's own scale must become 2 to keep that size.
    EXPECT_NEAR(World().GetComponent<TransformComponent>(mover).scale.x, 2.0f, 1e-5f);
}

// [SECTION] Bad arguments --------------------------------------------------------------------

TEST_F(BehaviourCalls, BadIdsAndNullStringsPrintAndReturnNeutralValues) {
    const BKCS::Entity gone = AddPlaced("Gone", BK::Math::Vec3(0.0f));
    const BKCS::Entity bad = AddScripted("Bad", {"BadArguments"});
    World().DestroyEntity(gone);  // its id is no live entity now; the name search finds -1
    // Taken after the destruction, so that it is the number the bad calls have to leave unchanged.
    const std::size_t alive = World().LiveEntities().size();
    std::string printed = Printed([&] { Run(bad, "BadArguments", "Run"); });
    // The values in the order of the script's row: no transform address, light inactive, script
    // inactive, clone -1, tag 255, root and child search -1, name null, not active, not valid,
    // parent and child -1, no children.
    const std::string neutral = " True False False -1 255 -1 -1 True False False -1 -1 0";
    // Five rows for five calls. The fourth and fifth are alike because the search for the
    // destroyed "Gone" itself returns -1.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"-5:" + neutral, "5000:" + neutral, "99999:" + neutral,
                                                 "-1:" + neutral, "-1:" + neutral}));
    EXPECT_EQ(World().LiveEntities().size(), alive);
    // The calling entity was passed along with the bad ids in several calls; it must not have
    // received the physics component or a parent meant for them.
    EXPECT_FALSE(World().HasComponent<PhysicsComponent>(bad));
    EXPECT_EQ(World().Entities().GetParent(bad), NoEntity);
    EXPECT_THAT(printed, Not(HasSubstr("Exception")));
    // A sample of the messages, picked so that different calls and different bad ids are covered;
    // the full output is not compared.
    for (const char* message :
         {"BK.BraskBehaviour::GetComponent_ of BK::Component::TransformComponent: entity -5 is not alive",
          "PhysicsComponent runtime addition to 5000 failed!",
          "BK.BraskBehaviour::CloneEntity: entity 99999 is not alive",
          "BK.BraskBehaviour::SetParent: entity -1 is not alive"})
        EXPECT_THAT(printed, HasSubstr(message));

    printed = Printed([&] { Run(bad, "BadArguments", "Strings"); });
    // The three lookups with null give -1. The entity keeps its name "Bad", the name array is
    // empty and not null, and the null script name reads as False. The final True shows that
    // setting a null script name to false did not switch off the script that was running.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"-1 -1 -1", "Bad 0 False", "True"}));
    EXPECT_THAT(printed, HasSubstr("BK.BraskBehaviour::SearchEntityByName: the name is null"));
    EXPECT_THAT(printed, HasSubstr("BK.BraskBehaviour::SpawnPrefab: the prefab file name is null"));
    EXPECT_THAT(printed, Not(HasSubstr("Exception")));
}

}  // namespace
