// The entity-component-system facade: creates, parents, duplicates and destroys entities, adds,
// removes, enables and looks up their components, keeps every system's member set in step with
// the entities' active signature words, and gives access to the systems. The managers are its
// own: other code reads them through const accessors and changes them only through the
// operations here, each of which keeps the tables, arrays and member sets in step.
//
// Ids from outside (files, scripts, boards) are checked: an id outside 0..4999 or not alive is
// refused with a message, so no table is overrun and no id is released twice.
//
// Systems walk their members' components through a view (ecs/ComponentView.h).
//
// Sections: entities, hierarchy and tags, components, systems, read access.
#pragma once

#include <rapidjson/fwd.h>

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "ecs/ComponentManager.h"
#include "ecs/ComponentView.h"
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
    // Sets the active flag of the entity and, when recursive, of its whole subtree.
    void SetEntityActive(Entity entity, bool active, bool recursive = true);
    bool IsAlive(Entity entity) const { return liveEntities.contains(entity); }
    // Makes exactly the given ids alive in a world without entities, as a loaded scene keeps its
    // stored ids: they are created in ascending order (the live list then runs in ascending id
    // order) and the free queue holds the other ids in ascending order. False with a message,
    // nothing changed, when entities are alive or an id is out of range.
    bool CreateEntitiesWithIds(std::span<const Entity> ids);

    // Hierarchy and tags ----------------------------------------------------------------
    // Links child under parent (both alive); a link that would close a cycle detaches the
    // branch holding the new parent first. The child takes the parent's active flag.
    bool SetParent(Entity parent, Entity child) { return entityManager->SetParent(parent, child); }
    bool RemoveChild(Entity parent, Entity child) { return entityManager->RemoveChild(parent, child); }

    // Registers a tag name under the next index; false when it exists or no index is left.
    bool AddTag(const std::string& name) { return tagRegistry->Add(name); }
    // Tags the entity with the name, registering a name not yet known; "" untags it. False when
    // the entity is not alive or a new name finds no free index (the entity is then untagged).
    bool SetTag(Entity entity, const std::string& name);
    // The entity's tag name; "" for an untagged entity or an index without a name (nothing is
    // registered by asking).
    const std::string& GetTagName(Entity entity) const;

    // Components ------------------------------------------------------------------------
    template <class T>
    ComponentType GetComponentType() const {
        return componentManager.GetComponentType<T>();
    }

    template <class T>
    bool AddComponent(Entity entity, const T& component = T()) {
        if (!CheckAlive(entity, "AddComponent"))
            return false;
        if (!componentManager.ArrayOf<T>().Insert(entity, component))
            return false;
        const ComponentType type = GetComponentType<T>();
        entityManager->presentSignatures[entity].set(type);
        entityManager->activeSignatures[entity].set(type);
        systemManager->EntitySignatureChanged(entity, entityManager->activeSignatures[entity]);
        return true;
    }

    template <class T>
    void RemoveComponent(Entity entity) {
        auto& array = componentManager.ArrayOf<T>();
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
        if (!componentManager.ArrayOf<T>().Has(entity))
            return;
        entityManager->activeSignatures[entity].set(GetComponentType<T>(), active);
        systemManager->EntitySignatureChanged(entity, entityManager->activeSignatures[entity]);
    }

    template <class T>
    bool IsComponentActive(Entity entity) const {
        return InRange(entity) && componentManager.IsRegistered<T>() &&
               entityManager->activeSignatures[entity].test(GetComponentType<T>());
    }

    // Lookups read the type's component table straight; only a miss asks the array, which reports
    // a type that was never registered (and, for GetComponent, a missing component).
    template <class T>
    std::pair<T*, bool> TryGetComponent(Entity entity) {
        const ComponentTable& table = componentManager.TableOf<T>();
        if (T* component = table.Find<T>(entity)) [[likely]]
            return {component, true};
        if (!table.registered) [[unlikely]]
            return componentManager.ArrayOf<T>().Get(entity);
        return {nullptr, false};
    }

    // The entity's component; the entity must have one (systems ask for their members).
    template <class T>
    T& GetComponent(Entity entity) {
        if (T* component = componentManager.TableOf<T>().template Find<T>(entity)) [[likely]]
            return *component;
        return MissingComponent<T>(entity);
    }

    template <class T>
    bool HasComponent(Entity entity) const {
        const ComponentTable& table = componentManager.TableOf<T>();
        if (table.Find<T>(entity)) [[likely]]
            return true;
        if (!table.registered) [[unlikely]]
            return componentManager.ArrayOf<T>().Has(entity);
        return false;
    }

    // The members of a set that have every one of the types, for a system to walk in its update
    // (ecs/ComponentView.h).
    template <class... C>
    ComponentView<C...> View(const EntitySet& members) {
        return ComponentView<C...>(members, componentManager.FindArray<C>()...);
    }

    // T's component by id, with the table read once (ids of parents, children and the like).
    template <class T>
    ComponentLookup<T> Lookup() {
        return ComponentLookup<T>(componentManager.TableOf<T>());
    }

    template <class T>
    void RegisterComponent() {
        componentManager.RegisterComponent<T>();
    }

    // Offers the component's JSON value to every array; the one whose type is typeName reads it.
    bool AddComponentByName(Entity entity, std::string_view typeName, const rapidjson::Value& value);
    // Writes each component of the entity into the serializer's current object, in registration order.
    void SerializeComponents(Entity entity) const;
    // Enables exactly the entity's components whose bits are set in word (a bit without its
    // component is dropped, so no system reaches a missing component) and updates membership.
    void SetActiveComponents(Entity entity, Signature word);

    // Systems ---------------------------------------------------------------------------
    template <class S>
    std::shared_ptr<S> RegisterSystem() {
        auto system = systemManager->RegisterSystem<S>();
        system->mWorld = this;
        return system;
    }

    // Registers the system with the signature of the listed component types (none: every entity
    // qualifies, as for the input system).
    template <class S, class... C>
    std::shared_ptr<S> AddSystem() {
        auto system = RegisterSystem<S>();
        if constexpr (sizeof...(C) > 0) {
            Signature signature;
            (signature.set(GetComponentType<C>()), ...);
            SetSystemSignature<S>(signature);
        }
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

    // Stores the time the index-th system of the list took in its last update.
    void RecordSystemTime(SystemList list, std::size_t index, float seconds) {
        auto& timings = systemManager->Timings(list);
        if (index < timings.size())
            timings[index].seconds = seconds;
    }

    // Read access -----------------------------------------------------------------------
    // Per-id tables: signature words, tags, parents and children, active flags, free ids.
    const EntityManager& Entities() const { return *entityManager; }
    // The live entities in creation order.
    const LiveEntityList& LiveEntities() const { return liveEntities; }
    const EntitySet& DestructionQueue() const { return destructionQueue; }
    const ComponentManager& Components() const { return componentManager; }
    const SystemManager& Systems() const { return *systemManager; }
    const TagRegistry& Tags() const { return *tagRegistry; }

private:
    // Tests that hand the systems tables no operation here can produce (cycles) write them through it.
    friend struct WorldTestAccess;

    bool CheckAlive(Entity entity, const char* operation) const {
        if (IsAlive(entity)) [[likely]]
            return true;
        ReportNotAlive(entity, operation);
        return false;
    }
    static void ReportNotAlive(Entity entity, const char* operation);

    template <class T>
    [[gnu::noinline, gnu::cold]] T& MissingComponent(Entity entity) {
        return componentManager.ArrayOf<T>().GetUnchecked(entity);
    }

    // Visits the arrays of the component types in a present word: only they can hold the
    // entity's components.
    template <class F>
    void ForEachArrayOf(Signature present, F&& visit) const {
        for (uint32_t bits = static_cast<uint32_t>(present.to_ulong()); bits; bits &= bits - 1) {
            if (IComponentArray* array = componentManager.ArrayById(static_cast<ComponentType>(__builtin_ctz(bits))))
                visit(*array);
        }
    }
    void QueueSubtree(Entity entity);

    LiveEntityList liveEntities;
    EntitySet destructionQueue;
    std::unique_ptr<EntityManager> entityManager;
    ComponentManager componentManager;  // held in place: lookups reach its slot tables in one step
    std::unique_ptr<SystemManager> systemManager;
    std::unique_ptr<TagRegistry> tagRegistry;
};

}  // namespace BKCS
