// Script project: compile list, mirror, build through the wrapper, new scripts.
#include "scripting/ScriptProject.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <sstream>
#include <string_view>

#include "platform/AtomicFile.h"
#include "platform/GameFolder.h"
#include "platform/GuardedFile.h"
#include "platform/Log.h"
#include "platform/Path.h"

extern char** environ;

namespace BK::Scripting {

namespace fs = std::filesystem;

namespace {

// The project file and the script template are small text files.
constexpr uint64_t MaxProjectFileBytes = uint64_t{16} << 20;

std::string ReadBytes(const std::string& nativePath, bool& ok) {
    std::string bytes;
    int error = 0;
    const Platform::ReadStatus status = Platform::ReadWholeFile(nativePath, MaxProjectFileBytes, bytes, &error);
    ok = status == Platform::ReadStatus::Read;
    if (status == Platform::ReadStatus::NotRegular || status == Platform::ReadStatus::TooLarge)
        Platform::Log(Platform::LogLevel::Error, "%s cannot be read: %s.\n", nativePath.c_str(),
                      Platform::ReadFailure(status, MaxProjectFileBytes, error).c_str());
    return bytes;
}

// Replaces the file whole, so that a full disk or a killed engine leaves the old one as it was.
bool WriteBytes(const std::string& nativePath, const std::string& bytes) {
    std::string error;
    if (Platform::WriteTextFile(nativePath, bytes, error))
        return true;
    Platform::Log(Platform::LogLevel::Error, "%s cannot be written: %s.\n", nativePath.c_str(), error.c_str());
    return false;
}

// The native path without trailing separators, so that lstat and messages see the entry itself.
std::string WithoutTrailingSeparator(std::string nativePath) {
    while (nativePath.size() > 1 && nativePath.back() == '/')
        nativePath.pop_back();
    return nativePath;
}

// The project's own entries, never mirrored.
bool IsEngineEntry(const std::string& name) {
    static const char* const names[] = {
        "Mono.csproj", "BraskEngine.cs", "Math.cs", "Engine", "_engine", "msbuild", "bin", "obj", "Properties"};
    return std::find(std::begin(names), std::end(names), name) != std::end(names);
}

}  // namespace

std::vector<std::string> CompileList(const std::string& projectFolder) {
    std::vector<std::string> files;
    const auto collect = [&files](const std::string& folder, const std::string& prefix) {
        std::error_code error;
        for (const auto& entry : fs::directory_iterator(Platform::NativePath(folder), error)) {
            const std::string name = entry.path().filename().string();
            if (entry.is_regular_file(error) && name.size() > 3 && name.ends_with(".cs"))
                files.push_back(prefix + name);
        }
    };
    collect(projectFolder, "");
    collect(projectFolder + EngineSources, EngineSources);
    std::sort(files.begin(), files.end());
    return files;
}

bool RegenerateProject(const std::string& projectFolder) {
    const std::string path = Platform::NativePath(projectFolder + "Mono.csproj");
    bool ok = false;
    const std::string text = ReadBytes(path, ok);
    if (!ok)
        return false;

    std::string result;
    bool listWritten = false;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool lastLine = end == std::string::npos;
        if (lastLine)
            end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        start = end + 1;
        if (line.starts_with("    <Compi")) {
            if (listWritten)
                continue;
            listWritten = true;
            for (const std::string& file : CompileList(projectFolder))
                result += "    <Compile Include=\"" + file + "\" /> \r\n";
            result += "    <Compile Include=\"Properties\\AssemblyInfo.cs\" />\r\n";
            continue;
        }
        result += line;
        if (!lastLine)
            result += "\r\n";
    }
    return WriteBytes(path, result);
}

void ClearScriptMirror(const std::string& mirror) {
    const std::string folder = WithoutTrailingSeparator(Platform::NativePath(mirror));
    struct stat status {};
    if (::lstat(folder.c_str(), &status) != 0)
        return;
    // Emptied through a link, the mirror would empty the folder it names.
    if (Platform::RefusedOutside(folder, "cleared"))
        return;
    if (!S_ISDIR(status.st_mode)) {
        Platform::Log(Platform::LogLevel::Error, "\"%s\" is %s; the script mirror is not cleared.\n", folder.c_str(),
                      S_ISLNK(status.st_mode) ? "a link, not a folder" : "not a folder");
        return;
    }
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        // remove_all removes a link as a link, whatever it names.
        if (name != ".gitignore" && name != ".gitkeep")
            fs::remove_all(entry.path(), error);
    }
}

namespace {

// The bytes of a project file into the mirror's file through the whole-file writer, so a link at
// the destination is replaced rather than written through, and one leading out of the game folder
// is refused. The source is opened without waiting, so a pipe put in its place is refused. A file
// that is not copied is reported.
void CopyFileInto(const fs::path& from, const std::string& to) {
    const auto failed = [&](const char* reason) {
        Platform::Log(Platform::LogLevel::Error, "%s cannot be copied to %s: %s.\n", from.c_str(), to.c_str(), reason);
    };
    const int source = ::open(from.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat status {};
    if (source < 0 || ::fstat(source, &status) != 0 || !S_ISREG(status.st_mode)) {
        failed(source < 0 ? std::strerror(errno) : "not a regular file");
        if (source >= 0)
            ::close(source);
        return;
    }
    const Platform::ReplaceResult result = Platform::ReplaceFileWith(to, [source](std::FILE* file) {
        char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(source, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return got == 0;
            if (std::fwrite(buffer, 1, static_cast<std::size_t>(got), file) != static_cast<std::size_t>(got))
                return false;
        }
    });
    ::close(source);
    if (result.failedAt == Platform::ReplaceResult::Step::Outside)
        Platform::ReportOutside(to, "written");
    else if (!result)
        failed(std::strerror(result.error));
}

void CopyTree(const fs::path& from, const fs::path& to, bool top) {
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(from, error)) {
        const std::string name = entry.path().filename().string();
        // The project's own files, and its dot files (its .gitignore must not replace the mirror's).
        if (top && (IsEngineEntry(name) || name.starts_with('.')))
            continue;
        const fs::path destination = to / name;
        if (entry.is_regular_file(error)) {
            CopyFileInto(entry.path(), destination);
        } else if (entry.is_directory(error)) {
            if (Platform::RefusedOutside(destination, "created"))
                continue;
            fs::create_directories(destination, error);
            CopyTree(entry.path(), destination, false);
        }
    }
}

}  // namespace

void CopyScripts(const std::string& projectFolder, const std::string& mirror) {
    std::error_code error;
    const fs::path to = Platform::NativePath(mirror);
    if (Platform::RefusedOutside(WithoutTrailingSeparator(to), "copied into"))
        return;
    fs::create_directories(to, error);
    CopyTree(Platform::NativePath(projectFolder), to, true);
}

namespace {

// A line of the build tool's output at the level its text gives it ("file(3,5): error CS1002: ...").
Platform::LogLevel BuildLineLevel(std::string_view line) {
    if (line.find(": error ") != std::string_view::npos)
        return Platform::LogLevel::Error;
    if (line.find(": warning ") != std::string_view::npos)
        return Platform::LogLevel::Warning;
    return Platform::LogLevel::Info;
}

// The tool's output, line by line as it comes, into the log (and so unchanged to stdout) until the
// tool and everything it started have closed the pipe.
void LogBuildOutput(int pipe) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t got = read(pipe, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        pending.append(buffer, static_cast<std::size_t>(got));
        std::size_t start = 0;
        for (std::size_t end; (end = pending.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string_view line(pending.data() + start, end + 1 - start);
            Platform::LogText(BuildLineLevel(line), line);
        }
        pending.erase(0, start);
    }
    if (!pending.empty())
        Platform::LogText(BuildLineLevel(pending), pending);
}

}  // namespace

bool BuildProject(const std::string& projectFolder) {
    // The program by its absolute path, the project relative to the working directory, each an
    // argument of its own: no shell ever reads them.
    std::string tool = fs::absolute(Platform::NativePath(projectFolder + "msbuild\\msbuild")).string();
    std::string project = Platform::NativePath(projectFolder + "Mono.csproj");
    std::string configuration = "/property:Configuration=Release";
    char* argv[] = {tool.data(), project.data(), configuration.data(), nullptr};
    // The tool's standard output (its messages, the compiler's errors among them) comes through a
    // pipe, so that the log gets it; its standard error stays the engine's.
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) {
        Platform::Log(Platform::LogLevel::Error, "The script build tool %s could not be started.\n", tool.c_str());
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, tool.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(output[1]);
    if (spawned != 0) {
        close(output[0]);
        Platform::Log(Platform::LogLevel::Error, "The script build tool %s could not be started.\n", tool.c_str());
        return false;
    }
    LogBuildOutput(output[0]);
    close(output[0]);
    int status = 0;
    while (waitpid(child, &status, 0) < 0) {
        if (errno != EINTR)
            return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsValidScriptName(const std::string& name) {
    if (name.empty() || name.size() > 511 || std::isdigit(static_cast<unsigned char>(name[0])))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [](char c) { return c == '_' || std::isalnum(static_cast<unsigned char>(c)); });
}

std::string ApplyScriptTemplate(const std::string& text, const std::string& name) {
    std::string result;
    std::size_t i = 0;
    if (i == text.size())
        return result;
    char c = text[i++];
    for (;;) {
        result += c;
        if (i == text.size())
            break;
        c = text[i++];
        if (c == '`') {
            result += name;
            if (i == text.size())
                break;
            c = text[i++];
        }
    }
    return result;
}

bool IsCSharpKeyword(const std::string& name) {
    static const char* const keywords[] = {
        "abstract", "as",      "base",    "bool",       "break",    "byte",     "case",      "catch",     "char",
        "checked",  "class",   "const",   "continue",   "decimal",  "default",  "delegate",  "do",        "double",
        "else",     "enum",    "event",   "explicit",   "extern",   "false",    "finally",   "fixed",     "float",
        "for",      "foreach", "goto",    "if",         "implicit", "in",       "int",       "interface", "internal",
        "is",       "lock",    "long",    "namespace",  "new",      "null",     "object",    "operator",  "out",
        "override", "params",  "private", "protected",  "public",   "readonly", "ref",       "return",    "sbyte",
        "sealed",   "short",   "sizeof",  "stackalloc", "static",   "string",   "struct",    "switch",    "this",
        "throw",    "true",    "try",     "typeof",     "uint",     "ulong",    "unchecked", "unsafe",    "ushort",
        "using",    "virtual", "void",    "volatile",   "while"};
    return std::find(std::begin(keywords), std::end(keywords), name) != std::end(keywords);
}

std::string ExistingScript(const std::string& projectFolder, const std::string& name) {
    // Compared without case: the path helper matches file names so, and the project may come from
    // a file system that does.
    const auto lower = [](std::string text) {
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
        return text;
    };
    const std::string wanted = lower(name + ".cs");
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(Platform::NativePath(projectFolder), error)) {
        if (lower(entry.path().filename().string()) == wanted)
            return entry.path().string();
    }
    return {};
}

bool CreateScriptFile(const std::string& projectFolder, const std::string& name) {
    if (!IsValidScriptName(name)) {
        Platform::Log(Platform::LogLevel::Error,
                      "\"%s\" is not a script name: use letters, digits and '_', not starting with a digit.\n",
                      name.c_str());
        return false;
    }
    if (IsCSharpKeyword(name)) {
        Platform::Log(Platform::LogLevel::Error,
                      "\"%s\" is a C# keyword and cannot name a script class: choose another name.\n", name.c_str());
        return false;
    }
    if (const std::string existing = ExistingScript(projectFolder, name); !existing.empty()) {
        Platform::Log(Platform::LogLevel::Error,
                      "The script %s exists already: it is kept as it is; choose another name.\n", existing.c_str());
        return false;
    }
    bool ok = false;
    std::string text = ReadBytes(Platform::NativePath(projectFolder + "_engine\\MainThing.cs"), ok);
    if (!ok) {
        Platform::Log(Platform::LogLevel::Error, "The script template of %s cannot be read.\n", projectFolder.c_str());
        return false;
    }
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    const std::string path = fs::path(Platform::NativePath(projectFolder)) / (name + ".cs");
    if (!WriteBytes(path, ApplyScriptTemplate(text, name))) {
        Platform::Log(Platform::LogLevel::Error, "The script %s cannot be written.\n", path.c_str());
        return false;
    }
    RegenerateProject(projectFolder);
    return true;
}

}  // namespace BK::Scripting
