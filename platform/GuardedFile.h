// Whole-file reads that can neither block nor grow without bound, for every file the engine reads,
// and the text write that replaces a file whole (platform/AtomicFile.h):
// the file is opened non-blocking (a FIFO without a writer does not wait), its type is checked on
// the open descriptor (a device, a pipe or a folder is refused, so /dev/zero cannot be read for
// ever, and the file cannot be swapped between the check and the read), and at most a size cap is
// read. Depends on POSIX open/fstat/read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace Platform {

enum class ReadStatus {
    Read,        // the whole file is in the buffer
    Missing,     // no such file
    CannotOpen,  // it exists but cannot be opened (rights, ...)
    NotRegular,  // a device, a pipe, a socket or a folder
    TooLarge,    // larger than the cap
    Failed,      // a read error
    Outside,     // written inside the game folder, it leads outside through a link (platform/GameFolder.h)
};

// The file's bytes, up to its size at the check (a file that grows meanwhile is not followed).
// On anything but Read the buffer is empty; `error` receives errno where there is one.
ReadStatus ReadWholeFile(const std::string& nativePath, uint64_t maxBytes, std::string& bytes, int* error = nullptr);
ReadStatus ReadWholeFile(const std::string& nativePath, uint64_t maxBytes, std::vector<uint8_t>& bytes,
                         int* error = nullptr);
// The same read into storage of the caller's: `room(size)` is asked once for a buffer of `size`
// bytes (the file's size at the check), and `filled` receives how many were read into it.
ReadStatus ReadWholeFile(const std::string& nativePath, uint64_t maxBytes,
                         const std::function<char*(std::size_t)>& room, std::size_t& filled, int* error = nullptr);

// Whether the path names a regular file this process may read (links followed, none leading out
// of the game folder), found without opening it: for code that hands the path to a library that
// opens it itself, or only asks.
bool IsReadableRegularFile(const std::string& nativePath);

// Why a read failed, for a message: "not a regular file", "larger than 4 MiB", "No such file or
// directory", ... (empty for Read).
std::string ReadFailure(ReadStatus status, uint64_t maxBytes, int error);

// The text's lines without their line ends (LF or CR LF); a last line without one counts. False
// (and `longLine` set to the 1-based number of the first such line) when a line is longer than
// `maxLineBytes`: a reader refuses such a file rather than taking a line of any length.
bool SplitLines(const std::string& text, std::size_t maxLineBytes, std::vector<std::string>& lines,
                std::size_t* longLine = nullptr);

// The longest line ReadTextFile accepts unless told otherwise.
inline constexpr std::size_t DefaultMaxLineBytes = std::size_t{64} << 10;

// The file's text in `text`, as ReadWholeFile reads it, refused as well when a line is longer
// than `maxLineBytes`. False when it is not read, with `error` saying why ("not a regular file",
// "larger than N bytes", "a line is longer than N bytes", or the system's reason); `error` is
// empty when the file does not exist, so that a caller may treat a missing file as it likes.
// Line ends are left as they are.
bool ReadTextFile(const std::string& nativePath, std::size_t maxBytes, std::string& text, std::string& error,
                  std::size_t maxLineBytes = DefaultMaxLineBytes);

// Replaces the file's content with `text` through ReplaceFile (platform/AtomicFile.h). False,
// with `error` saying why, when a step fails; the file is then left as it was.
bool WriteTextFile(const std::string& nativePath, const std::string& text, std::string& error);

}  // namespace Platform
