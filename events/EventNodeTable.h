// The table of event-node kinds: the 151 events that visual scripting has event nodes for, each
// with its node's display name and palette place. The event reflection (events/EventReflection.h)
// and the event-node catalogue (visual_scripting/EventNodeCatalogue.h) are both expanded from it,
// so an event cannot have a node without being reflected, or the reverse. Board files store the
// display names, so a name, once shipped, stays. Depends on nothing; the expansions name the event
// structures of events/Events.h.
#pragma once

// KIND(event structure, display name, group, subgroup) for every kind, in registration order:
// mouse, board life-cycle and collision, gamepad, keys. Palette groups: 0 mouse, 1 keyboard (keys
// and gamepad buttons), 2 others; subgroups: 0 triggered, 1 released, 2 down, 3 others.
// clang-format off
#define BK_EVENT_NODE_TABLE(KIND)                                                                \
    BK_MOUSE_EVENT_NODES(KIND)                                                                   \
    BK_LIFECYCLE_EVENT_NODES(KIND)                                                               \
    BK_GAMEPAD_EVENT_NODES(KIND)                                                                 \
    BK_KEY_EVENT_NODES(KIND)

#define BK_MOUSE_EVENT_NODES(KIND)                                                               \
    KIND(LMouseDownEvent, "Left Mouse Down", 0, 3)                                               \
    KIND(LMouseReleasedEvent, "Left Mouse Released", 0, 3)                                       \
    KIND(LMousePressedEvent, "Left Mouse Triggered", 0, 3)                                       \
    KIND(RMouseDownEvent, "Right Mouse Down", 0, 3)                                              \
    KIND(RMouseReleasedEvent, "Right Mouse Released", 0, 3)                                      \
    KIND(RMousePressedEvent, "Right Mouse Triggered", 0, 3)                                      \
    KIND(MouseScrolledEvent, "Mouse Scrolled Event", 0, 3)                                       \
    KIND(LMouseDoubleClickEvent, "Left Mouse Double Click Event", 0, 3)                          \
    KIND(RMouseDoubleClickEvent, "Right Mouse Double Click Event", 0, 3)

#define BK_LIFECYCLE_EVENT_NODES(KIND)                                                           \
    KIND(BlackboardUpdateEvent, "OnUpdate", 2, 3)                                                \
    KIND(BlackboardFixedUpdateEvent, "OnFixedUpdate", 2, 3)                                      \
    KIND(BlackboardStartEvent, "OnPlay", 2, 3)                                                   \
    KIND(OnEnter, "Blackboard OnCollisionEnter", 2, 3)                                           \
    KIND(OnExit, "Blackboard OnCollisionExit", 2, 3)                                             \
    KIND(Within, "Blackboard OnCollisionWithin", 2, 3)

#define BK_GAMEPAD_EVENT_NODES(KIND)                                                             \
    KIND(LJoystickEvent, "LJoyStick", 2, 3)                                                      \
    KIND(LJoystickReleasedEvent, "LJoyStickRelease", 2, 3)                                       \
    KIND(RJoystickEvent, "RJoyStick", 2, 3)                                                      \
    KIND(RJoystickReleasedEvent, "RJoyStickRelease", 2, 3)                                       \
    KIND(LTriggerEvent, "LJoyStickTrigger", 2, 3)                                                \
    KIND(LTriggerReleasedEvent, "LTriggerRelease", 2, 3)                                         \
    KIND(RTriggerEvent, "RJoyStickTrigger", 2, 3)                                                \
    KIND(RTriggerReleasedEvent, "RTriggerRelease", 2, 3)                                         \
    KIND(GamepadConnect, "Gamepad Connect", 2, 3)                                                \
    KIND(GamepadDisconnect, "Gamepad Disconnect", 2, 3)

// The three kinds of one key family (events/KeyTable.h), in this order.
#define BK_KEY_EVENT_NODE_FAMILY(KIND, Stem)                                                     \
    KIND(Stem##Down, "Input " #Stem " Down", 1, 2)                                               \
    KIND(Stem##Triggered, "Input " #Stem " Triggered", 1, 0)                                     \
    KIND(Stem##Released, "Input " #Stem " Released", 1, 1)

// KEY(KIND, stem) for the 42 keys with event nodes: 25 letters (no I), the digits of the main
// row with 0 last, Escape, any key, and five gamepad buttons.
#define BK_KEY_EVENT_NODES(KIND) BK_KEY_EVENT_NODE_STEMS(BK_KEY_EVENT_NODE_FAMILY, KIND)
#define BK_KEY_EVENT_NODE_STEMS(KEY, KIND)                                                       \
    KEY(KIND, A) KEY(KIND, B) KEY(KIND, C) KEY(KIND, D) KEY(KIND, E) KEY(KIND, F) KEY(KIND, G)   \
    KEY(KIND, H) KEY(KIND, J) KEY(KIND, K) KEY(KIND, L) KEY(KIND, M) KEY(KIND, N) KEY(KIND, O)   \
    KEY(KIND, P) KEY(KIND, Q) KEY(KIND, R) KEY(KIND, S) KEY(KIND, T) KEY(KIND, U) KEY(KIND, V)   \
    KEY(KIND, W) KEY(KIND, X) KEY(KIND, Y) KEY(KIND, Z)                                          \
    KEY(KIND, _1) KEY(KIND, _2) KEY(KIND, _3) KEY(KIND, _4) KEY(KIND, _5)                        \
    KEY(KIND, _6) KEY(KIND, _7) KEY(KIND, _8) KEY(KIND, _9) KEY(KIND, _0)                        \
    KEY(KIND, ESCAPE) KEY(KIND, ANY)                                                             \
    KEY(KIND, VK_PAD_A) KEY(KIND, VK_PAD_B) KEY(KIND, VK_PAD_X)                                  \
    KEY(KIND, VK_PAD_Y) KEY(KIND, VK_PAD_START)
// clang-format on
