// The editor colour file "ImGuiStyle.txt": the 50 colours of the editor's colour order, one line
// of "alpha red green blue" each, then an empty line. One table maps that order to Dear ImGui
// 1.86's colour indices; its two docking colours have no 1.86 index and belong to the dock layout.
// Depends on Dear ImGui and the standard library.
#pragma once

#include <imgui.h>

#include <array>
#include <string>
#include <vector>

namespace BK::Editor {

constexpr int EditorColourCount = 50;
constexpr const char* ColourFileName = "ImGuiStyle.txt";
constexpr int DockingPreviewColour = 38;  // positions of the docking colours in the file
constexpr int DockingEmptyBgColour = 39;

// The 1.86 ImGuiCol_ index of colour i of the file, -1 for the two docking colours.
int ImGuiColourIndex(int fileIndex);
const char* ColourName(int fileIndex);

// The colours a file yields, in file order (at most 50; see the reading rules in the .cpp).
std::vector<ImVec4> ReadColourFile(const std::string& path);
// Writes the 50 colours; false when the file cannot be written (the caller says nothing).
bool WriteColourFile(const std::string& path, const std::array<ImVec4, EditorColourCount>& colours);

class DockLayout;
// The current style's colours in file order, the docking colours taken from the dock layout.
std::array<ImVec4, EditorColourCount> CurrentColours(const ImGuiStyle& style, const DockLayout& dock);

}  // namespace BK::Editor
