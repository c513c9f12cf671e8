// The editor: the Dear ImGui context and its back ends, the fourteen tool windows, the dock layout
// and main menu, the popup queue, the selection, the colour overrides of "ImGuiStyle.txt" and the
// play state of the shortcuts and the scene controls. The engine context creates it in editor
// mode (through the factory that the editor module installs) and calls it once per frame.
//
// Sections of Editor.cpp: set-up and shutdown, one frame, dock space and main menu,
// scene-state listeners, shortcuts.
// Depends on Dear ImGui, core/EditorHooks.h and the layers below the editor.
#pragma once

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "core/EditorHooks.h"
#include "ecs/Entity.h"
#include "editor/core/DockLayout.h"
#include "editor/core/GuiBackend.h"
#include "editor/core/ImGuiWindows.h"
#include "editor/core/PopUps.h"

namespace BK::Editor {

class Editor : public EditorBase {
public:
    explicit Editor(std::unique_ptr<GuiBackend> backend);
    ~Editor() override;

    void Init(std::shared_ptr<BKCS::World> world) override;
    void Update() override;
    void Shutdown() override;

    void PushPopUpNotification(std::string message) override;
    void PushPopUpConfirmation(std::string message, std::function<void()> action) override;
    unsigned long long GetSelectedEntity() const override { return selectedEntity; }
    void SetSelectedEntity(unsigned long long entity) override { selectedEntity = entity; }

    // The current editor (CurrentEditor) as an Editor, or null.
    static Editor* Current();

    void DrawDockSpace();
    void DrawMainMenu();
    // The window with that GetName, or null.
    ImGuiWindows* FindWindow(const std::string& name) const;
    int PushedColours() const { return pushedColours_; }

    // Scene-state listeners and shortcuts, in subscription order.
    bool OnScenePlay();
    bool OnScenePause();
    bool OnSceneStop();
    bool OnNewScene();
    bool OnRawKey();
    bool OnFocusKey();
    bool OnDuplicateKey();
    bool OnUndoKey();
    bool OnRedoKey();
    bool OnDeleteKey();
    bool OnToggleBlackboardEditorKey();
    bool OnPlayKey();
    bool OnPauseKey();
    bool OnStopKey();
    bool OnStepKey();
    bool OnRecompileKey();
    bool OnSaveKey();

    // Starts play from the stopped state, unless the scene manager cannot write the play-mode copy
    // (it then says so and nothing plays).
    void Play();

    // A text field holds the keyboard: the widgets' capture, or any text input the GUI has active.
    bool KeysCaptured() const;
    // Stops the running or paused scene (F7 and the scene controls' Stop): SceneStopEvent. The
    // selection stays when its entity is still there once the play copy is read back, which
    // clears it as every scene load does.
    void StopScene();

    std::shared_ptr<BKCS::World> world;
    std::unique_ptr<PopUpQueue> popUps;
    Entity selectedEntity = NoEntity;
    std::vector<bool> windowOpenFlags;
    bool keyCapture = false;
    bool itemActivated = false;
    std::vector<std::unique_ptr<ImGuiWindows>> windows;
    bool displayEditor = true;
    bool displayDemo = false;
    bool playing = false;
    bool paused = false;
    DockLayout dock;

private:
    void AddWindow(std::unique_ptr<ImGuiWindows> window);
    void ApplyColourFile();
    // "imgui.ini" (window settings and the dock layout), read and replaced here rather than by
    // Dear ImGui's own plain file calls: through the guarded read and the whole-file replace.
    void LoadIniFile();
    void SaveIniFile();

    std::unique_ptr<GuiBackend> backend_;
    int pushedColours_ = 0;
    bool started_ = false;      // Init ran and Shutdown did not
    bool keepIniFile_ = false;  // imgui.ini could not be read: it is not replaced
};

}  // namespace BK::Editor
