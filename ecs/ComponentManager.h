// The world's registry of component types: hands each type its ComponentType (the registration
// order) and owns its component array. Types are found through a dense per-type slot, so a
// lookup is one table index and no text is compared; component lookups read the component table
// (ComponentTable) at that index directly, with no branch on whether the type is registered.
#pragma once

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/Assert.h"
#include "core/TypeName.h"
#include "ecs/ComponentArray.h"
#include "platform/Log.h"

namespace BKCS {

// Index of a component type into a manager's per-type tables, handed out on first use. Types
// beyond the tables share the last index, which is never registered, so a lookup indexes
// without a bounds check.
inline constexpr uint32_t MaxTypeSlots = 256;
template <class T>
struct ComponentSlot {
    static inline const uint32_t value = std::min<uint32_t>(BK::Detail::NextTypeSlot(), MaxTypeSlots - 1);
};

class ComponentManager {
public:
    template <class T>
    void RegisterComponent() {
        const uint32_t slot = ComponentSlot<T>::value;
        BK_ASSERT(slot < MaxTypeSlots - 1, "too many distinct component types in the process");
        BK_ASSERT(nextComponentType < MaxComponents, "more than 32 component types");
        Entry& entry = bySlot_[slot];
        byId_.resize(nextComponentType + 1, nullptr);
        if (entry.array) {  // registered before: the first id and array stay
            ++nextComponentType;
            return;
        }
        auto array = std::make_shared<ComponentArray<T>>();
        entry = {array, nextComponentType};
        tables_[slot] = &array->Table();
        if constexpr (requires { T::ReleasedFirst; })
            releasedFirst.set(nextComponentType, T::ReleasedFirst);
        removedSilently.set(nextComponentType, ComponentArray<T>::RemovesSilently && !releasedFirst[nextComponentType]);
        byId_[nextComponentType] = array.get();
        AddName(array->NormalisedName(), componentArrays.size());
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

    // The array of T without sharing ownership. Read-only through a const manager (the world's
    // read accessor).
    template <class T>
    ComponentArray<T>& ArrayOf() {
        const uint32_t slot = ComponentSlot<T>::value;
        if (!bySlot_[slot].array) [[unlikely]]
            return NotRegistered<T>();
        return *static_cast<ComponentArray<T>*>(bySlot_[slot].array.get());
    }
    template <class T>
    const ComponentArray<T>& ArrayOf() const {
        return const_cast<ComponentManager*>(this)->ArrayOf<T>();
    }

    // The component table of T: its array's, or one without components when T is not registered.
    template <class T>
    const ComponentTable& TableOf() const {
        return *tables_[ComponentSlot<T>::value];
    }

    // The array of T, or null when T is not registered (nothing is reported).
    template <class T>
    ComponentArray<T>* FindArray() {
        return static_cast<ComponentArray<T>*>(bySlot_[ComponentSlot<T>::value].array.get());
    }

    template <class T>
    bool IsRegistered() const {
        const uint32_t slot = ComponentSlot<T>::value;
        return slot < bySlot_.size() && bySlot_[slot].array;
    }

    // Every array with its type id, in registration order.
    std::vector<std::shared_ptr<IComponentArray>> componentArrays;
    std::vector<ComponentType> componentTypes;
    ComponentType nextComponentType = 0;
    // The types whose release calls out to code that may read the entity (a type declaring
    // `static constexpr bool ReleasedFirst = true`): a destroyed entity loses them first.
    Signature releasedFirst;
    // The types whose removal only changes their array (ComponentArray::RemovesSilently).
    Signature removedSilently;

    IComponentArray* ArrayById(ComponentType type) const { return type < byId_.size() ? byId_[type] : nullptr; }

    // The index into componentArrays of the first array registered under a normalised type name,
    // or NoArray: what a walk of the arrays in registration order would stop at.
    static constexpr std::size_t NoArray = ~std::size_t{0};
    std::size_t IndexOfName(std::string_view normalisedName) const {
        for (std::size_t probe = NameSlot(normalisedName);; probe = (probe + 1) % byName_.size()) {
            const NameEntry& entry = byName_[probe];
            if (entry.index == NoArray)
                return NoArray;
            if (entry.name == normalisedName)
                return entry.index;
        }
    }

private:
    struct Entry {
        std::shared_ptr<IComponentArray> array;
        ComponentType type = 0;
    };

    // In every build type a lookup of a type that was never registered is reported and gets an
    // array that stays empty, so the call does nothing.
    template <class T>
    [[gnu::noinline, gnu::cold]] static ComponentArray<T>& NotRegistered() {
        Platform::Log(Platform::LogLevel::Error,
                      "Component type %s was never registered with this world; the call does nothing.\n",
                      BK::TypeName<T>());
        return ComponentArray<T>::Unregistered();
    }

    template <class T>
    const Entry& Find() const {
        const uint32_t slot = ComponentSlot<T>::value;
        BK_ASSERT(slot < bySlot_.size() && bySlot_[slot].array, "component type was never registered");
        return bySlot_[slot];
    }

    std::array<Entry, MaxTypeSlots> bySlot_{};
    std::array<const ComponentTable*, MaxTypeSlots> tables_ = [] {
        std::array<const ComponentTable*, MaxTypeSlots> tables;
        tables.fill(&NoComponents);
        return tables;
    }();
    std::vector<IComponentArray*> byId_;

    // Open addressing over twice as many slots as there can be types, keyed by a few bytes of
    // the name: cheaper per lookup than hashing the whole name, which a load does per component.
    struct NameEntry {
        std::string name;
        std::size_t index = NoArray;
    };
    static std::size_t NameSlot(std::string_view name) {
        std::size_t key = name.size() * 0x9E3779B9u;
        if (!name.empty())
            key += static_cast<unsigned char>(name.front()) * 31u +
                   static_cast<unsigned char>(name[name.size() / 2]) * 7u + static_cast<unsigned char>(name.back());
        return (key ^ (key >> 7)) % (2 * MaxComponents);
    }
    void AddName(const std::string& name, std::size_t index) {
        std::size_t probe = NameSlot(name);
        while (byName_[probe].index != NoArray) {
            if (byName_[probe].name == name)
                return;  // the first array of a name stays
            probe = (probe + 1) % byName_.size();
        }
        byName_[probe] = {name, index};
    }
    std::array<NameEntry, 2 * MaxComponents> byName_{};
};

}  // namespace BKCS
