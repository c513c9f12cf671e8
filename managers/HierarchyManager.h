// The entity hierarchy questions of the current scene: the top-level UI entities (those with a
// UITransformComponent and no parent), rebuilt when play starts or stops and when a new scene
// is made, and the search for a descendant by its ObjectComponent name. Also holds the buffer
// the scripting call that finds entities by name collects its matches in.
// Depends on ecs/World.h, core/EventBus.h, events/SceneEvents.h and the two component types.
#pragma once

#include <string>
#include <vector>

#include "ecs/World.h"

namespace BK::Manager {

class HierarchyManager {
public:
    // Subscribes RebuildRoots to ScenePlayEvent, NewSceneEvent and SceneStopEvent.
    explicit HierarchyManager(BKCS::World* world);
    ~HierarchyManager();
    HierarchyManager(const HierarchyManager&) = delete;
    HierarchyManager& operator=(const HierarchyManager&) = delete;

    // roots = the live entities, in the world's list order, with a UITransformComponent and no parent.
    void RebuildRoots();

    // The first descendant of `entity`, depth first in pre-order, whose ObjectComponent name is
    // exactly `name`; NoEntity (-1) when there is none or `entity` is not alive. The entity
    // itself is never tested.
    Entity FindChildByName(Entity entity, const std::string& name) const;

    BKCS::World* world;
    std::vector<Entity> nameSearchResults;
    std::vector<Entity> roots;
};

}  // namespace BK::Manager
