// The base of every editor window: its open flag and the three operations the editor calls on
// it. Depends on the standard library and the World's forward declaration only.
#pragma once

#include <memory>
#include <string>

namespace BKCS {
class World;
}

namespace BK::Editor {

class ImGuiWindows {
public:
    explicit ImGuiWindows(bool open) : open(open) {}
    virtual ~ImGuiWindows() = default;
    ImGuiWindows(const ImGuiWindows&) = delete;
    ImGuiWindows& operator=(const ImGuiWindows&) = delete;

    // One frame of the window, between its own ImGui::Begin and ImGui::End.
    virtual void Update(std::shared_ptr<BKCS::World>& world) = 0;
    // The window's label in the Windows menu (its class name).
    virtual std::string GetName() const = 0;
    // Windows that must stay on screen while a scene plays ignore this.
    virtual void SetOpen(bool value) { open = value; }

    bool open = false;
};

}  // namespace BK::Editor
