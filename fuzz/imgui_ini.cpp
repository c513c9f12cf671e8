// Fuzz target of "imgui.ini" as the editor reads it: Dear ImGui's own settings (windows, tables)
// and our dock layout's [BraskDock][Layout] section (editor/core/DockLayout.cpp). Any bytes as
// the file, read through the editor's path (LoadSettings), then one frame of the dock layout over
// a 1280x720 work area: every region and every docked window stays inside the work area; the
// settings saved, read into a new context and saved again write the same text.
#include <imgui.h>
#include <imgui_internal.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "FuzzSupport.h"
#include "editor/core/DockLayout.h"

namespace {

using BK::Editor::DockLayout;
using BK::Editor::DockRegion;

// Built once: building the font atlas is most of a context's cost.
ImFontAtlas* fonts = nullptr;

// A context as the editor makes it: no ini file of its own, the dock handler installed.
ImGuiContext* NewContext(DockLayout& layout) {
    ImGuiContext* context = ImGui::CreateContext(fonts);
    ImGui::SetCurrentContext(context);
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.DisplaySize = ImVec2(1280.0f, 720.0f);
    io.DeltaTime = 1.0f / 60.0f;
    layout.InstallSettingsHandler();
    return context;
}

bool Inside(float value, float low, float high) {
    return std::isfinite(value) && value >= low && value <= high;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    fonts = new ImFontAtlas();
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    DockLayout layout;
    ImGuiContext* context = NewContext(layout);
    BK::Editor::LoadSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    ImGui::NewFrame();
    const ImVec2 workPos(0.0f, 20.0f), workSize(1280.0f, 700.0f);
    ImGui::SetNextWindowPos(ImVec2(0.0f, 0.0f));
    ImGui::SetNextWindowSize(ImVec2(1280.0f, 720.0f));
    ImGui::Begin("DockHost", nullptr, ImGuiWindowFlags_NoDecoration);
    std::vector<std::string> open;
    for (const BK::Editor::DockUnit& unit : DockLayout::Units())
        if (std::find(open.begin(), open.end(), unit.owner) == open.end())
            open.emplace_back(unit.owner);
    layout.Arrange(workPos, workSize, open);
    ImGui::End();
    ImGui::EndFrame();
    for (DockRegion region : {DockRegion::Left, DockRegion::Centre, DockRegion::Right, DockRegion::Bottom}) {
        ImVec2 min, max;
        layout.RegionRect(region, min, max);
        Fuzz::Check(Inside(min.x, workPos.x, max.x) && Inside(max.x, min.x, workPos.x + workSize.x) &&
                        Inside(min.y, workPos.y, max.y) && Inside(max.y, min.y, workPos.y + workSize.y),
                    "a dock region lies inside the work area");
    }
    for (const BK::Editor::DockUnit& unit : DockLayout::Units()) {
        ImVec2 min, max;
        if (layout.WindowRect(unit.name, min, max))
            Fuzz::Check(Inside(min.x, workPos.x, max.x) && Inside(max.x, min.x, workPos.x + workSize.x) &&
                            Inside(min.y, workPos.y, max.y) && Inside(max.y, min.y, workPos.y + workSize.y),
                        "a docked window lies inside the work area");
    }
    const std::string saved = ImGui::SaveIniSettingsToMemory();
    ImGui::DestroyContext(context);

    // Read back by Dear ImGui alone: the saved text can hold a few entries more than the editor's
    // path takes (the windows of the frame), which it would leave out.
    DockLayout again;
    context = NewContext(again);
    ImGui::LoadIniSettingsFromMemory(saved.c_str(), saved.size());
    Fuzz::Check(ImGui::SaveIniSettingsToMemory() == saved, "save, load, save writes the same settings");
    ImGui::DestroyContext(context);
    return 0;
}
