// The dock layout rearranged with the mouse on the null GUI back end: a window dragged by its
// title bar onto a drop zone docks there (a tab of a pane, a pane of its own before or after one,
// an empty region), a tab pulled out of its bar floats its window, tabs reorder along the bar,
// the chosen tab's window shows and the others stay open behind it; the arrangement is kept in
// imgui.ini and read back, and a file without it (or with names it does not know) gives the
// default places.
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "EditorGuiFixture.h"
#include "events/EditorEvents.h"
#include "platform/AtomicFile.h"

namespace {

namespace fs = std::filesystem;
using BK::Editor::DockDrop;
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
         {"Pane=Left,4.5,*Hierarchy,Blackboard Data,Profiler\n", "Pane=Right,1,*GraphicsSettingsWindow\n",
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

// A pipe or a device in place of imgui.ini: the editor starts at once with the default layout,
// says why, and neither reads nor replaces it.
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
    const char* const reason =
        std::string(GetParam()) == "fifo" ? "not a regular file" : "it leads outside the game folder";
    EXPECT_NE(output.find(std::string("imgui.ini cannot be read: ") + reason + "; the default layout is used"),
              std::string::npos)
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

}  // namespace
