// The dock layout: the window table and default arrangement, the settings section, changes of
// the arrangement, one frame's layout (splitters, panes, tab bars), drags and drop zones.
#include "editor/core/DockLayout.h"

#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "editor/core/ItemRegistry.h"

namespace BK::Editor {

namespace {

constexpr std::size_t RegionCount = 4;
constexpr DockRegion AllRegions[RegionCount] = {DockRegion::Left, DockRegion::Centre, DockRegion::Right,
                                                DockRegion::Bottom};
constexpr const char* RegionNames[RegionCount] = {"Left", "Centre", "Right", "Bottom"};
constexpr float DropZoneGap = 4.0f;

constexpr std::size_t Index(DockRegion region) {
    return static_cast<std::size_t>(region);
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

bool Inside(ImVec2 point, ImVec2 min, ImVec2 max) {
    return point.x >= min.x && point.x < max.x && point.y >= min.y && point.y < max.y;
}

void MarkDirty() {
    if (ImGui::GetCurrentContext())
        ImGui::MarkIniSettingsDirty();
}

struct DefaultPane {
    DockRegion region;
    float weight;
    std::vector<const char*> windows;  // the first is the chosen tab
};

// The look of the editor without a stored arrangement: the graph editor's windows (closed at
// start) are tabs beside the game view and the side panels, each in a pane of its own, so that
// all of them show when it opens.
const std::vector<DefaultPane>& DefaultPanes() {
    using namespace Windows;
    static const std::vector<DefaultPane> panes = {
        {DockRegion::Left, 1.0f, {SceneEditor.name}},
        {DockRegion::Left, 1.2f, {EditorSceneManager.name}},
        {DockRegion::Left, 7.0f, {Hierarchy.name, BlackboardData.name}},
        {DockRegion::Centre, 1.0f, {GameWindow.name, BlackboardEditor.name}},
        {DockRegion::Right, 2.0f, {Inspector.name, FunctionSearch.name}},
        {DockRegion::Right, 1.0f, {Profiler.name, DataInspector.name}},
        {DockRegion::Bottom, 1.0f, {AssetsWindow.name, NodeList.name}},
        {DockRegion::Bottom, 1.0f, {GraphicsSettingsWindow.name, MethodViewer.name}},
        {DockRegion::Bottom, 1.0f, {Logger.name}},
    };
    return panes;
}

const std::vector<const char*>& DefaultFloating() {
    static const std::vector<const char*> floating = {Windows::StyleEditor.name, Windows::GlobalVarWindow.name,
                                                      Windows::EditorTestUnit.name};
    return floating;
}

bool IsUnitWindow(const DockUnit& unit, const char* title) {
    return std::strcmp(unit.title, title) == 0 || (unit.companion && std::strcmp(unit.companion, title) == 0);
}

const DockUnit* UnitOfWindow(const char* title) {
    for (const DockUnit& unit : DockLayout::Units()) {
        if (IsUnitWindow(unit, title))
            return &unit;
    }
    return nullptr;
}

int RegionIndex(const std::string& name) {
    for (std::size_t i = 0; i < RegionCount; ++i) {
        if (name == RegionNames[i])
            return static_cast<int>(i);
    }
    return -1;
}

// A weight read or about to be written: 1 in place of one outside the sane range (or not a number).
float SaneWeight(float weight) {
    return weight >= DockLayout::MinPaneWeight && weight <= DockLayout::MaxPaneWeight ? weight : 1.0f;
}

bool HeldBy(const std::vector<DockPane>& panes, const std::string& name) {
    return std::any_of(panes.begin(), panes.end(),
                       [&name](const DockPane& pane) { return Contains(pane.windows, name); });
}

std::vector<std::string> SplitNames(const char* text) {
    std::vector<std::string> names;
    std::string current;
    for (const char* c = text; *c; ++c) {
        if (*c == ',') {
            names.push_back(current);
            current.clear();
        } else {
            current += *c;
        }
    }
    names.push_back(current);
    return names;
}

// The settings handler's callbacks, on the layout it was installed for.
void HandlerReadInit(ImGuiContext*, ImGuiSettingsHandler* handler) {
    static_cast<DockLayout*>(handler->UserData)->BeginReading();
}

void* HandlerReadOpen(ImGuiContext*, ImGuiSettingsHandler* handler, const char* name) {
    return std::strcmp(name, "Layout") == 0 ? handler->UserData : nullptr;
}

void HandlerReadLine(ImGuiContext*, ImGuiSettingsHandler*, void* entry, const char* line) {
    static_cast<DockLayout*>(entry)->ReadLine(line);
}

void HandlerApplyAll(ImGuiContext*, ImGuiSettingsHandler* handler) {
    static_cast<DockLayout*>(handler->UserData)->EndReading();
}

void HandlerWriteAll(ImGuiContext*, ImGuiSettingsHandler* handler, ImGuiTextBuffer* out) {
    static_cast<const DockLayout*>(handler->UserData)->Write(*out, handler->TypeName);
}

// One splitter; returns true when it moved.
bool Splitter(ImGuiID id, const ImRect& box, ImGuiAxis axis, float& first, float& second, float minFirst,
              float minSecond) {
    const float before = first;
    ImGui::SplitterBehavior(box, id, axis, &first, &second, minFirst, minSecond, 2.0f);
    return first != before;
}

}  // namespace

// [SECTION] Window table and default arrangement

const std::vector<DockUnit>& DockLayout::Units() {
    static const std::vector<DockUnit> units(Windows::All.begin(), Windows::All.end());
    return units;
}

const DockUnit* DockLayout::FindUnit(const std::string& name) {
    for (const DockUnit& unit : Units()) {
        if (name == unit.name)
            return &unit;
    }
    return nullptr;
}

DockLayout::DockLayout() {
    SetDefaultArrangement();
}

void DockLayout::SetDefaultArrangement() {
    regions_ = {};
    for (const DefaultPane& entry : DefaultPanes()) {
        DockPane pane;
        pane.windows.assign(entry.windows.begin(), entry.windows.end());
        pane.selected = pane.windows.front();
        pane.weight = entry.weight;
        pane.id = nextPaneId_++;
        regions_[Index(entry.region)].push_back(std::move(pane));
    }
    floating_.assign(DefaultFloating().begin(), DefaultFloating().end());
}

// [SECTION] Settings

void DockLayout::InstallSettingsHandler() {
    ImGuiSettingsHandler handler;
    handler.TypeName = "BraskDock";
    handler.TypeHash = ImHashStr("BraskDock");
    handler.ReadInitFn = HandlerReadInit;
    handler.ReadOpenFn = HandlerReadOpen;
    handler.ReadLineFn = HandlerReadLine;
    handler.ApplyAllFn = HandlerApplyAll;
    handler.WriteAllFn = HandlerWriteAll;
    handler.UserData = this;
    ImGui::GetCurrentContext()->SettingsHandlers.push_back(handler);
}

void DockLayout::BeginReading() {
    readRegions_ = {};
    readFloating_.clear();
    readArrangement_ = false;
}

// "Pane=<region>,<weight>,<window>,..." with the chosen tab marked by '*', and
// "Floating=<window>,...". Sizes that are not numbers or not positive leave the default in place;
// so do weights outside [MinPaneWeight, MaxPaneWeight]. Unknown names and names read before in
// the same region (or list) are left out as they come, as EndReading would leave them out: what is
// kept stays small however many lines the file holds.
void DockLayout::ReadLine(const char* line) {
    float value = 0.0f;
    if (std::sscanf(line, "Left=%f", &value) == 1 && value > 0.0f) {
        leftWidth = value;
    } else if (std::sscanf(line, "Right=%f", &value) == 1 && value > 0.0f) {
        rightWidth = value;
    } else if (std::sscanf(line, "Bottom=%f", &value) == 1 && value > 0.0f) {
        bottomHeight = value;
    } else if (std::strncmp(line, "Pane=", 5) == 0) {
        const std::vector<std::string> fields = SplitNames(line + 5);
        const int region = RegionIndex(fields[0]);
        if (region < 0 || fields.size() < 3)
            return;
        std::vector<DockPane>& read = readRegions_[static_cast<std::size_t>(region)];
        DockPane pane;
        char* end = nullptr;
        const float weight = std::strtof(fields[1].c_str(), &end);
        pane.weight = end == fields[1].c_str() ? 1.0f : SaneWeight(weight);
        for (std::size_t i = 2; i < fields.size(); ++i) {
            std::string name = fields[i];
            const bool chosen = !name.empty() && name.front() == '*';
            if (chosen)
                name.erase(0, 1);
            if (chosen && pane.selected.empty())
                pane.selected = name;
            if (FindUnit(name) && !Contains(pane.windows, name) && !HeldBy(read, name))
                pane.windows.push_back(std::move(name));
        }
        if (!pane.windows.empty())
            read.push_back(std::move(pane));
        readArrangement_ = true;
    } else if (std::strncmp(line, "Floating=", 9) == 0) {
        for (std::string& name : SplitNames(line + 9)) {
            if (FindUnit(name) && !Contains(readFloating_, name))
                readFloating_.push_back(std::move(name));
        }
        readArrangement_ = true;
    }
}

// The file's arrangement, without unknown names and repeats; windows it does not name (a file
// of an older editor) take their default place.
void DockLayout::EndReading() {
    if (!readArrangement_)
        return;
    Arrangement result;
    std::vector<std::string> placed;
    for (std::size_t r = 0; r < RegionCount; ++r) {
        for (const DockPane& read : readRegions_[r]) {
            DockPane pane;
            pane.weight = read.weight;
            for (const std::string& name : read.windows) {
                if (FindUnit(name) && !Contains(placed, name)) {
                    pane.windows.push_back(name);
                    placed.push_back(name);
                }
            }
            if (pane.windows.empty())
                continue;
            pane.selected = Contains(pane.windows, read.selected) ? read.selected : pane.windows.front();
            pane.id = nextPaneId_++;
            result[r].push_back(std::move(pane));
        }
    }
    std::vector<std::string> floating;
    for (const std::string& name : readFloating_) {
        if (FindUnit(name) && !Contains(placed, name)) {
            floating.push_back(name);
            placed.push_back(name);
        }
    }
    // In the default arrangement's order, so that a window joins the partners placed before it.
    for (const DefaultPane& entry : DefaultPanes()) {
        for (const char* name : entry.windows) {
            if (Contains(placed, name))
                continue;
            // Beside a window it shares its default pane with, or in a pane of its own.
            DockPane* partner = nullptr;
            for (std::vector<DockPane>& panes : result) {
                for (DockPane& pane : panes) {
                    if (!partner && std::any_of(entry.windows.begin(), entry.windows.end(),
                                                [&pane](const char* other) { return Contains(pane.windows, other); }))
                        partner = &pane;
                }
            }
            if (partner) {
                partner->windows.push_back(name);
            } else {
                DockPane pane;
                pane.windows = {name};
                pane.selected = name;
                pane.weight = entry.weight;
                pane.id = nextPaneId_++;
                result[Index(entry.region)].push_back(std::move(pane));
            }
            placed.push_back(name);
        }
    }
    for (const char* name : DefaultFloating()) {
        if (!Contains(placed, name))
            floating.push_back(name);
    }
    regions_ = std::move(result);
    floating_ = std::move(floating);
    BeginReading();
}

void DockLayout::Write(ImGuiTextBuffer& out, const char* typeName) const {
    out.appendf("[%s][Layout]\nLeft=%.0f\nRight=%.0f\nBottom=%.0f\n", typeName, leftWidth, rightWidth, bottomHeight);
    for (std::size_t r = 0; r < RegionCount; ++r) {
        for (const DockPane& pane : regions_[r]) {
            out.appendf("Pane=%s,%g", RegionNames[r], static_cast<double>(SaneWeight(pane.weight)));
            for (const std::string& name : pane.windows)
                out.appendf(",%s%s", name == pane.selected ? "*" : "", name.c_str());
            out.append("\n");
        }
    }
    out.append("Floating=");
    for (std::size_t i = 0; i < floating_.size(); ++i)
        out.appendf("%s%s", i ? "," : "", floating_[i].c_str());
    out.append("\n\n");
}

// The text is split into lines and sections as Dear ImGui splits it: a line is a header when it
// reads "[Type][Name]"; every other line (a malformed header too) belongs to the section before
// it. Lines before the first header and sections of types without a handler are read by no one.
std::string SettingsToRead(std::string_view text, bool& leftOut) {
    struct Range {
        std::size_t begin, end;
    };
    const ImGuiSettingsHandler* const windows = ImGui::FindSettingsHandler("Window");
    const ImGuiSettingsHandler* const tables = ImGui::FindSettingsHandler("Table");
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::vector<Range> sections;
    // A window's or table's entry (its id, and which of the two) and its place in sections.
    std::unordered_map<std::uint64_t, std::size_t> entries;
    leftOut = false;
    std::size_t open = 0;
    std::size_t slot = SIZE_MAX;  // where the current section goes in sections; SIZE_MAX: left out
    // A part of a header, as the C string Dear ImGui makes of it: up to a zero byte.
    auto part = [data](std::size_t begin, std::size_t end) {
        const void* zero = std::memchr(data + begin, 0, end - begin);
        return std::string(data + begin, zero ? static_cast<const char*>(zero) : data + end);
    };
    std::size_t at = 0;
    while (at < size) {
        while (at < size && (data[at] == '\n' || data[at] == '\r'))
            ++at;
        const std::size_t line = at;
        while (at < size && data[at] != '\n' && data[at] != '\r')
            ++at;
        if (at == line || data[line] != '[' || data[at - 1] != ']')
            continue;
        const std::size_t nameEnd = at - 1;
        const void* typeEnd = std::memchr(data + line + 1, ']', nameEnd - line - 1);
        if (!typeEnd)
            continue;
        const std::size_t typeStop = static_cast<std::size_t>(static_cast<const char*>(typeEnd) - data);
        const void* nameOpen = std::memchr(data + typeStop + 1, '[', nameEnd - typeStop - 1);
        if (!nameOpen)
            continue;
        const std::size_t nameStart = static_cast<std::size_t>(static_cast<const char*>(nameOpen) - data) + 1;

        if (slot != SIZE_MAX)
            sections[slot] = {open, line};
        open = line;
        slot = SIZE_MAX;
        const ImGuiSettingsHandler* handler = ImGui::FindSettingsHandler(part(line + 1, typeStop).c_str());
        if (!handler)
            continue;
        if (handler != windows && handler != tables) {
            slot = sections.size();
            sections.push_back({});
            continue;
        }
        const std::string name = part(nameStart, nameEnd);
        ImGuiID id = 0;
        int columns = 0;
        if (handler == windows) {
            id = ImHashStr(name.c_str());
        } else if (std::sscanf(name.c_str(), "0x%08X,%d", &id, &columns) < 2 || columns < 0 ||
                   columns > IMGUI_TABLE_MAX_COLUMNS) {
            // Dear ImGui reads no table of it, or would make room for columns no table can have.
            continue;
        }
        const std::uint64_t key = (std::uint64_t{handler == tables} << 32) | id;
        if (const auto known = entries.find(key); known != entries.end()) {
            slot = known->second;
        } else if (entries.size() < MaxSettingsEntries) {
            slot = sections.size();
            sections.push_back({});
            entries.emplace(key, slot);
        } else {
            leftOut = true;
        }
    }
    if (slot != SIZE_MAX)
        sections[slot] = {open, size};

    std::string kept;
    kept.reserve(size);
    for (const Range& section : sections) {
        kept.append(data + section.begin, section.end - section.begin);
        if (kept.back() != '\n' && kept.back() != '\r')
            kept += '\n';
    }
    return kept;
}

bool LoadSettings(std::string_view text) {
    bool leftOut = false;
    const std::string kept = SettingsToRead(text, leftOut);
    ImGui::LoadIniSettingsFromMemory(kept.c_str(), kept.size());
    return !leftOut;
}

// [SECTION] Arrangement changes

void DockLayout::TakeOut(const std::string& unit) {
    floating_.erase(std::remove(floating_.begin(), floating_.end(), unit), floating_.end());
    for (std::vector<DockPane>& panes : regions_) {
        for (auto pane = panes.begin(); pane != panes.end(); ++pane) {
            auto at = std::find(pane->windows.begin(), pane->windows.end(), unit);
            if (at == pane->windows.end())
                continue;
            pane->windows.erase(at);
            if (pane->windows.empty()) {
                panes.erase(pane);
                return;
            }
            if (pane->selected == unit)
                pane->selected = pane->windows.front();
            return;
        }
    }
}

void DockLayout::Dock(const std::string& unit, const DockDrop& drop) {
    if (!FindUnit(unit) || Index(drop.region) >= RegionCount)
        return;
    std::vector<DockPane>& panes = regions_[Index(drop.region)];
    const bool intoPane = drop.kind != DockDrop::Region;
    if (intoPane && (drop.pane < 0 || static_cast<std::size_t>(drop.pane) >= panes.size()))
        return;
    // Taking the window out can remove its own pane, so the target is found again by its id.
    const unsigned target = intoPane ? panes[static_cast<std::size_t>(drop.pane)].id : 0;
    TakeOut(unit);
    auto found = std::find_if(panes.begin(), panes.end(), [target](const DockPane& pane) { return pane.id == target; });
    DockPane single;
    single.windows = {unit};
    single.selected = unit;
    single.id = nextPaneId_++;
    if (!intoPane || found == panes.end()) {
        const std::size_t at = intoPane ? std::min(static_cast<std::size_t>(drop.pane), panes.size()) : panes.size();
        panes.insert(panes.begin() + static_cast<std::ptrdiff_t>(at), std::move(single));
    } else if (drop.kind == DockDrop::Tab) {
        found->windows.push_back(unit);
        found->selected = unit;
    } else {
        // The new pane takes half of the one it splits (a pane split and left again and again keeps
        // a weight the file takes back).
        found->weight = std::max(found->weight * 0.5f, MinPaneWeight);
        single.weight = found->weight;
        const auto at = drop.kind == DockDrop::Before ? found : found + 1;
        panes.insert(at, std::move(single));
    }
    MarkDirty();
}

void DockLayout::Float(const std::string& unit) {
    if (!FindUnit(unit))
        return;
    TakeOut(unit);
    floating_.push_back(unit);
    MarkDirty();
}

bool DockLayout::Floating(const std::string& unit) const {
    for (const std::vector<DockPane>& panes : regions_) {
        for (const DockPane& pane : panes) {
            if (Contains(pane.windows, unit))
                return false;
        }
    }
    return FindUnit(unit) != nullptr;
}

// [SECTION] One frame

void DockLayout::Arrange(ImVec2 workPos, ImVec2 workSize, const std::vector<std::string>& openWindows) {
    std::vector<std::string> open;
    for (const DockUnit& unit : Units()) {
        if (Contains(openWindows, unit.owner))
            open.push_back(unit.name);
    }
    SelectNewlyOpened(open);
    UpdateDrag(open);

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
    moved |= Splitter(ImGui::GetID("##DockLeft"), ImRect(x0 + leftWidth, y0, x0 + leftWidth + gap, y1), ImGuiAxis_X,
                      leftWidth, centreWidth, MinSide, MinCentre);
    middleLeft = x0 + leftWidth + gap;
    centreWidth = middleRight - middleLeft;
    moved |= Splitter(ImGui::GetID("##DockRight"), ImRect(middleRight, y0, middleRight + gap, y1), ImGuiAxis_X,
                      centreWidth, rightWidth, MinCentre, MinSide);
    middleRight = x1 - rightWidth - gap;
    moved |= Splitter(ImGui::GetID("##DockBottom"),
                      ImRect(middleLeft, y0 + centreHeight, middleRight, y0 + centreHeight + gap), ImGuiAxis_Y,
                      centreHeight, bottomHeight, MinCentre, MinSide);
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

    LayOutPanes(open);
    drops_.clear();
    if (!dragged_.empty()) {
        BuildDropZones();
        DrawDropZones();
    }
}

// A window that opens comes to the front of its pane; when several of a pane open together (a
// stopped scene brings every window back) the chosen tab stays if it is one of them. The first
// frame keeps the chosen tabs as read.
void DockLayout::SelectNewlyOpened(const std::vector<std::string>& open) {
    if (arranged_) {
        for (std::vector<DockPane>& panes : regions_) {
            for (DockPane& pane : panes) {
                std::string first;
                bool chosenOpened = false;
                for (const std::string& name : pane.windows) {
                    if (!Contains(open, name) || Contains(openUnits_, name))
                        continue;
                    if (first.empty())
                        first = name;
                    chosenOpened |= name == pane.selected;
                }
                if (!first.empty() && !chosenOpened)
                    pane.selected = first;
            }
        }
    }
    arranged_ = true;
    openUnits_ = open;
}

// Each region is shared by its panes that have an open window, by weight: one above the other in
// the side regions and the centre, side by side at the bottom. A pane shows its chosen window, or
// its first open one while the chosen one is closed, under a tab bar when it has two or more.
void DockLayout::LayOutPanes(const std::vector<std::string>& open) {
    const float gap = SplitterThickness;
    placed_.clear();
    hidden_.clear();
    paneRects_.clear();
    ImDrawList* drawList = ImGui::GetWindowDrawList();
    for (DockRegion region : AllRegions) {
        std::vector<DockPane>& panes = regions_[Index(region)];
        std::vector<std::size_t> shown;
        float total = 0.0f;
        for (std::size_t i = 0; i < panes.size(); ++i) {
            if (std::any_of(panes[i].windows.begin(), panes[i].windows.end(),
                            [&open](const std::string& name) { return Contains(open, name); })) {
                shown.push_back(i);
                total += panes[i].weight;
            }
        }
        const ImVec2 min = regionMin_[Index(region)];
        const ImVec2 max = regionMax_[Index(region)];
        if (shown.empty()) {
            drawList->AddRectFilled(min, max, ImGui::GetColorU32(dockingEmptyBg));
            continue;
        }
        const bool across = region == DockRegion::Bottom;
        const float start = across ? min.x : min.y;
        const float end = across ? max.x : max.y;
        const float length = end - start - gap * static_cast<float>(shown.size() - 1);
        std::vector<float> shares;
        shares.reserve(shown.size());
        for (std::size_t index : shown)
            shares.push_back(length * panes[index].weight / total);
        // A splitter in each gap between two panes moves the share of one to the other; their
        // weights follow, their sum kept. A pane already thinner than the least keeps its size.
        float at = start;
        for (std::size_t i = 0; i + 1 < shown.size(); ++i) {
            at += shares[i];
            DockPane& first = panes[shown[i]];
            DockPane& second = panes[shown[i + 1]];
            const ImRect box = across ? ImRect(at, min.y, at + gap, max.y) : ImRect(min.x, at, max.x, at + gap);
            ImGui::PushID("##DockPanes");
            const ImGuiID id = ImGui::GetCurrentWindow()->GetID(static_cast<int>(first.id));
            ImGui::PopID();
            const float before = shares[i];
            if (Splitter(id, box, across ? ImGuiAxis_X : ImGuiAxis_Y, shares[i], shares[i + 1],
                         std::min(MinPane, shares[i]), std::min(MinPane, shares[i + 1]))) {
                const float sum = first.weight + second.weight;
                first.weight = std::max(sum * shares[i] / (shares[i] + shares[i + 1]), MinPaneWeight);
                second.weight = std::max(sum - first.weight, MinPaneWeight);
                MarkDirty();
            }
            at += shares[i] - before + gap;
        }
        at = start;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            const std::size_t index = shown[i];
            DockPane& pane = panes[index];
            // The last ends with the region, whatever the rounding of the shares before it.
            const float share = i + 1 == shown.size() ? end - at : shares[i];
            const ImVec2 paneMin = across ? ImVec2(at, min.y) : ImVec2(min.x, at);
            const ImVec2 paneMax = across ? ImVec2(at + share, max.y) : ImVec2(max.x, at + share);
            at += share + gap;
            paneRects_.push_back({region, static_cast<int>(index), paneMin, paneMax});

            std::vector<std::string> tabs;
            for (const std::string& name : pane.windows) {
                if (Contains(open, name))
                    tabs.push_back(name);
            }
            std::string front = Contains(tabs, pane.selected) ? pane.selected : tabs.front();
            ImVec2 contentMin = paneMin;
            if (tabs.size() >= 2) {
                // No taller than the pane: a thin one (beside a far heavier one) keeps its window inside.
                const ImVec2 stripMax(paneMax.x, std::min(paneMin.y + ImGui::GetFrameHeight(), paneMax.y));
                front = DrawTabs(pane, paneMin, stripMax, tabs, front);
                contentMin.y = stripMax.y;
            } else {
                pane.tabsDrawn.clear();
            }
            placed_.push_back({front, contentMin, paneMax});
            for (const std::string& name : tabs) {
                if (name != front)
                    hidden_.push_back(name);
            }
        }
    }
}

// The pane's tab bar over the strip [min, max] of the host window; returns the window to show
// (the clicked tab's, or `shown`). Dragging a tab along the bar reorders the tabs; pulling it
// out of the bar moves its window as its title bar would, which floats it (UpdateDrag).
std::string DockLayout::DrawTabs(DockPane& pane, ImVec2 min, ImVec2 max, const std::vector<std::string>& tabs,
                                 const std::string& shown) {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    ImGuiWindow* host = g.CurrentWindow;
    const ImGuiID id = host->GetID(static_cast<int>(pane.id));
    ImGuiTabBar* bar = g.TabBars.GetOrAddByKey(id);
    bar->ID = id;
    // Other tabs than last drawn (a window opened, closed, docked or taken out): the bar takes
    // our order again instead of keeping its own.
    if (pane.tabsDrawn != tabs)
        bar->Tabs.clear();
    host->DrawList->AddRectFilled(min, max, ImGui::GetColorU32(ImGuiCol_TitleBg));

    ImGuiTabBarFlags flags = ImGuiTabBarFlags_Reorderable;
    const DockUnit* front = FindUnit(shown);
    if (front && g.NavWindow && IsUnitWindow(*front, g.NavWindow->RootWindow->Name))
        flags |= ImGuiTabBarFlags_IsFocused;
    std::string result = shown;
    if (!ImGui::BeginTabBarEx(bar, ImRect(min, max), flags))
        return result;
    std::vector<ImGuiID> ids;
    std::string pulled;
    for (const std::string& name : tabs) {
        const DockUnit* unit = FindUnit(name);
        if (ImGui::BeginTabItem(unit->title, nullptr, name == shown ? ImGuiTabItemFlags_SetSelected : 0))
            ImGui::EndTabItem();
        ItemRegistry::Record(unit->title);
        ids.push_back(ImGui::GetItemID());
        if (ImGui::IsItemActivated()) {
            result = name;
            if (pane.selected != name) {
                pane.selected = name;
                MarkDirty();
            }
        }
        const float reach = max.y - min.y;
        const float y = g.IO.MousePos.y;
        if (ImGui::IsItemActive() && ImGui::IsMouseDragging(0) && (y < min.y - reach || y > max.y + reach))
            pulled = name;
    }
    std::vector<std::string> order;
    for (const ImGuiTabItem& tab : bar->Tabs) {
        for (std::size_t i = 0; i < ids.size(); ++i) {
            if (tab.ID == ids[i])
                order.push_back(tabs[i]);
        }
    }
    ImGui::EndTabBar();

    // Reordered along the bar: the open windows take the bar's order, the closed keep their places.
    if (order.size() == tabs.size() && order != tabs) {
        std::size_t next = 0;
        for (std::string& name : pane.windows) {
            if (Contains(tabs, name))
                name = order[next++];
        }
        MarkDirty();
        pane.tabsDrawn = order;
    } else {
        pane.tabsDrawn = tabs;
    }
    if (!pulled.empty()) {
        ImGuiWindow* window = ImGui::FindWindowByName(FindUnit(pulled)->title);
        if (window && window->WasActive && !(window->Flags & ImGuiWindowFlags_NoMove))
            ImGui::StartMouseMovingWindow(window);
    }
    return result;
}

// [SECTION] Drags and drop zones

// A window moved by its title bar past the drag threshold is the dragged one: a docked one
// floats from then on. On release over a drop zone (as last drawn) it docks there.
void DockLayout::UpdateDrag(const std::vector<std::string>& open) {
    const ImGuiContext& g = *ImGui::GetCurrentContext();
    if (!dragged_.empty()) {
        if (g.IO.MouseDown[0])
            return;
        for (const DockDrop& drop : drops_) {
            if (Inside(g.IO.MousePos, drop.min, drop.max)) {
                Dock(dragged_, drop);
                break;
            }
        }
        dragged_.clear();
        return;
    }
    if (!g.MovingWindow || !ImGui::IsMouseDragging(0))
        return;
    const DockUnit* unit = UnitOfWindow(g.MovingWindow->RootWindow->Name);
    if (!unit || !Contains(open, unit->name))
        return;
    if (!Floating(unit->name))
        Float(unit->name);
    dragged_ = unit->name;
}

// Over every pane that shows: a zone for a tab in its middle, with zones for a pane of its own
// before and after it (above and below; left and right at the bottom); a zone in the middle of
// each region without an open window.
void DockLayout::BuildDropZones() {
    const float half = DropZoneSize * 0.5f;
    const float step = DropZoneSize + DropZoneGap;
    auto zone = [half](ImVec2 centre, DockDrop& drop) {
        drop.min = ImVec2(std::floor(centre.x - half), std::floor(centre.y - half));
        drop.max = ImVec2(drop.min.x + DropZoneSize, drop.min.y + DropZoneSize);
    };
    for (DockRegion region : AllRegions) {
        bool any = false;
        const bool across = region == DockRegion::Bottom;
        for (const PaneRect& rect : paneRects_) {
            if (rect.region != region)
                continue;
            any = true;
            const ImVec2 centre((rect.min.x + rect.max.x) * 0.5f, (rect.min.y + rect.max.y) * 0.5f);
            const ImVec2 offset = across ? ImVec2(step, 0.0f) : ImVec2(0.0f, step);
            DockDrop tab{region, rect.pane, DockDrop::Tab, {}, {}, rect.min, rect.max};
            zone(centre, tab);
            DockDrop before{region,
                            rect.pane,
                            DockDrop::Before,
                            {},
                            {},
                            rect.min,
                            across ? ImVec2(centre.x, rect.max.y) : ImVec2(rect.max.x, centre.y)};
            zone(ImVec2(centre.x - offset.x, centre.y - offset.y), before);
            DockDrop after{region,  rect.pane, DockDrop::After,
                           {},      {},        across ? ImVec2(centre.x, rect.min.y) : ImVec2(rect.min.x, centre.y),
                           rect.max};
            zone(ImVec2(centre.x + offset.x, centre.y + offset.y), after);
            drops_.push_back(before);
            drops_.push_back(tab);
            drops_.push_back(after);
        }
        if (!any) {
            const ImVec2 min = regionMin_[Index(region)], max = regionMax_[Index(region)];
            DockDrop whole{region, 0, DockDrop::Region, {}, {}, min, max};
            zone(ImVec2((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f), whole);
            drops_.push_back(whole);
        }
    }
}

// Over every window (the foreground list): the zones, and the place the window would take under
// the one the cursor is on.
void DockLayout::DrawDropZones() const {
    ImDrawList* drawList = ImGui::GetForegroundDrawList();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const ImU32 zone = ImGui::GetColorU32(dockingPreview);
    const ImU32 outline = ImGui::GetColorU32(ImGuiCol_Text);
    ImVec4 faint = dockingPreview;
    faint.w *= 0.4f;
    for (const DockDrop& drop : drops_) {
        if (Inside(mouse, drop.min, drop.max))
            drawList->AddRectFilled(drop.previewMin, drop.previewMax, ImGui::GetColorU32(faint));
    }
    for (const DockDrop& drop : drops_) {
        drawList->AddRectFilled(drop.min, drop.max, zone);
        drawList->AddRect(drop.min, drop.max, outline, 0.0f, 0, Inside(mouse, drop.min, drop.max) ? 2.0f : 1.0f);
    }
}

// [SECTION] Queries

bool DockLayout::WindowRect(const std::string& unit, ImVec2& min, ImVec2& max) const {
    for (const Placed& entry : placed_) {
        if (entry.name == unit) {
            min = entry.min;
            max = entry.max;
            return true;
        }
    }
    return false;
}

bool DockLayout::PlaceNextWindow(const std::string& unit) const {
    ImVec2 min, max;
    if (!WindowRect(unit, min, max))
        return false;
    ImGui::SetNextWindowPos(min, ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(max.x - min.x, max.y - min.y), ImGuiCond_Always);
    return true;
}

// Dear ImGui counts a band around a resizable window as part of it (to catch its edges), which
// would give a docked window the presses on the splitter beside it. Docked windows get NoResize
// after their Begin, which the next frame's hovered-window test reads: the gaps are the host
// window's, and its splitters'. Begin sets a window's own flags again, so an edge just inside the
// window may still take a press: it is let go, and shows no resize cursor.
void DockLayout::AfterWindows() const {
    ImGuiContext& g = *ImGui::GetCurrentContext();
    for (const Placed& entry : placed_) {
        const DockUnit* unit = FindUnit(entry.name);
        for (const char* title : {unit->title, unit->companion}) {
            ImGuiWindow* window = title ? ImGui::FindWindowByName(title) : nullptr;
            if (!window || !window->Active)
                continue;
            window->Flags |= ImGuiWindowFlags_NoResize;
            for (int n = 0; n < 4; ++n) {
                const ImGuiID corner = ImGui::GetWindowResizeCornerID(window, n);
                const ImGuiID border = ImGui::GetWindowResizeBorderID(window, static_cast<ImGuiDir>(n));
                if (g.ActiveId == corner || g.ActiveId == border)
                    ImGui::ClearActiveID();
                if (g.HoveredId == corner || g.HoveredId == border)
                    ImGui::SetMouseCursor(ImGuiMouseCursor_Arrow);
            }
        }
    }
}

void DockLayout::RegionRect(DockRegion region, ImVec2& min, ImVec2& max) const {
    min = regionMin_[Index(region)];
    max = regionMax_[Index(region)];
}

bool DockLayout::Shown(const std::string& unit) const {
    return !Contains(hidden_, unit);
}

bool DockLayout::AnyShown(const std::string& owner) const {
    bool hasUnits = false;
    for (const DockUnit& unit : Units()) {
        if (owner != unit.owner)
            continue;
        hasUnits = true;
        if (Shown(unit.name))
            return true;
    }
    return !hasUnits;
}

const std::vector<DockPane>& DockLayout::Panes(DockRegion region) const {
    return regions_[Index(region)];
}

}  // namespace BK::Editor
