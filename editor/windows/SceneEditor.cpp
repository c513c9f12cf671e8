// The scene controls.
#include "editor/windows/SceneEditor.h"

#include <imgui.h>

#include "core/EventBus.h"
#include "core/MathHelpers.h"
#include "editor/core/Editor.h"
#include "editor/core/ItemRegistry.h"
#include "engine/GameWindow.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "managers/TimeManager.h"

namespace BK::Editor {

void SceneEditor::Update(std::shared_ptr<BKCS::World>&) {
    ImGui::Begin(Windows::SceneEditor.title, &open);

    if (ImGui::Button("Play")) {
        // Paused is tested first because pausing does not clear playing here: a paused scene must
        // be resumed, not mistaken for one that is already running.
        if (editor_.paused) {
            editor_.paused = false;
            editor_.playing = true;
            SceneUnpauseEvent unpause;
            EventBus::Publish(unpause);
        } else if (!editor_.playing) {
            editor_.Play();
        }
        // The largest 16:9 picture inside the window, as start-up announces it.
        const Engine::GameWindow& engine = *Engine::GameWindow::Instance();
        WindowsResizeEvent resize;
        // A client area of 1280 by 1024 gives a picture of 1280 by 720. The event carries both
        // sizes and is sent on each click of Play, also when a scene is resumed or already
        // running.
        FitSixteenByNine(engine.clientWidth, engine.clientHeight, resize.width, resize.height);
        resize.windowWidth = engine.clientWidth;
        resize.windowHeight = engine.clientHeight;
        EventBus::Publish(resize);
    }
    ItemRegistry::Record("Play");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("F5");

    ImGui::SameLine(0.0f, -1.0f);
    if (ImGui::Button("Pause") && editor_.playing) {
        editor_.paused = true;
        ScenePauseEvent pause;
        EventBus::Publish(pause);
    }
    ItemRegistry::Record("Pause");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("F6");

    ImGui::SameLine(0.0f, -1.0f);
    if (ImGui::Button("Stop") && (editor_.playing || editor_.paused))
        editor_.StopScene();
    ItemRegistry::Record("Stop");
    if (ImGui::IsItemHovered())
        ImGui::SetTooltip("F7");

    // Tested after the buttons above have acted, so "Step" appears in the same frame as the click
    // on "Pause".
    if (editor_.paused) {
        if (ImGui::Button("Step")) {
            SceneStepInEvent step;
            EventBus::Publish(step);
        }
        ItemRegistry::Record("Step");
    }

    if (const auto& time = Engine::GameWindow::Instance()->timeManager) {
        // The time is scaled, so at time scale 0 the readout stands still, and at 0.5 it refreshes
        // about once a second.
        scaledTime_ += time->timeScale * time->measuredStep;
        if (scaledTime_ > 0.5f) {
            // The rate of this one frame, not an average: a step of 0.02 s shows 50. A step of
            // zero shows 0 instead of dividing by it.
            shownFrameRate_ = time->measuredStep > 0.0f ? 1.0f / time->measuredStep : 0.0f;
            scaledTime_ = 0.0f;
        }
    }
    ImGui::Text("FPS: %3.0f", shownFrameRate_);
    ImGui::End();
}

}  // namespace BK::Editor
