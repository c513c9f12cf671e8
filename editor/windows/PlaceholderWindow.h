// A tool window's place (its menu name, title and open flag) until the window itself is built,
// so that the Windows menu and the remembered open flags already have their final shape. Only the
// placeholders of docked windows draw (an empty window with the title, holding the region).
// Depends on Dear ImGui.
#pragma once

#include <imgui.h>

#include <string>
#include <utility>

#include "editor/core/ImGuiWindows.h"

namespace BK::Editor {

class PlaceholderWindow : public ImGuiWindows {
public:
    // An empty title draws nothing.
    PlaceholderWindow(bool open, std::string name, std::string title = {})
        : ImGuiWindows(open), name_(std::move(name)), title_(std::move(title)) {}

    void Update(std::shared_ptr<BKCS::World>&) override {
        if (title_.empty())
            return;
        ImGui::Begin(title_.c_str(), &open);
        ImGui::End();
    }
    std::string GetName() const override { return name_; }

private:
    std::string name_;
    std::string title_;
};

}  // namespace BK::Editor
