// The property widgets.
#include "editor/core/EditorWidgets.h"

#include <imgui_internal.h>

#include <string>

#include "core/EditorHooks.h"
#include "editor/core/Editor.h"
#include "editor/core/ItemRegistry.h"

namespace BK::Editor::EditorWidgets {

namespace {

// The label, the widget's place on the row and its identifier.
std::string BeginWidget(const std::string& label) {
    WidgetFrameValues& frame = WidgetFrame();
    // As Dear ImGui does, nothing from "##" on is shown: such a label only names the row.
    ImGui::TextUnformatted(label.data(), ImGui::FindRenderedTextEnd(label.data(), label.data() + label.size()));
    if (!label.empty())
        frame.column += 2;
    ImGui::SameLine(static_cast<float>(frame.column) * ColumnWidth + ColumnOffset(), -1.0f);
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

void Layout(int mode) {
    WidgetFrameValues& frame = WidgetFrame();
    if (mode == EndRow) {
        ImGui::Dummy(ImVec2(0.0f, 5.0f));
        frame.column = 0;
        ColumnOffset() = 0.0f;
    } else if (mode == NextColumn) {
        ++frame.column;
        ImGui::SameLine(static_cast<float>(frame.column) * ColumnWidth + ColumnOffset(), -1.0f);
    }
}

void SectionSeparator() {
    WidgetFrameValues& frame = WidgetFrame();
    ImGui::Dummy(ImVec2(0.0f, 5.0f));
    frame.column = 0;
    ColumnOffset() = 0.0f;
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
    const std::string id = BeginWidget(label);
    const bool result = ImGui::InputText(id.c_str(), buffer, static_cast<size_t>(size), flags);
    TrackTextFocus();
    return EndWidget(label, result, true, EndRow);
}

bool Combo(const std::string& label, int* current, const char* const items[], int count) {
    const std::string id = BeginWidget(label);
    const bool result = ImGui::Combo(id.c_str(), current, items, count, -1);
    return EndWidget(label, result, false, EndRow);
}

bool InputInt(const std::string& label, int* value) {
    const std::string id = BeginWidget(label);
    const bool result = ImGui::InputInt(id.c_str(), value, 1, 100, 0);
    return EndWidget(label, result, true, EndRow);
}

bool InputFloat(const std::string& label, float* value) {
    const std::string id = BeginWidget(label);
    const bool result = ImGui::InputFloat(id.c_str(), value, 0.0f, 0.0f, "%.3f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool InputDouble(const std::string& label, double* value) {
    const std::string id = BeginWidget(label);
    const bool result = ImGui::InputDouble(id.c_str(), value, 0.0, 0.0, "%.6f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool Button(const std::string& label, const std::string& text, int mode) {
    const std::string id = BeginWidget(label);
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
    const std::string id = BeginWidget(label);
    const bool result = ImGui::Checkbox(id.c_str(), value);
    return EndWidget(label, result, false, mode);
}

bool DragFloat(const std::string& label, float* value, float speed, float minimum, float maximum) {
    const std::string id = BeginWidget(label);
    const bool result = ImGui::DragFloat(id.c_str(), value, speed, minimum, maximum, "%.3f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool DragFloat2(const std::string& label, float value[2], float speed, float minimum, float maximum) {
    const std::string id = BeginWidget(label);
    const bool result = ImGui::DragFloat2(id.c_str(), value, speed, minimum, maximum, "%.3f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool DragFloat3(const std::string& label, float value[3], float speed, float minimum, float maximum) {
    const std::string id = BeginWidget(label);
    const bool result = ImGui::DragFloat3(id.c_str(), value, speed, minimum, maximum, "%.3f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool DragFloat4(const std::string& label, float value[4], float speed, float minimum, float maximum) {
    const std::string id = BeginWidget(label);
    const bool result = ImGui::DragFloat4(id.c_str(), value, speed, minimum, maximum, "%.3f", 0);
    return EndWidget(label, result, true, EndRow);
}

bool ColorEdit4(const std::string& label, float colour[4]) {
    const std::string id = BeginWidget(label);
    const bool result = ImGui::ColorEdit4(id.c_str(), colour, 0);
    return EndWidget(label, result, true, EndRow);
}

bool BeginCombo(const std::string& label, const std::string& preview, int mode) {
    const std::string id = BeginWidget(label);
    const bool result = ImGui::BeginCombo(id.c_str(), preview.c_str(), 0);
    ItemRegistry::Record(label);
    TrackCommittedEdit();
    Layout(mode);
    return result;
}

bool DragInt(const std::string& label, int* value, float speed, int maximum) {
    const std::string id = BeginWidget(label);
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
    const std::string id = BeginWidget("");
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
    const std::string id = BeginWidget(label);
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
