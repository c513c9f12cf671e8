// The global-variable window.
#include "editor/windows/GlobalVarWindow.h"

#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "editor/core/Editor.h"
#include "editor/core/ItemRegistry.h"
#include "engine/GameWindow.h"
#include "managers/GlobalVariableManager.h"
#include "platform/Log.h"

namespace BK::Editor {

namespace {

using Manager::GlobalVariableTypeNames;
constexpr const char* BoolNames[] = {"false", "true"};
constexpr int TypeCount = static_cast<int>(GlobalVariableTypeNames.size());

// A row's label, then its fields from the same x on every row: right after the widest label.
void RowLabel(const char* text) {
    ImGui::TextUnformatted(text);
    const float widest = std::max(
        {ImGui::CalcTextSize("Variable").x, ImGui::CalcTextSize("DataType").x, ImGui::CalcTextSize("Value   ").x});
    ImGui::SameLine(ImGui::GetStyle().WindowPadding.x + widest + ImGui::GetStyle().ItemSpacing.x, -1.0f);
    ItemRegistry::LabelNextItem();
}

// The next field's width: the room left on the line, shared by `parts` fields.
void ShareLine(int parts) {
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    const float room = ImGui::GetContentRegionAvail().x - spacing * static_cast<float>(parts - 1);
    ImGui::SetNextItemWidth(std::max(1.0f, room / static_cast<float>(parts)));
}

// A text edited in a 256-byte room (at most 255 characters); true when it changed.
bool EditText(const std::string& id, std::string& text) {
    std::array<char, 256> buffer{};
    text.copy(buffer.data(), buffer.size() - 1);
    if (!ImGui::InputText(id.c_str(), buffer.data(), buffer.size(), 0))
        return false;
    text.assign(buffer.data(), strnlen(buffer.data(), buffer.size()));
    return true;
}

// Leading decimal digits as strtol reads them; anything else (or out of range) gives 0.
int32_t ReadInt(const std::string& text) {
    const long value = std::strtol(text.c_str(), nullptr, 10);
    return value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
}

}  // namespace

int32_t& GlobalVarWindow::NewVariableType() {
    static int32_t type = 0;
    return type;
}

GlobalVarWindow::GlobalVarWindow(bool open, Editor& editor) : ImGuiWindows(open), editor_(editor) {}

void GlobalVarWindow::Update(std::shared_ptr<BKCS::World>&) {
    // Wide enough for a row's label, a value's editor and its text; a size the dock layout has set
    // for this frame stays.
    if (!(ImGui::GetCurrentContext()->NextWindowData.Flags & ImGuiNextWindowDataFlags_HasSize))
        ImGui::SetNextWindowSize(ImVec2(FirstWidth, FirstHeight), ImGuiCond_FirstUseEver);
    ImGui::Begin(Windows::GlobalVarWindow.title, &open, 0);
    fieldCounter_ = 0;
    const auto& pointer = Engine::GameWindow::Instance()->globalVariableManager;
    if (!pointer) {
        ImGui::End();
        return;
    }
    Manager::GlobalVariableManager& manager = *pointer;
    manager.typeIndices.resize(manager.variables.size(), 0);

    ImGui::Combo("DataType##", &NewVariableType(), GlobalVariableTypeNames.data(), TypeCount, -1);
    ItemRegistry::Record("DataType");
    if (ImGui::Button("Add")) {
        const int32_t type = std::clamp(NewVariableType(), 0, TypeCount - 1);
        manager.variables.push_back({"Variable", GlobalVariableTypeNames[type], "0"});
        manager.typeIndices.push_back(type);
    }
    ItemRegistry::Record("Add");
    for (std::size_t i = 0; i < manager.variables.size(); ++i) {
        ImGui::Dummy(ImVec2(0.0f, 10.0f));
        DrawEntry(manager, i);
    }
    ImGui::Dummy(ImVec2(0.0f, 10.0f));
    if (ImGui::Button("Save") && !manager.Save())
        editor_.PushPopUpNotification(
            "The global variables were not saved whole: names and values need "
            "text without spaces.");
    ItemRegistry::Record("Save");
    ImGui::End();
}

void GlobalVarWindow::DrawEntry(Manager::GlobalVariableManager& manager, std::size_t index) {
    Manager::GlobalVariable& variable = manager.variables[index];
    int32_t& type = manager.typeIndices[index];
    type = -1;
    for (int t = 0; t < TypeCount; ++t) {
        if (variable.type == GlobalVariableTypeNames[t])
            type = t;
    }
    const std::string row = std::to_string(index);
    RowLabel("Variable");
    ShareLine(1);
    EditText(NextId(), variable.name);
    ItemRegistry::Record("Name " + row);
    if (type < 0) {
        // Drawn with its raw texts only; the program goes on.
        Platform::Log(Platform::LogLevel::Error, "Invalid type\n");
        ImGui::Text("DataType %s", variable.type.c_str());
        RowLabel("Value   ");
        ShareLine(1);
        EditText(NextId(), variable.value);
        ItemRegistry::Record("Raw " + row);
        return;
    }
    const int32_t remembered = type;
    RowLabel("DataType");
    ShareLine(1);
    ImGui::Combo(NextId().c_str(), &type, GlobalVariableTypeNames.data(), TypeCount, -1);
    ItemRegistry::Record("Type " + row);

    // The typed editor and the raw text share the row; a string has the text alone.
    RowLabel("Value   ");
    const int parts = type == 2 ? 1 : 2;
    if (type == 0) {
        int32_t number = ReadInt(variable.value);
        ShareLine(parts);
        ImGui::DragScalar(NextId().c_str(), ImGuiDataType_S32, &number, 1.0f, nullptr, nullptr, "%d", 0);
        ItemRegistry::Record("Value " + row);
        variable.value = std::to_string(number);
    } else if (type == 1) {
        float number = std::strtof(variable.value.c_str(), nullptr);
        ShareLine(parts);
        ImGui::DragScalar(NextId().c_str(), ImGuiDataType_Float, &number, 1.0f, nullptr, nullptr, "%.3f", 0);
        ItemRegistry::Record("Value " + row);
        char text[64];
        std::snprintf(text, sizeof(text), "%f", number);
        variable.value = text;
    } else if (type == 3) {
        int32_t choice = ReadInt(variable.value) != 0 ? 1 : 0;
        ShareLine(parts);
        ImGui::Combo(NextId().c_str(), &choice, BoolNames, 2, -1);
        ItemRegistry::Record("Value " + row);
        variable.value = std::to_string(choice);
    }
    if (type != 2)
        ImGui::SameLine(0.0f, -1.0f);
    ShareLine(1);
    EditText(NextId(), variable.value);
    ItemRegistry::Record("Raw " + row);
    if (type != remembered)
        variable.type = GlobalVariableTypeNames[type];
}

}  // namespace BK::Editor
