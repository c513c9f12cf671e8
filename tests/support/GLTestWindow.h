// What the GL tests share: one window with a GL context per test process (created on first use,
// retried once since Xvfb drops a few connections made in quick succession, kept until exit),
// and the standard output of a block of code.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Window.h"

namespace TestSupport {

inline Platform::Window*& GLTestWindow() {
    static Platform::Window* window = nullptr;
    return window;
}

// True when the process has its GL window (false without a display or when it cannot open).
inline bool HaveGLContext(const char* title = "BraskEngine test", int32_t width = 64, int32_t height = 64) {
    static bool created = false;
    Platform::Window*& window = GLTestWindow();
    if (!window && std::getenv("DISPLAY")) {
        window = new Platform::Window();
        created = window->Create(title, width, height) || window->Create(title, width, height);
    }
    return created;
}

// Standard output of a block of code, including what printf wrote.
template <class F>
std::string CaptureOutput(F&& run) {
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    run();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

}  // namespace TestSupport
