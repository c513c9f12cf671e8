// The dock layout: region arithmetic, splitters and the settings handler.
#include "editor/core/DockLayout.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace BK::Editor {

namespace {

constexpr std::size_t Index(DockRegion region) {
    return static_cast<std::size_t>(region);
}

void* ReadOpen(ImGuiContext*, ImGuiSettingsHandler* handler, const char* name) {
    return std::strcmp(name, "Layout") == 0 ? handler->UserData : nullptr;
}

void ReadLine(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    auto& layout = *static_cast<DockLayout*>(entry);
    float value = 0.0f;
    // Values that are not numbers or not positive leave the default in place.
    if (std::sscanf(line, "Left=%f", &value) == 1 && value > 0.0f)
        layout.leftWidth = value;
    else if (std::sscanf(line, "Right=%f", &value) == 1 && value > 0.0f)
        layout.rightWidth = value;
    else if (std::sscanf(line, "Bottom=%f", &value) == 1 && value > 0.0f)
        layout.bottomHeight = value;
}

void WriteAll(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    const auto& layout = *static_cast<const DockLayout*>(handler->UserData);
    out->appendf("[%s][Layout]\nLeft=%.0f\nRight=%.0f\nBottom=%.0f\n\n", handler->TypeName, layout.leftWidth,
                 layout.rightWidth, layout.bottomHeight);
}

// One splitter; returns true when it moved.
bool Splitter(const char* id, const ImRect& box, ImGuiAxis axis, float& first, float& second, float minFirst,
              float minSecond) {
    const float before = first;
    ImGui::SplitterBehavior(box, ImGui::GetID(id), axis, &first, &second, minFirst, minSecond, 2.0f);
    return first != before;
}

}  // namespace

const std::vector<DockSlot>& DockLayout::Slots() {
    static const std::vector<DockSlot> slots = {
        {"SceneEditor", DockRegion::Left, 1.0f},    {"EditorSceneManager", DockRegion::Left, 1.5f},
        {"Hierarchy", DockRegion::Left, 4.5f},      {"GameWindow", DockRegion::Centre, 1.0f},
        {"Inspector", DockRegion::Right, 2.0f},     {"Profiler", DockRegion::Right, 1.0f},
        {"AssetsWindow", DockRegion::Bottom, 1.0f}, {"GraphicsSettingsWindow", DockRegion::Bottom, 1.0f},
        {"Logger", DockRegion::Bottom, 1.0f},
    };
    return slots;
}

void DockLayout::InstallSettingsHandler() {
    ImGuiSettingsHandler handler;
    handler.TypeName = "BraskDock";
    handler.TypeHash = ImHashStr("BraskDock");
    handler.ReadOpenFn = ReadOpen;
    handler.ReadLineFn = ReadLine;
    handler.WriteAllFn = WriteAll;
    handler.UserData = this;
    ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

void DockLayout::Arrange(ImVec2 workPos, ImVec2 workSize, const std::vector<std::string>& openWindows) {
    const float gap = SplitterThickness;
    // Sizes read from a file or left from a larger window are brought back inside the work area.
    const float sideRoom = std::max(MinSide, (workSize.x - MinCentre - 2.0f * gap) * 0.5f);
    leftWidth = std::clamp(leftWidth, MinSide, sideRoom);
    rightWidth = std::clamp(rightWidth, MinSide, sideRoom);
    bottomHeight = std::clamp(bottomHeight, MinSide, std::max(MinSide, workSize.y - MinCentre - gap));

    const float x0 = workPos.x, y0 = workPos.y;
    const float x1 = workPos.x + workSize.x, y1 = workPos.y + workSize.y;
    float middleLeft = x0 + leftWidth + gap;
    float middleRight = x1 - rightWidth - gap;
    float centreWidth = middleRight - middleLeft;
    float centreHeight = y1 - bottomHeight - gap - y0;

    // The splitters sit in the gaps between regions, where the host window is under the cursor.
    bool moved = false;
    ImGui::PushStyleColor(ImGuiCol_SeparatorHovered, dockingPreview);
    ImGui::PushStyleColor(ImGuiCol_SeparatorActive, dockingPreview);
    moved |= Splitter("##DockLeft", ImRect(x0 + leftWidth, y0, x0 + leftWidth + gap, y1), ImGuiAxis_X, leftWidth,
                      centreWidth, MinSide, MinCentre);
    middleLeft = x0 + leftWidth + gap;
    centreWidth = middleRight - middleLeft;
    moved |= Splitter("##DockRight", ImRect(middleRight, y0, middleRight + gap, y1), ImGuiAxis_X, centreWidth,
                      rightWidth, MinCentre, MinSide);
    middleRight = x1 - rightWidth - gap;
    moved |= Splitter("##DockBottom", ImRect(middleLeft, y0 + centreHeight, middleRight, y0 + centreHeight + gap),
                      ImGuiAxis_Y, centreHeight, bottomHeight, MinCentre, MinSide);
    ImGui::PopStyleColor(2);
    if (moved)
        ImGui::MarkIniSettingsDirty();

    regionMin_[Index(DockRegion::Left)] = ImVec2(x0, y0);
    regionMax_[Index(DockRegion::Left)] = ImVec2(x0 + leftWidth, y1);
    regionMin_[Index(DockRegion::Right)] = ImVec2(x1 - rightWidth, y0);
    regionMax_[Index(DockRegion::Right)] = ImVec2(x1, y1);
    regionMin_[Index(DockRegion::Centre)] = ImVec2(middleLeft, y0);
    regionMax_[Index(DockRegion::Centre)] = ImVec2(middleRight, y1 - bottomHeight - gap);
    regionMin_[Index(DockRegion::Bottom)] = ImVec2(middleLeft, y1 - bottomHeight);
    regionMax_[Index(DockRegion::Bottom)] = ImVec2(middleRight, y1);

    // Each region is shared by its open windows by weight: stacked in the side regions, side by
    // side at the bottom.
    placed_.clear();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (DockRegion region : {DockRegion::Left, DockRegion::Centre, DockRegion::Right, DockRegion::Bottom}) {
        std::vector<const DockSlot*> members;
        float total = 0.0f;
        for (const DockSlot& slot : Slots()) {
            if (slot.region == region &&
                std::find(openWindows.begin(), openWindows.end(), slot.windowName) != openWindows.end()) {
                members.push_back(&slot);
                total += slot.weight;
            }
        }
        const ImVec2 min = regionMin_[Index(region)];
        const ImVec2 max = regionMax_[Index(region)];
        if (members.empty()) {
            drawList->AddRectFilled(min, max, ImGui::GetColorU32(dockingEmptyBg));
            continue;
        }
        const bool across = region == DockRegion::Bottom;
        const float length = (across ? max.x - min.x : max.y - min.y) - gap * static_cast<float>(members.size() - 1);
        float at = across ? min.x : min.y;
        for (const DockSlot* slot : members) {
            const float share = length * slot->weight / total;
            if (across)
                placed_.push_back({slot->windowName, ImVec2(at, min.y), ImVec2(at + share, max.y)});
            else
                placed_.push_back({slot->windowName, ImVec2(min.x, at), ImVec2(max.x, at + share)});
            at += share + gap;
        }
    }
}

bool DockLayout::WindowRect(const std::string& windowName, ImVec2& min, ImVec2& max) const {
    for (const Placed& entry : placed_) {
        if (entry.name == windowName) {
            min = entry.min;
            max = entry.max;
            return true;
        }
    }
    return false;
}

bool DockLayout::PlaceNextWindow(const std::string& windowName) const {
    ImVec2 min, max;
    if (!WindowRect(windowName, min, max))
        return false;
    ImGui::SetNextWindowPos(min, ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - min.y), ImGuiCond_Always);
    return true;
}

void DockLayout::RegionRect(DockRegion region, ImVec2& min, ImVec2& max) const {
    min = regionMin_[Index(region)];
    max = regionMax_[Index(region)];
}

}  // namespace BK::Editor
