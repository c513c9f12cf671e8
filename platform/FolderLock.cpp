// The folder lock: open (or make) the lock file, try flock without waiting, write our id.
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Platform {

FolderLock::Result FolderLock::Acquire(const std::string& nativeFolder, long& holder, std::string& error) {
    Release();
    holder = 0;
    const std::string path = nativeFolder + "/" + FileName;
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (descriptor < 0) {
        error = path + ": " + std::strerror(errno);
        return Result::Failed;
    }
    if (::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        const int failure = errno;
        if (failure == EWOULDBLOCK) {
            char text[32] = {};
            const ssize_t count = ::pread(descriptor, text, sizeof text - 1, 0);
            if (count > 0)
                holder = std::strtol(text, nullptr, 10);
            ::close(descriptor);
            return Result::HeldElsewhere;
        }
        ::close(descriptor);
        error = path + ": " + std::strerror(failure);
        return Result::Failed;
    }
    // The holder's id for the next one to name; the lock itself does not depend on it.
    const std::string id = std::to_string(::getpid()) + "\n";
    const bool noted = ::ftruncate(descriptor, 0) == 0 &&
                       ::pwrite(descriptor, id.data(), id.size(), 0) == static_cast<ssize_t>(id.size());
    (void)noted;  // the lock is held whether or not the id could be written
    descriptor_ = descriptor;
    return Result::Taken;
}

void FolderLock::Release() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);  // ends the flock
        descriptor_ = -1;
    }
}

}  // namespace Platform
