// Polled input state: the frame loop writes the cursor point once per fixed step and, while the
// window has focus, polls the mouse, the keyboard and gamepad 0 in that order.
#pragma once

#include <cstdint>

namespace BK::Manager {

struct CursorPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class InputManager {
public:
    // The polls publish the mouse, key and gamepad events.
    void UpdateMouse();
    void UpdateKeyboard();
    void UpdateGamepad();

    CursorPoint cursorPoint;  // screen, then client coordinates
};

}  // namespace BK::Manager
