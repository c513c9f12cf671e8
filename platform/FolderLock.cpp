// The folder lock: make the lock file or open the one there, check it is ours alone, try flock
// without waiting, write our id.
#include "platform/FolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace Platform {

namespace {

// Why an existing lock file is not one to truncate and write, or nullptr when it is: a received
// folder may hold a hard link to another file, or a file someone else made, under the lock's name.
const char* Unfit(const struct stat& status) {
    if (!S_ISREG(status.st_mode))
        return "is not a regular file";
    if (status.st_nlink != 1)
        return "is a hard link";
    if (status.st_uid != ::geteuid())
        return "belongs to another user";
    return nullptr;
}

// Why an existing lock file could not be opened, from what lies under its name: a planted name is
// refused, anything else is a failure.
template <class Fail>
FolderLock::Result OpenRefusal(const std::string& path, int failure, const Fail& fail) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0) {
        if (S_ISLNK(status.st_mode))
            return fail("is a symbolic link", FolderLock::Result::Refused);
        if (const char* reason = Unfit(status))
            return fail(reason, FolderLock::Result::Refused);
    }
    return fail(std::string("cannot be opened: ") + std::strerror(failure), FolderLock::Result::Failed);
}

}  // namespace

FolderLock::Result FolderLock::Acquire(const std::string& nativeFolder, long& holder, std::string& error) {
    Release();
    holder = 0;
    const std::string path = nativeFolder + "/" + FileName;
    const auto fail = [&](const std::string& reason, Result result = Result::Failed) {
        error = "\"" + path + "\" " + reason;
        return result;
    };
    // A file of our own making is fit as it is; one found there is opened without following a
    // link or waiting on a pipe, and checked before anything is written to it. A file that goes
    // between the two opens is made again.
    int descriptor = -1;
    for (int attempt = 0; attempt < 3 && descriptor < 0; ++attempt) {
        descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (descriptor >= 0 || errno != EEXIST)
            break;
        descriptor = ::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (descriptor < 0 && errno != ENOENT)
            return OpenRefusal(path, errno, fail);
        if (descriptor < 0)
            continue;
        struct stat status {};
        if (::fstat(descriptor, &status) != 0) {
            const int failure = errno;
            ::close(descriptor);
            return fail(std::string("cannot be examined: ") + std::strerror(failure));
        }
        if (const char* reason = Unfit(status)) {
            ::close(descriptor);
            return fail(reason, Result::Refused);
        }
    }
    if (descriptor < 0)
        return fail(std::string("cannot be made: ") + std::strerror(errno));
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
        return fail(std::string("cannot be locked: ") + std::strerror(failure));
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
