// The log window.
#include "editor/windows/Logger.h"

#include <imgui.h>

#include "core/EventBus.h"
#include "editor/core/ItemRegistry.h"
#include "events/EditorEvents.h"

namespace BK::Editor {

Logger::Logger(bool open) : ImGuiWindows(open) {
    EventBus::Subscribe<LogMessage>(this, [this](const LogMessage* event) { return OnLogMessage(event); });
}

Logger::~Logger() {
    EventBus::Unsubscribe(this);
}

void Logger::Log(const char* text, ...) {
    if (text)
        Prepend(text);
}

void Logger::Flush() {
    Draw();
}

bool Logger::OnLogMessage(const LogMessage* event) {
    Prepend(event->message);
    return false;
}

void Logger::Update(std::shared_ptr<BKCS::World>&) {
    Draw();
}

void Logger::Draw() {
    ImGui::Begin("Logger");
    if (ImGui::Button("Clear"))
        windowText_.clear();
    ItemRegistry::Record("Clear");
    ImGui::TextUnformatted(windowText_.data(), windowText_.data() + windowText_.size());
    ItemRegistry::Record("Text");
    ImGui::End();
}

}  // namespace BK::Editor
