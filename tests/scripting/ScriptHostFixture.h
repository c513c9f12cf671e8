// The script host under test: a copy of the script project with the test scripts in a temporary
// folder, a working directory beside it, a World with every component type and the two script
// systems, and one started runtime for the whole process (the runtime starts once per process;
// ctest runs every test in a process of its own). The test scripts append their calls to
// "calls.txt" in the working directory.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "components/Components.h"
#include "components/MonoComponent.h"
#include "components/ObjectComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "reflection/Reflection.h"
#include "scripting/MonoFixedSystem.h"
#include "scripting/MonoSystem.h"
#include "scripting/ScriptProject.h"
#include "scripting/ScriptingModule.h"
#include "serialization/Serializer.h"

namespace ScriptHostTest {

namespace fs = std::filesystem;

// The scripts the tests call, written into the project beside the engine's own sources.
inline const char* const TestScripts = R"(using System;
using System.IO;

namespace BK
{
    public class Log
    {
        public static void Add(string text) { File.AppendAllText("calls.txt", text + "\n"); }
    }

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

// All state here is static, so the tests of a suite share one root, world and host, and isolation
// between tests comes from SetUp and TearDown alone. SetUpTestSuite must have run before any
// helper is used: they dereference world and host directly. Tests build entities with AddScripted,
// drive the host themselves and read back what the scripts did through Calls.
class ScriptHostFixture : public ::testing::Test {
protected:
    static inline fs::path root;
    static inline std::shared_ptr<BKCS::World> world;
    static inline std::shared_ptr<BK::System::MonoSystem> host;
    static inline std::shared_ptr<BK::System::MonoFixedSystem> fixedSystem;

    // Derived from root, so it is meaningful only once SetUpTestSuite has set that.
    static fs::path Project() { return root / "Mono" / "Mono"; }

    // Replaces the whole file, and binary mode writes the text byte for byte. The parent folder
    // must exist already, as opening a stream does not create it.
    static void WriteFile(const fs::path& path, const std::string& text) {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    static void SetUpTestSuite() {
        // The process id keeps tests that run in parallel out of each other's folders. Ids get
        // reused, so a folder left behind under the same name is removed first.
        root = fs::temp_directory_path() / ("brask_scripting_" + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(Project());
        for (const auto& entry : fs::directory_iterator(fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono")) {
            const std::string name = entry.path().filename().string();
            if (name == "bin" || name == "obj" || name == "Pulse.cs")
                continue;
            fs::copy(entry.path(), Project() / name, fs::copy_options::recursive);
        }
        WriteFile(Project() / "TestScripts.cs", TestScripts);
        fs::create_directories(root / "Game" / "Resources" / "Scripts");
        WriteFile(root / "Game" / "Resources" / "Scripts" / ".gitignore", "*\n");
        // The scripts and Calls both name "calls.txt" by a relative path, so they meet in this
        // folder. It has to stay the working directory while tests run.
        fs::current_path(root / "Game");

        // The static local runs the type registration once per process, even when several suites
        // derived from this fixture each run this setup.
        static const bool registered = [] {
            Reflection::RegisterTypes();
            BK::Component::RegisterComponentTypes();
            return true;
        }();
        (void)registered;
        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        // Both systems get the same signature, made of the two component types that AddScripted
        // gives its entities. The types are looked up after RegisterAllComponents has made them
        // known to this world.
        BKCS::Signature signature;
        signature.set(world->GetComponentType<BK::Component::ObjectComponent>());
        signature.set(world->GetComponentType<BK::Component::MonoComponent>());
        host = world->RegisterSystem<BK::System::MonoSystem>();
        world->SetSystemSignature<BK::System::MonoSystem>(signature);
        fixedSystem = world->RegisterSystem<BK::System::MonoFixedSystem>();
        world->SetSystemSignature<BK::System::MonoFixedSystem>(signature);
        // A raw pointer to a world this fixture owns; TearDownTestSuite sets it back to null
        // before the world is released.
        Serializer::Instance().SetWorld(world.get());
        // Editor mode and the script host functions are in place before Init runs. The outcome of
        // Init is not examined here: SetUp does that through the image, for each test.
        host->editorMode = true;
        BK::Scripting::InstallScriptHost(*host);
        host->Init();
    }

    static void TearDownTestSuite() {
        // Entities go while the host that made their script objects is still running.
        world->DestroyAllEntities();
        host->Exit();
        BK::Scripting::ClearScriptHost();
        Serializer::Instance().SetWorld(nullptr);
        ::Unsubscribe(host.get());
        fixedSystem.reset();
        host.reset();
        world.reset();
        // The working directory lies inside root, so the process steps out of it before the folder
        // is deleted.
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(root);
    }

    void SetUp() override {
        // A fatal failure here skips the test body, but TearDown still runs.
        ASSERT_NE(host->image, nullptr) << "the test scripts did not build";
        // Drops lines left by an earlier test, including any logged during its teardown. A missing
        // file is not an error.
        fs::remove("calls.txt");
    }

    void TearDown() override {
        // Scripts are destroyed while their entities still exist. The flags are then cleared
        // because the next test in the process gets the same host.
        host->DestroyScripts();
        world->DestroyAllEntities();
        host->playing = false;
        host->paused = false;
    }

    // An entity with a name and the scripts of the given classes, each enabled as given.
    static BKCS::Entity AddScripted(const std::vector<std::pair<std::string, bool>>& classes) {
        const BKCS::Entity entity = world->CreateEntity();
        world->AddComponent(entity, BK::Component::ObjectComponent{});
        // Filled completely before it is added to the entity. Entries are keyed by class name, so
        // {"Alpha", true} followed by {"Alpha", false} leaves one Alpha, disabled. No script
        // method is invoked here, so a test starts with an empty log.
        BK::Component::MonoComponent component;
        for (const auto& [className, enabled] : classes) {
            component.scripts[className] = host->CreateScriptObject(className);
            component.enabled[className] = enabled;
        }
        world->AddComponent(entity, component);
        return entity;
    }

    // Returns a reference, so a test can change a script's entry or enabled flag in place.
    static BK::Component::MonoComponent& Scripts(BKCS::Entity entity) {
        return world->GetComponent<BK::Component::MonoComponent>(entity);
    }

    static MonoObject* Object(BKCS::Entity entity, const std::string& className) {
        // at() throws for a class the entity was not given, where operator[] would quietly insert
        // an empty entry.
        return static_cast<MonoObject*>(Scripts(entity).scripts.at(className).object);
    }

    // The calls the scripts logged since the test began, one per line; the log is then emptied.
    static std::vector<std::string> Calls() {
        // With no file the loop ends at once and the result is empty. After "Alpha.Start" and
        // "Beta.Start" are logged, one call returns those two lines in order and a second call
        // returns none. Deleting the file is enough to empty the log, since AppendAllText creates
        // it again.
        std::vector<std::string> lines;
        std::ifstream in("calls.txt");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        in.close();
        fs::remove("calls.txt");
        return lines;
    }
};

}  // namespace ScriptHostTest
