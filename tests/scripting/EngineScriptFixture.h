// The whole engine (Xvfb window, every manager and system, the script host) running a copy of
// the sample game with a test assembly: the engine's own C# sources and the test file's
// scripts. Internal calls reach the engine through GameWindow::Instance, so the fixture starts
// that one, once per process (ctest runs each test in its own). The assembly is built once per
// distinct source text and kept in the build folder. Scripts log through Log.Add into
// "calls.txt" in the working directory; Calls() reads and empties it.
//
// A test file derives a fixture, starts the engine with its scripts in SetUpTestSuite and stops
// it in TearDownTestSuite:
//   class PhysicsCalls : public EngineScriptFixture {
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
#include <sstream>
#include <string>
#include <vector>

#include "../engine/EngineTestDriver.h"
#include "components/MonoComponent.h"
#include "components/ObjectComponent.h"
#include "ecs/World.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "scripting/MonoSystem.h"
#include "scripting/ScriptProject.h"
#include "scripting/ScriptingModule.h"

namespace EngineScripts {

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

class EngineScriptFixture : public ::testing::Test {
protected:
    static inline fs::path root;
    static inline bool started = false;
    static inline std::string startError;

    static BK::Engine::GameWindow& Engine() { return *BK::Engine::GameWindow::Instance(); }
    static BKCS::World& World() { return *Engine().GetWorld(); }
    static BK::System::MonoSystem& Host() { return *BK::System::MonoSystem::Current(); }

    static void WriteFile(const fs::path& path, const std::string& text) {
        fs::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }

    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // Builds (or takes from the cache) the assembly of the engine sources and the scripts into
    // Game/Mono.dll. False when the build failed.
    static bool BuildAssembly(const std::string& scripts) {
        const fs::path project = root / "Mono" / "Mono";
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
        if (!std::getenv("DISPLAY"))
            return;
        try {
            Start(scripts);
        } catch (const std::exception& error) {
            startError = error.what();
        }
    }

    static void Start(const std::string& scripts) {
        root = fs::temp_directory_path() / ("brask_api_" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path project = root / "Mono" / "Mono";
        fs::create_directories(project);
        for (const auto& entry : fs::directory_iterator(fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono")) {
            const std::string name = entry.path().filename().string();
            if (name == "bin" || name == "obj" || name == "Pulse.cs")
                continue;
            fs::copy(entry.path(), project / name, fs::copy_options::recursive);
        }
        WriteFile(project / "TestLog.cs", LogScript);
        WriteFile(project / "TestScripts.cs", scripts);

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
    }

    static void StopEngine() {
        EngineTest::StopEngine(started ? &Engine() : nullptr, root);
        started = false;
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(started) << "the engine with its test scripts did not start: " << startError;
        fs::remove("calls.txt");
    }

    void TearDown() override {
        if (!started)
            return;
        World().DestroyQueuedEntities();
        Host().DestroyScripts();
        World().DestroyAllEntities();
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

    static MonoObject* Object(BKCS::Entity entity, const std::string& className) {
        return static_cast<MonoObject*>(
            World().GetComponent<BK::Component::MonoComponent>(entity).scripts.at(className).object);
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

}  // namespace EngineScripts
