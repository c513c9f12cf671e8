// Packed store of one component type: the live components fill slots 0..size-1 of a fixed
// 5000-slot store, with flat tables from entity to slot and slot to entity. Removal swaps the
// last live component into the freed slot. The store is one block of 5000 slots, reserved when
// the first component arrives and constructed a page at a time as slots are first used, so a
// slot keeps its address while it stays live, unused types cost no memory and slots never
// reached are never touched. Lookups read a table from entity to component, laid out alike for
// every type (ComponentTable), so the world reads it without going through the type's array.
#pragma once

#include <rapidjson/fwd.h>

#include <algorithm>
#include <array>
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
#include "platform/Log.h"

namespace BKCS {

// What a lookup of one component type reads: each id's component, null without one. Types never
// registered with a world share one without components.
struct ComponentTable {
    template <class T>
    T* Find(Entity entity) const {
        return InRange(entity) ? static_cast<T*>(component[entity]) : nullptr;
    }

    std::array<void*, MaxEntities> component{};
    bool registered = false;  // false: the shared table of the types a world does not know
};

// The table of every type a world does not know.
inline constexpr ComponentTable NoComponents{};

// One type's packed store as a view walks it: each id's component (null without one), the entity
// of each live slot, the slots and how many are live. A type a world does not know has none.
// A snapshot: it holds while no component of the type is added or removed.
template <class T>
struct PackedComponents {
    void* const* component = NoComponents.component.data();
    const uint32_t* entityAt = nullptr;
    T* slots = nullptr;
    std::size_t size = 0;
};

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
    static constexpr std::size_t NoSlot = ~0u;

    // Power-of-two page of about 16 KiB, at least one component.
    static constexpr std::size_t PageSizeFor() {
        std::size_t size = 1;
        while (size < 256 && size * 2 * sizeof(T) <= 16384)
            size *= 2;
        return size;
    }

public:
    // Slots are constructed this many at a time.
    static constexpr std::size_t PageSize = PageSizeFor();
    // Removing a component releases nothing and calls nothing: only the array's tables change.
    static constexpr bool RemovesSilently = !OwnsResources && !requires(T & component) { component.OnRemove(); };

    ComponentArray() : normalisedName_(NormaliseTypeName(BK::TypeName<T>())) { table_.registered = true; }
    ~ComponentArray() override {
        if (!storage_)
            return;
        for (std::size_t i = constructed_; i-- > 0;)
            storage_[i].~T();
        std::allocator<T>().deallocate(storage_, MaxEntities);
    }
    ComponentArray(const ComponentArray&) = delete;
    ComponentArray& operator=(const ComponentArray&) = delete;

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
        const std::size_t index = IndexOf(entity);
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
        const uint32_t moved = indexToEntity_[last];
        table_.component[moved] = storage_ + index;
        indexToEntity_[index] = moved;
        table_.component[entity] = nullptr;
        --size_;
    }

    // The component and true, or null and false.
    std::pair<T*, bool> Get(Entity entity) {
        T* component = table_.Find<T>(entity);
        return {component, component != nullptr};
    }

    // The entity's component. Ids can come from scripts, boards and files, so an entity without
    // one gets a report and a default component that stands in for this call only, in every
    // build type; nothing is stored.
    T& GetUnchecked(Entity entity) {
        T* component = table_.Find<T>(entity);
        if (!component) [[unlikely]]
            return StandIn(entity);
        return *component;
    }

    bool Has(Entity entity) const { return table_.Find<T>(entity) != nullptr; }
    std::size_t Size() const { return size_; }
    std::size_t SlotOf(Entity entity) const { return Has(entity) ? IndexOf(entity) : NoSlot; }
    Entity EntityAt(std::size_t index) const { return index < size_ ? indexToEntity_[index] : NoEntity; }
    const std::string& NormalisedName() const { return normalisedName_; }
    const ComponentTable& Table() const { return table_; }
    PackedComponents<T> Packed() { return {table_.component.data(), indexToEntity_.data(), storage_, size_}; }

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
            // Slots never constructed would hold only default components, which own nothing.
            for (std::size_t i = 0; i < constructed_; ++i)
                storage_[i].Release();
        }
        for (std::size_t i = 0; i < size_; ++i)
            table_.component[indexToEntity_[i]] = nullptr;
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
        Platform::Log(Platform::LogLevel::Error,
                      "GetComponent: entity %llu has no %s; a default one stands in and nothing is kept.\n",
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

    // Reads straight into the slot the component takes, made a default component first, instead
    // of into a temporary that is then moved in and destroyed. The entity's table entry is set
    // only after the read, so the read sees the entity without the component, as before. Types
    // owning resources still read into a temporary: their move assignment is part of the insert.
    [[gnu::noinline]] void ReadAndInsert(Entity entity, const rapidjson::Value& value) {
        const auto read = GetComponentIO().deserialize;
        if constexpr (OwnsResources) {
            T component;
            if (read)
                read(normalisedName_, value, &component);
            if (!CanInsert(entity)) {
                component.Release();
                return;
            }
            T& slot = Claim(entity);
            slot = std::move(component);
            Attach(slot, entity);
        } else {
            if (!CanInsert(entity)) [[unlikely]] {
                ReadAndDrop(value);
                return;
            }
            const std::size_t index = size_;
            if (index >= constructed_) [[unlikely]]
                ConstructPage();  // a slot just constructed is a default component
            else if (index < used_)
                ResetSlot(index);
            if (read)
                read(normalisedName_, value, storage_ + index);
            BK_ASSERT(size_ == index, "a component read inserted a component of its own type");
            Attach(Claim(entity), entity);
        }
    }

    // The read of a component that cannot be inserted, for what the read reports.
    [[gnu::noinline, gnu::cold]] void ReadAndDrop(const rapidjson::Value& value) {
        T component;
        if (auto read = GetComponentIO().deserialize)
            read(normalisedName_, value, &component);
    }

    // Gives a slot that held a component (removed or cleared) the state of a new one; a type
    // with Renew does it in place, keeping its buffers.
    void ResetSlot(std::size_t index) {
        T* const slot = storage_ + index;
        if constexpr (requires { slot->Renew(); }) {
            slot->Renew();
        } else {
            std::destroy_at(slot);
            std::construct_at(slot);
        }
    }

    T& Claim(Entity entity) {
        const std::size_t index = size_;
        if (index >= constructed_) [[unlikely]]
            ConstructPage();
        table_.component[entity] = storage_ + index;
        indexToEntity_[index] = static_cast<uint32_t>(entity);
        used_ = std::max(used_, index + 1);
        return storage_[index];
    }

    void Attach(T& slot, Entity entity) {
        if constexpr (OwnsResources) {
            slot.owner = entity;
            slot.OnInsert();
        }
        ++size_;
    }

    T& Slot(std::size_t index) { return storage_[index]; }  // a live slot is constructed
    // The slot of an entity that has a component.
    std::size_t IndexOf(Entity entity) const { return static_cast<T*>(table_.component[entity]) - storage_; }

    // Reserves the block on first use and default-constructs the next page of slots; the slots
    // beyond stay untouched memory.
    [[gnu::noinline]] void ConstructPage() {
        if (!storage_) {
            storage_ = std::allocator<T>().allocate(MaxEntities);
        }
        const std::size_t end = std::min(constructed_ + PageSize, MaxEntities);
        for (; constructed_ < end; ++constructed_)
            ::new (static_cast<void*>(storage_ + constructed_)) T();
    }

    ComponentTable table_;
    std::array<uint32_t, MaxEntities> indexToEntity_{};  // entries 0..size-1 are live
    T* storage_ = nullptr;
    std::size_t constructed_ = 0;  // slots 0..constructed_-1 hold objects
    std::size_t used_ = 0;         // slots at or beyond it were never given a component
    std::size_t size_ = 0;
    std::string normalisedName_;
    std::unique_ptr<T> standIn_;   // made on the first call for a missing component
    bool refusesInserts_ = false;  // the array of a type that was never registered
};

}  // namespace BKCS
