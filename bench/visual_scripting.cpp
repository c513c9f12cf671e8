// Boards: a chain of 100 "Addition Float" nodes run 10,000 times beside the same arithmetic in
// plain C++ (the cost of a typed, linked graph node), and an empty board run once per entity for
// 5000 entity instances, and a key press reaching bound event nodes. Prints nanoseconds per node
// and the ratio, the per-entity run time, and the cost per bound event node and per event.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/EventBus.h"
#include "events/KeyEvents.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/EventNodes.h"

namespace {

using BK::Manager::BlackboardManager;

constexpr int Nodes = 100;
constexpr int Runs = 10000;
constexpr int Entities = 5000;

constexpr int BoundBoards = 1000;

struct Boards {
    explicit Boards(bool eventNodes = false) {
        BK::IdManager::Instance().Reset();
        manager = std::make_unique<BlackboardManager>(nullptr);
        BlackboardManager::Install(manager.get());
        manager->CreateDefaultBoard();
        manager->RegisterFunctionNodes();
        if (eventNodes)
            BK::VisualScripting::RegisterEventNodes(*manager);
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

// One key press delivered to 1000 boards, each holding a bound "Input A Triggered" node, beside
// the same event reaching only the inactive prototypes that are always subscribed, and beside a
// delivery with no event nodes at all.
void BM_KeyPressToBoundNodes(benchmark::State& state) {
    Boards boards(true);
    auto& manager = *boards.manager;
    std::vector<std::shared_ptr<BK::EventNode>> nodes;
    for (int i = 0; i < BoundBoards; ++i) {
        const auto board = manager.CreateBoard("Board" + std::to_string(i), false);
        manager.CreateBlackboardData(board, static_cast<uint64_t>(i));
        nodes.push_back(manager.CreateEventNode(board->boardId, "Input A Triggered"));
        nodes.back()->SetActive(true);
    }
    const ATriggered press;
    for (auto _ : state)
        EventBus::Publish(press);
    state.counters["per bound node"] =
        benchmark::Counter(BoundBoards, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_KeyPressToBoundNodes)->Unit(benchmark::kMillisecond);

void BM_KeyPressToPrototypesOnly(benchmark::State& state) {
    Boards boards(true);
    const ATriggered press;
    for (auto _ : state)
        EventBus::Publish(press);
}
BENCHMARK(BM_KeyPressToPrototypesOnly)->Unit(benchmark::kMillisecond);

void BM_KeyPressWithoutEventNodes(benchmark::State& state) {
    Boards boards;
    const ATriggered press;
    for (auto _ : state)
        EventBus::Publish(press);
}
BENCHMARK(BM_KeyPressWithoutEventNodes)->Unit(benchmark::kMillisecond);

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
    std::printf("\nEvent nodes (one key press):\n");
    std::printf("  per bound node (%d boards) %8.1f ns  (target < 1000 ns)\n", BoundBoards,
                t["BM_KeyPressToBoundNodes"] / BoundBoards);
    std::printf("  per event, prototypes only  %8.1f ns\n", t["BM_KeyPressToPrototypesOnly"]);
    std::printf("  per event, no event nodes   %8.1f ns\n", t["BM_KeyPressWithoutEventNodes"]);
    benchmark::Shutdown();
    return 0;
}
