// Engine context: configuration, start-up order, shutdown, window operations and the
// play-state handlers. The frame itself is in FrameLoop.cpp.
#include "core/engine/GameWindow.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "assets/AssetManager.h"
#include "components/Components.h"
#include "core/EngineConfig.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/EventReflection.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "gameplay/ParentChildTransformSystem.h"
#include "gameplay/TransformSystem.h"
#include "input/InputManager.h"
#include "input/InputSystem.h"
#include "managers/FileManager.h"
#include "managers/GlobalVariableManager.h"
#include "managers/HierarchyManager.h"
#include "managers/SceneManager.h"
#include "managers/TimeManager.h"
#include "platform/Path.h"
#include "reflection/Reflection.h"
#include "rendering/CameraSystem.h"
#include "rendering/FBOManager.h"
#include "rendering/LightingSystem.h"
#include "rendering/RendererSystem.h"
#include "serialization/Serializer.h"
#include "video/VideoResourceManager.h"

namespace BK {

// One process-wide number, returned by reference so that the play-state handlers below can write
// it. It starts at 0, the same value a scene stop stores.
int32_t& SceneState() {
    static int32_t state = 0;
    return state;
}

namespace Engine {

// The object is built on the first call and destroyed at process exit, which includes the
// std::exit calls in LoadConfig and Init.
GameWindow* GameWindow::Instance() {
    static GameWindow instance;
    return &instance;
}

// The subscribed lambdas capture this, so they are removed before anything is released. After a
// normal Run the release finds empty pointers and does nothing; after an early exit from Init it
// frees whatever had been created by then.
GameWindow::~GameWindow() {
    EventBus::Unsubscribe(this);
    ReleaseEngineObjects();
}

// Each reset drops only this object's reference, so something shared elsewhere lives until its
// last holder lets go. Calling this twice is harmless, and both Quit and the destructor do.
void GameWindow::ReleaseEngineObjects() {
    // Reverse of the field order: systems, editor, world, then the managers from last to first.
    inputSystem.reset();
    lightingSystem.reset();
    rendererSystem.reset();
    cameraSystem.reset();
    parentChildTransformSystem.reset();
    transformSystem.reset();
    // Init stores the editor in this slot as well as in the field, so both are cleared before the
    // world goes.
    Editor::CurrentEditor().reset();
    editor.reset();
    world.reset();
    globalVariableManager.reset();  // writes the global-variable file
    videoResourceManager.reset();
    fboManager.reset();
    sceneManager.reset();
    hierarchyManager.reset();
    fileManager.reset();
    timeManager.reset();
    inputManager.reset();
    assetManager.reset();
}

// Copies the settings into the window's own fields and keeps the whole set in EngineConfig(),
// which Shutdown and OnGenerateCameras read later. A file that cannot be opened ends the process
// with status 1.
void GameWindow::LoadConfig() {
    std::ifstream file(Platform::NativePath(ConfigPath));
    if (!file) {
        std::printf("Unable to open %s: %s\n", ConfigPath, std::strerror(errno));
        std::printf("Fatal Error. Config.ini not found.\n");
        std::exit(1);
    }
    EngineConfigValues config = ParseConfig(file);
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
    std::printf("Config.ini file loaded successfully.\n");
}

// Brings the engine up in dependency order: configuration, window and OpenGL context, managers,
// event subscriptions, world, components and systems, editor, then the registrations by name and
// type. Events go out last. A later step uses pointers made by earlier ones without testing them,
// so moving a step up can hand out a null pointer.
void GameWindow::Init() {
    LoadConfig();
    // Releasing the console has no meaning here: output stays on standard output.

    if (!CreateGLWindow(WindowTitle, Width, Height)) {
        std::printf("Fatal Error. The window or its OpenGL context could not be created.\n");
        std::exit(1);
    }
    if (Fullscreen)
        SetFullscreen();
    else
        SetWindowed();
    // The swap interval applies to an OpenGL context, so this has to follow the window's creation.
    SetSwapInterval(VSync);

    assetManager = std::make_shared<Manager::AssetManager>();
    assetManager->LoadDefaultAssets();
    inputManager = std::make_shared<Manager::InputManager>();
    timeManager = std::make_shared<Manager::TimeManager>();
    inputManager->timeManager = timeManager;
    // No frame limit for an absent or non-positive target rate.
    timeManager->frameTime = TargetFPS > 0 ? 1.0f / static_cast<float>(TargetFPS) : 0.0f;
    // current_path throws when the working directory cannot be determined; the handler turns that
    // into a message and exit status 1 instead of an uncaught exception.
    try {
        fileManager =
            std::make_shared<Manager::FileManager>(std::filesystem::current_path().string() + "\\" + ResourceDir);
    } catch (const std::filesystem::filesystem_error& error) {
        std::printf("Fatal Error. The resource folder cannot be read: %s\n", error.what());
        std::exit(1);
    }
    sceneManager = std::make_shared<Manager::SceneManager>("Resources\\Scenes\\");
    // The callback holds a raw pointer to this object, which must therefore outlive every call of
    // it.
    sceneManager->confineCursor = [this](bool confine) {
        if (confine)
            ClipCursorToWindow();
        else
            window->ClipCursor(false);
    };
    fboManager = std::make_shared<Manager::FBOManager>();
    videoResourceManager = std::make_shared<Manager::VideoResourceManager>();

    // Only an editor session follows the play-state events; in a game session these handlers never
    // run and leave SceneState alone. Camera generation, subscribed below, is needed in both.
    if (EditorActive) {
        EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) { return OnSceneStop(); });
        EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) { return OnScenePlay(); });
        EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) { return OnScenePause(); });
        EventBus::Subscribe<SceneUnpauseEvent>(this, [this](const SceneUnpauseEvent*) { return OnSceneUnpause(); });
        EventBus::Subscribe<SceneStepInEvent>(this, [this](const SceneStepInEvent*) { return OnSceneStepIn(); });
        EventBus::Subscribe<SceneStepOutEvent>(this, [this](const SceneStepOutEvent*) { return OnSceneStepOut(); });
    }
    EventBus::Subscribe<GenerateCameras>(this, [this](const GenerateCameras*) { return OnGenerateCameras(); });

    world = std::make_shared<BKCS::World>();
    // The serializer gets a plain pointer and no share in the world, so it must not use it once
    // ReleaseEngineObjects has dropped the world. The renderer and framebuffer manager registered
    // further down are handed over the same way.
    Serializer::Instance().SetWorld(world.get());
    Serializer::Instance().ResetCursor();
    sceneManager->Init(world, fileManager, fboManager);

    globalVariableManager = std::make_shared<Manager::GlobalVariableManager>(Manager::GlobalVariableFileName);
    // Has to run before the editor is created and before the renderer is registered, because it
    // fills rendererSystem and gives the world its component types.
    RegisterComponentsAndSystems();

    if (EditorActive) {
        // An empty std::function tests false, so without an installed factory the editor stays
        // null and the engine runs on. An installed factory must return an object, since Init is
        // called on it at once.
        if (const auto& factory = Editor::GetEditorFactory()) {
            editor = factory();
            editor->Init(world);
            Editor::CurrentEditor() = editor;
        }
    }

    if (rendererSystem)
        Serializer::Instance().RegisterObject("Renderer", rendererSystem.get());
    Serializer::Instance().RegisterObject("PostProcessing", fboManager.get());
    hierarchyManager = std::make_shared<Manager::HierarchyManager>(world.get());
    Reflection::RegisterTypes();
    Component::RegisterComponentTypes();
    Reflection::RegisterEventTypes();

    // Published only now so that handlers find the managers, world, systems and any editor in
    // place.
    LaunchEvent launch;
    EventBus::Publish(launch);

    // Announces the starting size before the first frame, without waiting for the user to resize.
    // The event carries both sizes: a 1280x1024 client area gives width and height 1280x720, while
    // windowWidth and windowHeight stay 1280x1024.
    WindowsResizeEvent resize;
    FitSixteenByNine(clientWidth, clientHeight, resize.width, resize.height);
    resize.windowWidth = clientWidth;
    resize.windowHeight = clientHeight;
    EventBus::Publish(resize);
}

// Components are registered first because their type numbers become the bits of the system
// signatures.
void GameWindow::RegisterComponentsAndSystems() {
    using namespace Component;
    RegisterAllComponents(*world);
    // Sets one bit per listed type; types numbered 0 and 3, for example, give binary 1001.
    auto signatureOf = [this](std::initializer_list<ComponentType> types) {
        Signature signature;
        for (ComponentType type : types)
            signature.set(type);
        return signature;
    };
    const ComponentType transform = world->GetComponentType<TransformComponent>();

    // The system table, in its order; each signature follows its system.
    inputSystem = world->RegisterSystem<System::InputSystem>();  // no signature: every entity qualifies
    transformSystem = world->RegisterSystem<System::TransformSystem>();
    world->SetSystemSignature<System::TransformSystem>(signatureOf({transform}));
    parentChildTransformSystem = world->RegisterSystem<System::ParentChildTransformSystem>();
    world->SetSystemSignature<System::ParentChildTransformSystem>(signatureOf({transform}));
    cameraSystem = world->RegisterSystem<System::CameraSystem>();
    world->SetSystemSignature<System::CameraSystem>(
        signatureOf({transform, world->GetComponentType<CameraComponent>()}));
    lightingSystem = world->RegisterSystem<System::LightingSystem>();
    world->SetSystemSignature<System::LightingSystem>(
        signatureOf({transform, world->GetComponentType<LightComponent>()}));
    rendererSystem = world->RegisterSystem<System::RendererSystem>();
    world->SetSystemSignature<System::RendererSystem>(
        signatureOf({transform, world->GetComponentType<RendererComponent>()}));

    // Runs once all systems and their signatures are in place.
    world->InitSystems();
}

// Entities are destroyed while the systems and managers still exist, and only then do the systems
// exit. Nothing is freed here; Quit does that afterwards, so the scene manager is still there to
// delete its files.
void GameWindow::Shutdown() {
    world->DestroyAllEntities();
    world->ExitSystems();
    // The editor can be null even in an editor session, when no factory was installed.
    if (EngineConfig().EditorActive && editor)
        editor->Shutdown();
    sceneManager->DeleteTempFiles();
    sceneManager->DeleteSnapshotFiles();
}

// Messages are pumped on every pass, but without focus there is neither an update nor a buffer
// swap, so the game stands still until focus returns. The result is always 0; start-up failures
// leave through std::exit(1) instead.
int GameWindow::Run() {
    Init();
    while (running) {
        PumpMessages();
        if (focused) {
            // Tested again because the messages just pumped may have ended the run.
            if (running)
                Update();
            SwapBuffers();
        }
    }
    Shutdown();
    Quit();
    return 0;
}

// Drops the engine objects before the base class does its own Quit.
void GameWindow::Quit() {
    ReleaseEngineObjects();
    Win32Helper::Quit();
}

void GameWindow::NameMainThread() {
    Platform::NameCurrentThread("Main BraskEngine Thread");
}

// A client height of 0, as when minimised, publishes a 0x0 image size, so subscribers must cope
// with an empty area.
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
    // The delta is passed on unscaled: 120 arrives as 120.0.
    event._y = static_cast<float>(delta);
    EventBus::Publish(event);
}

void GameWindow::OnLButtonDown() {
    LMouseDownEvent event;
    EventBus::Publish(event);
}

void GameWindow::OnLButtonUp() {
    LMouseReleasedEvent event;
    EventBus::Publish(event);
}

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

// The handlers from here to OnSceneStepOut only record the latest event as a number: stop 0, play
// 1, pause 2, unpause 3, step in 4, step out 5.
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
// Unpausing stores 3 and does not go back to the 1 of play, so code that reads SceneState has to
// tell the two apart or accept both.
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
// Builds one camera entity with its name, transform, camera and controller. When the world returns
// no entity, nothing is added and the caller gets NoEntity.
Entity CreateCamera(BKCS::World& world, const char* name, const Math::Vec3& position) {
    const Entity camera = world.CreateEntity();
    if (camera == NoEntity)
        return NoEntity;
    world.AddComponent(camera, Component::ObjectComponent{name});
    Component::TransformComponent transform;
    // Set before the add, so the component enters the world with its position.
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
    // The editor camera starts 5 units along +Z from the game camera, which sits at the origin. A
    // game session creates only the latter.
    const Entity editorCamera =
        editorMode ? CreateCamera(*world, "Editor Camera", Math::Vec3(0.0f, 0.0f, 5.0f)) : NoEntity;
    const Entity gameCamera = CreateCamera(*world, "Game Camera", Math::Vec3(0.0f, 0.0f, 0.0f));
    // The cameras exist even if no camera system is found; they are then just not assigned to any
    // role.
    if (auto cameras = world->GetSystem<System::CameraSystem>()) {
        // Without the editor, editorCamera is NoEntity here, so the system's own value is left as
        // it was.
        if (editorMode)
            cameras->editorCamera = editorCamera;
        cameras->gameCamera = gameCamera;
        // An editor session starts by looking through the editor camera, a game session through
        // the game camera.
        cameras->activeCamera = editorMode ? editorCamera : gameCamera;
    }
    return false;
}

}  // namespace Engine
}  // namespace BK
