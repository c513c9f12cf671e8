// The whole-file replace and the sweep of orphaned temporaries.
#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <iterator>

#include "platform/GameFolder.h"

namespace Platform {

namespace {

constexpr std::string_view TemporarySuffix = ".tmp~";

// The extensions of the files the engine replaces whole: scenes with their play copies and undo
// snapshots, prefabs, boards, converted textures and models, the tag file, the editor's ini file,
// and the text files (global variables, colours, node layouts). The sweep removes temporaries of
// these only; a file of another name is none the engine wrote, whatever its number.
constexpr std::string_view WrittenExtensions[] = {".scene", ".temp", ".cmdSave", ".prefab", ".board",
                                                  ".bkt",   ".bkm",  ".meta",    ".ini",    ".txt"};

// The process id in a temporary's file name "<name>.<ext>.<pid>.tmp~" with <ext> one the engine
// writes, or 0 when it is none.
pid_t OwnerOf(const std::string& fileName) {
    if (fileName.size() <= TemporarySuffix.size() || !fileName.ends_with(TemporarySuffix))
        return 0;
    const std::size_t end = fileName.size() - TemporarySuffix.size();
    std::size_t start = end;
    while (start > 0 && fileName[start - 1] >= '0' && fileName[start - 1] <= '9')
        --start;
    if (start == end || start == 0 || fileName[start - 1] != '.' || end - start > 9)
        return 0;
    const std::string_view target = std::string_view(fileName).substr(0, start - 1);
    const bool written = std::any_of(
        std::begin(WrittenExtensions), std::end(WrittenExtensions),
        [&](std::string_view extension) { return target.size() > extension.size() && target.ends_with(extension); });
    return written ? static_cast<pid_t>(std::stol(fileName.substr(start, end - start))) : 0;
}

bool Runs(pid_t process) {
    return ::kill(process, 0) == 0 || errno == EPERM;
}

}  // namespace

std::string TemporaryPathFor(const std::string& nativePath) {
    return nativePath + "." + std::to_string(::getpid()) + std::string(TemporarySuffix);
}

ReplaceResult ReplaceFile(const std::string& nativePath, std::string_view bytes) {
    return ReplaceFileWith(nativePath, [bytes](std::FILE* file) {
        return std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    });
}

ReplaceResult ReplaceFileWith(const std::string& nativePath, const std::function<bool(std::FILE*)>& write) {
    using Step = ReplaceResult::Step;
    if (LeavesGameFolder(nativePath))
        return {Step::Outside, EXDEV};
    const std::string temporary = TemporaryPathFor(nativePath);
    // A file or link left under the temporary's name is removed, never written through.
    ::unlink(temporary.c_str());
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    std::FILE* file = descriptor < 0 ? nullptr : ::fdopen(descriptor, "wb");
    if (!file) {
        const int error = errno;
        if (descriptor >= 0)
            ::close(descriptor);
        return {Step::CreateTemporary, error};
    }
    bool written = write(file);
    written = written && std::fflush(file) == 0 && ::fsync(fileno(file)) == 0;
    int error = errno;
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    if (!written) {
        std::remove(temporary.c_str());
        return {Step::WriteTemporary, error};
    }
    if (std::rename(temporary.c_str(), nativePath.c_str()) != 0) {
        error = errno;
        std::remove(temporary.c_str());
        return {Step::Replace, error};
    }
    return {};
}

std::size_t RemoveOrphanedTemporaries(const std::string& nativeFolder) {
    namespace fs = std::filesystem;
    std::size_t removed = 0;
    std::error_code error;
    for (fs::recursive_directory_iterator it(nativeFolder, fs::directory_options::skip_permission_denied, error), end;
         !error && it != end; it.increment(error)) {
        if (it->is_symlink(error) || !it->is_regular_file(error))
            continue;
        const pid_t owner = OwnerOf(it->path().filename().string());
        if (owner > 0 && !Runs(owner) && fs::remove(it->path(), error))
            ++removed;
    }
    return removed;
}

}  // namespace Platform
