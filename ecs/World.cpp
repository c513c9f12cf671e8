// Entity life cycle, duplication and membership of the world.
#include "ecs/World.h"

#include "platform/Log.h"

namespace BKCS {

// Takes entities from creation to destruction and keeps the live list, the per-id signature words,
// the component arrays and the systems' member sets in step. Operations that add, copy or enable
// components settle the arrays and words first and inform the system manager last, so a system
// gains a member only once its components are in place. Deferred destruction gathers ids in a
// queue, which is later drained through the same path as immediate destruction.
World::World()
    : entityManager(std::make_unique<EntityManager>()),
      systemManager(std::make_unique<SystemManager>()),
      tagRegistry(std::make_unique<TagRegistry>()) {}

World::~World() {
    // Tags, systems, then (as members, in reverse order) components and entities.
    tagRegistry.reset();
    systemManager.reset();
}

void World::ReportNotAlive(Entity entity, const char* operation) {
    if (InRange(entity))
        Platform::Log(Platform::LogLevel::Error, "%s: entity %llu is not alive.\n", operation, entity);
    else
        Platform::Log(Platform::LogLevel::Error, "%s: entity id %llu is out of range (0 to %zu).\n", operation, entity,
                      MaxEntities - 1);
}

Entity World::CreateEntity() {
    const Entity entity = entityManager->TakeId();
    if (entity == NoEntity) {
        Platform::Log(Platform::LogLevel::Error, "CreateEntity: all %zu entities are in use.\n", MaxEntities);
        return NoEntity;
    }
    liveEntities.push_back(entity);
    return entity;
}

void World::DestroyEntity(Entity entity) {
    if (!CheckAlive(entity, "DestroyEntity"))
        return;
    EntityManager& entities = *entityManager;
    if (entities.parents[entity] != NoEntity)
        entities.RemoveChild(entities.parents[entity], entity);
    if (entities.HasChildren(entity)) {
        // Walks a copy because each child's own DestroyEntity call unlinks it from this entity,
        // changing the list being read.
        const std::vector<Entity> children = entities.GetChildren(entity);
        for (Entity child : children)
            DestroyEntity(child);
    }
    // What calls out when released (the scripts' "OnDestroy") goes while the entity, its id and
    // its other components are still whole.
    ForEachArrayOf(entities.presentSignatures[entity] & componentManager.releasedFirst,
                   [entity](IComponentArray& array) { array.EntityDestroyed(entity); });
    // Both words are copied before the id is released because the later steps need them: the
    // present word picks the arrays to clear, the active word the member sets to leave.
    const Signature present = entities.presentSignatures[entity];
    const Signature active = entities.activeSignatures[entity];
    entities.ReleaseId(entity);
    ForEachArrayOf(present, [entity](IComponentArray& array) { array.EntityDestroyed(entity); });
    systemManager->EntityDestroyed(entity, active);
    liveEntities.erase(entity);
    destructionQueue.erase(entity);
}

// Queues descendants too, so the whole branch shows up in the destruction queue at once. An id
// already queued is not added twice.
void World::QueueSubtree(Entity entity) {
    destructionQueue.insert(entity);
    if (!entityManager->HasChildren(entity))
        return;
    for (Entity child : entityManager->GetChildren(entity))
        QueueSubtree(child);
}

void World::QueueDestroy(Entity entity) {
    if (CheckAlive(entity, "QueueDestroy"))
        QueueSubtree(entity);
}

void World::DestroyQueuedEntities() {
    // Takes the front afresh each time, since destroying one entity also removes its descendants
    // from the queue. With 3, 7 and 9 queued and 7 a child of 3, the first pass removes 7 and 3,
    // the second 9. A dead id is erased directly, or the loop would never end.
    while (!destructionQueue.empty()) {
        const Entity entity = destructionQueue.front();
        if (IsAlive(entity))
            DestroyEntity(entity);
        else
            destructionQueue.erase(entity);
    }
}

void World::DestroyAllEntities() {
    DestroyQueuedEntities();
    // Without a component whose removal has effects, destroying the entities one by one ends in
    // the tables the resets below leave, so only the ids are released.
    bool silent = true;
    for (Entity entity : liveEntities) {
        // Disabled components count too, as the present word is tested. Present bits 0110 with a
        // silent mask of 0010 leave 0100, so this entity forces the one-by-one path.
        if ((entityManager->presentSignatures[entity] & ~componentManager.removedSilently).any()) {
            silent = false;
            break;
        }
    }
    if (silent) {
        for (Entity entity : liveEntities)
            entityManager->ReleaseId(entity);
        // The emptied list makes the loop below a no-op on the silent path.
        liveEntities.clear();
    }
    // Newest first, reading the tail again each time because a destroyed entity takes its
    // descendants out of the list with it.
    while (!liveEntities.empty())
        DestroyEntity(liveEntities.back());
    liveEntities.clear();
    destructionQueue.clear();
    entityManager->Reset();
    for (auto& array : componentManager.componentArrays)
        array->Clear();
    // On the silent path nothing has yet taken the entities out of the member sets, so they are
    // emptied here.
    systemManager->ClearMemberSets();
}

// Copies one entity without its children or its parent link. Both words are carried over, so a
// component disabled on the source is copied but stays disabled.
Entity World::DuplicateEntity(Entity source) {
    if (!CheckAlive(source, "DuplicateEntity"))
        return NoEntity;
    const Entity copy = CreateEntity();
    if (copy == NoEntity)
        return NoEntity;
    EntityManager& entities = *entityManager;
    const Signature present = entities.presentSignatures[source];
    ForEachArrayOf(present, [source, copy](IComponentArray& array) { array.CopyComponent(source, copy); });
    entities.presentSignatures[copy] = present;
    entities.activeSignatures[copy] = entities.activeSignatures[source];
    entities.tags[copy] = entities.tags[source];
    entities.SetActive(copy, entities.IsActive(source), true);
    systemManager->EntitySignatureChanged(copy, entities.activeSignatures[copy]);
    return copy;
}

Entity World::DuplicateChildren(Entity source, Entity newParent) {
    if (!IsAlive(source) || !IsAlive(newParent))
        return newParent;
    // A snapshot, because newParent may be source itself: the copies linked below would then join
    // the list being walked and be duplicated in turn.
    const std::vector<Entity> children = entityManager->GetChildren(source);
    for (Entity child : children) {
        const Entity copy = DuplicateEntity(child);
        // Ids have run out. Copies made so far stay linked, and the return value does not tell a
        // partial result from a full one.
        if (copy == NoEntity)
            break;
        entityManager->SetParent(newParent, copy);
        if (entityManager->HasChildren(child))
            DuplicateChildren(child, copy);
    }
    return newParent;
}

void World::SetEntityActive(Entity entity, bool active, bool recursive) {
    if (CheckAlive(entity, "SetEntityActive"))
        entityManager->SetActive(entity, active, recursive);
}

bool World::CreateEntitiesWithIds(std::span<const Entity> ids) {
    if (!liveEntities.empty()) {
        Platform::Log(Platform::LogLevel::Error, "CreateEntitiesWithIds: %zu entities are alive; nothing created.\n",
                      liveEntities.size());
        return false;
    }
    // Marks first and changes nothing until every id has passed the range check. The marks also
    // merge duplicates and sort: ids 7, 2, 7 give the live list 2, 7.
    std::array<bool, MaxEntities> marked{};
    for (Entity id : ids) {
        if (!InRange(id)) {
            Platform::Log(Platform::LogLevel::Error,
                          "CreateEntitiesWithIds: entity id %llu is out of range (0 to %zu); nothing created.\n", id,
                          MaxEntities - 1);
            return false;
        }
        marked[id] = true;
    }
    entityManager->TakeIds(marked);
    for (Entity id = 0; id < MaxEntities; ++id) {
        if (marked[id])
            liveEntities.push_back(id);
    }
    return true;
}

bool World::SetTag(Entity entity, const std::string& name) {
    if (!CheckAlive(entity, "SetTag"))
        return false;
    uint8_t index = TagRegistry::Untagged;
    if (!name.empty()) {
        index = tagRegistry->Find(name);
        // An Untagged result means the name is unknown, so it is registered and looked up again
        // for its new index. If Add fails, the index stays Untagged and the entity loses its
        // previous tag.
        if (index == TagRegistry::Untagged && tagRegistry->Add(name))
            index = tagRegistry->Find(name);
    }
    entityManager->tags[entity] = index;
    return name.empty() || index != TagRegistry::Untagged;
}

const std::string& World::GetTagName(Entity entity) const {
    // Static because the function returns a reference, which must outlive the call.
    static const std::string untagged;
    if (!InRange(entity))
        return untagged;
    const uint8_t index = entityManager->tags[entity];
    const auto& names = tagRegistry->Names();
    const auto found = names.find(index);
    return index != TagRegistry::Untagged && found != names.end() ? found->second : untagged;
}

bool World::AddComponentByName(Entity entity, std::string_view typeName, const rapidjson::Value& value) {
    if (!CheckAlive(entity, "AddComponentByName"))
        return false;
    // Found by name, not by offering the value to every array in turn.
    const std::size_t i = componentManager.IndexOfName(typeName);
    // The NoArray test must come first, as it guards the indexing. When Deserialize fails, the
    // signature words stay as they were.
    if (i == ComponentManager::NoArray || !componentManager.componentArrays[i]->Deserialize(entity, typeName, value))
        return false;
    const ComponentType type = componentManager.componentTypes[i];
    // The component starts enabled; SetActiveComponents can turn it off afterwards.
    entityManager->presentSignatures[entity].set(type);
    entityManager->activeSignatures[entity].set(type);
    systemManager->EntitySignatureChanged(entity, entityManager->activeSignatures[entity]);
    return true;
}

void World::SerializeComponents(Entity entity) const {
    if (IsAlive(entity))
        ForEachArrayOf(entityManager->presentSignatures[entity],
                       [entity](IComponentArray& array) { array.Serialize(entity); });
}

void World::SetActiveComponents(Entity entity, Signature word) {
    if (!CheckAlive(entity, "SetActiveComponents"))
        return;
    // With word 1101 and present 0111 the active word becomes 0101: the top bit has no component
    // and is dropped.
    entityManager->activeSignatures[entity] = word & entityManager->presentSignatures[entity];
    systemManager->EntitySignatureChanged(entity, entityManager->activeSignatures[entity]);
}

// Init must not register systems in the list being walked, since growing that vector invalidates
// the loop.
void World::InitSystems() {
    for (auto list : {SystemList::Input, SystemList::Gameplay, SystemList::Scene, SystemList::Frame}) {
        for (auto& system : systemManager->List(list))
            system->Init();
    }
}

void World::SceneLoaded() {
    for (auto list : {SystemList::Input, SystemList::Gameplay, SystemList::Scene, SystemList::Frame}) {
        for (auto& system : systemManager->List(list))
            system->SceneLoaded();
    }
}

// Runs in the same order as InitSystems, not in reverse.
void World::ExitSystems() {
    for (auto list : {SystemList::Input, SystemList::Gameplay, SystemList::Scene, SystemList::Frame}) {
        for (auto& system : systemManager->List(list))
            system->Exit();
    }
}

}  // namespace BKCS
