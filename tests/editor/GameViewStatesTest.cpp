// The editor's game view in every play state, in the running engine (Xvfb, editor mode, real
// keys): the shipped sample scene (no "Editor Camera") and a scene of only a camera, a light and
// a particle emitter go through F5 (play), F6 (pause), F6 (unpause) and F7 (stop), and after each
// key the game view's picture still shows the scene. Skipped without an X display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/prettywriter.h>
#include <rapidjson/stringbuffer.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "../engine/EngineTestDriver.h"
#include "EditorGameFolder.h"
#include "ecs/World.h"
#include "editor/EditorModule.h"
#include "editor/core/Editor.h"
#include "editor/windows/Logger.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "gameplay/ParticleUpdateSystem.h"
#include "managers/SceneManager.h"
#include "rendering/CameraSystem.h"
#include "rendering/FBOManager.h"

namespace {

namespace fs = std::filesystem;
using BK::Engine::GameWindow;

// The sample scene cut down to its game camera, its sun and its particle emitter ("Sparks"):
// nothing in it has a mesh.
bool WriteParticleScene(const fs::path& sample, const fs::path& target) {
    std::ifstream in(sample);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    rapidjson::Document document;
    document.Parse(text.c_str());
    if (document.HasParseError() || !document.HasMember("Entities"))
        return false;
    auto& allocator = document.GetAllocator();
    rapidjson::Value kept(rapidjson::kArrayType);
    rapidjson::Value active(rapidjson::kArrayType);
    for (auto& entity : document["Entities"].GetArray()) {
        const std::string name = entity["objectcomponent"]["name"].GetString();
        if (name != "Game Camera" && name != "Sun" && name != "Sparks")
            continue;
        entity["id"].SetInt(static_cast<int>(kept.Size()));
        active.PushBack(static_cast<int>(kept.Size()), allocator);
        kept.PushBack(entity, allocator);
    }
    if (kept.Size() != 3)
        return false;
    document["Entities"] = kept;
    document["Parents"].SetArray();
    document["ActiveStates"]["ActiveStates"] = active;
    rapidjson::StringBuffer buffer;
    rapidjson::PrettyWriter<rapidjson::StringBuffer> writer(buffer);
    document.Accept(writer);
    std::ofstream(target) << buffer.GetString();
    return true;
}

class GameViewStates : public ::testing::Test {
protected:
    static inline fs::path root;
    static inline GameWindow* engine = nullptr;
    static inline std::string windowId;

    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY"))
            return;
        root = fs::temp_directory_path() / ("brask-gameview-" + std::to_string(getpid()));
        const std::string title = "GameViewStates" + std::to_string(getpid());
        if (!EditorTest::PrepareEditorGame(root, title, false))
            return;
        const fs::path scenes = root / "Resources" / "Scenes";
        if (!WriteParticleScene(scenes / "SampleScene.scene", scenes / "Particles.scene"))
            return;
        fs::current_path(root);
        BK::Engine::ClearEngineModules();
        BK::Editor::RegisterEditorModule();
        engine = GameWindow::Instance();
        engine->Init();
        Frames(10);
        windowId = EngineTest::RunCommand("xdotool search --name '^" + title + "$' | head -n 1");
    }

    static void TearDownTestSuite() { EngineTest::StopEngine(engine, root); }

    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_NE(engine, nullptr);
        ASSERT_NE(BK::Editor::Editor::Current(), nullptr);
        ASSERT_FALSE(windowId.empty());
    }

    static void Frames(int count) { EditorTest::RunFrames(*engine, count); }

    static void Press(const std::string& key, int state) {
        ASSERT_TRUE(EngineTest::ToWindow(windowId, "keydown", key));
        EXPECT_TRUE(EngineTest::FramesUntil([state] { return BK::SceneState() == state; }, [] { Frames(1); })) << key;
        ASSERT_TRUE(EngineTest::ToWindow(windowId, "keyup", key));
        Frames(5);  // the picture of the new state
    }

    // The game view's picture: the final framebuffer.
    static std::vector<unsigned char> ReadImage() {
        auto& final = *engine->fboManager->GetFramebuffer(1);
        std::vector<unsigned char> image(static_cast<std::size_t>(final.width) * final.height * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, final.fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, final.width, final.height, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return image;
    }

    // How many pixels of two pictures differ clearly.
    static int Differing(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
        int count = 0;
        for (std::size_t i = 0; i + 3 < a.size() && i + 3 < b.size(); i += 4)
            count += std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]) > 48;
        return count;
    }

    // How many of a grid of the picture's pixels are not black, and how many distinct colours
    // they show.
    struct Picture {
        int lit = 0;
        int colours = 0;
    };
    static Picture ReadPicture() {
        auto& final = *engine->fboManager->GetFramebuffer(1);
        const std::vector<unsigned char> image = ReadImage();
        Picture picture;
        std::set<int> colours;
        for (int gy = 1; gy < 16; ++gy) {
            for (int gx = 1; gx < 16; ++gx) {
                const int x = gx * final.width / 16, y = gy * final.height / 16;
                const unsigned char* p = &image[(static_cast<std::size_t>(y) * final.width + x) * 4];
                picture.lit += p[0] + p[1] + p[2] > 30;
                colours.insert((p[0] / 8) << 10 | (p[1] / 8) << 5 | p[2] / 8);
            }
        }
        picture.colours = static_cast<int>(colours.size());
        return picture;
    }

    // F5, F6, F6, F7 from a stopped scene, with the picture checked in the state before and after
    // each key: most of it lit (the sky at least), and more than a flat colour; with a picture of
    // the sky alone given, also the particles over it while the scene plays or is paused (a stopped
    // scene shows only the emitter the inspector previews).
    static void PlayPauseUnpauseStop(const char* scene, const std::vector<unsigned char>* skyAlone = nullptr) {
        ASSERT_EQ(BK::SceneState(), 0);
        struct Step {
            const char* key;
            int state;
            const char* name;
            bool particles;
        };
        const Step steps[] = {
            {nullptr, 0, "stopped", false}, {"F5", 1, "playing", true},        {"F6", 2, "paused", true},
            {"F6", 3, "unpaused", true},    {"F7", 0, "stopped again", false},
        };
        for (const Step& step : steps) {
            if (step.key)
                Press(step.key, step.state);
            const Picture picture = ReadPicture();
            EXPECT_GT(picture.lit, 200) << scene << ", " << step.name << ": the game view is black";
            EXPECT_GT(picture.colours, 1) << scene << ", " << step.name << ": the game view is one flat colour";
            if (skyAlone && step.particles) {
                EXPECT_GT(Differing(ReadImage(), *skyAlone), 20) << scene << ", " << step.name << ": no particles";
            }
            const auto& cameras = *engine->cameraSystem;
            EXPECT_NE(cameras.activeCamera, BKCS::NoEntity) << scene << ", " << step.name;
            EXPECT_TRUE(engine->GetWorld()->IsAlive(cameras.activeCamera)) << scene << ", " << step.name;
        }
    }
};

TEST_F(GameViewStates, TheSampleSceneShowsInEveryPlayState) {
    PlayPauseUnpauseStop("SampleScene");
}

// The sample scene's only camera switched off: the view still shows the scene through it, the same
// picture before play and after stop, and the log says so once for the whole round.
TEST_F(GameViewStates, AnInactiveGameCameraGivesTheSamePictureBeforePlayAndAfterStop) {
    engine->sceneManager->currentName = "SampleScene";
    ASSERT_TRUE(engine->sceneManager->ChangeScene());
    Frames(10);
    BKCS::World& world = *engine->GetWorld();
    const BKCS::Entity camera = engine->cameraSystem->gameCamera;
    ASSERT_TRUE(world.IsAlive(camera));
    ASSERT_EQ(engine->cameraSystem->editorCamera, BKCS::NoEntity);
    const auto& messages =
        dynamic_cast<BK::Editor::Logger&>(*BK::Editor::Editor::Current()->FindWindow("Logger")).Messages();
    const auto told = [&messages] {
        return std::count_if(messages.begin(), messages.end(), [](const auto& message) {
            return message.text.find("\"Game Camera\" is inactive") != std::string::npos;
        });
    };
    const auto before = told();

    world.SetEntityActive(camera, false);
    Frames(10);
    const std::vector<unsigned char> stopped = ReadImage();
    EXPECT_GT(ReadPicture().lit, 200) << "stopped: the game view is black";
    PlayPauseUnpauseStop("SampleScene, camera inactive");
    ASSERT_FALSE(world.Entities().IsActive(engine->cameraSystem->gameCamera)) << "the copy restored it inactive";
    EXPECT_LT(Differing(ReadImage(), stopped), static_cast<int>(stopped.size() / 4 / 100))
        << "the picture after stop is the one before play";
    EXPECT_EQ(told() - before, 1) << "the inactive camera is reported once";

    world.SetEntityActive(engine->cameraSystem->gameCamera, true);
    Frames(10);
    EXPECT_LT(Differing(ReadImage(), stopped), static_cast<int>(stopped.size() / 4 / 100)) << "active again";
}

TEST_F(GameViewStates, AParticleSceneWithoutMeshesShowsInEveryPlayState) {
    engine->sceneManager->currentName = "Particles";
    engine->sceneManager->ChangeScene();
    Frames(10);
    BKCS::World& world = *engine->GetWorld();
    ASSERT_EQ(world.LiveEntities().size(), 3u);
    const BKCS::Entity sparks = 2;
    world.SetEntityActive(sparks, false);
    Frames(5);
    const std::vector<unsigned char> skyAlone = ReadImage();
    world.SetEntityActive(sparks, true);
    Frames(30);
    PlayPauseUnpauseStop("Particles", &skyAlone);

    // Stopped, the emitter the inspector previews runs and shows.
    engine->particleUpdateSystem->SetPreviewEmitter(sparks);
    Frames(30);
    EXPECT_GT(Differing(ReadImage(), skyAlone), 20) << "a previewed emitter shows in a stopped scene";
}

}  // namespace
