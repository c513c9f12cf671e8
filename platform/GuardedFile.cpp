// Guarded whole-file text reads and replacing writes.
#include "platform/GuardedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace Platform {
namespace {

std::string SystemError(int code) {
    return std::strerror(code);
}

// False when a line of the text (up to a '\n' or the end) is longer than the bound.
bool LinesWithin(const std::string& text, std::size_t maxLineBytes) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        if (end - start > maxLineBytes)
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace

bool ReadTextFile(const std::string& nativePath, std::size_t maxBytes, std::string& text, std::string& error,
                  std::size_t maxLineBytes) {
    text.clear();
    error.clear();
    maxBytes = std::min(maxBytes, text.max_size() - 1);
    // The type is checked on the open descriptor, so the file cannot be swapped between the
    // check and the read.
    const int descriptor = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        if (errno != ENOENT)
            error = SystemError(errno);
        return false;
    }
    struct stat status {};
    if (::fstat(descriptor, &status) != 0) {
        error = SystemError(errno);
    } else if (!S_ISREG(status.st_mode)) {
        error = "not a regular file";
    } else if (static_cast<unsigned long long>(status.st_size) > maxBytes) {
        error = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        // Reads on to the end, one byte past the cap at most: a file that grew since the check
        // is refused rather than followed.
        text.resize(static_cast<std::size_t>(status.st_size) + 1);
        std::size_t filled = 0;
        while (error.empty()) {
            if (filled == text.size()) {
                if (text.size() > maxBytes) {
                    error = "larger than " + std::to_string(maxBytes) + " bytes";
                    break;
                }
                text.resize(std::min(maxBytes + 1, text.size() * 2));
            }
            const ssize_t count = ::read(descriptor, text.data() + filled, text.size() - filled);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
                error = SystemError(errno);
            if (count <= 0)
                break;
            filled += static_cast<std::size_t>(count);
        }
        text.resize(filled);
        if (error.empty() && filled > maxBytes)
            error = "larger than " + std::to_string(maxBytes) + " bytes";
        if (error.empty() && !LinesWithin(text, maxLineBytes))
            error = "a line is longer than " + std::to_string(maxLineBytes) + " bytes";
    }
    ::close(descriptor);
    if (!error.empty()) {
        text.clear();
        return false;
    }
    return true;
}

bool WriteTextFile(const std::string& nativePath, const std::string& text, std::string& error) {
    error.clear();
    const std::string temporary = nativePath + ".tmp";
    // A leftover of that name, or a link or a pipe planted there, is not written through.
    ::unlink(temporary.c_str());
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (descriptor < 0) {
        error = "cannot create " + temporary + ": " + SystemError(errno);
        return false;
    }
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t count = ::write(descriptor, text.data() + written, text.size() - written);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0) {
            error = "writing " + temporary + " failed: " + SystemError(count < 0 ? errno : EIO);
            break;
        }
        written += static_cast<std::size_t>(count);
    }
    if (error.empty() && ::fsync(descriptor) != 0)
        error = "writing " + temporary + " failed: " + SystemError(errno);
    if (::close(descriptor) != 0 && error.empty())
        error = "writing " + temporary + " failed: " + SystemError(errno);
    if (error.empty() && std::rename(temporary.c_str(), nativePath.c_str()) != 0)
        error = temporary + " cannot replace the file: " + SystemError(errno);
    if (!error.empty()) {
        ::unlink(temporary.c_str());
        return false;
    }
    return true;
}

}  // namespace Platform
