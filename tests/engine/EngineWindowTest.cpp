// Start-up for real under Xvfb: the engine reads its configuration, opens its window with the
// configured title and client size, publishes LaunchEvent and the 16:9 resize, and draws.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <filesystem>
#include <fstream>

#include "core/EventBus.h"
#include "ecs/World.h"
#include "engine/GameWindow.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "managers/TimeManager.h"

namespace fs = std::filesystem;

// Runs one engine through its whole life inside a throwaway game folder. The listeners are
// subscribed before Init because the events they record are published during it. After Init the
// window, the recorded events and one drawn pixel are compared with the configuration, and then
// the engine is shut down. The current directory and the event bus are shared by the process, so
// both are put back at the end.
TEST(EngineWindow, StartsFromItsConfigurationAndDraws) {
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "needs an X display";
    const fs::path previous = fs::current_path();
    const fs::path dir = fs::temp_directory_path() / ("brask-engine-window-" + std::to_string(getpid()));
    fs::create_directories(dir / "Resources" / "Config");
    // The stream is a temporary that closes at the end of the statement, so the text is on disk
    // before Init reads it.
    std::ofstream(dir / "Resources" / "Config" / "config.ini")
        << "WindowTitle EngineWindowTest\nWidth 640\nHeight 400\nTargetFPS 0\nEditorActive 0\nVSync 0\n";
    std::ofstream(dir / "GlobalVariableFile.txt") << "Lives int 3\n";
    fs::current_path(dir);

    std::vector<std::string> published;
    WindowsResizeEvent resize;
    int owner = 0;
    EventBus::Subscribe<LaunchEvent>(&owner, [&](const LaunchEvent* e) {
        published.push_back(e->GetName());
        return false;
    });
    EventBus::Subscribe<WindowsResizeEvent>(&owner, [&](const WindowsResizeEvent* e) {
        published.push_back(e->GetName());
        resize = *e;
        return false;
    });

    {
        BK::Engine::GameWindow engine;
        engine.Init();
        EXPECT_EQ(engine.GetPlatformWindow().Title(), "EngineWindowTest");
        EXPECT_EQ(engine.clientWidth, 640);
        EXPECT_EQ(engine.clientHeight, 400);
        EXPECT_FALSE(engine.fullscreen);
        EXPECT_EQ(engine.timeManager->frameTime, 0.0f);  // TargetFPS 0: no frame limit, frames still run
        // Stops the test here if too little was published, since published[0] and back() must not
        // be read from an empty vector.
        ASSERT_GE(published.size(), 2u);
        EXPECT_EQ(published[0], "LaunchEvent");
        EXPECT_EQ(published.back(), "WindowsResizeEvent");
        EXPECT_EQ(resize.width, 640);
        // The event's size is the 16:9 area inside the window: 640 * 9 / 16 = 360, while
        // windowHeight keeps the configured 400.
        EXPECT_EQ(resize.height, 360);
        EXPECT_EQ(resize.windowWidth, 640);
        EXPECT_EQ(resize.windowHeight, 400);

        engine.PumpMessages();
        engine.Update();
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        unsigned char pixel[4] = {};
        glReadPixels(320, 200, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        // An 8-bit channel holds the clear colour times 255: 0.2 gives 51, 0.4 gives 102 and 0.6
        // gives 153, with one unit left for rounding.
        EXPECT_NEAR(pixel[0], 51, 1);
        EXPECT_NEAR(pixel[1], 102, 1);
        EXPECT_NEAR(pixel[2], 153, 1);
        engine.SwapBuffers();

        engine.Shutdown();
        engine.Quit();
        EXPECT_FALSE(engine.GetPlatformWindow().IsOpen());
    }
    EventBus::Unsubscribe(&owner);
    fs::current_path(previous);
    fs::remove_all(dir);
}
