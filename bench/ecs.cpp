// ECS at its full size: entity creation and destruction, component addition and removal, and a
// system iterating 5000 entities with two components beside a plain loop over two vectors.
// Prints nanoseconds per entity and the ratio of the system iteration to the plain loop.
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
        for (Entity e : mEntities) {
            auto& position = mWorld->GetComponent<Position>(e);
            const auto& velocity = mWorld->GetComponent<Velocity>(e);
            position.x += velocity.x * dt;
            position.y += velocity.y * dt;
            position.z += velocity.z * dt;
        }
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

void BM_CreateDestroy(benchmark::State& state) {
    auto world = MakeWorld();
    std::vector<Entity> ids(N);
    for (auto _ : state) {
        for (int i = 0; i < N; ++i)
            ids[i] = world->CreateEntity();
        for (int i = 0; i < N; ++i)
            world->DestroyEntity(ids[i]);
    }
    PerEntity(state);
}
BENCHMARK(BM_CreateDestroy);

void BM_AddRemoveComponent(benchmark::State& state) {
    auto world = MakeWorld();
    for (int i = 0; i < N; ++i)
        world->CreateEntity();
    for (auto _ : state) {
        for (Entity e = 0; e < MaxEntities; ++e)
            world->AddComponent<Position>(e);
        for (Entity e = 0; e < MaxEntities; ++e)
            world->RemoveComponent<Position>(e);
    }
    PerEntity(state);
}
BENCHMARK(BM_AddRemoveComponent);

void BM_SystemIteration(benchmark::State& state) {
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
BENCHMARK(BM_SystemIteration);

void BM_PlainLoop(benchmark::State& state) {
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
BENCHMARK(BM_PlainLoop);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const auto t = [&reporter](const char* name) { return reporter.real[name] / N; };
    std::printf("\nECS at %d entities (ns per entity):\n", N);
    std::printf("  create + destroy        %8.2f   (target <= 20)\n", t("BM_CreateDestroy"));
    std::printf("  add + remove component  %8.2f   (target <= 80)\n", t("BM_AddRemoveComponent"));
    std::printf("  system iteration        %8.2f\n", t("BM_SystemIteration"));
    std::printf("  plain vector loop       %8.2f\n", t("BM_PlainLoop"));
    if (t("BM_PlainLoop") > 0)
        std::printf("  iteration / plain loop  %8.2fx  (target <= 10x)\n", t("BM_SystemIteration") / t("BM_PlainLoop"));
    benchmark::Shutdown();
    return 0;
}
