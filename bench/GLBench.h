// What the GL benchmarks share: a window, the sample game as the working folder (its shaders and
// default assets), the asset and framebuffer managers installed, the framebuffers sized to the
// window, a world with the 23 components registered and a camera system, the active camera, and
// the one scene a benchmark program builds for all its benchmarks. Depends on the engine's
// libraries and Google Benchmark.
#pragma once

#include <benchmark/benchmark.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "assets/AssetManager.h"
#include "components/Components.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/WindowEvents.h"
#include "platform/Window.h"
#include "rendering/CameraSystem.h"
#include "rendering/FBOManager.h"

struct GLBench {
    Platform::Window window;
    std::shared_ptr<BK::Manager::AssetManager> assets;
    std::shared_ptr<BK::Manager::FBOManager> fbo;
    std::shared_ptr<BKCS::World> world;
    std::shared_ptr<BK::System::CameraSystem> cameras;
    Entity camera = NoEntity;
    int width = 0;
    int height = 0;
    bool ready = false;  // the scene is built

    // False, with nothing made, without a display or a window (a new connection is tried once).
    bool Open(const char* title, int windowWidth, int windowHeight) {
        if (!std::getenv("DISPLAY") ||
            !(window.Create(title, windowWidth, windowHeight) || window.Create(title, windowWidth, windowHeight)))
            return false;
        width = windowWidth;
        height = windowHeight;
        std::filesystem::current_path(std::filesystem::path(BRASK_SOURCE_DIR) / "SampleGame");
        assets = std::make_shared<BK::Manager::AssetManager>();
        BK::Manager::AssetManager::Install(assets.get());
        assets->LoadDefaultAssets();
        fbo = std::make_shared<BK::Manager::FBOManager>();
        BK::Manager::FBOManager::Install(fbo.get());
        PublishWindowSize();
        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        using namespace BK::Component;
        cameras = world->AddSystem<BK::System::CameraSystem, TransformComponent, CameraComponent>();
        return true;
    }

    // The window's size to every subscriber (again for systems whose Init subscribes).
    void PublishWindowSize() const {
        WindowsResizeEvent resize;
        resize.width = resize.windowWidth = width;
        resize.height = resize.windowHeight = height;
        EventBus::Publish(resize);
    }

    // An entity with this transform and lens, made the active camera.
    void AddActiveCamera(const BK::Component::TransformComponent& transform,
                         const BK::Component::CameraComponent& lens) {
        camera = world->CreateEntity();
        world->AddComponent(camera, transform);
        world->AddComponent(camera, lens);
        cameras->activeCamera = camera;
    }

    // The active camera at `eye` looking at the origin: 70 degrees, 16:9, from 0.01 to 2000.
    void AddCameraLookingAtOrigin(const BK::Math::Vec3& eye) {
        BK::Component::CameraComponent lens;
        lens.view = glm::lookAt(eye, BK::Math::Vec3(0.0f), BK::Math::Vec3(0.0f, 1.0f, 0.0f));
        lens.projection = glm::perspective(glm::radians(70.0f), 16.0f / 9.0f, 0.01f, 2000.0f);
        BK::Component::TransformComponent transform;
        transform.worldMatrix = glm::inverse(lens.view);
        AddActiveCamera(transform, lens);
    }

    // False, with the benchmark skipped, when the scene could not be built.
    bool Ready(benchmark::State& state) const {
        if (!ready)
            state.SkipWithError("needs an X display with GL");
        return ready;
    }
};

// The program's one scene, built by `build` on the first call once the window opened (and never
// without one); it lives until the process ends.
template <class Scene>
Scene& SharedScene(const char* title, int width, int height, void (*build)(Scene&)) {
    static Scene* scene = [&] {
        auto* s = new Scene();
        if (s->Open(title, width, height)) {
            build(*s);
            s->ready = true;
        }
        return s;
    }();
    return *scene;
}
