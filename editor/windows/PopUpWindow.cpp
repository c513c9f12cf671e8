// The popup window.
#include "editor/windows/PopUpWindow.h"

#include <imgui.h>

#include "core/EventBus.h"
#include "editor/core/ItemRegistry.h"
#include "events/KeyEvents.h"

namespace BK::Editor {

PopUpWindow::PopUpWindow(bool open, PopUpQueue& queue) : ImGuiWindows(open), queue_(queue) {
    EventBus::Subscribe<ESCAPETriggered>(this, [this](const ESCAPETriggered*) { return OnEscape(); });
    EventBus::Subscribe<RETURNTriggered>(this, [this](const RETURNTriggered*) { return OnReturn(); });
}

PopUpWindow::~PopUpWindow() {
    EventBus::Unsubscribe(this);
}

void PopUpWindow::Update(std::shared_ptr<BKCS::World>&) {
    if (queue_.empty())
        return;
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f - 150.0f, display.y * 0.5f - 75.0f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(300.0f, 150.0f), ImGuiCond_Always);
    ImGui::Begin("PopUpWindow", &open);
    // A copy: answering removes the popup from the queue while it is still being drawn here.
    const std::shared_ptr<PopUpInterface> popUp = queue_.front();
    const float width = ImGui::GetWindowWidth();
    const float font = ImGui::GetFontSize();
    const std::string& message = popUp->GetMessage();
    const float textWidth = static_cast<float>(message.size()) * font * 0.5f;
    ImGui::NewLine();
    ImGui::NewLine();
    ImGui::SameLine(width * 0.5f - textWidth + textWidth * 0.5f, -1.0f);
    ImGui::TextUnformatted(message.data(), message.data() + message.size());
    ItemRegistry::Record("Message");
    ImGui::NewLine();
    ImGui::NewLine();
    if (dynamic_cast<PopUpNotification*>(popUp.get())) {
        ImGui::SameLine(width * 0.5f - 2.0f * font, -1.0f);
        notificationShown_ = true;
        const bool pressed = ImGui::Button("Okay");
        ItemRegistry::Record("Okay");
        if (pressed) {
            queue_.pop_front();
            notificationShown_ = false;
        }
    } else {
        ImGui::SameLine(width * 0.5f - 3.0f * font, -1.0f);
        confirmationShown_ = true;
        const bool yes = ImGui::Button("Yes");
        ItemRegistry::Record("Yes");
        if (yes) {
            popUp->Confirm();
            queue_.pop_front();
            confirmationShown_ = false;
        }
        ImGui::SameLine(width * 0.5f + 2.0f * font, -1.0f);
        const bool no = ImGui::Button("No");
        ItemRegistry::Record("No");
        // "Yes" has already answered this popup: "No" in the same frame must not take the next one.
        if (no && !yes) {
            queue_.pop_front();
            confirmationShown_ = false;
        }
    }
    ImGui::End();
}

bool PopUpWindow::OnReturn() {
    if (queue_.empty())
        return false;
    if (confirmationShown_)
        queue_.front()->Confirm();
    if (notificationShown_ || confirmationShown_) {
        queue_.pop_front();
        notificationShown_ = false;
        confirmationShown_ = false;
    }
    return false;
}

bool PopUpWindow::OnEscape() {
    if (!queue_.empty() && (notificationShown_ || confirmationShown_)) {
        queue_.pop_front();
        notificationShown_ = false;
        confirmationShown_ = false;
    }
    return false;
}

}  // namespace BK::Editor
