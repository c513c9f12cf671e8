#include "tools/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string_view>

namespace BK::Tools {

namespace fs = std::filesystem;

namespace {

bool IsPrefixFolder(const std::string& folder, const std::string& path) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::string Describe(const LayerTable& table, const LayerTable::Folder& folder) {
    return folder.path + " (layer " + table.layerNames[folder.layer] + ")";
}

bool IsSource(const fs::path& path) {
    static const std::set<std::string> types = {".h",   ".hpp", ".hh", ".hxx", ".inl", ".ipp",
                                                ".tpp", ".def", ".c",  ".cc",  ".cpp", ".cxx"};
    return types.contains(path.extension().string());
}

// Top-level folders that hold no layer code: nothing in them is part of a layer library, so the
// check reads none of their files.
constexpr std::string_view outsideFolders[] = {"bench", "cmake", "docs", "fuzz", "Mono", "SampleGame", "tools"};

// The only folders skipped: those CMake configured or is configuring (a CMakeCache.txt, a CMakeFiles
// folder) and, at the top, those named exactly as the Makefile's build folders. A folder that
// merely starts with "build" is read.
constexpr std::string_view buildFolderNames[] = {"build", "build-sanitize", "build-fuzz"};

bool IsBuildFolder(const fs::path& folder, bool topLevel) {
    return fs::exists(folder / "CMakeCache.txt") || fs::is_directory(folder / "CMakeFiles") ||
           (topLevel && std::ranges::find(buildFolderNames, folder.filename().string()) != std::end(buildFolderNames));
}

// Whether the check reads a top-level folder: the table's folders and tests/ always; hidden folders
// (git, CI), the folders outside the layers and the build folders never; any other folder too, so
// that a source in a folder the table forgot is reported rather than left unread.
bool IsReadTopFolder(const fs::path& folder, const LayerTable& table) {
    const std::string name = folder.filename().string();
    for (const LayerTable::Folder& listed : table.folders) {
        if (listed.path == name || IsPrefixFolder(name, listed.path))
            return true;
    }
    if (name == "tests")
        return true;
    return !name.starts_with(".") && std::ranges::find(outsideFolders, name) == std::end(outsideFolders) &&
           !IsBuildFolder(folder, true);
}

// Calls `found(line, include)` for each #include (and #include_next) of a file as the preprocessor
// reads it: a line that ends in a backslash goes on in the next one, block comments are blanks,
// and the include is reported at the line it starts on, as written: "...", <...>, or the macro.
template <typename Found>
void ForEachInclude(const fs::path& file, Found found) {
    static const std::regex includeLine(R"(^\s*#\s*include(?:_next)?\b\s*(.*?)\s*$)");
    static const std::regex blockComment(R"(/\*.*?\*/)");
    std::ifstream in(file);
    std::string line, directive;
    int lineNumber = 0, start = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (directive.empty())
            start = lineNumber;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty() && line.back() == '\\') {
            line.pop_back();
            directive += line;
            continue;
        }
        directive += line;
        std::smatch match;  // a line without '#' is no directive: no regex for it
        if (directive.find('#') != std::string::npos) {
            if (directive.find("/*") != std::string::npos)
                directive = std::regex_replace(directive, blockComment, " ");
            if (std::regex_search(directive, match, includeLine)) {
                std::string include = match[1].str();
                const char close = include.empty() ? 0 : include[0] == '"' ? '"' : include[0] == '<' ? '>' : 0;
                if (close) {
                    const auto end = include.find(close, 1);
                    include = end == std::string::npos ? std::string() : include.substr(0, end + 1);
                } else if (const auto comment = include.find("//"); comment != std::string::npos) {
                    include.erase(include.find_last_not_of(" \t", comment - 1) + 1);
                }
                if (!include.empty())
                    found(start, include);
            }
        }
        directive.clear();
    }
}

// The file an include names, relative to the source root and normalised as the file system
// resolves "a/../b"; empty when it lies outside the root. A quoted include is looked up beside the
// including file first; then, like an angle one, on the include path, whose layer roots mirror the
// source root (cmake/BraskModule.cmake).
std::string Resolve(const fs::path& root, const fs::path& file, const std::string& include) {
    const fs::path written = include.substr(1, include.size() - 2);
    const auto inside = [&](const fs::path& path) {
        const fs::path relative = path.lexically_normal().lexically_relative(root);
        return relative.empty() || *relative.begin() == ".." || relative == "." ? std::string()
                                                                                : relative.generic_string();
    };
    if (written.is_absolute())
        return inside(written);
    if (include[0] == '"' && fs::exists(file.parent_path() / written))
        return inside(file.parent_path() / written);
    return inside(root / written);
}

}  // namespace

const LayerTable::Folder* LayerTable::FolderOf(const std::string& path) const {
    const Folder* best = nullptr;
    for (const Folder& folder : folders) {
        if ((path == folder.path || IsPrefixFolder(folder.path, path)) &&
            (!best || folder.path.size() > best->path.size()))
            best = &folder;
    }
    return best;
}

int LayerTable::TestLayer(const std::string& name) const {
    for (const auto& [folder, layer] : testLayers) {
        if (folder == name)
            return layer;
    }
    for (const Folder& folder : folders) {
        if (folder.path == name)
            return folder.layer;
    }
    return -1;
}

bool ParseLayerTable(const std::string& text, LayerTable& table, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    int lineNumber = 0;
    while (std::getline(lines, line)) {
        ++lineNumber;
        if (const auto hash = line.find('#'); hash != std::string::npos)
            line.erase(hash);
        std::istringstream words(line);
        std::string kind, name;
        if (!(words >> kind))
            continue;
        if (!(words >> name)) {
            error = "line " + std::to_string(lineNumber) + ": a name must follow \"" + kind + "\"";
            return false;
        }
        std::vector<std::string> rest;
        for (std::string word; words >> word;)
            rest.push_back(word);
        if (kind == "layer") {
            if (rest.empty()) {
                error = "line " + std::to_string(lineNumber) + ": layer " + name + " has no folders";
                return false;
            }
            const int layer = static_cast<int>(table.layerNames.size());
            table.layerNames.push_back(name);
            for (size_t i = 0; i < rest.size(); ++i)
                table.folders.push_back({rest[i], layer, static_cast<int>(i)});
        } else if (kind == "test") {
            const auto found =
                std::find(table.layerNames.begin(), table.layerNames.end(), rest.empty() ? std::string() : rest[0]);
            if (rest.size() != 1 || found == table.layerNames.end()) {
                error = "line " + std::to_string(lineNumber) + ": \"test " + name + "\" must name one known layer";
                return false;
            }
            table.testLayers.emplace_back(name, static_cast<int>(found - table.layerNames.begin()));
        } else {
            error = "line " + std::to_string(lineNumber) + ": unknown entry \"" + kind + "\"";
            return false;
        }
    }
    if (table.layerNames.empty()) {
        error = "no layers";
        return false;
    }
    return true;
}

SourceFiles FindSources(const fs::path& sourceRoot, const LayerTable& table) {
    const fs::path root = fs::absolute(sourceRoot).lexically_normal();
    SourceFiles sources;
    sources.folders.push_back(root);  // a new top-level folder is read at once
    const auto walk = [&](const fs::path& top) {
        sources.folders.push_back(top);
        for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator(); ++it) {
            if (it->is_directory()) {
                if (IsBuildFolder(it->path(), false))
                    it.disable_recursion_pending();
                else
                    sources.folders.push_back(it->path());
            } else if (IsSource(it->path())) {
                sources.files.push_back(it->path());
            }
        }
    };
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        if (entry.is_directory() && IsReadTopFolder(entry.path(), table))
            walk(entry.path());
        else if (!entry.is_directory() && IsSource(entry.path()))
            sources.files.push_back(entry.path());
    }
    for (auto* paths : {&sources.files, &sources.folders})
        std::sort(paths->begin(), paths->end());
    return sources;
}

std::vector<LayerViolation> CheckIncludes(const fs::path& sourceRoot, const LayerTable& table) {
    const fs::path root = fs::absolute(sourceRoot).lexically_normal();
    std::vector<LayerViolation> violations;

    for (const fs::path& file : FindSources(root, table).files) {
        const std::string relative = fs::relative(file, root).generic_string();
        const LayerTable::Folder* own = nullptr;
        int testLayer = -1;
        std::string testName;
        if (relative.starts_with("tests/")) {
            const auto slash = relative.find('/', 6);
            if (slash == std::string::npos)
                continue;
            testName = relative.substr(6, slash - 6);
            testLayer = table.TestLayer(testName);
            if (testLayer < 0) {
                violations.push_back({relative, 0, "", "tests/" + testName + " is tied to no layer in the table"});
                continue;
            }
        } else {
            own = table.FolderOf(relative);
            if (!own) {
                const std::string folder = fs::path(relative).parent_path().generic_string();
                violations.push_back({relative, 0, "",
                                      (folder.empty() ? std::string("the source root") : folder + "/") +
                                          " is in no layer of the table, nor a folder the check leaves out"});
                continue;
            }
        }

        ForEachInclude(file, [&](int lineNumber, const std::string& include) {
            std::string rule;
            if (include[0] != '"' && include[0] != '<') {
                if (own)
                    rule = Describe(table, *own) + " may not include through a macro, which hides the header from " +
                           "this check: write the header's path";
                if (!rule.empty())
                    violations.push_back({relative, lineNumber, include, rule});
                return;
            }
            const std::string target = Resolve(root, file, include);
            if (target.empty())
                return;  // outside the source tree: a system or package header
            const LayerTable::Folder* reached = table.FolderOf(target);
            if (!reached) {
                // Tests may reach their own support files and tools/; layer code only the layers.
                if (own && fs::exists(root / target))
                    rule = Describe(table, *own) + " may not include " + target + ", which lies in no layer";
            } else if (own) {
                if (reached->layer > own->layer)
                    rule = Describe(table, *own) + " may not include " + Describe(table, *reached) + ", a higher layer";
                else if (reached->layer == own->layer && reached->path != own->path &&
                         reached->position > own->position)
                    rule = Describe(table, *own) + " may not include " + reached->path +
                           ", which comes after it in its layer";
            } else if (reached->layer > testLayer) {
                rule = "tests/" + testName + " (tests layer " + table.layerNames[testLayer] + ") may not include " +
                       Describe(table, *reached) + ", a higher layer";
            }
            if (!rule.empty())
                violations.push_back({relative, lineNumber, include, rule});
        });
    }
    return violations;
}

}  // namespace BK::Tools
