// Platform input state: the keyboard, mouse and gamepads as the engine polls them, kept by this
// layer from the SDL event stream (Window::PumpEvents hands it every event), so real X input and
// events injected by tests behave the same. Stands in for GetAsyncKeyState, GetCursorPos,
// SetCursorPos and XInput 1.4. Keys are Windows virtual-key codes (one table from SDL scancodes); SDL game
// controllers are presented as XInput-style state, vibration and a VK_PAD_* keystroke queue with
// auto-repeat. Depends on SDL2 (events, game controller) in Input.cpp only. Main thread only.
//
// Keystroke auto-repeat: a held button first repeats KeystrokeRepeatDelayMs after its press,
// then every KeystrokeRepeatIntervalMs, each held button on its own timer. Repeats are made when
// the queue is read and empty, one per due button, so an unread queue never fills with repeats.
#pragma once

#include <cstdint>

namespace Platform::Input {

// Feeds one SDL_Event (passed as void* so SDL stays out of this header) into the state.
void HandleEvent(const void* sdlEvent);

// Keyboard and mouse ------------------------------------------------------------------------

// The virtual-key code of an SDL scancode, or 0 when the key has none.
int32_t VirtualKeyFromScancode(int32_t scancode);
// For the left and right Shift, Control and Alt keys, the generic code they also hold down
// (0x10, 0x11, 0x12); 0 for every other scancode.
int32_t GenericVirtualKeyFromScancode(int32_t scancode);

// GetAsyncKeyState's "held" bit: keyboard keys, the generic modifiers, and the mouse buttons
// 1 (left), 2 (right), 4 (middle), 5 and 6 (extra buttons). Codes outside 0..255 are never held.
bool IsKeyHeld(int32_t virtualKey);

// Presses: each time a code goes from up to held (auto-repeat is none), the state counts it and
// keeps its event time and the modifier keys held just before it, so that a poll that comes when
// the key is up again still finds the press. The latest KeptPresses of each code are kept.
struct Press {
    uint32_t timeMs = 0;  // the event's time on SDL's millisecond clock (SDL_GetTicks)
    bool shift = false;   // Shift (0xA0, 0xA1), Control (0xA2, 0xA3), Alt (0x12) held before it
    bool ctrl = false;
    bool alt = false;
};
constexpr uint32_t KeptPresses = 8;
// Presses of the code since the state started, wrapping around; 0 for codes outside 0..255.
uint32_t PressCount(int32_t virtualKey);
// Press number `index` of the code (counted from 0 as PressCount counts); false when it is not
// yet seen or older than the kept ones.
bool GetPress(int32_t virtualKey, uint32_t index, Press& press);

// The cursor in screen coordinates from the last mouse event or warp; before the first one, where
// the display puts the pointer.
void GetCursorScreenPosition(int32_t& x, int32_t& y);
// SetCursorPos: moves the pointer to a screen position, kept on the displays. The state holds the
// new position at once, as after a real move; the motion the server reports later confirms it (or
// corrects it, when a grab keeps the pointer elsewhere). False, and nothing changed, when SDL
// refuses.
bool WarpCursor(int32_t x, int32_t y);

// Gamepads (XInput style) -----------------------------------------------------------------------

constexpr uint32_t MaxGamepads = 4;

// Results of the gamepad calls, with XInput's values.
constexpr uint32_t ResultSuccess = 0;
constexpr uint32_t ResultNotConnected = 1167;
constexpr uint32_t ResultEmpty = 4306;

// Button bits of GamepadState::buttons.
constexpr uint16_t ButtonDpadUp = 0x0001;
constexpr uint16_t ButtonDpadDown = 0x0002;
constexpr uint16_t ButtonDpadLeft = 0x0004;
constexpr uint16_t ButtonDpadRight = 0x0008;
constexpr uint16_t ButtonStart = 0x0010;
constexpr uint16_t ButtonBack = 0x0020;
constexpr uint16_t ButtonLeftThumb = 0x0040;
constexpr uint16_t ButtonRightThumb = 0x0080;
constexpr uint16_t ButtonLeftShoulder = 0x0100;
constexpr uint16_t ButtonRightShoulder = 0x0200;
constexpr uint16_t ButtonA = 0x1000;
constexpr uint16_t ButtonB = 0x2000;
constexpr uint16_t ButtonX = 0x4000;
constexpr uint16_t ButtonY = 0x8000;

// Keystroke flags.
constexpr uint16_t KeystrokeKeyDown = 0x0001;
constexpr uint16_t KeystrokeKeyUp = 0x0002;
constexpr uint16_t KeystrokeRepeat = 0x0004;

constexpr uint32_t KeystrokeRepeatDelayMs = 400;
constexpr uint32_t KeystrokeRepeatIntervalMs = 100;
// Presses and releases beyond this many unread ones drop the oldest.
constexpr uint32_t KeystrokeQueueLength = 64;

// XINPUT_STATE: sticks with y up (-32768..32767), triggers 0..255; the packet number changes
// whenever the state does.
struct GamepadState {
    uint32_t packetNumber = 0;
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;
    uint8_t rightTrigger = 0;
    int16_t thumbLX = 0;
    int16_t thumbLY = 0;
    int16_t thumbRX = 0;
    int16_t thumbRY = 0;
};

// XINPUT_VIBRATION: low-frequency (left) and high-frequency (right) motor speeds.
struct Vibration {
    uint16_t leftMotorSpeed = 0;
    uint16_t rightMotorSpeed = 0;
};

// XINPUT_KEYSTROKE: a VK_PAD_* code (0x5800..0x5817) and its flags (1 down, 2 up, 5 repeat).
struct Keystroke {
    uint16_t virtualKey = 0;
    uint16_t flags = 0;
    uint8_t userIndex = 0;
};

// Opens SDL's game controller subsystem (once; the gamepad calls do it on first use). Pads
// present then arrive as device events with the next pumped events. False when SDL refuses.
bool StartGamepads();

// XInputGetState: ResultSuccess with the state, or ResultNotConnected (state cleared).
uint32_t GetState(uint32_t userIndex, GamepadState& state);
// XInputGetKeystroke: the oldest queued keystroke, ResultEmpty, or ResultNotConnected.
uint32_t GetKeystroke(uint32_t userIndex, Keystroke& keystroke);
// The same at a given time of SDL's millisecond clock (SDL_GetTicks), which event times use.
uint32_t GetKeystrokeAt(uint32_t userIndex, uint32_t nowMs, Keystroke& keystroke);
// XInputSetState: sets both motors until the next call (or the pad goes away). A pad without
// motors is told once on standard output; the call still succeeds, as XInput's does.
uint32_t SetState(uint32_t userIndex, const Vibration& vibration);

}  // namespace Platform::Input
