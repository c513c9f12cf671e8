// The world's registry of component types: hands each type its ComponentType (the registration
// order) and owns its component array. Types are found through a dense per-type slot, so a
// lookup is one table index and no text is compared.
#pragma once

#include <array>
#include <memory>
#include <vector>

#include "core/Assert.h"
#include "core/TypeName.h"
#include "ecs/ComponentArray.h"

namespace BKCS {

class ComponentManager {
public:
    template <class T>
    void RegisterComponent() {
        const uint32_t slot = BK::TypeSlot<T>::value;
        BK_ASSERT(slot < MaxTypeSlots, "too many distinct component types in the process");
        BK_ASSERT(nextComponentType < MaxComponents, "more than 32 component types");
        Entry& entry = bySlot_[slot];
        byId_.resize(nextComponentType + 1, nullptr);
        if (entry.array) {  // registered before: the first id and array stay
            ++nextComponentType;
            return;
        }
        auto array = std::make_shared<ComponentArray<T>>();
        entry = {array, nextComponentType};
        if constexpr (requires { T::ReleasedFirst; })
            releasedFirst.set(nextComponentType, T::ReleasedFirst);
        byId_[nextComponentType] = array.get();
        componentArrays.push_back(array);
        componentTypes.push_back(nextComponentType);
        ++nextComponentType;
    }

    template <class T>
    ComponentType GetComponentType() const {
        return Find<T>().type;
    }

    template <class T>
    std::shared_ptr<const ComponentArray<T>> GetComponentArray() const {
        return std::static_pointer_cast<const ComponentArray<T>>(Find<T>().array);
    }

    // The array of T without sharing ownership; the hot path of component access. Read-only
    // through a const manager (the world's read accessor).
    template <class T>
    ComponentArray<T>& ArrayOf() {
        const uint32_t slot = BK::TypeSlot<T>::value;
        if (slot >= bySlot_.size() || !bySlot_[slot].array) [[unlikely]]
            return NotRegistered<T>();
        return *static_cast<ComponentArray<T>*>(bySlot_[slot].array.get());
    }
    template <class T>
    const ComponentArray<T>& ArrayOf() const {
        return const_cast<ComponentManager*>(this)->ArrayOf<T>();
    }

    template <class T>
    bool IsRegistered() const {
        const uint32_t slot = BK::TypeSlot<T>::value;
        return slot < bySlot_.size() && bySlot_[slot].array;
    }

    // Every array with its type id, in registration order.
    std::vector<std::shared_ptr<IComponentArray>> componentArrays;
    std::vector<ComponentType> componentTypes;
    ComponentType nextComponentType = 0;
    // The types whose release calls out to code that may read the entity (a type declaring
    // `static constexpr bool ReleasedFirst = true`): a destroyed entity loses them first.
    Signature releasedFirst;

    IComponentArray* ArrayById(ComponentType type) const { return type < byId_.size() ? byId_[type] : nullptr; }

private:
    struct Entry {
        std::shared_ptr<IComponentArray> array;
        ComponentType type = 0;
    };

    // In every build type a lookup of a type that was never registered is reported and gets an
    // array that stays empty, so the call does nothing.
    template <class T>
    [[gnu::noinline, gnu::cold]] static ComponentArray<T>& NotRegistered() {
        std::printf("Component type %s was never registered with this world; the call does nothing.\n",
                    BK::TypeName<T>());
        return ComponentArray<T>::Unregistered();
    }

    template <class T>
    const Entry& Find() const {
        const uint32_t slot = BK::TypeSlot<T>::value;
        BK_ASSERT(slot < bySlot_.size() && bySlot_[slot].array, "component type was never registered");
        return bySlot_[slot];
    }

    static constexpr std::size_t MaxTypeSlots = 256;
    std::array<Entry, MaxTypeSlots> bySlot_{};
    std::vector<IComponentArray*> byId_;
};

}  // namespace BKCS
