// The graphics settings window. The skybox line takes a file dragged from the asset browser.
#include "editor/windows/GraphicsSettingsWindow.h"

#include <imgui.h>

#include <algorithm>

#include "ecs/World.h"
#include "editor/core/ItemRegistry.h"
#include "editor/windows/Inspector.h"
#include "engine/GameWindow.h"
#include "managers/FileManager.h"
#include "rendering/FBOManager.h"
#include "rendering/RendererSystem.h"

namespace BK::Editor {

namespace {

// A field with its label after it: as wide as the line leaves beside the label, and no narrower
// than a few digits (the window then scrolls across to the label).
void FitNextField(const char* label) {
    // With 300 pixels left, a 120 pixel label and a spacing of 4, the field gets 176. The true
    // argument leaves any "##" suffix out of the measured text, as it is not drawn either.
    const float room = ImGui::GetContentRegionAvail().x - ImGui::CalcTextSize(label, nullptr, true).x -
                       ImGui::GetStyle().ItemInnerSpacing.x;
    ImGui::SetNextItemWidth(std::max(room, 4.0f * ImGui::GetFontSize()));
}

// Edits the float in place with no limits, since both bounds are null; a caller that needs a range
// clamps afterwards, as DrawFog does. Record follows the widget directly, before another item is
// submitted.
bool DragFloat(const char* label, float* value, float speed) {
    FitNextField(label);
    const bool changed = ImGui::DragScalar(label, ImGuiDataType_Float, value, speed, nullptr, nullptr, "%.3f", 0);
    ItemRegistry::Record(label);
    return changed;
}

}  // namespace

void GraphicsSettingsWindow::Update(std::shared_ptr<BKCS::World>& world) {
    // Long sky paths scroll across.
    ImGui::Begin(Windows::GraphicsSettingsWindow.title, &open, ImGuiWindowFlags_HorizontalScrollbar);
    // Without a world only the skybox and fog parts drop out; bloom and saturation belong to the
    // framebuffer manager and are still drawn.
    if (world) {
        DrawSkybox(*world);
        ImGui::Separator();
        DrawFog(*world);
        ImGui::Separator();
    }
    if (const auto& fbo = Engine::GameWindow::Instance()->fboManager) {
        ImGui::Text("Bloom");
        ImGui::Checkbox("Bloom Enable", &fbo->bloom);
        ItemRegistry::Record("Bloom Enable");
        // The field edits a copy, so the stored count only ever receives the corrected value: 5 is
        // stored as 6, -3 as 0.
        int samples = fbo->bloomSamples;
        FitNextField("Bloom Samples");
        ImGui::DragScalar("Bloom Samples", ImGuiDataType_S32, &samples, 1.0f, nullptr, nullptr, "%d", 0);
        ItemRegistry::Record("Bloom Samples");
        fbo->bloomSamples = EvenBloomSamples(samples);
        DragFloat("Offset Size", &fbo->bloomOffsetSize, 1.0f);
        DragFloat("Intensity", &fbo->bloomIntensity, 1.0f);
        ImGui::Separator();
        ImGui::Text("Saturation");
        ImGui::TextWrapped("Purely for debugging, values are not serialized. Use mono to adjust values in runtime");
        DragFloat("Scale", &fbo->saturateScale, 0.01f);
        ImGui::Separator();
    }
    // Begin's result is not checked because End must be called either way. The early returns in
    // DrawSkybox and DrawFog come back here, so the pair stays balanced.
    ImGui::End();
}

void GraphicsSettingsWindow::DrawSkybox(BKCS::World& world) {
    const auto renderer = world.GetSystem<System::RendererSystem>();
    if (!renderer)
        return;
    ImGui::Text("SkyBox Texture Paths");
    // The path is part of the label and therefore of the ImGui ID, which changes with it; the item
    // is recorded under a fixed name instead. The line serves as a drop target, so its click
    // result is ignored.
    ImGui::Selectable(("Skybox Texture: " + renderer->skybox.path).c_str(), false, 0, ImVec2(0.0f, 0.0f));
    ItemRegistry::Record("Skybox Texture");
    // Any file is taken; the sky changes only with "Reload SkyBox".
    if (ImGui::BeginDragDropTarget()) {
        // ImGui returns a null payload until the mouse button is released over the line, so
        // hovering with a file leaves the path alone.
        if (const Manager::BaseFileObject* file = Inspector::DroppedFile(ImGui::AcceptDragDropPayload("File", 0)))
            renderer->skybox.path = file->relativePath;
        ImGui::EndDragDropTarget();
    }
    DragFloat("Skybox Rotation", &renderer->skybox.rotationAngle, 0.1f);
    DragFloat("Skybox Gamma", &renderer->skybox.gamma, 0.01f);
    if (ImGui::Button("Reload SkyBox"))
        renderer->skybox.LoadCubemap();
    ItemRegistry::Record("Reload SkyBox");
}

void GraphicsSettingsWindow::DrawFog(BKCS::World& world) {
    const auto renderer = world.GetSystem<System::RendererSystem>();
    if (!renderer)
        return;
    ImGui::Text("Fog Editor");
    // Both distances are edited as copies and clamped in turn: start against the current end, then
    // end against the start just stored. From 10 and 50, dragging start to 60 stores 50, while
    // dragging end to 5 stores 10.
    float start = renderer->fogStart;
    float end = renderer->fogEnd;
    ImGui::Checkbox("Fog Enable", &renderer->fogEnable);
    ItemRegistry::Record("Fog Enable");
    DragFloat("Fog Start Distance", &start, 0.1f);
    start = ClampFogStart(start, end);
    renderer->fogStart = start;
    DragFloat("Fog End Distance", &end, 0.1f);
    end = ClampFogEnd(start, end);
    renderer->fogEnd = end;
    FitNextField("Fog Color");
    // ColorEdit4 reads and writes four consecutive floats from this address, so red must stay
    // first with the other three channels right behind it.
    ImGui::ColorEdit4("Fog Color", &renderer->fogColor.red, 0);
    ItemRegistry::Record("Fog Color");
}

}  // namespace BK::Editor
