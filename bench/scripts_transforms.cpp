// Scripts moving their entities through the transform API: 5000 entities with one C# script
// each, whose Update reads its local position (BK.Transform::GetLocalPosition) and writes it back
// moved (BK.Transform::SetPosition, which refreshes the local and world matrices), on the real
// Mono runtime. The internal calls reach the world through the engine context, so the
// benchmark's world and transform systems are handed to it (no window is opened). Prints
// milliseconds per frame of MonoSystem::Update beside a reference figure and the target.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "components/Components.h"
#include "components/MonoComponent.h"
#include "components/ObjectComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "core/engine/GameWindow.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "gameplay/ParentChildTransformSystem.h"
#include "gameplay/TransformSystem.h"
#include "scripting/MonoSystem.h"
#include "scripting/ScriptingModule.h"

namespace {

namespace fs = std::filesystem;
using BK::Component::TransformComponent;

constexpr const char* BenchScript = R"(namespace BK
{
    public class Mover : BraskBehaviour
    {
        void Update()
        {
            Vector3 p = Transform.GetLocalPosition(entity);
            p.x += 0.01f;
            Transform.SetPosition(entity, p);
        }
    }
}
)";

std::shared_ptr<BKCS::World> world;
std::shared_ptr<BK::System::MonoSystem> host;
double lastMsPerFrame = 0.0;

bool SetUpScripts() {
    const fs::path root = fs::temp_directory_path() / ("brask_bench_transforms_" + std::to_string(::getpid()));
    fs::remove_all(root);
    const fs::path project = root / "Mono" / "Mono";
    fs::create_directories(project);
    for (const auto& entry : fs::directory_iterator(fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono")) {
        const std::string name = entry.path().filename().string();
        if (name != "bin" && name != "obj" && name != "Pulse.cs")
            fs::copy(entry.path(), project / name, fs::copy_options::recursive);
    }
    std::ofstream(project / "Mover.cs") << BenchScript;
    fs::create_directories(root / "Game" / "Resources" / "Scripts");
    fs::current_path(root / "Game");

    world = std::make_shared<BKCS::World>();
    BK::Component::RegisterAllComponents(*world);
    BK::Engine::GameWindow& engine = *BK::Engine::GameWindow::Instance();
    engine.world = world;
    engine.transformSystem = world->AddSystem<BK::System::TransformSystem, TransformComponent>();
    engine.parentChildTransformSystem = world->AddSystem<BK::System::ParentChildTransformSystem, TransformComponent>();
    host = world->AddSystem<BK::System::MonoSystem, BK::Component::ObjectComponent, BK::Component::MonoComponent>();
    host->editorMode = true;
    BK::Scripting::InstallScriptHost(*host);
    host->Init();
    if (!host->image)
        return false;
    for (uint32_t i = 0; i < MaxEntities; ++i) {
        const Entity entity = world->CreateEntity();
        world->AddComponent(entity, BK::Component::ObjectComponent{});
        world->AddComponent(entity, TransformComponent{});
        BK::Component::MonoComponent scripts;
        scripts.scripts["Mover"] = host->CreateScriptObject("Mover");
        scripts.enabled["Mover"] = true;
        world->AddComponent(entity, scripts);
    }
    ::Publish(ScenePlayEvent{});  // the start passes run here, so the loop measures Update alone
    return true;
}

void BM_TransformScriptUpdatePass(benchmark::State& state) {
    for (auto _ : state)
        host->Update(1.0f / 60.0f);
}
BENCHMARK(BM_TransformScriptUpdatePass)->Unit(benchmark::kMillisecond);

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
    const float moved = world->GetComponent<TransformComponent>(0).worldMatrix[3].x;
    std::printf(
        "\nScripted transforms, %u entities reading and writing their position each frame: %.3f ms per frame "
        "(target at most 2; reference: Godot 3, 2.57 ms per frame for 5000 scripted nodes)\n",
        static_cast<unsigned>(MaxEntities), lastMsPerFrame);
    std::printf("Entity 0 moved to x = %.2f in its world matrix.\n", moved);
    host->DestroyScripts();
    world->DestroyAllEntities();
    host->Exit();
    BK::Scripting::ClearScriptHost();
    BK::Engine::GameWindow& engine = *BK::Engine::GameWindow::Instance();
    engine.parentChildTransformSystem.reset();
    engine.transformSystem.reset();
    engine.world.reset();
    const fs::path root = fs::current_path().parent_path();
    fs::current_path(fs::temp_directory_path());
    fs::remove_all(root);
    benchmark::Shutdown();
    return 0;
}
