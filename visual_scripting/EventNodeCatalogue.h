// The catalogue of event-node kinds: every kind is one event structure with a display name and a
// palette place, built by MakeEventNode<T> and bound by EventModel<T>. The kinds are the rows of
// the event-node table (events/EventNodeTable.h), whose slices are mouse, board life-cycle and
// collision, gamepad and keys; each file named after its slice turns its rows into kinds, and the
// catalogue lists them in registration order. Depends on the event-node table and
// visual_scripting/EventNodes.h.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "events/EventNodeTable.h"
#include "visual_scripting/EventNodes.h"

namespace BK::VisualScripting {

struct EventNodeKind {
    const char* name;
    int32_t group;
    int32_t subgroup;
    std::shared_ptr<EventNode> (*make)(std::string name, int32_t group, int32_t subgroup);

    std::shared_ptr<EventNode> Make() const { return make(name, group, subgroup); }
};

std::span<const EventNodeKind> MouseEventNodes();
std::span<const EventNodeKind> LifecycleEventNodes();
std::span<const EventNodeKind> GamepadEventNodes();
std::span<const EventNodeKind> KeyEventNodes();

// Every kind, in registration order: mouse, life-cycle and collision, gamepad, keys.
std::span<const EventNodeKind> EventNodeCatalogue();

}  // namespace BK::VisualScripting

// A kind of the table: its structure's factory with the row's name and palette place.
#define BK_EVENT_NODE_KIND(Event, Name, Group, Subgroup) \
    ::BK::VisualScripting::EventNodeKind{Name, Group, Subgroup, &::BK::VisualScripting::MakeEventNode<Event>},
