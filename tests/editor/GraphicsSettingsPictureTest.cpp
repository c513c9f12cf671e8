// The graphics settings window changes the picture at once: the editor on the null GUI back end
// drags, clicks and drops on the window's widgets while the real renderer and post-processing draw
// a scene into the framebuffer manager's framebuffers under Mesa in the same process, and the
// pixels are read back before and after. Skipped without an X display.
#include <gtest/gtest.h>
#include <imgui.h>
#include <stb/stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "../rendering/RenderTestSupport.h"
#include "EditorGuiFixture.h"
#include "engine/GameWindow.h"

namespace {

namespace fs = std::filesystem;
using BK::Component::CameraComponent;
using BK::Component::RendererComponent;
using BK::Component::TransformComponent;
using BK::Engine::GameWindow;
using RenderTest::Mat4;
using RenderTest::Rgba;
using RenderTest::Vec3;

constexpr const char* Settings = "Graphics Settings";

// One solid colour per face, faces side by side: north, south, west, east, up, down. Channels are
// 128 or 0, so that the sky's gamma shows on them.
constexpr unsigned char FaceColours[6][3] = {
    {128, 0, 0}, {0, 128, 0}, {0, 0, 128}, {128, 128, 0}, {0, 128, 128}, {128, 0, 128},
};
enum Face { North, South, West, East, Up, Down };

void WriteSkyImage(const fs::path& file, int grey = -1) {
    constexpr int side = 4;
    constexpr int width = side * 6;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * side * 3);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                pixels[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    grey >= 0 ? static_cast<unsigned char>(grey) : FaceColours[x / side][c];
    ASSERT_TRUE(stbi_write_png(file.string().c_str(), width, side, 3, pixels.data(), width * 3));
}

bool Near(const Rgba& c, const unsigned char (&expected)[3], int tolerance = 3) {
    return std::abs(c.r - expected[0]) <= tolerance && std::abs(c.g - expected[1]) <= tolerance &&
           std::abs(c.b - expected[2]) <= tolerance;
}

class GraphicsSettingsPicture : public EditorTest::EditorGui {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(RenderTest::HaveGLContext()) << "no GL context";
        EditorGui::SetUp();
        if (HasFatalFailure())
            return;
        // The window gets the whole bottom region, as high as the layout allows, so every row
        // is on screen.
        editor->FindWindow("AssetsWindow")->open = false;
        editor->FindWindow("Logger")->open = false;
        editor->dock.bottomHeight = 1000.0f;
        ImGui::SetWindowFocus(Settings);
        Frame(2);
    }

    // The programs and the default sky come from the sample game; the editor's folder stays the
    // working directory, so dropped files are relative to it.
    void BeforeInit() override {
        const fs::path here = fs::current_path();
        fs::current_path(fs::path(BRASK_SOURCE_DIR) / "SampleGame");
        assets = std::make_shared<BK::Manager::AssetManager>();
        BK::Manager::AssetManager::Install(assets.get());
        assets->LoadDefaultAssets();
        fbo = std::make_shared<BK::Manager::FBOManager>();
        BK::Manager::FBOManager::Install(fbo.get());
        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        cameras = world->AddSystem<BK::System::CameraSystem, TransformComponent, CameraComponent>();
        lighting = world->AddSystem<BK::System::LightingSystem, TransformComponent, BK::Component::LightComponent>();
        renderer = world->AddSystem<BK::System::RendererSystem, TransformComponent, RendererComponent>();
        renderer->Init();
        renderer->fogEnable = false;
        fs::current_path(here);
        GameWindow::Instance()->fboManager = fbo;

        camera = world->CreateEntity();
        world->AddComponent(camera, TransformComponent{});
        world->AddComponent(camera, CameraComponent{});
        cameras->activeCamera = camera;
        LookFrom(Vec3(0, 0, 3), Vec3(0));
    }

    void TearDown() override {
        EditorGui::TearDown();
        GameWindow::Instance()->fboManager.reset();
        renderer.reset();
        lighting.reset();
        cameras.reset();
        fbo.reset();
        assets.reset();
    }

    void LookFrom(const Vec3& eye, const Vec3& target) {
        auto& component = world->GetComponent<CameraComponent>(camera);
        component.view = glm::lookAt(eye, target, Vec3(0, 1, 0));
        component.projection = glm::perspective(glm::radians(70.0f), 16.0f / 9.0f, 0.01f, 2000.0f);
        world->GetComponent<TransformComponent>(camera).worldMatrix = glm::inverse(component.view);
    }

    void LoadSky(const fs::path& file) {
        renderer->skybox.path = file.string();
        renderer->skybox.LoadCubemap();
        ASSERT_NE(renderer->skybox.texture, 0u);
    }

    Entity AddCube(const Vec3& position, const Vec3& scale = Vec3(1.0f)) {
        const Entity e = world->CreateEntity();
        TransformComponent transform;
        transform.worldMatrix = glm::scale(glm::translate(Mat4(1.0f), position), scale);
        world->AddComponent(e, transform);
        world->AddComponent(e, RendererComponent{});
        return e;
    }

    // One engine frame's drawing: the scene into framebuffer 0, post-processing into 1.
    void Render() {
        lighting->Update(0.0f);
        renderer->Update(0.0f);
        fbo->PostProcess();
    }

    Rgba At(int framebuffer, int dx = 0) {
        const auto& target = *fbo->GetFramebuffer(framebuffer);
        return RenderTest::ReadPixel(target, target.width / 2 + dx, target.height / 2);
    }

    // Presses on a drag field, moves the mouse by dx in steps and lets go.
    void DragField(const std::string& label, float dx) {
        const ImVec2 from = Centre(Item(Settings, label));
        IO().MousePos = from;
        Frame();
        IO().MouseDown[0] = true;
        Frame();
        const int steps = std::max(1, static_cast<int>(std::abs(dx) / 50.0f));
        for (int step = 1; step <= steps; ++step) {
            IO().MousePos = ImVec2(from.x + dx * step / steps, from.y);
            Frame();
        }
        IO().MouseDown[0] = false;
        Frame();
    }

    std::shared_ptr<BK::Manager::AssetManager> assets;
    std::shared_ptr<BK::Manager::FBOManager> fbo;
    std::shared_ptr<BK::System::CameraSystem> cameras;
    std::shared_ptr<BK::System::LightingSystem> lighting;
    std::shared_ptr<BK::System::RendererSystem> renderer;
    Entity camera = NoEntity;
};

}  // namespace

TEST_F(GraphicsSettingsPicture, TheSkyTurnsDarkensAndGreysAsItsFieldsAreDragged) {
    WriteSkyImage(folder / "faces.png");
    LoadSky(folder / "faces.png");
    LookFrom(Vec3(0), Vec3(0, 0, -1));
    Render();
    EXPECT_TRUE(Near(At(0), FaceColours[South])) << At(0);

    // 900 pixels at 0.1 degrees each: turned 90 degrees, the east face lies towards -Z.
    DragField("Skybox Rotation", 900.0f);
    EXPECT_NEAR(renderer->skybox.rotationAngle, 90.0f, 0.01f);
    Render();
    EXPECT_TRUE(Near(At(0), FaceColours[East])) << At(0);

    // 100 pixels at 0.01: gamma 2, (128 / 255)^2 of full strength.
    DragField("Skybox Gamma", 100.0f);
    EXPECT_NEAR(renderer->skybox.gamma, 2.0f, 0.001f);
    Render();
    const unsigned char darker[3] = {64, 64, 0};
    EXPECT_TRUE(Near(At(0), darker)) << At(0);

    // "Scale" from 1 to 0: the final image loses its colour, the scene image keeps it.
    const Rgba coloured = At(1);
    EXPECT_GT(coloured.r, coloured.b + 30) << coloured;
    DragField("Scale", -100.0f);
    EXPECT_NEAR(fbo->saturateScale, 0.0f, 0.001f);
    Render();
    const Rgba grey = At(1);
    EXPECT_NEAR(grey.r, grey.g, 2) << grey;
    EXPECT_NEAR(grey.g, grey.b, 2) << grey;
    EXPECT_TRUE(Near(At(0), darker)) << At(0);
}

TEST_F(GraphicsSettingsPicture, FogEnableAndItsEndColourTheCubeAtOnce) {
    WriteSkyImage(folder / "black.png", 0);
    LoadSky(folder / "black.png");
    AddCube(Vec3(0));
    renderer->fogColor = {1.0f, 0.0f, 0.0f, 1.0f};
    renderer->fogStart = 1.0f;
    renderer->fogEnd = 10.0f;
    Render();
    const Rgba clear = At(0);

    Click(Settings, "Fog Enable");
    EXPECT_TRUE(renderer->fogEnable);
    Render();
    const Rgba fogged = At(0);
    EXPECT_GT(fogged.r - fogged.g, clear.r - clear.g + 10) << clear << " -> " << fogged;
    EXPECT_LT(fogged.r, 250) << "2.5 units in, the fog is not complete yet";

    // The end dragged 10 units down stops at the start: the cube lies wholly in the fog.
    DragField("Fog End Distance", -100.0f);
    EXPECT_FLOAT_EQ(renderer->fogEnd, 1.0f);
    EXPECT_FLOAT_EQ(renderer->fogStart, 1.0f);
    Render();
    const unsigned char red[3] = {255, 0, 0};
    EXPECT_TRUE(Near(At(0), red)) << At(0);
}

TEST_F(GraphicsSettingsPicture, BloomEnableSwitchesTheGlowAroundAnEmissiveCube) {
    renderer->skybox.path = "Resources\\Textures\\missing.bkt";  // black sky
    renderer->skybox.LoadCubemap();
    const Entity cube = AddCube(Vec3(0), Vec3(0.6f));
    auto& component = world->GetComponent<RendererComponent>(cube);
    component.emissiveMap = assets->GetTexture(BK::Manager::AssetManager::DefaultTexturePath);
    component.emissiveIntensity = 4.0f;
    fbo->bloomOffsetSize = 100.0f;
    Render();

    // Just right of the cube's edge in the scene image.
    const int half = fbo->GetFramebuffer(0)->width / 2;
    int edge = 0;
    while (edge < half - 1 && RenderTest::Brightness(At(0, edge)) > 10.0f)
        ++edge;
    ASSERT_LT(edge, half - 10);
    const int probe = edge + 3;
    const Rgba bloomed = At(1, probe);
    EXPECT_GT(RenderTest::Brightness(bloomed), 15.0f) << bloomed;

    Click(Settings, "Bloom Enable");
    EXPECT_FALSE(fbo->bloom);
    Render();
    EXPECT_LE(RenderTest::Brightness(At(1, probe)), 1.0f) << At(1, probe);

    Click(Settings, "Bloom Enable");
    Render();
    EXPECT_GT(RenderTest::Brightness(At(1, probe)), 15.0f) << At(1, probe);
}

TEST_F(GraphicsSettingsPicture, ADroppedImageNamesTheSkyAtOnceAndShowsAfterReload) {
    WriteSkyImage(folder / "faces.png");
    // In a sub-folder: the path is kept in the stored spelling, with a backslash.
    fs::create_directories(folder / "Skies");
    WriteSkyImage(folder / "Skies" / "grey.png", 128);
    LoadSky(folder / "faces.png");
    LookFrom(Vec3(0), Vec3(0, 0, -1));
    AddFileSource(ImVec2(960.0f, 560.0f), ImVec2(240.0f, 100.0f)).Offer(folder / "Skies" / "grey.png");
    Frame(2);

    DropFile("grey.png", Centre(Item(Settings, "Skybox Texture")));
    EXPECT_EQ(renderer->skybox.path, "Skies\\grey.png");
    Render();
    EXPECT_TRUE(Near(At(0), FaceColours[South])) << "the old sky until the reload: " << At(0);

    Click(Settings, "Reload SkyBox");
    Render();
    const unsigned char grey[3] = {128, 128, 128};
    EXPECT_TRUE(Near(At(0), grey)) << At(0);
    editor->windows.pop_back();
}
