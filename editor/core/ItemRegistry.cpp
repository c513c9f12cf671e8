// Storage of the drawn-item registry.
#include "editor/core/ItemRegistry.h"

#include <imgui_internal.h>

namespace BK::Editor::ItemRegistry {

namespace {
bool enabled = false;
std::vector<DrawnItem>& Storage() {
    static std::vector<DrawnItem> items;
    return items;
}
}  // namespace

void Enable(bool value) {
    enabled = value;
    Storage().clear();
}

bool Enabled() {
    return enabled;
}

void Clear() {
    Storage().clear();
}

void Record(const std::string& label) {
    if (!enabled)
        return;
    const ImGuiWindow* window = ImGui::GetCurrentWindowRead();
    Storage().push_back(
        {window ? window->Name : "", label, ImGui::GetItemID(), ImGui::GetItemRectMin(), ImGui::GetItemRectMax()});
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
