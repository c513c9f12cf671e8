// The "StyleEditor" window: Dear ImGui's style editor on the current style, with "Save", which
// writes the style's colours to the editor colour file. Depends on Dear ImGui and the colour file.
#pragma once

#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"

namespace BK::Editor {

class DockLayout;

class StyleEditor : public ImGuiWindows {
public:
    StyleEditor(bool open, const DockLayout& dock) : ImGuiWindows(open), dock_(dock) {}

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::StyleEditor.name; }
    // The colours to the colour file, and the reference copy to the current style.
    void Save();

private:
    const DockLayout& dock_;
};

}  // namespace BK::Editor
