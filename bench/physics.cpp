// 1000 dynamic boxes thrown together into a pile: milliseconds per fixed step through the
// engine's physics system (push, step, write-back, matrices, events) beside the same boxes in a
// Bullet world, with the same shapes and solver settings, stepped directly and read out as the
// engine must (contact points, moving bodies' poses). Prints both and their ratio (target at most
// 1.2), and for reference the ratio to Bullet stepping alone.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "components/Components.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "gameplay/TransformSystems.h"
#include "physics/PhysicsSystem.h"

namespace {

constexpr int Side = 10;  // 10 x 10 x 10 boxes
constexpr float Step = 1.0f / 60.0f;
constexpr int Steps = 600;
double engineSeconds = 0.0;
double bulletSeconds = 0.0;
double bulletStepSeconds = 0.0;

// Box i starts in a loose grid and heads for the centre.
void Start(int i, float position[3], float velocity[3]) {
    const int coordinates[3] = {i % Side, (i / Side) % Side, i / (Side * Side)};
    float length = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
        position[axis] = (static_cast<float>(coordinates[axis]) - (Side - 1) * 0.5f) * 1.3f;
        length += position[axis] * position[axis];
    }
    length = std::sqrt(length) + 1e-3f;
    for (int axis = 0; axis < 3; ++axis)
        velocity[axis] = -position[axis] / length * 3.0f;
}

void EngineSteps(benchmark::State& state) {
    using namespace BK::Component;
    BKCS::World world;
    RegisterAllComponents(world);
    Signature transformOnly;
    transformOnly.set(world.GetComponentType<TransformComponent>());
    auto local = world.RegisterSystem<BK::System::TransformSystem>();
    world.SetSystemSignature<BK::System::TransformSystem>(transformOnly);
    auto global = world.RegisterSystem<BK::System::ParentChildTransformSystem>();
    world.SetSystemSignature<BK::System::ParentChildTransformSystem>(transformOnly);
    auto physics = world.RegisterSystem<BK::System::PhysicsSystem>();
    Signature signature = transformOnly;
    signature.set(world.GetComponentType<ObjectComponent>());
    signature.set(world.GetComponentType<PhysicsComponent>());
    world.SetSystemSignature<BK::System::PhysicsSystem>(signature);
    world.InitSystems();
    std::vector<Entity> boxes;
    for (int i = 0; i < Side * Side * Side; ++i) {
        float position[3], velocity[3];
        Start(i, position, velocity);
        const Entity e = world.CreateEntity();
        world.AddComponent(e, ObjectComponent());
        TransformComponent transform;
        transform.position = BK::Math::Vec3(position[0], position[1], position[2]);
        world.AddComponent(e, transform);
        PhysicsComponent component;
        component.linearDamping = 0.0f;
        component.angularDamping = 0.0f;
        BoxCollider box;
        box.geometry = physx::PxBoxGeometry(0.5f, 0.5f, 0.5f);
        component.m_boxes.push_back(box);
        world.AddComponent(e, component);
        boxes.push_back(e);
    }
    local->Update(0);
    global->Update(0);
    ScenePlayEvent play;
    EventBus::Publish(play);
    for (int i = 0; i < static_cast<int>(boxes.size()); ++i) {
        float position[3], velocity[3];
        Start(i, position, velocity);
        static_cast<physx::PxRigidDynamic*>(world.GetComponent<PhysicsComponent>(boxes[i]).actor)
            ->setLinearVelocity(physx::PxVec3(velocity[0], velocity[1], velocity[2]));
    }
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state)
        physics->Update(Step);
    engineSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.counters["ms/step"] = engineSeconds * 1000.0 / Steps;
    SceneStopEvent stop;
    EventBus::Publish(stop);
    world.DestroyAllEntities();
    world.ExitSystems();
}

// The same boxes in a Bullet world of their own. With `readOut`, each step also does what the
// engine's step must do besides stepping: read every touching pair's contact points (its contact
// events) and every moving body's pose (its transforms); without, Bullet only steps.
void BulletWorldSteps(benchmark::State& state, bool readOut, double& seconds) {
    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher(&configuration);
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &configuration);
    world.setGravity(btVector3(0, 0, 0));
    // Materials of a pair combine by their average, as in our layer (set here too, so that this
    // side alone, run with a filter, simulates the same world).
    gCalculateCombinedFrictionCallback = [](const btCollisionObject* body0, const btCollisionObject* body1) {
        return (body0->getFriction() + body1->getFriction()) * btScalar(0.5);
    };
    gCalculateCombinedRestitutionCallback = [](const btCollisionObject* body0, const btCollisionObject* body1) {
        return (body0->getRestitution() + body1->getRestitution()) * btScalar(0.5);
    };
    // The solver settings our layer uses.
    world.getSolverInfo().m_restitutionVelocityThreshold = 2.0f;
    world.getSolverInfo().m_splitImpulse = 1;
    world.getSolverInfo().m_splitImpulsePenetrationThreshold = 1e30f;
    // A shape per body, as our layer's shapes belong to one actor each.
    std::vector<std::unique_ptr<btBoxShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    for (int i = 0; i < Side * Side * Side; ++i) {
        float position[3], velocity[3];
        Start(i, position, velocity);
        auto shape = std::make_unique<btBoxShape>(btVector3(0.5f, 0.5f, 0.5f));
        btVector3 inertia;
        shape->calculateLocalInertia(1.0f, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape.get(), inertia);
        auto body = std::make_unique<btRigidBody>(info);
        body->setWorldTransform(
            btTransform(btQuaternion::getIdentity(), btVector3(position[0], position[1], position[2])));
        body->setLinearVelocity(btVector3(velocity[0], velocity[1], velocity[2]));
        body->setFriction(0.5f);
        body->setRestitution(0.6f);
        world.addRigidBody(body.get());
        bodies.push_back(std::move(body));
        shapes.push_back(std::move(shape));
    }
    struct Point {
        btVector3 position, normal, impulse;
        btScalar separation;
    };
    struct Pose {
        btVector3 position;
        btQuaternion rotation;
    };
    std::vector<Point> points;
    std::vector<Pose> poses(bodies.size());
    const auto begin = std::chrono::steady_clock::now();
    for (auto _ : state) {
        world.stepSimulation(Step, 0);
        if (!readOut)
            continue;
        points.clear();
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            for (int i = 0; i < manifold->getNumContacts(); ++i) {
                const btManifoldPoint& point = manifold->getContactPoint(i);
                points.push_back({(point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5),
                                  point.m_normalWorldOnB, point.m_normalWorldOnB * point.getAppliedImpulse(),
                                  point.getDistance()});
            }
        }
        for (size_t i = 0; i < bodies.size(); ++i) {
            if (bodies[i]->isActive())
                poses[i] = {bodies[i]->getWorldTransform().getOrigin(), bodies[i]->getWorldTransform().getRotation()};
        }
        benchmark::DoNotOptimize(points.data());
        benchmark::DoNotOptimize(poses.data());
    }
    seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
    state.counters["ms/step"] = seconds * 1000.0 / Steps;
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
}

void BulletSteps(benchmark::State& state) {
    BulletWorldSteps(state, true, bulletSeconds);
}

void BulletStepsOnly(benchmark::State& state) {
    BulletWorldSteps(state, false, bulletStepSeconds);
}

BENCHMARK(EngineSteps)->Iterations(Steps)->Unit(benchmark::kMillisecond);
BENCHMARK(BulletSteps)->Iterations(Steps)->Unit(benchmark::kMillisecond);
BENCHMARK(BulletStepsOnly)->Iterations(Steps)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    if (bulletStepSeconds > 0.0)
        std::printf("physics step, engine / Bullet stepping only: %.3f ms / %.3f ms = %.2f\n",
                    engineSeconds * 1000.0 / Steps, bulletStepSeconds * 1000.0 / Steps,
                    engineSeconds / bulletStepSeconds);
    if (bulletSeconds > 0.0)
        std::printf("physics step, engine / Bullet: %.3f ms / %.3f ms = %.2f (target <= 1.20)\n",
                    engineSeconds * 1000.0 / Steps, bulletSeconds * 1000.0 / Steps, engineSeconds / bulletSeconds);
    return 0;
}
