// Small component and system types for the core tests.
#pragma once

#include <string>
#include <vector>

#include "core/TypeName.h"
#include "ecs/BaseComponent.h"
#include "ecs/System.h"
#include "ecs/World.h"

namespace TestTypes {

// Supplies plain data components, a component that counts its inserts and releases, and systems
// that leave a trace of their calls. Init and Exit append to one process-wide log, while each
// system keeps the deltas given to Update for itself. The log and the counters carry over from
// test to test until somebody resets them.
struct Position {
    float x = 0, y = 0, z = 0;
};
struct Velocity {
    float x = 1, y = 2, z = 3;
};
struct Tagged {
    int value = 7;
};

// Owns an "outside resource": counts releases and inserts process-wide.
struct Resource : BKCS::BaseComponent {
    // Static, so the counts span all instances and outlive the components themselves.
    static inline int releases = 0;
    static inline int inserts = 0;
    int handle = 0;
    void OnInsert() override { ++inserts; }
    void Release() override {
        // Handle 0 means nothing is held. Zeroing it below makes a second Release on the same
        // instance count nothing.
        if (handle != 0)
            ++releases;
        handle = 0;
    }
};

// Records the order of Init/Update/Exit calls across systems.
inline std::vector<std::string>& CallLog() {
    static std::vector<std::string> log;
    return log;
}

template <BKCS::SystemList L, int N>
struct LoggingSystem : BKCS::System {
    static constexpr BKCS::SystemList List = L;
    std::vector<float> steps;
    void Init() override { CallLog().push_back("init" + std::to_string(N)); }
    void Update(float dt) override { steps.push_back(dt); }
    void Exit() override { CallLog().push_back("exit" + std::to_string(N)); }
};

using InputSys = LoggingSystem<BKCS::SystemList::Input, 0>;
using GameplaySys = LoggingSystem<BKCS::SystemList::Gameplay, 1>;
using SceneSys = LoggingSystem<BKCS::SystemList::Scene, 2>;
using FrameSys = LoggingSystem<BKCS::SystemList::Frame, 3>;
using GameplaySys2 = LoggingSystem<BKCS::SystemList::Gameplay, 4>;

// A world with Position (0), Velocity (1), Tagged (2) and Resource (3) registered.
inline void RegisterTestComponents(BKCS::World& world) {
    // Keep this order: the ids listed above follow from it.
    world.RegisterComponent<Position>();
    world.RegisterComponent<Velocity>();
    world.RegisterComponent<Tagged>();
    world.RegisterComponent<Resource>();
}

// SignatureOf({0, 2}) sets bits 0 and 2, which after RegisterTestComponents means Position and
// Tagged.
inline Signature SignatureOf(std::initializer_list<ComponentType> types) {
    Signature s;
    for (auto t : types)
        s.set(t);
    return s;
}

}  // namespace TestTypes

BK_TYPE_NAME(TestTypes::Position)
BK_TYPE_NAME(TestTypes::Velocity)
BK_TYPE_NAME(TestTypes::Tagged)
BK_TYPE_NAME(TestTypes::Resource)
BK_TYPE_NAME(TestTypes::InputSys)
BK_TYPE_NAME(TestTypes::GameplaySys)
BK_TYPE_NAME(TestTypes::SceneSys)
BK_TYPE_NAME(TestTypes::FrameSys)
BK_TYPE_NAME(TestTypes::GameplaySys2)
