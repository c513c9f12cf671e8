// Per-id bookkeeping of the 5000 entity ids: free-id queue (first in, first out), active flags,
// the two signature words, tags, parents and children. Knows nothing of components or systems.
#pragma once

#include <array>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "ecs/Entity.h"

namespace BKCS {

class EntityManager {
public:
    EntityManager();

    // Takes the id at the front of the free queue and sets its active flag; NoEntity when all
    // 5000 ids are alive (nothing changes then).
    Entity TakeId() {
        if (freeCount_ == 0)
            return NoEntity;
        const Entity entity = freeIds_[freeHead_];
        if (++freeHead_ == MaxEntities)
            freeHead_ = 0;
        --freeCount_;
        taken_[entity] = true;
        activeFlags[entity] = true;
        return entity;
    }
    // Returns an alive id to the back of the queue and resets its tables; false for an id that
    // is not alive (nothing changes, so an id is never released twice).
    bool ReleaseId(Entity entity) {
        if (!IsTaken(entity))
            return false;
        std::size_t tail = freeHead_ + freeCount_;
        if (tail >= MaxEntities)
            tail -= MaxEntities;
        freeIds_[tail] = entity;
        ++freeCount_;
        taken_[entity] = false;
        presentSignatures[entity].reset();
        activeSignatures[entity].reset();
        tags[entity] = 255;
        activeFlags[entity] = false;
        return true;
    }
    // Takes exactly the marked ids (and sets their active flags) when no id is taken; the free
    // queue then holds the others in ascending order.
    void TakeIds(const std::array<bool, MaxEntities>& marked);
    bool IsTaken(Entity entity) const { return InRange(entity) && taken_[entity]; }
    std::size_t FreeCount() const { return freeCount_; }

    void SetActive(Entity entity, bool active, bool recursive);
    bool IsActive(Entity entity) const { return InRange(entity) && activeFlags[entity]; }

    bool SetParent(Entity parent, Entity child);
    bool RemoveChild(Entity parent, Entity child);
    Entity FindChildOnPathTo(Entity ancestor, Entity descendant) const;

    bool HasChildren(Entity entity) const { return InRange(entity) && hasChildren[entity]; }
    Entity GetParent(Entity entity) const { return InRange(entity) ? parents[entity] : NoEntity; }
    // The entity's children in link order; empty for an entity without children.
    const std::vector<Entity>& GetChildren(Entity entity) const;

    void Reset();

    // Tables, written by the world only and read through its const accessor.
    // Flags are byte tables: plain stores, no read-modify-write chains on shared words.
    std::array<bool, MaxEntities> activeFlags{};
    std::array<Signature, MaxEntities> presentSignatures{};
    std::array<Signature, MaxEntities> activeSignatures{};
    std::array<uint8_t, MaxEntities> tags;
    std::array<Entity, MaxEntities> parents;
    std::array<bool, MaxEntities> hasChildren{};
    std::unordered_map<Entity, std::vector<Entity>> children;

private:
    void ResetFreeQueue();

    // Free-id queue as a ring buffer over the fixed id range.
    std::array<Entity, MaxEntities> freeIds_;
    std::size_t freeHead_ = 0;
    std::size_t freeCount_ = 0;
    std::array<bool, MaxEntities> taken_{};
};

// Tag index (8-bit) to tag name; 255 means untagged and has no registered name.
class TagRegistry {
public:
    static constexpr uint8_t Untagged = 255;

    uint8_t Find(const std::string& name) const;
    // Registers a new name under the next index; false when the name exists or the 255 indices
    // are used up (255 itself is never handed out).
    bool Add(const std::string& name);
    // The name under index; an index without a name gets (and keeps) the empty name.
    const std::string& NameOf(uint8_t index);

    const std::map<uint8_t, std::string>& Names() const { return names_; }
    uint8_t NextIndex() const { return nextIndex_; }

private:
    std::map<uint8_t, std::string> names_;
    uint8_t nextIndex_ = 0;
};

}  // namespace BKCS
