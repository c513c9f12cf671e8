// Entity id bookkeeping and the tag registry.
#include "ecs/EntityManager.h"

#include <algorithm>

#include "core/Assert.h"
#include "platform/Log.h"

namespace BKCS {

namespace {
// GetChildren returns a reference, so an entity without a map entry gets this shared empty list
// instead of a temporary or a newly inserted entry.
const std::vector<Entity> noChildren;
}

EntityManager::EntityManager() {
    tags.fill(TagRegistry::Untagged);
    parents.fill(NoEntity);
    ResetFreeQueue();
}

// Ids go out as 0, 1, 2, ... afterwards, since TakeId reads from freeHead_ upwards.
void EntityManager::ResetFreeQueue() {
    for (std::size_t i = 0; i < MaxEntities; ++i)
        freeIds_[i] = i;
    freeHead_ = 0;
    freeCount_ = MaxEntities;
    taken_.fill(false);
}

// Rebuilds the queue from slot 0: with ids 0 and 2 marked it holds 1, 3, 4, ... and freeCount_ is
// 4998.
void EntityManager::TakeIds(const std::array<bool, MaxEntities>& marked) {
    BK_ASSERT(freeCount_ == MaxEntities, "TakeIds needs a table without live ids");
    freeHead_ = 0;
    freeCount_ = 0;
    for (Entity id = 0; id < MaxEntities; ++id) {
        taken_[id] = marked[id];
        activeFlags[id] = marked[id];
        if (!marked[id])
            freeIds_[freeCount_++] = id;
    }
}

void EntityManager::SetActive(Entity entity, bool active, bool recursive) {
    if (!InRange(entity))
        return;
    // Overwrites the flag; with recursive set, a descendant's own earlier state is lost.
    activeFlags[entity] = active;
    if (!recursive || !hasChildren[entity])
        return;
    // Copy: a child's own subtree is walked below, the list itself does not change here.
    for (Entity child : GetChildren(entity))
        SetActive(child, active, true);
}

const std::vector<Entity>& EntityManager::GetChildren(Entity entity) const {
    auto found = children.find(entity);
    return found == children.end() ? noChildren : found->second;
}

bool EntityManager::SetParent(Entity parent, Entity child) {
    // Ids from files and scripts: both must be alive, or nothing is linked.
    if (!IsTaken(parent) || !IsTaken(child))
        return false;
    // Refuses a self-link, an existing link and a direct swap of parent and child; deeper cycles
    // are handled below.
    if (parent == child || parents[child] == parent || parents[parent] == child)
        return false;
    if (parents[child] != NoEntity)
        RemoveChild(parents[child], child);
    // Linking under one's own descendant would close a loop and the recursive walks would never
    // end. With 1 -> 2 -> 3, SetParent(3, 1) finds branch 2 and detaches it from 1, giving 2 -> 3
    // -> 1.
    const Entity branch = FindChildOnPathTo(child, parent);
    if (branch != NoEntity)
        RemoveChild(child, branch);  // the branch holding the new parent becomes a root
    // parents, children and hasChildren record the same link and must change together.
    parents[child] = parent;
    children[parent].push_back(child);
    hasChildren[parent] = true;
    // The whole moved subtree takes over the new parent's active flag; RemoveChild leaves flags as
    // they are.
    SetActive(child, activeFlags[parent], true);
    return true;
}

bool EntityManager::RemoveChild(Entity parent, Entity child) {
    if (!InRange(parent) || !InRange(child))
        return false;
    if (!hasChildren[parent] || parents[child] != parent || parent == child || parents[parent] == child)
        return false;
    parents[child] = NoEntity;
    auto entry = children.find(parent);
    if (entry != children.end()) {
        auto& list = entry->second;
        auto position = std::find(list.begin(), list.end(), child);
        if (position != list.end())
            list.erase(position);
        // An emptied list is dropped so that hasChildren can be derived from the entry's
        // existence; entry is invalid after the erase, hence the second find.
        if (list.empty())
            children.erase(entry);
    }
    if (children.find(parent) == children.end())
        hasChildren[parent] = false;
    return true;
}

// Depth-first search that yields the direct child of ancestor whose subtree holds descendant, not
// descendant itself.
Entity EntityManager::FindChildOnPathTo(Entity ancestor, Entity descendant) const {
    if (!HasChildren(ancestor))
        return NoEntity;
    for (Entity child : GetChildren(ancestor)) {
        if (child == descendant || (HasChildren(child) && FindChildOnPathTo(child, descendant) != NoEntity))
            return child;
    }
    return NoEntity;
}

void EntityManager::Reset() {
    activeFlags.fill(false);
    hasChildren.fill(false);
    parents.fill(NoEntity);
    children.clear();
    ResetFreeQueue();
}

// Scans by name, as the map is keyed by index; Untagged doubles as "not found", which Add relies
// on.
uint8_t TagRegistry::Find(const std::string& name) const {
    for (const auto& [index, tagName] : names_) {
        if (tagName == name)
            return index;
    }
    return Untagged;
}

bool TagRegistry::Add(const std::string& name) {
    if (Find(name) != Untagged)
        return false;
    // Stops after index 254, before the 8-bit counter could wrap to 0 and overwrite the first tag.
    if (nextIndex_ == Untagged) {
        Platform::Log(Platform::LogLevel::Error, "Tag \"%s\" not added: all 255 tags are in use.\n", name.c_str());
        return false;
    }
    names_[nextIndex_] = name;
    ++nextIndex_;
    return true;
}

// Not const because operator[] may insert; map nodes don't move, so the reference survives later
// additions.
const std::string& TagRegistry::NameOf(uint8_t index) {
    return names_[index];
}

}  // namespace BKCS
