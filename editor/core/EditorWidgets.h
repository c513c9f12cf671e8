// The labelled property widgets: a label, then the Dear ImGui widget at column × 75 + offset
// pixels (or right after the label, or the item before, where that reaches further), with the
// identifier "##" and the frame's widget count. Fields are no wider than their line has room for;
// a widget that would still end beyond its window moves left, or wraps to the next line. Text
// fields take the keyboard from the editor's shortcuts while they are focused; a finished edit (a
// drag released, a field left after a change, a button clicked) marks the frame for one undo
// snapshot. The per-frame values are core/EditorHooks.h's WidgetFrame, which the engine frame
// resets. Depends on Dear ImGui.
#pragma once

#include <imgui.h>

#include <string>

namespace BK::Editor {
class Inspector;
}

namespace BK::Editor::EditorWidgets {

// Called with the delivered payload of a drop field and the field's user data.
using DropHandler = void (*)(Inspector* inspector, const ImGuiPayload* payload, void* userData);

enum LayoutMode { None = 0, EndRow = 1, NextColumn = 2 };

// Pixels between two columns of a row.
constexpr float ColumnWidth = 75.0f;

// Added to every column position; panels move the following widgets of a row with it.
float& ColumnOffset();
// The width still free on the current line of the current window.
float AvailableWidth();
// An edit reported since the last deactivation of a tracked item.
bool& EditPending();
// The Dear ImGui id of the next widget drawn in the current window.
ImGuiID NextWidgetId();

void Layout(int mode);
// The first steps of a labelled field of adjustable width, for fields their caller draws: the
// label, the field's place on the row (its column, or after the label when that is wider) and
// the next item's width (Dear ImGui's, but no wider than the room left on the line). Returns the
// field's identifier.
std::string BeginField(const std::string& label);
void SectionSeparator();
void TrackCommittedEdit();
bool TrackTextFocus();

bool InputText(const std::string& label, char* buffer, int size, ImGuiInputTextFlags flags);
bool Combo(const std::string& label, int* current, const char* const items[], int count);
bool InputInt(const std::string& label, int* value);
bool InputFloat(const std::string& label, float* value);
bool InputDouble(const std::string& label, double* value);
bool Button(const std::string& label, const std::string& text, int mode);
bool Selectable(const std::string& label, bool selected, float width, float height, int mode);
bool Checkbox(const std::string& label, bool* value, int mode);
bool DragFloat(const std::string& label, float* value, float speed, float minimum, float maximum);
bool DragFloat2(const std::string& label, float value[2], float speed, float minimum, float maximum);
bool DragFloat3(const std::string& label, float value[3], float speed, float minimum, float maximum);
bool DragFloat4(const std::string& label, float value[4], float speed, float minimum, float maximum);
bool ColorEdit4(const std::string& label, float colour[4]);
bool BeginCombo(const std::string& label, const std::string& preview, int mode);
bool DragInt(const std::string& label, int* value, float speed, int maximum);

// Drop fields: property widgets that are also drag-and-drop targets for one payload type; a null
// inspector turns the target off. A selectable without a label (the caller draws the row's
// title), true when clicked; recorded for the item registry under `recordAs` (or its text).
bool SelectableDrop(const std::string& text, bool* selected, ImVec2 size, DropHandler handler, Inspector* inspector,
                    const char* payloadType, void* userData, const std::string& recordAs = {});
// A labelled text field committed by Enter; true in the frame the field is left.
bool InputTextDrop(const std::string& label, char* buffer, int size, Inspector* inspector, const char* payloadType,
                   DropHandler handler, void* userData);

}  // namespace BK::Editor::EditorWidgets
