// Our dock layout over Dear ImGui 1.86, which has no docking: the host window's work area split
// into four regions (left, centre, right, bottom) by splitters; each region holds panes, one
// above the other (side by side at the bottom), and each pane holds windows, one shown and the
// others behind a tab bar at the pane's top. A docked window is placed into its pane every frame.
// Dragging a window by its title bar (or a docked one by its tab, out of the bar) floats it and
// draws the drop zones; released on one, the window docks there: as a tab of a pane, as a pane
// of its own before or after one, or into a region without open windows. The region sizes and
// the arrangement (which window in which pane, tab order, chosen tab, floating windows) are kept
// in "imgui.ini" under [BraskDock][Layout]; a file without an arrangement gives the default one.
// The two docking colours of the editor colour file are ours: the drop zones' colour (also that
// of a splitter under the cursor) and the empty-region background. Depends on Dear ImGui.
//
// Splitters between the panes of a region move the share of one pane to the next.
//
// Sections of DockLayout.cpp: window table and default arrangement, settings, arrangement
// changes, one frame (splitters, panes, tab bars), drags and drop zones, queries.
#pragma once

#include <imgui.h>

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "editor/core/WindowTable.h"

namespace BK::Editor {

// Windows and tables whose settings are read from the settings file, at most.
inline constexpr std::size_t MaxSettingsEntries = 4096;

// The settings file's text as it is handed to Dear ImGui (of the current context, whose handlers
// tell the sections' types). Dear ImGui 1.86 looks every [Window] and [Table] section up among all
// the entries it holds, and a later section of an entry replaces the earlier one whole; so of each
// entry only its last section is kept, where its first stood, and only for the first
// MaxSettingsEntries entries (leftOut: others were left out). Sections no handler reads are left
// out; the others stay as they are.
std::string SettingsToRead(std::string_view text, bool& leftOut);
// Reads that text into the current context: Dear ImGui's window and table settings and the dock
// layout (through its handler, installed before). False when entries were left out.
bool LoadSettings(std::string_view text);

enum class DockRegion { Left, Centre, Right, Bottom };

// Windows sharing one place in a region.
struct DockPane {
    std::vector<std::string> windows;    // unit names, in tab order
    std::string selected;                // the chosen tab; while its window is closed the first open one shows
    float weight = 1.0f;                 // share of the region among its panes that have an open window
    unsigned id = 0;                     // names the pane's tab bar for the run
    std::vector<std::string> tabsDrawn;  // the open windows its tab bar showed last, in that order
};

// Where a dragged window can land: a tab of a pane, a pane of its own before or after one, or a
// region without open windows. Zones are squares over the pane (or region) they belong to.
struct DockDrop {
    enum Kind { Tab, Before, After, Region };
    DockRegion region = DockRegion::Centre;
    int pane = 0;  // index in the region's panes (Region: unused)
    Kind kind = Tab;
    ImVec2 min, max;                // the zone
    ImVec2 previewMin, previewMax;  // where the window would go, shown while the cursor is on the zone
};

class DockLayout {
public:
    static constexpr float SplitterThickness = 4.0f;
    static constexpr float MinSide = 80.0f;     // left and right width, bottom height
    static constexpr float MinCentre = 120.0f;  // centre width and height
    static constexpr float MinPane = 40.0f;     // a pane's length along its region, when dragged
    static constexpr float DropZoneSize = 24.0f;
    // Pane weights outside these are not read (the pane takes 1) nor written: no split makes them
    // (it halves a weight, down to the least), the panes beside a huge one get no room, and a sum
    // of huge ones overflows.
    static constexpr float MinPaneWeight = 1e-6f;
    static constexpr float MaxPaneWeight = 1e6f;

    DockLayout();

    // Registers the settings handler; before the context's first NewFrame, which reads the file.
    void InstallSettingsHandler();

    // Inside the host window: applies a drag's start or drop, lays out the regions for the work
    // area and the panes of the open windows (openWindows: GetName of each open editor window),
    // draws the splitters between regions and between panes (and applies their drags), the tab
    // bars, the background of regions without an open window and, while a window is dragged, the
    // drop zones.
    void Arrange(ImVec2 workPos, ImVec2 workSize, const std::vector<std::string>& openWindows);

    // Sets the next window's position and size when that unit is docked and shown; false otherwise.
    bool PlaceNextWindow(const std::string& unit) const;
    // After the frame's windows: the docked ones lose their resize edges (see DockLayout.cpp).
    void AfterWindows() const;
    // The rectangle of a region, as the last Arrange laid it out.
    void RegionRect(DockRegion region, ImVec2& min, ImVec2& max) const;
    // The rectangle a docked, shown unit gets (below its pane's tab bar); false otherwise.
    bool WindowRect(const std::string& unit, ImVec2& min, ImVec2& max) const;
    // The unit's window is drawn this frame: floating, or docked and not behind another tab.
    // Names outside the table: true.
    bool Shown(const std::string& unit) const;
    // Some window of that editor window is shown (editor windows without a unit: true).
    bool AnyShown(const std::string& owner) const;

    // The arrangement.
    const std::vector<DockPane>& Panes(DockRegion region) const;
    // Docks the unit where the drop says (taking it from where it was) and makes it the shown tab.
    void Dock(const std::string& unit, const DockDrop& drop);
    // Takes the unit out of its pane: it floats where its window is.
    void Float(const std::string& unit);
    bool Floating(const std::string& unit) const;

    // The unit being dragged (empty for none) and the drop zones drawn for it this frame.
    const std::string& Dragged() const { return dragged_; }
    const std::vector<DockDrop>& DropZones() const { return drops_; }

    static const std::vector<DockUnit>& Units();
    static const DockUnit* FindUnit(const std::string& name);

    // The settings handler's parts: the section's lines, read and written.
    void BeginReading();
    void ReadLine(const char* line);
    void EndReading();
    void Write(ImGuiTextBuffer& out, const char* typeName) const;

    float leftWidth = 300.0f;
    float rightWidth = 340.0f;
    float bottomHeight = 220.0f;
    ImVec4 dockingPreview = ImVec4(0.26f, 0.59f, 0.98f, 0.70f);
    ImVec4 dockingEmptyBg = ImVec4(0.20f, 0.20f, 0.20f, 1.00f);

private:
    struct Placed {
        std::string name;
        ImVec2 min, max;
    };
    struct PaneRect {
        DockRegion region;
        int pane;
        ImVec2 min, max;
    };
    using Arrangement = std::array<std::vector<DockPane>, 4>;

    void SetDefaultArrangement();
    void TakeOut(const std::string& unit);
    void SelectNewlyOpened(const std::vector<std::string>& open);
    void UpdateDrag(const std::vector<std::string>& open);
    void LayOutPanes(const std::vector<std::string>& open);
    std::string DrawTabs(DockPane& pane, ImVec2 min, ImVec2 max, const std::vector<std::string>& tabs,
                         const std::string& shown);
    void BuildDropZones();
    void DrawDropZones() const;

    Arrangement regions_;
    std::vector<std::string> floating_;  // floated by choice or by default; units in no pane float anyway
    unsigned nextPaneId_ = 1;

    std::array<ImVec2, 4> regionMin_{};
    std::array<ImVec2, 4> regionMax_{};
    std::vector<Placed> placed_;
    std::vector<std::string> hidden_;  // docked and open, behind another tab
    std::vector<PaneRect> paneRects_;
    std::vector<std::string> openUnits_;  // the open units of the last frame
    bool arranged_ = false;               // a frame was laid out
    std::string dragged_;
    std::vector<DockDrop> drops_;

    // What the settings file held: its panes and floating windows, applied when reading ends.
    Arrangement readRegions_;
    std::vector<std::string> readFloating_;
    bool readArrangement_ = false;
};

}  // namespace BK::Editor
