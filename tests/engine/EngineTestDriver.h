// What the tests that run the whole engine under Xvfb share: shell commands with their output
// (xdotool), input sent to one window, frames until a condition holds, and the shutdown of the
// engine context with its temporary game folder.
#pragma once

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/EngineModules.h"
#include "engine/GameWindow.h"

namespace EngineTest {

// The command's standard output, without its trailing line end and blanks.
inline std::string RunCommand(const std::string& command) {
    std::string output;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, pipe))
            output += buffer;
        ::pclose(pipe);
    }
    while (!output.empty() && (output.back() == '\n' || output.back() == ' '))
        output.pop_back();
    return output;
}

// xdotool's command for the window itself: other test processes' windows take the focus when
// they are mapped, and no window manager gives it back. False when xdotool failed.
inline bool ToWindow(const std::string& windowId, const std::string& command, const std::string& argument) {
    return std::system(("xdotool " + command + " --window " + windowId + " " + argument).c_str()) == 0;
}

// Runs `frame` until the condition holds; false when it still does not after `maxFrames` frames
// or a minute of wall time, whichever comes later. Waiting by frames keeps a busy machine (a few
// frames a second) from failing a test that a fast one passes; the minute bounds a real fault.
inline bool FramesUntil(const std::function<bool()>& condition, const std::function<void()>& frame,
                        int maxFrames = 600) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    for (int frames = 0; !condition(); ++frames) {
        if (frames >= maxFrames && std::chrono::steady_clock::now() > end)
            return false;
        frame();
    }
    return true;
}

// Shuts the started engine down, forgets the modules and removes the game folder.
inline void StopEngine(BK::Engine::GameWindow* engine, const std::filesystem::path& root) {
    if (engine) {
        engine->Shutdown();
        engine->Quit();
    }
    BK::Engine::ClearEngineModules();
    if (!root.empty()) {
        std::filesystem::current_path(std::filesystem::temp_directory_path());
        std::filesystem::remove_all(root);
    }
}

}  // namespace EngineTest
