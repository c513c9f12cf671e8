// The script host at full size for the script benchmarks: the script project copied into a
// temporary folder with one benchmark script, built there through its wrapper (editor mode), and
// 5000 entities each holding one object of the script's class. The start passes run at set-up,
// so a benchmark loop measures MonoSystem::Update alone. One runtime per process: one program
// per benchmark.
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "components/Components.h"
#include "components/MonoComponent.h"
#include "components/ObjectComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "scripting/MonoSystem.h"
#include "scripting/ScriptingModule.h"

namespace ScriptBench {

namespace fs = std::filesystem;

struct Scripts {
    std::shared_ptr<BKCS::World> world;
    std::shared_ptr<BK::System::MonoSystem> host;
    fs::path root;

    // False when the script did not build or load. `prepare` adds the systems the script needs
    // before the host; `equip` gives each entity its other components.
    bool Start(const std::string& className, const char* source, const std::function<void(BKCS::World&)>& prepare,
               const std::function<void(BKCS::World&, Entity)>& equip) {
        root = fs::temp_directory_path() / ("brask_bench_" + className + "_" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path project = root / "Mono" / "Mono";
        fs::create_directories(project);
        for (const auto& entry : fs::directory_iterator(fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono")) {
            const std::string name = entry.path().filename().string();
            if (name != "bin" && name != "obj" && name != "Pulse.cs")
                fs::copy(entry.path(), project / name, fs::copy_options::recursive);
        }
        std::ofstream(project / (className + ".cs")) << source;
        fs::create_directories(root / "Game" / "Resources" / "Scripts");
        fs::current_path(root / "Game");

        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        prepare(*world);
        host = world->AddSystem<BK::System::MonoSystem, BK::Component::ObjectComponent, BK::Component::MonoComponent>();
        host->editorMode = true;
        BK::Scripting::InstallScriptHost(*host);
        host->Init();
        if (!host->image)
            return false;
        for (uint32_t i = 0; i < MaxEntities; ++i) {
            const Entity entity = world->CreateEntity();
            world->AddComponent(entity, BK::Component::ObjectComponent{});
            equip(*world, entity);
            BK::Component::MonoComponent scripts;
            scripts.scripts[className] = host->CreateScriptObject(className);
            scripts.enabled[className] = true;
            world->AddComponent(entity, scripts);
        }
        ::Publish(ScenePlayEvent{});
        return true;
    }

    void Stop() {
        if (host) {
            host->DestroyScripts();
            world->DestroyAllEntities();
            host->Exit();
            BK::Scripting::ClearScriptHost();
        }
        fs::current_path(fs::temp_directory_path());
        fs::remove_all(root);
    }
};

// Keeps the milliseconds per iteration of the last benchmark run.
class FrameReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                msPerFrame = run.GetAdjustedRealTime();
    }
    double msPerFrame = 0.0;
};

}  // namespace ScriptBench
