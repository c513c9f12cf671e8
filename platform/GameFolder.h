// The game folder as a boundary: a received folder may hold links, and a path written inside the
// folder must not reach outside it through them. The game folder is the working directory with its
// links resolved. Paths written outside it (the engine's own files, the script project beside the
// folder) are the code's choice and are not asked about; paths from data that climb out are
// refused lexically before this (platform/Path.h, StaysInside). Depends on POSIX lstat/readlink.
#pragma once

#include <string>

namespace Platform {

// The working directory, links resolved; empty when it cannot be found.
std::string GameFolder();

// The place a native path names with every link in it followed, the final one too; a missing tail
// is appended as written. Empty when the links loop or a component cannot be read.
std::string ResolvedPath(const std::string& nativePath);

// True when `nativePath` is written inside the game folder (relative, or absolute below it) and
// leads outside it once its links are followed, or its links loop. A link that stays inside is fine.
bool LeavesGameFolder(const std::string& nativePath);

// The refusal of such a path, logged as one error: "\"<path>\" leads outside the game folder; it
// is not <what>." (what: "read", "written", "removed", ...). For callers told by a reader or
// writer that refused it (ReadStatus::Outside, ReplaceResult::Step::Outside).
void ReportOutside(const std::string& nativePath, const char* what);

// LeavesGameFolder, with the refusal reported as ReportOutside does.
bool RefusedOutside(const std::string& nativePath, const char* what);

}  // namespace Platform
