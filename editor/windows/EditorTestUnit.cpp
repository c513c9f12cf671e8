// The widget test window.
#include "editor/windows/EditorTestUnit.h"

#include <imgui.h>

#include <string>

#include "editor/core/EditorWidgets.h"

namespace BK::Editor {

namespace {
// Each frame Update hands these values to the property widgets by pointer, so edits outlast the
// frame and are shared by all instances of the window. The constructor sizes the text to 256
// bytes, the length Update passes for its buffer; the two must stay equal.
std::string text;
int staffIndex = 0;
constexpr const char* Staff[] = {"Ada", "Brook", "Cyra", "Dmitri", "Elin", "Farid", "Gwen", "Hiro", "Ines", "Jonas"};
int intValue = 0;
float floats[4] = {};
double doubleValue = 0.0;
bool check = false;
}  // namespace

EditorTestUnit::EditorTestUnit(bool open) : ImGuiWindows(open) {
    text.resize(256);
}

void EditorTestUnit::Update(std::shared_ptr<BKCS::World>&) {
    using namespace EditorWidgets;
    ImGui::Begin(Windows::EditorTestUnit.title, &open, 0);
    Layout(EndRow);
    InputText("Text", text.data(), 256, ImGuiInputTextFlags_EnterReturnsTrue);
    // The 10 is the number of entries in Staff and must change with it.
    Combo("Staff", &staffIndex, Staff, 10);
    InputInt("Int", &intValue);
    DragInt("Int", &intValue, 1.0f, 0);
    InputFloat("Float", &floats[0]);
    DragFloat("Float", &floats[0], 1.0f, 0.0f, 0.0f);
    DragFloat2("Float", floats, 1.0f, 0.0f, 0.0f);
    DragFloat3("Float", floats, 1.0f, 0.0f, 0.0f);
    DragFloat4("Float", floats, 1.0f, 0.0f, 0.0f);
    InputDouble("Double", &doubleValue);
    Button("", "Button", EndRow);
    Checkbox("Checkbox", &check, EndRow);
    ImGui::End();
}

}  // namespace BK::Editor
