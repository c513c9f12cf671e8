// Base of the engine context: owns the one window and its GL context (through the platform
// layer), switches between fullscreen and a centred window, confines the cursor to the client
// area, and turns window messages into the virtual calls of GameWindow.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "core/MathHelpers.h"
#include "platform/Window.h"

namespace BK {

class Win32Helper {
public:
    static constexpr float AspectRatio = SixteenByNine;

    Win32Helper() = default;
    virtual ~Win32Helper();

    // The engine context's operations, in slot order after the destructor.
    virtual void NameMainThread() = 0;
    virtual void Update() = 0;
    virtual void OnResize(int32_t width, int32_t height) = 0;
    virtual void OnGainFocus() = 0;
    virtual void OnLoseFocus() = 0;
    virtual void Shutdown() = 0;
    virtual void OnMouseScroll(int16_t delta) = 0;
    virtual void OnLButtonDown() = 0;
    virtual void OnLButtonUp() = 0;
    virtual void OnRButtonDown() = 0;
    virtual void OnRButtonUp() = 0;
    virtual void OnMButtonDown() = 0;
    virtual void OnMButtonUp() = 0;
    virtual void WndProcHook(const Platform::WindowEvent& event) = 0;

    // Creates the window and its GL context; false (with the reason printed) when it cannot.
    bool CreateGLWindow(const std::string& title, int32_t width, int32_t height);
    void SetFullscreen();
    void SetWindowed();
    void ClipCursorToWindow();
    void SetCursorHidden(bool hidden);
    void SetSwapInterval(bool vsync);

    // Removes every pending window message and dispatches it through WndProc.
    void PumpMessages();
    void WndProc(const Platform::WindowEvent& event);
    void SwapBuffers();
    // The quit message: releases the GL context and the window.
    virtual void Quit();

    bool OnExitEngine();

    // The window whose messages WndProc serves: the first helper that created one.
    static Win32Helper* CurrentWindow();

    Platform::Window& GetPlatformWindow() { return *window; }

    // Window fields.
    std::unique_ptr<Platform::Window> window = std::make_unique<Platform::Window>();
    int32_t initialWidth = 0, initialHeight = 0;
    int32_t clientWidth = 0, clientHeight = 0;
    bool running = true;
    bool focused = true;
    bool cursorHidden = false;
    bool fullscreen = false;

private:
    bool swapIntervalReported_ = false;
};

}  // namespace BK
