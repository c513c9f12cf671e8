// Events of the window and its mouse messages, published by the engine context.
#pragma once

#include <cstdint>

#include "core/Event.h"

// width/height: the largest 16:9 rectangle inside the client area; windowWidth/Height: the client size.
struct WindowsResizeEvent : Event {
    BK_EVENT_NAME(WindowsResizeEvent)
    int32_t width = 0;
    int32_t height = 0;
    int32_t windowWidth = 0;
    int32_t windowHeight = 0;
};

struct WindowsGainFocusEvent : Event { BK_EVENT_NAME(WindowsGainFocusEvent) };
struct WindowsLoseFocusEvent : Event { BK_EVENT_NAME(WindowsLoseFocusEvent) };

// _x is always 0; _y the signed wheel delta, 120 per notch, towards the user negative.
struct MouseScrolledEvent : Event {
    BK_EVENT_NAME(MouseScrolledEvent)
    float _x = 0.0f;
    float _y = 0.0f;
};

#define BK_MOUSE_BUTTON_EVENT(Name) \
    struct Name : Event {           \
        BK_EVENT_NAME(Name)         \
        bool shift = false;         \
        bool ctrl = false;          \
        bool alt = false;           \
    };

BK_MOUSE_BUTTON_EVENT(LMouseDownEvent)
BK_MOUSE_BUTTON_EVENT(LMouseReleasedEvent)
BK_MOUSE_BUTTON_EVENT(MMouseDownEvent)
BK_MOUSE_BUTTON_EVENT(MMouseReleasedEvent)

#undef BK_MOUSE_BUTTON_EVENT
