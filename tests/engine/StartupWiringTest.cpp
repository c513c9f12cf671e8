// The start-up's wiring on an engine started for real (Xvfb): the engine installs the globals the
// lower layers reach (asset, framebuffer and video managers, the serializer's world), modules of
// the layers above join after the engine's systems and before any Init, and the shutdown undoes
// it all in reverse. Skipped without an X display.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "TestTypes.h"
#include "assets/AssetManager.h"
#include "ecs/World.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "rendering/FBOManager.h"
#include "rendering/LightingSystem.h"
#include "rendering/RendererSystem.h"
#include "serialization/Serializer.h"
#include "video/VideoResourceManager.h"

namespace fs = std::filesystem;
using BK::Engine::GameWindow;
using BK::Manager::AssetManager;
using BK::Manager::FBOManager;
using BK::Manager::VideoResourceManager;

namespace {

// Whether every global points at the engine's own object (or every one is clear).
bool GlobalsAre(const GameWindow* engine) {
    return AssetManager::Current() == (engine ? engine->assetManager.get() : nullptr) &&
           FBOManager::Current() == (engine ? engine->fboManager.get() : nullptr) &&
           VideoResourceManager::Current() == (engine ? engine->videoResourceManager.get() : nullptr) &&
           Serializer::Instance().GetWorld() == (engine ? engine->GetWorld() : nullptr);
}

TEST(StartupWiring, ModulesJoinInOrderAndEverythingIsUndoneInReverse) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    const fs::path previous = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("brask-startup-wiring-" + std::to_string(getpid()));
    fs::create_directories(dir / "Resources" / "Config");
    std::ofstream(dir / "Resources" / "Config" / "config.ini")
        << "WindowTitle StartupWiringTest\nWidth 320\nHeight 200\nTargetFPS 0\nEditorActive 0\nVSync 0\n";
    std::ofstream(dir / "GlobalVariableFile.txt") << "Lives int 3\n";
    fs::current_path(dir);

    std::vector<std::string> log;
    TestTypes::CallLog().clear();
    for (const char* name : {"scripting", "boards"}) {
        BK::Engine::RegisterEngineModule({
            name,
            [&log, name](GameWindow& engine) {
                // At the board and script systems' place in the system table: after the lighting
                // system, before the renderers; the managers exist and no system has started yet.
                const bool ready = engine.GetWorld()->GetSystem<BK::System::LightingSystem>() &&
                                   !engine.GetWorld()->GetSystem<BK::System::RendererSystem>() && GlobalsAre(&engine);
                log.push_back(std::string("start ") + name + (ready ? "" : " (too early)"));
                if (std::string(name) == "scripting")
                    engine.GetWorld()->RegisterSystem<TestTypes::FrameSys>();
            },
            [&log, name](GameWindow& engine) {
                log.push_back(std::string("stop ") + name + (GlobalsAre(&engine) ? "" : " (too late)"));
            },
        });
    }

    {
        GameWindow engine;
        engine.Init();
        EXPECT_TRUE(GlobalsAre(&engine));
        EXPECT_EQ(TestTypes::CallLog(), std::vector<std::string>{"init3"}) << "a module's system is initialised";
        engine.Shutdown();
        engine.Quit();
        EXPECT_TRUE(GlobalsAre(nullptr));
        EXPECT_EQ(Serializer::Instance().Sections().count("PostProcessing"), 0u) << "no section outlives its object";
        EXPECT_EQ(engine.assetManager, nullptr);
        EXPECT_EQ(engine.GetWorld(), nullptr);
    }
    const std::vector<std::string> expected = {"start scripting", "start boards", "stop boards", "stop scripting"};
    EXPECT_EQ(log, expected);

    BK::Engine::ClearEngineModules();
    fs::current_path(previous);
    fs::remove_all(dir);
}

}  // namespace
