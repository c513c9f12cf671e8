// The "PopUpWindow": the front popup of the editor's queue in a small centred window, answered
// by its buttons or by Return and Escape once it has been drawn. It stays on screen while a scene
// plays. Depends on Dear ImGui, the event bus and editor/core/PopUps.h.
#pragma once

#include "editor/core/ImGuiWindows.h"
#include "editor/core/PopUps.h"

namespace BK::Editor {

class PopUpWindow : public ImGuiWindows {
public:
    PopUpWindow(bool open, PopUpQueue& queue);
    ~PopUpWindow() override;

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return "PopUpWindow"; }
    void SetOpen(bool) override {}

    bool OnEscape();
    bool OnReturn();

private:
    PopUpQueue& queue_;
    bool notificationShown_ = false;
    bool confirmationShown_ = false;
};

}  // namespace BK::Editor
