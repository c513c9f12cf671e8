// Polled input: once per fixed step the frame loop writes the cursor's screen position, turns it
// into client coordinates and, while the window has focus, polls the mouse, the keyboard and
// gamepad 0 in that order. The polls read the platform input state (platform/Input.h) and
// publish KeyEvent records, mouse events and gamepad events; the manager also keeps the centred
// cursor, the gamepad-connected flag and the camera data for GetMouseInWorld.
//
// Presses the window saw since the last poll count even when the key or button is up again by
// then (the platform state logs them): a key's presses give down, triggered and released once;
// each button press gives its own events, and double clicks are timed by the presses' event
// times.
// Depends on the event bus, the event catalogue, core/MathTypes.h and platform/Input.h.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>

#include "core/MathTypes.h"
#include "events/KeyTable.h"
#include "platform/Input.h"

struct WindowsResizeEvent;
struct EditorGameWindowResize;
struct EditorGameWindowPosition;
struct CameraDataEvent;

namespace BK::Manager {

struct CursorPoint {
    int32_t x = 0;
    int32_t y = 0;
};

class InputManager {
public:
    static constexpr int32_t KeyStates = 270;  // virtual-key codes 0..269
    static constexpr KeyCode FirstPolledKey = 8;
    static constexpr KeyCode LastPolledKey = 269;
    // The longest gap between a button's two presses, by their event times, for a double click.
    static constexpr uint32_t DoubleClickMs = 500;
    // XInput's default dead zones and trigger threshold.
    static constexpr float LeftStickDeadZone = 7849.0f;
    static constexpr float RightStickDeadZone = 8689.0f;
    static constexpr int32_t TriggerThreshold = 30;

    // Subscribes, with the manager as owner: WindowsResizeEvent, EditorGameWindowResize,
    // EditorGameWindowPosition, CameraDataEvent, ScenePlayEvent, ScenePauseEvent, SceneStopEvent.
    InputManager();
    ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    // The polls. UpdateMouse expects client coordinates in cursorPoint and leaves them centred
    // (origin at the client area's centre, y up).
    void UpdateMouse();
    void UpdateKeyboard();
    void UpdateGamepad();

    // The edge test: the key is down now and its was-down bit is clear. Codes outside 0..269
    // have no state and are never triggered.
    bool IsTriggered(KeyCode key) const;
    // The polls' edge step: IsTriggered, then the key's was-down bit records whether it is down
    // now, so that it answers true once per press.
    bool ConsumeTrigger(KeyCode key);

    // The point at distance 1 from the camera's eye along the ray through the cursor: over the
    // image as presented in the window while playing (letterboxed), otherwise over the editor's
    // game view.
    Math::Vec3 GetMouseInWorld() const;

    bool OnWindowsResize(const WindowsResizeEvent* event);
    bool OnEditorGameWindowResize(const EditorGameWindowResize* event);
    bool OnEditorGameWindowPosition(const EditorGameWindowPosition* event);
    bool OnCameraData(const CameraDataEvent* event);
    bool OnScenePlay();
    bool OnSceneHalt();

    CursorPoint cursorPoint;  // screen, then client, then centred coordinates
    bool gamepadConnected = false;

private:
    // One per button: open from a press that did not complete a double click.
    struct DoubleClickWindow {
        uint32_t pressMs = 0;
        bool open = false;
    };
    // The presses of one code the poll has not seen yet, oldest first.
    struct NewPresses {
        uint32_t count = 0;
        std::array<Platform::Input::Press, Platform::Input::KeptPresses> presses{};
    };

    bool Held(KeyCode key) const;
    NewPresses TakePresses(KeyCode key);
    template <class Down, class Released, class Pressed, class DoubleClick>
    void PollButton(KeyCode button, DoubleClickWindow& window);
    void PublishKey(KeyCode key, bool shift, bool ctrl, bool alt, bool triggered, bool down, bool released);
    // The modifier flags of every key and button event: the was-down bits of the modifier keys
    // as the keyboard poll has left them so far.
    bool Shift() const;
    bool Ctrl() const;
    bool Alt() const;

    std::bitset<KeyStates> wasDown_;
    std::array<uint32_t, KeyStates> pressesSeen_{};  // the platform's press count at the last poll
    CursorPoint previousCursor_;
    int32_t dx_ = 0;
    int32_t dy_ = 0;
    DoubleClickWindow leftClick_;
    DoubleClickWindow rightClick_;
    bool leftStickActive_ = false;
    bool rightStickActive_ = false;
    bool leftTriggerActive_ = false;
    bool rightTriggerActive_ = false;
    int32_t windowWidth_ = 2;
    int32_t windowHeight_ = 2;
    int32_t imageWidth_ = 2;  // the presented 16:9 image
    int32_t imageHeight_ = 2;
    int32_t gameWidth_ = 2;
    int32_t gameHeight_ = 2;
    float gameX_ = 0.0f;
    float gameY_ = 0.0f;
    // Until the first camera data: a camera at the origin with identity matrices.
    Math::Mat4 view_{1.0f};
    Math::Mat4 projection_{1.0f};
    Math::Vec3 cameraPosition_{0.0f};
    bool playing_ = false;
};

}  // namespace BK::Manager
