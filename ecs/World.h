// The entity-component-system facade: creates, parents, duplicates and destroys entities, adds,
// removes, enables and looks up their components, keeps every system's member set in step with
// the entities' active signature words, and gives access to the systems.
//
// Ids from outside (files, scripts, boards) are checked: an id outside 0..4999 or not alive is
// refused with a message, so no table is overrun and no id is released twice.
#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "ecs/ComponentManager.h"
#include "ecs/EntityManager.h"
#include "ecs/EntitySet.h"
#include "ecs/LiveEntityList.h"
#include "ecs/SystemManager.h"

namespace BKCS {

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // Entities --------------------------------------------------------------------------
    // A new active entity without components; NoEntity (with a message) when 5000 are alive.
    Entity CreateEntity();
    void DestroyEntity(Entity entity);
    void QueueDestroy(Entity entity);
    void DestroyQueuedEntities();
    void DestroyAllEntities();
    Entity DuplicateEntity(Entity source);
    Entity DuplicateChildren(Entity source, Entity newParent);
    void SetEntityActive(Entity entity, bool active);
    bool IsAlive(Entity entity) const { return liveEntities.contains(entity); }

    // Components ------------------------------------------------------------------------
    template <class T>
    ComponentType GetComponentType() const {
        return componentManager->GetComponentType<T>();
    }

    template <class T>
    bool AddComponent(Entity entity, const T& component = T()) {
        if (!CheckAlive(entity, "AddComponent"))
            return false;
        if (!componentManager->ArrayOf<T>().Insert(entity, component))
            return false;
        const ComponentType type = GetComponentType<T>();
        entityManager->presentSignatures[entity].set(type);
        entityManager->activeSignatures[entity].set(type);
        systemManager->EntitySignatureChanged(entity, entityManager->activeSignatures[entity]);
        return true;
    }

    template <class T>
    void RemoveComponent(Entity entity) {
        auto& array = componentManager->ArrayOf<T>();
        if (!array.Has(entity))
            return;
        array.Remove(entity);
        const ComponentType type = GetComponentType<T>();
        entityManager->presentSignatures[entity].reset(type);
        entityManager->activeSignatures[entity].reset(type);
        systemManager->EntitySignatureChanged(entity, entityManager->activeSignatures[entity]);
    }

    template <class T>
    void SetComponentActive(Entity entity, bool active) {
        if (!componentManager->ArrayOf<T>().Has(entity))
            return;
        entityManager->activeSignatures[entity].set(GetComponentType<T>(), active);
        systemManager->EntitySignatureChanged(entity, entityManager->activeSignatures[entity]);
    }

    template <class T>
    bool IsComponentActive(Entity entity) const {
        return InRange(entity) && entityManager->activeSignatures[entity].test(GetComponentType<T>());
    }

    template <class T>
    std::pair<T*, bool> TryGetComponent(Entity entity) {
        return componentManager->ArrayOf<T>().Get(entity);
    }

    // The entity's component; the entity must have one (systems ask for their members).
    template <class T>
    T& GetComponent(Entity entity) {
        return componentManager->ArrayOf<T>().GetUnchecked(entity);
    }

    template <class T>
    bool HasComponent(Entity entity) const {
        return componentManager->ArrayOf<T>().Has(entity);
    }

    template <class T>
    void RegisterComponent() {
        componentManager->RegisterComponent<T>();
    }

    // Offers the serializer's current value to every array; the one whose type is typeName reads it.
    bool AddComponentByName(Entity entity, const std::string& typeName);

    // Systems ---------------------------------------------------------------------------
    template <class S>
    std::shared_ptr<S> RegisterSystem() {
        auto system = systemManager->RegisterSystem<S>();
        system->mWorld = this;
        return system;
    }

    template <class S>
    void SetSystemSignature(Signature signature) {
        systemManager->SetSignature<S>(signature);
    }

    template <class S>
    std::shared_ptr<S> GetSystem() const {
        return systemManager->GetSystem<S>();
    }

    void InitSystems();
    void ExitSystems();
    // Tells every system, list by list, that a scene has replaced the entities.
    void SceneLoaded();

    // Recomputes the entity's membership from its active word (after a direct write of the word).
    void RefreshMembership(Entity entity);

    // Members, read directly by the scene files, the editor and the scripting calls.
    LiveEntityList liveEntities;
    EntitySet destructionQueue;
    std::unique_ptr<EntityManager> entityManager;
    std::unique_ptr<ComponentManager> componentManager;
    std::unique_ptr<SystemManager> systemManager;
    std::unique_ptr<TagRegistry> tagRegistry;

private:
    bool CheckAlive(Entity entity, const char* operation) const {
        if (IsAlive(entity)) [[likely]]
            return true;
        ReportNotAlive(entity, operation);
        return false;
    }
    static void ReportNotAlive(Entity entity, const char* operation);

    // Visits the arrays of the component types in a present word: only they can hold the
    // entity's components.
    template <class F>
    void ForEachArrayOf(Signature present, F&& visit) {
        for (uint32_t bits = static_cast<uint32_t>(present.to_ulong()); bits; bits &= bits - 1) {
            if (IComponentArray* array = componentManager->ArrayById(static_cast<ComponentType>(__builtin_ctz(bits))))
                visit(*array);
        }
    }
    void QueueSubtree(Entity entity);
};

}  // namespace BKCS
