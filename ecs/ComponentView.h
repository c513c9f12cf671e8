// How systems reach their members' components without a lookup through the world per entity.
// A view (World::View) over a member set and some component types walks the members that have
// every viewed component, in ascending id order, and hands the body their components. Each walk
// reads the types' tables and packed stores once, at its start, and where consecutive members sit in
// consecutive slots of every viewed type (entities made and given their components in order do)
// the stretch is walked over the packed stores in one loop the compiler may vectorise; it checks
// for itself that the stores do not overlap. A lookup (World::Lookup) keeps one type's table for
// random access by id.
//
// A body must not add or remove components, create or destroy entities or change membership:
// the slots a walk has been handed would move. Systems whose bodies do that (scripts, boards)
// keep the loop over mEntities with GetComponent.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <type_traits>

#include "ecs/ComponentArray.h"
#include "ecs/EntitySet.h"

namespace BKCS {

// One type's component by id: null for an id out of range or without the component.
template <class T>
class ComponentLookup {
public:
    explicit ComponentLookup(const ComponentTable& table) : component_(table.component.data()) {}
    T* Find(Entity entity) const { return InRange(entity) ? static_cast<T*>(component_[entity]) : nullptr; }
    bool Has(Entity entity) const { return Find(entity) != nullptr; }

private:
    void* const* component_;
};

namespace Detail {

// Stretches at least this long go through the out-of-line loop; shorter ones are walked in place.
inline constexpr std::size_t MinStretch = 8;

template <class F, class... C>
inline void CallBody(const F& body, Entity entity, C&... components) {
    if constexpr (std::is_invocable_v<const F&, Entity, C&...>)
        body(entity, components...);
    else
        body(components...);
}

// At -O2 GCC vectorises only loops that need no run-time checks; this loop needs one (the
// stores of different types cannot overlap, but the compiler cannot know it), so it is allowed
// here, where it is cheap against a stretch of components.
#if defined(__GNUC__) && !defined(__clang__)
#define BK_STRETCH_LOOP gnu::noinline, gnu::optimize("tree-loop-vectorize", "vect-cost-model=dynamic")
#else
#define BK_STRETCH_LOOP gnu::noinline
#endif

template <class F, class... C>
[[BK_STRETCH_LOOP]] void WalkStretch(const F& body, Entity first, std::size_t count, C*... components) {
    // A copy of a small body keeps its captures in registers: stores through the components
    // could otherwise reach the caller's body object.
    if constexpr (std::is_trivially_copyable_v<F> && sizeof(F) <= 64) {
        const F local(body);
        for (std::size_t i = 0; i < count; ++i)
            CallBody(local, first + i, components[i]...);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            CallBody(body, first + i, components[i]...);
    }
}

#undef BK_STRETCH_LOOP

// How many of the ids entity, entity + 1, ... (at most limit) sit one after another in the slots
// from their first components' on, in every one of the stores, given that entity + 1 does; at
// least 1. All stores are checked in step, so a long stretch in one store costs nothing where
// another breaks off early.
template <class... C>
std::size_t ConsecutiveSlots(const std::tuple<PackedComponents<C>...>& packed, const std::tuple<C*...>& first,
                             Entity entity, std::size_t limit) {
    std::array<const uint32_t*, sizeof...(C)> entityAt{};
    std::size_t type = 0;
    bool live = true;
    (
        [&] {
            const PackedComponents<C>& store = std::get<PackedComponents<C>>(packed);
            const auto slot = static_cast<std::size_t>(std::get<C*>(first) - store.slots);
            if (slot >= store.size) {  // only if a body broke the rule above
                live = false;
                return;
            }
            limit = std::min(limit, store.size - slot);
            entityAt[type++] = store.entityAt + slot;
        }(),
        ...);
    if (!live)
        return 1;
    const auto id = static_cast<uint32_t>(entity);
    auto everyStore = [&](auto&& holds) {
        for (const uint32_t* at : entityAt) {
            if (!holds(at))
                return false;
        }
        return true;
    };
    std::size_t i = std::min<std::size_t>(limit, 2);  // the caller has found entity + 1 in the next slots
    // Eight slots per step, as two lanes of four ids.
    using Lanes = uint32_t __attribute__((vector_size(16)));
    Lanes low = Lanes{2, 3, 4, 5} + id;
    Lanes high = low + 4;
    auto eightMatch = [&](const uint32_t* at) {
        Lanes foundLow, foundHigh;
        std::memcpy(&foundLow, at + i, sizeof foundLow);
        std::memcpy(&foundHigh, at + i + 4, sizeof foundHigh);
        const Lanes differ = (foundLow ^ low) | (foundHigh ^ high);
        uint64_t halves[2];
        std::memcpy(halves, &differ, sizeof halves);
        return (halves[0] | halves[1]) == 0;
    };
    for (; i + 8 <= limit && everyStore(eightMatch); i += 8) {
        low += 8;
        high += 8;
    }
    const std::size_t end = std::min(limit, i + 8);
    while (i < end && everyStore([&](const uint32_t* at) { return at[i] == id + i; }))
        ++i;
    return i;
}

template <class T, class... Rest>
inline constexpr bool Distinct = (!std::is_same_v<T, Rest> && ...) && Distinct<Rest...>;
template <class T>
inline constexpr bool Distinct<T> = true;

}  // namespace Detail

template <class... C>
class ComponentView {
    static_assert(sizeof...(C) > 0, "a view names at least one component type");
    static_assert(Detail::Distinct<C...>, "a view names each component type once");
    static_assert((!std::is_const_v<C> && ...), "a view names plain component types; a body may take const references");

    using Packed = std::tuple<PackedComponents<C>...>;

public:
    // An array is null for a type the world does not know: no member has it.
    ComponentView(const EntitySet& members, ComponentArray<C>*... arrays) : members_(members), arrays_(arrays...) {}

    // Calls body(entity, components...) or body(components...) for each member that has every
    // viewed component, in ascending id order.
    template <class F>
    void Each(const F& body) const {
        static_assert(std::is_invocable_v<const F&, Entity, C&...> || std::is_invocable_v<const F&, C&...>,
                      "the body takes (Entity, components...) or (components...) and is callable as const");
        const Packed packed{PackedOf(std::get<ComponentArray<C>*>(arrays_))...};
        constexpr uint64_t Stretch = (1ull << Detail::MinStretch) - 1;
        // A run of members that reaches the end of a word waits for the next word to go on.
        Entity runFirst = 0;
        std::size_t runLength = 0;
        members_.ForEachWord([&](Entity first, uint64_t bits) {
            while (bits) {
                const auto low = static_cast<unsigned>(__builtin_ctzll(bits));
                const uint64_t ahead = bits >> low;  // zeros come in from the top
                const bool goesOn = runLength && low == 0 && runFirst + runLength == first;
                if (runLength && !goesOn) {
                    EachIn(packed, body, runFirst, runLength);
                    runLength = 0;
                }
                if (!goesOn && (ahead & Stretch) != Stretch) {  // too few members in a row: this one alone
                    const Entity entity = first + low;
                    const std::tuple<C*...> components{At<C>(packed, entity)...};
                    if ((std::get<C*>(components) && ...))
                        Detail::CallBody(body, entity, *std::get<C*>(components)...);
                    bits &= bits - 1;
                    continue;
                }
                const unsigned run = ahead == ~0ull ? 64 : static_cast<unsigned>(__builtin_ctzll(~ahead));
                if (!goesOn) {
                    runFirst = first + low;
                    runLength = 0;
                }
                runLength += run;
                if (low + run >= 64)
                    return;
                EachIn(packed, body, runFirst, runLength);
                runLength = 0;
                bits &= ~0ull << (low + run);
            }
        });
        if (runLength)
            EachIn(packed, body, runFirst, runLength);
    }

private:
    template <class T>
    static PackedComponents<T> PackedOf(ComponentArray<T>* array) {
        return array ? array->Packed() : PackedComponents<T>{};
    }

    template <class T>
    static T* At(const Packed& packed, Entity member) {
        return static_cast<T*>(std::get<PackedComponents<T>>(packed).component[member]);
    }

    // The members first .. first + count - 1.
    template <class F>
    static void EachIn(const Packed& packed, const F& body, Entity entity, std::size_t count) {
        const Entity end = entity + count;
        while (entity < end) {
            const std::tuple<C*...> components{At<C>(packed, entity)...};
            if (!(std::get<C*>(components) && ...)) {
                ++entity;
                continue;
            }
            // Scattered slots end their stretch at once: the next member's components are not next.
            if (entity + 1 == end || !((At<C>(packed, entity + 1) == std::get<C*>(components) + 1) && ...)) {
                Detail::CallBody(body, entity, *std::get<C*>(components)...);
                ++entity;
                continue;
            }
            const std::size_t stretch = Detail::ConsecutiveSlots(packed, components, entity, end - entity);
            if (stretch >= Detail::MinStretch) {
                Detail::WalkStretch(body, entity, stretch, std::get<C*>(components)...);
            } else {
                for (std::size_t i = 0; i < stretch; ++i)
                    Detail::CallBody(body, entity + i, std::get<C*>(components)[i]...);
            }
            entity += stretch;
        }
    }

    const EntitySet& members_;
    std::tuple<ComponentArray<C>*...> arrays_;
};

}  // namespace BKCS
