// The "Logger" window: LogMessage texts, newest first, joined without separators, each in the
// colour of its level, with a "Clear" button; lines wider than the window scroll across. A text
// logger too: Log puts its text, unformatted, in front as an information message. The window
// keeps the newest Capacity messages, so a long session's log stays bounded. Depends on Dear
// ImGui, the event bus, core/Logger.h and platform/Log.h.
#pragma once

#include <imgui.h>

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "core/Logger.h"
#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"
#include "platform/Log.h"

struct LogMessage;

namespace BK::Editor {

class Logger : public vesk::logger, public ImGuiWindows {
public:
    static constexpr std::size_t Capacity = 4000;

    struct Message {
        std::string text;
        Platform::LogLevel level = Platform::LogLevel::Info;
    };

    explicit Logger(bool open);
    ~Logger() override;

    // The text is used as it is: no formatting, no line break added.
    void Log(const char* text, ...) override;
    // Draws the window, as Update does.
    void Flush() override;
    void Prepend(std::string text, Platform::LogLevel level = Platform::LogLevel::Info);
    bool OnLogMessage(const LogMessage* event);

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::Logger.name; }

    // The messages, newest first, and their texts joined as the window shows them.
    const std::deque<Message>& Messages() const { return messages_; }
    std::string WindowText() const;
    void Clear();

    // The text colour of a level; information takes the style's text colour.
    static ImVec4 LevelColour(Platform::LogLevel level);

private:
    // A piece of one message on one line of the window.
    struct Piece {
        std::string_view text;
        Platform::LogLevel level;
    };

    void Draw();
    void SplitIntoLines();

    std::deque<Message> messages_;
    // The messages cut at their line breaks, and where each line of the window begins among the
    // pieces; rebuilt when the messages change.
    std::vector<Piece> pieces_;
    std::vector<std::size_t> lineStarts_;
    bool linesStale_ = false;
    float widestLine_ = 0.0f;  // across, of the lines drawn since the last Clear
};

}  // namespace BK::Editor
