// The window table against the editor: every editor window the dock layout places has its entry,
// every entry belongs to a window the editor creates, and no two entries share a name or a title
// (a title picks the entry its drag moves).
#include <set>
#include <string>

#include "EditorGuiFixture.h"
#include "editor/core/WindowTable.h"
#include "editor/windows/PopUpWindow.h"

namespace {

using BK::Editor::DockLayout;
using BK::Editor::DockUnit;
using BK::Editor::PopUpWindow;
using EditorTest::EditorGui;

TEST_F(EditorGui, EveryPlacedWindowHasOneEntryAndEveryEntryAnOwner) {
    std::set<std::string> created;
    for (const auto& window : editor->windows) {
        created.insert(window->GetName());
        if (window->GetName() != PopUpWindow::Name) {
            EXPECT_NE(DockLayout::FindUnit(window->GetName()), nullptr) << window->GetName();
        }
    }
    EXPECT_EQ(DockLayout::FindUnit(PopUpWindow::Name), nullptr) << "the popup is not docked";
    for (const DockUnit& unit : DockLayout::Units())
        EXPECT_TRUE(created.count(unit.owner)) << unit.name << " drawn by " << unit.owner;
}

TEST(WindowTable, NamesAndTitlesAreDistinct) {
    std::set<std::string> names, titles;
    for (const DockUnit& unit : BK::Editor::Windows::All) {
        EXPECT_TRUE(names.insert(unit.name).second) << unit.name;
        EXPECT_TRUE(titles.insert(unit.title).second) << unit.title;
        if (unit.companion) {
            EXPECT_TRUE(titles.insert(unit.companion).second) << unit.companion;
        }
    }
}

}  // namespace
