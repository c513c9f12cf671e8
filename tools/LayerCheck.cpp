#include "tools/LayerCheck.h"

#include <algorithm>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

namespace BK::Tools {

namespace fs = std::filesystem;

namespace {

bool IsPrefixFolder(const std::string& folder, const std::string& path) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

std::string Describe(const LayerTable& table, const LayerTable::Folder& folder) {
    return folder.path + " (layer " + table.layerNames[folder.layer] + ")";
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
    static const std::set<std::string> types = {".h",   ".hpp", ".hh", ".hxx", ".inl", ".ipp",
                                                ".tpp", ".c",   ".cc", ".cpp", ".cxx"};
    const fs::path root = fs::absolute(sourceRoot).lexically_normal();
    std::vector<std::string> tops = {"tests"};
    for (const LayerTable::Folder& folder : table.folders)
        tops.push_back(folder.path);

    SourceFiles sources;
    for (const std::string& top : tops) {
        if (!fs::is_directory(root / top))
            continue;
        sources.folders.push_back(root / top);
        for (auto it = fs::recursive_directory_iterator(root / top); it != fs::recursive_directory_iterator(); ++it) {
            const std::string name = it->path().filename().string();
            if (it->is_directory()) {
                if (name.starts_with(".") || name.starts_with("build"))
                    it.disable_recursion_pending();
                else
                    sources.folders.push_back(it->path());
            } else if (it->is_regular_file() && types.contains(it->path().extension().string())) {
                sources.files.push_back(it->path());
            }
        }
    }
    // A table folder inside another one is walked twice.
    for (auto* paths : {&sources.files, &sources.folders}) {
        std::sort(paths->begin(), paths->end());
        paths->erase(std::unique(paths->begin(), paths->end()), paths->end());
    }
    return sources;
}

std::vector<LayerViolation> CheckIncludes(const fs::path& sourceRoot, const LayerTable& table) {
    const fs::path root = fs::absolute(sourceRoot).lexically_normal();
    static const std::regex includeLine(R"(^\s*#\s*include\s*("[^"]+"|<[^>]+>))");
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
            if (!own)
                continue;  // bench/, tools/, the sample game: above every layer
        }

        std::ifstream in(file);
        std::string line;
        int lineNumber = 0;
        while (std::getline(in, line)) {
            ++lineNumber;
            std::smatch match;  // a line without '#' is no directive: no regex for it
            if (line.find('#') == std::string::npos || !std::regex_search(line, match, includeLine))
                continue;
            const std::string include = match[1].str();
            const std::string path = include.substr(1, include.size() - 2);
            // Quoted includes are looked up beside the file first, then from the source root;
            // angle-bracket ones from the source root only (the layers' include path).
            std::string target = path;
            if (include[0] == '"') {
                const fs::path beside = (file.parent_path() / path).lexically_normal();
                if (fs::exists(beside))
                    target = fs::relative(beside, root).generic_string();
            }
            const LayerTable::Folder* reached = table.FolderOf(target);
            if (!reached)
                continue;
            std::string rule;
            if (own) {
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
        }
    }
    return violations;
}

}  // namespace BK::Tools
