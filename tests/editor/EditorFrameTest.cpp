// The editor object and frame on the null GUI back end: the window table, the Windows menu and
// the remembered open flags, "Display Editor", the dock layout (regions, splitters, imgui.ini)
// and the colour overrides pushed at start-up and popped at shutdown.
#include <fstream>
#include <vector>

#include "EditorGuiFixture.h"
#include "editor/core/ColourFile.h"

namespace {

using EditorTest::EditorGui;

TEST_F(EditorGui, CreatesTheFourteenWindowsInTableOrderWithTheirOpenFlags) {
    const std::vector<std::pair<std::string, bool>> table = {
        {"Profiler", true},          {"SceneEditor", true},
        {"StyleEditor", false},      {"AssetsWindow", true},
        {"BlackboardEditor", false}, {"EditorSceneManager", true},
        {"PopUpWindow", true},       {"Logger", true},
        {"GameWindow", true},        {"GraphicsSettingsWindow", true},
        {"GlobalVarWindow", false},  {"Hierarchy", true},
        {"EditorTestUnit", false},   {"Inspector", true},
    };
    ASSERT_EQ(editor->windows.size(), table.size());
    ASSERT_EQ(editor->windowOpenFlags.size(), table.size());
    for (std::size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(editor->windows[i]->GetName(), table[i].first) << i;
        EXPECT_EQ(editor->windows[i]->open, table[i].second) << table[i].first;
        EXPECT_EQ(editor->windowOpenFlags[i], table[i].second) << table[i].first;
    }
    for (const char* title :
         {"SceneEditor", "Profiler", "Logger", "Editor Game Window", "Hierarchy", "Inspector", "File Browser"})
        EXPECT_TRUE(WindowDrawn(title)) << title;
    EXPECT_FALSE(WindowDrawn("PopUpWindow")) << "no popup window while the queue is empty";
    EXPECT_FALSE(WindowDrawn("StyleEditor"));
}

TEST_F(EditorGui, TheWindowsMenuOpensAndClosesWindowsAndRemembersTheirFlags) {
    Click("##MainMenuBar", "Windows");
    Click("##Menu_00", "Inspector");
    EXPECT_FALSE(editor->FindWindow("Inspector")->open);
    EXPECT_FALSE(editor->windowOpenFlags[13]);
    Frame();
    EXPECT_FALSE(WindowDrawn("Inspector"));

    // Closing by its close box leaves the remembered bit until the menu is opened again.
    auto* profiler = editor->FindWindow("Profiler");
    ClickAt(ImVec2(640.0f, 300.0f));  // elsewhere: the menu closes
    profiler->open = false;
    Frame();
    EXPECT_TRUE(editor->windowOpenFlags[0]);
    Click("##MainMenuBar", "Windows");
    EXPECT_FALSE(editor->windowOpenFlags[0]) << "the open menu records the closed window";
    Click("##Menu_00", "Profiler");
    EXPECT_TRUE(profiler->open);
    EXPECT_TRUE(editor->windowOpenFlags[0]);
}

TEST_F(EditorGui, DisplayEditorOffLeavesOnlyTheMenuBar) {
    editor->displayEditor = false;
    Frame();
    for (const char* title : {"SceneEditor", "Profiler", "Logger", "Editor Game Window"})
        EXPECT_FALSE(WindowDrawn(title)) << title;
    EXPECT_TRUE(WindowDrawn("##MainMenuBar"));
    EXPECT_TRUE(editor->FindWindow("Logger")->open) << "the open flags stay";
    editor->displayEditor = true;
    Frame();
    EXPECT_TRUE(WindowDrawn("Logger"));
}

TEST_F(EditorGui, DockedWindowsTileTheirRegionsBelowTheMenuBar) {
    Frame();
    const ImGuiViewport* viewport = ImGui::GetMainViewport();
    EXPECT_GT(viewport->WorkPos.y, 0.0f) << "the menu bar takes the top";
    ImVec2 min, max;
    editor->dock.RegionRect(BK::Editor::DockRegion::Centre, min, max);
    const ImGuiWindow* game = ImGui::FindWindowByName("Editor Game Window");
    ASSERT_NE(game, nullptr);
    EXPECT_NEAR(game->Pos.x, min.x, 1.0f);
    EXPECT_NEAR(game->Pos.y, min.y, 1.0f);
    EXPECT_NEAR(game->Size.x, max.x - min.x, 1.0f);
    EXPECT_NEAR(game->Size.y, max.y - min.y, 1.0f);

    // The left region is shared by the scene controls, the scene files and the hierarchy, one
    // above the other.
    const ImGuiWindow* controls = ImGui::FindWindowByName("SceneEditor");
    const ImGuiWindow* files = ImGui::FindWindowByName("EditorSceneManager");
    const ImGuiWindow* hierarchy = ImGui::FindWindowByName("Hierarchy");
    ASSERT_TRUE(controls && files && hierarchy);
    EXPECT_FLOAT_EQ(controls->Pos.x, viewport->WorkPos.x);
    EXPECT_FLOAT_EQ(controls->Pos.y, viewport->WorkPos.y);
    // Positions and sizes are whole pixels.
    const float gap = BK::Editor::DockLayout::SplitterThickness;
    EXPECT_NEAR(files->Pos.y, controls->Pos.y + controls->Size.y + gap, 1.0f);
    EXPECT_NEAR(hierarchy->Pos.y, files->Pos.y + files->Size.y + gap, 1.0f);
    // The outline's UI list takes the lower part of its place.
    const ImGuiWindow* uiHierarchy = ImGui::FindWindowByName("UIHierarchy");
    ASSERT_TRUE(uiHierarchy);
    EXPECT_NEAR(uiHierarchy->Pos.y, hierarchy->Pos.y + hierarchy->Size.y, 1.0f);
    EXPECT_NEAR(uiHierarchy->Pos.y + uiHierarchy->Size.y, viewport->WorkPos.y + viewport->WorkSize.y, 1.0f);

    // A closed window gives its share to the others of its region.
    editor->FindWindow("Hierarchy")->open = false;
    editor->FindWindow("EditorSceneManager")->open = false;
    Frame();
    EXPECT_NEAR(controls->Size.y, viewport->WorkSize.y, 1.0f);
}

TEST_F(EditorGui, DraggingASplitterResizesTheRegionsAndTheLayoutIsKeptInImGuiIni) {
    const float left = editor->dock.leftWidth;
    const float y = ImGui::GetMainViewport()->WorkPos.y + 300.0f;
    IO().MousePos = ImVec2(left + 2.0f, y);
    Frame();
    IO().MouseDown[0] = true;
    Frame();
    IO().MousePos = ImVec2(left + 52.0f, y);
    Frame(2);
    IO().MouseDown[0] = false;
    Frame();
    EXPECT_NEAR(editor->dock.leftWidth, left + 50.0f, 1.0f);
    EXPECT_NEAR(ImGui::FindWindowByName("SceneEditor")->Size.x, editor->dock.leftWidth, 1.0f);

    const float moved = editor->dock.leftWidth;
    Stop();  // the context writes imgui.ini as it goes
    std::ifstream ini("imgui.ini");
    const std::string text((std::istreambuf_iterator<char>(ini)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("[BraskDock][Layout]"), std::string::npos) << text;
    Start();
    EXPECT_FLOAT_EQ(editor->dock.leftWidth, moved);
}

TEST_F(EditorGui, ThemesReplaceEveryColour) {
    const ImVec4 dark = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
    Click("##MainMenuBar", "Options");
    Click("##Menu_00", "Settings");
    Click("##Menu_01", "Preferences");
    Click("##Menu_02", "Editor Theme");
    Click("##Menu_03", "Light Theme");
    EXPECT_NE(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, dark.x);
    ImGui::StyleColorsDark();
    EXPECT_EQ(ImGui::GetStyle().Colors[ImGuiCol_WindowBg].x, dark.x);
}

// A colour file at start-up: its colours are pushed as overrides and popped at shutdown.
class EditorWithColourFile : public EditorGui {
protected:
    void BeforeInit() override {
        std::ofstream file(BK::Editor::ColourFileName);
        for (int i = 0; i < 10; ++i)
            file << "1 0.5 0.25 0.125\n";
        file << "0.75 0.5\n";
    }
};

TEST_F(EditorWithColourFile, PushesTheFilesColoursAndPopsThemAtShutdown) {
    EXPECT_EQ(editor->PushedColours(), 11);
    const ImGuiStyle& style = ImGui::GetStyle();
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Text].x, 0.5f);
    EXPECT_FLOAT_EQ(style.Colors[ImGuiCol_Text].w, 1.0f);
    const ImVec4 last = style.Colors[ImGuiCol_TitleBg];  // colour 10: alpha 0.75, red 0.5
    EXPECT_FLOAT_EQ(last.w, 0.75f);
    EXPECT_FLOAT_EQ(last.x, 0.5f);
    EXPECT_FLOAT_EQ(last.y, 0.0f);
    EXPECT_FLOAT_EQ(last.z, 0.0f);
    EXPECT_EQ(ImGui::GetCurrentContext()->ColorStack.Size, 11);
    editor->Shutdown();  // pops what it pushed: the context's own checks would stop on a mismatch
    EXPECT_EQ(editor->PushedColours(), 0);
}

TEST_F(EditorGui, WithoutAColourFileNothingIsPushed) {
    EXPECT_EQ(editor->PushedColours(), 0);
    EXPECT_EQ(ImGui::GetCurrentContext()->ColorStack.Size, 0);
}

}  // namespace
