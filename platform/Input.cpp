// Platform input state on SDL2: key, mouse-button and cursor state and the gamepad slots, all fed
// from the SDL event stream. Sections: scancode table, keyboard and mouse, gamepads.
#include "platform/Input.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <deque>

#include "platform/Log.h"

namespace Platform::Input {
namespace {

// [SECTION] Scancode table ---------------------------------------------------------------------

struct ScancodeKey {
    SDL_Scancode scancode;
    int32_t virtualKey;
    int32_t genericKey;  // the generic Shift, Control or Alt code a side-specific key also holds
};

// Physical keys by their US-layout virtual-key codes. Keypad digits are always the NUMPAD codes.
constexpr ScancodeKey ScancodeTable[] = {
    {SDL_SCANCODE_A, 0x41, 0},          {SDL_SCANCODE_B, 0x42, 0},           {SDL_SCANCODE_C, 0x43, 0},
    {SDL_SCANCODE_D, 0x44, 0},          {SDL_SCANCODE_E, 0x45, 0},           {SDL_SCANCODE_F, 0x46, 0},
    {SDL_SCANCODE_G, 0x47, 0},          {SDL_SCANCODE_H, 0x48, 0},           {SDL_SCANCODE_I, 0x49, 0},
    {SDL_SCANCODE_J, 0x4A, 0},          {SDL_SCANCODE_K, 0x4B, 0},           {SDL_SCANCODE_L, 0x4C, 0},
    {SDL_SCANCODE_M, 0x4D, 0},          {SDL_SCANCODE_N, 0x4E, 0},           {SDL_SCANCODE_O, 0x4F, 0},
    {SDL_SCANCODE_P, 0x50, 0},          {SDL_SCANCODE_Q, 0x51, 0},           {SDL_SCANCODE_R, 0x52, 0},
    {SDL_SCANCODE_S, 0x53, 0},          {SDL_SCANCODE_T, 0x54, 0},           {SDL_SCANCODE_U, 0x55, 0},
    {SDL_SCANCODE_V, 0x56, 0},          {SDL_SCANCODE_W, 0x57, 0},           {SDL_SCANCODE_X, 0x58, 0},
    {SDL_SCANCODE_Y, 0x59, 0},          {SDL_SCANCODE_Z, 0x5A, 0},           {SDL_SCANCODE_1, 0x31, 0},
    {SDL_SCANCODE_2, 0x32, 0},          {SDL_SCANCODE_3, 0x33, 0},           {SDL_SCANCODE_4, 0x34, 0},
    {SDL_SCANCODE_5, 0x35, 0},          {SDL_SCANCODE_6, 0x36, 0},           {SDL_SCANCODE_7, 0x37, 0},
    {SDL_SCANCODE_8, 0x38, 0},          {SDL_SCANCODE_9, 0x39, 0},           {SDL_SCANCODE_0, 0x30, 0},
    {SDL_SCANCODE_RETURN, 0x0D, 0},     {SDL_SCANCODE_ESCAPE, 0x1B, 0},      {SDL_SCANCODE_BACKSPACE, 0x08, 0},
    {SDL_SCANCODE_TAB, 0x09, 0},        {SDL_SCANCODE_SPACE, 0x20, 0},       {SDL_SCANCODE_MINUS, 0xBD, 0},
    {SDL_SCANCODE_EQUALS, 0xBB, 0},     {SDL_SCANCODE_LEFTBRACKET, 0xDB, 0}, {SDL_SCANCODE_RIGHTBRACKET, 0xDD, 0},
    {SDL_SCANCODE_BACKSLASH, 0xDC, 0},  {SDL_SCANCODE_NONUSHASH, 0xDC, 0},   {SDL_SCANCODE_SEMICOLON, 0xBA, 0},
    {SDL_SCANCODE_APOSTROPHE, 0xDE, 0}, {SDL_SCANCODE_GRAVE, 0xC0, 0},       {SDL_SCANCODE_COMMA, 0xBC, 0},
    {SDL_SCANCODE_PERIOD, 0xBE, 0},     {SDL_SCANCODE_SLASH, 0xBF, 0},       {SDL_SCANCODE_NONUSBACKSLASH, 0xE2, 0},
    {SDL_SCANCODE_CAPSLOCK, 0x14, 0},   {SDL_SCANCODE_F1, 0x70, 0},          {SDL_SCANCODE_F2, 0x71, 0},
    {SDL_SCANCODE_F3, 0x72, 0},         {SDL_SCANCODE_F4, 0x73, 0},          {SDL_SCANCODE_F5, 0x74, 0},
    {SDL_SCANCODE_F6, 0x75, 0},         {SDL_SCANCODE_F7, 0x76, 0},          {SDL_SCANCODE_F8, 0x77, 0},
    {SDL_SCANCODE_F9, 0x78, 0},         {SDL_SCANCODE_F10, 0x79, 0},         {SDL_SCANCODE_F11, 0x7A, 0},
    {SDL_SCANCODE_F12, 0x7B, 0},        {SDL_SCANCODE_F13, 0x7C, 0},         {SDL_SCANCODE_F14, 0x7D, 0},
    {SDL_SCANCODE_F15, 0x7E, 0},        {SDL_SCANCODE_F16, 0x7F, 0},         {SDL_SCANCODE_F17, 0x80, 0},
    {SDL_SCANCODE_F18, 0x81, 0},        {SDL_SCANCODE_F19, 0x82, 0},         {SDL_SCANCODE_F20, 0x83, 0},
    {SDL_SCANCODE_F21, 0x84, 0},        {SDL_SCANCODE_F22, 0x85, 0},         {SDL_SCANCODE_F23, 0x86, 0},
    {SDL_SCANCODE_F24, 0x87, 0},        {SDL_SCANCODE_PRINTSCREEN, 0x2C, 0}, {SDL_SCANCODE_SCROLLLOCK, 0x91, 0},
    {SDL_SCANCODE_PAUSE, 0x13, 0},      {SDL_SCANCODE_INSERT, 0x2D, 0},      {SDL_SCANCODE_HOME, 0x24, 0},
    {SDL_SCANCODE_PAGEUP, 0x21, 0},     {SDL_SCANCODE_DELETE, 0x2E, 0},      {SDL_SCANCODE_END, 0x23, 0},
    {SDL_SCANCODE_PAGEDOWN, 0x22, 0},   {SDL_SCANCODE_RIGHT, 0x27, 0},       {SDL_SCANCODE_LEFT, 0x25, 0},
    {SDL_SCANCODE_DOWN, 0x28, 0},       {SDL_SCANCODE_UP, 0x26, 0},          {SDL_SCANCODE_NUMLOCKCLEAR, 0x90, 0},
    {SDL_SCANCODE_KP_DIVIDE, 0x6F, 0},  {SDL_SCANCODE_KP_MULTIPLY, 0x6A, 0}, {SDL_SCANCODE_KP_MINUS, 0x6D, 0},
    {SDL_SCANCODE_KP_PLUS, 0x6B, 0},    {SDL_SCANCODE_KP_ENTER, 0x0D, 0},    {SDL_SCANCODE_KP_1, 0x61, 0},
    {SDL_SCANCODE_KP_2, 0x62, 0},       {SDL_SCANCODE_KP_3, 0x63, 0},        {SDL_SCANCODE_KP_4, 0x64, 0},
    {SDL_SCANCODE_KP_5, 0x65, 0},       {SDL_SCANCODE_KP_6, 0x66, 0},        {SDL_SCANCODE_KP_7, 0x67, 0},
    {SDL_SCANCODE_KP_8, 0x68, 0},       {SDL_SCANCODE_KP_9, 0x69, 0},        {SDL_SCANCODE_KP_0, 0x60, 0},
    {SDL_SCANCODE_KP_PERIOD, 0x6E, 0},  {SDL_SCANCODE_KP_COMMA, 0x6C, 0},    {SDL_SCANCODE_APPLICATION, 0x5D, 0},
    {SDL_SCANCODE_EXECUTE, 0x2B, 0},    {SDL_SCANCODE_HELP, 0x2F, 0},        {SDL_SCANCODE_SELECT, 0x29, 0},
    {SDL_SCANCODE_CANCEL, 0x03, 0},     {SDL_SCANCODE_CLEAR, 0x0C, 0},       {SDL_SCANCODE_SLEEP, 0x5F, 0},
    {SDL_SCANCODE_MUTE, 0xAD, 0},       {SDL_SCANCODE_VOLUMEDOWN, 0xAE, 0},  {SDL_SCANCODE_VOLUMEUP, 0xAF, 0},
    {SDL_SCANCODE_AUDIONEXT, 0xB0, 0},  {SDL_SCANCODE_AUDIOPREV, 0xB1, 0},   {SDL_SCANCODE_AUDIOSTOP, 0xB2, 0},
    {SDL_SCANCODE_AUDIOPLAY, 0xB3, 0},  {SDL_SCANCODE_LSHIFT, 0xA0, 0x10},   {SDL_SCANCODE_RSHIFT, 0xA1, 0x10},
    {SDL_SCANCODE_LCTRL, 0xA2, 0x11},   {SDL_SCANCODE_RCTRL, 0xA3, 0x11},    {SDL_SCANCODE_LALT, 0xA4, 0x12},
    {SDL_SCANCODE_RALT, 0xA5, 0x12},    {SDL_SCANCODE_LGUI, 0x5B, 0},        {SDL_SCANCODE_RGUI, 0x5C, 0},
};

// A linear search; a code that is not in the table gives nullptr. Several scancodes may lead to
// one virtual key: Return and keypad Enter both give 0x0D, and BACKSLASH and NONUSHASH both give
// 0xDC. A virtual key therefore cannot always be turned back into one scancode.
constexpr const ScancodeKey* FindScancode(int32_t scancode) {
    for (const ScancodeKey& entry : ScancodeTable) {
        if (entry.scancode == scancode) {
            return &entry;
        }
    }
    return nullptr;
}

// [SECTION] Keyboard and mouse state ---------------------------------------------------------------

constexpr int32_t VirtualKeyCount = 256;

// The codes skip 3, which the scancode table gives to the Cancel key, so the middle button is 4. 0
// stands for a button without a code, and OnMouseButton ignores it.
int32_t MouseButtonVirtualKey(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_RIGHT:
            return 2;
        case SDL_BUTTON_MIDDLE:
            return 4;
        case SDL_BUTTON_X1:
            return 5;
        case SDL_BUTTON_X2:
            return 6;
        default:
            return 0;
    }
}

// The press history of one virtual key. count numbers the presses, and latest is a ring with the
// newest KeptPresses of them, where a new press overwrites the oldest. A reader can remember count
// and later ask for the presses made since.
struct PressLog {
    uint32_t count = 0;
    std::array<Press, KeptPresses> latest{};  // press i at i % KeptPresses
};

// scancodeDown tells real changes of a physical key from repeated events, and holders follows from
// those changes through the table. Mouse buttons have flags of their own and do not count in
// holders. Their presses do share the presses array, without a clash, because the scancode table
// uses none of the button codes.
struct KeyboardMouse {
    std::array<bool, SDL_NUM_SCANCODES> scancodeDown{};
    // Per virtual-key code, how many held keys or buttons hold it (Return and keypad Enter share one).
    std::array<uint8_t, VirtualKeyCount> holders{};
    std::array<bool, 8> mouseButtonDown{};  // by virtual-key code 1..6
    std::array<PressLog, VirtualKeyCount> presses{};
    // False until the first mouse event or successful warp. Until then the coordinates below mean
    // nothing, and GetCursorScreenPosition asks SDL instead.
    bool cursorKnown = false;
    int32_t cursorX = 0;
    int32_t cursorY = 0;
};

// The one keyboard and mouse state, made on first use; the event handlers write it and the queries
// read it.
KeyboardMouse& Keys() {
    static KeyboardMouse state;
    return state;
}

// The modifier keys held now, before the press being recorded changes them.
Press PressAt(uint32_t timeMs) {
    const auto& holders = Keys().holders;
    Press press;
    press.timeMs = timeMs;
    // Shift and Ctrl are read from their two side codes, Alt from the generic code 0x12, which
    // Hold counts for either Alt key.
    press.shift = holders[0xA0] > 0 || holders[0xA1] > 0;
    press.ctrl = holders[0xA2] > 0 || holders[0xA3] > 0;
    press.alt = holders[0x12] > 0;
    return press;
}

void RecordPress(int32_t virtualKey, const Press& press) {
    PressLog& log = Keys().presses[static_cast<std::size_t>(virtualKey)];
    // The place comes from the count before it is raised, so press number i lies at i %
    // KeptPresses. GetPress relies on this.
    log.latest[log.count % KeptPresses] = press;
    ++log.count;
}

// Counts the holders of a virtual key rather than keeping a flag. With Return down and then keypad
// Enter, the count for 0x0D goes to 1 and 2, and one press is recorded. Letting Return go leaves
// 1, so the key still reads as held. Each down needs one matching up, which OnKey ensures by
// passing on changes only.
void Hold(int32_t virtualKey, bool down, const Press& press) {
    // 0 is the table's mark for a key without a generic code, so OnKey can pass genericKey on
    // untested.
    if (virtualKey <= 0 || virtualKey >= VirtualKeyCount) {
        return;
    }
    uint8_t& holders = Keys().holders[virtualKey];
    if (down) {
        if (holders++ == 0) {
            RecordPress(virtualKey, press);
        }
    } else if (holders > 0) {
        --holders;
    }
}

void OnKey(const SDL_KeyboardEvent& key) {
    const int32_t scancode = key.keysym.scancode;
    if (scancode < 0 || scancode >= SDL_NUM_SCANCODES) {
        return;
    }
    const bool down = key.type == SDL_KEYDOWN;
    bool& wasDown = Keys().scancodeDown[scancode];
    if (down == wasDown) {
        return;  // auto-repeat, or a release SDL reports after resetting the keyboard
    }
    wasDown = down;
    if (const ScancodeKey* entry = FindScancode(scancode)) {
        // Taken once, before either Hold: pressing left Shift alone records shift as false for
        // both 0xA0 and 0x10. Taken after the first Hold, it would show the key as its own
        // modifier.
        const Press press = PressAt(key.timestamp);
        Hold(entry->virtualKey, down, press);
        Hold(entry->genericKey, down, press);
    }
}

// One button maps to one code, so a flag is enough and Hold is not used. A press is recorded on
// the change from up to down; a second down without an up between them adds none.
void OnMouseButton(const SDL_MouseButtonEvent& button) {
    const int32_t key = MouseButtonVirtualKey(button.button);
    if (key == 0) {
        return;
    }
    const bool down = button.type == SDL_MOUSEBUTTONDOWN;
    bool& wasDown = Keys().mouseButtonDown[static_cast<std::size_t>(key)];
    if (down && !wasDown) {
        RecordPress(key, PressAt(button.timestamp));
    }
    wasDown = down;
}

// Mouse events carry client coordinates of their window.
void TrackCursor(uint32_t windowId, int32_t x, int32_t y) {
    int wx = 0;
    int wy = 0;
    // The window's position turns client coordinates into screen ones: a window at (100, 50) and
    // an event at (10, 20) give (110, 70). When no window is found the offset stays 0.
    if (SDL_Window* window = windowId != 0 ? SDL_GetWindowFromID(windowId) : nullptr) {
        SDL_GetWindowPosition(window, &wx, &wy);
    }
    KeyboardMouse& keys = Keys();
    keys.cursorKnown = true;
    keys.cursorX = wx + x;
    keys.cursorY = wy + y;
}

// [SECTION] Gamepads -----------------------------------------------------------------------------

struct PadButton {
    SDL_GameControllerButton button;
    uint16_t bit;
    uint16_t keystrokeCode;  // VK_PAD_*
};

constexpr PadButton PadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, ButtonA, 0x5800},
    {SDL_CONTROLLER_BUTTON_B, ButtonB, 0x5801},
    {SDL_CONTROLLER_BUTTON_X, ButtonX, 0x5802},
    {SDL_CONTROLLER_BUTTON_Y, ButtonY, 0x5803},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, ButtonRightShoulder, 0x5804},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, ButtonLeftShoulder, 0x5805},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, ButtonDpadUp, 0x5810},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, ButtonDpadDown, 0x5811},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, ButtonDpadLeft, 0x5812},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, ButtonDpadRight, 0x5813},
    {SDL_CONTROLLER_BUTTON_START, ButtonStart, 0x5814},
    {SDL_CONTROLLER_BUTTON_BACK, ButtonBack, 0x5815},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, ButtonLeftThumb, 0x5816},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, ButtonRightThumb, 0x5817},
};
// Sizes the per-button arrays of PadSlot. They are indexed by the row in PadButtons, not by SDL's
// button value, so a new row gets its place in them by itself.
constexpr std::size_t PadButtonCount = sizeof(PadButtons) / sizeof(PadButtons[0]);

const PadButton* FindPadButton(int32_t button) {
    for (const PadButton& entry : PadButtons) {
        if (entry.button == button) {
            return &entry;
        }
    }
    return nullptr;
}

// SDL limits one rumble to about 65 s; a held vibration is sent again well before that.
constexpr uint32_t RumbleRefreshMs = 30000;

// The state of one gamepad user. The slot is in use while controller is set, and it then owns that
// SDL reference. Assigning PadSlot{} drops the queue, the vibration and the repeats but does not
// close the controller, so ClosePad closes it first.
struct PadSlot {
    SDL_GameController* controller = nullptr;
    SDL_JoystickID instance = -1;
    GamepadState state;
    std::array<bool, PadButtonCount> held{};
    std::array<bool, PadButtonCount> repeating{};  // pressed while open, so it auto-repeats
    std::array<uint32_t, PadButtonCount> nextRepeatMs{};
    std::deque<Keystroke> keystrokes;
    Vibration vibration;
    // When the vibration was last sent; GetState works out from it when to send again.
    uint32_t rumbleSentMs = 0;
    bool noMotorsReported = false;
};

// StartGamepads sets one of started and failed, and neither is cleared afterwards: a failed start
// is remembered, not tried again.
struct Gamepads {
    bool started = false;
    bool failed = false;
    std::array<PadSlot, MaxGamepads> slots;
};

Gamepads& Pads() {
    static Gamepads pads;
    return pads;
}

// Reading the unsigned difference as signed keeps the order across the wrap. With now = 5 and due
// = 0xFFFFFFFB the difference is 10, so the time is reached, where now >= due would say no. This
// holds while the two are less than 2^31 ms, about 24 days, apart.
bool TimeReached(uint32_t now, uint32_t due) {
    return static_cast<int32_t>(now - due) >= 0;  // SDL's millisecond clock wraps after 49 days
}

// Events name a pad by SDL's instance id, which is not the user index callers pass. A pad that got
// no slot gives nullptr, and its events are dropped.
PadSlot* SlotOf(SDL_JoystickID instance) {
    for (PadSlot& slot : Pads().slots) {
        if (slot.controller && slot.instance == instance) {
            return &slot;
        }
    }
    return nullptr;
}

int16_t FlipY(int16_t sdlValue) {
    // SDL's y grows downwards, XInput's upwards; -(-32768) does not fit.
    return static_cast<int16_t>(sdlValue == -32768 ? 32767 : -sdlValue);
}

uint8_t TriggerByte(int16_t sdlValue) {
    if (sdlValue <= 0) {
        return 0;
    }
    // Scales 0..32767 to 0..255, rounded to the nearest by adding half the divisor. 32767 gives
    // 255, 16384 gives 128, and 65 is the first value that gives 1.
    return static_cast<uint8_t>((static_cast<int32_t>(sdlValue) * 255 + 16383) / 32767);
}

void SetAxis(PadSlot& slot, int32_t axis, int16_t value) {
    GamepadState& state = slot.state;
    switch (axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            state.thumbLX = value;
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            state.thumbLY = FlipY(value);
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            state.thumbRX = value;
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            state.thumbRY = FlipY(value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            state.leftTrigger = TriggerByte(value);
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            state.rightTrigger = TriggerByte(value);
            break;
        default:
            // Nothing in the state changed, so packetNumber must not move.
            return;
    }
    // Raised for every axis event taken, so a caller comparing the numbers of two states can tell
    // that input came between them.
    ++state.packetNumber;
}

// The queue is bounded: when nobody reads it, the oldest keystroke gives way to the new one. A
// late reader finds the newest ones, and may see a key-up whose key-down was dropped.
void Enqueue(PadSlot& slot, std::size_t userIndex, uint16_t code, uint16_t flags) {
    if (slot.keystrokes.size() >= KeystrokeQueueLength) {
        slot.keystrokes.pop_front();
    }
    slot.keystrokes.push_back(Keystroke{code, flags, static_cast<uint8_t>(userIndex)});
}

void SetButton(PadSlot& slot, int32_t button, bool down, uint32_t timeMs) {
    const PadButton* entry = FindPadButton(button);
    if (!entry) {
        return;  // Guide, paddles and touchpad have no XInput button
    }
    const std::size_t index = static_cast<std::size_t>(entry - PadButtons);
    // A report that changes nothing must not queue a second keystroke or restart the repeat delay.
    if (slot.held[index] == down) {
        return;
    }
    slot.held[index] = down;
    slot.state.buttons =
        static_cast<uint16_t>(down ? slot.state.buttons | entry->bit : slot.state.buttons & ~entry->bit);
    ++slot.state.packetNumber;
    // The user index is found from the slot's address, so slot has to be the element of
    // Pads().slots itself, not a copy.
    const std::size_t userIndex = static_cast<std::size_t>(&slot - Pads().slots.data());
    Enqueue(slot, userIndex, entry->keystrokeCode, down ? KeystrokeKeyDown : KeystrokeKeyUp);
    // A release ends the repeating, and the due time set with it is then not looked at. For a
    // press, the delay runs from the event's own time, not from when it was handled.
    slot.repeating[index] = down;
    slot.nextRepeatMs[index] = timeMs + KeystrokeRepeatDelayMs;
}

// deviceIndex is a place in SDL's current device list and serves only to open the pad; the
// instance id identifies it from then on. The pad takes the lowest free slot: if user 0's pad is
// removed, the next one connected becomes user 0, while the others keep their index.
void OpenPad(int32_t deviceIndex) {
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (!controller) {
        Platform::Log(Platform::LogLevel::Error, "A gamepad could not be opened: %s\n", SDL_GetError());
        return;
    }
    const SDL_JoystickID instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    if (SlotOf(instance)) {
        SDL_GameControllerClose(controller);  // opening again only added a reference
        return;
    }
    for (PadSlot& slot : Pads().slots) {
        if (slot.controller) {
            continue;
        }
        slot = PadSlot{};
        slot.controller = controller;
        slot.instance = instance;
        // The state at connection; events bring every later change. Buttons already held make no keystroke.
        for (int32_t axis = 0; axis < SDL_CONTROLLER_AXIS_MAX; ++axis) {
            SetAxis(slot, axis, SDL_GameControllerGetAxis(controller, static_cast<SDL_GameControllerAxis>(axis)));
        }
        for (std::size_t i = 0; i < PadButtonCount; ++i) {
            // repeating stays false here, so a button held through the connection does not
            // auto-repeat until it is released and pressed again.
            if (SDL_GameControllerGetButton(controller, PadButtons[i].button)) {
                slot.held[i] = true;
                slot.state.buttons = static_cast<uint16_t>(slot.state.buttons | PadButtons[i].bit);
            }
        }
        return;
    }
    SDL_GameControllerClose(controller);  // more pads than XInput has users
}

void ClosePad(SDL_JoystickID instance) {
    if (PadSlot* slot = SlotOf(instance)) {
        SDL_GameControllerClose(slot->controller);
        *slot = PadSlot{};
    }
}

// The common entry for calls with a user index. The range is tested first, so a bad index does not
// start SDL's controller subsystem, while the first good one does. Slots are filled when the added
// events pass through HandleEvent, so that first call finds no pad yet.
PadSlot* ConnectedSlot(uint32_t userIndex) {
    if (userIndex >= MaxGamepads || !StartGamepads()) {
        return nullptr;
    }
    PadSlot& slot = Pads().slots[userIndex];
    return slot.controller ? &slot : nullptr;
}

void SendRumble(PadSlot& slot, uint32_t nowMs) {
    // Noted even when the rumble fails; otherwise GetState would try again on every call once the
    // refresh is due.
    slot.rumbleSentMs = nowMs;
    // With both motors at 0 the duration is 0 as well, which ends the vibration; otherwise the
    // longest time is asked for and GetState renews it.
    const Uint32 duration = slot.vibration.leftMotorSpeed || slot.vibration.rightMotorSpeed ? 0xFFFF : 0;
    if (SDL_GameControllerRumble(slot.controller, slot.vibration.leftMotorSpeed, slot.vibration.rightMotorSpeed,
                                 duration) != 0 &&
        !slot.noMotorsReported) {
        // Warns once per connection, since the flag is reset with the slot when the pad is closed.
        slot.noMotorsReported = true;
        Platform::Log(Platform::LogLevel::Warning, "This gamepad cannot vibrate: %s\n", SDL_GetError());
    }
}

}  // namespace

// [SECTION] Events ------------------------------------------------------------------------------

void HandleEvent(const void* sdlEvent) {
    if (!sdlEvent) {
        return;
    }
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            OnKey(event.key);
            break;
        case SDL_MOUSEMOTION:
            TrackCursor(event.motion.windowID, event.motion.x, event.motion.y);
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // A click carries a position too; taking it keeps the cursor right even when no motion
            // event came before.
            TrackCursor(event.button.windowID, event.button.x, event.button.y);
            OnMouseButton(event.button);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            // Pads are opened only after StartGamepads has succeeded. In this event "which" is a
            // device index; in the other controller events it is an instance id.
            if (Pads().started) {
                OpenPad(event.cdevice.which);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            ClosePad(event.cdevice.which);
            break;
        case SDL_CONTROLLERAXISMOTION:
            if (PadSlot* slot = SlotOf(event.caxis.which)) {
                SetAxis(*slot, event.caxis.axis, event.caxis.value);
            }
            break;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (PadSlot* slot = SlotOf(event.cbutton.which)) {
                SetButton(*slot, event.cbutton.button, event.type == SDL_CONTROLLERBUTTONDOWN, event.cbutton.timestamp);
            }
            break;
        default:
            break;
    }
}

// Gives the side-specific code where there is one: left Shift gives 0xA0, and
// GenericVirtualKeyFromScancode gives its 0x10. 0 means that the key is not in the table.
int32_t VirtualKeyFromScancode(int32_t scancode) {
    const ScancodeKey* entry = FindScancode(scancode);
    return entry ? entry->virtualKey : 0;
}

// 0 both for a key that is not in the table and for one without a generic code, such as a letter.
int32_t GenericVirtualKeyFromScancode(int32_t scancode) {
    const ScancodeKey* entry = FindScancode(scancode);
    return entry ? entry->genericKey : 0;
}

// Answers from the events handled so far, not from the device. Side-specific and generic codes
// both work, as OnKey holds both: with the two Shift keys down, 0x10 has two holders and stays
// held until both are up.
bool IsKeyHeld(int32_t virtualKey) {
    if (virtualKey <= 0 || virtualKey >= VirtualKeyCount) {
        return false;
    }
    const KeyboardMouse& keys = Keys();
    // Codes from 8 up lie beyond the button flags. Code 3 has a flag that no button sets, so the
    // Cancel key is still found through holders.
    if (virtualKey < static_cast<int32_t>(keys.mouseButtonDown.size()) && keys.mouseButtonDown[virtualKey]) {
        return true;
    }
    return keys.holders[virtualKey] > 0;
}

// A caller that keeps the last count sees presses that began and ended between two of its looks,
// which IsKeyHeld would miss. The presses since then are numbered from the old count up to the new
// count - 1, and GetPress takes those numbers.
uint32_t PressCount(int32_t virtualKey) {
    if (virtualKey < 0 || virtualKey >= VirtualKeyCount) {
        return 0;
    }
    return Keys().presses[static_cast<std::size_t>(virtualKey)].count;
}

bool GetPress(int32_t virtualKey, uint32_t index, Press& press) {
    if (virtualKey < 0 || virtualKey >= VirtualKeyCount) {
        return false;
    }
    const PressLog& log = Keys().presses[static_cast<std::size_t>(virtualKey)];
    // Both counts wrap: the distance back from the newest tells a kept press from another.
    const uint32_t age = log.count - index;
    // With a count of 10, index 9 has age 1 and is the newest press. Index 10 has age 0 and has
    // not happened yet; index 11 wraps to 0xFFFFFFFF and is refused as too old. On refusal press
    // is left unchanged.
    if (age == 0 || age > KeptPresses) {
        return false;
    }
    press = log.latest[index % KeptPresses];
    return true;
}

// Prefers the position from the events, so that it agrees with the button state built from the
// same stream. SDL is asked for the pointer only while no position is known.
void GetCursorScreenPosition(int32_t& x, int32_t& y) {
    const KeyboardMouse& keys = Keys();
    if (keys.cursorKnown) {
        x = keys.cursorX;
        y = keys.cursorY;
        return;
    }
    int cx = 0;
    int cy = 0;
    SDL_GetGlobalMouseState(&cx, &cy);
    x = cx;
    y = cy;
}

bool WarpCursor(int32_t x, int32_t y) {
    // The server keeps the pointer on the displays, and a pointer put off our window sends us no
    // motion that would correct the state: clamp here as the server does.
    SDL_Rect screen{};
    // Builds the box around all displays; a width of 0 marks that none has been added yet. Two
    // displays of 1920x1080 side by side from (0, 0) give 3840x1080, so x = 5000 is clamped to
    // 3839.
    for (int display = 0; display < SDL_GetNumVideoDisplays(); ++display) {
        SDL_Rect bounds;
        if (SDL_GetDisplayBounds(display, &bounds) == 0) {
            if (screen.w == 0) {
                screen = bounds;
            } else {
                SDL_UnionRect(&screen, &bounds, &screen);
            }
        }
    }
    // Without any display bounds the position goes on unclamped; std::clamp needs a lower limit no
    // greater than the upper one.
    if (screen.w > 0 && screen.h > 0) {
        x = std::clamp(x, screen.x, screen.x + screen.w - 1);
        y = std::clamp(y, screen.y, screen.y + screen.h - 1);
    }
    if (SDL_WarpMouseGlobal(x, y) != 0) {
        return false;
    }
    // Set at once, without waiting for a motion event, so a read straight after the warp gives the
    // new place. A failed warp leaves the old state.
    KeyboardMouse& keys = Keys();
    keys.cursorKnown = true;
    keys.cursorX = x;
    keys.cursorY = y;
    return true;
}

// Starts SDL's controller subsystem once; later calls return the first outcome. ConnectedSlot
// calls it on every query, so a remembered failure also keeps the warning from being logged each
// time. The hints are set before the start so that they are in force when pads are opened.
bool StartGamepads() {
    Gamepads& pads = Pads();
    if (pads.started || pads.failed) {
        return pads.started;
    }
    // XInput reads pads whatever window has the focus; SDL's default drops pad events then.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // XInput's buttons are positions (A is the lower face button), not printed labels.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        pads.failed = true;
        Platform::Log(Platform::LogLevel::Warning, "Gamepad input is unavailable: %s\n", SDL_GetError());
        return false;
    }
    pads.started = true;
    return true;
}

// state is reset first, so a caller that ignores the result reads defaults, not old input. The
// call also keeps a vibration going, so a held one lasts only while somebody polls.
uint32_t GetState(uint32_t userIndex, GamepadState& state) {
    state = GamepadState{};
    PadSlot* slot = ConnectedSlot(userIndex);
    if (!slot) {
        return ResultNotConnected;
    }
    const uint32_t now = SDL_GetTicks();
    // A vibration sent at 1000 ms is sent again by the first call at or after 31000 ms. With both
    // motors at 0 there is nothing to renew.
    if ((slot->vibration.leftMotorSpeed || slot->vibration.rightMotorSpeed) &&
        TimeReached(now, slot->rumbleSentMs + RumbleRefreshMs)) {
        SendRumble(*slot, now);
    }
    state = slot->state;
    return ResultSuccess;
}

uint32_t GetKeystroke(uint32_t userIndex, Keystroke& keystroke) {
    return GetKeystrokeAt(userIndex, SDL_GetTicks(), keystroke);
}

// nowMs must come from the same clock as the SDL event timestamps, SDL_GetTicks, because the
// repeat times are reckoned from those. Each call hands out at most one keystroke, so a caller
// repeats it until ResultEmpty.
uint32_t GetKeystrokeAt(uint32_t userIndex, uint32_t nowMs, Keystroke& keystroke) {
    keystroke = Keystroke{};
    PadSlot* slot = ConnectedSlot(userIndex);
    if (!slot) {
        return ResultNotConnected;
    }
    // Repeats are made only when the queue is empty, so real presses and releases come out first
    // and unread repeats do not pile up.
    if (slot->keystrokes.empty()) {
        for (std::size_t i = 0; i < PadButtonCount; ++i) {
            if (!slot->repeating[i] || !TimeReached(nowMs, slot->nextRepeatMs[i])) {
                continue;
            }
            // Several buttons may be due at once. Each gets its repeat queued here, and the
            // following calls hand out the rest.
            Enqueue(*slot, userIndex, PadButtons[i].keystrokeCode, KeystrokeKeyDown | KeystrokeRepeat);
            // A steady rate, without catching up on repeats nobody read.
            const uint32_t next = slot->nextRepeatMs[i] + KeystrokeRepeatIntervalMs;
            // With an interval of, say, 100 ms and a repeat due at 1000: read at 1030, the next is
            // due at 1100, which keeps the rhythm. Read at 1500, 1100 has passed too, so the next
            // is due at 1600 and the missed ones are skipped.
            slot->nextRepeatMs[i] = TimeReached(nowMs, next) ? nowMs + KeystrokeRepeatIntervalMs : next;
        }
    }
    if (slot->keystrokes.empty()) {
        // Connected but with nothing to report, which differs from ResultNotConnected above.
        return ResultEmpty;
    }
    keystroke = slot->keystrokes.front();
    slot->keystrokes.pop_front();
    return ResultSuccess;
}

uint32_t SetState(uint32_t userIndex, const Vibration& vibration) {
    PadSlot* slot = ConnectedSlot(userIndex);
    if (!slot) {
        return ResultNotConnected;
    }
    // Kept in the slot so that GetState can send it again; closing the pad forgets it.
    // ResultSuccess means that a pad is connected, not that it has motors: a failed rumble is only
    // logged.
    slot->vibration = vibration;
    SendRumble(*slot, SDL_GetTicks());
    return ResultSuccess;
}

}  // namespace Platform::Input
