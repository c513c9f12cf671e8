// Base of every system: its member entities (ascending ids) and the world that owns it.
// A system class names the list it runs in with `static constexpr BKCS::SystemList List`.
#pragma once

#include "ecs/EntitySet.h"

namespace BKCS {

class World;

enum class SystemList {
    Input,     // every fixed step
    Gameplay,  // every fixed step; a zero step in the editor while stopped or paused
    Scene,     // every fixed step, also while stopped
    Frame,     // once per frame
};

class System {
public:
    virtual ~System() = default;
    virtual void Init() = 0;
    virtual void Update(float deltaTime) = 0;
    virtual void Exit() = 0;
    // After a scene has replaced the world's entities, before anything draws.
    virtual void SceneLoaded() {}

    EntitySet mEntities;
    World* mWorld = nullptr;
};

}  // namespace BKCS
