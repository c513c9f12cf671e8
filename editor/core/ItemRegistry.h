// What the editor's windows drew in the last frame: for every recorded item its window, label,
// id and screen rectangle, the rectangle of the row label drawn for it and the part of its window
// that shows items, so that tests can find an item, click it and check that it fits. Off unless a
// test turns it on; recording then costs one check per item. Depends on Dear ImGui.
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
    bool labelled = false;  // an item before it on its row labels it, at labelMin..labelMax
    ImVec2 labelMin;
    ImVec2 labelMax;
    ImVec2 clipMin;  // what its window shows: items beyond are cut off
    ImVec2 clipMax;
};

namespace ItemRegistry {

void Enable(bool enabled);
bool Enabled();
// Forgets the previous frame's items (the editor calls it when a frame starts).
void Clear();
// Records the last submitted item under a label.
void Record(const std::string& label);
// The item drawn last is the label of the next one, which starts at the cursor (a row's label,
// then SameLine): the next item recorded there carries the label's rectangle.
void LabelNextItem();
const std::vector<DrawnItem>& Items();
// The first item of that window and label, or null.
const DrawnItem* Find(const std::string& window, const std::string& label);

}  // namespace ItemRegistry

}  // namespace BK::Editor
