#include "platform/DisplayLoss.h"

#include <SDL.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace Platform {

namespace {

std::function<void()>& LastWords() {
    static std::function<void()> handler;
    return handler;
}

int OnDisplayLost(Display* display) {
    const char* name = display ? XDisplayString(display) : nullptr;
    // Straight to stdout, not through the log: the process ends here, and no frame takes the log
    // any more.
    std::printf("Lost the connection to the display %s: the engine stops.\n", name && *name ? name : "(unknown)");
    std::fflush(stdout);
    if (auto& handler = LastWords()) {
        auto words = std::move(handler);  // once, even if it fails on the way
        words();
    }
    std::fflush(stdout);
    _exit(1);  // no static destructors: they would talk to the dead connection
}

}  // namespace

void SetDisplayLostHandler(std::function<void()> handler) {
    LastWords() = std::move(handler);
}

void WatchDisplayConnection() {
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0)
        XSetIOErrorHandler(&OnDisplayLost);
}

}  // namespace Platform
