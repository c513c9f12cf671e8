// A window's close button closes that window alone: for every window of the first layout that has
// one, a click on it leaves every other window drawn. The outline's two windows close one by one;
// the one left takes their shared place, and the outline opens whole again from the Windows menu.
#include <imgui_internal.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "EditorGuiFixture.h"

namespace {

class CloseButton : public EditorTest::EditorGui {
protected:
    // The centre of the window's close button, at the right end of its title bar.
    static ImVec2 CloseButtonOf(const ImGuiWindow& window) {
        const ImGuiStyle& style = ImGui::GetStyle();
        const ImRect bar = window.TitleBarRect();
        const float size = ImGui::GetFontSize();
        return ImVec2(bar.Max.x - style.FramePadding.x - size * 0.5f, bar.Min.y + bar.GetHeight() * 0.5f);
    }

    std::vector<std::string> Drawn(const std::vector<std::string>& titles) const {
        std::vector<std::string> drawn;
        for (const std::string& title : titles) {
            if (WindowDrawn(title))
                drawn.push_back(title);
        }
        return drawn;
    }

    void CloseWithItsButton(const std::string& title) {
        const ImGuiWindow* window = ImGui::FindWindowByName(title.c_str());
        ASSERT_NE(window, nullptr) << title;
        ASSERT_TRUE(window->HasCloseButton) << title;
        ClickAt(CloseButtonOf(*window));
        Frame();
    }
};

TEST_F(CloseButton, ClosesItsOwnWindowOnly) {
    const std::vector<std::string> titles = {"SceneEditor", "EditorSceneManager", "Hierarchy",
                                             "UIHierarchy", "Editor Game Window", "Inspector",
                                             "Profiler",    "File Browser",       "Graphics Settings"};
    int closed = 0;
    for (const std::string& title : titles) {
        SCOPED_TRACE(title);
        Stop();
        std::filesystem::remove("imgui.ini");
        world.reset();
        Start();
        ASSERT_EQ(Drawn(titles), titles) << "not all drawn at start";
        const ImGuiWindow* window = ImGui::FindWindowByName(title.c_str());
        if (!window || !window->HasCloseButton)
            continue;
        CloseWithItsButton(title);
        std::vector<std::string> others = titles;
        others.erase(std::find(others.begin(), others.end(), title));
        EXPECT_FALSE(WindowDrawn(title)) << "still drawn";
        EXPECT_EQ(Drawn(others), others);
        ++closed;
    }
    EXPECT_GE(closed, 3) << "the windows have no close buttons";
}

TEST_F(CloseButton, TheOutlinesWindowsCloseOneByOneAndOpenAgainTogether) {
    ImVec2 min, max;
    ASSERT_TRUE(editor->dock.WindowRect("Hierarchy", min, max));
    for (const char* first : {"UIHierarchy", "Hierarchy"}) {
        SCOPED_TRACE(first);
        const std::string other = std::string(first) == "Hierarchy" ? "UIHierarchy" : "Hierarchy";
        CloseWithItsButton(first);
        EXPECT_FALSE(WindowDrawn(first));
        ASSERT_TRUE(WindowDrawn(other));
        EXPECT_TRUE(editor->FindWindow("Hierarchy")->open) << "the outline's editor window closed";
        // The window left takes the whole place.
        const ImGuiWindow* left = ImGui::FindWindowByName(other.c_str());
        EXPECT_NEAR(left->Pos.y, min.y, 1.0f);
        EXPECT_NEAR(left->Pos.y + left->Size.y, max.y, 1.0f);

        // The last one closes the editor window; the Windows menu opens both again.
        CloseWithItsButton(other);
        EXPECT_FALSE(WindowDrawn(other));
        EXPECT_FALSE(editor->FindWindow("Hierarchy")->open);
        editor->FindWindow("Hierarchy")->open = true;
        Frame(2);
        EXPECT_TRUE(WindowDrawn("Hierarchy"));
        EXPECT_TRUE(WindowDrawn("UIHierarchy"));
    }
}

}  // namespace
