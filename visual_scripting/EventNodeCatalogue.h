// The catalogue of event-node kinds: every kind is one event structure with a display name and a
// palette place, built by MakeEventNode<T> and bound by EventModel<T>. The slices (mouse, board
// life-cycle and collision, gamepad, keys) are tables here; each file named after its slice turns
// its table into kinds, and the catalogue lists them in registration order.
// Depends on visual_scripting/EventNodes.h.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "visual_scripting/EventNodes.h"

// Palette groups and subgroups: group 0 mouse, 1 keyboard (keys and gamepad buttons), 2 others;
// subgroup 0 triggered, 1 released, 2 down, 3 others.
// ROW(event structure, display name, group, subgroup)
// clang-format off
#define BK_MOUSE_EVENT_NODES(ROW)                                             \
    ROW(LMouseDownEvent, "Left Mouse Down", 0, 3)                             \
    ROW(LMouseReleasedEvent, "Left Mouse Released", 0, 3)                     \
    ROW(LMousePressedEvent, "Left Mouse Triggered", 0, 3)                     \
    ROW(RMouseDownEvent, "Right Mouse Down", 0, 3)                            \
    ROW(RMouseReleasedEvent, "Right Mouse Released", 0, 3)                    \
    ROW(RMousePressedEvent, "Right Mouse Triggered", 0, 3)                    \
    ROW(MouseScrolledEvent, "Mouse Scrolled Event", 0, 3)                     \
    ROW(LMouseDoubleClickEvent, "Left Mouse Double Click Event", 0, 3)        \
    ROW(RMouseDoubleClickEvent, "Right Mouse Double Click Event", 0, 3)

#define BK_LIFECYCLE_EVENT_NODES(ROW)                                         \
    ROW(BlackboardUpdateEvent, "OnUpdate", 2, 3)                              \
    ROW(BlackboardFixedUpdateEvent, "OnFixedUpdate", 2, 3)                    \
    ROW(BlackboardStartEvent, "OnPlay", 2, 3)                                 \
    ROW(OnEnter, "Blackboard OnCollisionEnter", 2, 3)                         \
    ROW(OnExit, "Blackboard OnCollisionExit", 2, 3)                           \
    ROW(Within, "Blackboard OnCollisionWithin", 2, 3)

#define BK_GAMEPAD_EVENT_NODES(ROW)                                           \
    ROW(LJoystickEvent, "LJoyStick", 2, 3)                                    \
    ROW(LJoystickReleasedEvent, "LJoyStickRelease", 2, 3)                     \
    ROW(RJoystickEvent, "RJoyStick", 2, 3)                                    \
    ROW(RJoystickReleasedEvent, "RJoyStickRelease", 2, 3)                     \
    ROW(LTriggerEvent, "LJoyStickTrigger", 2, 3)                              \
    ROW(LTriggerReleasedEvent, "LTriggerRelease", 2, 3)                       \
    ROW(RTriggerEvent, "RJoyStickTrigger", 2, 3)                              \
    ROW(RTriggerReleasedEvent, "RTriggerRelease", 2, 3)                       \
    ROW(GamepadConnect, "Gamepad Connect", 2, 3)                              \
    ROW(GamepadDisconnect, "Gamepad Disconnect", 2, 3)

// KEY(stem) for the 42 keys with event nodes, in registration order: 25 letters (no I), the
// digits of the main row with 0 last, Escape, any key, and five gamepad buttons. Each key has
// the kinds "Input <stem> Down", "... Triggered" and "... Released", in that order.
#define BK_KEY_EVENT_NODE_KEYS(KEY)                                           \
    KEY(A) KEY(B) KEY(C) KEY(D) KEY(E) KEY(F) KEY(G) KEY(H) KEY(J) KEY(K)     \
    KEY(L) KEY(M) KEY(N) KEY(O) KEY(P) KEY(Q) KEY(R) KEY(S) KEY(T) KEY(U)     \
    KEY(V) KEY(W) KEY(X) KEY(Y) KEY(Z)                                        \
    KEY(_1) KEY(_2) KEY(_3) KEY(_4) KEY(_5) KEY(_6) KEY(_7) KEY(_8) KEY(_9)   \
    KEY(_0) KEY(ESCAPE) KEY(ANY)                                              \
    KEY(VK_PAD_A) KEY(VK_PAD_B) KEY(VK_PAD_X) KEY(VK_PAD_Y) KEY(VK_PAD_START)
// clang-format on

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
