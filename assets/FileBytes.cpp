// Whole-file reads of asset files: regular files only, up to a size cap.
#include "assets/FileBytes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace BK::Asset {

bool ReadFileBytes(const std::string& nativePath, std::vector<uint8_t>& bytes) {
    bytes.clear();
    // Non-blocking, so that opening a pipe with no writer does not wait; the type is checked on the
    // open descriptor, so the file cannot be swapped between the check and the read.
    const int descriptor = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat status {};
    bool read = false;
    if (::fstat(descriptor, &status) == 0) {
        if (!S_ISREG(status.st_mode)) {
            std::printf("\"%s\" is not a regular file; it is not read.\n", nativePath.c_str());
        } else if (static_cast<uint64_t>(status.st_size) > MaxAssetFileBytes) {
            std::printf("\"%s\" is larger than %llu MiB; it is not read.\n", nativePath.c_str(),
                        static_cast<unsigned long long>(MaxAssetFileBytes >> 20));
        } else {
            // Up to the size at the check: a file that grows meanwhile is not followed.
            bytes.resize(static_cast<size_t>(status.st_size));
            size_t filled = 0;
            read = true;
            while (filled < bytes.size()) {
                const ssize_t count = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
                if (count < 0 && errno == EINTR)
                    continue;
                if (count <= 0) {
                    read = count == 0;  // 0: it shrank since the check
                    break;
                }
                filled += static_cast<size_t>(count);
            }
            bytes.resize(filled);
        }
    }
    ::close(descriptor);
    if (!read)
        bytes.clear();
    return read;
}

}  // namespace BK::Asset
