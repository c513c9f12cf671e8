// Platform window on SDL2: one window with an OpenGL compatibility context and its event stream,
// reduced to the window messages the engine handles. Depends on SDL2 (video, events), libepoxy
// (GL version of the context), pthreads (thread names), glibc's malloc settings and the platform
// input state, which every pumped event feeds.
#include "platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <pthread.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <algorithm>
#include <chrono>
#include <limits>
#include <thread>

#include "platform/DisplayLoss.h"
#include "platform/Input.h"

namespace Platform {
namespace {

// Xvfb drops a few per cent of connections made in quick succession; one late retry covers it.
constexpr std::chrono::milliseconds RetryDelay{100};

// Windows reports one wheel notch as 120, in a signed 16-bit field.
constexpr int64_t WheelDeltaPerNotch = 120;

// Thread names are limited to 16 bytes including the terminator.
constexpr size_t MaxThreadNameBytes = 15;

SDL_Window* AsWindow(void* window) {
    return static_cast<SDL_Window*>(window);
}

std::string SdlError(const char* call) {
    return std::string(call) + " failed: " + SDL_GetError();
}

// Mesa's software rasteriser takes about one 64 KiB block of scene memory per texture change and
// frees the blocks once the scene is drawn: a frame of a few thousand glyph draws goes through some
// 200 MiB. glibc's adaptive trimming can give the freed top of the heap back to the kernel after each
// scene, and the next scene page-faults it in again (twice the frame time and more when the
// rasteriser threads keep up). The heap keeps up to 256 MiB free instead, and allocations up to
// 32 MiB (glibc's adaptive ceiling) stay in it.
void KeepFreedHeapForTheRasteriser() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 256 << 20);
#endif
}

// Takes one reference on SDL's video subsystem (SDL counts them; the last SDL_QuitSubSystem shuts it down).
bool StartVideo(std::string& error) {
    // The close button then yields only SDL_WINDOWEVENT_CLOSE; SDL_QUIT stays for SIGINT/SIGTERM and
    // RequestClose, so each cause arrives as one Close.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
            return true;
        }
        error = SdlError("SDL_Init(SDL_INIT_VIDEO)");
        if (attempt == 0) {
            std::this_thread::sleep_for(RetryDelay);
        }
    }
    return false;
}

void SetContextAttributes(const ContextRequest& request) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, request.majorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, request.minorVersion);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BUFFER_SIZE, 32);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, request.depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, request.stencilBits);
}

// Origin and desktop size of the display the window is on (the first display when that is unknown).
bool DisplayRect(SDL_Window* window, SDL_Rect& rect) {
    int display = SDL_GetWindowDisplayIndex(window);
    if (display < 0) {
        display = 0;
    }
    SDL_DisplayMode mode;
    if (SDL_GetDisplayBounds(display, &rect) != 0 || SDL_GetDesktopDisplayMode(display, &mode) != 0) {
        return false;
    }
    rect.w = mode.w;
    rect.h = mode.h;
    return true;
}

int32_t MouseButtonNumber(uint8_t button) {
    switch (button) {
        case SDL_BUTTON_LEFT:
            return 1;
        case SDL_BUTTON_MIDDLE:
            return 2;
        case SDL_BUTTON_RIGHT:
            return 3;
        default:
            return 0;
    }
}

}  // namespace

Window::~Window() {
    Destroy();
}

bool Window::Create(const std::string& title, int32_t width, int32_t height, const ContextRequest& request) {
    if (window_) {
        lastError_ = "Window::Create: this window is already open";
        return false;
    }
    lastError_.clear();
    if (!StartVideo(lastError_)) {
        return false;
    }
    videoStarted_ = true;
    Platform::WatchDisplayConnection();
    KeepFreedHeapForTheRasteriser();
    SetContextAttributes(request);

    const Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE;
    SDL_Window* window = nullptr;
    for (int attempt = 0; attempt < 2 && !window; ++attempt) {
        if (attempt > 0) {
            std::this_thread::sleep_for(RetryDelay);
        }
        window =
            SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, width, height, flags);
        if (!window) {
            lastError_ = SdlError("SDL_CreateWindow");
        }
    }
    if (!window) {
        Destroy();
        return false;
    }
    window_ = window;

    context_ = SDL_GL_CreateContext(window);
    if (!context_) {
        lastError_ = SdlError("SDL_GL_CreateContext");
        Destroy();
        return false;
    }
    if (SDL_GL_MakeCurrent(window, context_) != 0) {
        lastError_ = SdlError("SDL_GL_MakeCurrent");
        Destroy();
        return false;
    }

    const int version = epoxy_gl_version();
    if (version < request.majorVersion * 10 + request.minorVersion) {
        lastError_ = "OpenGL " + std::to_string(request.majorVersion) + "." + std::to_string(request.minorVersion) +
                     " or later is required, the context offers " + std::to_string(version / 10) + "." +
                     std::to_string(version % 10);
        Destroy();
        return false;
    }

    lastError_.clear();
    GetClientSize(reportedWidth_, reportedHeight_);
    return true;
}

void Window::Destroy() {
    if (context_) {
        SDL_GL_DeleteContext(context_);
        context_ = nullptr;
    }
    if (window_) {
        SDL_DestroyWindow(AsWindow(window_));
        window_ = nullptr;
    }
    if (videoStarted_) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        videoStarted_ = false;
    }
    reportedWidth_ = 0;
    reportedHeight_ = 0;
}

std::string Window::Title() const {
    return window_ ? SDL_GetWindowTitle(static_cast<SDL_Window*>(window_)) : std::string();
}

bool Window::SetSwapInterval(int interval) {
    return window_ && SDL_GL_SetSwapInterval(interval) == 0;
}

void Window::SwapBuffers() {
    if (window_) {
        SDL_GL_SwapWindow(AsWindow(window_));
    }
}

// A borderless window at the display's size rather than SDL's desktop-fullscreen mode: the latter
// needs a window manager to take effect and minimises the window when it loses focus.
void Window::SetFullscreen() {
    SDL_Window* window = AsWindow(window_);
    SDL_Rect screen;
    if (!window || !DisplayRect(window, screen)) {
        return;
    }
    SDL_SetWindowBordered(window, SDL_FALSE);
    SDL_SetWindowPosition(window, screen.x, screen.y);
    SDL_SetWindowSize(window, screen.w, screen.h);
}

void Window::SetWindowed(int32_t clientWidth, int32_t clientHeight) {
    SDL_Window* window = AsWindow(window_);
    if (!window) {
        return;
    }
    SDL_SetWindowBordered(window, SDL_TRUE);
    SDL_SetWindowSize(window, clientWidth, clientHeight);
    SDL_Rect screen;
    if (!DisplayRect(window, screen)) {
        return;
    }
    // Centre on the size the window actually got.
    int32_t width = 0;
    int32_t height = 0;
    GetClientSize(width, height);
    SDL_SetWindowPosition(window, screen.x + (screen.w - width) / 2, screen.y + (screen.h - height) / 2);
}

void Window::GetClientSize(int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
    if (window_) {
        int w = 0;
        int h = 0;
        SDL_GL_GetDrawableSize(AsWindow(window_), &w, &h);
        width = w;
        height = h;
    }
}

void Window::GetScreenSize(int32_t& width, int32_t& height) const {
    width = 0;
    height = 0;
    SDL_Rect screen;
    if (window_ && DisplayRect(AsWindow(window_), screen)) {
        width = screen.w;
        height = screen.h;
    }
}

void Window::ClipCursor(bool confine) {
    if (window_) {
        SDL_SetWindowGrab(AsWindow(window_), confine ? SDL_TRUE : SDL_FALSE);
    }
}

void Window::ShowCursor(bool show) {
    if (window_) {
        SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
    }
}

void Window::GetCursorScreenPosition(int32_t& x, int32_t& y) const {
    x = 0;
    y = 0;
    if (window_) {
        Input::GetCursorScreenPosition(x, y);
    }
}

void Window::ScreenToClient(int32_t& x, int32_t& y) const {
    if (window_) {
        int wx = 0;
        int wy = 0;
        SDL_GetWindowPosition(AsWindow(window_), &wx, &wy);
        x -= wx;
        y -= wy;
    }
}

void Window::ClientToScreen(int32_t& x, int32_t& y) const {
    if (window_) {
        int wx = 0;
        int wy = 0;
        SDL_GetWindowPosition(AsWindow(window_), &wx, &wy);
        // Points from scripts may be anything; the sum saturates instead of overflowing.
        constexpr int64_t Low = std::numeric_limits<int32_t>::min();
        constexpr int64_t High = std::numeric_limits<int32_t>::max();
        x = static_cast<int32_t>(std::clamp<int64_t>(int64_t{x} + wx, Low, High));
        y = static_cast<int32_t>(std::clamp<int64_t>(int64_t{y} + wy, Low, High));
    }
}

void Window::SetCursorScreenPosition(int32_t x, int32_t y) {
    if (window_) {
        Input::WarpCursor(x, y);
    }
}

WindowEvent Window::Translate(const void* nativeEvent) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(nativeEvent);
    WindowEvent out;
    out.native = nativeEvent;
    switch (event.type) {
        case SDL_QUIT:
            out.type = WindowEventType::Close;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.windowID != SDL_GetWindowID(AsWindow(window_))) {
                break;
            }
            switch (event.window.event) {
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                case SDL_WINDOWEVENT_RESIZED:
                    // SDL sends both for one change (and repeats them); report each new size once.
                    if (event.window.data1 != reportedWidth_ || event.window.data2 != reportedHeight_) {
                        reportedWidth_ = event.window.data1;
                        reportedHeight_ = event.window.data2;
                        out.type = WindowEventType::Resize;
                        out.a = reportedWidth_;
                        out.b = reportedHeight_;
                    }
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    out.type = WindowEventType::FocusGained;
                    break;
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.type = WindowEventType::FocusLost;
                    break;
                case SDL_WINDOWEVENT_CLOSE:
                    out.type = WindowEventType::Close;
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (const int32_t button = MouseButtonNumber(event.button.button)) {
                out.type = event.type == SDL_MOUSEBUTTONDOWN ? WindowEventType::MouseButtonDown
                                                             : WindowEventType::MouseButtonUp;
                out.a = button;
            }
            break;
        case SDL_MOUSEWHEEL: {
            int64_t notches = event.wheel.y;
            if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) {
                notches = -notches;
            }
            // Horizontal scrolling is a different message on Windows.
            if (notches != 0) {
                out.type = WindowEventType::MouseWheel;
                out.a = static_cast<int32_t>(std::clamp<int64_t>(notches * WheelDeltaPerNotch,
                                                                 std::numeric_limits<int16_t>::min(),
                                                                 std::numeric_limits<int16_t>::max()));
            }
            break;
        }
        default:
            break;
    }
    return out;
}

namespace {
std::function<void(const void*)>& NativeEventHook() {
    static std::function<void(const void*)> hook;
    return hook;
}
}  // namespace

void SetNativeEventHook(std::function<void(const void* nativeEvent)> hook) {
    NativeEventHook() = std::move(hook);
}

void Window::PumpEvents(const std::function<void(const WindowEvent&)>& handler) {
    SDL_Event event;
    // The handler may destroy the window; SDL's queue is gone with it.
    while (window_ && SDL_PollEvent(&event)) {
        if (const auto& hook = NativeEventHook()) {
            hook(&event);
        }
        Input::HandleEvent(&event);
        const WindowEvent out = Translate(&event);
        if (handler) {
            handler(out);
        }
    }
}

void Window::RequestClose() {
    if (window_) {
        SDL_Event event{};
        event.type = SDL_QUIT;
        SDL_PushEvent(&event);
    }
}

void NameCurrentThread(const std::string& name) {
    size_t length = std::min(name.find('\0'), name.size());
    if (length > MaxThreadNameBytes) {
        length = MaxThreadNameBytes;
        // Do not leave half a UTF-8 character at the end.
        while (length > 0 && (static_cast<unsigned char>(name[length]) & 0xC0) == 0x80) {
            --length;
        }
    }
    pthread_setname_np(pthread_self(), name.substr(0, length).c_str());
}

}  // namespace Platform
