// The engine context: the one object that owns everything living from start-up to process exit
// (window and GL context through its base, configuration, managers, world, editor, systems).
// Every subsystem reaches it through GameWindow::Instance.
//
// Sections: start-up and shutdown (GameWindow.cpp), one frame (FrameLoop.cpp).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/EditorHooks.h"
#include "ecs/Entity.h"
#include "ecs/SystemManager.h"
#include "engine/Win32Helper.h"
#include "platform/FolderLock.h"

namespace BKCS {
class World;
}

namespace BK::Manager {
class AssetManager;
class InputManager;
class TimeManager;
class FileManager;
class HierarchyManager;
class SceneManager;
class FBOManager;
class VideoResourceManager;
class GlobalVariableManager;
}  // namespace BK::Manager

namespace BK::System {
class TransformSystem;
class ParentChildTransformSystem;
class CameraSystem;
class LightingSystem;
class RendererSystem;
class AudioSystem;
class PhysicsSystem;
class InputSystem;
class ParticleUpdateSystem;
class CameraControlSystem;
class TrailRendererSystem;
class ParticleRenderSystem;
class SpriteRendererSystem;
class DebugRendererSystem;
class PrefabSystem;
class UITransformSystem;
class UIButtonSystem;
class UICheckboxSystem;
class UISliderSystem;
class UITextRenderSystem;
class UIRenderSystem;
class VideoUpdateSystem;
class VideoRendererSystem;
}  // namespace BK::System

namespace BK {

// The editor's play state: 0 stopped, 1 playing, 2 paused, 3 unpaused,
// 4 single step requested, 5 single step done.
int32_t& SceneState();

namespace Engine {

class GameWindow : public Win32Helper {
public:
    static GameWindow* Instance();

    GameWindow() = default;
    ~GameWindow() override;

    void Init();
    void LoadConfig();
    void CreateManagers();
    void SubscribePlayStateHandlers();
    void RegisterComponentsAndSystems();
    // Registers the undo of a start-up step; run in reverse by ReleaseEngineObjects.
    void OnRelease(std::function<void()> step);

    void NameMainThread() override;
    void Update() override;
    void OnResize(int32_t width, int32_t height) override;
    void OnGainFocus() override;
    void OnLoseFocus() override;
    void Shutdown() override;
    void OnMouseScroll(int16_t delta) override;
    void OnLButtonDown() override;
    void OnLButtonUp() override;
    void OnRButtonDown() override;
    void OnRButtonUp() override;
    void OnMButtonDown() override;
    void OnMButtonUp() override;
    void WndProcHook(const Platform::WindowEvent& event) override;

    void UpdateGameplaySystems(float deltaTime);
    void UpdateSceneSystems(float deltaTime);
    // One list, each system timed into its record.
    void RunSystemList(BKCS::SystemList list, float deltaTime);

    // Play-state handlers (editor mode) and the default cameras.
    bool OnSceneStop();
    bool OnScenePlay();
    bool OnScenePause();
    bool OnSceneUnpause();
    bool OnSceneStepIn();
    bool OnSceneStepOut();
    bool OnGenerateCameras();

    // The program's message loop: frames while running and focused, then shutdown and quit;
    // returns exitStatus.
    int Run();
    // Ends the message loop before its next frame; the normal shutdown follows and Run returns
    // the status.
    void RequestExit(int32_t status);
    int32_t exitStatus = 0;
    // Undoes the start-up in reverse: modules, systems, editor, world, managers and their globals.
    void ReleaseEngineObjects();
    // Assets, framebuffers and components own GL objects: they go while the context still exists.
    void Quit() override;

    BKCS::World* GetWorld() const { return world.get(); }
    Manager::SceneManager* GetSceneManager() const { return sceneManager.get(); }

    // Configuration values.
    std::string WindowTitle, ResourceDir, StartingScene;
    int32_t Width = 0, Height = 0, TargetFPS = 0;
    bool Fullscreen = false, DebugConsole = false, EditorActive = false, VSync = false;

    // Managers.
    std::shared_ptr<Manager::AssetManager> assetManager;
    std::shared_ptr<Manager::InputManager> inputManager;
    std::shared_ptr<Manager::TimeManager> timeManager;
    std::shared_ptr<Manager::FileManager> fileManager;
    std::shared_ptr<Manager::HierarchyManager> hierarchyManager;
    std::shared_ptr<Manager::SceneManager> sceneManager;
    std::shared_ptr<Manager::FBOManager> fboManager;
    std::shared_ptr<Manager::VideoResourceManager> videoResourceManager;
    std::shared_ptr<Manager::GlobalVariableManager> globalVariableManager;

    std::shared_ptr<BKCS::World> world;
    std::shared_ptr<Editor::EditorBase> editor;

    // Systems, in the engine context's field order, as far as they exist.
    std::shared_ptr<System::TransformSystem> transformSystem;
    std::shared_ptr<System::ParentChildTransformSystem> parentChildTransformSystem;
    std::shared_ptr<System::CameraSystem> cameraSystem;
    std::shared_ptr<System::RendererSystem> rendererSystem;
    std::shared_ptr<System::LightingSystem> lightingSystem;
    std::shared_ptr<System::AudioSystem> audioSystem;
    std::shared_ptr<System::PhysicsSystem> physicsSystem;
    std::shared_ptr<System::InputSystem> inputSystem;
    std::shared_ptr<System::ParticleUpdateSystem> particleUpdateSystem;
    std::shared_ptr<System::CameraControlSystem> cameraControlSystem;
    std::shared_ptr<System::TrailRendererSystem> trailRendererSystem;
    std::shared_ptr<System::ParticleRenderSystem> particleRenderSystem;
    std::shared_ptr<System::SpriteRendererSystem> spriteRendererSystem;
    std::shared_ptr<System::DebugRendererSystem> debugRendererSystem;
    std::shared_ptr<System::PrefabSystem> prefabSystem;
    std::shared_ptr<System::UITransformSystem> uiTransformSystem;
    std::shared_ptr<System::UIButtonSystem> uiButtonSystem;
    std::shared_ptr<System::UICheckboxSystem> uiCheckboxSystem;
    std::shared_ptr<System::UISliderSystem> uiSliderSystem;
    std::shared_ptr<System::UITextRenderSystem> uiTextRenderSystem;
    std::shared_ptr<System::UIRenderSystem> uiRenderSystem;
    std::shared_ptr<System::VideoUpdateSystem> videoUpdateSystem;
    std::shared_ptr<System::VideoRendererSystem> videoRendererSystem;

private:
    void ReleaseSystems();  // the system fields, in the reverse of their order
    void LockGameFolder();  // editor mode: ends the process when another editor holds the folder

    std::vector<std::function<void()>> releaseSteps;
    Platform::FolderLock editorLock;
};

}  // namespace Engine
}  // namespace BK
