// Board files: loading a board of 500, 5,000 and 50,000 nodes (a chain of "Addition Float" nodes
// after an "OnUpdate", each fed by the one before and by one of the board's float variables, one
// variable per ten nodes, three links per node), written by the board writer once per size. Three
// loads side by side: every stored id free (a new run of the program); the same file with its
// first function node stored as 1048575, which queues a million free node ids; and every id
// taken (the board loaded twice), so that every node and pin is renumbered and the node-layout
// file rewritten. Prints the time per node of each, which stays flat when loading is linear.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "ecs/World.h"
#include "serialization/JsonFile.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/EventNodes.h"

namespace {

namespace fs = std::filesystem;
using BK::Manager::BlackboardManager;

constexpr int Sizes[] = {500, 5000, 50000};
constexpr int FarId = (1 << 20) - 1;

// A folder of its own with Resources/Boards and Resources/Imnodes, the working folder while the
// benchmarks run; removed at exit.
struct Folder {
    Folder() {
        previous = fs::current_path();
        path = fs::temp_directory_path() / ("brask-bench-board-file-" + std::to_string(getpid()));
        fs::create_directories(path / "Resources" / "Boards");
        fs::create_directories(path / "Resources" / "Imnodes");
        fs::current_path(path);
    }
    ~Folder() {
        fs::current_path(previous);
        std::error_code error;
        fs::remove_all(path, error);
    }
    fs::path previous;
    fs::path path;
};

struct Boards {
    Boards() {
        Serializer::Instance().SetWorld(&world);
        BK::IdManager::Instance().Reset();
        manager = std::make_unique<BlackboardManager>(nullptr);
        BlackboardManager::Install(manager.get());
        manager->CreateDefaultBoard();
        manager->RegisterFunctionNodes();
        BK::VisualScripting::RegisterEventNodes(*manager);
    }
    ~Boards() {
        manager.reset();
        BK::IdManager::Instance().Reset();
        Serializer::Instance().SetWorld(nullptr);
    }
    BKCS::World world;
    std::unique_ptr<BlackboardManager> manager;
};

std::string BoardPath(int nodes, bool far) {
    return "Resources/Boards/Load" + std::to_string(nodes) + (far ? "Far" : "") + ".board";
}

std::string LayoutPath(int nodes) {
    return "Resources/Imnodes/imnodes-savefileLoad" + std::to_string(nodes) + ".txt";
}

// The board of that size, saved; its layout (a section per node); and the same file with the
// first function node's id far up.
void WriteFiles(int nodes) {
    Boards boards;
    BlackboardManager& manager = *boards.manager;
    const auto board = manager.CreateBoard("Load" + std::to_string(nodes), false);
    const uint16_t id = board->boardId;
    const int variables = nodes / 10;
    std::vector<std::shared_ptr<BK::VariableNode>> inputs;
    for (int i = 0; i < variables; ++i)
        inputs.push_back(manager.AddVariable(id, "Step" + std::to_string(i), 0.5f));
    const auto start = manager.CreateEventNode(id, "OnUpdate");
    std::vector<std::shared_ptr<BK::FunctionNode>> chain;
    for (int i = static_cast<int>(inputs.size()) + 1; i < nodes; ++i)
        chain.push_back(manager.CreateFunctionNode(id, "Addition Float"));
    {
        const BlackboardManager::LinkRun run(manager, id);
        for (std::size_t i = 0; i < chain.size(); ++i) {
            const auto& node = chain[i];
            const int32_t flowFrom = i == 0 ? start->flowPins[0].id : chain[i - 1]->flowPins[0].id + 1;
            const int32_t valueFrom = i == 0 ? inputs[0]->outputs[0].id : chain[i - 1]->outputs[0].id;
            manager.CreateLink(id, flowFrom, node->flowPins[0].id);
            manager.CreateLink(id, valueFrom, node->inputs[0].id);
            manager.CreateLink(id, inputs[i % inputs.size()]->outputs[0].id, node->inputs[1].id);
        }
    }
    if (!manager.SaveBoard(id, BoardPath(nodes, false)))
        std::fprintf(stderr, "The board of %d nodes was not saved.\n", nodes);

    std::string layout = "[editor]\npanning=0,0\n";
    for (const auto& node : board->nodes.Of<BK::FunctionNode>())
        layout += "\n[node." + std::to_string(node->id) + "]\norigin=10,20\n";
    std::ofstream(LayoutPath(nodes), std::ios::binary) << layout;

    rapidjson::Document document;
    if (!Serialization::ReadJsonFile(BoardPath(nodes, false), document) || document.MemberCount() != 1)
        return;
    rapidjson::Value& stored = document.MemberBegin()->value;
    stored["Function Nodes"][0]["ID"].SetInt(FarId);
    const std::string far = BoardPath(nodes, true);
    stored["path"].SetString(far.c_str(), document.GetAllocator());
    rapidjson::Document renamed;
    renamed.SetObject();
    renamed.AddMember(rapidjson::Value(far.c_str(), renamed.GetAllocator()),
                      rapidjson::Value(stored, renamed.GetAllocator()), renamed.GetAllocator());
    Serialization::WriteJsonFile(far, renamed);
}

// Prints nothing while the loads run ("Saved Board" and the like).
struct Quiet {
    Quiet() {
        std::fflush(stdout);
        saved = dup(fileno(stdout));
        std::freopen("/dev/null", "w", stdout);
    }
    ~Quiet() {
        std::fflush(stdout);
        dup2(saved, fileno(stdout));
        close(saved);
    }
    int saved = -1;
};

void CheckLoaded(benchmark::State& state, const std::shared_ptr<BK::Blackboard>& board, int nodes) {
    if (!board || board->nodes.size() != static_cast<std::size_t>(nodes))
        state.SkipWithError("the board did not load whole");
}

// Loads the board of `nodes` nodes again and again, every stored id free each time (a new run of
// the program).
void LoadAgainAndAgain(benchmark::State& state, bool farNodeId) {
    const int nodes = static_cast<int>(state.range(0));
    Boards boards;
    for (auto _ : state) {
        state.PauseTiming();
        boards.manager->ResetBoards();
        state.ResumeTiming();
        const auto board = boards.manager->LoadBoard(BoardPath(nodes, farNodeId));
        state.PauseTiming();
        CheckLoaded(state, board, nodes);
        state.ResumeTiming();
    }
}

void BM_LoadBoard(benchmark::State& state) {
    LoadAgainAndAgain(state, false);
}
BENCHMARK(BM_LoadBoard)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// The same with one far node id: a million queued free ids, which each later stored id reserves
// out of.
void BM_LoadBoardWithFarNodeId(benchmark::State& state) {
    LoadAgainAndAgain(state, true);
}
BENCHMARK(BM_LoadBoardWithFarNodeId)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

// Every id taken by a first load of the file: every node and pin renumbered, links rebuilt through
// the remaps and the layout rewritten.
void BM_LoadBoardRenumbered(benchmark::State& state) {
    const int nodes = static_cast<int>(state.range(0));
    Boards boards;
    std::string layout;
    {
        std::ifstream in(LayoutPath(nodes), std::ios::binary);
        layout.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    for (auto _ : state) {
        state.PauseTiming();
        boards.manager->ResetBoards();
        boards.manager->LoadBoard(BoardPath(nodes, false));
        std::ofstream(LayoutPath(nodes), std::ios::binary | std::ios::trunc) << layout;
        state.ResumeTiming();
        const auto board = boards.manager->LoadBoard(BoardPath(nodes, false));
        state.PauseTiming();
        CheckLoaded(state, board, nodes);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_LoadBoardRenumbered)->Arg(500)->Arg(5000)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    Folder folder;
    {
        Quiet quiet;
        for (const int nodes : Sizes)
            WriteFiles(nodes);
    }
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nBoard load, microseconds per node:\n");
    std::printf("  %-8s %14s %14s %14s\n", "nodes", "ids free", "far node id", "renumbered");
    for (const int nodes : Sizes) {
        const auto perNode = [&](const char* name) {
            const std::string key = std::string(name) + "/" + std::to_string(nodes);
            return reporter.real.count(key) ? reporter.real[key] * 1e3 / nodes : 0.0;
        };
        std::printf("  %-8d %14.2f %14.2f %14.2f\n", nodes, perNode("BM_LoadBoard"),
                    perNode("BM_LoadBoardWithFarNodeId"), perNode("BM_LoadBoardRenumbered"));
    }
    benchmark::Shutdown();
    return 0;
}
