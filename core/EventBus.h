// The process-wide, synchronous event bus: subscriptions per concrete event type, delivered in
// subscription order on the publisher's thread until one handler consumes the event.
// Depends on core/Event.h and the standard library. Main thread only, no lock.
#pragma once

#include <functional>
#include <type_traits>
#include <typeindex>
#include <typeinfo>
#include <utility>

#include "core/Event.h"

// One subscription: the owner's address (compared by address only) and the callback; the
// callback returns true when it has consumed the event.
struct EventSubscriber {
    void* owner = nullptr;
    std::function<bool(const Event*)> callback;
};

class EventBus {
public:
    // Appends a subscription to T's list; `handler` is any callable bool(const T*). Subscribing
    // the same owner and handler twice gives two subscriptions.
    template <class T, class Handler>
    static void Subscribe(void* owner, Handler&& handler);

    // Delivers the event to T's subscribers. Subscriptions added meanwhile are not called by this
    // dispatch; removed ones are never called. A throwing handler is reported (the event and the exception) and the
    // dispatch goes on.
    template <class T>
    static void Publish(const T& event);

    // Removes every subscription of `owner` from every list, keeping the order of the others.
    static void Unsubscribe(void* owner);

    // Whether a publication of T now would reach anyone: lets a publisher skip building events
    // nobody receives.
    template <class T>
    static bool HasSubscribers();

private:
    static void Append(std::type_index type, EventSubscriber subscriber);
    static void Dispatch(const void* list, const Event& event);
    // T's list, found once: lists stay where they are for the life of the program.
    static const void* ListOf(std::type_index type);
    static bool Listened(const void* list);
};

template <class T, class Handler>
void EventBus::Subscribe(void* owner, Handler&& handler) {
    static_assert(std::is_base_of_v<Event, T> && !std::is_abstract_v<T>, "subscribe to a concrete event structure");
    static_assert(std::is_invocable_r_v<bool, std::decay_t<Handler>&, const T*>,
                  "an event handler is callable as bool(const T*)");
    // T's list only ever receives events published as T, so the downcast cannot fail.
    Append(typeid(T),
           EventSubscriber{owner, [handler = std::forward<Handler>(handler)](const Event* event) mutable -> bool {
                               return handler(static_cast<const T*>(event));
                           }});
}

template <class T>
void EventBus::Publish(const T& event) {
    static_assert(std::is_base_of_v<Event, T> && !std::is_abstract_v<T>,
                  "publish a concrete event structure, not a reference to its base");
    static const void* const list = ListOf(typeid(T));
    Dispatch(list, event);
}

template <class T>
bool EventBus::HasSubscribers() {
    static const void* const list = ListOf(typeid(T));
    return Listened(list);
}

template <class T, class Handler>
void Subscribe(void* owner, Handler&& handler) {
    EventBus::Subscribe<T>(owner, std::forward<Handler>(handler));
}

template <class T>
void Publish(const T& event) {
    EventBus::Publish<T>(event);
}

inline void Unsubscribe(void* owner) {
    EventBus::Unsubscribe(owner);
}
