// The live entities in creation order, as a list linked through per-id tables: appending,
// removing and membership tests take constant time and removal keeps the others' order.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "ecs/Entity.h"

namespace BKCS {

// Keeps a doubly linked list without allocating nodes: an id is its own index into the link
// tables, and NoEntity marks both ends. Adding and erasing update the links, the membership flags
// and the count together, and a walk follows the forward links from the head until it reaches
// NoEntity.
class LiveEntityList {
public:
    class Iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Entity;
        using difference_type = std::ptrdiff_t;
        using pointer = const Entity*;
        using reference = Entity;

        Iterator(const LiveEntityList* list, Entity at) : list_(list), at_(at) {}
        Entity operator*() const { return at_; }
        Iterator& operator++() {
            // Reads the link at the moment of the step. Erasing an entity leaves its own links
            // untouched, so a walk standing on it can still reach its old successor while that one
            // stays listed.
            at_ = list_->next_[at_];
            return *this;
        }
        bool operator==(const Iterator& other) const { return at_ == other.at_; }
        bool operator!=(const Iterator& other) const { return at_ != other.at_; }

    private:
        const LiveEntityList* list_;
        Entity at_;
    };

    LiveEntityList() {
        next_.fill(NoEntity);
        prev_.fill(NoEntity);
    }

    void push_back(Entity entity) {
        if (contains(entity))
            return;
        prev_[entity] = tail_;
        next_[entity] = NoEntity;
        if (tail_ != NoEntity)
            next_[tail_] = entity;
        else
            head_ = entity;
        tail_ = entity;
        inList_[entity] = true;
        ++size_;
    }

    bool erase(Entity entity) {
        if (!contains(entity))
            return false;
        // A missing neighbour means the entity is at that end, so head_ or tail_ is rewritten
        // instead. In the list 4, 9, 2, erasing 9 sets next_[4] to 2 and prev_[2] to 4.
        const Entity before = prev_[entity], after = next_[entity];
        (before != NoEntity ? next_[before] : head_) = after;
        (after != NoEntity ? prev_[after] : tail_) = before;
        inList_[entity] = false;
        --size_;
        return true;
    }

    bool contains(Entity entity) const { return InRange(entity) && inList_[entity]; }

    void clear() {
        // Each erase moves head_ on to the next entity, which ends the loop.
        while (head_ != NoEntity)
            erase(head_);
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Entity front() const { return head_; }
    Entity back() const { return tail_; }
    Iterator begin() const { return Iterator(this, head_); }
    Iterator end() const { return Iterator(this, NoEntity); }

private:
    std::array<Entity, MaxEntities> next_;
    std::array<Entity, MaxEntities> prev_;
    std::array<bool, MaxEntities> inList_{};
    Entity head_ = NoEntity;
    Entity tail_ = NoEntity;
    std::size_t size_ = 0;
};

}  // namespace BKCS
