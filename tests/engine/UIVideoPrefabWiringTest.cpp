// The engine started for real (Xvfb) registers the prefab, UI and video systems in the system
// table's order, each in its list, and hands the widget systems its input manager.
// Skipped without an X display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "ecs/World.h"
#include "engine/GameWindow.h"
#include "gameplay/PrefabSystem.h"
#include "gameplay/UIButtonSystem.h"
#include "gameplay/UICheckboxSystem.h"
#include "gameplay/UISliderSystem.h"
#include "gameplay/UITransformSystem.h"
#include "gameplay/VideoUpdateSystem.h"
#include "rendering/CameraSystem.h"
#include "rendering/RendererSystem.h"
#include "rendering/UIRenderSystem.h"
#include "rendering/UITextRenderSystem.h"
#include "rendering/VideoRendererSystem.h"

namespace fs = std::filesystem;
using BK::Engine::GameWindow;
using BKCS::SystemList;

namespace {

// Gives a system's position in one list of the world, or -1 when it is not registered or sits in
// another list. The test starts a real engine, collects these positions in the expected order and
// checks that they ascend, so a misplaced system shows up as a break in the order. Other systems
// may stand between the ones named here. The engine must stay up while the world is queried.
template <class S>
std::ptrdiff_t IndexIn(const BKCS::World& world, SystemList list) {
    const auto& systems = world.Systems().List(list);
    const auto system = world.GetSystem<S>();
    const auto found = std::find(systems.begin(), systems.end(), system);
    // The null check covers an unregistered system, for which GetSystem gives null.
    return system && found != systems.end() ? found - systems.begin() : -1;
}

TEST(UIVideoPrefabWiring, SystemsJoinTheirListsInTableOrder) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    const fs::path previous = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("brask-ui-wiring-" + std::to_string(getpid()));
    fs::create_directories(dir / "Resources" / "Config");
    std::ofstream(dir / "Resources" / "Config" / "config.ini")
        << "WindowTitle UIWiringTest\nWidth 320\nHeight 200\nTargetFPS 0\nEditorActive 0\nVSync 0\n";
    std::ofstream(dir / "GlobalVariableFile.txt") << "Lives int 3\n";
    // The engine looks for its files relative to the current directory, so the switch has to come
    // before Init.
    fs::current_path(dir);
    {
        GameWindow engine;
        engine.Init();
        // This reference is valid only until the engine is shut down, so the queries below come
        // before that.
        const BKCS::World& world = *engine.GetWorld();
        using namespace BK::System;
        const std::ptrdiff_t gameplay[] = {
            IndexIn<CameraSystem>(world, SystemList::Gameplay),
            IndexIn<UITransformSystem>(world, SystemList::Gameplay),
            IndexIn<UIButtonSystem>(world, SystemList::Gameplay),
            IndexIn<UICheckboxSystem>(world, SystemList::Gameplay),
            IndexIn<UISliderSystem>(world, SystemList::Gameplay),
            IndexIn<VideoUpdateSystem>(world, SystemList::Gameplay),
        };
        // Together with the sort check this proves that the six systems are present. A -1 further
        // on would break the ascending order, but a -1 in front would not, so the first index is
        // tested by itself.
        EXPECT_GE(gameplay[0], 0);
        EXPECT_TRUE(std::is_sorted(std::begin(gameplay), std::end(gameplay)));
        // Pins video updates to the very end: a gameplay system registered after them fails here,
        // even though the order above would still ascend.
        EXPECT_EQ(IndexIn<VideoUpdateSystem>(world, SystemList::Gameplay),
                  static_cast<std::ptrdiff_t>(world.Systems().List(SystemList::Gameplay).size()) - 1);
        // Prefabs come first in the scene list, ahead of its other systems.
        EXPECT_EQ(IndexIn<PrefabSystem>(world, SystemList::Scene), 0);
        const std::ptrdiff_t frame[] = {
            IndexIn<RendererSystem>(world, SystemList::Frame),
            IndexIn<VideoRendererSystem>(world, SystemList::Frame),
            IndexIn<UITextRenderSystem>(world, SystemList::Frame),
            IndexIn<UIRenderSystem>(world, SystemList::Frame),
        };
        // The same pair of checks as for the gameplay list: first index present, then ascending
        // order.
        EXPECT_GE(frame[0], 0);
        EXPECT_TRUE(std::is_sorted(std::begin(frame), std::end(frame)));
        // The addresses are compared as plain pointers, so each widget system must share the
        // engine's own input manager; a separate instance with equal contents would fail.
        for (const void* input : {static_cast<const void*>(world.GetSystem<UIButtonSystem>()->inputManager.get()),
                                  static_cast<const void*>(world.GetSystem<UICheckboxSystem>()->inputManager.get()),
                                  static_cast<const void*>(world.GetSystem<UISliderSystem>()->inputManager.get())})
            EXPECT_EQ(input, engine.inputManager.get());
        // The renderers found their programs.
        EXPECT_NE(world.GetSystem<UIRenderSystem>()->program, nullptr);
        EXPECT_NE(world.GetSystem<UITextRenderSystem>()->program, nullptr);
        engine.Shutdown();
        engine.Quit();
    }
    fs::current_path(previous);
    fs::remove_all(dir);
}

}  // namespace
