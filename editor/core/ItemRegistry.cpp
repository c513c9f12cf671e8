// Storage of the drawn-item registry.
#include "editor/core/ItemRegistry.h"

#include <imgui_internal.h>

#include <cmath>
#include <utility>

namespace BK::Editor::ItemRegistry {

namespace {

bool enabled = false;

std::vector<DrawnItem>& Storage() {
    static std::vector<DrawnItem> items;
    return items;
}

struct RowLabel {
    bool set = false;
    ImVec2 min, max;
    ImVec2 at;  // where the labelled item starts
};
RowLabel pendingLabel;

// The item starts where the label's SameLine left the cursor, give or take the few pixels by
// which some items (selectables, text on a frame's baseline) widen or shift their rectangle.
bool StartsAt(ImVec2 itemMin, ImVec2 at) {
    return std::fabs(itemMin.x - at.x) <= 5.0f && std::fabs(itemMin.y - at.y) <= 5.0f;
}

}  // namespace

void Enable(bool value) {
    enabled = value;
    pendingLabel = {};
    Storage().clear();
}

bool Enabled() {
    return enabled;
}

void Clear() {
    pendingLabel = {};
    Storage().clear();
}

void Record(const std::string& label) {
    if (!enabled)
        return;
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    DrawnItem item;
    item.window = window ? window->Name : "";
    item.label = label;
    item.id = ImGui::GetItemID();
    item.min = ImGui::GetItemRectMin();
    item.max = ImGui::GetItemRectMax();
    if (pendingLabel.set && StartsAt(item.min, pendingLabel.at)) {
        item.labelled = true;
        item.labelMin = pendingLabel.min;
        item.labelMax = pendingLabel.max;
    }
    pendingLabel.set = false;
    if (window) {
        item.clipMin = window->InnerClipRect.Min;
        item.clipMax = window->InnerClipRect.Max;
    }
    Storage().push_back(std::move(item));
}

void LabelNextItem() {
    if (enabled)
        pendingLabel = {true, ImGui::GetItemRectMin(), ImGui::GetItemRectMax(), ImGui::GetCursorScreenPos()};
}

const std::vector<DrawnItem>& Items() {
    return Storage();
}

const DrawnItem* Find(const std::string& window, const std::string& label) {
    for (const DrawnItem& item : Storage()) {
        if (item.window == window && item.label == label)
            return &item;
    }
    return nullptr;
}

}  // namespace BK::Editor::ItemRegistry
