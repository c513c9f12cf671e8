// ECS at its full size: entity creation and destruction, component addition and removal, and a
// system iterating 5000 entities with two components beside a plain loop over two arrays doing
// the same update. The two iteration sides run in turn, round after round, each round in the
// other order than the one before, in this one process;
// the summary prints nanoseconds per entity, the ratio of each round (min / median / max) and the
// goals: iteration at most 3x the plain loop, creation and addition within their time budgets.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "core/TypeName.h"
#include "ecs/System.h"
#include "ecs/World.h"

namespace {

struct Position {
    float x = 0, y = 0, z = 0;
};
struct Velocity {
    float x = 1, y = 2, z = 3;
};

struct MoveSystem : BKCS::System {
    static constexpr BKCS::SystemList List = BKCS::SystemList::Scene;
    void Init() override {}
    void Exit() override {}
    void Update(float dt) override {
        mWorld->View<Position, Velocity>(mEntities).Each([dt](Position& position, const Velocity& velocity) {
            position.x += velocity.x * dt;
            position.y += velocity.y * dt;
            position.z += velocity.z * dt;
        });
    }
};

}  // namespace

BK_TYPE_NAME(Position)
BK_TYPE_NAME(Velocity)
BK_TYPE_NAME(MoveSystem)

namespace {

constexpr int N = static_cast<int>(MaxEntities);

std::unique_ptr<BKCS::World> MakeWorld() {
    auto world = std::make_unique<BKCS::World>();
    world->RegisterComponent<Position>();
    world->RegisterComponent<Velocity>();
    world->RegisterSystem<MoveSystem>();
    Signature signature;
    signature.set(0);
    signature.set(1);
    world->SetSystemSignature<MoveSystem>(signature);
    return world;
}

void PerEntity(benchmark::State& state) {
    state.counters["ns_per_entity"] =
        benchmark::Counter(N, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["ns_per_entity"].value *= 1.0;  // seconds per entity; scaled when printed
}

constexpr int Rounds = 5;

// One pass each, out of line so that a profile counts them per call.
[[gnu::noinline]] void CreateDestroyPass(BKCS::World& world, std::vector<Entity>& ids) {
    for (int i = 0; i < N; ++i)
        ids[i] = world.CreateEntity();
    for (int i = 0; i < N; ++i)
        world.DestroyEntity(ids[i]);
}

[[gnu::noinline]] void AddRemovePass(BKCS::World& world) {
    for (Entity e = 0; e < MaxEntities; ++e)
        world.AddComponent<Position>(e);
    for (Entity e = 0; e < MaxEntities; ++e)
        world.RemoveComponent<Position>(e);
}

void CreateDestroy(benchmark::State& state) {
    auto world = MakeWorld();
    std::vector<Entity> ids(N);
    for (auto _ : state)
        CreateDestroyPass(*world, ids);
    PerEntity(state);
}

void AddRemoveComponent(benchmark::State& state) {
    auto world = MakeWorld();
    for (int i = 0; i < N; ++i)
        world->CreateEntity();
    for (auto _ : state)
        AddRemovePass(*world);
    PerEntity(state);
}

// position += velocity * dt for every entity: through a view of the system's members, as the
// engine's systems walk theirs, on the engine side; over two plain arrays on the other.
void SystemIteration(benchmark::State& state) {
    auto world = MakeWorld();
    for (int i = 0; i < N; ++i) {
        const Entity e = world->CreateEntity();
        world->AddComponent<Position>(e);
        world->AddComponent<Velocity>(e);
    }
    auto system = world->GetSystem<MoveSystem>();
    for (auto _ : state) {
        system->Update(0.016f);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(world->GetComponent<Position>(17).x);
    PerEntity(state);
}

void PlainLoop(benchmark::State& state) {
    std::vector<Position> positions(N);
    std::vector<Velocity> velocities(N);
    for (auto _ : state) {
        const float dt = 0.016f;
        for (int i = 0; i < N; ++i) {
            positions[i].x += velocities[i].x * dt;
            positions[i].y += velocities[i].y * dt;
            positions[i].z += velocities[i].z * dt;
        }
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(positions[17].x);
    PerEntity(state);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    for (int round = 0; round < Rounds; ++round) {
        // The iteration's sides in the other order than the round before, as RegisterAlternating.
        for (const bool engineSide : {round % 2 == 0, round % 2 != 0})
            benchmark::RegisterBenchmark(RoundName("iteration", engineSide ? "engine" : "peer", round).c_str(),
                                         engineSide ? SystemIteration : PlainLoop);
        benchmark::RegisterBenchmark(RoundName("create_destroy", "engine", round).c_str(), CreateDestroy);
        benchmark::RegisterBenchmark(RoundName("add_remove", "engine", round).c_str(), AddRemoveComponent);
    }
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double perEntity = 1.0 / N;  // the table's nanoseconds per run to nanoseconds per entity
    std::printf("\nECS at %d entities, %d rounds (ns per entity; peer: a plain loop over two arrays):", N, Rounds);
    PrintTable({CompareRow("ECS iteration / plain loop", "ns", CollectRounds(reporter, "iteration", Rounds), 3.0,
                           Bound::AtMost, perEntity),
                BudgetRow("ECS create + destroy", "ns", CollectRounds(reporter, "create_destroy", Rounds, false).engine,
                          20.0, Bound::AtMost, perEntity),
                BudgetRow("ECS add + remove", "ns", CollectRounds(reporter, "add_remove", Rounds, false).engine, 80.0,
                          Bound::AtMost, perEntity)});
    benchmark::Shutdown();
    return 0;
}
