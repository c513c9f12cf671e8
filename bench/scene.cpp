// Scene files at the full entity count: 5000 entities, each with an object, a transform and a
// renderer component, saved to a scene file and loaded back through the Serializer, beside
// RapidJSON alone reading and parsing the same file and pretty-writing the parsed document.
// Prints the four times, the ratios load / parse and save / write, and the resident memory
// that a World with all 23 component types registered costs.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/filereadstream.h>
#include <rapidjson/filewritestream.h>
#include <rapidjson/prettywriter.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "components/Components.h"
#include "ecs/World.h"
#include "reflection/Reflection.h"
#include "serialization/Serializer.h"

namespace {

constexpr int N = static_cast<int>(MaxEntities);

const std::string& Folder() {
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("brask_bench_scene_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

const std::string& SceneFile() {
    static const std::string file = Folder() + "/bench.scene";
    return file;
}

// Resident set size of the process in KiB.
long ResidentKiB() {
    FILE* status = std::fopen("/proc/self/status", "r");
    if (!status)
        return -1;
    char line[256];
    long kib = -1;
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "VmRSS:", 6) == 0)
            kib = std::atol(line + 6);
    }
    std::fclose(status);
    return kib;
}

long worldKiB = 0;

// The world every benchmark shares: all 23 types registered, 5000 entities with non-default
// object, transform and renderer components.
BKCS::World& SceneWorld() {
    static std::unique_ptr<BKCS::World> world = [] {
        Reflection::RegisterTypes();
        BK::Component::RegisterComponentTypes();
        const long before = ResidentKiB();
        auto created = std::make_unique<BKCS::World>();
        BK::Component::RegisterAllComponents(*created);
        worldKiB = ResidentKiB() - before;
        Serializer::Instance().SetWorld(created.get());
        using namespace BK::Component;
        for (int i = 0; i < N; ++i) {
            const Entity entity = created->CreateEntity();
            const float f = static_cast<float>(i);
            created->AddComponent(entity, ObjectComponent{"Entity " + std::to_string(i)});
            TransformComponent transform;
            transform.position = {f * 0.5f, -f, f * 0.25f + 0.1f};
            transform.rotation = BK::Math::Quat(0.7071068f, 0.0f, 0.7071068f, 0.0f);
            transform.scale = {1.5f, 2.0f, 0.75f};
            created->AddComponent(entity, transform);
            RendererComponent renderer;
            renderer.color = {f / N, 0.5f, 0.25f, 1.0f};
            renderer.meshPath = "Resources\\Models\\crate" + std::to_string(i % 7) + ".bkm";
            renderer.albedoMapPath = "Resources\\Textures\\crateAlbedo.bkt";
            renderer.emissiveIntensity = 0.1f * static_cast<float>(i % 10);
            created->AddComponent(entity, renderer);
        }
        return created;
    }();
    return *world;
}

void SaveOnce() {
    Serializer::Instance().SetFile(SceneFile());
    if (!Serializer::Instance().SaveScene())
        std::printf("the scene could not be saved\n");
}

void BM_SaveScene(benchmark::State& state) {
    SceneWorld();
    for (auto _ : state)
        SaveOnce();
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(SceneFile()));
}
BENCHMARK(BM_SaveScene)->Unit(benchmark::kMillisecond);

void BM_LoadScene(benchmark::State& state) {
    SceneWorld();
    SaveOnce();
    for (auto _ : state) {
        Serializer::Instance().SetFile(SceneFile());
        if (!Serializer::Instance().LoadScene())
            state.SkipWithError("the scene could not be loaded");
    }
    if (SceneWorld().LiveEntities().size() != MaxEntities)
        state.SkipWithError("the loaded scene lost entities");
}
BENCHMARK(BM_LoadScene)->Unit(benchmark::kMillisecond);

void Parse(rapidjson::Document& document) {
    FILE* file = std::fopen(SceneFile().c_str(), "rb");
    char buffer[65536];
    rapidjson::FileReadStream stream(file, buffer, sizeof buffer);
    document.ParseStream<rapidjson::kParseFullPrecisionFlag>(stream);  // as the engine reads
    std::fclose(file);
}

void BM_RapidJsonParse(benchmark::State& state) {
    SceneWorld();
    SaveOnce();
    for (auto _ : state) {
        rapidjson::Document document;
        Parse(document);
        benchmark::DoNotOptimize(document.IsObject());
    }
}
BENCHMARK(BM_RapidJsonParse)->Unit(benchmark::kMillisecond);

void BM_RapidJsonPrettyWrite(benchmark::State& state) {
    SceneWorld();
    SaveOnce();
    rapidjson::Document document;
    Parse(document);
    const std::string target = Folder() + "/pretty.json";
    for (auto _ : state) {
        FILE* file = std::fopen(target.c_str(), "wb");
        char buffer[65536];
        rapidjson::FileWriteStream stream(file, buffer, sizeof buffer);
        rapidjson::PrettyWriter<rapidjson::FileWriteStream> writer(stream);
        writer.SetIndent(' ', 4);
        document.Accept(writer);
        stream.Flush();
        std::fclose(file);
    }
}
BENCHMARK(BM_RapidJsonPrettyWrite)->Unit(benchmark::kMillisecond);

// Collects each benchmark's time per iteration for the summary: the median when repetitions
// were asked for, else the one run.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                medians[name] = run.GetAdjustedRealTime();  // in the unit set: ms
            else if (run.run_type == Run::RT_Iteration)
                milliseconds[name] = run.GetAdjustedRealTime();
        }
        for (const auto& [name, time] : medians)
            milliseconds[name] = time;
    }
    std::map<std::string, double> milliseconds;

private:
    std::map<std::string, double> medians;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.milliseconds;
    std::error_code error;
    const auto bytes = std::filesystem::file_size(SceneFile(), error);
    std::printf("\nScene of %d entities (object, transform, renderer), %.1f MB file (ms):\n", N,
                error ? 0.0 : static_cast<double>(bytes) / 1e6);
    std::printf("  Serializer::SaveScene      %8.2f\n", t["BM_SaveScene"]);
    std::printf("  Serializer::LoadScene      %8.2f\n", t["BM_LoadScene"]);
    std::printf("  RapidJSON read + parse     %8.2f\n", t["BM_RapidJsonParse"]);
    std::printf("  RapidJSON pretty write     %8.2f\n", t["BM_RapidJsonPrettyWrite"]);
    if (t["BM_RapidJsonParse"] > 0)
        std::printf("  load / parse               %8.2fx  (target <= 2x)\n",
                    t["BM_LoadScene"] / t["BM_RapidJsonParse"]);
    if (t["BM_RapidJsonPrettyWrite"] > 0)
        std::printf("  save / pretty write        %8.2fx  (target <= 2x)\n",
                    t["BM_SaveScene"] / t["BM_RapidJsonPrettyWrite"]);
    std::printf("  World with all 23 component types registered: %ld KiB resident\n", worldKiB);
    std::filesystem::remove_all(Folder(), error);
    benchmark::Shutdown();
    return 0;
}
