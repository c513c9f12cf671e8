// Boards: a chain of 100 "Addition Float" nodes run 10,000 times beside the same arithmetic in
// plain C++ (the cost of a typed, linked graph node), the same for a 100-node vector and matrix
// expression beside it in glm, an empty board run once per entity for 5000 entity instances, and
// a key press reaching bound event nodes. Prints nanoseconds per node and the ratios, the
// per-entity run time, and the cost per bound event node and per event.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "BenchReport.h"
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

// The vector and matrix expression: groups of v <- normalize(cross((v + step) * factor, axis)),
// m <- m * translate(v), as a chain of nodes and in glm; 16 groups of six nodes and a last
// group of four make 100 nodes.
constexpr int ExpressionGroups = 16;
const BK::Math::Vec3 ExpressionStart(1.0f, 2.0f, 3.0f);
const BK::Math::Vec3 ExpressionStep(0.5f, -0.25f, 1.0f);
const BK::Math::Vec3 ExpressionAxis(0.0f, 0.0f, 1.0f);
constexpr float ExpressionFactor = 0.75f;

void BM_BoardVectorMatrix(benchmark::State& state) {
    Boards boards;
    auto& manager = *boards.manager;
    const auto board = manager.CreateBoard("VectorMatrix", false);
    const uint16_t id = board->boardId;
    auto start = manager.AddVariable(id, "Start", ExpressionStart);
    auto step = manager.AddVariable(id, "Step", ExpressionStep);
    auto factor = manager.AddVariable(id, "Factor", ExpressionFactor);
    auto axis = manager.AddVariable(id, "Axis", ExpressionAxis);
    auto identity = manager.AddVariable(id, "Identity", BK::Math::Mat4(1.0f));
    std::vector<std::shared_ptr<BK::FunctionNode>> chain;
    auto place = [&](const char* name, std::initializer_list<int32_t> sources) {
        auto node = manager.CreateFunctionNode(id, name);
        std::size_t input = 0;
        for (int32_t source : sources)
            manager.CreateLink(id, source, node->inputs[input++].id);
        if (!chain.empty())
            manager.CreateLink(id, chain.back()->flowPins[0].id + 1, node->flowPins[0].id);
        chain.push_back(node);
        return node->outputs[0].id;
    };
    int32_t vector = start->outputs[0].id;
    int32_t matrix = identity->outputs[0].id;
    for (int group = 0; group <= ExpressionGroups; ++group) {
        const int32_t sum = place("Addition Vector3", {vector, step->outputs[0].id});
        const int32_t scaled = place("Multiply Vec3xScalar", {sum, factor->outputs[0].id});
        const int32_t crossed = place("Cross Product", {scaled, axis->outputs[0].id});
        vector = place("Vector3 Normalize", {crossed});
        if (group == ExpressionGroups)
            break;
        const int32_t moved = place("Vector3 Translate", {vector});
        matrix = place("Multiply Matrix4x4", {matrix, moved});
    }
    if (chain.size() != static_cast<std::size_t>(Nodes)) {
        state.SkipWithError("the expression is not 100 nodes");
        return;
    }
    manager.CreateBlackboardData(board, 1);
    for (auto _ : state) {
        for (int run = 0; run < Runs; ++run)
            manager.RunOverInstances(id, chain.front().get(), false);
    }
    // The board computes what glm does.
    BK::Math::Vec3 expected = ExpressionStart;
    for (int group = 0; group <= ExpressionGroups; ++group)
        expected = glm::normalize(glm::cross((expected + ExpressionStep) * ExpressionFactor, ExpressionAxis));
    if (chain.back()->outputs[0].value->Get<BK::Math::Vec3>() != expected)
        state.SkipWithError("the board's result differs from glm's");
    state.counters["per node"] = benchmark::Counter(
        static_cast<double>(Nodes) * Runs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BoardVectorMatrix)->Unit(benchmark::kMillisecond);

void BM_PlainVectorMatrix(benchmark::State& state) {
    BK::Math::Vec3 start = ExpressionStart;
    BK::Math::Vec3 step = ExpressionStep;
    BK::Math::Vec3 axis = ExpressionAxis;
    float factor = ExpressionFactor;
    for (auto _ : state) {
        for (int run = 0; run < Runs; ++run) {
            benchmark::DoNotOptimize(start);
            BK::Math::Vec3 vector = start;
            BK::Math::Mat4 matrix(1.0f);
            for (int group = 0; group <= ExpressionGroups; ++group) {
                benchmark::DoNotOptimize(step);
                benchmark::DoNotOptimize(factor);
                benchmark::DoNotOptimize(axis);
                vector = glm::normalize(glm::cross((vector + step) * factor, axis));
                benchmark::DoNotOptimize(vector);
                if (group == ExpressionGroups)
                    break;
                matrix = matrix * glm::translate(BK::Math::Mat4(1.0f), vector);
                benchmark::DoNotOptimize(matrix);
            }
        }
    }
}
BENCHMARK(BM_PlainVectorMatrix)->Unit(benchmark::kMillisecond);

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

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Nanoseconds: the benchmarks report milliseconds.
    const auto t = [&reporter](const char* name) { return reporter.real[name] * 1e6; };
    const double perNode = t("BM_BoardChain") / (static_cast<double>(Nodes) * Runs);
    const double plainPerNode = t("BM_PlainChain") / (static_cast<double>(Nodes) * Runs);
    std::printf("\nBoards (%d chained nodes, %d runs):\n", Nodes, Runs);
    std::printf("  graph node              %8.2f ns\n", perNode);
    std::printf("  plain C++ addition      %8.2f ns\n", plainPerNode);
    if (plainPerNode > 0)
        std::printf("  graph / plain           %8.2fx  (target <= 30x)\n", perNode / plainPerNode);
    const double vectorPerNode = t("BM_BoardVectorMatrix") / (static_cast<double>(Nodes) * Runs);
    const double plainVectorPerNode = t("BM_PlainVectorMatrix") / (static_cast<double>(Nodes) * Runs);
    std::printf("  vector/matrix node      %8.2f ns\n", vectorPerNode);
    std::printf("  plain glm, per node     %8.2f ns\n", plainVectorPerNode);
    if (plainVectorPerNode > 0)
        std::printf("  graph / plain glm       %8.2fx  (target <= 30x)\n", vectorPerNode / plainVectorPerNode);
    std::printf("  empty board, %d entities %8.3f ms  (target < 1 ms)\n", Entities, t("BM_EmptyBoardPerEntity") / 1e6);
    std::printf("\nEvent nodes (one key press):\n");
    std::printf("  per bound node (%d boards) %8.1f ns  (target < 1000 ns)\n", BoundBoards,
                t("BM_KeyPressToBoundNodes") / BoundBoards);
    std::printf("  per event, prototypes only  %8.1f ns\n", t("BM_KeyPressToPrototypesOnly"));
    std::printf("  per event, no event nodes   %8.1f ns\n", t("BM_KeyPressWithoutEventNodes"));
    benchmark::Shutdown();
    return 0;
}
