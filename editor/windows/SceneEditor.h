// The "SceneEditor" window: Play, Pause, Stop (and Step while paused) on the editor's one play
// state, and a frame-rate readout. It stays on screen while a scene plays. Depends on Dear ImGui
// and the editor object.
#pragma once

#include "editor/core/ImGuiWindows.h"
#include "editor/core/WindowTable.h"

namespace BK::Editor {

class Editor;

class SceneEditor : public ImGuiWindows {
public:
    SceneEditor(bool open, Editor& editor) : ImGuiWindows(open), editor_(editor) {}

    void Update(std::shared_ptr<BKCS::World>& world) override;
    std::string GetName() const override { return Windows::SceneEditor.name; }
    void SetOpen(bool) override {}

    float ShownFrameRate() const { return shownFrameRate_; }

private:
    Editor& editor_;
    float scaledTime_ = 0.0f;
    float shownFrameRate_ = 60.0f;
};

}  // namespace BK::Editor
