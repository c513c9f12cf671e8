// Shared pieces of the rendering tests: one 4:3 GL window per test process (Xvfb, connected
// once and retried once), pixel read-back from framebuffers and the window, and a fixture that
// runs in the sample game's folder (its shaders and default assets) with an AssetManager, an
// FBOManager at 320 x 180, a World with the camera, lighting and renderer systems, a camera and
// helpers to place cubes and lights. Transform and camera matrices are written directly.
// Depends on GoogleTest, platform/Window.h and the rendering systems.
#pragma once

#include "GLTestWindow.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "assets/AssetManager.h"
#include "components/Components.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/WindowEvents.h"
#include "platform/Window.h"
#include "rendering/CameraSystem.h"
#include "rendering/FBOManager.h"
#include "rendering/LightingSystem.h"
#include "rendering/RendererSystem.h"

namespace RenderTest {

namespace fs = std::filesystem;
using BK::Math::Mat4;
using BK::Math::Vec3;
using BK::Math::Vec4;

// A program linked from two shader sources, for tests that stand in for a game's own shaders; the
// caller checks GL_LINK_STATUS where a failed link matters.
inline GLuint BuildProgram(const char* vertex, const char* fragment) {
    const GLuint program = glCreateProgram();
    for (const auto& [type, source] : {std::pair<GLenum, const char*>{GL_VERTEX_SHADER, vertex},
                                       std::pair<GLenum, const char*>{GL_FRAGMENT_SHADER, fragment}}) {
        const GLuint shader = glCreateShader(type);
        glShaderSource(shader, 1, &source, nullptr);
        glCompileShader(shader);
        glAttachShader(program, shader);
        glDeleteShader(shader);
    }
    glLinkProgram(program);
    return program;
}

constexpr int32_t WindowWidth = 320;  // 4:3, so that the 16:9 image is letterboxed
constexpr int32_t WindowHeight = 240;
constexpr int32_t ImageWidth = 320;  // the framebuffers' 16:9 size in the fixture
constexpr int32_t ImageHeight = 180;

inline Platform::Window*& TestWindow() {
    return TestSupport::GLTestWindow();
}

inline bool HaveGLContext() {
    return TestSupport::HaveGLContext("BraskEngine rendering test", WindowWidth, WindowHeight);
}

struct Rgba {
    int r = 0, g = 0, b = 0, a = 0;
};

inline std::ostream& operator<<(std::ostream& out, const Rgba& c) {
    return out << "(" << c.r << ", " << c.g << ", " << c.b << ", " << c.a << ")";
}

// A pixel of a GL framebuffer (0 = the window's back buffer), bottom-up coordinates.
inline Rgba ReadPixelOf(uint32_t fbo, int32_t x, int32_t y) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo);
    glReadBuffer(fbo == 0 ? GL_BACK : GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    unsigned char pixel[4] = {};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

inline Rgba ReadPixel(const BK::Framebuffer<1>& framebuffer, int32_t x, int32_t y) {
    return ReadPixelOf(framebuffer.fbo, x, y);
}

// Every pixel of a framebuffer, bottom row first, RGBA.
inline std::vector<unsigned char> ReadImage(const BK::Framebuffer<1>& framebuffer) {
    std::vector<unsigned char> pixels(static_cast<size_t>(framebuffer.width) * framebuffer.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, framebuffer.width, framebuffer.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return pixels;
}

// Fills a framebuffer's colour with one value.
inline void Fill(BK::Framebuffer<1>& framebuffer, float r, float g, float b, float a) {
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer.fbo);
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClearColor(0, 0, 0, 0);
}

inline float Brightness(const Rgba& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

// A world matrix whose local Z axis (the way a light shines) points along `direction`.
inline Mat4 FacingMatrix(const Vec3& direction, const Vec3& position = Vec3(0.0f)) {
    const Vec3 z = glm::normalize(direction);
    const Vec3 helper = std::abs(z.y) > 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
    const Vec3 x = glm::normalize(glm::cross(helper, z));
    const Vec3 y = glm::cross(z, x);
    Mat4 m(1.0f);
    m[0] = Vec4(x, 0.0f);
    m[1] = Vec4(y, 0.0f);
    m[2] = Vec4(z, 0.0f);
    m[3] = Vec4(position, 1.0f);
    return m;
}

// A 1 x 1 GL texture standing in for a material map; the texture is deleted with the object.
struct SolidTexture {
    SolidTexture(unsigned char r, unsigned char g, unsigned char b) : texture("") {
        const unsigned char pixel[4] = {r, g, b, 255};
        glGenTextures(1, &texture.id);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    BK::Asset::Texture texture;
};

using TestSupport::CaptureOutput;

// GL only: the window exists; nothing else is created.
class GLFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(HaveGLContext()) << "no GL context";
        while (glGetError() != GL_NO_ERROR) {
        }
    }
};

// The engine's rendering objects in the sample game's folder.
class RenderFixture : public GLFixture {
protected:
    void SetUp() override {
        GLFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        previous_ = fs::current_path();
        fs::current_path(fs::path(BRASK_SOURCE_DIR) / "SampleGame");
        glClearColor(0, 0, 0, 0);

        roughDielectric = std::make_unique<SolidTexture>(0, 200, 255);
        assets = std::make_shared<BK::Manager::AssetManager>();
        BK::Manager::AssetManager::Install(assets.get());
        assets->LoadDefaultAssets();
        fbo = std::make_shared<BK::Manager::FBOManager>();
        BK::Manager::FBOManager::Install(fbo.get());
        WindowsResizeEvent resize;
        resize.width = ImageWidth;
        resize.height = ImageHeight;
        resize.windowWidth = WindowWidth;
        resize.windowHeight = WindowHeight;
        EventBus::Publish(resize);

        world = std::make_shared<BKCS::World>();
        BK::Component::RegisterAllComponents(*world);
        cameras = world->RegisterSystem<BK::System::CameraSystem>();
        world->SetSystemSignature<BK::System::CameraSystem>(
            SignatureOf<BK::Component::TransformComponent, BK::Component::CameraComponent>());
        lighting = world->RegisterSystem<BK::System::LightingSystem>();
        world->SetSystemSignature<BK::System::LightingSystem>(
            SignatureOf<BK::Component::TransformComponent, BK::Component::LightComponent>());
        renderer = world->RegisterSystem<BK::System::RendererSystem>();
        world->SetSystemSignature<BK::System::RendererSystem>(
            SignatureOf<BK::Component::TransformComponent, BK::Component::RendererComponent>());
        renderer->Init();
        renderer->fogEnable = false;  // tests of fog switch it on

        AddCamera();
    }

    // Destroys every entity and starts again with a camera at (0, 0, 3) looking at the origin.
    void ResetScene() {
        world->DestroyAllEntities();
        AddCamera();
    }

    void AddCamera() {
        camera = world->CreateEntity();
        world->AddComponent(camera, BK::Component::TransformComponent{});
        world->AddComponent(camera, BK::Component::CameraComponent{});
        cameras->activeCamera = camera;
        LookFrom(Vec3(0, 0, 3), Vec3(0, 0, 0));
    }

    void TearDown() override {
        world.reset();
        fbo.reset();
        assets.reset();
        roughDielectric.reset();
        glClearColor(0, 0, 0, 0);
        if (!previous_.empty())
            fs::current_path(previous_);
    }

    template <class... T>
    BKCS::Signature SignatureOf() {
        BKCS::Signature signature;
        (signature.set(world->GetComponentType<T>()), ...);
        return signature;
    }

    // Places the camera at eye looking at target, with a 70 degree, 16:9 perspective.
    void LookFrom(const Vec3& eye, const Vec3& target, const Vec3& up = Vec3(0, 1, 0)) {
        auto& component = world->GetComponent<BK::Component::CameraComponent>(camera);
        component.view = glm::lookAt(eye, target, up);
        component.projection = glm::perspective(glm::radians(70.0f), 16.0f / 9.0f, 0.01f, 2000.0f);
        world->GetComponent<BK::Component::TransformComponent>(camera).worldMatrix = glm::inverse(component.view);
    }

    // A default cube (1 unit) at position with the given scale and colour; fully rough,
    // non-metallic unless the test gives it other maps.
    Entity AddCube(const Vec3& position, const Vec3& scale = Vec3(1.0f), BK::Color color = {1, 1, 1, 1}) {
        const Entity e = world->CreateEntity();
        BK::Component::TransformComponent transform;
        transform.worldMatrix = glm::scale(glm::translate(Mat4(1.0f), position), scale);
        world->AddComponent(e, transform);
        BK::Component::RendererComponent renderer;
        renderer.color = color;
        renderer.mraMap = &roughDielectric->texture;
        world->AddComponent(e, renderer);
        return e;
    }

    Entity AddLight(int type, const Mat4& worldMatrix, float intensity = 1.0f, BK::Color color = {1, 1, 1, 1}) {
        const Entity e = world->CreateEntity();
        BK::Component::TransformComponent transform;
        transform.worldMatrix = worldMatrix;
        world->AddComponent(e, transform);
        BK::Component::LightComponent light;
        light.lightType = type;
        light.intensity = intensity;
        light.color = color;
        world->AddComponent(e, light);
        return e;
    }

    void Frame() {
        lighting->Update(0.0f);
        renderer->Update(0.0f);
    }

    // The pixel of framebuffer 0 (or another of the FBOManager) where a world point appears.
    glm::ivec2 PixelOf(const Vec3& point) {
        const auto& component = world->GetComponent<BK::Component::CameraComponent>(camera);
        const Vec4 clip = component.projection * component.view * Vec4(point, 1.0f);
        const Vec3 ndc = Vec3(clip) / clip.w;
        return {static_cast<int>((ndc.x * 0.5f + 0.5f) * ImageWidth),
                static_cast<int>((ndc.y * 0.5f + 0.5f) * ImageHeight)};
    }

    Rgba SceneAt(const Vec3& point, int framebuffer = 0) {
        const glm::ivec2 p = PixelOf(point);
        return ReadPixel(*fbo->GetFramebuffer(framebuffer), p.x, p.y);
    }

    Rgba SceneCentre(int framebuffer = 0) {
        return ReadPixel(*fbo->GetFramebuffer(framebuffer), ImageWidth / 2, ImageHeight / 2);
    }

    std::unique_ptr<SolidTexture> roughDielectric;  // metallic 0, roughness 0.8, full occlusion
    std::shared_ptr<BK::Manager::AssetManager> assets;
    std::shared_ptr<BK::Manager::FBOManager> fbo;
    std::shared_ptr<BKCS::World> world;
    std::shared_ptr<BK::System::CameraSystem> cameras;
    std::shared_ptr<BK::System::LightingSystem> lighting;
    std::shared_ptr<BK::System::RendererSystem> renderer;
    Entity camera = NoEntity;

private:
    fs::path previous_;
};

}  // namespace RenderTest
