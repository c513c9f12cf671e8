// Boards: a 100-node vector and matrix expression run 10,000 times beside the same expression in
// glm, and a chain of 100 "Addition Float" nodes beside the same additions in plain C++ (the cost
// of a typed, linked graph node); the two sides of each run in turn over five rounds, the side
// going first alternating from round to round, and the summary prints nanoseconds per node and
// the ratio of each round (min / median / max) against the goals. Then an empty board run once
// per entity for 5000 entity instances, and a key press reaching bound event nodes: the
// per-entity run time, the cost per bound node and per event.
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
constexpr int Rounds = 5;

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

// The inputs of the plain sides: read through volatiles at the start of every run, as the board
// reads its variables, so the compiler can neither fold the expression nor hoist it out of the
// run loop; inside a run the values stay in registers as a compiler keeps them.
volatile float chainStart = 1.0f;
volatile float chainStep = 0.5f;

// The 100 "Addition Float" nodes: value <- value + step.
void BoardChain(benchmark::State& state) {
    Boards boards;
    auto& manager = *boards.manager;
    const auto board = manager.CreateBoard("Chain", false);
    const uint16_t id = board->boardId;
    auto start = manager.AddVariable(id, "Start", chainStart);
    auto step = manager.AddVariable(id, "Step", chainStep);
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
    float expected = chainStart;
    for (int i = 0; i < Nodes; ++i)
        expected = expected + chainStep;
    if (chain.back()->outputs[0].value->Get<float>() != expected)
        state.SkipWithError("the board's sum differs from the plain one");
}

void PlainChain(benchmark::State& state) {
    for (auto _ : state) {
        for (int run = 0; run < Runs; ++run) {
            const float step = chainStep;
            float value = chainStart;
            for (int i = 0; i < Nodes; ++i)
                value = value + step;
            benchmark::DoNotOptimize(value);
        }
    }
}

// The vector and matrix expression: groups of v <- normalize(cross((v + step) * factor, axis)),
// m <- m * translate(v), as a chain of nodes and in glm; 16 groups of six nodes and a last
// group of four make 100 nodes.
constexpr int ExpressionGroups = 16;
volatile float expressionStart[3] = {1.0f, 2.0f, 3.0f};
volatile float expressionStep[3] = {0.5f, -0.25f, 1.0f};
volatile float expressionAxis[3] = {0.0f, 0.0f, 1.0f};
volatile float expressionFactor = 0.75f;

BK::Math::Vec3 Read(const volatile float (&v)[3]) {
    return BK::Math::Vec3(v[0], v[1], v[2]);
}

void BoardVectorMatrix(benchmark::State& state) {
    Boards boards;
    auto& manager = *boards.manager;
    const auto board = manager.CreateBoard("VectorMatrix", false);
    const uint16_t id = board->boardId;
    auto start = manager.AddVariable(id, "Start", Read(expressionStart));
    auto step = manager.AddVariable(id, "Step", Read(expressionStep));
    auto factor = manager.AddVariable(id, "Factor", static_cast<float>(expressionFactor));
    auto axis = manager.AddVariable(id, "Axis", Read(expressionAxis));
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
    std::shared_ptr<BK::FunctionNode> lastMatrix;
    for (int group = 0; group <= ExpressionGroups; ++group) {
        const int32_t sum = place("Addition Vector3", {vector, step->outputs[0].id});
        const int32_t scaled = place("Multiply Vec3xScalar", {sum, factor->outputs[0].id});
        const int32_t crossed = place("Cross Product", {scaled, axis->outputs[0].id});
        vector = place("Vector3 Normalize", {crossed});
        if (group == ExpressionGroups)
            break;
        const int32_t moved = place("Vector3 Translate", {vector});
        matrix = place("Multiply Matrix4x4", {matrix, moved});
        lastMatrix = chain.back();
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
    BK::Math::Vec3 expected = Read(expressionStart);
    BK::Math::Mat4 expectedMatrix(1.0f);
    for (int group = 0; group <= ExpressionGroups; ++group) {
        expected =
            glm::normalize(glm::cross((expected + Read(expressionStep)) * expressionFactor, Read(expressionAxis)));
        if (group < ExpressionGroups)
            expectedMatrix = expectedMatrix * glm::translate(BK::Math::Mat4(1.0f), expected);
    }
    if (chain.back()->outputs[0].value->Get<BK::Math::Vec3>() != expected ||
        lastMatrix->outputs[0].value->Get<BK::Math::Mat4>() != expectedMatrix)
        state.SkipWithError("the board's result differs from glm's");
}

void PlainVectorMatrix(benchmark::State& state) {
    struct Result {
        BK::Math::Vec3 vector;
        BK::Math::Mat4 matrix;
    };
    for (auto _ : state) {
        for (int run = 0; run < Runs; ++run) {
            const BK::Math::Vec3 step = Read(expressionStep);
            const BK::Math::Vec3 axis = Read(expressionAxis);
            const float factor = expressionFactor;
            Result result{Read(expressionStart), BK::Math::Mat4(1.0f)};
            for (int group = 0; group <= ExpressionGroups; ++group) {
                result.vector = glm::normalize(glm::cross((result.vector + step) * factor, axis));
                if (group == ExpressionGroups)
                    break;
                result.matrix = result.matrix * glm::translate(BK::Math::Mat4(1.0f), result.vector);
            }
            benchmark::DoNotOptimize(result);
        }
    }
}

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
    // Board and plain sides in turn, round after round, in this one process, the side that runs
    // first changing from round to round.
    const auto milliseconds = [](benchmark::internal::Benchmark* run, bool) { run->Unit(benchmark::kMillisecond); };
    RegisterAlternating("vector_matrix", Rounds, BoardVectorMatrix, PlainVectorMatrix, milliseconds);
    RegisterAlternating("float_chain", Rounds, BoardChain, PlainChain, milliseconds);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Nanoseconds: the benchmarks report milliseconds.
    const auto t = [&reporter](const char* name) { return reporter.real[name] * 1e6; };
    const double perNode = 1e6 / (static_cast<double>(Nodes) * Runs);  // milliseconds per pass to ns per node
    std::printf(
        "\nBoards, %d nodes run %d times, %d rounds (ns per node; peer: the same expression in plain C++); an empty "
        "board run for %d entities; a key press reaching %d bound event nodes:",
        Nodes, Runs, Rounds, Entities, BoundBoards);
    PrintTable(
        {CompareRow("board vector/matrix nodes / glm", "ns", CollectRounds(reporter, "vector_matrix", Rounds), 6.0,
                    Bound::AtMost, perNode),
         CompareRow("board float additions / plain adds", "ns", CollectRounds(reporter, "float_chain", Rounds), 25.0,
                    Bound::AtMost, perNode),
         BudgetRow("empty board, " + std::to_string(Entities) + " entities", "ms",
                   {reporter.real["BM_EmptyBoardPerEntity"]}, 1.0),
         BudgetRow("key press, per bound event node", "ns", {t("BM_KeyPressToBoundNodes") / BoundBoards}, 1000.0)});
    std::printf("\nThe same key press (ns per event):\n");
    std::printf("  per event, prototypes only  %8.1f ns\n", t("BM_KeyPressToPrototypesOnly"));
    std::printf("  per event, no event nodes   %8.1f ns\n", t("BM_KeyPressWithoutEventNodes"));
    benchmark::Shutdown();
    return 0;
}
