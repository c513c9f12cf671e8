// The profiler window.
#include "editor/windows/Profiler.h"

#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "ecs/World.h"
#include "editor/core/ItemRegistry.h"
#include "engine/GameWindow.h"
#include "managers/TimeManager.h"

namespace BK::Editor {

namespace {
// The constructor and ComputeValues both walk the lists in this order. Names and values are paired
// by index alone, so the two must keep using the same array.
constexpr BKCS::SystemList Lists[] = {BKCS::SystemList::Input, BKCS::SystemList::Gameplay, BKCS::SystemList::Scene,
                                      BKCS::SystemList::Frame};
}

Profiler::Profiler(bool open, const std::shared_ptr<BKCS::World>& world) : ImGuiWindows(open) {
    // Without a world there are no entries: the graph stays empty and no numbers are drawn below
    // it.
    if (!world)
        return;
    for (BKCS::SystemList list : Lists) {
        for (const BKCS::SystemTiming& timing : world->Systems().Timings(list)) {
            names_.push_back(timing.name);
            values_.push_back(0.0f);
            ++count_;
        }
    }
}

void Profiler::Update(std::shared_ptr<BKCS::World>& world) {
    ImGui::Begin(Windows::Profiler.title, &open);
    DrawSystemTimes(world);
    ImGui::End();
}

void Profiler::ComputeValues(const BKCS::World& world, float timeScale, float frameStep) {
    // A zero step (time scale 0) has no share to show.
    auto share = [](float seconds, float step) { return step != 0.0f ? seconds / step * 100.0f : 0.0f; };
    std::size_t entry = 0;
    for (BKCS::SystemList list : Lists) {
        // These two lists are measured against a fixed step of about a sixtieth of a second, the
        // others against the frame's measured step. A gameplay system taking 0.004 s at time scale
        // 1 shows about 24; at time scale 2 the step doubles and it shows about 12.
        const bool fixed = list == BKCS::SystemList::Gameplay || list == BKCS::SystemList::Scene;
        const float step = timeScale * (fixed ? 0.016666668f : frameStep);
        for (const BKCS::SystemTiming& timing : world.Systems().Timings(list)) {
            // The entries were counted at creation; records beyond that number are passed over
            // instead of written past the end.
            if (entry < values_.size())
                values_[entry++] = share(timing.seconds, step);
        }
    }
}

// Each bar's number centred under it; where the numbers would run into each other only every
// second (third, ...) bar has one, so that they stand apart at any width.
void Profiler::DrawAxisNumbers() const {
    // Reads the rectangle of the last item, so no other widget may come between the histogram and
    // this call.
    const ImVec2 graphMin = ImGui::GetItemRectMin();
    const ImVec2 graphMax = ImGui::GetItemRectMax();
    if (count_ == 0)
        return;
    const float padding = ImGui::GetStyle().FramePadding.x;
    // The bars fill the frame inside its padding. With a graph 300 wide, a padding of 4 and 20
    // entries, each bar is 14.6 wide.
    const float bar = (graphMax.x - graphMin.x - 2.0f * padding) / static_cast<float>(count_);
    char text[32];
    // The last index has the most digits, so its width plus the item spacing serves for all
    // numbers. If that comes to 22 over bars of 14.6, the step is 2 and the numbers run 0, 2, 4.
    // With no room for bars, only 0 is drawn.
    std::snprintf(text, sizeof text, "%u", count_ - 1);
    const float widest = ImGui::CalcTextSize(text).x + ImGui::GetStyle().ItemSpacing.x;
    const uint32_t step = bar > 0.0f ? std::max(1u, static_cast<uint32_t>(std::ceil(widest / bar))) : count_;
    const float y = ImGui::GetCursorScreenPos().y;
    for (uint32_t j = 0; j < count_; j += step) {
        std::snprintf(text, sizeof text, "%u", j);
        const float half = ImGui::CalcTextSize(text).x * 0.5f;
        const float centre = graphMin.x + padding + bar * (static_cast<float>(j) + 0.5f);
        // Clamped so that the first and last numbers do not stick out past the graph.
        ImGui::SetCursorScreenPos(ImVec2(std::max(graphMin.x, std::min(centre - half, graphMax.x - 2.0f * half)), y));
        ImGui::TextUnformatted(text);
        ItemRegistry::Record(std::string("Tick ") + text);
    }
    // The numbers were placed by hand, so the cursor goes back and a single text line is reserved
    // for the layout to continue from.
    ImGui::SetCursorScreenPos(ImVec2(graphMin.x, y));
    ImGui::Dummy(ImVec2(0.0f, ImGui::GetTextLineHeight()));
}

void Profiler::DrawSystemTimes(std::shared_ptr<BKCS::World>& world) {
    const auto& time = Engine::GameWindow::Instance()->timeManager;
    const float timeScale = time ? time->timeScale : 1.0f;
    const float frameStep = time ? time->measuredStep : 1.0f / 60.0f;
    if (world)
        ComputeValues(*world, timeScale, frameStep);

    // The window's content width: the whole window's would put the graph's right end under the
    // window's edge.
    const float width = ImGui::GetContentRegionAvail().x;
    ImGui::TextUnformatted("System Delta Time");
    // FLT_MAX for both limits lets the library take the scale from the values themselves, so the
    // bar heights compare the systems with each other; the percentages are read in the list below.
    ImGui::PlotHistogram("##", values_.data(), static_cast<int>(count_), 0, nullptr, FLT_MAX, FLT_MAX,
                         ImVec2(width, 120.0f), sizeof(float));
    ItemRegistry::Record("Histogram");
    DrawAxisNumbers();
    ImGui::Separator();
    char text[32];
    for (uint32_t j = 0; j < count_; ++j) {
        std::snprintf(text, sizeof text, "%u", j);
        ImGui::TextUnformatted(text);
        ImGui::SameLine();
        ImGui::TextUnformatted(": ");
        ImGui::SameLine();
        const std::string& name = names_[j];
        const std::size_t colon = name.rfind(':');
        // Only the part after the last colon is shown: "A::B::Physics" gives "Physics", and a name
        // without a colon is kept whole.
        const std::string shown = colon == std::string::npos ? name : name.substr(colon + 1);
        ImGui::TextUnformatted(shown.c_str());
        ItemRegistry::Record(shown);
        ImGui::SameLine(250.0f, -1.0f);
        std::snprintf(text, sizeof text, "%f", values_[j]);
        ImGui::TextUnformatted(text);
    }
}

}  // namespace BK::Editor
