// The "EditorTestUnit" window: one of each property widget on throw-away values, to try their
// layout, identifiers, key capture and undo commits by hand. Depends on the property widgets.
#pragma once

#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"

namespace BK::Editor {

class EditorTestUnit : public ImGuiWindows {
public:
    explicit EditorTestUnit(bool open);

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::EditorTestUnit.name; }
};

}  // namespace BK::Editor
