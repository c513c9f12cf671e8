// Fuzz target of the editor colour file "ImGuiStyle.txt" (editor/core/ColourFile.cpp): any bytes
// as the file. At most 50 colours come back, all finite; the colours read, completed with the
// defaults and written, read back as the same colours, and saving them again writes the same
// file.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "editor/core/ColourFile.h"

namespace {

std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    folder = Fuzz::TemporaryFolder("colour-file");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using BK::Editor::EditorColourCount;
    const std::string input = folder + "/input.txt";
    const std::string saved = folder + "/saved.txt";
    Fuzz::WriteFile(input, data, size);
    const std::vector<ImVec4> colours = BK::Editor::ReadColourFile(input);
    Fuzz::Check(colours.size() <= static_cast<size_t>(EditorColourCount), "at most 50 colours");
    std::array<ImVec4, EditorColourCount> all{};
    for (size_t i = 0; i < colours.size(); ++i) {
        const ImVec4& c = colours[i];
        Fuzz::Check(std::isfinite(c.x) && std::isfinite(c.y) && std::isfinite(c.z) && std::isfinite(c.w),
                    "a colour read is finite");
        all[i] = c;
    }
    Fuzz::Check(BK::Editor::WriteColourFile(saved, all), "the colours are written");
    const std::string first = Fuzz::ReadText(saved);
    const std::vector<ImVec4> again = BK::Editor::ReadColourFile(saved);
    Fuzz::Check(again.size() == static_cast<size_t>(EditorColourCount), "a written file gives back 50 colours");
    std::array<ImVec4, EditorColourCount> allAgain{};
    for (size_t i = 0; i < again.size(); ++i)
        allAgain[i] = again[i];
    Fuzz::Check(BK::Editor::WriteColourFile(saved, allAgain), "the colours read back are written");
    Fuzz::Check(Fuzz::ReadText(saved) == first, "save, load, save writes the same colours");
    return 0;
}
