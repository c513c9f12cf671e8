// Scripts moving their entities through the transform API: 5000 entities with one C# script
// each, whose Update reads its local position (BK.Transform::GetLocalPosition) and writes it back
// moved (BK.Transform::SetPosition, which refreshes the local and world matrices), on the real
// Mono runtime. The internal calls reach the world through the engine context, so the
// benchmark's world and transform systems are handed to it (no window is opened). Prints
// milliseconds per frame of MonoSystem::Update beside a reference figure and the target.
#include <cstdio>

#include "ScriptBench.h"
#include "components/TransformComponent.h"
#include "engine/GameWindow.h"
#include "gameplay/TransformSystems.h"

namespace {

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

ScriptBench::Scripts scripts;

void BM_TransformScriptUpdatePass(benchmark::State& state) {
    for (auto _ : state)
        scripts.host->Update(1.0f / 60.0f);
}
BENCHMARK(BM_TransformScriptUpdatePass)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    BK::Engine::GameWindow& engine = *BK::Engine::GameWindow::Instance();
    const auto prepare = [&engine](BKCS::World& world) {
        engine.transformSystem = world.AddSystem<BK::System::TransformSystem, TransformComponent>();
        engine.parentChildTransformSystem =
            world.AddSystem<BK::System::ParentChildTransformSystem, TransformComponent>();
    };
    const auto equip = [](BKCS::World& world, Entity entity) { world.AddComponent(entity, TransformComponent{}); };
    const bool started = scripts.Start("Mover", BenchScript, prepare, equip);
    engine.world = scripts.world;
    if (!started) {
        std::printf("The benchmark's scripts did not load.\n");
        scripts.Stop();
        return 1;
    }
    ScriptBench::FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const float moved = scripts.world->GetComponent<TransformComponent>(0).worldMatrix[3].x;
    std::printf(
        "\nScripted transforms, %u entities reading and writing their position each frame: %.3f ms per frame "
        "(target at most 2; reference: Godot 3, 2.57 ms per frame for 5000 scripted nodes)\n",
        static_cast<unsigned>(MaxEntities), reporter.msPerFrame);
    std::printf("Entity 0 moved to x = %.2f in its world matrix.\n", moved);
    scripts.Stop();
    engine.parentChildTransformSystem.reset();
    engine.transformSystem.reset();
    engine.world.reset();
    benchmark::Shutdown();
    return 0;
}
