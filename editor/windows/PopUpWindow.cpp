// The popup window.
#include "editor/windows/PopUpWindow.h"

#include <imgui.h>

#include <algorithm>

#include "core/EventBus.h"
#include "editor/core/ItemRegistry.h"
#include "events/KeyEvents.h"

namespace BK::Editor {

namespace {

// Where a line of the message starts so that it stands in the middle of the window.
float LineStart(std::string_view text, float windowWidth) {
    // In a window 300 wide, a text of 100 starts at 100. A text of 290 would start at 5, so with a
    // padding of 8 it starts at 8 instead.
    return std::max(ImGui::GetStyle().WindowPadding.x,
                    (windowWidth - ImGui::CalcTextSize(text.data(), text.data() + text.size()).x) * 0.5f);
}

}  // namespace

// The views point into message, which must outlive them unchanged. The outer loop takes one
// paragraph at a time and the inner one wraps it. An empty message gives one empty line, and
// "a\n\nb" gives three lines, the middle one empty.
std::vector<std::string_view> PopUpWindow::MessageLines(const std::string& message, float width) {
    std::vector<std::string_view> lines;
    ImFont* font = ImGui::GetFont();
    // The wrap function takes a factor on the font's own size, not a size in pixels.
    const float scale = ImGui::GetFontSize() / font->FontSize;
    const char* paragraph = message.data();
    const char* const end = paragraph + message.size();
    for (;;) {
        const char* const paragraphEnd = std::find(paragraph, end, '\n');
        const char* start = paragraph;
        do {
            const char* cut = font->CalcWordWrapPositionA(scale, start, paragraphEnd, width);
            // Taking at least one character also guarantees progress: with a width too small for
            // anything, start would otherwise never move and the loop would not end.
            if (cut == start && cut < paragraphEnd)
                ++cut;  // never an empty line inside a paragraph
            const char* shownEnd = cut;
            // Spaces at a break are left out on both sides: those before it here, those after it
            // when start moves on. They would otherwise count in the measured width and push the
            // line off centre.
            while (shownEnd > start && shownEnd[-1] == ' ')
                --shownEnd;
            lines.emplace_back(start, static_cast<std::size_t>(shownEnd - start));
            start = cut;
            while (start < paragraphEnd && *start == ' ')
                ++start;
        } while (start < paragraphEnd);
        if (paragraphEnd == end)
            break;
        paragraph = paragraphEnd + 1;
    }
    return lines;
}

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
    // A copy: answering removes the popup from the queue while it is still being drawn here.
    const std::shared_ptr<PopUpInterface> popUp = queue_.front();
    const std::string& message = popUp->GetMessage();
    const ImGuiStyle& style = ImGui::GetStyle();
    const std::vector<std::string_view> lines = MessageLines(message, Width - 2.0f * style.WindowPadding.x);

    // 300 by 150, centred; taller when the message needs more lines than that leaves room for.
    const float line = ImGui::GetTextLineHeightWithSpacing();
    // The four extra lines are the two blank ones above the message and the two below it; the
    // frame height is the button row. With lines of 17, frames of 19 and a padding of 8, one
    // message line needs 139 and the height stays 150, while two need 156.
    const float content = static_cast<float>(4 + lines.size()) * line + ImGui::GetFrameHeight();
    const float height = std::max(Height, ImGui::GetFrameHeight() + 2.0f * style.WindowPadding.y + content);
    const ImVec2 display = ImGui::GetIO().DisplaySize;
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.5f - Width * 0.5f, display.y * 0.5f - height * 0.5f),
                            ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(Width, height), ImGuiCond_Always);
    ImGui::Begin(Name, &open);
    const float width = ImGui::GetWindowWidth();
    const float font = ImGui::GetFontSize();
    ImGui::NewLine();
    ImGui::NewLine();
    // Each line centred by its measured width.
    float left = width;
    for (const std::string_view text : lines)
        left = std::min(left, LineStart(text, width));
    // The group starts at the leftmost line, so that the recorded "Message" rectangle encloses the
    // whole text rather than beginning at the window's edge.
    ImGui::SameLine(left, -1.0f);
    ImGui::BeginGroup();
    for (const std::string_view text : lines) {
        ImGui::SetCursorPosX(LineStart(text, width));
        ImGui::TextUnformatted(text.data(), text.data() + text.size());
    }
    ImGui::EndGroup();
    ItemRegistry::Record("Message");
    ImGui::NewLine();
    ImGui::NewLine();
    if (dynamic_cast<PopUpNotification*>(popUp.get())) {
        ImGui::SameLine(width * 0.5f - 2.0f * font, -1.0f);
        // Set only once the popup is being drawn: OnReturn and OnEscape act on a popup only when
        // one of these flags is set, so a key cannot answer one that has not appeared yet.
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
            // Confirmed before it is removed from the queue. The local shared pointer keeps the
            // popup alive through the rest of this function.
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
    // Return counts as "Yes" for a confirmation and as "Okay" for a notification, which has
    // nothing to confirm.
    if (confirmationShown_)
        queue_.front()->Confirm();
    if (notificationShown_ || confirmationShown_) {
        queue_.pop_front();
        notificationShown_ = false;
        // Both flags are cleared so that a second key press does not reach the next popup before
        // Update has drawn it.
        confirmationShown_ = false;
    }
    return false;
}

bool PopUpWindow::OnEscape() {
    // Escape removes the popup without calling Confirm, which is the same answer as "No".
    if (!queue_.empty() && (notificationShown_ || confirmationShown_)) {
        queue_.pop_front();
        notificationShown_ = false;
        confirmationShown_ = false;
    }
    return false;
}

}  // namespace BK::Editor
