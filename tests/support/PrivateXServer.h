// An X server of the test's own (Xvfb), so that the windows and pointer moves of tests running
// meanwhile on the shared display cannot reach it. DISPLAY names it while it lives; when it
// cannot start, DISPLAY stays as it was and the test runs on the shared display.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

extern char** environ;

namespace TestSupport {

class PrivateXServer {
public:
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    explicit PrivateXServer(const char* screen = "1920x1080x24") {
        if (const char* display = std::getenv("DISPLAY"))
            previous_ = display;
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::string fd = std::to_string(fds[1]);
        const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp", nullptr};
        const bool spawned =
            posix_spawnp(&server_, "Xvfb", &actions, nullptr, const_cast<char* const*>(argv), environ) == 0;
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        if (!spawned) {
            server_ = -1;
            close(fds[0]);
            return;
        }
        // Xvfb writes its display number once it accepts clients; a minute on a loaded machine.
        std::string number;
        pollfd ready{fds[0], POLLIN, 0};
        char c = 0;
        while (poll(&ready, 1, 60000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (number.empty() || c != '\n') {
            Stop();
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
    }

    ~PrivateXServer() {
        Stop();
        if (!previous_.empty())
            setenv("DISPLAY", previous_.c_str(), 1);
    }

    bool Running() const { return server_ > 0; }

private:
    void Stop() {
        if (server_ <= 0)
            return;
        kill(server_, SIGTERM);
        waitpid(server_, nullptr, 0);
        server_ = -1;
    }

    pid_t server_ = -1;
    std::string previous_;
};

}  // namespace TestSupport
