// The scripting tests' fixture: a copy of the script project with a test file's scripts in a
// temporary folder, built into the assembly the host loads. The scripts log through Log.Add into
// "calls.txt" in the working directory; Calls() reads and empties it. The runtime starts once per
// process (ctest runs each test in its own), so a test file derives a fixture and starts one of
// two hosts for its suite:
// - StartEngine: the whole engine (Xvfb window, every manager and system, the script host)
//   running a copy of the sample game. Internal calls reach the engine through
//   GameWindow::Instance. The assembly is built once per distinct source text and kept in the
//   build folder.
// - StartHost: the script host alone, in editor mode, on a World with every component type and
//   the two script systems; the host builds the project itself.
//
//   class PhysicsCalls : public ScriptTest::ScriptFixture {
//   protected:
//       static void SetUpTestSuite() { StartEngine(Scripts); }
//       static void TearDownTestSuite() { StopEngine(); }
//   };
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../engine/EngineTestDriver.h"
#include "components/Components.h"
#include "components/MonoComponent.h"
#include "components/ObjectComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "reflection/Reflection.h"
#include "scripting/MonoFixedSystem.h"
#include "scripting/MonoSystem.h"
#include "scripting/ScriptProject.h"
#include "scripting/ScriptingModule.h"
#include "serialization/Serializer.h"

namespace ScriptTest {

namespace fs = std::filesystem;

// Shared by every test assembly: the log the tests read.
inline const char* const LogScript = R"(using System;
using System.IO;

namespace BK
{
    public class Log
    {
        public static void Add(string text) { File.AppendAllText("calls.txt", text + "\n"); }
        public static void Add(object value) { Add(value == null ? "null" : value.ToString()); }
    }
}
)";

class ScriptFixture : public ::testing::Test {
protected:
    enum class Mode { None, Engine, Host };

    static inline Mode mode = Mode::None;
    static inline fs::path root;
    static inline bool started = false;
    static inline std::string startError;
    // The host alone (StartHost): its world and systems.
    static inline std::shared_ptr<BKCS::World> hostWorld;
    static inline std::shared_ptr<BK::System::MonoSystem> hostSystem;
    static inline std::shared_ptr<BK::System::MonoFixedSystem> hostFixedSystem;

    static BK::Engine::GameWindow& Engine() { return *BK::Engine::GameWindow::Instance(); }
    static BKCS::World& World() { return hostWorld ? *hostWorld : *Engine().GetWorld(); }
    static BK::System::MonoSystem& Host() { return hostSystem ? *hostSystem : *BK::System::MonoSystem::Current(); }
    static BK::System::MonoFixedSystem& FixedSystem() { return *hostFixedSystem; }
    static fs::path Project() { return root / "Mono" / "Mono"; }

    static void WriteFile(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // A fresh temporary root named after the process, holding a copy of the script project with
    // the log and the test scripts beside the engine's own sources.
    static void CopyProject(const std::string& rootName, const std::string& scripts) {
        root = fs::temp_directory_path() / (rootName + std::to_string(::getpid()));
        fs::remove_all(root);
        fs::create_directories(Project());
        for (const auto& entry : fs::directory_iterator(fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono")) {
            const std::string name = entry.path().filename().string();
            if (name == "bin" || name == "obj" || name == "Pulse.cs")
                continue;
            fs::copy(entry.path(), Project() / name, fs::copy_options::recursive);
        }
        WriteFile(Project() / "TestLog.cs", LogScript);
        WriteFile(Project() / "TestScripts.cs", scripts);
    }

    // [SECTION] The whole engine

    // Builds (or takes from the cache) the assembly of the engine sources and the scripts into
    // Game/Mono.dll. False when the build failed.
    static bool BuildAssembly(const std::string& scripts) {
        const fs::path project = Project();
        std::string sources;
        for (const std::string& file : BK::Scripting::CompileList(project.string() + "/")) {
            std::string path = file;
            std::replace(path.begin(), path.end(), '\\', '/');
            sources += file + "\n" + ReadFile(project / path);
        }
        const fs::path cache =
            fs::path(BRASK_BINARY_DIR) / "script_cache" / std::to_string(std::hash<std::string>{}(sources + scripts));
        if (!fs::exists(cache / "Mono.dll")) {
            fs::current_path(root / "Game");
            BK::Scripting::RegenerateProject(BK::Scripting::ProjectFolder);
            if (!BK::Scripting::BuildProject(BK::Scripting::ProjectFolder))
                return false;
            // Parallel test processes may build the same sources: publish by rename.
            fs::create_directories(cache);
            const fs::path staged = cache / ("Mono.dll." + std::to_string(::getpid()));
            fs::copy_file(root / "Game" / "Mono.dll", staged, fs::copy_options::overwrite_existing);
            fs::rename(staged, cache / "Mono.dll");
        }
        fs::copy_file(cache / "Mono.dll", root / "Game" / "Mono.dll", fs::copy_options::overwrite_existing);
        return true;
    }

    // Never throws: a failure is kept and reported by every test (a failure inside
    // SetUpTestSuite would only show as skipped tests).
    static void StartEngine(const std::string& scripts) {
        mode = Mode::Engine;
        if (!std::getenv("DISPLAY"))
            return;
        try {
            Start(scripts);
        } catch (const std::exception& error) {
            startError = error.what();
        }
    }

    static void Start(const std::string& scripts) {
        CopyProject("brask_api_", scripts);
        const fs::path game = root / "Game";
        fs::create_directories(game);
        fs::copy(fs::path(BRASK_SOURCE_DIR) / "SampleGame" / "Resources", game / "Resources",
                 fs::copy_options::recursive);
        fs::copy_file(fs::path(BRASK_SOURCE_DIR) / "SampleGame" / "GlobalVariableFile.txt",
                      game / "GlobalVariableFile.txt");
        WriteFile(game / "Resources" / "Config" / "config.ini",
                  "WindowTitle ScriptApiTest\nWidth 640\nHeight 360\nTargetFPS 0\nDebugConsole 0\nFullscreen 0\n"
                  "ResourceDir Resources\nEditorActive 0\nVSync 0\nStartingScene Empty\n");
        WriteFile(game / "Resources" / "Scenes" / "Empty.scene", "{\n    \"Entities\": []\n}\n");
        if (!BuildAssembly(scripts)) {
            startError = "the test scripts did not build";
            return;
        }

        fs::current_path(game);
        BK::Engine::ClearEngineModules();
        BK::Engine::RegisterEngineModule(BK::Scripting::ScriptingModule());
        Engine().Init();
        started = BK::System::MonoSystem::Current() && Host().image;
        if (!started)
            startError = "the engine with its test scripts did not start";
    }

    static void StopEngine() {
        EngineTest::StopEngine(started ? &Engine() : nullptr, root);
        started = false;
    }

    // [SECTION] The host alone

    static void StartHost(const std::string& scripts) {
        mode = Mode::Host;
        CopyProject("brask_scripting_", scripts);
        fs::create_directories(root / "Game" / "Resources" / "Scripts");
        WriteFile(root / "Game" / "Resources" / "Scripts" / ".gitignore", "*\n");
        fs::current_path(root / "Game");

        static const bool registered = [] {
            Reflection::RegisterTypes();
            BK::Component::RegisterComponentTypes();
            return true;
        }();
        (void)registered;
        hostWorld = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*hostWorld);
        BKCS::Signature signature;
        signature.set(hostWorld->GetComponentType<BK::Component::ObjectComponent>());
        signature.set(hostWorld->GetComponentType<BK::Component::MonoComponent>());
        hostSystem = hostWorld->RegisterSystem<BK::System::MonoSystem>();
        hostWorld->SetSystemSignature<BK::System::MonoSystem>(signature);
        hostFixedSystem = hostWorld->RegisterSystem<BK::System::MonoFixedSystem>();
        hostWorld->SetSystemSignature<BK::System::MonoFixedSystem>(signature);
        Serializer::Instance().SetWorld(hostWorld.get());
        hostSystem->editorMode = true;
        BK::Scripting::InstallScriptHost(*hostSystem);
        hostSystem->Init();
        started = hostSystem->image != nullptr;
        if (!started)
            startError = "the test scripts did not build";
    }

    static void StopHost() {
        hostWorld->DestroyAllEntities();
        hostSystem->Exit();
        BK::Scripting::ClearScriptHost();
        Serializer::Instance().SetWorld(nullptr);
        ::Unsubscribe(hostSystem.get());
        hostFixedSystem.reset();
        hostSystem.reset();
        hostWorld.reset();
        started = false;
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(root);
    }

    // [SECTION] Each test

    void SetUp() override {
        if (mode == Mode::Engine && !std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(started) << "the script host did not start: " << startError;
        fs::remove("calls.txt");
    }

    void TearDown() override {
        if (!started)
            return;
        World().DestroyQueuedEntities();
        Host().DestroyScripts();
        World().DestroyAllEntities();
        if (mode == Mode::Host) {
            // The host's tests set the scene state themselves: each starts stopped.
            Host().playing = false;
            Host().paused = false;
        }
    }

    // A live entity with a named object and one script object per class, each handed its
    // entity through "BehaviourInit"; no other lifecycle method runs.
    static BKCS::Entity AddScripted(const std::string& name, const std::vector<std::string>& classes) {
        const BKCS::Entity entity = World().CreateEntity();
        BK::Component::ObjectComponent object;
        object.name = name;
        World().AddComponent(entity, object);
        BK::Component::MonoComponent component;
        for (const std::string& className : classes) {
            component.scripts[className] = Host().CreateScriptObject(className);
            component.enabled[className] = true;
        }
        World().AddComponent(entity, component);
        for (const std::string& className : classes) {
            int32_t id = static_cast<int32_t>(entity);
            void* arguments[] = {&id};
            Host().InvokeMethod(Object(entity, className), "BraskBehaviour", "BehaviourInit", arguments);
        }
        return entity;
    }

    // An entity with an unnamed object and the scripts of the given classes, each enabled as
    // given; no script method runs.
    static BKCS::Entity AddWithScripts(const std::vector<std::pair<std::string, bool>>& classes) {
        const BKCS::Entity entity = World().CreateEntity();
        World().AddComponent(entity, BK::Component::ObjectComponent{});
        BK::Component::MonoComponent component;
        for (const auto& [className, enabled] : classes) {
            component.scripts[className] = Host().CreateScriptObject(className);
            component.enabled[className] = enabled;
        }
        World().AddComponent(entity, component);
        return entity;
    }

    static BK::Component::MonoComponent& ScriptsOf(BKCS::Entity entity) {
        return World().GetComponent<BK::Component::MonoComponent>(entity);
    }

    static MonoObject* Object(BKCS::Entity entity, const std::string& className) {
        return static_cast<MonoObject*>(ScriptsOf(entity).scripts.at(className).object);
    }

    // Invokes a method of the entity's script; false when it threw.
    static bool Run(BKCS::Entity entity, const std::string& className, const char* method) {
        return Host().InvokeMethod(Object(entity, className), className.c_str(), method, nullptr);
    }

    // Runs the method of a fresh entity holding one script of the class, and returns its log.
    static std::vector<std::string> RunScript(const std::string& className, const char* method = "Run") {
        const BKCS::Entity entity = AddScripted(className, {className});
        Run(entity, className, method);
        return Calls();
    }

    // What the engine printed while the body ran.
    static std::string Printed(const std::function<void()>& body) {
        ::testing::internal::CaptureStdout();
        body();
        std::fflush(stdout);
        return ::testing::internal::GetCapturedStdout();
    }

    // The lines the scripts logged since the last read; the log is then emptied.
    static std::vector<std::string> Calls() {
        std::vector<std::string> lines;
        std::ifstream in("calls.txt");
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        in.close();
        fs::remove("calls.txt");
        return lines;
    }
};

}  // namespace ScriptTest
