// The "GlobalVarWindow": the game's global variables (name, type and value texts of the
// global-variable manager) edited in place, a typed editor for each value, "Add" for a new
// variable of the chosen type and "Save", which writes "GlobalVariableFile.txt" at once.
// Depends on Dear ImGui, the engine context (for the manager) and the manager's file format.
#pragma once

#include <cstdint>

#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"

namespace BK::Manager {
class GlobalVariableManager;
}

namespace BK::Editor {

class Editor;

class GlobalVarWindow : public ImGuiWindows {
public:
    GlobalVarWindow(bool open, Editor& editor);

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::GlobalVarWindow.name; }

    // The type the "Add" button gives a new variable (an index of GlobalVariableTypeNames).
    static int32_t& NewVariableType();

    // The size the window opens with the first time (no stored size).
    static constexpr float FirstWidth = 420.0f;
    static constexpr float FirstHeight = 360.0f;

private:
    void DrawEntry(Manager::GlobalVariableManager& manager, std::size_t index);
    std::string NextId() { return "##" + std::to_string(fieldCounter_++); }

    Editor& editor_;
    uint32_t fieldCounter_ = 0;
};

}  // namespace BK::Editor
