// Events of the window: size and focus, and (through events/MouseEvents.h) the mouse messages.
// Depends on core/Event.h.
#pragma once

#include <cstdint>

#include "core/Event.h"
#include "events/MouseEvents.h"

// width/height: the largest 16:9 rectangle inside the client area; windowWidth/Height: the client size.
struct WindowsResizeEvent : Event {
    BK_EVENT_NAME(WindowsResizeEvent)
    int32_t width = 0;
    int32_t height = 0;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
};

struct WindowsGainFocusEvent : Event {
    BK_EVENT_NAME(WindowsGainFocusEvent)
};
struct WindowsLoseFocusEvent : Event {
    BK_EVENT_NAME(WindowsLoseFocusEvent)
};
