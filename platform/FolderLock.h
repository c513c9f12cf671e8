// An exclusive lock on a folder for as long as a process works in it: flock on a lock file of its
// own in the folder, which holds the owner's process id. The kernel releases the lock when the
// process ends, however it ends, so a crashed owner never blocks the next one. Depends on POSIX.
#pragma once

#include <string>

namespace Platform {

class FolderLock {
public:
    static constexpr const char* FileName = ".BraskEditor.lock";

    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    ~FolderLock() { Release(); }

    enum class Result { Taken, HeldElsewhere, Refused, Failed };
    // Takes the lock on `nativeFolder`. HeldElsewhere: another process holds it, `holder` is its
    // id as it wrote it (0 when unknown). Refused: what is under the lock's name is none to write
    // (a link, a hard link, not a regular file, another user's); it is left untouched. Failed: the
    // lock file cannot be made or used (a read-only folder). `error` names the file with the
    // reason ("\"<path>\" is a hard link").
    Result Acquire(const std::string& nativeFolder, long& holder, std::string& error);
    void Release();
    bool Held() const { return descriptor_ >= 0; }

private:
    int descriptor_ = -1;
};

}  // namespace Platform
