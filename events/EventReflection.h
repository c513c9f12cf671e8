// Reflection of the 151 events of the event-node table (events/EventNodeTable.h): one member-wise
// descriptor per event under its normalised name (lmousereleasedevent, vk_pad_atriggered ...),
// with the reflected fields ("_x", "shift", "deltaTime" ...) as members. Each event is
// registered at most once per run: Derived_Class<T>::Instance is its descriptor pointer, null
// until then. The member tables must be visible wherever Register<T> is instantiated, so they
// live in this header. Depends on the event catalogue, the event-node table and
// reflection/Reflection.h.
#pragma once

#include <cstdint>
#include <type_traits>

#include "events/EventNodeTable.h"
#include "events/Events.h"
#include "reflection/Reflection.h"

namespace Reflection {

// The byte position of a field inside its event (events are polymorphic, so not offsetof).
template <class T, class M>
int32_t EventMemberOffset(M T::*member) {
    static const T probe{};
    return static_cast<int32_t>(reinterpret_cast<const char*>(&(probe.*member)) -
                                reinterpret_cast<const char*>(&probe));
}

}  // namespace Reflection

// Registers Event::field under its own name with the member type the event nodes expect.
#define BK_EVENT_MEMBER(Event, field, Type)                                          \
    static_assert(std::is_same_v<decltype(Event::field), Type>, #Event "::" #field); \
    ::Reflection::RegisterMember<Event, Type>(#field, ::Reflection::EventMemberOffset(&Event::field));

#define BK_EVENT_MEMBERS(Event, ...)           \
    template <>                                \
    struct Reflection::Members<Event> {        \
        static void Register() { __VA_ARGS__ } \
    };

#define BK_STICK_MEMBERS(Event) \
    BK_EVENT_MEMBERS(Event, BK_EVENT_MEMBER(Event, _x, float) BK_EVENT_MEMBER(Event, _y, float))
#define BK_TRIGGER_MEMBERS(Event) BK_EVENT_MEMBERS(Event, BK_EVENT_MEMBER(Event, _value, float))
#define BK_MOUSE_BUTTON_MEMBERS(Event)                                                             \
    BK_EVENT_MEMBERS(Event, BK_EVENT_MEMBER(Event, shift, bool) BK_EVENT_MEMBER(Event, ctrl, bool) \
                                BK_EVENT_MEMBER(Event, alt, bool))
#define BK_TRIGGER_REPORT_MEMBERS(Event)                                         \
    BK_EVENT_MEMBERS(Event, BK_EVENT_MEMBER(Event, _entity1, unsigned long long) \
                                BK_EVENT_MEMBER(Event, _entity2, unsigned long long))

BK_STICK_MEMBERS(LJoystickEvent)
BK_STICK_MEMBERS(RJoystickEvent)
BK_STICK_MEMBERS(MouseScrolledEvent)
BK_TRIGGER_MEMBERS(LTriggerEvent)
BK_TRIGGER_MEMBERS(RTriggerEvent)
BK_MOUSE_BUTTON_MEMBERS(LMouseDownEvent)
BK_MOUSE_BUTTON_MEMBERS(LMouseReleasedEvent)
BK_MOUSE_BUTTON_MEMBERS(LMousePressedEvent)
BK_MOUSE_BUTTON_MEMBERS(LMouseDoubleClickEvent)
BK_MOUSE_BUTTON_MEMBERS(RMouseDownEvent)
BK_MOUSE_BUTTON_MEMBERS(RMouseReleasedEvent)
BK_MOUSE_BUTTON_MEMBERS(RMousePressedEvent)
BK_MOUSE_BUTTON_MEMBERS(RMouseDoubleClickEvent)
BK_TRIGGER_REPORT_MEMBERS(OnEnter)
BK_TRIGGER_REPORT_MEMBERS(OnExit)
BK_TRIGGER_REPORT_MEMBERS(Within)
BK_EVENT_MEMBERS(BlackboardUpdateEvent, BK_EVENT_MEMBER(BlackboardUpdateEvent, deltaTime, float))
BK_EVENT_MEMBERS(BlackboardFixedUpdateEvent, BK_EVENT_MEMBER(BlackboardFixedUpdateEvent, fixedTime, float))

#undef BK_STICK_MEMBERS
#undef BK_TRIGGER_MEMBERS
#undef BK_MOUSE_BUTTON_MEMBERS
#undef BK_TRIGGER_REPORT_MEMBERS
#undef BK_EVENT_MEMBERS
#undef BK_EVENT_MEMBER

namespace Reflection {

template <class T>
concept ReflectedEvent = std::is_base_of_v<Event, T> && !std::is_abstract_v<T>;

// Creates T's descriptor under the normalised struct name (its name text), replacing whatever
// the entry held, sets it as T's descriptor pointer, in mode 1 with T's reflected members.
template <ReflectedEvent T>
void Register() {
    Register<T>(std::string(T{}.GetName()));
}

// The "registered" test of the event nodes' factories and listeners: registers T only while its
// descriptor pointer is null; returns the descriptor.
template <ReflectedEvent T>
Derived_Class<T>* EnsureRegistered() {
    if (!Derived_Class<T>::Instance) {
        Register<T>();
    }
    return Derived_Class<T>::Instance;
}

// Registers every reflected event not yet registered, in table order. Start-up calls it where
// the event-node kinds are built.
void RegisterEventTypes();

#define BK_COUNT_EVENT(Event, Name, Group, Subgroup) +1
inline constexpr int ReflectedEventCount = 0 BK_EVENT_NODE_TABLE(BK_COUNT_EVENT);
#undef BK_COUNT_EVENT
static_assert(ReflectedEventCount == 151, "the events with event nodes");

}  // namespace Reflection
