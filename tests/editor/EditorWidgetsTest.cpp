// The property widgets through the widget test window on the null GUI back end: identifiers from
// the frame's widget count, label and column positions, one undo commit per released drag,
// finished text edit or button click (none for combos and checkboxes), and the key capture of
// text fields that keeps F, Ctrl+D and Delete away from the selection.
#include <imgui_internal.h>

#include <functional>
#include <vector>

#include "EditorGuiFixture.h"
#include "core/EventBus.h"
#include "editor/core/EditorWidgets.h"
#include "events/EditorEvents.h"
#include "events/KeyEvents.h"

namespace {

using EditorTest::Counter;
using EditorTest::EditorGui;

class Widgets : public EditorGui {
protected:
    void SetUp() override {
        EditorGui::SetUp();
        // The frame's widget count starts in the test window: no other window draws widgets.
        for (auto& window : editor->windows)
            window->open = window->GetName() == "EditorTestUnit";
        Frame();  // the window exists from its first frame on
        ImGui::SetWindowPos("EditorTestUnit", ImVec2(400.0f, 100.0f));
        ImGui::SetWindowSize("EditorTestUnit", ImVec2(600.0f, 500.0f));
        ImGui::SetWindowFocus("EditorTestUnit");  // in front of the docked windows it overlaps
        Frame(2);
    }
    std::vector<const BK::Editor::DrawnItem*> All(const std::string& label) {
        std::vector<const BK::Editor::DrawnItem*> found;
        for (const auto& item : BK::Editor::ItemRegistry::Items())
            if (item.window == "EditorTestUnit" && item.label == label)
                found.push_back(&item);
        return found;
    }
    // Press on a point, move by dx over a few frames, release.
    void Drag(ImVec2 from, float dx) {
        IO().MousePos = from;
        Frame();
        IO().MouseDown[0] = true;
        Frame();
        for (int i = 1; i <= 4; ++i) {
            IO().MousePos = ImVec2(from.x + dx * static_cast<float>(i) / 4.0f, from.y);
            Frame();
        }
        IO().MouseDown[0] = false;
        Frame();
    }
};

TEST_F(Widgets, IdentifiersCountTheFramesWidgetsAndInputsStandInTheirColumn) {
    const ImGuiWindow* window = ImGui::FindWindowByName("EditorTestUnit");
    const auto& text = Item("EditorTestUnit", "Text");
    EXPECT_EQ(text.id, ImHashStr("##0", 0, window->ID)) << "the frame's first widget";
    EXPECT_EQ(Item("EditorTestUnit", "Staff").id, ImHashStr("##1", 0, window->ID));
    EXPECT_EQ(All("Checkbox").front()->id, ImHashStr("##11", 0, window->ID));
    EXPECT_FLOAT_EQ(text.min.x, window->Pos.x + 150.0f) << "column 2 of 75 pixels";
}

TEST_F(Widgets, ADragOverManyFramesCommitsOnceWhenReleased) {
    const auto floats = All("Float");
    ASSERT_EQ(floats.size(), 5u);
    const int before = snapshots;
    Drag(Centre(*floats[1]), 40.0f);
    EXPECT_EQ(snapshots - before, 1);
    Frame(3);
    EXPECT_EQ(snapshots - before, 1) << "no commit in the frames after";
    Drag(Centre(*floats[1]), 0.0f);
    EXPECT_EQ(snapshots - before, 1) << "a press without a change commits nothing";
}

TEST_F(Widgets, ButtonsCommitCombosAndCheckboxesDoNot) {
    int before = snapshots;
    Click("EditorTestUnit", "Checkbox");
    EXPECT_EQ(snapshots, before);
    Click("EditorTestUnit", "Button");
    EXPECT_EQ(snapshots, before + 1) << "a button commits even when it changes nothing";
    before = snapshots;
    Click("EditorTestUnit", "Staff");
    Frame();
    EXPECT_EQ(snapshots, before);
}

TEST_F(Widgets, ATextFieldTakesTheKeysFromTheEditingShortcutsUntilItIsLeft) {
    const Entity entity = world->CreateEntity();
    editor->selectedEntity = entity;
    Click("EditorTestUnit", "Text");
    EXPECT_TRUE(editor->keyCapture);
    IO().AddInputCharacter('F');
    Frame();
    Counter<FocusOnEntity> focus;
    FTriggered f;
    EventBus::Publish(f);
    _DELETETriggered del;
    EventBus::Publish(del);
    EXPECT_EQ(focus.count, 0);
    EXPECT_EQ(editor->selectedEntity, entity) << "Delete typed into the field leaves the entity";
    EXPECT_TRUE(world->DestructionQueue().empty());
    // Any active text field holds the keys, not only the widgets' capture flag.
    editor->keyCapture = false;
    EventBus::Publish(f);
    EXPECT_EQ(focus.count, 0);
    editor->keyCapture = true;

    const int before = snapshots;
    ClickAt(ImVec2(420.0f, 560.0f));  // elsewhere in the window: the field is left
    EXPECT_FALSE(editor->keyCapture);
    EXPECT_EQ(snapshots, before + 1) << "the finished text edit commits once";
    EventBus::Publish(f);
    EXPECT_EQ(focus.count, 1);
}

TEST_F(Widgets, LayoutModesPlaceTheNextWidgetAfterTheColumn) {
    // A button with NextColumn from a fresh row: label, button at 150, the next label at 225.
    Frame();
    ImGui::NewFrame();
    ImGui::SetNextWindowSize(ImVec2(600.0f, 300.0f));
    ImGui::Begin("Layout probe");
    const float left = ImGui::GetWindowPos().x;
    BK::Editor::EditorWidgets::Button("Label", "Press", BK::Editor::EditorWidgets::NextColumn);
    const float buttonX = ImGui::GetItemRectMin().x;
    EXPECT_EQ(BK::Editor::WidgetFrame().column, 3);
    bool flag = false;
    BK::Editor::EditorWidgets::Checkbox("Next", &flag, BK::Editor::EditorWidgets::EndRow);
    ImGui::End();
    ImGui::EndFrame();
    EXPECT_FLOAT_EQ(buttonX - left, 150.0f);
    EXPECT_EQ(BK::Editor::WidgetFrame().column, 0) << "EndRow starts a fresh row";
}

// Labels take their measured width: a widget stands at its column unless its label, or the item
// before it on the row, reaches further; a row too wide for its window moves its widgets left as
// far as the row allows, and wraps what still does not fit; adjustable fields end at the edge.
TEST_F(Widgets, LabelsTakeTheirMeasuredWidthAndRowsFitTheirWindow) {
    namespace Widgets = BK::Editor::EditorWidgets;
    Frame();
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float padding = ImGui::GetStyle().WindowPadding.x;
    auto textWidth = [](const char* text) { return ImGui::CalcTextSize(text).x; };
    struct Placed {
        float x, y, right;
    };
    // Draws `draw` in a window of that width and gives the rectangles of the items it records.
    auto place = [&](float width, const std::function<void()>& draw) {
        ImGui::NewFrame();
        BK::Editor::ItemRegistry::Clear();
        ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
        ImGui::SetNextWindowSize(ImVec2(width, 300.0f));
        ImGui::Begin("Fit probe", nullptr, ImGuiWindowFlags_NoScrollbar);
        draw();
        ImGui::End();
        ImGui::EndFrame();
        std::vector<Placed> placed;
        for (const auto& item : BK::Editor::ItemRegistry::Items())
            placed.push_back({item.min.x, item.min.y, item.max.x});
        return placed;
    };
    float value = 0.0f;
    bool flag = false;

    // The tag row: "Current Tag: " is wider than a column, so the tag follows it, and the button the tag.
    auto row = place(600.0f, [&] {
        ImGui::TextUnformatted("Current Tag: ");
        Widgets::Layout(Widgets::NextColumn);
        ImGui::TextUnformatted("Untagged");
        BK::Editor::ItemRegistry::Record("Untagged");
        Widgets::Layout(Widgets::NextColumn);
        Widgets::Button("", "Set Tag", Widgets::EndRow);
    });
    ASSERT_EQ(row.size(), 2u);
    EXPECT_FLOAT_EQ(row[0].x, padding + textWidth("Current Tag: ") + spacing);
    EXPECT_FLOAT_EQ(row[1].x, row[0].right + spacing);

    // A label wider than two columns pushes its field; a short one does not.
    row = place(600.0f, [&] {
        Widgets::DragFloat("mouseMoveSensitivity", &value, 1.0f, 0.0f, 0.0f);
        Widgets::DragFloat("FOV", &value, 1.0f, 0.0f, 0.0f);
    });
    ASSERT_EQ(row.size(), 2u);
    EXPECT_FLOAT_EQ(row[0].x, padding + textWidth("mouseMoveSensitivity") + spacing);
    EXPECT_FLOAT_EQ(row[1].x, 150.0f);

    // In narrow windows: the field ends at the content edge; three buttons after a label keep
    // their columns while they fit and the last goes to the next line under the first.
    row = place(310.0f, [&] {
        float vector[3] = {};
        Widgets::DragFloat3("Position", vector, 1.0f, 0.0f, 0.0f);
        ImGui::TextUnformatted("Gizmo Operations:");
        Widgets::Layout(Widgets::NextColumn);
        Widgets::ColumnOffset() += 75.0f;
        Widgets::Button("", "Translate", Widgets::NextColumn);
        Widgets::Button("", "Rotate", Widgets::NextColumn);
        Widgets::Button("", "Scale", Widgets::EndRow);
    });
    ASSERT_EQ(row.size(), 4u);
    EXPECT_FLOAT_EQ(row[0].x, 150.0f);
    EXPECT_FLOAT_EQ(row[0].right, 310.0f - padding) << "the field ends at the edge";
    EXPECT_FLOAT_EQ(row[1].x, 150.0f) << "Translate";
    EXPECT_FLOAT_EQ(row[2].x, row[1].right + spacing) << "Rotate after Translate, which is wider than a column";
    EXPECT_FLOAT_EQ(row[3].x, 150.0f) << "Scale wraps under Translate";
    EXPECT_GT(row[3].y, row[2].y);

    // A button moves left to fit; a labelled widget with no room left on the row starts a new one.
    row = place(200.0f, [&] {
        Widgets::Button("Refresh Assets", "Refresh", Widgets::NextColumn);
        Widgets::Checkbox("Show Images", &flag, Widgets::EndRow);
    });
    ASSERT_EQ(row.size(), 2u);
    EXPECT_FLOAT_EQ(row[0].right, 200.0f - padding) << "Refresh moves left to fit";
    EXPECT_GT(row[0].x, padding + textWidth("Refresh Assets"));
    EXPECT_FLOAT_EQ(row[1].x, 150.0f) << "Show Images starts a row of its own";
    EXPECT_GT(row[1].y, row[0].y);
}

}  // namespace
