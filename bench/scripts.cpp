// The script host's per-frame pass at full size: 5000 entities with one C# script each, whose
// Update adds to a field, on the real Mono runtime. Prints milliseconds per frame of
// MonoSystem::Update.
#include <cstdio>

#include "BenchReport.h"
#include "ScriptBench.h"

namespace {

constexpr const char* BenchScript = R"(namespace BK
{
    public class Spinner : BraskBehaviour
    {
        public float angle;
        void Update() { angle += 0.5f; }
    }
}
)";

ScriptBench::Scripts scripts;

void BM_ScriptUpdatePass(benchmark::State& state) {
    for (auto _ : state)
        scripts.host->Update(1.0f / 60.0f);
}
BENCHMARK(BM_ScriptUpdatePass)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (!scripts.Start(
            "Spinner", BenchScript, [](BKCS::World&) {}, [](BKCS::World&, Entity) {})) {
        std::printf("The benchmark's scripts did not load.\n");
        scripts.Stop();
        return 1;
    }
    ScriptBench::FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nScript Update pass, %u entities with one script each (ms per frame):",
                static_cast<unsigned>(MaxEntities));
    PrintTable({BudgetRow("script Update pass, " + std::to_string(MaxEntities) + " entities", "ms",
                          {reporter.msPerFrame}, 2.0)});
    scripts.Stop();
    benchmark::Shutdown();
    return 0;
}
