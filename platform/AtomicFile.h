// Replacing a file whole, for every file the engine writes: the bytes go into a temporary file
// beside the target, which is flushed to the disk and then renamed over the target, so a failed
// write or a killed process leaves the old file as it was. The temporary's name holds the writing
// process's id ("<target>.<pid>.tmp~"), so a temporary left by a killed process can be told from
// one being written right now by another. Depends on POSIX.
#pragma once

#include <cstddef>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>

namespace Platform {

struct ReplaceResult {
    enum class Step { Done, Outside, CreateTemporary, WriteTemporary, Replace };
    Step failedAt = Step::Done;
    int error = 0;  // errno of the failed step

    explicit operator bool() const { return failedAt == Step::Done; }
};

// The target holds exactly `bytes` afterwards, or is unchanged and the temporary is gone. A target
// written inside the game folder whose links lead outside it is refused (Step::Outside) untouched.
ReplaceResult ReplaceFile(const std::string& nativePath, std::string_view bytes);

// As ReplaceFile, with the bytes written to the temporary by `write`, which answers false (errno
// set) when the file refused them; for text too large to hold twice.
ReplaceResult ReplaceFileWith(const std::string& nativePath, const std::function<bool(std::FILE*)>& write);

// The temporary ReplaceFile writes for `nativePath` in this process.
std::string TemporaryPathFor(const std::string& nativePath);

// Removes the temporaries under `nativeFolder` (and its sub-folders, links not followed) whose
// writing process no longer runs and whose target is of a kind the engine writes (a scene, a
// prefab, a board, ...); returns how many it removed. Called by the one process that owns the folder.
std::size_t RemoveOrphanedTemporaries(const std::string& nativeFolder);

}  // namespace Platform
