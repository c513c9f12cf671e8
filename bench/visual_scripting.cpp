// Boards: a chain of 100 "Addition Float" nodes run 10,000 times beside the same arithmetic in
// plain C++ (the cost of a typed, linked graph node), and an empty board run once per entity for
// 5000 entity instances. Prints nanoseconds per node and the ratio, and the per-entity run time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "visual_scripting/BlackboardManager.h"

namespace {

using BK::Manager::BlackboardManager;

constexpr int Nodes = 100;
constexpr int Runs = 10000;
constexpr int Entities = 5000;

struct Boards {
    Boards() {
        BK::IdManager::Instance().Reset();
        manager = std::make_unique<BlackboardManager>(nullptr);
        BlackboardManager::Install(manager.get());
        manager->CreateDefaultBoard();
        manager->RegisterFunctionNodes();
    }
    ~Boards() { manager.reset(); }
    std::unique_ptr<BlackboardManager> manager;
};

void BM_BoardChain(benchmark::State& state) {
    Boards boards;
    auto& manager = *boards.manager;
    const auto board = manager.CreateBoard("Chain", false);
    const uint16_t id = board->boardId;
    auto start = manager.AddVariable(id, "Start", 1.0f);
    auto step = manager.AddVariable(id, "Step", 0.5f);
    std::vector<std::shared_ptr<BK::FunctionNode>> chain;
    for (int i = 0; i < Nodes; ++i) {
        auto node = manager.CreateFunctionNode(id, "Addition Float");
        const int32_t source = i == 0 ? start->outputs[0].id : chain.back()->outputs[0].id;
        manager.CreateLink(id, source, node->inputs[0].id);
        manager.CreateLink(id, step->outputs[0].id, node->inputs[1].id);
        if (i > 0)
            manager.CreateLink(id, chain.back()->flowPins[0].id + 1, node->flowPins[0].id);
        chain.push_back(node);
    }
    manager.CreateBlackboardData(board, 1);
    for (auto _ : state) {
        for (int run = 0; run < Runs; ++run)
            manager.RunOverInstances(id, chain.front().get(), false);
    }
    benchmark::DoNotOptimize(chain.back()->outputs[0].value->Get<float>());
    state.counters["per node"] = benchmark::Counter(
        static_cast<double>(Nodes) * Runs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BoardChain)->Unit(benchmark::kMillisecond);

void BM_PlainChain(benchmark::State& state) {
    float start = 1.0f;
    float step = 0.5f;
    for (auto _ : state) {
        for (int run = 0; run < Runs; ++run) {
            benchmark::DoNotOptimize(start);
            float value = start;
            for (int i = 0; i < Nodes; ++i) {
                benchmark::DoNotOptimize(step);
                value = value + step;
            }
            benchmark::DoNotOptimize(value);
        }
    }
}
BENCHMARK(BM_PlainChain)->Unit(benchmark::kMillisecond);

void BM_EmptyBoardPerEntity(benchmark::State& state) {
    Boards boards;
    auto& manager = *boards.manager;
    const auto board = manager.CreateBoard("Empty", false);
    for (int entity = 0; entity < Entities; ++entity)
        manager.CreateBlackboardData(board, static_cast<uint64_t>(entity));
    for (auto _ : state)
        manager.RunOverInstances(board->boardId, nullptr, false);
}
BENCHMARK(BM_EmptyBoardPerEntity)->Unit(benchmark::kMillisecond);

// Each benchmark's real time per iteration in nanoseconds, from its run or its mean.
class SummaryReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            const std::string name = run.run_name.str();
            const bool mean = run.run_type == Run::RT_Aggregate && run.aggregate_name == "mean";
            if (mean || run.run_type == Run::RT_Iteration)
                nanoseconds[name] = run.GetAdjustedRealTime() * 1e6;  // reported in ms
        }
    }
    std::map<std::string, double> nanoseconds;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    SummaryReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.nanoseconds;
    const double perNode = t["BM_BoardChain"] / (static_cast<double>(Nodes) * Runs);
    const double plainPerNode = t["BM_PlainChain"] / (static_cast<double>(Nodes) * Runs);
    std::printf("\nBoards (%d chained nodes, %d runs):\n", Nodes, Runs);
    std::printf("  graph node              %8.2f ns\n", perNode);
    std::printf("  plain C++ addition      %8.2f ns\n", plainPerNode);
    if (plainPerNode > 0)
        std::printf("  graph / plain           %8.2fx  (target <= 30x)\n", perNode / plainPerNode);
    std::printf("  empty board, %d entities %8.3f ms  (target < 1 ms)\n", Entities, t["BM_EmptyBoardPerEntity"] / 1e6);
    benchmark::Shutdown();
    return 0;
}
