// Whole-file text reads and writes for files the engine takes from a game folder or writes beside
// them. Reading never blocks and never grows without bound: only a regular file is read, opened
// without blocking (a FIFO with no writer would otherwise wait for one), up to a size cap, with
// every line bounded. Writing goes through a temporary file beside the target that replaces it
// only once it is completely written, so a full disk leaves the old file as it was.
// Depends on POSIX open/fstat/rename; paths are native (platform/Path.h).
#pragma once

#include <cstddef>
#include <string>

namespace Platform {

// The longest line ReadTextFile accepts unless told otherwise.
inline constexpr std::size_t DefaultMaxLineBytes = std::size_t{64} << 10;

// The file's text in `text`. False when it is not read, with `error` saying why ("not a regular
// file", "larger than N bytes", "a line is longer than N bytes", or the system's reason); `error`
// is empty when the file does not exist, so that a caller may treat a missing file as it likes.
// `text` is empty unless the file was read. Line ends are left as they are.
bool ReadTextFile(const std::string& nativePath, std::size_t maxBytes, std::string& text, std::string& error,
                  std::size_t maxLineBytes = DefaultMaxLineBytes);

// Replaces the file's content with `text`: written to nativePath + ".tmp" (a file of that name
// is removed first, never written through), flushed to disk and closed, then renamed over the
// file. False, with `error` saying why, when any step fails; the temporary is then removed and
// the file is left as it was.
bool WriteTextFile(const std::string& nativePath, const std::string& text, std::string& error);

}  // namespace Platform
