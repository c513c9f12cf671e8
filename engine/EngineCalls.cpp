// The shared bodies reach the engine through its context.
#include "engine/EngineCalls.h"

#include "engine/GameWindow.h"
#include "input/InputManager.h"

namespace BK::Engine::Calls {

namespace {

// Null until start-up creates the input manager and again after its release, so callers must check
// the result.
Manager::InputManager* Input() {
    GameWindow* engine = GameWindow::Instance();
    return engine ? engine->inputManager.get() : nullptr;
}

}  // namespace

float GetWindowWidth() {
    GameWindow* engine = GameWindow::Instance();
    return engine ? static_cast<float>(engine->clientWidth) : 0.0f;
}

float GetWindowHeight() {
    GameWindow* engine = GameWindow::Instance();
    return engine ? static_cast<float>(engine->clientHeight) : 0.0f;
}

Math::Vec3 GetMouseOnScreen() {
    const Manager::InputManager* input = Input();
    if (!input)
        return Math::Vec3(0.0f);
    // The frame loop refreshes cursorPoint in each fixed step, so calls between two refreshes
    // agree; it holds client coordinates while the window has focus.
    return Math::Vec3(static_cast<float>(input->cursorPoint.x), static_cast<float>(input->cursorPoint.y), 0.0f);
}

Math::Vec3 GetMouseInWorld() {
    const Manager::InputManager* input = Input();
    return input ? input->GetMouseInWorld() : Math::Vec3(0.0f);
}

Math::Vec3 DegToRad(Math::Vec3 degrees) {
    // The factor is pi / 180: 90 degrees gives about 1.5708.
    return degrees * 0.017453292f;
}

Math::Vec3 RadToDeg(Math::Vec3 radians) {
    // The factor is 180 / pi, so 1 radian gives about 57.3 degrees.
    return radians * 57.29578f;
}

Math::Mat4 Mat4Multiply(Math::Mat4 first, Math::Mat4 second) {
    // Order matters: on a column vector, second takes effect before first.
    return first * second;
}

}  // namespace BK::Engine::Calls
