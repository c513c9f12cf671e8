// The style editor window.
#include "editor/windows/StyleEditor.h"

#include <imgui.h>

#include <optional>

#include "editor/core/ColourFile.h"
#include "editor/core/DockLayout.h"
#include "editor/core/ItemRegistry.h"

namespace BK::Editor {

namespace {
// One reference copy for the whole run, taken when the window is first drawn.
std::optional<ImGuiStyle>& Reference() {
    static std::optional<ImGuiStyle> reference;
    return reference;
}
}  // namespace

void StyleEditor::Save() {
    Reference() = ImGui::GetStyle();
    WriteColourFile(ColourFileName, CurrentColours(ImGui::GetStyle(), dock_));
}

void StyleEditor::Update(std::shared_ptr<BKCS::World>&) {
    ImGui::Begin(Windows::StyleEditor.title, &open);
    if (!Reference())
        Reference() = ImGui::GetStyle();
    if (ImGui::Button("Save"))
        Save();
    ItemRegistry::Record("Save");
    // The library's own editor, comparing against our reference copy.
    ImGui::ShowStyleEditor(&*Reference());
    ImGui::End();
}

}  // namespace BK::Editor
