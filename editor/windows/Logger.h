// The "Logger" window: LogMessage texts, newest first, with a "Clear" button. A text logger too:
// Log puts its text, unformatted, in front of the window text. Depends on Dear ImGui, the event
// bus and core/Logger.h.
#pragma once

#include <string>

#include "core/Logger.h"
#include "editor/core/ImGuiWindows.h"

struct LogMessage;

namespace BK::Editor {

class Logger : public vesk::logger, public ImGuiWindows {
public:
    explicit Logger(bool open);
    ~Logger() override;

    // The text is used as it is: no formatting, no line break added.
    void Log(const char* text, ...) override;
    // Draws the window, as Update does.
    void Flush() override;
    void Prepend(const std::string& text) { windowText_ = text + windowText_; }
    bool OnLogMessage(const LogMessage* event);

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return "Logger"; }

    const std::string& WindowText() const { return windowText_; }

private:
    void Draw();
    std::string windowText_;
};

}  // namespace BK::Editor
