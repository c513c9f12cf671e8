// The input manager's polls and handlers. Key and button state, and the presses since the last
// poll, come from the platform input state; every event goes out on the event bus as it is
// built, so modifier flags are read from the was-down set at that moment.
#include "input/InputManager.h"

#include <algorithm>
#include <cmath>

#include "core/EventBus.h"
#include "events/CameraEvents.h"
#include "events/EditorEvents.h"
#include "events/GamepadEvents.h"
#include "events/KeyEvents.h"
#include "events/MouseEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"

namespace BK::Manager {
namespace {

bool IsGamepadButton(uint16_t code) {
    switch (code) {
#define BK_PAD_CASE(Stem, Code) case Code:
        BK_GAMEPAD_BUTTON_TABLE(BK_PAD_CASE)
#undef BK_PAD_CASE
        return true;
        default:
            return false;
    }
}

struct StickValue {
    float x = 0.0f;
    float y = 0.0f;
    bool outside = false;
};

// XInput's dead-zone rule: the magnitude beyond the dead zone, rescaled to 0..1, along the
// stick's direction. The magnitude is taken in double so that a deflection of exactly the dead
// zone stays inside it.
StickValue Stick(int16_t thumbX, int16_t thumbY, float deadZone) {
    const double x = thumbX;
    const double y = thumbY;
    const double magnitude = std::sqrt(x * x + y * y);
    if (!(magnitude > deadZone)) {
        return {};
    }
    const double normalised = (std::min(magnitude, 32767.0) - deadZone) / (32767.0 - deadZone);
    return {static_cast<float>(x / magnitude * normalised), static_cast<float>(y / magnitude * normalised),
            normalised > 0.0};
}

float Trigger(uint8_t value) {
    const int32_t threshold = InputManager::TriggerThreshold;
    if (value <= threshold) {
        return 0.0f;
    }
    return static_cast<float>(std::min<int32_t>(value, 255) - threshold) / static_cast<float>(255 - threshold);
}

template <class Moved, class Released>
void PublishStick(const StickValue& value, bool& active) {
    if (value.outside) {
        active = true;
        Moved event;
        event._x = value.x;
        event._y = value.y;
        EventBus::Publish(event);
    } else if (active) {
        active = false;
        EventBus::Publish(Released{});
    }
}

template <class Pulled, class Released>
void PublishTrigger(float value, bool& active) {
    if (value > 0.0f) {
        active = true;
        Pulled event;
        event._value = value;
        EventBus::Publish(event);
    } else if (active) {
        active = false;
        EventBus::Publish(Released{});
    }
}

}  // namespace

InputManager::InputManager() {
    // Presses from before the manager are not its to report.
    for (KeyCode key = 0; key < KeyStates; ++key) {
        pressesSeen_[static_cast<std::size_t>(key)] = Platform::Input::PressCount(key);
    }
    EventBus::Subscribe<WindowsResizeEvent>(this, [this](const WindowsResizeEvent* e) { return OnWindowsResize(e); });
    EventBus::Subscribe<EditorGameWindowResize>(
        this, [this](const EditorGameWindowResize* e) { return OnEditorGameWindowResize(e); });
    EventBus::Subscribe<EditorGameWindowPosition>(
        this, [this](const EditorGameWindowPosition* e) { return OnEditorGameWindowPosition(e); });
    EventBus::Subscribe<CameraDataEvent>(this, [this](const CameraDataEvent* e) { return OnCameraData(e); });
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) { return OnScenePlay(); });
    EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) { return OnSceneHalt(); });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) { return OnSceneHalt(); });
}

InputManager::~InputManager() {
    EventBus::Unsubscribe(this);
}

bool InputManager::OnWindowsResize(const WindowsResizeEvent* event) {
    imageWidth_ = event->width;
    imageHeight_ = event->height;
    windowWidth_ = event->windowWidth;
    windowHeight_ = event->windowHeight;
    return false;
}

bool InputManager::OnEditorGameWindowResize(const EditorGameWindowResize* event) {
    gameWidth_ = event->width;
    gameHeight_ = event->height;
    return false;
}

bool InputManager::OnEditorGameWindowPosition(const EditorGameWindowPosition* event) {
    gameX_ = event->x;
    gameY_ = event->y;
    return false;
}

bool InputManager::OnCameraData(const CameraDataEvent* event) {
    view_ = event->view;
    projection_ = event->projection;
    cameraPosition_ = event->position;
    return false;
}

bool InputManager::OnScenePlay() {
    playing_ = true;
    return false;
}

bool InputManager::OnSceneHalt() {
    playing_ = false;
    return false;
}

bool InputManager::Held(KeyCode key) const {
    return Platform::Input::IsKeyHeld(key);
}

bool InputManager::Shift() const {
    return wasDown_[Keys::LSHIFT] || wasDown_[Keys::RSHIFT];
}
bool InputManager::Ctrl() const {
    return wasDown_[Keys::LCONTROL] || wasDown_[Keys::RCONTROL];
}
bool InputManager::Alt() const {
    return wasDown_[Keys::MENU];
}

bool InputManager::IsTriggered(KeyCode key) const {
    return key >= 0 && key < KeyStates && Held(key) && !wasDown_[static_cast<std::size_t>(key)];
}

bool InputManager::ConsumeTrigger(KeyCode key) {
    if (IsTriggered(key)) {
        wasDown_[static_cast<std::size_t>(key)] = true;
        return true;
    }
    if (key >= 0 && key < KeyStates && !Held(key)) {
        wasDown_[static_cast<std::size_t>(key)] = false;
    }
    return false;
}

InputManager::NewPresses InputManager::TakePresses(KeyCode key) {
    NewPresses fresh;
    if (key < 0 || key >= KeyStates) {
        return fresh;
    }
    uint32_t& seen = pressesSeen_[static_cast<std::size_t>(key)];
    const uint32_t total = Platform::Input::PressCount(key);
    if (total - seen > Platform::Input::KeptPresses) {
        seen = total - Platform::Input::KeptPresses;  // older ones are no longer kept
    }
    for (; seen != total; ++seen) {
        if (Platform::Input::GetPress(key, seen, fresh.presses[fresh.count])) {
            ++fresh.count;
        }
    }
    return fresh;
}

template <class Down, class Released, class Pressed, class DoubleClick>
void InputManager::PollButton(KeyCode button, DoubleClickWindow& window) {
    const auto bit = static_cast<std::size_t>(button);
    // The keyboard poll that records the modifiers runs after this one: the flags are those of
    // the previous step.
    auto publish = [this](auto event) {
        event.shift = Shift();
        event.ctrl = Ctrl();
        event.alt = Alt();
        EventBus::Publish(event);
    };
    // A press within the half second after the window's opening press completes a double click,
    // by the presses' own times; a press without a time opens no window.
    auto click = [&](const Platform::Input::Press* press) {
        if (press && window.open && press->timeMs - window.pressMs < DoubleClickMs) {
            publish(DoubleClick{});
            window.open = false;
        } else {
            publish(Pressed{});
            window.open = press != nullptr;
            window.pressMs = press ? press->timeMs : 0;
        }
    };
    const bool held = Held(button);
    const NewPresses fresh = TakePresses(button);
    if (fresh.count == 0) {
        if (held) {
            publish(Down{});
        }
        if (!held && wasDown_[bit]) {
            wasDown_[bit] = false;
            publish(Released{});
        }
        if (held && ConsumeTrigger(button)) {
            click(nullptr);  // held since before the manager
        }
        return;
    }
    // Every press since the last poll counts: the first as a step sees a press (down, the
    // release of one held at the last poll, pressed or double click), each later one after the
    // release of the one before it; a button up by now is released last.
    for (uint32_t i = 0; i < fresh.count; ++i) {
        if (i > 0) {
            publish(Released{});
        }
        publish(Down{});
        if (i == 0 && wasDown_[bit]) {
            publish(Released{});
        }
        wasDown_[bit] = true;
        click(&fresh.presses[i]);
    }
    if (!held) {
        wasDown_[bit] = false;
        publish(Released{});
    }
}

void InputManager::UpdateMouse() {
    cursorPoint.x = cursorPoint.x - windowWidth_ / 2;
    cursorPoint.y = windowHeight_ / 2 - cursorPoint.y;
    dx_ = cursorPoint.x - previousCursor_.x;
    dy_ = cursorPoint.y - previousCursor_.y;
    previousCursor_ = cursorPoint;

    if (std::fabs(static_cast<float>(dx_)) > 0.0001f || std::fabs(static_cast<float>(dy_)) > 0.0001f) {
        MouseMoveEvent move;
        move.x = cursorPoint.x;
        move.y = cursorPoint.y;
        move.dx = dx_;
        move.dy = dy_;
        EventBus::Publish(move);
    }

    PollButton<LMouseDownEvent, LMouseReleasedEvent, LMousePressedEvent, LMouseDoubleClickEvent>(Keys::LeftMouseButton,
                                                                                                 leftClick_);
    PollButton<RMouseDownEvent, RMouseReleasedEvent, RMousePressedEvent, RMouseDoubleClickEvent>(Keys::RightMouseButton,
                                                                                                 rightClick_);
}

void InputManager::PublishKey(KeyCode key, bool shift, bool ctrl, bool alt, bool triggered, bool down, bool released) {
    KeyEvent event;
    event.key = key;
    event.shift = shift;
    event.ctrl = ctrl;
    event.alt = alt;
    event.triggered = triggered;
    event.down = down;
    event.released = released;
    EventBus::Publish(event);
}

void InputManager::UpdateKeyboard() {
    for (KeyCode key = FirstPolledKey; key <= LastPolledKey; ++key) {
        const auto bit = static_cast<std::size_t>(key);
        const NewPresses fresh = TakePresses(key);
        if (fresh.count == 0) {
            if (Held(key)) {
                PublishKey(key, Shift(), Ctrl(), Alt(), false, true, false);
            }
            if (!Held(key) && wasDown_[bit]) {
                wasDown_[bit] = false;
                PublishKey(key, Shift(), Ctrl(), Alt(), false, false, true);
            }
            if (ConsumeTrigger(key)) {
                PublishKey(key, Shift(), Ctrl(), Alt(), true, false, false);  // held since before the manager
            }
            continue;
        }
        // The key's presses since the last poll count once, whether it is still held or not:
        // down, the release of the press before, triggered, and released when it is up by now.
        // Their records show the modifiers held when it went down as well, so that a Ctrl+S
        // typed between two polls is one.
        bool shift = false, ctrl = false, alt = false;
        for (uint32_t i = 0; i < fresh.count; ++i) {
            shift = shift || fresh.presses[i].shift;
            ctrl = ctrl || fresh.presses[i].ctrl;
            alt = alt || fresh.presses[i].alt;
        }
        auto record = [&](bool triggered, bool down, bool released) {
            PublishKey(key, Shift() || shift, Ctrl() || ctrl, Alt() || alt, triggered, down, released);
        };
        record(false, true, false);
        if (wasDown_[bit]) {
            wasDown_[bit] = false;
            record(false, false, true);
        }
        wasDown_[bit] = true;
        record(true, false, false);
        if (!Held(key)) {
            wasDown_[bit] = false;
            record(false, false, true);
        }
    }
}

void InputManager::UpdateGamepad() {
    namespace Pad = Platform::Input;
    Pad::GamepadState state;
    if (Pad::GetState(0, state) != Pad::ResultSuccess) {
        if (gamepadConnected) {
            gamepadConnected = false;
            EventBus::Publish(GamepadDisconnect{});
        }
        return;
    }
    if (!gamepadConnected) {
        gamepadConnected = true;
        EventBus::Publish(GamepadConnect{});
    }

    Pad::Keystroke keystroke;
    if (Pad::GetKeystroke(0, keystroke) == Pad::ResultSuccess && IsGamepadButton(keystroke.virtualKey)) {
        switch (keystroke.flags) {
            case Pad::KeystrokeKeyDown:
                PublishKey(keystroke.virtualKey, false, false, false, true, false, false);
                break;
            case Pad::KeystrokeKeyUp:
                PublishKey(keystroke.virtualKey, false, false, false, false, false, true);
                break;
            case Pad::KeystrokeKeyDown | Pad::KeystrokeRepeat:
                PublishKey(keystroke.virtualKey, false, false, false, false, true, false);
                break;
            default:
                break;
        }
    }

    PublishStick<LJoystickEvent, LJoystickReleasedEvent>(Stick(state.thumbLX, state.thumbLY, LeftStickDeadZone),
                                                         leftStickActive_);
    PublishStick<RJoystickEvent, RJoystickReleasedEvent>(Stick(state.thumbRX, state.thumbRY, RightStickDeadZone),
                                                         rightStickActive_);
    PublishTrigger<LTriggerEvent, LTriggerReleasedEvent>(Trigger(state.leftTrigger), leftTriggerActive_);
    PublishTrigger<RTriggerEvent, RTriggerReleasedEvent>(Trigger(state.rightTrigger), rightTriggerActive_);
}

Math::Vec3 InputManager::GetMouseInWorld() const {
    // A zero size (a minimised window, no game view yet) gives 0 on that axis instead of a division by zero.
    auto ratio = [](float value, float half) { return half != 0.0f ? value / half : 0.0f; };
    // Back to client coordinates (origin at the top left, y down), as UpdateMouse centred them.
    const float clientX = static_cast<float>(windowWidth_ / 2 + cursorPoint.x);
    const float clientY = static_cast<float>(windowHeight_ / 2 - cursorPoint.y);
    // The area the camera's image covers, in client coordinates: while playing, the image as it
    // is presented, centred at its own size (letterboxed) the way FBOManager sets its viewport;
    // otherwise the editor's game view.
    float left = gameX_;
    float top = gameY_;
    float width = static_cast<float>(gameWidth_);
    float height = static_cast<float>(gameHeight_);
    if (playing_) {
        left = static_cast<float>((windowWidth_ - imageWidth_) / 2);
        top = static_cast<float>(windowHeight_ - (windowHeight_ - imageHeight_) / 2 - imageHeight_);
        width = static_cast<float>(imageWidth_);
        height = static_cast<float>(imageHeight_);
    }
    const float ndcX = ratio(clientX - left - width * 0.5f, width * 0.5f);
    const float ndcY = ratio(top + height * 0.5f - clientY, height * 0.5f);

    // The cursor's point on the far plane, less the eye. The difference is taken in homogeneous
    // form (scaled by w rather than divided by it), so that the far plane of an infinite
    // projection, a point at w = 0, still gives its direction; a negative w turns it round.
    const Math::Mat4 inverse = glm::inverse(projection_ * view_);
    const Math::Vec4 far = inverse * Math::Vec4(ndcX, ndcY, 1.0f, 1.0f);
    Math::Vec3 direction = Math::Vec3(far) - cameraPosition_ * far.w;
    if (far.w < 0.0f) {
        direction = -direction;
    }
    const float length = glm::length(direction);
    // A singular camera matrix or a ray of no length has no direction: the camera position stands.
    if (!std::isfinite(length) || length == 0.0f) {
        return cameraPosition_;
    }
    return cameraPosition_ + direction / length;
}

}  // namespace BK::Manager
