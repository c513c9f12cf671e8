// 1000 dynamic boxes thrown together into a pile, 600 fixed steps: milliseconds per step through
// the engine's physics system (push, step, write-back, matrices, events) beside the same boxes in
// a Bullet world of their own, with the same shapes and solver settings, stepped directly and read
// out into the same transforms (each moving body's pose, then its model and world matrices).
// Two comparisons: nobody listening to contacts, and one subscriber to the three collision events
// on the engine side against the same events made from Bullet's manifolds by hand (touch found,
// persists, lost, with each pair's points). The sides run in turn, round after round, in this one
// process, the first side alternating from round to round; the summary prints each comparison's
// ratio (min / median / max) against the goal. Option: `--rounds=N` (5 by default), for a loaded
// machine. Google Benchmark's own flags (a filter for one side under a profiler) pass through.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <unordered_map>
#include <vector>

#include "BenchReport.h"
#include "components/Components.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/PhysicsEvents.h"
#include "events/SceneEvents.h"
#include "gameplay/TransformSystems.h"
#include "physics/PhysicsSystem.h"

namespace {

using BK::Component::TransformComponent;

constexpr int Side = 10;  // 10 x 10 x 10 boxes
constexpr int Boxes = Side * Side * Side;
constexpr float Step = 1.0f / 60.0f;
constexpr int Steps = 600;
constexpr int DefaultRounds = 5;
constexpr double Goal = 1.05;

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

// What the one subscriber does with an event, on either side: counts it and its points.
struct Tally {
    size_t events = 0;
    size_t points = 0;
};

void EngineSteps(benchmark::State& state, bool listen) {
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
    for (int i = 0; i < Boxes; ++i) {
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
    Tally tally;
    auto count = [&tally](const auto* event) {
        ++tally.events;
        tally.points += event->contacts.size();
        return false;
    };
    if (listen) {
        Subscribe<OnCollisionEnter>(&tally, count);
        Subscribe<OnCollisionPersist>(&tally, count);
        Subscribe<OnCollisionExit>(&tally, count);
    }
    for (auto _ : state)
        physics->Update(Step);
    EventBus::Unsubscribe(&tally);
    state.counters["events/step"] = static_cast<double>(tally.events) / Steps;
    state.counters["points/step"] = static_cast<double>(tally.points) / Steps;
    SceneStopEvent stop;
    EventBus::Publish(stop);
    world.DestroyAllEntities();
    world.ExitSystems();
}

// A contact point as the engine's events carry it.
struct Point {
    btVector3 position, normal, impulse;
    btScalar separation;
};

struct BodyPair {
    const btCollisionObject* a;
    const btCollisionObject* b;
    bool operator==(const BodyPair& other) const { return a == other.a && b == other.b; }
};
struct BodyPairHash {
    size_t operator()(const BodyPair& pair) const {
        return std::hash<const void*>()(pair.a) * 31 + std::hash<const void*>()(pair.b);
    }
};

// The same boxes in a Bullet world of their own. Each step reads every moving body's pose into
// its transform and makes its matrices; with `listen`, it also turns the manifolds into touch
// found, persists and lost events, each with its pair's points, for one handler.
void BulletSteps(benchmark::State& state, bool listen) {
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
    std::vector<TransformComponent> transforms(Boxes);
    for (int i = 0; i < Boxes; ++i) {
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
        transforms[i].position = BK::Math::Vec3(position[0], position[1], position[2]);
    }
    Tally tally;
    auto handle = [&tally](const BodyPair&, const std::vector<Point>& points) {
        ++tally.events;
        tally.points += points.size();
    };
    std::unordered_map<BodyPair, uint64_t, BodyPairHash> touching;  // pair -> the step that last saw it
    uint64_t stamp = 0;
    std::vector<Point> points;
    for (auto _ : state) {
        world.stepSimulation(Step, 0);
        for (size_t i = 0; i < bodies.size(); ++i) {
            if (!bodies[i]->isActive())
                continue;
            const btTransform& pose = bodies[i]->getWorldTransform();
            const btQuaternion q = pose.getRotation();
            const btVector3& p = pose.getOrigin();
            TransformComponent& transform = transforms[i];
            transform.rotation = BK::Math::Quat(q.w(), q.x(), q.y(), q.z());
            transform.position = BK::Math::Vec3(p.x(), p.y(), p.z());
            const BK::Math::Mat3 rotation = glm::mat3_cast(transform.rotation);
            BK::Math::Mat4& m = transform.modelMatrix;
            m[0] = BK::Math::Vec4(rotation[0] * transform.scale.x, 0.0f);
            m[1] = BK::Math::Vec4(rotation[1] * transform.scale.y, 0.0f);
            m[2] = BK::Math::Vec4(rotation[2] * transform.scale.z, 0.0f);
            m[3] = BK::Math::Vec4(transform.position, 1.0f);
            transform.worldMatrix = m;
        }
        benchmark::DoNotOptimize(transforms.data());
        if (!listen)
            continue;
        ++stamp;
        for (int m = 0; m < dispatcher.getNumManifolds(); ++m) {
            const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(m);
            if (manifold->getNumContacts() == 0)
                continue;
            points.clear();
            for (int i = 0; i < manifold->getNumContacts(); ++i) {
                const btManifoldPoint& point = manifold->getContactPoint(i);
                points.push_back({(point.getPositionWorldOnA() + point.getPositionWorldOnB()) * btScalar(0.5),
                                  point.m_normalWorldOnB, point.m_normalWorldOnB * point.getAppliedImpulse(),
                                  point.getDistance()});
            }
            const BodyPair pair{manifold->getBody0(), manifold->getBody1()};
            uint64_t& seen = touching[pair];
            seen = stamp;  // found (first seen) or persists (seen last step): one event either way
            handle(pair, points);
        }
        points.clear();
        for (auto entry = touching.begin(); entry != touching.end();) {
            if (entry->second == stamp) {
                ++entry;
                continue;
            }
            handle(entry->first, points);  // lost
            entry = touching.erase(entry);
        }
    }
    state.counters["events/step"] = static_cast<double>(tally.events) / Steps;
    state.counters["points/step"] = static_cast<double>(tally.points) / Steps;
    for (auto& body : bodies)
        world.removeRigidBody(body.get());
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    int rounds = DefaultRounds;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--rounds=", 9) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else {
            std::fprintf(stderr, "Unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    for (const bool listen : {false, true}) {
        RegisterAlternating(
            listen ? "one_subscriber" : "no_subscriber", rounds,
            [listen](benchmark::State& state) { EngineSteps(state, listen); },
            [listen](benchmark::State& state) { BulletSteps(state, listen); },
            [](benchmark::internal::Benchmark* run, bool) { run->Iterations(Steps)->Unit(benchmark::kMillisecond); });
    }
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\nPhysics, %d boxes, %d steps, %d rounds (ms per step; peer: Bullet stepped directly, read out into "
        "the same transforms):",
        Boxes, Steps, rounds);
    PrintTable({CompareRow("physics 1000 boxes / Bullet", "ms", CollectRounds(reporter, "no_subscriber", rounds), Goal),
                CompareRow("physics 1000 boxes, contact subscriber / Bullet", "ms",
                           CollectRounds(reporter, "one_subscriber", rounds), Goal)});
    benchmark::Shutdown();
    return 0;
}
