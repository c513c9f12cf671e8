// The log window.
#include "editor/windows/Logger.h"

#include <imgui_internal.h>

#include <algorithm>

#include "core/EventBus.h"
#include "editor/core/ItemRegistry.h"
#include "events/EditorEvents.h"

namespace BK::Editor {

using Platform::LogLevel;

Logger::Logger(bool open) : ImGuiWindows(open) {
    // The handler captures this, so the subscription must not outlive the window; the destructor
    // removes it under the same key.
    EventBus::Subscribe<LogMessage>(this, [this](const LogMessage* event) { return OnLogMessage(event); });
}

Logger::~Logger() {
    EventBus::Unsubscribe(this);
}

void Logger::Log(const char* text, ...) {
    // A null text is ignored. The further arguments are not read, so a "%d" in the text appears
    // literally.
    if (text)
        Prepend(text);
}

void Logger::Flush() {
    Draw();
}

void Logger::Prepend(std::string text, LogLevel level) {
    messages_.push_front(Message{std::move(text), level});
    // Each call adds one message, so dropping one from the back is enough to hold the limit:
    // message 4001 pushes out the oldest.
    if (messages_.size() > Capacity)
        messages_.pop_back();
    // The pieces are views into the message texts, and the one just dropped may have been among
    // them. They must not be read again until SplitIntoLines has rebuilt them.
    linesStale_ = true;
}

bool Logger::OnLogMessage(const LogMessage* event) {
    Prepend(event->message, event->level);
    return false;
}

std::string Logger::WindowText() const {
    std::string text;
    for (const Message& message : messages_)
        text += message.text;
    return text;
}

void Logger::Clear() {
    messages_.clear();
    // The width otherwise only grows, so without this the window would keep scrolling across for
    // lines that are gone.
    widestLine_ = 0.0f;
    linesStale_ = true;
}

ImVec4 Logger::LevelColour(LogLevel level) {
    switch (level) {
        case LogLevel::Warning:
            return ImVec4(1.0f, 0.8f, 0.25f, 1.0f);
        case LogLevel::Error:
            return ImVec4(1.0f, 0.35f, 0.3f, 1.0f);
        case LogLevel::Info:
            break;
    }
    // Reached for information messages, and for a value outside the enumeration.
    return ImGui::GetStyleColorVec4(ImGuiCol_Text);
}

void Logger::Update(std::shared_ptr<BKCS::World>&) {
    Draw();
}

void Logger::SplitIntoLines() {
    pieces_.clear();
    lineStarts_.clear();
    // Carries over from one message to the next: while a line is open, the next piece joins it
    // instead of starting a new one. The messages "a\nb" and "c\n" give the pieces a, b, c and the
    // line starts 0 and 1, so the second line reads "bc".
    bool lineOpen = false;
    for (const Message& message : messages_) {
        std::string_view rest = message.text;
        while (!rest.empty()) {
            const std::size_t end = rest.find('\n');
            const bool endsLine = end != std::string_view::npos;
            if (!lineOpen)
                lineStarts_.push_back(pieces_.size());
            pieces_.push_back(Piece{rest.substr(0, end), message.level});
            lineOpen = !endsLine;
            // After a closing line break the rest is empty and the loop ends, so "c\n" adds no
            // blank line, while "c\n\n" adds one.
            rest = endsLine ? rest.substr(end + 1) : std::string_view();
        }
    }
    linesStale_ = false;
}

void Logger::Draw() {
    // Lines longer than the window are read by scrolling across.
    ImGui::Begin(Windows::Logger.title, nullptr, ImGuiWindowFlags_HorizontalScrollbar);
    if (ImGui::Button("Clear"))
        Clear();
    ItemRegistry::Record("Clear");
    // Done after the Clear button, so that a click in this frame empties the line list before the
    // clipper reads it.
    if (linesStale_)
        SplitIntoLines();
    // Line by line, so that only the visible lines are drawn; a message without a line break
    // goes on with the next one on the same line. The scroll range across is the widest line
    // drawn so far, so that it does not change with the lines in view.
    ImGui::BeginGroup();
    const float left = ImGui::GetCursorScreenPos().x;
    ImGuiListClipper clipper;
    // The clipper is given one height for all lines and works out the visible range from it, so
    // each line must stay a single text row.
    clipper.Begin(static_cast<int>(lineStarts_.size()), ImGui::GetTextLineHeightWithSpacing());
    while (clipper.Step()) {
        for (int line = clipper.DisplayStart; line < clipper.DisplayEnd; ++line) {
            const std::size_t first = lineStarts_[static_cast<std::size_t>(line)];
            const std::size_t end = static_cast<std::size_t>(line) + 1 < lineStarts_.size()
                                        ? lineStarts_[static_cast<std::size_t>(line) + 1]
                                        : pieces_.size();
            for (std::size_t i = first; i < end; ++i) {
                const Piece& piece = pieces_[i];
                if (i != first)
                    ImGui::SameLine(0.0f, 0.0f);
                const bool coloured = piece.level != LogLevel::Info;
                if (coloured)
                    ImGui::PushStyleColor(ImGuiCol_Text, LevelColour(piece.level));
                ImGui::TextUnformatted(piece.text.data(), piece.text.data() + piece.text.size());
                if (coloured)
                    ImGui::PopStyleColor();
            }
            // The last piece drawn ends furthest right. Both positions are on screen and move with
            // the scrolling, so their difference is the line's width at any scroll offset.
            widestLine_ = std::max(widestLine_, ImGui::GetItemRectMax().x - left);
        }
    }
    ImGuiWindow* window = ImGui::GetCurrentWindow();
    // Widened before EndGroup, so that the group, and the "Text" item recorded from it, spans the
    // widest line too.
    window->DC.CursorMaxPos.x = std::max(window->DC.CursorMaxPos.x, left + widestLine_);
    ImGui::EndGroup();
    ItemRegistry::Record("Text");
    ImGui::End();
}

}  // namespace BK::Editor
