// What the editor's windows drew in the last frame: for every recorded item its window, label,
// id and screen rectangle, so that tests can find an item and click it. Off unless a test turns
// it on; recording then costs one check per item. Depends on Dear ImGui.
#pragma once

#include <imgui.h>

#include <string>
#include <vector>

namespace BK::Editor {

struct DrawnItem {
    std::string window;  // the current window's name when the item was drawn
    std::string label;
    ImGuiID id = 0;
    ImVec2 min;
    ImVec2 max;
};

namespace ItemRegistry {

void Enable(bool enabled);
bool Enabled();
// Forgets the previous frame's items (the editor calls it when a frame starts).
void Clear();
// Records the last submitted item under a label.
void Record(const std::string& label);
const std::vector<DrawnItem>& Items();
// The first item of that window and label, or null.
const DrawnItem* Find(const std::string& window, const std::string& label);

}  // namespace ItemRegistry

}  // namespace BK::Editor
