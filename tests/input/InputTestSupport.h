// Helpers of the input tests: SDL events fed to the platform input state exactly as the window's
// pump feeds them, and recorders of what reaches listeners on the event bus.
#pragma once

#include <SDL.h>

#include <string>
#include <vector>

#include "core/EventBus.h"
#include "events/Events.h"
#include "platform/Input.h"

namespace InputTest {

inline void Feed(const SDL_Event& event) {
    Platform::Input::HandleEvent(&event);
}

inline void Key(SDL_Scancode scancode, bool down, bool repeat = false, uint32_t timeMs = 0) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.timestamp = timeMs;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    Feed(event);
}

inline void MouseButton(uint8_t button, bool down, uint32_t timeMs = 0) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.timestamp = timeMs;
    event.button.button = button;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Feed(event);
}

// Releases every key and mouse button, so each test starts from an idle keyboard and mouse.
inline void ReleaseAll() {
    for (int scancode = 0; scancode < SDL_NUM_SCANCODES; ++scancode) {
        Key(static_cast<SDL_Scancode>(scancode), false);
    }
    for (uint8_t button = 1; button <= 5; ++button) {
        MouseButton(button, false);
    }
}

// Feeds every queued SDL event to the input state (what Window::PumpEvents does).
inline void PumpSdl() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        Feed(event);
    }
}

// Records, in order, the names of the events that reach it.
struct NameLog {
    std::vector<std::string> names;

    template <class T>
    void Listen() {
        EventBus::Subscribe<T>(this, [this](const T* event) {
            names.push_back(event->GetName());
            return false;
        });
    }

    // Every event the input system publishes: the key families, ANY and the Ctrl shortcuts.
    void ListenToKeyEvents() {
#define BK_LISTEN_FAMILY(Stem, Code) \
    Listen<Stem##Triggered>();       \
    Listen<Stem##Down>();            \
    Listen<Stem##Released>();
        BK_KEY_TABLE(BK_LISTEN_FAMILY)
        BK_LISTEN_FAMILY(ANY, 0)
        BK_LISTEN_FAMILY(BACKSPACE, 0x08)
#undef BK_LISTEN_FAMILY
#define BK_LISTEN_SHORTCUT(Letter, Phase) Listen<Ctrl##Letter##Phase>();
        BK_CTRL_SHORTCUT_TABLE(BK_LISTEN_SHORTCUT)
#undef BK_LISTEN_SHORTCUT
    }

    NameLog() = default;
    ~NameLog() {
        EventBus::Unsubscribe(this);
    }
    NameLog(const NameLog&) = delete;
    NameLog& operator=(const NameLog&) = delete;
};

// Records every KeyEvent; subscribe it before anything that consumes the records.
struct KeyLog {
    std::vector<KeyEvent> records;
    KeyLog() {
        EventBus::Subscribe<KeyEvent>(this, [this](const KeyEvent* event) {
            records.push_back(*event);
            return false;
        });
    }
    ~KeyLog() { EventBus::Unsubscribe(this); }
    KeyLog(const KeyLog&) = delete;
    KeyLog& operator=(const KeyLog&) = delete;
};

// "down", "triggered" or "released".
inline std::string Phase(const KeyEvent& event) {
    if (event.triggered) {
        return "triggered";
    }
    if (event.released) {
        return "released";
    }
    return event.down ? "down" : "none";
}

}  // namespace InputTest

namespace InputTest {

// A virtual SDL game controller (buttons in SDL's order, axes leftx, lefty, rightx, righty and the
// two triggers), recording the rumble it is asked for.
class VirtualPad {
public:
    static constexpr int Axes = 6;
    static constexpr int Buttons = 15;

    // Attaches the pad with its triggers at rest, then pumps so that the input state opens it.
    bool Attach() {
        if (!Platform::Input::StartGamepads()) {
            return false;
        }
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = Axes;
        desc.nbuttons = Buttons;
        desc.name = "BraskEngine Test Pad";
        desc.userdata = this;
        desc.Rumble = [](void* self, Uint16 low, Uint16 high) {
            static_cast<VirtualPad*>(self)->rumbles.push_back({low, high});
            return 0;
        };
        index_ = SDL_JoystickAttachVirtualEx(&desc);
        if (index_ < 0) {
            return false;
        }
        instance_ = SDL_JoystickGetDeviceInstanceID(index_);
        joystick_ = SDL_JoystickOpen(index_);
        if (!joystick_) {
            return false;
        }
        // A virtual axis starts at 0, which is a half-pulled trigger.
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MIN);
        SetAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, SDL_JOYSTICK_AXIS_MIN);
        PumpSdl();
        return true;
    }

    void Detach() {
        if (joystick_) {
            SDL_JoystickClose(joystick_);
            joystick_ = nullptr;
        }
        if (instance_ >= 0) {
            for (int i = 0; i < SDL_NumJoysticks(); ++i) {
                if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
                    SDL_JoystickDetachVirtual(i);
                    break;
                }
            }
            instance_ = -1;
        }
        PumpSdl();
    }

    ~VirtualPad() { Detach(); }

    // Raw joystick values: SDL's y grows downwards; triggers run from -32768 (rest) to 32767.
    void SetAxis(int axis, int16_t value) { SDL_JoystickSetVirtualAxis(joystick_, axis, value); }
    void SetButton(SDL_GameControllerButton button, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, button, down ? 1 : 0);
    }

    // A controller event as SDL would report it for this pad.
    void FeedControllerAxis(SDL_GameControllerAxis axis, int16_t value) const {
        SDL_Event event{};
        event.type = SDL_CONTROLLERAXISMOTION;
        event.caxis.which = instance_;
        event.caxis.axis = static_cast<Uint8>(axis);
        event.caxis.value = value;
        Feed(event);
    }
    void FeedControllerButton(SDL_GameControllerButton button, bool down, uint32_t timeMs) const {
        SDL_Event event{};
        event.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        event.cbutton.timestamp = timeMs;
        event.cbutton.which = instance_;
        event.cbutton.button = static_cast<Uint8>(button);
        event.cbutton.state = down ? SDL_PRESSED : SDL_RELEASED;
        Feed(event);
    }

    struct Rumble {
        uint16_t low;
        uint16_t high;
    };
    std::vector<Rumble> rumbles;

private:
    int index_ = -1;
    SDL_JoystickID instance_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

}  // namespace InputTest
