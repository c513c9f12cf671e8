// The "Graphics Settings" window: the renderer's skybox image (a file dropped on its line, loaded
// by "Reload SkyBox"), rotation and gamma and its fog, the framebuffer manager's bloom and
// saturation scale, edited live (the next frame renders with them). The fog start never passes
// its end; the bloom passes stay even and not negative.
// Depends on Dear ImGui, the engine context (framebuffer manager) and the renderer system.
#pragma once

#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"

namespace BK::Editor {

class GraphicsSettingsWindow : public ImGuiWindows {
public:
    explicit GraphicsSettingsWindow(bool open) : ImGuiWindows(open) {}

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::GraphicsSettingsWindow.name; }

    void DrawSkybox(BKCS::World& world);
    void DrawFog(BKCS::World& world);

    // The blur passes as stored: not negative, odd counts raised to the next even one.
    static int EvenBloomSamples(int samples) { return samples < 0 ? 0 : samples + samples % 2; }
    // The fog start after its field: never beyond the end; the end after its field: never
    // before the start.
    static float ClampFogStart(float start, float end) { return start > end ? end : start; }
    static float ClampFogEnd(float start, float end) { return start > end ? start : end; }
};

}  // namespace BK::Editor
