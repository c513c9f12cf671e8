// Reading and writing the editor colour file, and the colour-order table. The file is read
// through the guarded read and replaced whole (platform/).
#include "editor/core/ColourFile.h"

#include <locale>
#include <sstream>

#include "editor/core/DockLayout.h"
#include "platform/AtomicFile.h"
#include "platform/GuardedFile.h"
#include "platform/Log.h"

namespace BK::Editor {

namespace {

// Fifty short lines; anything far beyond is not a colour file.
constexpr uint64_t MaxColourFileBytes = uint64_t{1} << 20;
constexpr std::size_t MaxColourLineBytes = 4096;

struct ColourEntry {
    const char* name;
    int index;  // ImGuiCol_, or -1
};

// The file's colour order.
constexpr std::array<ColourEntry, EditorColourCount> Colours = {{
    {"Text", ImGuiCol_Text},
    {"TextDisabled", ImGuiCol_TextDisabled},
    {"WindowBg", ImGuiCol_WindowBg},
    {"ChildBg", ImGuiCol_ChildBg},
    {"PopupBg", ImGuiCol_PopupBg},
    {"Border", ImGuiCol_Border},
    {"BorderShadow", ImGuiCol_BorderShadow},
    {"FrameBg", ImGuiCol_FrameBg},
    {"FrameBgHovered", ImGuiCol_FrameBgHovered},
    {"FrameBgActive", ImGuiCol_FrameBgActive},
    {"TitleBg", ImGuiCol_TitleBg},
    {"TitleBgActive", ImGuiCol_TitleBgActive},
    {"TitleBgCollapsed", ImGuiCol_TitleBgCollapsed},
    {"MenuBarBg", ImGuiCol_MenuBarBg},
    {"ScrollbarBg", ImGuiCol_ScrollbarBg},
    {"ScrollbarGrab", ImGuiCol_ScrollbarGrab},
    {"ScrollbarGrabHovered", ImGuiCol_ScrollbarGrabHovered},
    {"ScrollbarGrabActive", ImGuiCol_ScrollbarGrabActive},
    {"CheckMark", ImGuiCol_CheckMark},
    {"SliderGrab", ImGuiCol_SliderGrab},
    {"SliderGrabActive", ImGuiCol_SliderGrabActive},
    {"Button", ImGuiCol_Button},
    {"ButtonHovered", ImGuiCol_ButtonHovered},
    {"ButtonActive", ImGuiCol_ButtonActive},
    {"Header", ImGuiCol_Header},
    {"HeaderHovered", ImGuiCol_HeaderHovered},
    {"HeaderActive", ImGuiCol_HeaderActive},
    {"Separator", ImGuiCol_Separator},
    {"SeparatorHovered", ImGuiCol_SeparatorHovered},
    {"SeparatorActive", ImGuiCol_SeparatorActive},
    {"ResizeGrip", ImGuiCol_ResizeGrip},
    {"ResizeGripHovered", ImGuiCol_ResizeGripHovered},
    {"ResizeGripActive", ImGuiCol_ResizeGripActive},
    {"Tab", ImGuiCol_Tab},
    {"TabHovered", ImGuiCol_TabHovered},
    {"TabActive", ImGuiCol_TabActive},
    {"TabUnfocused", ImGuiCol_TabUnfocused},
    {"TabUnfocusedActive", ImGuiCol_TabUnfocusedActive},
    {"DockingPreview", -1},
    {"DockingEmptyBg", -1},
    {"PlotLines", ImGuiCol_PlotLines},
    {"PlotLinesHovered", ImGuiCol_PlotLinesHovered},
    {"PlotHistogram", ImGuiCol_PlotHistogram},
    {"PlotHistogramHovered", ImGuiCol_PlotHistogramHovered},
    {"TextSelectedBg", ImGuiCol_TextSelectedBg},
    {"DragDropTarget", ImGuiCol_DragDropTarget},
    {"NavHighlight", ImGuiCol_NavHighlight},
    {"NavWindowingHighlight", ImGuiCol_NavWindowingHighlight},
    {"NavWindowingDimBg", ImGuiCol_NavWindowingDimBg},
    {"ModalWindowDimBg", ImGuiCol_ModalWindowDimBg},
}};

}  // namespace

int ImGuiColourIndex(int fileIndex) {
    return fileIndex >= 0 && fileIndex < EditorColourCount ? Colours[fileIndex].index : -1;
}

const char* ColourName(int fileIndex) {
    return fileIndex >= 0 && fileIndex < EditorColourCount ? Colours[fileIndex].name : "";
}

// Numbers separated by any whitespace, four at a time (alpha, red, green, blue); a group starts
// as zeros. Reading ends at the end of the file, at a group whose first number cannot be read (no
// colour), after a group cut short (its colour, the missing numbers 0), and after 50 groups.
std::vector<ImVec4> ReadColourFile(const std::string& path) {
    std::vector<ImVec4> colours;
    std::string text, failure;
    if (!Platform::ReadTextFile(path, MaxColourFileBytes, text, failure, MaxColourLineBytes)) {
        if (!failure.empty())
            Platform::Log(Platform::LogLevel::Error, "%s cannot be read: %s; the default colours are used.\n",
                          path.c_str(), failure.c_str());
        return colours;
    }
    std::istringstream file(text);
    file.imbue(std::locale::classic());
    while (colours.size() < EditorColourCount) {
        float alpha = 0.0f, red = 0.0f, green = 0.0f, blue = 0.0f;
        if (!(file >> alpha))
            break;
        const bool complete =
            static_cast<bool>(file >> red) && static_cast<bool>(file >> green) && static_cast<bool>(file >> blue);
        // A failed extraction leaves 0 in its number, and so do the ones never attempted.
        colours.emplace_back(red, green, blue, alpha);
        if (!complete)
            break;
    }
    return colours;
}

bool WriteColourFile(const std::string& path, const std::array<ImVec4, EditorColourCount>& colours) {
    std::ostringstream file;
    file.imbue(std::locale::classic());
    for (const ImVec4& colour : colours)
        file << colour.w << ' ' << colour.x << ' ' << colour.y << ' ' << colour.z << '\n';
    file << '\n';
    // Replaced whole: a failed write keeps the previous colours, and a pipe in its place cannot
    // hold the save up.
    return static_cast<bool>(Platform::ReplaceFile(path, file.str()));
}

std::array<ImVec4, EditorColourCount> CurrentColours(const ImGuiStyle& style, const DockLayout& dock) {
    std::array<ImVec4, EditorColourCount> colours{};
    for (int i = 0; i < EditorColourCount; ++i) {
        const int index = Colours[i].index;
        colours[i] = index >= 0 ? style.Colors[index] : ImVec4();
    }
    colours[DockingPreviewColour] = dock.dockingPreview;
    colours[DockingEmptyBgColour] = dock.dockingEmptyBg;
    return colours;
}

}  // namespace BK::Editor
