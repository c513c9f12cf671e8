// Resolving links the way the kernel does, one component at a time, so that a path can be checked
// against the game folder before anything is read, written or removed through it.
#include "platform/GameFolder.h"

#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/Log.h"

namespace Platform {

namespace {

// The kernel gives up after 40 links in one lookup; so does the check.
constexpr int MaxLinks = 40;

// Pushes the components of path onto pending so that the first is on top.
void PushComponents(const std::string& path, std::vector<std::string>& pending) {
    std::size_t end = path.size();
    while (end > 0) {
        const std::size_t slash = path.rfind('/', end - 1);
        const std::size_t start = slash == std::string::npos ? 0 : slash + 1;
        if (end > start)
            pending.emplace_back(path, start, end - start);
        if (slash == std::string::npos)
            break;
        end = slash;
    }
}

void DropLastComponent(std::string& path) {
    const std::size_t slash = path.rfind('/');
    path.erase(slash == std::string::npos ? 0 : slash);
}

// Whether path (absolute, no "." or ".." left) is folder or lies below it.
bool Within(const std::string& path, const std::string& folder) {
    if (folder == "/")
        return true;
    return path.starts_with(folder) && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The absolute form of path with "." and ".." applied as written, links not followed.
std::string LexicalAbsolute(const std::string& path, const std::string& folder) {
    std::vector<std::string> pending;
    PushComponents(path, pending);
    std::string result = !path.empty() && path.front() == '/' ? std::string() : folder;
    if (result == "/")
        result.clear();
    while (!pending.empty()) {
        const std::string component = std::move(pending.back());
        pending.pop_back();
        if (component == ".")
            continue;
        if (component == "..")
            DropLastComponent(result);
        else
            result += '/' + component;
    }
    return result.empty() ? "/" : result;
}

}  // namespace

std::string GameFolder() {
    char buffer[PATH_MAX];
    return ::getcwd(buffer, sizeof buffer) ? std::string(buffer) : std::string();
}

namespace {

// ResolvedPath, a relative path taken from `folder` (the working directory).
std::string ResolvedFrom(const std::string& folder, const std::string& nativePath) {
    std::string resolved;  // absolute, without a trailing '/'; empty stands for "/"
    if (nativePath.empty() || nativePath.front() != '/') {
        if (folder.empty())
            return {};
        if (folder != "/")
            resolved = folder;
    }
    std::vector<std::string> pending;
    PushComponents(nativePath, pending);
    int links = 0;
    bool missing = false;
    while (!pending.empty()) {
        const std::string component = std::move(pending.back());
        pending.pop_back();
        if (component == ".")
            continue;
        if (component == "..") {
            DropLastComponent(resolved);
            continue;
        }
        std::string next = resolved + '/' + component;
        if (missing) {
            resolved = std::move(next);
            continue;
        }
        struct stat status {};
        if (::lstat(next.c_str(), &status) != 0) {
            // Nothing below a missing component exists: the rest is where a new file would go.
            if (errno != ENOENT && errno != ENOTDIR)
                return {};
            missing = true;
            resolved = std::move(next);
            continue;
        }
        if (!S_ISLNK(status.st_mode)) {
            resolved = std::move(next);
            continue;
        }
        if (++links > MaxLinks)
            return {};
        char target[PATH_MAX];
        const ssize_t length = ::readlink(next.c_str(), target, sizeof target - 1);
        if (length <= 0)
            return {};
        const std::string text(target, static_cast<std::size_t>(length));
        PushComponents(text, pending);
        if (text.front() == '/')
            resolved.clear();
    }
    return resolved.empty() ? "/" : resolved;
}

}  // namespace

std::string ResolvedPath(const std::string& nativePath) {
    return ResolvedFrom(GameFolder(), nativePath);
}

bool LeavesGameFolder(const std::string& nativePath) {
    const std::string folder = GameFolder();
    if (folder.empty() || !Within(LexicalAbsolute(nativePath, folder), folder))
        return false;
    const std::string resolved = ResolvedFrom(folder, nativePath);
    return resolved.empty() || !Within(resolved, folder);
}

void ReportOutside(const std::string& nativePath, const char* what) {
    Log(LogLevel::Error, "\"%s\" leads outside the game folder; it is not %s.\n", nativePath.c_str(), what);
}

bool RefusedOutside(const std::string& nativePath, const char* what) {
    if (!LeavesGameFolder(nativePath))
        return false;
    ReportOutside(nativePath, what);
    return true;
}

}  // namespace Platform
