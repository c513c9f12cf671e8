// The property widgets.
#include "editor/core/EditorWidgets.h"

#include <imgui_internal.h>

#include <algorithm>
#include <string>

#include "core/EditorHooks.h"
#include "editor/core/Editor.h"
#include "editor/core/ItemRegistry.h"

namespace BK::Editor::EditorWidgets {

namespace {

// Where the first widget of the current row went (window-local x), for widgets that wrap.
struct RowStart {
    const ImGuiWindow* window = nullptr;
    int frame = -1;
    float x = 0.0f;
};
RowStart& CurrentRow() {
    static RowStart row;
    return row;
}
void EndRowStart() {
    CurrentRow() = {};
}
bool RowStarted() {
    const RowStart& row = CurrentRow();
    return row.window == ImGui::GetCurrentWindowRead() && row.frame == ImGui::GetFrameCount();
}

// Window-local x of the edges of the item drawn last.
float LastItemStart() {
    return ImGui::GetItemRectMin().x - ImGui::GetWindowPos().x + ImGui::GetScrollX();
}
float LastItemEnd() {
    return ImGui::GetItemRectMax().x - ImGui::GetWindowPos().x + ImGui::GetScrollX();
}

// The least width a field of adjustable width keeps.
float MinFieldWidth() {
    return 3.0f * ImGui::GetFontSize();
}

// The label, the widget's place on the row and its identifier. Labels take their measured width:
// a widget goes to its column, or right after its label (or the item before it on the row) when
// that reaches further. A widget `width` wide (its fixed width, or the least an adjustable one
// keeps) that would end beyond the window moves left as far as the row allows; a label that
// leaves its widget no room starts a new row, and a widget without a label that still does not
// fit goes to the next line, under the row's first widget.
std::string BeginWidget(const std::string& label, float width) {
    WidgetFrameValues& frame = WidgetFrame();
    const ImGuiStyle& style = ImGui::GetStyle();
    const float edge = ImGui::GetContentRegionMax().x;
    // As Dear ImGui does, nothing from "##" on is shown: such a label only names the row.
    const char* shownEnd = ImGui::FindRenderedTextEnd(label.data(), label.data() + label.size());
    const bool shown = shownEnd != label.data();
    if (shown && frame.column > 0) {
        const float labelEnd = ImGui::GetCursorPosX() + ImGui::CalcTextSize(label.data(), shownEnd).x;
        const float column = static_cast<float>(frame.column + 2) * ColumnWidth + ColumnOffset();
        if (std::max(column, labelEnd + style.ItemSpacing.x) + width > edge) {
            ImGui::NewLine();
            frame.column = 0;
            ColumnOffset() = 0.0f;
            EndRowStart();
        }
    }
    ImGui::TextUnformatted(label.data(), shownEnd);
    if (!label.empty())
        frame.column += 2;
    const float column = static_cast<float>(frame.column) * ColumnWidth + ColumnOffset();
    if (!shown && column <= 0.0f) {
        ImGui::SameLine(0.0f, -1.0f);  // right after the empty label, with the default spacing
    } else {
        // An empty label stands where the row's last placement left the cursor.
        const float free = shown ? LastItemEnd() + style.ItemSpacing.x : LastItemStart();
        const float x = std::max(free, std::min(std::max(column, free), edge - width));
        if (!shown && x + width > edge && RowStarted() && x > CurrentRow().x) {
            // Already on the next line (the empty label ended its line): under the row's first widget.
            ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), std::min(CurrentRow().x, edge - width)));
        } else {
            ImGui::SameLine(x, -1.0f);
        }
    }
    if (shown)
        ItemRegistry::LabelNextItem();
    if (!RowStarted())
        CurrentRow() = {ImGui::GetCurrentWindowRead(), ImGui::GetFrameCount(), ImGui::GetCursorPosX()};
    return "##" + std::to_string(frame.widgetId++);
}

// The common tail: tracking, registry and layout.
bool EndWidget(const std::string& label, bool result, bool tracked, int mode) {
    ItemRegistry::Record(label);
    if (tracked)
        TrackCommittedEdit();
    Layout(mode);
    return result;
}

}  // namespace

std::string BeginField(const std::string& label) {
    std::string id = BeginWidget(label, MinFieldWidth());
    ImGui::SetNextItemWidth(std::max(1.0f, std::min(ImGui::CalcItemWidth(), ImGui::GetContentRegionAvail().x)));
    return id;
}

float& ColumnOffset() {
    static float offset = 0.0f;
    return offset;
}

float AvailableWidth() {
    return ImGui::GetContentRegionAvail().x;
}

bool& EditPending() {
    static bool pending = false;
    return pending;
}

ImGuiID NextWidgetId() {
    return ImGui::GetID(("##" + std::to_string(WidgetFrame().widgetId)).c_str());
}

void Layout(int mode) {
    WidgetFrameValues& frame = WidgetFrame();
    if (mode == EndRow) {
        ImGui::Dummy(ImVec2(0.0f, 5.0f));
        frame.column = 0;
        ColumnOffset() = 0.0f;
        EndRowStart();
    } else if (mode == NextColumn) {
        ++frame.column;
        // At the column, or after the item before when that reaches further.
        const float column = static_cast<float>(frame.column) * ColumnWidth + ColumnOffset();
        ImGui::SameLine(std::max(column, LastItemEnd() + ImGui::GetStyle().ItemSpacing.x), -1.0f);
        ItemRegistry::LabelNextItem();
    }
}

void SectionSeparator() {
    WidgetFrameValues& frame = WidgetFrame();
    ImGui::Dummy(ImVec2(0.0f, 5.0f));
    frame.column = 0;
    ColumnOffset() = 0.0f;
    EndRowStart();
    ImGui::Separator();
    ImGui::Dummy(ImVec2(0.0f, 5.0f));
    frame.column = 0;
    ColumnOffset() = 0.0f;
}

void TrackCommittedEdit() {
    if (ImGui::IsItemEdited())
        EditPending() = true;
    if (ImGui::IsItemDeactivated()) {
        if (EditPending())
            WidgetFrame().committedEdit = true;
        EditPending() = false;
    }
}

bool TrackTextFocus() {
    Editor* editor = Editor::Current();
    if (!editor)
        return false;
    if (ImGui::IsItemActivated()) {
        editor->keyCapture = true;
        editor->itemActivated = true;
    }
    // A field left in the frame in which another one gained focus keeps the capture.
    if (ImGui::IsItemDeactivated() && !editor->itemActivated) {
        editor->keyCapture = false;
        editor->itemActivated = false;
        return true;
    }
    return false;
}

bool InputText(const std::string& label, char* buffer, int size, ImGuiInputTextFlags flags) {
    const std::string id = BeginField(label);
    const bool result = ImGui::InputText(id.c_str(), buffer, static_cast<size_t>(size), flags);
    TrackTextFocus();
    return EndWidget(label, result, true, EndRow);
}

bool Combo(const std::string& label, int* current, const char* const items[], int count) {
    const std::string id = BeginField(label);
    const bool result = ImGui::Combo(id.c_str(), current, items, count, -1);
    return EndWidget(label, result, false, EndRow);
}

bool InputInt(const std::string& label, int* value) {
    const std::string id = BeginField(label);
    const bool result = ImGui::InputInt(id.c_str(), value, 1, 100, 0);
    return EndWidget(label, result, true, EndRow);
}

bool InputFloat(const std::string& label, float* value) {
    const std::string id = BeginField(label);
    const bool result = ImGui::InputFloat(id.c_str(), value, 0.0f, 0.0f, "%.3f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool InputDouble(const std::string& label, double* value) {
    const std::string id = BeginField(label);
    const bool result = ImGui::InputDouble(id.c_str(), value, 0.0, 0.0, "%.6f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool Button(const std::string& label, const std::string& text, int mode) {
    const std::string id = BeginWidget(
        label, ImGui::CalcTextSize(text.c_str(), nullptr, true).x + ImGui::GetStyle().FramePadding.x * 2.0f);
    const bool pressed = ImGui::Button((text + id).c_str(), ImVec2(0.0f, 0.0f));
    if (pressed)
        WidgetFrame().committedEdit = true;
    return EndWidget(label.empty() ? text : label, pressed, false, mode);
}

bool Selectable(const std::string& label, bool selected, float width, float height, int mode) {
    const std::string id = "##" + std::to_string(WidgetFrame().widgetId++);
    const bool result = ImGui::Selectable((label + id).c_str(), selected, 0, ImVec2(width, height));
    return EndWidget(label, result, false, mode);
}

bool Checkbox(const std::string& label, bool* value, int mode) {
    const std::string id = BeginWidget(label, ImGui::GetFrameHeight());
    const bool result = ImGui::Checkbox(id.c_str(), value);
    return EndWidget(label, result, false, mode);
}

bool DragFloat(const std::string& label, float* value, float speed, float minimum, float maximum) {
    const std::string id = BeginField(label);
    const bool result = ImGui::DragFloat(id.c_str(), value, speed, minimum, maximum, "%.3f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool DragFloat2(const std::string& label, float value[2], float speed, float minimum, float maximum) {
    const std::string id = BeginField(label);
    const bool result = ImGui::DragFloat2(id.c_str(), value, speed, minimum, maximum, "%.3f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool DragFloat3(const std::string& label, float value[3], float speed, float minimum, float maximum) {
    const std::string id = BeginField(label);
    const bool result = ImGui::DragFloat3(id.c_str(), value, speed, minimum, maximum, "%.3f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool DragFloat4(const std::string& label, float value[4], float speed, float minimum, float maximum) {
    const std::string id = BeginField(label);
    const bool result = ImGui::DragFloat4(id.c_str(), value, speed, minimum, maximum, "%.3f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool ColorEdit4(const std::string& label, float colour[4]) {
    const std::string id = BeginField(label);
    const bool result = ImGui::ColorEdit4(id.c_str(), colour, 0);
    return EndWidget(label, result, true, EndRow);
}

bool BeginCombo(const std::string& label, const std::string& preview, int mode) {
    const std::string id = BeginField(label);
    const bool result = ImGui::BeginCombo(id.c_str(), preview.c_str(), 0);
    ItemRegistry::Record(label);
    TrackCommittedEdit();
    Layout(mode);
    return result;
}

bool DragInt(const std::string& label, int* value, float speed, int maximum) {
    const std::string id = BeginField(label);
    const bool result = ImGui::DragInt(id.c_str(), value, speed, 0, maximum, "%d", 0);
    return EndWidget(label, result, true, EndRow);
}

namespace {

void AcceptDrop(Inspector* inspector, const char* payloadType, DropHandler handler, void* userData) {
    if (!inspector || !ImGui::BeginDragDropTarget())
        return;
    if (const ImGuiPayload* payload = ImGui::AcceptDragDropPayload(payloadType, 0); payload && handler)
        handler(inspector, payload, userData);
    ImGui::EndDragDropTarget();
}

}  // namespace

bool SelectableDrop(const std::string& text, bool* selected, ImVec2 size, DropHandler handler, Inspector* inspector,
                    const char* payloadType, void* userData, const std::string& recordAs) {
    const std::string id = BeginWidget("", 0.0f);
    bool clicked = ImGui::Selectable((text + id).c_str(), *selected, 0, size);
    if (clicked)
        *selected = !*selected;
    ItemRegistry::Record(recordAs.empty() ? text : recordAs);
    AcceptDrop(inspector, payloadType, handler, userData);
    TrackCommittedEdit();
    Layout(EndRow);
    return clicked;
}

bool InputTextDrop(const std::string& label, char* buffer, int size, Inspector* inspector, const char* payloadType,
                   DropHandler handler, void* userData) {
    const std::string id = BeginField(label);
    WidgetFrame().textEntered = ImGui::InputTextEx(id.c_str(), nullptr, buffer, size, ImVec2(0.0f, 0.0f),
                                                   ImGuiInputTextFlags_EnterReturnsTrue, nullptr, nullptr);
    const bool left = TrackTextFocus();
    ItemRegistry::Record(label);
    AcceptDrop(inspector, payloadType, handler, userData);
    TrackCommittedEdit();
    Layout(EndRow);
    return left;
}

}  // namespace BK::Editor::EditorWidgets
