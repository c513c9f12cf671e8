// check_layers <source root>: reads <root>/cmake/layers.txt and lists every #include that reaches
// up a layer, as "file:line: include "...": rule". Exit status 0 when there is none, 1 when there
// are violations, 2 when the table cannot be read.
#include <cstdio>
#include <fstream>
#include <sstream>

#include "tools/LayerCheck.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: check_layers <source root>\n");
        return 2;
    }
    const std::filesystem::path root = argv[1];
    std::ifstream file(root / "cmake" / "layers.txt");
    if (!file) {
        std::fprintf(stderr, "check_layers: cannot read %s\n", (root / "cmake" / "layers.txt").c_str());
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
    for (const auto& v : violations)
        std::printf("%s:%d: include \"%s\": %s\n", v.file.c_str(), v.line, v.include.c_str(), v.rule.c_str());
    if (!violations.empty()) {
        std::printf("%zu include(s) reach up a layer (see cmake/layers.txt)\n", violations.size());
        return 1;
    }
    std::printf("Every include points down the layers of cmake/layers.txt.\n");
    return 0;
}
