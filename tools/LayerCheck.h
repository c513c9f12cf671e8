// Reads the layer table (cmake/layers.txt) and checks the #include lines ("...", <...> and those
// through a macro) of the C and C++ sources and headers of the source tree against it, reading
// each include as the compiler does: continued lines joined, the path normalised and, for a quoted
// one, looked up beside its file first. An include that reaches a higher layer, a later folder of
// the same layer or a file in no layer, a macro include in layer code, and a source in a folder the
// table does not list are violations reported with the file, line and rule they break. Standard
// library only: the build runs it before any layer compiles.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace BK::Tools {

struct LayerTable {
    struct Folder {
        std::string path;  // relative to the source root, '/' separated
        int layer = 0;
        int position = 0;  // order inside its layer
    };
    std::vector<std::string> layerNames;
    std::vector<Folder> folders;
    // tests/<name> folders tied to a layer when no source folder has that name.
    std::vector<std::pair<std::string, int>> testLayers;

    // The folder a path lies in (longest matching prefix), or null.
    const Folder* FolderOf(const std::string& path) const;
    // The layer a tests/<name> folder may reach, or -1.
    int TestLayer(const std::string& name) const;
};

// Parses the table text; on a malformed line returns false with the reason in `error`.
bool ParseLayerTable(const std::string& text, LayerTable& table, std::string& error);

struct LayerViolation {
    std::string file;  // relative to the source root
    int line = 0;
    std::string include;  // as written, with its quotes or angle brackets
    std::string rule;     // the sentence explaining which direction is broken
};

// What the check reads: the source and header files (.h .hpp .hh .hxx .inl .ipp .tpp .def .c .cc
// .cpp .cxx) of the source tree, sorted, and the folders walked to find them (a file added to one of
// them changes the folder), for the build to know when to run it again. It leaves out the
// hidden top-level folders, those outside the layers (bench, cmake, docs, fuzz, Mono, SampleGame,
// tools) and the build folders; tests/ is read, each test folder against the layer it tests.
struct SourceFiles {
    std::vector<std::filesystem::path> files;
    std::vector<std::filesystem::path> folders;
};
SourceFiles FindSources(const std::filesystem::path& root, const LayerTable& table);

// Every violation in the files FindSources lists.
std::vector<LayerViolation> CheckIncludes(const std::filesystem::path& root, const LayerTable& table);

}  // namespace BK::Tools
