// The guarded whole-file read: one open, checks on the descriptor, one read loop.
#include "platform/GuardedFile.h"

#include "platform/AtomicFile.h"
#include "platform/GameFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace Platform {

namespace {

// Does the work for the three ReadWholeFile overloads. Buffer needs clear, resize, data and size,
// which std::string, std::vector<uint8_t> and CallerBuffer have. Once the descriptor is open, the
// failing branches set result and run down to the single close instead of returning, which would
// leak the descriptor.
template <class Buffer>
ReadStatus ReadInto(const std::string& nativePath, uint64_t maxBytes, Buffer& bytes, int* error) {
    bytes.clear();
    int dummy = 0;
    int& failure = error ? *error : dummy;
    failure = 0;
    // Asked before the open, so a path that leads out is not even opened. failure stays 0, as no
    // errno belongs to this outcome.
    if (LeavesGameFolder(nativePath))
        return ReadStatus::Outside;
    const int descriptor = ::open(nativePath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        failure = errno;
        // ENOTDIR means that a parent in the path is not a folder, so the file cannot exist
        // either: "notes.txt/a" with a plain file notes.txt is Missing, not CannotOpen.
        return failure == ENOENT || failure == ENOTDIR ? ReadStatus::Missing : ReadStatus::CannotOpen;
    }
    struct stat status {};
    ReadStatus result = ReadStatus::Read;
    if (::fstat(descriptor, &status) != 0) {
        failure = errno;
        result = ReadStatus::Failed;
    } else if (!S_ISREG(status.st_mode)) {
        // Tested before the size, because st_size tells the length of the content for a regular
        // file but not for a pipe or a device.
        result = ReadStatus::NotRegular;
    } else if (static_cast<uint64_t>(status.st_size) > maxBytes) {
        result = ReadStatus::TooLarge;
    } else {
        // The cap has been checked by now, so no more than maxBytes are asked for. The loop is
        // needed because one read may return fewer bytes than requested.
        bytes.resize(static_cast<std::size_t>(status.st_size));
        std::size_t filled = 0;
        while (filled < bytes.size()) {
            const ssize_t count = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0) {
                failure = errno;
                result = ReadStatus::Failed;
                break;
            }
            if (count == 0)
                break;  // it shrank since the check
            filled += static_cast<std::size_t>(count);
        }
        // Cuts the buffer to what arrived: a file of 100 bytes at the check that ends after 60
        // gives 60 bytes and still counts as Read.
        bytes.resize(filled);
    }
    ::close(descriptor);
    // A read that fails midway must not hand out the bytes it got so far.
    if (result != ReadStatus::Read)
        bytes.clear();
    return result;
}

// Storage of the caller's seen as the buffer ReadInto fills: its first resize asks for the room,
// later ones only shrink.
struct CallerBuffer {
    const std::function<char*(std::size_t)>& room;
    char* bytes = nullptr;
    std::size_t count = 0;

    void clear() { count = 0; }
    void resize(std::size_t size) {
        if (!bytes)
            bytes = room(size);
        // A shrink changes the count alone; the caller's storage is neither moved nor freed.
        count = size;
    }
    char* data() { return bytes; }
    std::size_t size() const { return count; }
};

}  // namespace

ReadStatus ReadWholeFile(const std::string& nativePath, uint64_t maxBytes,
                         const std::function<char*(std::size_t)>& room, std::size_t& filled, int* error) {
    CallerBuffer buffer{room};
    const ReadStatus status = ReadInto(nativePath, maxBytes, buffer, error);
    // The count is back at 0 after a failure, so filled is 0 for every status but Read.
    filled = buffer.size();
    return status;
}

ReadStatus ReadWholeFile(const std::string& nativePath, uint64_t maxBytes, std::string& bytes, int* error) {
    return ReadInto(nativePath, maxBytes, bytes, error);
}

ReadStatus ReadWholeFile(const std::string& nativePath, uint64_t maxBytes, std::vector<uint8_t>& bytes, int* error) {
    return ReadInto(nativePath, maxBytes, bytes, error);
}

bool IsReadableRegularFile(const std::string& nativePath) {
    struct stat status {};
    // stat follows links, so a link to a regular file passes; whether it leads out of the game
    // folder is a separate question.
    return ::stat(nativePath.c_str(), &status) == 0 && S_ISREG(status.st_mode) &&
           ::access(nativePath.c_str(), R_OK) == 0 && !LeavesGameFolder(nativePath);
}

std::string ReadFailure(ReadStatus status, uint64_t maxBytes, int error) {
    switch (status) {
        case ReadStatus::Read:
            return "";
        case ReadStatus::NotRegular:
            return "not a regular file";
        case ReadStatus::Outside:
            return "it leads outside the game folder";
        case ReadStatus::TooLarge:
            // The largest unit that divides the cap evenly is used: 4194304 gives "4 MiB", 4194305
            // gives "4194305 bytes".
            if (maxBytes >= (uint64_t{1} << 30) && maxBytes % (uint64_t{1} << 30) == 0)
                return "larger than " + std::to_string(maxBytes >> 30) + " GiB";
            if (maxBytes >= (uint64_t{1} << 20) && maxBytes % (uint64_t{1} << 20) == 0)
                return "larger than " + std::to_string(maxBytes >> 20) + " MiB";
            return "larger than " + std::to_string(maxBytes) + " bytes";
        case ReadStatus::Missing:
        case ReadStatus::CannotOpen:
        case ReadStatus::Failed:
            break;
    }
    // An error of 0 means that no system reason was kept, so a general phrase stands in.
    return error ? std::strerror(error) : "cannot be read";
}

bool SplitLines(const std::string& text, std::size_t maxLineBytes, std::vector<std::string>& lines,
                std::size_t* longLine) {
    lines.clear();
    std::size_t start = 0;
    // "a\r\n\nb" gives "a", "" and "b". Empty text gives no lines, and a final LF adds no empty
    // line after it.
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // Found before end is moved back over a CR, so the next line starts after the whole line
        // end.
        const std::size_t next = end == std::string::npos ? text.size() : end + 1;
        if (end == std::string::npos)
            end = text.size();
        if (end > start && text[end - 1] == '\r')
            --end;
        if (end - start > maxLineBytes) {
            // The lines before this one are all stored, so their number plus one is its 1-based
            // number; it has to be taken before the clear.
            if (longLine)
                *longLine = lines.size() + 1;
            lines.clear();
            return false;
        }
        lines.emplace_back(text, start, end - start);
        start = next;
    }
    return true;
}

bool ReadTextFile(const std::string& nativePath, std::size_t maxBytes, std::string& text, std::string& error,
                  std::size_t maxLineBytes) {
    error.clear();
    int failure = 0;
    const ReadStatus status = ReadWholeFile(nativePath, maxBytes, text, &failure);
    if (status != ReadStatus::Read) {
        if (status != ReadStatus::Missing)
            error = ReadFailure(status, maxBytes, failure);
        return false;
    }
    std::size_t lineStart = 0;
    for (;;) {
        const std::size_t end = text.find('\n', lineStart);
        const std::size_t length = (end == std::string::npos ? text.size() : end) - lineStart;
        // The CR of a CR LF comes on top of the limit. With a limit of 4, "abcd\r\n" has length 5
        // against 4 + 1 and passes; "abcde\n" has 5 against 4 and is refused. The test for length
        // > 0 keeps end - 1 inside the line.
        if (length > maxLineBytes + (end != std::string::npos && length > 0 && text[end - 1] == '\r')) {
            error = "a line is longer than " + std::to_string(maxLineBytes) + " bytes";
            text.clear();
            return false;
        }
        if (end == std::string::npos)
            return true;
        lineStart = end + 1;
    }
}

bool WriteTextFile(const std::string& nativePath, const std::string& text, std::string& error) {
    using Step = ReplaceResult::Step;
    const ReplaceResult result = ReplaceFile(nativePath, text);
    const std::string temporary = TemporaryPathFor(nativePath);
    // Built whatever the outcome was; the three messages that carry a system reason use it.
    const std::string reason = std::strerror(result.error);
    if (result.failedAt == Step::CreateTemporary)
        error = "cannot create " + temporary + ": " + reason;
    else if (result.failedAt == Step::WriteTemporary)
        error = "writing " + temporary + " failed: " + reason;
    else if (result.failedAt == Step::Replace)
        error = temporary + " cannot replace the file: " + reason;
    else if (result.failedAt == Step::Outside)
        error = "it leads outside the game folder";
    else
        error.clear();
    return static_cast<bool>(result);
}

}  // namespace Platform
