// The script host's per-frame pass at full size: 5000 entities with one C# script each, whose
// Update adds to a field, on the real Mono runtime. The script project is copied into a temporary
// folder with the benchmark's script and built there through its wrapper. Prints milliseconds per
// frame of MonoSystem::Update.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "components/Components.h"
#include "components/MonoComponent.h"
#include "components/ObjectComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "scripting/MonoSystem.h"
#include "scripting/ScriptingModule.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* BenchScript = R"(namespace BK
{
    public class Spinner : BraskBehaviour
    {
        public float angle;
        void Update() { angle += 0.5f; }
    }
}
)";

std::shared_ptr<BKCS::World> world;
std::shared_ptr<BK::System::MonoSystem> host;
double lastMsPerFrame = 0.0;

bool SetUpScripts() {
    const fs::path root = fs::temp_directory_path() / ("brask_bench_scripts_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path project = root / "Mono" / "Mono";
    fs::create_directories(project);
    for (const auto& entry : fs::directory_iterator(fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono")) {
        const std::string name = entry.path().filename().string();
        if (name != "bin" && name != "obj" && name != "Pulse.cs")
            fs::copy(entry.path(), project / name, fs::copy_options::recursive);
    }
    std::ofstream(project / "Spinner.cs") << BenchScript;
    fs::create_directories(root / "Game" / "Resources" / "Scripts");
    fs::current_path(root / "Game");

    world = std::make_shared<BKCS::World>();
    BK::Component::RegisterAllComponents(*world);
    BKCS::Signature signature;
    signature.set(world->GetComponentType<BK::Component::ObjectComponent>());
    signature.set(world->GetComponentType<BK::Component::MonoComponent>());
    host = world->RegisterSystem<BK::System::MonoSystem>();
    world->SetSystemSignature<BK::System::MonoSystem>(signature);
    host->editorMode = true;
    BK::Scripting::InstallScriptHost(*host);
    host->Init();
    if (!host->image)
        return false;
    for (uint32_t i = 0; i < MaxEntities; ++i) {
        const Entity entity = world->CreateEntity();
        world->AddComponent(entity, BK::Component::ObjectComponent{});
        BK::Component::MonoComponent scripts;
        scripts.scripts["Spinner"] = host->CreateScriptObject("Spinner");
        scripts.enabled["Spinner"] = true;
        world->AddComponent(entity, scripts);
    }
    ::Publish(ScenePlayEvent{});  // the start passes run here, so the loop measures Update alone
    return true;
}

void BM_ScriptUpdatePass(benchmark::State& state) {
    for (auto _ : state)
        host->Update(1.0f / 60.0f);
}
BENCHMARK(BM_ScriptUpdatePass)->Unit(benchmark::kMillisecond);

class FrameReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs)
            if (run.run_type == Run::RT_Iteration)
                lastMsPerFrame = run.GetAdjustedRealTime();
    }
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!SetUpScripts()) {
        std::printf("The benchmark's scripts did not load.\n");
        return 1;
    }
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nScript Update pass, %u entities with one script each: %.3f ms per frame (target < 2)\n",
                static_cast<unsigned>(MaxEntities), lastMsPerFrame);
    host->DestroyScripts();
    world->DestroyAllEntities();
    host->Exit();
    BK::Scripting::ClearScriptHost();
    const fs::path root = fs::current_path().parent_path();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    benchmark::Shutdown();
    return 0;
}
