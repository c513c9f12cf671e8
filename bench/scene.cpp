// Scene files of 1000 and 5000 entities (object, transform and renderer components each), saved
// and loaded through the Serializer, beside a RapidJSON peer doing the same file work at its
// best: it reads the whole file in one read and parses it in memory (in situ, SIMD scans), as the
// engine reads, and pretty-writes the parsed document (the same text, byte for byte) into a
// reserved buffer and on to a temporary file that it flushes, syncs and renames over the target,
// as the engine saves. Engine and peer run alternately, round after
// round (the side that goes first alternates too); the summary prints each side's median time
// and the ratio's min / median / max over the rounds against its goal. Also prints the resident
// memory that a World with all 23 component types registered costs.
#include <benchmark/benchmark.h>

// The peer parses and writes with RapidJSON's SIMD scans, as the engine's reader scans with its
// own: SSE4.2 where the build enables it (bench/CMakeLists.txt does on a CPU that has it).
#if defined(__SSE4_2__)
#define RAPIDJSON_SSE42
#elif defined(__SSE2__)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "components/Components.h"
#include "ecs/World.h"
#include "reflection/Reflection.h"
#include "serialization/Serializer.h"

namespace {

constexpr int Rounds = 5;
// Engine time at most this times the peer's: loads at most the peer's, saves within a tenth of it.
constexpr double LoadGoal = 1.0, SaveGoal = 1.1;
constexpr int Counts[] = {1000, 5000};

const std::string& Folder() {
    static const std::string folder = [] {
        auto path = std::filesystem::temp_directory_path() / ("brask_bench_scene_" + std::to_string(::getpid()));
        std::filesystem::create_directories(path);
        return path.string();
    }();
    return folder;
}

std::string SceneFile(int count) {
    return Folder() + "/bench" + std::to_string(count) + ".scene";
}

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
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

void AddSceneEntity(BKCS::World& world, int i) {
    using namespace BK::Component;
    const Entity entity = world.CreateEntity();
    const float f = static_cast<float>(i);
    world.AddComponent(entity, ObjectComponent{"Entity " + std::to_string(i)});
    TransformComponent transform;
    transform.position = {f * 0.5f, -f, f * 0.25f + 0.1f};
    transform.rotation = BK::Math::Quat(0.7071068f, 0.0f, 0.7071068f, 0.0f);
    transform.scale = {1.5f, 2.0f, 0.75f};
    world.AddComponent(entity, transform);
    RendererComponent renderer;
    renderer.color = {f / MaxEntities, 0.5f, 0.25f, 1.0f};
    renderer.meshPath = "Resources\\Models\\crate" + std::to_string(i % 7) + ".bkm";
    renderer.albedoMapPath = "Resources\\Textures\\crateAlbedo.bkt";
    renderer.emissiveIntensity = 0.1f * static_cast<float>(i % 10);
    world.AddComponent(entity, renderer);
}

// The world every benchmark shares (all 23 types registered), and one scene file per entity
// count, written by the engine.
BKCS::World& SceneWorld() {
    static std::unique_ptr<BKCS::World> world = [] {
        Reflection::RegisterTypes();
        BK::Component::RegisterComponentTypes();
        const long before = ResidentKiB();
        auto created = std::make_unique<BKCS::World>();
        BK::Component::RegisterAllComponents(*created);
        worldKiB = ResidentKiB() - before;
        Serializer& serializer = Serializer::Instance();
        serializer.SetWorld(created.get());
        int made = 0;
        for (const int count : Counts) {
            for (; made < count; ++made)
                AddSceneEntity(*created, made);
            serializer.SetFile(SceneFile(count));
            if (!serializer.SaveScene())
                std::printf("the scene of %d entities could not be saved\n", count);
        }
        return created;
    }();
    return *world;
}

// Puts the scene of `count` entities into the world, untimed.
void LoadScene(int count, benchmark::State& state) {
    SceneWorld();
    Serializer::Instance().SetFile(SceneFile(count));
    if (!Serializer::Instance().LoadScene() || SceneWorld().LiveEntities().size() != static_cast<std::size_t>(count))
        state.SkipWithError("the scene could not be loaded");
}

// [SECTION] Peer --------------------------------------------------------------------------------

// A parsed scene file and its text, which the in-situ parse keeps the strings in.
struct PeerScene {
    std::unique_ptr<char[]> text;
    std::size_t size = 0;
    rapidjson::Document document;
};

// One read of the whole file into a buffer of its size and a NUL (not zero-filled, as the
// engine's read), then an in-memory parse with the flags the engine reads with.
bool PeerRead(const std::string& path, PeerScene& scene) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file)
        return false;
    std::size_t size = 0;
    if (std::fseek(file, 0, SEEK_END) == 0) {
        size = static_cast<std::size_t>(std::max(0L, std::ftell(file)));
        std::rewind(file);
    }
    scene.text = std::make_unique_for_overwrite<char[]>(size + 1);
    scene.size = std::fread(scene.text.get(), 1, size, file);
    std::fclose(file);
    scene.text[scene.size] = '\0';
    // In situ: strings stay in the text instead of being copied into the pool, which parses
    // these files about 9% faster than Parse from the same NUL-terminated text.
    scene.document.ParseInsitu<rapidjson::kParseFullPrecisionFlag>(scene.text.get());
    return !scene.document.HasParseError();
}

// The pretty text with a four-blank indent into a buffer reserved for `capacity` bytes, written
// to a temporary file, flushed, synced and renamed over the target.
bool PeerWrite(const std::string& path, const rapidjson::Document& document, std::size_t capacity) {
    rapidjson::StringBuffer buffer(nullptr, capacity);
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    writer.SetIndent(' ', 4);
    if (!document.Accept(writer))
        return false;
    const std::string temporary = path + ".tmp~";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file)
        return false;
    bool written = std::fwrite(buffer.GetString(), 1, buffer.GetSize(), file) == buffer.GetSize();
    written = written && std::fflush(file) == 0 && fsync(fileno(file)) == 0;
    written = std::fclose(file) == 0 && written;
    return written && std::rename(temporary.c_str(), path.c_str()) == 0;
}

// [SECTION] Benchmarks --------------------------------------------------------------------------

void EngineLoad(benchmark::State& state, int count) {
    LoadScene(count, state);
    for (auto _ : state) {
        if (!Serializer::Instance().LoadScene())
            state.SkipWithError("the scene could not be loaded");
    }
}

void PeerLoad(benchmark::State& state, int count) {
    SceneWorld();
    const std::string path = SceneFile(count);
    for (auto _ : state) {
        PeerScene scene;
        if (!PeerRead(path, scene))
            state.SkipWithError("the peer could not read the scene");
        benchmark::DoNotOptimize(scene.document.MemberCount());
    }
}

void EngineSave(benchmark::State& state, int count) {
    LoadScene(count, state);
    Serializer::Instance().SetFile(Folder() + "/engine.scene");
    for (auto _ : state) {
        if (!Serializer::Instance().SaveScene())
            state.SkipWithError("the scene could not be saved");
    }
}

void PeerSave(benchmark::State& state, int count) {
    SceneWorld();
    PeerScene scene;
    if (!PeerRead(SceneFile(count), scene))
        state.SkipWithError("the peer could not read the scene");
    const std::string path = Folder() + "/peer.scene";
    for (auto _ : state) {
        if (!PeerWrite(path, scene.document, scene.size))
            state.SkipWithError("the peer could not write the scene");
    }
}

std::string RunName(const char* operation, int count) {
    return std::string(operation) + "/" + std::to_string(count);
}

void RegisterRounds() {
    using Function = void (*)(benchmark::State&, int);
    const struct {
        const char* operation;
        Function engine;
        Function peer;
    } pairs[] = {{"load", EngineLoad, PeerLoad}, {"save", EngineSave, PeerSave}};
    for (int round = 0; round < Rounds; ++round) {
        for (const int count : Counts) {
            for (const auto& pair : pairs) {
                const bool engineFirst = round % 2 == 0;
                for (int i = 0; i < 2; ++i) {
                    const bool engine = (i == 0) == engineFirst;
                    benchmark::RegisterBenchmark(
                        RoundName(RunName(pair.operation, count), engine ? "engine" : "peer", round).c_str(),
                        engine ? pair.engine : pair.peer, count)
                        ->Unit(benchmark::kMillisecond);
                }
            }
        }
    }
}

// The peer writes exactly the engine's text, so both sides write the same bytes.
void CheckSameText() {
    SceneWorld();
    for (const int count : Counts) {
        PeerScene scene;
        const std::string peer = Folder() + "/peer-check.scene";
        if (!PeerRead(SceneFile(count), scene) || !PeerWrite(peer, scene.document, scene.size) ||
            ReadText(peer) != ReadText(SceneFile(count)))
            std::printf("Warning: the peer does not write the engine's text for %d entities.\n", count);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RegisterRounds();
    CheckSameText();
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf(
        "\nScene files, engine (Serializer) against RapidJSON doing the same file work; wall ms, medians of %d "
        "rounds:",
        Rounds);
    std::vector<TableRow> rows;
    for (const char* operation : {"load", "save"})
        for (const int count : Counts)
            rows.push_back(
                CompareRow("scene " + std::string(operation) + ", " + std::to_string(count) + " entities / RapidJSON",
                           "ms", CollectRounds(reporter, RunName(operation, count), Rounds),
                           std::string(operation) == "load" ? LoadGoal : SaveGoal));
    PrintTable(rows);
    std::printf("\nWorld with all 23 component types registered: %ld KiB resident\n", worldKiB);
    std::error_code error;
    std::filesystem::remove_all(Folder(), error);
    benchmark::Shutdown();
    return 0;
}
