// Our dock layout over Dear ImGui 1.86, which has no docking: the host window's work area split
// into four regions (left, centre, right, bottom) by splitters, each docked window placed into its
// region every frame, the region sizes kept in "imgui.ini" under [BraskDock][Layout]. Windows not
// in the table float. The two docking colours of the editor colour file are ours: the empty-region
// background and the colour of a splitter under the cursor. Depends on Dear ImGui.
#pragma once

#include <imgui.h>

#include <array>
#include <string>
#include <vector>

namespace BK::Editor {

enum class DockRegion { Left, Centre, Right, Bottom };

struct DockSlot {
    const char* windowName;  // ImGuiWindows::GetName
    DockRegion region;
    float weight;  // share of the region among its open windows
};

class DockLayout {
public:
    static constexpr float SplitterThickness = 4.0f;
    static constexpr float MinSide = 80.0f;     // left and right width, bottom height
    static constexpr float MinCentre = 120.0f;  // centre width and height

    // Registers the settings handler; before the context's first NewFrame, which reads the file.
    void InstallSettingsHandler();

    // Inside the host window: lays out the regions for the work area, draws the splitters (and
    // applies their drags) and the background of regions without an open window.
    void Arrange(ImVec2 workPos, ImVec2 workSize, const std::vector<std::string>& openWindows);

    // Sets the next window's position and size when that window is docked; false when it floats.
    bool PlaceNextWindow(const std::string& windowName) const;

    // The rectangle of a region, as the last Arrange laid it out.
    void RegionRect(DockRegion region, ImVec2& min, ImVec2& max) const;
    // The rectangle a docked window gets, as the last Arrange laid it out; false when it floats.
    bool WindowRect(const std::string& windowName, ImVec2& min, ImVec2& max) const;

    static const std::vector<DockSlot>& Slots();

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
    std::array<ImVec2, 4> regionMin_{};
    std::array<ImVec2, 4> regionMax_{};
    std::vector<Placed> placed_;
};

}  // namespace BK::Editor
