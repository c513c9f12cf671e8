// Window creation, mode switches and the window procedure of the engine context.
#include "engine/Win32Helper.h"

#include "core/EventBus.h"
#include "events/SceneEvents.h"
#include "platform/Log.h"

namespace BK {

namespace {
// Set by the first helper to call CreateGLWindow and held until that helper is destroyed; later
// helpers leave it alone.
Win32Helper* currentWindow = nullptr;
}

Win32Helper* Win32Helper::CurrentWindow() {
    return currentWindow;
}

Win32Helper::~Win32Helper() {
    // The exit handler captured this pointer, so it must leave the bus before the object goes.
    EventBus::Unsubscribe(this);
    if (currentWindow == this)
        currentWindow = nullptr;
}

bool Win32Helper::CreateGLWindow(const std::string& title, int32_t width, int32_t height) {
    if (!currentWindow)
        currentWindow = this;
    if (!window->Create(title, width, height)) {
        Platform::Log(Platform::LogLevel::Error, "Window creation failed: %s\n", window->LastError().c_str());
        return false;
    }
    // The initial size stays fixed as the target of SetWindowed, while the client size follows
    // every resize.
    clientWidth = initialWidth = width;
    clientHeight = initialHeight = height;
    NameMainThread();
    EventBus::Subscribe<ExitEngineEvent>(this, [this](const ExitEngineEvent*) { return OnExitEngine(); });
    return true;
}

void Win32Helper::SetFullscreen() {
    window->SetFullscreen();
    window->GetClientSize(clientWidth, clientHeight);
    fullscreen = true;
    window->ClipCursor(false);
    ClipCursorToWindow();
}

void Win32Helper::SetWindowed() {
    // Returns to the creation size, not the last windowed one: created at 1280x720 and dragged to
    // 1600x900, it asks for 1280x720 again.
    window->SetWindowed(initialWidth, initialHeight);
    window->GetClientSize(clientWidth, clientHeight);
    fullscreen = false;
    window->ClipCursor(false);
    ClipCursorToWindow();
}

void Win32Helper::ClipCursorToWindow() {
    window->ClipCursor(true);
}

void Win32Helper::SetCursorHidden(bool hidden) {
    if (hidden == cursorHidden)
        return;
    cursorHidden = hidden;
    window->ShowCursor(!hidden);
}

void Win32Helper::SetSwapInterval(bool vsync) {
    // The interval is requested on every call; the flag only limits the warning to the first
    // failure.
    if (window->SetSwapInterval(vsync ? 1 : 0) || swapIntervalReported_)
        return;
    swapIntervalReported_ = true;
    Platform::Log(Platform::LogLevel::Warning,
                  "The display does not support setting the swap interval; VSync setting not applied.\n");
}

void Win32Helper::PumpMessages() {
    window->PumpEvents([this](const Platform::WindowEvent& event) { WndProc(event); });
}

void Win32Helper::WndProc(const Platform::WindowEvent& event) {
    // The hook belongs to the current window, which may be another helper, and runs before the
    // fields below change, so on a resize it still sees the old client size.
    if (currentWindow)
        currentWindow->WndProcHook(event);
    using Type = Platform::WindowEventType;
    switch (event.type) {
        case Type::Resize:
            clientWidth = event.a;
            clientHeight = event.b;
            OnResize(clientWidth, clientHeight);
            break;
        case Type::FocusGained:
            focused = true;
            OnGainFocus();
            break;
        case Type::FocusLost:
            focused = false;
            OnLoseFocus();
            break;
        case Type::Close:
            // Only clears the flag; the window exists until Quit destroys it.
            running = false;
            break;
        case Type::MouseButtonDown:
        case Type::MouseButtonUp: {
            const bool down = event.type == Type::MouseButtonDown;
            // Button 1 is left, 2 middle, 3 right, so a release with 3 calls OnRButtonUp; other
            // numbers are ignored.
            if (event.a == 1)
                down ? OnLButtonDown() : OnLButtonUp();
            else if (event.a == 2)
                down ? OnMButtonDown() : OnMButtonUp();
            else if (event.a == 3)
                down ? OnRButtonDown() : OnRButtonUp();
            break;
        }
        case Type::MouseWheel:
            OnMouseScroll(static_cast<int16_t>(event.a));
            break;
        case Type::Other:
            break;
    }
}

void Win32Helper::SwapBuffers() {
    window->SwapBuffers();
}

void Win32Helper::Quit() {
    window->Destroy();
}

// Clears the same flag as a Close event but bypasses WndProc, so WndProcHook isn't called.
bool Win32Helper::OnExitEngine() {
    running = false;  // the close message, delivered at once
    return false;
}

}  // namespace BK
