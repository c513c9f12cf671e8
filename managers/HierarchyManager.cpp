// Root UI entities and the name search below an entity.
#include "managers/HierarchyManager.h"

#include "components/ObjectComponent.h"
#include "components/UITransformComponent.h"
#include "core/EventBus.h"
#include "events/SceneEvents.h"

namespace BK::Manager {

using Component::ObjectComponent;
using Component::UITransformComponent;

// Keeps a list of the parentless UI entities and searches below an entity for a name. The three
// scene events each rebuild the list from scratch; it stays empty until the first of them or a
// direct RebuildRoots call. The handlers capture this, so the destructor has to unsubscribe them.
// The name search walks the world's child lists directly and does not use the root list.
HierarchyManager::HierarchyManager(BKCS::World* worldArg) : world(worldArg) {
    nameSearchResults.reserve(128);
    roots.reserve(128);
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) {
        RebuildRoots();
        return false;
    });
    EventBus::Subscribe<NewSceneEvent>(this, [this](const NewSceneEvent*) {
        RebuildRoots();
        return false;
    });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) {
        RebuildRoots();
        return false;
    });
}

HierarchyManager::~HierarchyManager() {
    EventBus::Unsubscribe(this);
}

void HierarchyManager::RebuildRoots() {
    // Cleared before the guard, so without a world or the registered component the list ends up
    // empty rather than stale.
    roots.clear();
    if (!world || !world->Components().IsRegistered<UITransformComponent>())
        return;
    for (const Entity entity : world->LiveEntities()) {
        if (world->HasComponent<UITransformComponent>(entity) && world->Entities().GetParent(entity) == NoEntity)
            roots.push_back(entity);
    }
}

Entity HierarchyManager::FindChildByName(Entity entity, const std::string& name) const {
    if (!world || !world->IsAlive(entity) || !world->Components().IsRegistered<ObjectComponent>())
        return NoEntity;
    const BKCS::EntityManager& entities = world->Entities();
    if (!entities.HasChildren(entity))
        return NoEntity;

    // Pre-order with an explicit stack of (children list, next index); the visit count bounds
    // the walk even if the children tables were ever to hold a cycle.
    struct Level {
        const std::vector<Entity>* children;
        std::size_t next;
    };
    std::vector<Level> stack{{&entities.GetChildren(entity), 0}};
    std::size_t visited = 0;
    while (!stack.empty()) {
        Level& level = stack.back();
        if (level.next == level.children->size()) {
            stack.pop_back();
            continue;
        }
        // The index moves on before any descent, so the walk resumes at the next sibling once the
        // child's level is popped.
        const Entity child = (*level.children)[level.next++];
        if (++visited > MaxEntities)
            break;
        const auto [object, found] = world->TryGetComponent<ObjectComponent>(child);
        if (found && object->name == name)
            return child;
        // The push may reallocate the stack and leave level dangling, so level must not be used
        // after it.
        if (entities.HasChildren(child))
            stack.push_back({&entities.GetChildren(child), 0});
    }
    return NoEntity;
}

}  // namespace BK::Manager
