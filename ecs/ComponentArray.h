// Packed store of one component type: the live components fill slots 0..size-1 of a fixed
// 5000-slot store, with flat tables from entity to slot and slot to entity. Removal swaps the
// last live component into the freed slot. Storage is allocated in pages as slots are first
// used, so a slot keeps its address while it stays live and unused types cost no memory.
#pragma once

#include <rapidjson/fwd.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "core/Assert.h"
#include "core/TypeName.h"
#include "ecs/BaseComponent.h"
#include "ecs/ComponentIO.h"
#include "ecs/Entity.h"

namespace BKCS {

class IComponentArray {
public:
    virtual void EntityDestroyed(Entity entity) = 0;
    virtual void CopyComponent(Entity from, Entity to) = 0;
    virtual void Serialize(Entity entity) = 0;
    // Reads value into a new component of the entity when typeName is this array's normalised name.
    virtual bool Deserialize(Entity entity, std::string_view typeName, const rapidjson::Value& value) = 0;
    virtual void Clear() = 0;
    virtual ~IComponentArray() = default;
};

template <class T>
class ComponentArray final : public IComponentArray {
    static constexpr bool OwnsResources = std::is_base_of_v<BaseComponent, T>;
    static constexpr uint32_t NoSlot = ~0u;

    // Power-of-two page of about 16 KiB, at least one component.
    static constexpr std::size_t PageSizeFor() {
        std::size_t size = 1;
        while (size < 256 && size * 2 * sizeof(T) <= 16384)
            size *= 2;
        return size;
    }

public:
    static constexpr std::size_t PageSize = PageSizeFor();
    static constexpr std::size_t PageCount = (MaxEntities + PageSize - 1) / PageSize;

    ComponentArray() : normalisedName_(NormaliseTypeName(BK::TypeName<T>())) { entityToIndex_.fill(NoSlot); }

    bool Insert(Entity entity, const T& component) {
        if (!CanInsert(entity))
            return false;
        T& slot = Claim(entity);
        slot = component;
        Attach(slot, entity);
        return true;
    }

    void Remove(Entity entity) {
        if (!Has(entity))
            return;
        const std::size_t index = entityToIndex_[entity];
        if constexpr (OwnsResources) {
            T& removed = Slot(index);
            removed.Release();  // runs before anything of the array changes
            removed.owner = NoEntity;
        }
        // Types whose removal gives something back (board instances) do it here, also when the
        // removed component is the last one and nothing is swapped.
        if constexpr (requires(T & component) { component.OnRemove(); })
            Slot(index).OnRemove();
        const std::size_t last = size_ - 1;
        if (index != last)
            std::swap(Slot(index), Slot(last));
        const Entity moved = indexToEntity_[last];
        entityToIndex_[moved] = static_cast<uint32_t>(index);
        indexToEntity_[index] = moved;
        entityToIndex_[entity] = NoSlot;
        indexToEntity_[last] = NoEntity;
        --size_;
    }

    // The component and true, or null and false.
    std::pair<T*, bool> Get(Entity entity) {
        if (!Has(entity))
            return {nullptr, false};
        return {&Slot(entityToIndex_[entity]), true};
    }

    // The entity's component. Ids can come from scripts, boards and files, so an entity without
    // one gets a report and a default component that stands in for this call only, in every
    // build type; nothing is stored.
    T& GetUnchecked(Entity entity) {
        if (!Has(entity)) [[unlikely]]
            return StandIn(entity);
        const std::size_t index = entityToIndex_[entity];
        return pages_[index / PageSize][index % PageSize];  // a live slot's page exists
    }

    bool Has(Entity entity) const { return InRange(entity) && entityToIndex_[entity] != NoSlot; }
    std::size_t Size() const { return size_; }
    std::size_t SlotOf(Entity entity) const { return Has(entity) ? entityToIndex_[entity] : NoSlot; }
    Entity EntityAt(std::size_t index) const { return index < size_ ? indexToEntity_[index] : NoEntity; }
    const std::string& NormalisedName() const { return normalisedName_; }

    void EntityDestroyed(Entity entity) override {
        if (Has(entity))
            Remove(entity);
    }

    void CopyComponent(Entity from, Entity to) override {
        auto [component, found] = Get(from);
        if (found)
            Insert(to, *component);
    }

    void Serialize(Entity entity) override {
        auto [component, found] = Get(entity);
        if (!found)
            return;
        if (auto write = GetComponentIO().serialize)
            write(normalisedName_, component);
    }

    bool Deserialize(Entity entity, std::string_view typeName, const rapidjson::Value& value) override {
        if (typeName != normalisedName_)
            return false;
        ReadAndInsert(entity, value);
        return true;
    }

    void Clear() override {
        if constexpr (OwnsResources) {
            // Pages never allocated hold only default components, which own nothing.
            for (auto& page : pages_) {
                if (!page)
                    continue;
                for (std::size_t i = 0; i < PageSize; ++i)
                    page[i].Release();
            }
        }
        for (std::size_t i = 0; i < size_; ++i) {
            entityToIndex_[indexToEntity_[i]] = NoSlot;
            indexToEntity_[i] = NoEntity;
        }
        size_ = 0;
    }

    // The array lookups of a type that was never registered get: it stays empty.
    static ComponentArray& Unregistered() {
        static ComponentArray array(RefusesInserts{});
        return array;
    }

private:
    struct RefusesInserts {};
    explicit ComponentArray(RefusesInserts) : ComponentArray() { refusesInserts_ = true; }

    bool CanInsert(Entity entity) const {
        return InRange(entity) && !Has(entity) && size_ < MaxEntities && !refusesInserts_;
    }

    [[gnu::noinline, gnu::cold]] T& StandIn(Entity entity) {
        std::printf("GetComponent: entity %llu has no %s; a default one stands in and nothing is kept.\n",
                    static_cast<unsigned long long>(entity), BK::TypeName<T>());
        if (!standIn_) {
            standIn_ = std::make_unique<T>();
        } else {
            if constexpr (OwnsResources)
                standIn_->Release();
            *standIn_ = T();
        }
        return *standIn_;
    }

    // Out of line, so the name test that every other array of a load fails stays short.
    [[gnu::noinline]] void ReadAndInsert(Entity entity, const rapidjson::Value& value) {
        T component;
        if (auto read = GetComponentIO().deserialize)
            read(normalisedName_, value, &component);
        if (!CanInsert(entity)) {
            if constexpr (OwnsResources)
                component.Release();
            return;
        }
        T& slot = Claim(entity);
        slot = std::move(component);
        Attach(slot, entity);
    }

    T& Claim(Entity entity) {
        const std::size_t index = size_;
        entityToIndex_[entity] = static_cast<uint32_t>(index);
        indexToEntity_[index] = entity;
        return Slot(index);
    }

    void Attach(T& slot, Entity entity) {
        if constexpr (OwnsResources) {
            slot.owner = entity;
            slot.OnInsert();
        }
        ++size_;
    }

    T& Slot(std::size_t index) {
        auto& page = pages_[index / PageSize];
        if (!page) [[unlikely]]
            page = std::make_unique<T[]>(PageSize);
        return page[index % PageSize];
    }

    std::array<std::unique_ptr<T[]>, PageCount> pages_;
    std::array<uint32_t, MaxEntities> entityToIndex_;
    std::array<Entity, MaxEntities> indexToEntity_{};
    std::size_t size_ = 0;
    std::string normalisedName_;
    std::unique_ptr<T> standIn_;   // made on the first call for a missing component
    bool refusesInserts_ = false;  // the array of a type that was never registered
};

}  // namespace BKCS
