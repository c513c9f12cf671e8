// The dock layout rearranged with the mouse on the null GUI back end: a window dragged by its
// title bar onto a drop zone docks there (a tab of a pane, a pane of its own before or after one,
// an empty region), a tab pulled out of its bar floats its window, tabs reorder along the bar,
// the chosen tab's window shows and the others stay open behind it; the borders between regions
// and between panes move when dragged, not the docked windows' own edges; the arrangement is kept in
// imgui.ini and read back, and a file without it (or with names it does not know) gives the
// default places. Weights out of the sane range are neither read nor written; the settings text
// reaches Dear ImGui as its own reader would leave it, bounded, so that a file of a million
// sections loads at once.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "EditorGuiFixture.h"
#include "events/EditorEvents.h"
#include "platform/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using BK::Editor::DockDrop;
using BK::Editor::DockLayout;
using BK::Editor::DockPane;
using BK::Editor::DockRegion;
using EditorTest::EditorGui;

class Docking : public EditorGui {
protected:
    ImGuiWindow* Window(const std::string& title) { return ImGui::FindWindowByName(title.c_str()); }

    // A point on the window's title bar, clear of its collapse arrow and close box.
    ImVec2 TitleBar(const std::string& title) {
        const ImGuiWindow* window = Window(title);
        EXPECT_NE(window, nullptr) << title;
        return window ? ImVec2(window->Pos.x + window->Size.x * 0.5f, window->Pos.y + window->TitleBarHeight() * 0.5f)
                      : ImVec2();
    }

    // Presses at the point and pulls down past the drag threshold and out of any tab bar.
    void PickUpAt(ImVec2 at) {
        IO().MousePos = at;
        Frame();
        IO().MouseDown[0] = true;
        Frame();
        for (int i = 1; i <= 3; ++i) {
            IO().MousePos = ImVec2(at.x + 4.0f * i, at.y + 20.0f * i);
            Frame();
        }
    }
    void PickUp(const std::string& title) { PickUpAt(TitleBar(title)); }

    // The drop zone drawn this frame for the pane (or region) and kind.
    std::optional<DockDrop> Zone(DockRegion region, int pane, DockDrop::Kind kind) {
        for (const DockDrop& drop : editor->dock.DropZones()) {
            if (drop.region == region && drop.kind == kind && (kind == DockDrop::Region || drop.pane == pane))
                return drop;
        }
        ADD_FAILURE() << "no drop zone";
        return std::nullopt;
    }

    // Moves the held window onto the point and releases it there.
    void ReleaseAt(ImVec2 at) {
        const ImVec2 from = IO().MousePos;
        for (int i = 1; i <= 3; ++i) {
            IO().MousePos = ImVec2(from.x + (at.x - from.x) * i / 3.0f, from.y + (at.y - from.y) * i / 3.0f);
            Frame();
        }
        IO().MouseDown[0] = false;
        Frame(2);
    }
    void DropOn(const std::optional<DockDrop>& zone) {
        ASSERT_TRUE(zone.has_value());
        ReleaseAt(ImVec2((zone->min.x + zone->max.x) * 0.5f, (zone->min.y + zone->max.y) * 0.5f));
    }

    const DockPane& Pane(DockRegion region, std::size_t index) {
        static const DockPane none;
        const auto& panes = editor->dock.Panes(region);
        EXPECT_LT(index, panes.size());
        return index < panes.size() ? panes[index] : none;
    }

    // The window lies exactly where the layout put it (the hierarchy's first window in the upper
    // part of its place, which it shares with the second).
    void ExpectPlaced(const std::string& unit, const std::string& title) {
        ImVec2 min, max;
        ASSERT_TRUE(editor->dock.WindowRect(unit, min, max)) << unit;
        const ImGuiWindow* window = Window(title);
        ASSERT_TRUE(window && window->Active) << title;
        EXPECT_NEAR(window->Pos.x, min.x, 1.0f) << title;
        EXPECT_NEAR(window->Pos.y, min.y, 1.0f) << title;
        EXPECT_NEAR(window->Size.x, max.x - min.x, 1.0f) << title;
        if (unit != "Hierarchy") {
            EXPECT_NEAR(window->Size.y, max.y - min.y, 1.0f) << title;
        }
    }
};

using Names = std::vector<std::string>;

DockDrop Target(DockRegion region, int pane, DockDrop::Kind kind) {
    DockDrop drop;
    drop.region = region;
    drop.pane = pane;
    drop.kind = kind;
    return drop;
}

TEST_F(Docking, ATitleBarDraggedOntoAPaneMakesTheWindowATabThere) {
    PickUp("Profiler");
    EXPECT_EQ(editor->dock.Dragged(), "Profiler");
    EXPECT_TRUE(editor->dock.Floating("Profiler")) << "a dragged window is out of its pane";
    ImVec2 min, max, regionMin, regionMax;
    editor->dock.RegionRect(DockRegion::Right, regionMin, regionMax);
    ASSERT_TRUE(editor->dock.WindowRect("Inspector", min, max));
    EXPECT_FLOAT_EQ(max.y - min.y, regionMax.y - regionMin.y) << "the inspector has the right region";

    // The zones: three over every pane that shows, drawn over everything in the preview colour.
    EXPECT_EQ(editor->dock.DropZones().size(), 3u * 8u);
    const ImU32 preview = ImGui::GetColorU32(editor->dock.dockingPreview);
    int coloured = 0;
    for (const ImDrawVert& vertex : ImGui::GetForegroundDrawList()->VtxBuffer)
        coloured += vertex.col == preview;
    EXPECT_GE(coloured, 4 * 24) << "a filled square per zone";

    DropOn(Zone(DockRegion::Left, 2, DockDrop::Tab));
    EXPECT_EQ(editor->dock.Dragged(), "");
    EXPECT_TRUE(editor->dock.DropZones().empty());
    const DockPane& pane = Pane(DockRegion::Left, 2);
    EXPECT_EQ(pane.windows, (Names{"Hierarchy", "Blackboard Data", "Profiler"}));
    EXPECT_EQ(pane.selected, "Profiler");

    // A tab bar over the pane; the chosen tab's window below it, the other open but not drawn.
    const auto& hierarchyTab = Item("DockSpace", "Hierarchy");
    const auto& profilerTab = Item("DockSpace", "Profiler");
    EXPECT_FLOAT_EQ(hierarchyTab.min.y, profilerTab.min.y);
    EXPECT_LT(hierarchyTab.max.x, profilerTab.min.x + 1.0f) << "in tab order";
    ExpectPlaced("Profiler", "Profiler");
    EXPECT_GE(Window("Profiler")->Pos.y, profilerTab.max.y - 1.0f);
    EXPECT_FALSE(WindowDrawn("Hierarchy"));
    EXPECT_FALSE(WindowDrawn("UIHierarchy"));
    EXPECT_TRUE(editor->FindWindow("Hierarchy")->open);
    EXPECT_EQ(BK::Editor::ItemRegistry::Find("DockSpace", "Blackboard Data"), nullptr) << "closed: no tab";

    Click("DockSpace", "Hierarchy");
    EXPECT_EQ(pane.selected, "Hierarchy");
    EXPECT_TRUE(WindowDrawn("Hierarchy"));
    EXPECT_TRUE(WindowDrawn("UIHierarchy"));
    EXPECT_FALSE(WindowDrawn("Profiler"));
    EXPECT_TRUE(editor->FindWindow("Profiler")->open);
}

TEST_F(Docking, ATabPulledOutFloatsAndZonesBeforeAfterAndOnAnEmptyRegionGiveAPaneOfItsOwn) {
    editor->dock.Dock("Profiler", Target(DockRegion::Left, 2, DockDrop::Tab));
    Frame(2);
    const ImVec2 tab = Centre(Item("DockSpace", "Profiler"));
    const ImVec2 docked = Window("Profiler")->Pos;
    PickUpAt(tab);
    Frame();
    EXPECT_EQ(editor->dock.Dragged(), "Profiler") << "the tab pulled out of its bar drags the window";
    const ImVec2 released(640.0f, 300.0f);
    ReleaseAt(released);
    EXPECT_TRUE(editor->dock.Floating("Profiler"));
    const ImGuiWindow* profiler = Window("Profiler");
    ASSERT_TRUE(profiler && profiler->Active);
    // It floats where it was let go, moved as far as the cursor.
    EXPECT_NEAR(profiler->Pos.x, docked.x + released.x - tab.x, 1.0f);
    EXPECT_NEAR(profiler->Pos.y, docked.y + released.y - tab.y, 1.0f);
    EXPECT_EQ(BK::Editor::ItemRegistry::Find("DockSpace", "Hierarchy"), nullptr) << "one open window: no tab bar";
    ExpectPlaced("Hierarchy", "Hierarchy");

    // After the inspector: a pane of its own below it, each with half of the inspector's share.
    PickUp("Profiler");
    DropOn(Zone(DockRegion::Right, 0, DockDrop::After));
    EXPECT_EQ(Pane(DockRegion::Right, 1).windows, (Names{"Profiler"}));
    EXPECT_FLOAT_EQ(Pane(DockRegion::Right, 0).weight, 1.0f);
    EXPECT_FLOAT_EQ(Pane(DockRegion::Right, 1).weight, 1.0f);
    ExpectPlaced("Profiler", "Profiler");
    ExpectPlaced("Inspector", "Inspector");
    EXPECT_NEAR(Window("Profiler")->Size.y, Window("Inspector")->Size.y, 1.0f);
    EXPECT_GT(Window("Profiler")->Pos.y, Window("Inspector")->Pos.y);

    // Before the file browser: left of it at the bottom.
    PickUp("Profiler");
    DropOn(Zone(DockRegion::Bottom, 0, DockDrop::Before));
    EXPECT_EQ(Pane(DockRegion::Bottom, 0).windows, (Names{"Profiler"}));
    ExpectPlaced("Profiler", "Profiler");
    EXPECT_LT(Window("Profiler")->Pos.x, Window("File Browser")->Pos.x);

    // A region whose windows are all closed offers one zone; the window then fills it.
    for (const char* name : {"SceneEditor", "EditorSceneManager", "Hierarchy"})
        editor->FindWindow(name)->open = false;
    Frame();
    PickUp("Profiler");
    DropOn(Zone(DockRegion::Left, 0, DockDrop::Region));
    ImVec2 min, max;
    editor->dock.RegionRect(DockRegion::Left, min, max);
    ExpectPlaced("Profiler", "Profiler");
    EXPECT_NEAR(Window("Profiler")->Pos.y, min.y, 1.0f);
    EXPECT_NEAR(Window("Profiler")->Size.y, max.y - min.y, 1.0f);

    // Let go away from every zone, a dragged floating window stays floating.
    PickUp("Logger");
    ReleaseAt(ImVec2(600.0f, 200.0f));
    EXPECT_TRUE(editor->dock.Floating("Logger"));
    PickUp("Logger");
    DropOn(Zone(DockRegion::Bottom, 0, DockDrop::Tab));
    EXPECT_EQ(Pane(DockRegion::Bottom, 0).windows, (Names{"AssetsWindow", "Node List", "Logger"}));
}

TEST_F(Docking, TabsReorderAlongTheBarAndAWindowThatOpensComesToTheFront) {
    editor->dock.Dock("Profiler", Target(DockRegion::Left, 2, DockDrop::Tab));
    Frame(2);
    const auto hierarchyTab = Item("DockSpace", "Hierarchy");
    DragTo(Centre(Item("DockSpace", "Profiler")), ImVec2(hierarchyTab.min.x + 4.0f, Centre(hierarchyTab).y), 1, 2);
    EXPECT_FALSE(editor->dock.Floating("Profiler")) << "a drag along the bar keeps the tab";
    EXPECT_EQ(Pane(DockRegion::Left, 2).windows, (Names{"Profiler", "Blackboard Data", "Hierarchy"}))
        << "the closed window keeps its place";
    EXPECT_LT(Item("DockSpace", "Profiler").min.x, Item("DockSpace", "Hierarchy").min.x);

    // Closed and opened again, a window is its pane's shown tab; the others stay as chosen when
    // they open together (a stopped scene restores every window).
    Click("DockSpace", "Hierarchy");
    editor->FindWindow("Profiler")->open = false;
    Frame();
    editor->FindWindow("Profiler")->open = true;
    Frame();
    EXPECT_EQ(Pane(DockRegion::Left, 2).selected, "Profiler");
    EXPECT_TRUE(WindowDrawn("Profiler"));
    Click("DockSpace", "Hierarchy");
    editor->OnScenePlay();
    Frame();
    editor->OnSceneStop();
    Frame();
    EXPECT_EQ(Pane(DockRegion::Left, 2).selected, "Hierarchy");
    EXPECT_TRUE(WindowDrawn("Hierarchy"));
}

TEST_F(Docking, TheGameViewBehindATabLeavesTheCursorOutOfIt) {
    bool within = false;
    EventBus::Subscribe<CursorWithinWindow>(&within, [&within](const CursorWithinWindow* event) {
        within = event->within;
        return false;
    });
    for (const auto& item : BK::Editor::ItemRegistry::Items()) {
        if (item.label == "Picture")
            IO().MousePos = Centre(item);
    }
    Frame(2);
    EXPECT_TRUE(within);
    editor->dock.Dock("Profiler", Target(DockRegion::Centre, 0, DockDrop::Tab));
    Frame();
    EXPECT_FALSE(WindowDrawn("Editor Game Window"));
    EXPECT_FALSE(within) << "hidden, the view does not hold the cursor";
    EventBus::Unsubscribe(&within);
}

TEST_F(Docking, TheArrangementIsKeptInImGuiIniAndReadBackAtStart) {
    editor->dock.Dock("Profiler", Target(DockRegion::Left, 2, DockDrop::Tab));
    Frame();
    Click("DockSpace", "Hierarchy");
    editor->dock.Float("Logger");
    editor->dock.Dock("GraphicsSettingsWindow", Target(DockRegion::Right, 0, DockDrop::Before));
    Frame();
    std::array<std::vector<DockPane>, 4> before;
    for (DockRegion region : {DockRegion::Left, DockRegion::Centre, DockRegion::Right, DockRegion::Bottom})
        before[static_cast<std::size_t>(region)] = editor->dock.Panes(region);

    Stop();
    const std::string text = EditorTest::ReadFile("imgui.ini");
    for (const char* line :
         {"Pane=Left,7,*Hierarchy,Blackboard Data,Profiler\n", "Pane=Right,1,*GraphicsSettingsWindow\n",
          "Pane=Right,1,*Inspector,Function Search\n", "Pane=Centre,1,*GameWindow,BlackboardEditor\n",
          "Floating=StyleEditor,GlobalVarWindow,EditorTestUnit,Logger\n"})
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;

    Start();
    for (DockRegion region : {DockRegion::Left, DockRegion::Centre, DockRegion::Right, DockRegion::Bottom}) {
        const auto& panes = editor->dock.Panes(region);
        const auto& expected = before[static_cast<std::size_t>(region)];
        ASSERT_EQ(panes.size(), expected.size());
        for (std::size_t i = 0; i < panes.size(); ++i) {
            EXPECT_EQ(panes[i].windows, expected[i].windows);
            EXPECT_EQ(panes[i].selected, expected[i].selected);
            EXPECT_FLOAT_EQ(panes[i].weight, expected[i].weight);
        }
    }
    EXPECT_TRUE(editor->dock.Floating("Logger"));
    EXPECT_TRUE(WindowDrawn("Hierarchy"));
    EXPECT_FALSE(WindowDrawn("Profiler"));
    ExpectPlaced("GraphicsSettingsWindow", "Graphics Settings");
}

// Editors started over a given imgui.ini.
class DockingFromFile : public Docking {
protected:
    void BeforeInit() override { EditorTest::WriteFile("imgui.ini", Ini()); }
    virtual std::string Ini() const = 0;
};

class DockingFromOldFile : public DockingFromFile {
    std::string Ini() const override { return "[BraskDock][Layout]\nLeft=350\nRight=300\nBottom=200\n\n"; }
};

TEST_F(DockingFromOldFile, AFileWithoutAnArrangementGivesTheDefaultOne) {
    EXPECT_FLOAT_EQ(editor->dock.leftWidth, 350.0f);
    const BK::Editor::DockLayout fresh;
    for (DockRegion region : {DockRegion::Left, DockRegion::Centre, DockRegion::Right, DockRegion::Bottom}) {
        const auto& panes = editor->dock.Panes(region);
        ASSERT_EQ(panes.size(), fresh.Panes(region).size());
        for (std::size_t i = 0; i < panes.size(); ++i) {
            EXPECT_EQ(panes[i].windows, fresh.Panes(region)[i].windows);
            EXPECT_EQ(panes[i].selected, fresh.Panes(region)[i].selected);
            EXPECT_FLOAT_EQ(panes[i].weight, fresh.Panes(region)[i].weight);
        }
    }
    for (const char* name : {"StyleEditor", "GlobalVarWindow", "EditorTestUnit"})
        EXPECT_TRUE(editor->dock.Floating(name)) << name;
    ExpectPlaced("SceneEditor", "SceneEditor");
    ExpectPlaced("GameWindow", "Editor Game Window");
}

class DockingFromOddFile : public DockingFromFile {
    std::string Ini() const override {
        return "[BraskDock][Layout]\nLeft=300\nRight=340\nBottom=220\n"
               "Pane=Left,2,*Inspector,Nonsense,Inspector\n"
               "Pane=Right,-3,Hierarchy\n"
               "Pane=Right,x,Nonsense\n"
               "Pane=Middle,1,Logger\n"
               "Floating=Profiler,Hierarchy\n\n";
    }
};

TEST_F(DockingFromOddFile, UnknownNamesAndRepeatsAreLeftOutAndUnnamedWindowsTakeTheirDefaultPlace) {
    const auto& left = editor->dock.Panes(DockRegion::Left);
    ASSERT_GE(left.size(), 1u);
    EXPECT_EQ(left[0].windows, (Names{"Inspector", "Function Search"})) << "beside its default partner";
    EXPECT_EQ(left[0].selected, "Inspector");
    EXPECT_FLOAT_EQ(left[0].weight, 2.0f);
    EXPECT_EQ(Pane(DockRegion::Right, 0).windows, (Names{"Hierarchy", "Blackboard Data"}));
    for (DockRegion region : {DockRegion::Left, DockRegion::Centre, DockRegion::Right, DockRegion::Bottom}) {
        for (const DockPane& pane : editor->dock.Panes(region))
            EXPECT_EQ(std::count(pane.windows.begin(), pane.windows.end(), "Nonsense"), 0);
    }
    EXPECT_FLOAT_EQ(Pane(DockRegion::Right, 0).weight, 1.0f) << "a weight that is not positive";
    EXPECT_TRUE(editor->dock.Floating("Profiler"));
    EXPECT_TRUE(editor->dock.Floating("StyleEditor"));
    // The line of a region that does not exist is left out: the log takes its default place.
    const auto& bottom = editor->dock.Panes(DockRegion::Bottom);
    EXPECT_TRUE(std::any_of(bottom.begin(), bottom.end(),
                            [](const DockPane& pane) { return pane.windows == Names{"Logger"}; }));
    ExpectPlaced("Inspector", "Inspector");
    ExpectPlaced("Hierarchy", "Hierarchy");
    ExpectPlaced("GameWindow", "Editor Game Window");
}

// A pipe or a link to a device in place of imgui.ini: the editor starts at once with the default
// layout, says why (the link leads outside the game folder), and neither reads nor replaces it.
class DockingFromUnreadableFile : public Docking, public testing::WithParamInterface<const char*> {
protected:
    void BeforeInit() override {
        if (std::string(GetParam()) == "fifo")
            ASSERT_EQ(mkfifo("imgui.ini", 0600), 0);
        else
            std::filesystem::create_symlink(GetParam(), "imgui.ini");
        testing::internal::CaptureStdout();
    }
};

TEST_P(DockingFromUnreadableFile, GivesTheDefaultLayoutAndIsLeftAsItIs) {
    const std::string output = testing::internal::GetCapturedStdout();
    // A link to a device leads out of the game folder and is refused as such.
    const std::string why =
        std::string(GetParam()) == "fifo" ? "not a regular file" : "it leads outside the game folder";
    EXPECT_NE(output.find("imgui.ini cannot be read: " + why + "; the default layout is used"), std::string::npos)
        << output;
    const BK::Editor::DockLayout fresh;
    for (DockRegion region : {DockRegion::Left, DockRegion::Centre, DockRegion::Right, DockRegion::Bottom})
        EXPECT_EQ(editor->dock.Panes(region).size(), fresh.Panes(region).size());
    editor->dock.Float("Logger");
    Frame(400);  // past Dear ImGui's save delay
    Stop();
    EXPECT_EQ(std::filesystem::symlink_status("imgui.ini").type(), std::string(GetParam()) == "fifo"
                                                                       ? std::filesystem::file_type::fifo
                                                                       : std::filesystem::file_type::symlink);
}

INSTANTIATE_TEST_SUITE_P(PipeAndDevice, DockingFromUnreadableFile, testing::Values("fifo", "/dev/zero"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param) == "fifo" ? "Fifo" : "DevZero";
                         });

TEST_F(Docking, ImGuiIniIsReplacedWholeWhileTheEditorRuns) {
    editor->dock.Float("Logger");
    Frame(400);  // Dear ImGui asks for a save some seconds after a change
    EXPECT_NE(EditorTest::ReadFile("imgui.ini").find("Floating="), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(Platform::TemporaryPathFor("imgui.ini")));
}

// Weights of the file's two upper left panes (the third has 1): a weight outside the sane range
// gives 1; the panes share the region by the weights taken, the last ending with it however the
// shares round, and what is written is what was taken.
struct WeightCase {
    const char* name;
    const char* text;
    float taken;
    const char* written;
};

void PrintTo(const WeightCase& weights, std::ostream* out) {
    *out << weights.text;
}

class DockingFromFileWeights : public DockingFromFile, public testing::WithParamInterface<WeightCase> {
    std::string Ini() const override {
        const std::string weight = GetParam().text;
        return "[BraskDock][Layout]\nPane=Left," + weight + ",*SceneEditor\nPane=Left," + weight +
               ",*EditorSceneManager\nPane=Left,1,*Hierarchy,Blackboard Data\n\n";
    }
};

TEST_P(DockingFromFileWeights, WeightsOutOfRangeGiveOneAndAreNotWrittenBack) {
    const WeightCase& weights = GetParam();
    ASSERT_EQ(editor->dock.Panes(DockRegion::Left).size(), 3u);
    EXPECT_FLOAT_EQ(Pane(DockRegion::Left, 0).weight, weights.taken);
    EXPECT_FLOAT_EQ(Pane(DockRegion::Left, 1).weight, weights.taken);
    EXPECT_FLOAT_EQ(Pane(DockRegion::Left, 2).weight, 1.0f);

    ImVec2 regionMin, regionMax;
    editor->dock.RegionRect(DockRegion::Left, regionMin, regionMax);
    const float length = regionMax.y - regionMin.y - 2.0f * DockLayout::SplitterThickness;
    const float total = 2.0f * weights.taken + 1.0f;
    float at = regionMin.y, end = 0.0f;
    for (const char* unit : {"SceneEditor", "EditorSceneManager", "Hierarchy"}) {
        ImVec2 min, max;
        ASSERT_TRUE(editor->dock.WindowRect(unit, min, max)) << unit;
        const float share = length * (unit == std::string("Hierarchy") ? 1.0f : weights.taken) / total;
        EXPECT_TRUE(std::isfinite(min.y) && std::isfinite(max.y)) << unit;
        EXPECT_NEAR(min.y, at, 1.0f) << unit;
        EXPECT_NEAR(max.y - min.y, share, 1.0f) << unit;
        EXPECT_LE(max.y, regionMax.y) << unit;
        at = max.y + DockLayout::SplitterThickness;
        end = max.y;
    }
    EXPECT_EQ(end, regionMax.y) << "the last pane ends with the region";

    Stop();
    const std::string text = EditorTest::ReadFile("imgui.ini");
    for (const char* unit : {"SceneEditor", "EditorSceneManager"}) {
        const std::string line = "Pane=Left," + std::string(weights.written) + ",*" + unit + "\n";
        EXPECT_NE(text.find(line), std::string::npos) << line << "in\n" << text;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Weights, DockingFromFileWeights,
    testing::Values(WeightCase{"Huge", "1e38", 1.0f, "1"}, WeightCase{"Negative", "-1", 1.0f, "1"},
                    WeightCase{"Zero", "0", 1.0f, "1"}, WeightCase{"NaN", "nan", 1.0f, "1"},
                    WeightCase{"Infinite", "inf", 1.0f, "1"}, WeightCase{"Tiny", "1e-30", 1.0f, "1"},
                    WeightCase{"Normal", "2.5", 2.5f, "2.5"}, WeightCase{"Fraction", "0.8", 0.8f, "0.8"},
                    WeightCase{"Largest", "1e6", 1e6f, "1e+06"}, WeightCase{"Least", "1e-06", 1e-6f, "1e-06"}),
    [](const testing::TestParamInfo<WeightCase>& info) { return info.param.name; });

// Each split halves the pane it splits; split and left forty times, it keeps the least weight the
// file takes back instead of one it would refuse.
TEST_F(Docking, APaneSplitAgainAndAgainKeepsAWeightTheFileTakesBack) {
    for (int i = 0; i < 40; ++i) {
        editor->dock.Dock("Profiler", Target(DockRegion::Left, 0, DockDrop::After));
        editor->dock.Float("Profiler");
    }
    EXPECT_FLOAT_EQ(Pane(DockRegion::Left, 0).weight, DockLayout::MinPaneWeight);
    Stop();
    Start();
    EXPECT_EQ(Pane(DockRegion::Left, 0).windows, (Names{"SceneEditor"}));
    EXPECT_FLOAT_EQ(Pane(DockRegion::Left, 0).weight, DockLayout::MinPaneWeight);
}

// A context as the editor makes it (the dock handler installed) that reads the settings text,
// through the editor's path or through Dear ImGui's own reader alone.
class SettingsContext {
public:
    SettingsContext() : previous_(ImGui::GetCurrentContext()), context_(ImGui::CreateContext()) {
        ImGui::SetCurrentContext(context_);
        ImGui::GetIO().IniFilename = nullptr;
        layout.InstallSettingsHandler();
    }
    ~SettingsContext() {
        ImGui::DestroyContext(context_);
        ImGui::SetCurrentContext(previous_);
    }
    SettingsContext(const SettingsContext&) = delete;
    SettingsContext& operator=(const SettingsContext&) = delete;

    std::string Saved() const { return ImGui::SaveIniSettingsToMemory(); }
    std::size_t WindowEntries() const {
        std::size_t count = 0;
        for (ImGuiWindowSettings* entry = context_->SettingsWindows.begin(); entry;
             entry = context_->SettingsWindows.next_chunk(entry))
            ++count;
        return count;
    }

    DockLayout layout;

private:
    ImGuiContext* previous_;
    ImGuiContext* context_;
};

// Files whose sections Dear ImGui reads in ways the editor's path must keep: repeats (a window's
// last section counts, where its first stood), names alike up to "###" or a zero byte, malformed
// headers (read as lines of the section before), comments, lines before the first section,
// unknown types, tables, carriage returns, a last line without its end, the dock section twice.
TEST(SettingsText, TheEditorsPathReadsAsDearImGuiReadsAlone) {
    using namespace std::string_literals;
    const std::vector<std::string> files = {
        "[Window][Inspector]\nPos=940,20\nSize=340,480\nCollapsed=0\n\n[Table][0x8C3F2A1B,3]\nRefScale=13\n"
        "Column 0  Width=120\nColumn 1  Weight=1.0000\n\n[BraskDock][Layout]\nLeft=310\nRight=320\nBottom=230\n"
        "Pane=Left,2,*Hierarchy\nPane=Right,1.5,*Inspector,Profiler\nFloating=Logger\n\n",
        "[Window][A]\nPos=10,10\nSize=100,100\nCollapsed=1\n\n[Window][B]\nPos=5,5\n\n[Window][A]\nPos=20,30\n\n",
        "[Window][A]\nPos=1,1\n[Window][B]\nPos=2,2\n[Window][A]\nSize=33,44",
        "[Window][One###Same]\nPos=1,1\n[Window][Two###Same]\nPos=2,2\n[Window][B]\n[Window][One###Same]\nSize=90,90\n",
        "[Window][A\0junk]\nPos=3,4\n[Window][A]\nSize=70,80\nPos=5\0,6\n"s,
        "Pos=9,9\n[Window][A]\nPos=1,2\n[Window]\nSize=50,60\n; Size=1,1\n[]\n[Window][A]x\nCollapsed=1\n"
        "[Nope][A]\nPos=7,7\n[Window][B]\nPos=8,8\n",
        "[Window][A]\r\nPos=1,1\r\n\r\n[Window][B]\rPos=2,2\r[Window][A]\r\nSize=60,70\r\n",
        "[Table][0x00000001,3]\nColumn 0  Width=10\n[Table][0x00000001,2]\nColumn 1  Width=20\n[Table][zz]\n"
        "RefScale=1\n[Table][0x00000002,4]\nRefScale=2\n[Table][0x00000001,5]\nColumn 4  Width=30\n",
        "[BraskDock][Layout]\nLeft=310\nPane=Left,2,*Logger\n[Window][A]\nPos=1,1\n[BraskDock][Layout]\n"
        "Pane=Left,3,*Logger,Profiler\nPane=Right,1,Profiler\nFloating=Hierarchy,Hierarchy\n[Window][A]\n",
        "",
    };
    for (const std::string& file : files) {
        std::string alone;
        {
            SettingsContext context;
            ImGui::LoadIniSettingsFromMemory(file.data(), file.size());
            alone = context.Saved();
        }
        SettingsContext context;
        EXPECT_TRUE(BK::Editor::LoadSettings(file));
        EXPECT_EQ(context.Saved(), alone) << "reading\n" << file;
    }
}

// Sections of windows W0 to W5999 over and over (the round in the position), then the dock
// section with as many lines.
constexpr std::size_t WindowNames = 6000;
std::string ManySections(std::size_t count) {
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += "[Window][W" + std::to_string(i % WindowNames) + "]\nPos=" + std::to_string(i / WindowNames) +
                ",60\nSize=400,300\nCollapsed=0\n\n";
    text += "[BraskDock][Layout]\n";
    for (std::size_t i = 0; i < count; ++i)
        text += i % 2 ? "Pane=Left,1,Logger\n" : "Floating=Logger,Nonsense\n";
    return text + "Pane=Right,2,*Profiler\n";
}

// Dear ImGui's reader looks each [Window] or [Table] section up among all the entries it holds: it
// is handed one section an entry, the last, and MaxSettingsEntries entries at most, however many
// sections the file has. The rest (our split into sections, the dock section's reader) takes time
// linear in the text: eight times the sections take about eight times as long, not sixty-four
// (the best of three runs of each against twice the linear bound, for a busy machine). A table
// of absurdly many columns is left out: Dear ImGui would make room for all of them.
TEST(SettingsText, DearImGuiIsHandedABoundedTextAndTheRestTakesLinearTime) {
    auto bestOf3 = [](std::size_t count) {
        const std::string text = ManySections(count);
        {
            SettingsContext context;
            bool leftOut = false;
            const std::string kept = BK::Editor::SettingsToRead(text, leftOut);
            EXPECT_TRUE(leftOut);
            std::size_t sections = 0;
            for (std::size_t at = kept.find("[Window]["); at != std::string::npos; at = kept.find("[Window][", at + 1))
                ++sections;
            EXPECT_EQ(sections, BK::Editor::MaxSettingsEntries);
        }
        double best = 1e9;
        for (int run = 0; run < 3; ++run) {
            SettingsContext context;
            const auto start = std::chrono::steady_clock::now();
            EXPECT_FALSE(BK::Editor::LoadSettings(text));
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
            EXPECT_EQ(context.WindowEntries(), BK::Editor::MaxSettingsEntries);
            const ImGuiWindowSettings* first = ImGui::FindWindowSettings(ImHashStr("W0"));
            EXPECT_TRUE(first && first->Pos.x == static_cast<short>((count - 1) / WindowNames)) << "its last section";
            EXPECT_NE(ImGui::FindWindowSettings(ImHashStr("W4095")), nullptr);
            EXPECT_EQ(ImGui::FindWindowSettings(ImHashStr("W4096")), nullptr);
            EXPECT_EQ(context.layout.Panes(DockRegion::Right).front().windows, (Names{"Profiler", "Data Inspector"}))
                << "the dock section after them is read";
            EXPECT_FLOAT_EQ(context.layout.Panes(DockRegion::Right).front().weight, 2.0f);
        }
        return best;
    };
    const std::size_t count = 40000;
    const double small = bestOf3(count);
    const double large = bestOf3(8 * count);
    EXPECT_LT(large, 16.0 * small + 0.05) << small << " s, then " << large << " s";

    SettingsContext context;
    EXPECT_TRUE(BK::Editor::LoadSettings("[Table][0x00000001,2147483647]\nRefScale=1\n"));
    EXPECT_EQ(ImGui::TableSettingsFindByID(1), nullptr);
}

// A file near the size bound of a million windows, the dock section last: the editor starts
// within a generous bound (Dear ImGui alone takes minutes), says once that windows were left
// out, takes the dock section and writes back the windows it kept.
class DockingFromHugeFile : public DockingFromFile {
protected:
    static constexpr std::size_t Count = 1000000;
    std::string Ini() const override {
        // Four-digit names in base 36: 15 bytes a section.
        std::string text;
        text.reserve(Count * 15 + 64);
        const char* digits = "0123456789abcdefghijklmnopqrstuvwxyz";
        for (std::size_t i = 0; i < Count; ++i) {
            const char name[] = {digits[i / 46656 % 36], digits[i / 1296 % 36], digits[i / 36 % 36], digits[i % 36], 0};
            text += "[Window][" + std::string(name) + "]\n";
        }
        return text + "[BraskDock][Layout]\nLeft=333\nPane=Right,2,*Profiler\n";
    }
    void BeforeInit() override {
        DockingFromFile::BeforeInit();
        ASSERT_LT(fs::file_size("imgui.ini"), std::uintmax_t{16} << 20);
        testing::internal::CaptureStdout();
        started = std::chrono::steady_clock::now();
    }
    std::chrono::steady_clock::time_point started;
};

TEST_F(DockingFromHugeFile, StartsAtOnceWithTheFirstWindowsAndTheDockSection) {
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_LT(seconds, 10.0);
    const std::string message =
        "imgui.ini holds the settings of more than 4096 windows and tables; the others are "
        "left out.\n";
    const std::size_t first = output.find(message);
    EXPECT_NE(first, std::string::npos) << output;
    EXPECT_EQ(output.find(message, first + 1), std::string::npos) << "said once";
    EXPECT_NE(ImGui::FindWindowSettings(ImHashStr("0000")), nullptr);
    EXPECT_EQ(ImGui::FindWindowSettings(ImHashStr("lflr")), nullptr);
    EXPECT_FLOAT_EQ(editor->dock.leftWidth, 333.0f);
    EXPECT_EQ(Pane(DockRegion::Right, 0).windows, (Names{"Profiler", "Data Inspector"}));
    Stop();
    const std::string text = EditorTest::ReadFile("imgui.ini");
    EXPECT_NE(text.find("[Window][0000]\n"), std::string::npos);
    EXPECT_NE(text.find("[Window][035r]\n"), std::string::npos) << "the 4096th";
    EXPECT_EQ(text.find("[Window][035s]\n"), std::string::npos);
}

}  // namespace

namespace {

// A back end that shows mouse cursors, as the SDL one does: Dear ImGui then resizes windows from
// their edges as well, and counts a band around each resizable window as the window.
class CursorBackend : public BK::Editor::NullGuiBackend {
public:
    void Init() override {
        NullGuiBackend::Init();
        ImGui::GetIO().BackendFlags |= ImGuiBackendFlags_HasMouseCursors;
    }
};

class Borders : public Docking {
protected:
    std::unique_ptr<BK::Editor::GuiBackend> MakeBackend() override { return std::make_unique<CursorBackend>(); }

    ImVec2 RegionMin(DockRegion region) {
        ImVec2 min, max;
        editor->dock.RegionRect(region, min, max);
        return min;
    }
    ImVec2 RegionMax(DockRegion region) {
        ImVec2 min, max;
        editor->dock.RegionRect(region, min, max);
        return max;
    }
    ImVec2 UnitMin(const std::string& unit) {
        ImVec2 min, max;
        EXPECT_TRUE(editor->dock.WindowRect(unit, min, max)) << unit;
        return min;
    }
    ImVec2 UnitMax(const std::string& unit) {
        ImVec2 min, max;
        EXPECT_TRUE(editor->dock.WindowRect(unit, min, max)) << unit;
        return max;
    }
    // What the borders decide: the region sizes and the places of windows on either side of the
    // pane borders.
    std::vector<float> Sizes() {
        const DockLayout& dock = editor->dock;
        return {dock.leftWidth,
                dock.rightWidth,
                dock.bottomHeight,
                UnitMax("SceneEditor").y,
                UnitMin("EditorSceneManager").y,
                UnitMax("AssetsWindow").x,
                UnitMin("GraphicsSettingsWindow").x};
    }
};

// Each border, pressed in its gap and dragged, moves by the drag's distance (the next pane's start
// with it), while the windows beside it stay where the layout puts them; the moved sizes are read
// back at the next start.
TEST_F(Borders, ABorderDraggedMovesByTheDragAndTheNewSizesAreKeptInImGuiIni) {
    const float half = DockLayout::SplitterThickness * 0.5f;
    auto middleY = [this] { return (RegionMin(DockRegion::Left).y + RegionMax(DockRegion::Left).y) * 0.5f; };
    struct Case {
        const char* border;
        std::function<ImVec2()> from;  // where the border is now
        ImVec2 by;
        std::vector<std::size_t> sizes;  // in Sizes(), each changed by `change`
        float change;
    };
    const Case cases[] = {
        {"left and centre",
         [&] { return ImVec2(RegionMax(DockRegion::Left).x + half, middleY()); },
         ImVec2(40, 0),
         {0},
         40},
        {"centre and right",
         [&] { return ImVec2(RegionMin(DockRegion::Right).x - half, middleY()); },
         ImVec2(-30, 0),
         {1},
         30},
        {"centre and bottom",
         [&] {
             return ImVec2((RegionMin(DockRegion::Centre).x + RegionMax(DockRegion::Centre).x) * 0.5f,
                           RegionMin(DockRegion::Bottom).y - half);
         },
         ImVec2(0, -25),
         {2},
         25},
        {"two left panes",
         [&] { return ImVec2(UnitMin("SceneEditor").x + 60, UnitMax("SceneEditor").y + half); },
         ImVec2(0, 20),
         {3, 4},
         20},
        {"two bottom panes",
         [&] { return ImVec2(UnitMax("AssetsWindow").x + half, RegionMax(DockRegion::Bottom).y - 30); },
         ImVec2(-35, 0),
         {5, 6},
         -35},
    };
    for (const Case& c : cases) {
        const std::vector<float> before = Sizes();
        const ImVec2 from = c.from();
        // Held half way, the windows beside the border keep the places the layout gives them.
        IO().MousePos = from;
        Frame();
        IO().MouseDown[0] = true;
        Frame();
        IO().MousePos = ImVec2(from.x + c.by.x * 0.5f, from.y + c.by.y * 0.5f);
        Frame(2);
        for (const auto& [unit, title] : {std::pair{"SceneEditor", "SceneEditor"},
                                          {"GameWindow", "Editor Game Window"},
                                          {"Logger", "Logger"},
                                          {"Inspector", "Inspector"},
                                          {"AssetsWindow", "File Browser"}})
            ExpectPlaced(unit, title);
        IO().MousePos = ImVec2(from.x + c.by.x, from.y + c.by.y);
        Frame(2);
        IO().MouseDown[0] = false;
        Frame(2);
        const std::vector<float> after = Sizes();
        for (std::size_t i : c.sizes)
            EXPECT_NEAR(after[i], before[i] + c.change, 1.0f) << c.border << ", size " << i;
    }
    const std::vector<float> moved = Sizes();
    Stop();
    Start();
    const std::vector<float> read = Sizes();
    for (std::size_t i = 0; i < read.size(); ++i)
        EXPECT_NEAR(read[i], moved[i], 1.0f) << "size " << i;
}

// Drags inside a docked window, in its content and along its edges, move no border and leave the
// window where the layout puts it, also while the button is held.
TEST_F(Borders, ADragInsideADockedWindowResizesNothing) {
    const ImVec2 min = UnitMin("Logger"), max = UnitMax("Logger");
    const ImVec2 centre((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f);
    const std::vector<float> before = Sizes();
    for (const ImVec2 from :
         {centre, ImVec2(min.x + 2, centre.y), ImVec2(centre.x, min.y + 2), ImVec2(max.x - 3, max.y - 3)}) {
        IO().MousePos = from;
        Frame();
        IO().MouseDown[0] = true;
        Frame();
        for (int i = 1; i <= 4; ++i) {
            IO().MousePos = ImVec2(from.x - 10.0f * i, from.y - 8.0f * i);
            Frame();
            ExpectPlaced("Logger", "Logger");
        }
        IO().MouseDown[0] = false;
        Frame(2);
        EXPECT_EQ(Sizes(), before) << from.x << ", " << from.y;
        ExpectPlaced("Logger", "Logger");
    }
}

}  // namespace
