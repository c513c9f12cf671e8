// check_layers <source root> [<stamp>]: reads <root>/cmake/layers.txt and lists every #include that
// reaches up a layer, as "file:line: include "...": rule" (or <...>, or the macro), and every source
// in a folder of no layer, as "file: rule". Exit status 0 when there is none, 1 when there are
// violations, 2 when the table cannot be read. The build passes a stamp: when every include points
// down it writes the stamp and, beside it, <stamp>.d, a depfile naming the table and every file and
// folder the check read, so the build runs it again only when one of them changes.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/LayerCheck.h"

namespace {

// A path as a make rule names it: spaces escaped, '$' doubled.
std::string DepfilePath(const std::filesystem::path& path) {
    std::string out;
    for (const char c : path.generic_string()) {
        if (c == ' ' || c == '#')
            out += '\\';
        else if (c == '$')
            out += '$';
        out += c;
    }
    return out;
}

bool WriteStamp(const std::filesystem::path& stamp, const std::filesystem::path& table,
                const BK::Tools::SourceFiles& sources) {
    std::ofstream depfile(stamp.string() + ".d");
    depfile << DepfilePath(stamp) << ": \\\n " << DepfilePath(table);
    for (const auto* paths : {&sources.folders, &sources.files}) {
        for (const auto& path : *paths)
            depfile << " \\\n " << DepfilePath(path);
    }
    depfile << "\n";
    std::ofstream(stamp) << "Every include points down the layers.\n";
    return depfile.good();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: check_layers <source root> [<stamp>]\n");
        return 2;
    }
    const std::filesystem::path root = std::filesystem::absolute(argv[1]).lexically_normal();
    const std::filesystem::path tablePath = root / "cmake" / "layers.txt";
    std::ifstream file(tablePath);
    if (!file) {
        std::fprintf(stderr, "check_layers: cannot read %s\n", tablePath.c_str());
        return 2;
    }
    std::stringstream text;
    text << file.rdbuf();
    BK::Tools::LayerTable table;
    std::string error;
    if (!BK::Tools::ParseLayerTable(text.str(), table, error)) {
        std::fprintf(stderr, "check_layers: cmake/layers.txt: %s\n", error.c_str());
        return 2;
    }
    const auto violations = BK::Tools::CheckIncludes(root, table);
    for (const auto& v : violations) {
        if (v.include.empty())
            std::fprintf(stderr, "%s: %s\n", v.file.c_str(), v.rule.c_str());
        else
            std::fprintf(stderr, "%s:%d: include %s: %s\n", v.file.c_str(), v.line, v.include.c_str(), v.rule.c_str());
    }
    if (!violations.empty()) {
        std::fprintf(stderr, "check_layers: %zu include(s) or file(s) break the layers (see cmake/layers.txt)\n",
                     violations.size());
        return 1;
    }
    if (argc == 3 && !WriteStamp(argv[2], tablePath, BK::Tools::FindSources(root, table))) {
        std::fprintf(stderr, "check_layers: cannot write %s.d\n", argv[2]);
        return 2;
    }
    std::printf("Every include points down the layers of cmake/layers.txt.\n");
    return 0;
}
