// Engine context: configuration, start-up order, shutdown, window operations and the
// play-state handlers. The frame itself is in FrameLoop.cpp.
#include "engine/GameWindow.h"

#include <cerrno>
#include <clocale>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "assets/AssetManager.h"
#include "audio/AudioSystem.h"
#include "components/Components.h"
#include "core/EngineConfig.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "engine/EngineModules.h"
#include "events/EventReflection.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "gameplay/ParticleUpdateSystem.h"
#include "gameplay/PrefabSystem.h"
#include "gameplay/TransformSystems.h"
#include "gameplay/UIButtonSystem.h"
#include "gameplay/UICheckboxSystem.h"
#include "gameplay/UISliderSystem.h"
#include "gameplay/UITransformSystem.h"
#include "gameplay/VideoUpdateSystem.h"
#include "input/InputManager.h"
#include "input/InputSystem.h"
#include "managers/FileManager.h"
#include "managers/GlobalVariableManager.h"
#include "managers/HierarchyManager.h"
#include "managers/SceneManager.h"
#include "managers/TimeManager.h"
#include "physics/PhysicsSystem.h"
#include "platform/AtomicFile.h"
#include "platform/DisplayLoss.h"
#include "platform/Log.h"
#include "platform/Path.h"
#include "reflection/Reflection.h"
#include "rendering/CameraControlSystem.h"
#include "rendering/CameraSystem.h"
#include "rendering/DebugRendererSystem.h"
#include "rendering/FBOManager.h"
#include "rendering/LightingSystem.h"
#include "rendering/ParticleRenderSystem.h"
#include "rendering/RendererSystem.h"
#include "rendering/SpriteRendererSystem.h"
#include "rendering/TrailRendererSystem.h"
#include "rendering/UIRenderSystem.h"
#include "rendering/UITextRenderSystem.h"
#include "rendering/VideoRendererSystem.h"
#include "serialization/Serializer.h"
#include "video/VideoResourceManager.h"

namespace BK {

int32_t& SceneState() {
    static int32_t state = 0;
    return state;
}

namespace Engine {

GameWindow* GameWindow::Instance() {
    static GameWindow instance;
    return &instance;
}

GameWindow::~GameWindow() {
    EventBus::Unsubscribe(this);
    ReleaseEngineObjects();
}

void GameWindow::OnRelease(std::function<void()> step) {
    releaseSteps.push_back(std::move(step));
}

void GameWindow::ReleaseEngineObjects() {
    // What the start-up installed, in reverse.
    while (!releaseSteps.empty()) {
        auto step = std::move(releaseSteps.back());
        releaseSteps.pop_back();
        step();
    }
    // Objects set without the start-up (tests), in the reverse of the field order.
    ReleaseSystems();
    editor.reset();
    world.reset();
    globalVariableManager.reset();
    videoResourceManager.reset();
    fboManager.reset();
    sceneManager.reset();
    hierarchyManager.reset();
    fileManager.reset();
    timeManager.reset();
    inputManager.reset();
    assetManager.reset();
}

void GameWindow::ReleaseSystems() {
    debugRendererSystem.reset();
    spriteRendererSystem.reset();
    particleRenderSystem.reset();
    trailRendererSystem.reset();
    cameraControlSystem.reset();
    particleUpdateSystem.reset();
    inputSystem.reset();
    audioSystem.reset();
    physicsSystem.reset();
    videoRendererSystem.reset();
    videoUpdateSystem.reset();
    uiRenderSystem.reset();
    uiTextRenderSystem.reset();
    uiSliderSystem.reset();
    uiCheckboxSystem.reset();
    uiButtonSystem.reset();
    uiTransformSystem.reset();
    prefabSystem.reset();
    lightingSystem.reset();
    rendererSystem.reset();
    cameraSystem.reset();
    parentChildTransformSystem.reset();
    transformSystem.reset();
}

void GameWindow::LoadConfig() {
    // A configuration that cannot be read (missing, a pipe or a device, too large) is as fatal
    // as a missing one, and is refused without waiting on it.
    EngineConfigValues config;
    std::string failure;
    if (!ReadConfigFile(ConfigPath, config, failure)) {
        Platform::Log(Platform::LogLevel::Error, "Unable to read %s: %s\n", ConfigPath, failure.c_str());
        Platform::Log(Platform::LogLevel::Error, "Fatal Error. Config.ini not found.\n");
        std::exit(1);
    }
    WindowTitle = config.WindowTitle;
    Width = config.Width;
    Height = config.Height;
    TargetFPS = config.TargetFPS;
    DebugConsole = config.DebugConsole;
    Fullscreen = config.Fullscreen;
    ResourceDir = config.ResourceDir;
    EditorActive = config.EditorActive;
    VSync = config.VSync;
    StartingScene = config.StartingScene;
    EngineConfig() = config;
    Platform::Log(Platform::LogLevel::Info, "Config.ini file loaded successfully.\n");
}

// One editor per game folder: a second one would delete the first one's play copy and undo
// history and write its own over them. Taken before any file is touched; the kernel drops the
// lock when the process ends, however it ends.
void GameWindow::LockGameFolder() {
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    long holder = 0;
    std::string reason;
    switch (editorLock.Acquire(folder, holder, reason)) {
        case Platform::FolderLock::Result::Taken:
            break;
        case Platform::FolderLock::Result::HeldElsewhere:
            if (holder > 0)
                Platform::Log(Platform::LogLevel::Error,
                              "Another editor (process %ld) is working in the game folder %s; this editor stops.\n",
                              holder, folder.c_str());
            else
                Platform::Log(Platform::LogLevel::Error,
                              "Another editor is working in the game folder %s; this editor stops.\n", folder.c_str());
            std::exit(1);
        case Platform::FolderLock::Result::Refused:
            // A file planted under the lock's name is left as it is; nothing is loaded yet, so
            // stopping here loses nothing.
            Platform::Log(Platform::LogLevel::Error,
                          "The game folder cannot be locked for the editor: %s; this editor stops.\n", reason.c_str());
            std::exit(1);
        case Platform::FolderLock::Result::Failed:
            // A folder that cannot hold the lock file cannot hold play copies either.
            Platform::Log(Platform::LogLevel::Warning,
                          "The game folder cannot be locked for the editor (%s); another editor could work in it.\n",
                          reason.c_str());
            return;
    }
    OnRelease([this] { editorLock.Release(); });
    // Temporaries of saves that a killed process left behind; only the folder's owner removes them.
    if (const std::size_t removed = Platform::RemoveOrphanedTemporaries(folder))
        Platform::Log(Platform::LogLevel::Info, "Removed %zu unfinished temporary file(s) left by an earlier run.\n",
                      removed);
}

// The start-up, in the order docs/frame.md gives. Each step that installs a global or hands out
// an object registers its undo; ReleaseEngineObjects runs them in reverse.
void GameWindow::Init() {
    LoadConfig();
    if (EditorActive)
        LockGameFolder();
    // Releasing the console has no meaning here: output stays on standard output.

    if (!CreateGLWindow(WindowTitle, Width, Height)) {
        Platform::Log(Platform::LogLevel::Error,
                      "Fatal Error. The window or its OpenGL context could not be created.\n");
        std::exit(1);
    }
    if (Fullscreen)
        SetFullscreen();
    else
        SetWindowed();
    SetSwapInterval(VSync);
    // Characters as the environment's locale has them, so the script runtime (started with the
    // systems below) writes its console text in that encoding: UTF-8 rather than "?" for what
    // ASCII lacks. Only LC_CTYPE: numbers keep the C locale (LC_NUMERIC stays "C"), so files,
    // messages and parsing format and read them as before. After the window is made: its title
    // is then written as a plain string that every window tool reads (under a UTF-8 locale the
    // window layer labels it "UTF-8", which tools such as xdotool do not decode).
    std::setlocale(LC_CTYPE, "");

    CreateManagers();
    SubscribePlayStateHandlers();

    world = std::make_shared<BKCS::World>();
    Serializer::Instance().SetWorld(world.get());
    Serializer::Instance().ResetCursor();
    OnRelease([this] {
        Serializer::Instance().SetWorld(nullptr);
        world.reset();
    });
    sceneManager->Init(world, fileManager);

    globalVariableManager = std::make_shared<Manager::GlobalVariableManager>(Manager::GlobalVariableFileName);
    OnRelease([this] { globalVariableManager.reset(); });  // writes the global-variable file
    // A lost display ends the process at once: only the files a normal exit writes or removes.
    Platform::SetDisplayLostHandler([this] {
        if (globalVariableManager)
            globalVariableManager->Save();
        if (sceneManager) {
            sceneManager->DeleteTempFiles();
            sceneManager->DeleteSnapshotFiles();
        }
    });
    OnRelease([] { Platform::SetDisplayLostHandler(nullptr); });

    RegisterComponentsAndSystems();

    if (EditorActive) {
        if (const auto& factory = Editor::GetEditorFactory()) {
            editor = factory();
            editor->Init(world);
            Editor::CurrentEditor() = editor;
            OnRelease([this] {
                Editor::CurrentEditor().reset();
                editor.reset();
            });
        }
    }

    if (rendererSystem)
        Serializer::Instance().RegisterObject("Renderer", rendererSystem.get());
    Serializer::Instance().RegisterObject("PostProcessing", fboManager.get());
    if (audioSystem)
        Serializer::Instance().RegisterObject("AudioProfiles", audioSystem.get());
    OnRelease([] {
        Serializer::Instance().UnregisterObject("AudioProfiles");
        Serializer::Instance().UnregisterObject("Renderer");
        Serializer::Instance().UnregisterObject("PostProcessing");
    });
    hierarchyManager = std::make_shared<Manager::HierarchyManager>(world.get());
    OnRelease([this] { hierarchyManager.reset(); });
    Reflection::RegisterTypes();
    Component::RegisterComponentTypes();
    Reflection::RegisterEventTypes();

    LaunchEvent launch;
    EventBus::Publish(launch);

    WindowsResizeEvent resize;
    FitSixteenByNine(clientWidth, clientHeight, resize.width, resize.height);
    resize.windowWidth = clientWidth;
    resize.windowHeight = clientHeight;
    EventBus::Publish(resize);
}

void GameWindow::CreateManagers() {
    assetManager = std::make_shared<Manager::AssetManager>();
    Manager::AssetManager::Install(assetManager.get());
    OnRelease([this] {
        Manager::AssetManager::Install(nullptr);
        assetManager.reset();
    });
    assetManager->LoadDefaultAssets();

    timeManager = std::make_shared<Manager::TimeManager>();
    // No frame limit for an absent or non-positive target rate.
    timeManager->frameTime = TargetFPS > 0 ? 1.0f / static_cast<float>(TargetFPS) : 0.0f;
    inputManager = std::make_shared<Manager::InputManager>();
    OnRelease([this] {
        inputManager.reset();
        timeManager.reset();
    });

    try {
        fileManager =
            std::make_shared<Manager::FileManager>(std::filesystem::current_path().string() + "\\" + ResourceDir);
    } catch (const std::filesystem::filesystem_error& error) {
        Platform::Log(Platform::LogLevel::Error, "Fatal Error. The resource folder cannot be read: %s\n", error.what());
        std::exit(1);
    }
    OnRelease([this] { fileManager.reset(); });

    fboManager = std::make_shared<Manager::FBOManager>();  // its programs come from the asset manager
    Manager::FBOManager::Install(fboManager.get());
    OnRelease([this] {
        Manager::FBOManager::Install(nullptr);
        fboManager.reset();
    });

    sceneManager = std::make_shared<Manager::SceneManager>("Resources\\Scenes\\");
    sceneManager->confineCursor = [this](bool confine) {
        if (confine)
            ClipCursorToWindow();
        else
            window->ClipCursor(false);
    };
    sceneManager->setSaturation = [this](float scale) { fboManager->saturateScale = scale; };
    OnRelease([this] { sceneManager.reset(); });

    videoResourceManager = std::make_shared<Manager::VideoResourceManager>();
    Manager::VideoResourceManager::Install(videoResourceManager.get());
    OnRelease([this] {
        Manager::VideoResourceManager::Install(nullptr);
        videoResourceManager.reset();
    });
}

void GameWindow::SubscribePlayStateHandlers() {
    if (EditorActive) {
        EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) { return OnSceneStop(); });
        EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) { return OnScenePlay(); });
        EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) { return OnScenePause(); });
        EventBus::Subscribe<SceneUnpauseEvent>(this, [this](const SceneUnpauseEvent*) { return OnSceneUnpause(); });
        EventBus::Subscribe<SceneStepInEvent>(this, [this](const SceneStepInEvent*) { return OnSceneStepIn(); });
        EventBus::Subscribe<SceneStepOutEvent>(this, [this](const SceneStepOutEvent*) { return OnSceneStepOut(); });
    }
    EventBus::Subscribe<GenerateCameras>(this, [this](const GenerateCameras*) { return OnGenerateCameras(); });
}

void GameWindow::RegisterComponentsAndSystems() {
    using namespace Component;
    using namespace System;
    RegisterAllComponents(*world);

    // The system table, in its order.
    inputSystem = world->AddSystem<InputSystem>();
    prefabSystem = world->AddSystem<PrefabSystem, PrefabComponent>();
    transformSystem = world->AddSystem<TransformSystem, TransformComponent>();
    parentChildTransformSystem = world->AddSystem<ParentChildTransformSystem, TransformComponent>();
    particleUpdateSystem =
        world->AddSystem<ParticleUpdateSystem, ObjectComponent, TransformComponent, ParticleEmitterComponent>();
    physicsSystem = world->AddSystem<PhysicsSystem, ObjectComponent, TransformComponent, PhysicsComponent>();
    cameraSystem = world->AddSystem<CameraSystem, TransformComponent, CameraComponent>();
    cameraControlSystem =
        world->AddSystem<CameraControlSystem, ObjectComponent, TransformComponent, CameraControllerComponent>();
    uiTransformSystem = world->AddSystem<UITransformSystem, ObjectComponent, UITransformComponent>();
    uiButtonSystem =
        world->AddSystem<UIButtonSystem, ObjectComponent, UITransformComponent, UIImageComponent, UIButtonComponent>();
    uiCheckboxSystem = world->AddSystem<UICheckboxSystem, ObjectComponent, UITransformComponent, UIImageComponent,
                                        UICheckboxComponent>();
    uiSliderSystem = world->AddSystem<UISliderSystem, ObjectComponent, UITransformComponent, UIImageComponent,
                                      UISliderThumbComponent>();
    lightingSystem = world->AddSystem<LightingSystem, TransformComponent, LightComponent>();

    // The layers above the engine context add their hooks and systems here, the board and script
    // systems' place in the table.
    for (const EngineModule& module : EngineModules()) {
        if (module.start)
            module.start(*this);
        if (module.stop)
            OnRelease([this, stop = module.stop] { stop(*this); });
    }

    videoUpdateSystem = world->AddSystem<VideoUpdateSystem, TransformComponent, VideoRendererComponent>();
    rendererSystem = world->AddSystem<RendererSystem, TransformComponent, RendererComponent>();
    trailRendererSystem = world->AddSystem<TrailRendererSystem, TransformComponent, TrailRendererComponent>();
    particleRenderSystem = world->AddSystem<ParticleRenderSystem, TransformComponent, ParticleEmitterComponent>();
    spriteRendererSystem = world->AddSystem<SpriteRendererSystem, TransformComponent, SpriteComponent>();
    videoRendererSystem = world->AddSystem<VideoRendererSystem, TransformComponent, VideoRendererComponent>();
    uiTextRenderSystem = world->AddSystem<UITextRenderSystem, ObjectComponent, UITransformComponent, UITextComponent>();
    uiRenderSystem = world->AddSystem<UIRenderSystem, ObjectComponent, UITransformComponent, UIImageComponent>();
    debugRendererSystem =
        world->AddSystem<DebugRendererSystem, ObjectComponent, TransformComponent, RendererComponent>();
    audioSystem = world->AddSystem<AudioSystem, ObjectComponent, TransformComponent, AudioEmitterComponent>();
    OnRelease([this] { ReleaseSystems(); });

    // What the systems need of the managers.
    uiButtonSystem->inputManager = inputManager;
    uiCheckboxSystem->inputManager = inputManager;
    uiSliderSystem->inputManager = inputManager;
    physicsSystem->timeManager = timeManager;
    audioSystem->timeManager = timeManager.get();
    audioSystem->fileManager = fileManager.get();
    // A scene change ends the physics run before the entities go.
    sceneManager->endPhysics = [this] { physicsSystem->OnSceneStop(); };
    OnRelease([this] { sceneManager->endPhysics = nullptr; });

    world->InitSystems();
}

void GameWindow::Shutdown() {
    world->DestroyAllEntities();
    world->ExitSystems();
    if (EngineConfig().EditorActive && editor)
        editor->Shutdown();
    sceneManager->DeleteTempFiles();
    sceneManager->DeleteSnapshotFiles();
}

int GameWindow::Run() {
    Init();
    while (running) {
        PumpMessages();
        if (focused) {
            if (running)
                Update();
            SwapBuffers();
        }
    }
    Shutdown();
    Quit();
    return exitStatus;
}

void GameWindow::RequestExit(int32_t status) {
    exitStatus = status;
    running = false;
}

void GameWindow::Quit() {
    ReleaseEngineObjects();
    Win32Helper::Quit();
}

void GameWindow::NameMainThread() {
    Platform::NameCurrentThread("Main BraskEngine Thread");
}

void GameWindow::OnResize(int32_t width, int32_t height) {
    WindowsResizeEvent event;
    FitSixteenByNine(width, height, event.width, event.height);
    event.windowWidth = width;
    event.windowHeight = height;
    EventBus::Publish(event);
}

void GameWindow::OnGainFocus() {
    WindowsGainFocusEvent event;
    EventBus::Publish(event);
}

void GameWindow::OnLoseFocus() {
    WindowsLoseFocusEvent event;
    EventBus::Publish(event);
}

void GameWindow::OnMouseScroll(int16_t delta) {
    MouseScrolledEvent event;
    event._x = 0.0f;
    event._y = static_cast<float>(delta);
    EventBus::Publish(event);
}

// Button events come from the input manager's poll alone, once per fixed step with that step's
// modifiers; the platform input state keeps the presses that end before the poll comes.
void GameWindow::OnLButtonDown() {}
void GameWindow::OnLButtonUp() {}

void GameWindow::OnRButtonDown() {}
void GameWindow::OnRButtonUp() {}

void GameWindow::OnMButtonDown() {
    MMouseDownEvent event;
    EventBus::Publish(event);
}

void GameWindow::OnMButtonUp() {
    MMouseReleasedEvent event;
    EventBus::Publish(event);
}

void GameWindow::WndProcHook(const Platform::WindowEvent&) {}

bool GameWindow::OnSceneStop() {
    SceneState() = 0;
    return false;
}
bool GameWindow::OnScenePlay() {
    SceneState() = 1;
    return false;
}
bool GameWindow::OnScenePause() {
    SceneState() = 2;
    return false;
}
bool GameWindow::OnSceneUnpause() {
    SceneState() = 3;
    return false;
}
bool GameWindow::OnSceneStepIn() {
    SceneState() = 4;
    return false;
}
bool GameWindow::OnSceneStepOut() {
    SceneState() = 5;
    return false;
}

namespace {
Entity CreateCamera(BKCS::World& world, const char* name, const Math::Vec3& position) {
    const Entity camera = world.CreateEntity();
    if (camera == NoEntity)
        return NoEntity;
    world.AddComponent(camera, Component::ObjectComponent{name});
    Component::TransformComponent transform;
    transform.position = position;
    world.AddComponent(camera, transform);
    world.AddComponent(camera, Component::CameraComponent{});
    world.AddComponent(camera, Component::CameraControllerComponent{});
    return camera;
}
}  // namespace

bool GameWindow::OnGenerateCameras() {
    // Every call creates new cameras; the camera system takes them as editor, game and active camera.
    const bool editorMode = EngineConfig().EditorActive;
    const Entity editorCamera =
        editorMode ? CreateCamera(*world, "Editor Camera", Math::Vec3(0.0f, 0.0f, 5.0f)) : NoEntity;
    const Entity gameCamera = CreateCamera(*world, "Game Camera", Math::Vec3(0.0f, 0.0f, 0.0f));
    if (auto cameras = world->GetSystem<System::CameraSystem>()) {
        if (editorMode)
            cameras->editorCamera = editorCamera;
        cameras->gameCamera = gameCamera;
        cameras->activeCamera = editorMode ? editorCamera : gameCamera;
    }
    return false;
}

}  // namespace Engine
}  // namespace BK
