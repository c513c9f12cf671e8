// What the GL benchmarks share: a window, the sample game as the working folder (its shaders and
// default assets), the asset and framebuffer managers installed, the framebuffers sized to the
// window, and a world with the 23 components registered. Depends on the engine's libraries.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "assets/AssetManager.h"
#include "components/Components.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/WindowEvents.h"
#include "platform/Window.h"
#include "rendering/FBOManager.h"

struct GLBench {
    Platform::Window window;
    std::shared_ptr<BK::Manager::AssetManager> assets;
    std::shared_ptr<BK::Manager::FBOManager> fbo;
    std::shared_ptr<BKCS::World> world;
    bool ready = false;  // set by the benchmark once its scene is built

    // False, with nothing made, without a display or a window (a new connection is tried once).
    bool Open(const char* title, int width, int height) {
        if (!std::getenv("DISPLAY") || !(window.Create(title, width, height) || window.Create(title, width, height)))
            return false;
        std::filesystem::current_path(std::filesystem::path(BRASK_SOURCE_DIR) / "SampleGame");
        assets = std::make_shared<BK::Manager::AssetManager>();
        BK::Manager::AssetManager::Install(assets.get());
        assets->LoadDefaultAssets();
        fbo = std::make_shared<BK::Manager::FBOManager>();
        BK::Manager::FBOManager::Install(fbo.get());
        WindowsResizeEvent resize;
        resize.width = resize.windowWidth = width;
        resize.height = resize.windowHeight = height;
        EventBus::Publish(resize);
        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        return true;
    }
};
