// The EventBus table and its dispatch. Lists may change while they are being dispatched
// (handlers subscribe, unsubscribe, publish again), so subscriptions live behind stable pointers,
// removal only marks them while a dispatch of their list runs, and the list is compacted when its
// outermost dispatch ends.
#include "core/EventBus.h"

#include <exception>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/Log.h"

namespace {

struct Subscription {
    EventSubscriber subscriber;
    bool removed = false;
};

using Subscriptions = std::vector<std::unique_ptr<Subscription>>;

struct SubscriberList {
    Subscriptions entries;
    int dispatchDepth = 0;
    bool hasRemoved = false;
};

// Node-based, so a list stays where it is when another type's entry is added mid-dispatch.
// Entries are never removed.
using Table = std::unordered_map<std::type_index, SubscriberList>;

Table& GetTable() {
    static Table table;
    return table;
}

// Built before main, so it outlives everything the program creates afterwards.
[[maybe_unused]] const bool tableBuilt = (GetTable(), true);

SubscriberList& ListFor(std::type_index type) {
    return GetTable()[type];
}

// Drops the removed subscriptions, keeping the order of the rest. The removed ones are handed to
// `released` and destroyed by the caller once no list is being changed: their handlers' captures
// may unsubscribe or subscribe in their destructors.
void Compact(SubscriberList& list, Subscriptions& released) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < list.entries.size(); ++i) {
        if (list.entries[i]->removed) {
            released.push_back(std::move(list.entries[i]));
        } else {
            list.entries[kept++] = std::move(list.entries[i]);
        }
    }
    list.entries.resize(kept);
    list.hasRemoved = false;
}

// Counts the dispatches of one list in progress.
class DispatchScope {
public:
    explicit DispatchScope(SubscriberList& list) : list_(list) { ++list_.dispatchDepth; }
    ~DispatchScope() {
        if (--list_.dispatchDepth == 0 && list_.hasRemoved) {
            Subscriptions released;
            Compact(list_, released);
        }
    }
    DispatchScope(const DispatchScope&) = delete;
    DispatchScope& operator=(const DispatchScope&) = delete;

private:
    SubscriberList& list_;
};

}  // namespace

void EventBus::Append(std::type_index type, EventSubscriber subscriber) {
    ListFor(type).entries.push_back(std::make_unique<Subscription>(Subscription{std::move(subscriber)}));
}

void EventBus::Dispatch(const void* typeList, const Event& event) {
    SubscriberList& list = *static_cast<SubscriberList*>(const_cast<void*>(typeList));
    DispatchScope scope(list);
    // Nothing is erased while the depth is above zero, so positions stay valid; subscriptions
    // appended from here on lie past `end`.
    const std::size_t end = list.entries.size();
    for (std::size_t i = 0; i < end; ++i) {
        Subscription& subscription = *list.entries[i];
        if (subscription.removed) {
            continue;
        }
        // A throwing subscriber is reported and skipped; the later ones still get the event.
        try {
            if (subscription.subscriber.callback(&event)) {
                break;
            }
        } catch (const std::exception& error) {
            Platform::Log(Platform::LogLevel::Error, "EventBus: a subscriber of %s threw: %s\n", event.GetName(),
                          error.what());
        } catch (...) {
            Platform::Log(Platform::LogLevel::Error,
                          "EventBus: a subscriber of %s threw an exception that is not a std::exception\n",
                          event.GetName());
        }
    }
}

const void* EventBus::ListOf(std::type_index type) {
    return &ListFor(type);
}

bool EventBus::Listened(const void* list) {
    for (const auto& subscription : static_cast<const SubscriberList*>(list)->entries) {
        if (!subscription->removed)
            return true;
    }
    return false;
}

void EventBus::Unsubscribe(void* owner) {
    Subscriptions released;
    for (auto& [type, list] : GetTable()) {
        bool found = false;
        for (auto& subscription : list.entries) {
            if (!subscription->removed && subscription->subscriber.owner == owner) {
                subscription->removed = true;
                found = true;
            }
        }
        if (found) {
            list.hasRemoved = true;
            if (list.dispatchDepth == 0) {
                Compact(list, released);
            }
        }
    }
}
