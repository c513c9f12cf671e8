// Stored paths to native ones: '\' becomes '/', repeated separators collapse, and components that
// do not exist as written are matched case-insensitively (ASCII) in their parent directory.
// Depends on POSIX lstat/opendir only.
#include "platform/Path.h"

#include <dirent.h>
#include <limits.h>
#include <sys/stat.h>

#include <vector>

namespace Platform {
namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return lstat(path.c_str(), &info) == 0;
}

char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (size_t i = 0; i < a.size(); ++i) {
        if (LowerAscii(a[i]) != LowerAscii(b[i])) {
            return false;
        }
    }
    return true;
}

// The entry of directory equal to name ignoring case that sorts first; empty when there is none.
std::string FindIgnoringCase(const std::string& directory, const std::string& name) {
    DIR* dir = opendir(directory.c_str());
    if (!dir) {
        return {};
    }
    std::string best;
    while (const dirent* entry = readdir(dir)) {
        const std::string candidate = entry->d_name;
        if (EqualsIgnoringCase(candidate, name) && (best.empty() || candidate < best)) {
            best = candidate;
        }
    }
    closedir(dir);
    return best;
}

std::string Join(const std::string& base, const std::string& name) {
    if (base.empty()) {
        return name;
    }
    return base.back() == '/' ? base + name : base + '/' + name;
}

}  // namespace

std::string NativePath(const std::string& storedPath) {
    std::string path;
    path.reserve(storedPath.size());
    for (char c : storedPath) {
        if (c == '\\') {
            c = '/';
        }
        if (c == '/' && !path.empty() && path.back() == '/') {
            continue;
        }
        path += c;
    }
    // The system refuses a path of PATH_MAX bytes or more whatever its case, so such a path is
    // left as written: matching its components would only cost (each lookup walks the prefix).
    if (path.empty() || path.size() >= PATH_MAX || Exists(path)) {
        return path;
    }

    std::vector<std::string> components;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        if (end > start) {
            components.push_back(path.substr(start, end - start));
        }
        start = end + 1;
    }

    std::string resolved = path.front() == '/' ? "/" : "";
    bool missing = false;
    for (const std::string& component : components) {
        const std::string exact = Join(resolved, component);
        if (!missing && !Exists(exact)) {
            const std::string match = FindIgnoringCase(resolved.empty() ? "." : resolved, component);
            if (!match.empty()) {
                resolved = Join(resolved, match);
                continue;
            }
            // Nothing below a missing component can exist; the rest stays as written.
            missing = true;
        }
        resolved = exact;
    }
    if (path.back() == '/' && resolved.back() != '/') {
        resolved += '/';
    }
    return resolved;
}

bool IsSafeFileName(const std::string& name) {
    if (name.empty() || name == ".") {
        return false;
    }
    if (name.find_first_of(std::string("/\\\0", 3)) != std::string::npos) {
        return false;
    }
    return name.find("..") == std::string::npos;
}

std::vector<std::string> PathElements(const std::string& path) {
    std::vector<std::string> elements(1);
    for (const char c : path) {
        if (c == '\\' || c == '/')
            elements.emplace_back();
        else
            elements.back() += c;
    }
    return elements;
}

bool StaysInside(const std::string& storedPath) {
    if (storedPath.empty())
        return true;
    if (storedPath.front() == '/' || storedPath.front() == '\\')
        return false;
    // Scene loads ask this of every asset path they read: a path with no "..", no ':' and no NUL
    // cannot climb or name a drive; the others are walked element by element, without copies.
    if (storedPath.find("..") == std::string::npos && storedPath.find(':') == std::string::npos &&
        storedPath.find('\0') == std::string::npos)
        return true;
    const char* const text = storedPath.data();
    const std::size_t size = storedPath.size();
    std::size_t depth = 0;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= size; ++i) {
        const char c = i < size ? text[i] : '/';
        if (c == '\0')
            return false;
        if (c != '/' && c != '\\')
            continue;
        const std::size_t length = i - start;
        const char* const element = text + start;
        // "C:" or "C:x" names a drive on the system the files may come from.
        if (start == 0 && length >= 2 && element[1] == ':' &&
            ((element[0] >= 'A' && element[0] <= 'Z') || (element[0] >= 'a' && element[0] <= 'z')))
            return false;
        if (length == 2 && element[0] == '.' && element[1] == '.') {
            if (depth == 0)
                return false;
            --depth;
        } else if (length > 0 && !(length == 1 && element[0] == '.')) {
            ++depth;
        }
        start = i + 1;
    }
    return true;
}

}  // namespace Platform
