// What the tests of file readers and writers share: a FIFO and a link to /dev/zero put where a
// reader expects a file, and a file-size limit under which every write past a few bytes fails as
// on a full disk (it holds for root as well, so it runs the same in CI and here).
#pragma once

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstddef>
#include <filesystem>
#include <string>

namespace TestSupport {

// A FIFO with no writer at `path` (replacing what was there); false when it cannot be made.
inline bool MakeFifo(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    return ::mkfifo(path.c_str(), 0644) == 0;
}

// A symbolic link to /dev/zero at `path` (replacing what was there).
inline bool MakeZeroLink(const std::filesystem::path& path) {
    std::error_code error;
    std::filesystem::remove(path, error);
    std::filesystem::create_symlink("/dev/zero", path, error);
    return !error;
}

// While it lives, no file of this process grows past `bytes`: a write beyond fails with EFBIG
// (SIGXFSZ is ignored meanwhile). Restores the limit and the signal at destruction.
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &previous);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        active = ::setrlimit(RLIMIT_FSIZE, &limited) == 0;
        previousSignal = ::signal(SIGXFSZ, SIG_IGN);
    }
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &previous);
        ::signal(SIGXFSZ, previousSignal);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool Active() const { return active; }

private:
    rlimit previous{};
    bool active = false;
    void (*previousSignal)(int) = SIG_DFL;
};

}  // namespace TestSupport
