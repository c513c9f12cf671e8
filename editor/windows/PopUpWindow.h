// The "PopUpWindow": the front popup of the editor's queue in a small centred window, answered
// by its buttons or by Return and Escape once it has been drawn. It stays on screen while a scene
// plays. A message too wide for the window is broken between words, each line centred, and the
// window grows in height to hold it. Depends on Dear ImGui, the event bus and editor/core/PopUps.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "editor/core/ImGuiWindows.h"
#include "editor/core/PopUps.h"

namespace BK::Editor {

class PopUpWindow : public ImGuiWindows {
public:
    PopUpWindow(bool open, PopUpQueue& queue);
    ~PopUpWindow() override;

    // Its name and title; the dock layout does not place it.
    static constexpr const char* Name = "PopUpWindow";

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Name; }
    void SetOpen(bool) override {}

    bool OnEscape();
    bool OnReturn();

    // The message's lines at that text width: its own line breaks, and breaks between words where
    // a line would be wider (a word wider than a line is broken where it must).
    static std::vector<std::string_view> MessageLines(const std::string& message, float width);

    static constexpr float Width = 300.0f;
    static constexpr float Height = 150.0f;  // the least height

private:
    PopUpQueue& queue_;
    bool notificationShown_ = false;
    bool confirmationShown_ = false;
};

}  // namespace BK::Editor
