// Platform window: one SDL2 window with an OpenGL compatibility context, and its event stream.
// Stands in for the Win32 window, message loop and WGL context; only this layer includes SDL.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace Platform {

// A window message, already reduced to what the engine's window procedure needs.
enum class WindowEventType {
    Resize,  // a = client width, b = client height
    FocusGained,
    FocusLost,
    Close,            // close button, SIGINT, SIGTERM (SDL_QUIT)
    MouseButtonDown,  // a = button (1 left, 2 middle, 3 right)
    MouseButtonUp,    // a = button
    MouseWheel,       // a = wheel delta in Windows units (120 per notch, towards the user negative)
    Other,
};

struct WindowEvent {
    WindowEventType type = WindowEventType::Other;
    int32_t a = 0;
    int32_t b = 0;
    const void* native = nullptr;  // the SDL_Event, for the GUI back end's hook
};

struct ContextRequest {
    int majorVersion = 3;
    int minorVersion = 3;
    int depthBits = 24;
    int stencilBits = 8;
};

class Window {
public:
    Window() = default;
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Creates a shown window with the given client size and makes its GL context current.
    // Returns false (with the reason in LastError) when SDL, the window or the context fails.
    // Sets the process's malloc to keep freed heap memory for the software rasteriser (Window.cpp).
    bool Create(const std::string& title, int32_t width, int32_t height, const ContextRequest& request = {});
    void Destroy();
    bool IsOpen() const { return window_ != nullptr; }

    // 1 = vsync, 0 = immediate; false when the driver refuses (reported once, by the caller).
    bool SetSwapInterval(int interval);
    void SwapBuffers();

    // Borderless over the whole display / decorated window of the given client size, centred.
    void SetFullscreen();
    void SetWindowed(int32_t clientWidth, int32_t clientHeight);

    void GetClientSize(int32_t& width, int32_t& height) const;
    void GetScreenSize(int32_t& width, int32_t& height) const;

    // Confines the cursor to the client area (grab), or releases it.
    void ClipCursor(bool confine);
    void ShowCursor(bool show);

    // Cursor in screen coordinates (as the input state last saw it, see platform/Input.h), and the
    // conversion of a screen point to client coordinates.
    void GetCursorScreenPosition(int32_t& x, int32_t& y) const;
    void ScreenToClient(int32_t& x, int32_t& y) const;
    void ClientToScreen(int32_t& x, int32_t& y) const;
    // Moves the cursor to a screen point (Input::WarpCursor); nothing without a window.
    void SetCursorScreenPosition(int32_t x, int32_t y);

    // Removes every pending event, feeds it to the input state and hands it to the handler, in order.
    void PumpEvents(const std::function<void(const WindowEvent&)>& handler);

    // Pushes a close request as if the close button had been pressed (delivered by the next PumpEvents).
    void RequestClose();

    std::string Title() const;  // empty when no window exists
    const std::string& LastError() const { return lastError_; }
    void* NativeWindow() const { return window_; }
    void* NativeContext() const { return context_; }

private:
    // Maps one SDL_Event (passed as void* so SDL stays out of this header) to a window message.
    WindowEvent Translate(const void* nativeEvent);

    void* window_ = nullptr;     // SDL_Window*
    void* context_ = nullptr;    // SDL_GLContext
    bool videoStarted_ = false;  // holds a reference on SDL's video subsystem
    int32_t reportedWidth_ = 0;  // last client size sent as Resize
    int32_t reportedHeight_ = 0;
    std::string lastError_;
};

// A hook that sees every SDL event (as const SDL_Event*) before the window and the input state
// do: how the editor's GUI gets its input without this layer knowing the GUI. Empty to remove.
void SetNativeEventHook(std::function<void(const void* nativeEvent)> hook);

// Names the calling thread (cut to the 15 bytes Linux allows).
void NameCurrentThread(const std::string& name);

}  // namespace Platform
