// Events of gamepad 0: connection, the sticks outside their dead zones and the triggers above
// their threshold. Buttons arrive as KeyEvents (events/KeyEvents.h). Depends on core/Event.h.
#pragma once

#include "core/Event.h"

struct GamepadConnect : Event {
    BK_EVENT_NAME(GamepadConnect)
};
struct GamepadDisconnect : Event {
    BK_EVENT_NAME(GamepadDisconnect)
};

// The stick's direction scaled by its dead-zone-corrected magnitude, each in -1..1, y up.
struct LJoystickEvent : Event {
    BK_EVENT_NAME(LJoystickEvent)
    float _x = 0.0f;
    float _y = 0.0f;
};
struct RJoystickEvent : Event {
    BK_EVENT_NAME(RJoystickEvent)
    float _x = 0.0f;
    float _y = 0.0f;
};
struct LJoystickReleasedEvent : Event {
    BK_EVENT_NAME(LJoystickReleasedEvent)
};
struct RJoystickReleasedEvent : Event {
    BK_EVENT_NAME(RJoystickReleasedEvent)
};

// The trigger's travel above the threshold, 0..1.
struct LTriggerEvent : Event {
    BK_EVENT_NAME(LTriggerEvent)
    float _value = 0.0f;
};
struct RTriggerEvent : Event {
    BK_EVENT_NAME(RTriggerEvent)
    float _value = 0.0f;
};
struct LTriggerReleasedEvent : Event {
    BK_EVENT_NAME(LTriggerReleasedEvent)
};
struct RTriggerReleasedEvent : Event {
    BK_EVENT_NAME(RTriggerReleasedEvent)
};
