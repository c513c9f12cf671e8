// The FBOManager on Mesa: its six framebuffers and their sizes through the resize and
// play-state events, the plain copy, the bloom ping-pong and where each pass lands, bloom around
// an emissive cube, the saturation, the letterboxed image in a 4:3 window, and the bound on blur
// passes. Depends on GoogleTest and the rendering test support.
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "RenderTestSupport.h"
#include "core/MathHelpers.h"
#include "events/EditorEvents.h"
#include "events/SceneEvents.h"
#include "rendering/GpuPassTimer.h"
#include "rendering/Uniforms.h"

using namespace RenderTest;
using BK::Framebuffer;
using BK::Manager::FBOManager;

namespace {

class PostProcessTest : public RenderFixture {
protected:
    std::vector<std::pair<int, int>> Sizes() {
        std::vector<std::pair<int, int>> sizes;
        for (int i = 0; i < FBOManager::FramebufferCount; ++i)
            sizes.emplace_back(fbo->GetFramebuffer(i)->width, fbo->GetFramebuffer(i)->height);
        return sizes;
    }
    static std::vector<std::pair<int, int>> All(int width, int height) {
        return std::vector<std::pair<int, int>>(FBOManager::FramebufferCount, {width, height});
    }
    void Resize(int width, int height, int clientWidth, int clientHeight) {
        WindowsResizeEvent event;
        event.width = width;
        event.height = height;
        event.windowWidth = clientWidth;
        event.windowHeight = clientHeight;
        EventBus::Publish(event);
    }
    void GameViewResize(int width, int height) {
        EditorGameWindowResize event;
        event.width = width;
        event.height = height;
        EventBus::Publish(event);
    }
    template <class E>
    void Publish() {
        E event;
        EventBus::Publish(event);
    }
    Rgba At(int framebuffer, int x = ImageWidth / 2, int y = ImageHeight / 2) {
        return ReadPixel(*fbo->GetFramebuffer(framebuffer), x, y);
    }

    // The plain blur pass: every tap read bilinearly at full size.
    static constexpr const char* PlainBlur = R"(#version 330 core
uniform sampler2D uBrightPass;
uniform float uOffsetSize;
in vec2 vUV;
out vec4 FragColor;
void main() {
    vec2 size = vec2(textureSize(uBrightPass, 0));
    vec2 offset = vec2(1.0, size.x / size.y) / uOffsetSize;
    vec3 sum = texture(uBrightPass, vUV).rgb;
    sum += texture(uBrightPass, vUV + vec2(offset.x, offset.y)).rgb;
    sum += texture(uBrightPass, vUV + vec2(-offset.x, offset.y)).rgb;
    sum += texture(uBrightPass, vUV + vec2(offset.x, -offset.y)).rgb;
    sum += texture(uBrightPass, vUV + vec2(-offset.x, -offset.y)).rgb;
    FragColor = vec4(sum / 5.0, 1.0);
})";

    // The bloom's shaders as a game folder may still carry them, without the step uniforms.
    static constexpr const char* OwnBrightPass = R"(#version 330 core
uniform sampler2D uScreenTexture;
in vec2 vUV;
out vec4 FragColor;
void main() {
    vec3 color = texture(uScreenTexture, vUV).rgb;
    float brightness = dot(color, vec3(0.2126, 0.7152, 0.0722));
    FragColor = vec4(color * smoothstep(0.88, 1.0, brightness), 1.0);
})";
    static constexpr const char* OwnComposite = R"(#version 330 core
uniform sampler2D uBlur;
uniform sampler2D uFinal;
uniform sampler2D uRay;
uniform float uIntensity;
uniform float uSaturateScale;
in vec2 vUV;
out vec4 FragColor;
void main() {
    vec4 scene = texture(uFinal, vUV);
    vec3 color = scene.rgb + (texture(uBlur, vUV).rgb + texture(uRay, vUV).rgb) * uIntensity;
    float brightness = dot(color, vec3(0.2126, 0.7152, 0.0722));
    FragColor = vec4(mix(vec3(brightness), color, uSaturateScale), scene.a);
})";

    // The three programs of a game folder's own bloom shaders in place of the manager's, with
    // the manager's back on destruction.
    struct OwnShaders {
        FBOManager& fbo;
        BK::Asset::ShaderProgram* kept[3];
        BK::Asset::ShaderProgram own[3];
        explicit OwnShaders(FBOManager& manager)
            : fbo(manager),
              kept{manager.brightPassProgram, manager.blurProgram, manager.finalProgram},
              own{{"", ""}, {"", ""}, {"", ""}} {
            own[0].id = Build(OwnBrightPass);
            own[1].id = Build(PlainBlur);
            own[2].id = Build(OwnComposite);
            fbo.brightPassProgram = &own[0];
            fbo.blurProgram = &own[1];
            fbo.finalProgram = &own[2];
        }
        ~OwnShaders() {
            fbo.brightPassProgram = kept[0];
            fbo.blurProgram = kept[1];
            fbo.finalProgram = kept[2];
        }
    };

    static GLuint Build(const char* fragment) {
        return BuildProgram(
            "#version 330 core\nlayout(location = 0) in vec2 aPosition;\n"
            "layout(location = 1) in vec2 aUV;\nout vec2 vUV;\n"
            "void main() { vUV = aUV; gl_Position = vec4(aPosition, 0.0, 1.0); }\n",
            fragment);
    }
};

}  // namespace

TEST_F(PostProcessTest, SixCompleteFramebuffersWithTheirPrograms) {
    FBOManager* manager = nullptr;
    const std::string output = CaptureOutput([&] { manager = new FBOManager(); });
    EXPECT_EQ(output.find("Framebuffer not complete!"), std::string::npos) << output;
    EXPECT_EQ(output.find("Frag: "), std::string::npos) << output;
    EXPECT_EQ(output.find("Vert: "), std::string::npos) << output;
    for (int i = 0; i < FBOManager::FramebufferCount; ++i) {
        const auto* framebuffer = manager->GetFramebuffer(i);
        EXPECT_EQ(framebuffer->width, 1920);
        EXPECT_EQ(framebuffer->height, 1080);
        EXPECT_EQ(framebuffer->count, 1u);
        EXPECT_EQ(framebuffer->formats[0], static_cast<uint32_t>(GL_RGBA));
        EXPECT_NE(framebuffer->rbo, 0u);
    }
    for (const auto* program :
         {manager->brightPassProgram, manager->finalProgram, manager->blurProgram, manager->screenProgram}) {
        ASSERT_NE(program, nullptr);
        EXPECT_NE(program->id, 0u);
    }
    EXPECT_TRUE(manager->bloom);
    EXPECT_EQ(manager->bloomSamples, 8);
    EXPECT_FLOAT_EQ(manager->bloomOffsetSize, 750.0f);
    EXPECT_FLOAT_EQ(manager->bloomIntensity, 1.25f);
    EXPECT_FLOAT_EQ(manager->saturateScale, 1.0f);
    EXPECT_FALSE(manager->presentToWindow);
    EXPECT_NE(FBOManager::Current(), manager) << "installed by its owner, never by itself";
    FBOManager* const installed = FBOManager::Current();
    FBOManager::Install(manager);
    delete manager;
    EXPECT_EQ(FBOManager::Current(), nullptr) << "an installed manager that goes clears the slot";
    FBOManager::Install(installed);
}

TEST_F(PostProcessTest, FramebuffersFollowTheWindowWhilePlayingAndTheGameViewOtherwise) {
    int laterSubscriberCalls = 0;
    EventBus::Subscribe<WindowsResizeEvent>(this,
                                            [&](const WindowsResizeEvent*) { return ++laterSubscriberCalls, false; });
    EventBus::Subscribe<SceneStopEvent>(this, [&](const SceneStopEvent*) { return ++laterSubscriberCalls, false; });

    Resize(256, 144, 256, 200);
    EXPECT_EQ(Sizes(), All(256, 144));
    GameViewResize(160, 90);
    EXPECT_EQ(Sizes(), All(160, 90));
    Publish<ScenePlayEvent>();
    EXPECT_TRUE(fbo->presentToWindow);
    EXPECT_EQ(Sizes(), All(256, 144));
    Publish<ScenePauseEvent>();
    EXPECT_FALSE(fbo->presentToWindow);
    EXPECT_EQ(Sizes(), All(256, 144)) << "pausing does not resize";
    Publish<SceneStopEvent>();
    EXPECT_FALSE(fbo->presentToWindow);
    EXPECT_EQ(Sizes(), All(160, 90));
    EXPECT_EQ(laterSubscriberCalls, 2) << "the handlers do not consume the events";
    EventBus::Unsubscribe(this);
}

TEST_F(PostProcessTest, WithoutBloomTheFinalImageIsACopyOfTheScene) {
    fbo->bloom = false;
    Fill(*fbo->GetFramebuffer(0), 0.2f, 0.4f, 0.6f, 1.0f);
    Fill(*fbo->GetFramebuffer(2), 1, 1, 1, 1);
    fbo->PostProcess();
    const Rgba c = At(1);
    EXPECT_NEAR(c.r, 51, 1);
    EXPECT_NEAR(c.g, 102, 1);
    EXPECT_NEAR(c.b, 153, 1);
    GLfloat clear[4] = {1, 1, 1, 1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(clear[3], 0.0f) << "the next frame starts with a transparent clear colour";
}

struct PingPongCase {
    const char* name;
    int samples;
    int blurResult;  // framebuffer holding the last blur result (the bright pass itself for 0)
    int rayPass;     // framebuffer the ray bright pass is drawn into
};

void PrintTo(const PingPongCase& c, std::ostream* out) {
    *out << c.name;
}

class PingPongTest : public PostProcessTest, public ::testing::WithParamInterface<PingPongCase> {};

// With a game folder's own shaders every pass asked for runs at full size, and the rays' bright
// pass draws into the ping-pong buffer the blur's result is not in.
TEST_P(PingPongTest, BlurAlternatesAndTheRaysTakeTheOtherBuffer) {
    const PingPongCase& c = GetParam();
    OwnShaders own(*fbo);
    fbo->bloomSamples = c.samples;
    Fill(*fbo->GetFramebuffer(0), 1, 1, 1, 1);  // all bright: the bright pass keeps it
    Fill(*fbo->GetFramebuffer(2), 0, 0, 0, 1);  // no open sky: the ray pass is black
    const auto start = std::chrono::steady_clock::now();
    fbo->PostProcess();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_GE(Brightness(At(c.blurResult)), 250.0f) << At(c.blurResult);
    EXPECT_LE(Brightness(At(c.rayPass)), 1.0f) << At(c.rayPass);
    EXPECT_GE(Brightness(At(1)), 250.0f);
}

INSTANTIATE_TEST_SUITE_P(Samples, PingPongTest,
                         ::testing::Values(PingPongCase{"None", 0, 3, 4}, PingPongCase{"One", 1, 4, 3},
                                           PingPongCase{"Default", 8, 3, 4}, PingPongCase{"Negative", -3, 3, 4},
                                           // A count from a file or script is bounded, so an odd
                                           // billion ends like the 64 passes it is cut to.
                                           PingPongCase{"Huge", 1000000001, 3, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PostProcessTest, BloomBrightensAroundAnEmissiveCube) {
    renderer->skybox.path = "Resources\\Textures\\missing.bkt";  // black sky
    renderer->skybox.LoadCubemap();
    const Entity cube = AddCube(Vec3(0), Vec3(0.6f));
    auto& component = world->GetComponent<BK::Component::RendererComponent>(cube);
    component.emissiveMap = assets->GetTexture(BK::Manager::AssetManager::DefaultTexturePath);
    component.emissiveIntensity = 4.0f;
    fbo->bloomOffsetSize = 100.0f;
    Frame();

    // The first dark pixel right of the cube, then a little beyond it.
    int edge = ImageWidth / 2;
    while (edge < ImageWidth - 1 && Brightness(At(0, edge)) > 10.0f)
        ++edge;
    ASSERT_LT(edge, ImageWidth - 10);
    const int probe = edge + 3;
    ASSERT_LE(Brightness(At(0, probe)), 1.0f);

    fbo->bloom = false;
    fbo->PostProcess();
    const Rgba plain = At(1, probe);
    fbo->bloom = true;
    fbo->PostProcess();
    const Rgba bloomed = At(1, probe);
    EXPECT_LE(Brightness(plain), 1.0f) << plain;
    EXPECT_GT(Brightness(bloomed), Brightness(plain) + 15.0f) << plain << " -> " << bloomed;
    EXPECT_GE(Brightness(At(1)), 250.0f) << "the cube itself stays white";
}

TEST_F(PostProcessTest, SaturateScaleZeroMakesTheImageGrey) {
    Fill(*fbo->GetFramebuffer(0), 0.8f, 0.1f, 0.1f, 1.0f);
    Fill(*fbo->GetFramebuffer(2), 0, 0, 0, 1);
    fbo->PostProcess();
    const Rgba coloured = At(1);
    EXPECT_GT(coloured.r, coloured.g + 100) << coloured;
    fbo->saturateScale = 0.0f;
    fbo->PostProcess();
    const Rgba grey = At(1);
    EXPECT_NEAR(grey.r, grey.g, 1) << grey;
    EXPECT_NEAR(grey.g, grey.b, 1) << grey;
}

TEST_F(PostProcessTest, PlayingPresentsTheImageLetterboxedInTheWindow) {
    int32_t clientWidth = 0, clientHeight = 0;
    TestWindow()->GetClientSize(clientWidth, clientHeight);
    ASSERT_EQ(clientWidth, WindowWidth);
    ASSERT_EQ(clientHeight, WindowHeight);
    int32_t width = 0, height = 0;
    BK::FitSixteenByNine(clientWidth, clientHeight, width, height);
    ASSERT_EQ(width, 320);
    ASSERT_EQ(height, 180);
    Resize(width, height, clientWidth, clientHeight);
    Publish<ScenePlayEvent>();

    // Scene and window cleared to tell them apart; the border takes the clear colour in force.
    fbo->bloom = false;
    Fill(*fbo->GetFramebuffer(0), 1, 1, 0, 1);
    glClearColor(0, 0, 1, 1);
    fbo->PostProcess();

    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 30);
    EXPECT_EQ(viewport[2], 320);
    EXPECT_EQ(viewport[3], 180);
    for (int y : {5, 29, 210, 235}) {
        const Rgba border = ReadPixelOf(0, 160, y);
        EXPECT_EQ(border.b, 255) << "row " << y << " " << border;
        EXPECT_EQ(border.r, 0) << "row " << y << " " << border;
    }
    for (int y : {30, 120, 209}) {
        const Rgba image = ReadPixelOf(0, 160, y);
        EXPECT_EQ(image.r, 255) << "row " << y << " " << image;
        EXPECT_EQ(image.b, 0) << "row " << y << " " << image;
    }

    // Paused: nothing is drawn into the window beyond the clear.
    Publish<ScenePauseEvent>();
    Fill(*fbo->GetFramebuffer(0), 1, 1, 0, 1);
    glClearColor(0, 0, 1, 1);
    glViewport(0, 0, clientWidth, clientHeight);
    fbo->PostProcess();
    EXPECT_EQ(ReadPixelOf(0, 160, 120).r, 0);
    EXPECT_EQ(ReadPixelOf(0, 160, 120).b, 255);
}

TEST_F(PostProcessTest, PresentationViewportCentresTheImage) {
    // A client area of 1000 x 700 with its 16:9 image of 1000 x 562.
    Resize(1000, 562, 1000, 700);
    Publish<ScenePlayEvent>();
    fbo->bloom = false;
    fbo->PostProcess();
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 69);
    EXPECT_EQ(viewport[2], 1000);
    EXPECT_EQ(viewport[3], 562);
}

// The blur against its plain form, every pass at full size with the five bilinear taps, on a
// scene of bright shapes (a block, lines one and three pixels wide, small dots, a band fading
// through the bright pass' threshold) over a dull ground: the final image stays within two
// levels a channel on 99% of the pixels. The sizes and offset sizes put the taps as many pixels
// apart as the default offset size does at 1920 x 1080, 1280 x 720 and 640 x 360; all three run
// their passes on reduced images and leave a result of half the size (at 1920 x 1080 from a
// bright pass of half the size), the third in three passes instead of eight. A game folder with
// its own bloom shaders from before the reduced images (a bright pass and a composite that read
// at vUV, a blur without the step uniforms) keeps every pass at full size and the plain blur's
// picture.
struct BlurLookCase {
    const char* name;
    int width, height;
    float offsetSize;
    bool reduced;  // the middle passes draw into part of their framebuffer
    size_t passes;
    bool ownShaders = false;  // the bloom programs from such a game folder
};

void PrintTo(const BlurLookCase& c, std::ostream* out) {
    *out << c.name;
}

class BlurLookTest : public PostProcessTest, public ::testing::WithParamInterface<BlurLookCase> {
protected:
    // The scene, bottom row first, RGBA.
    static std::vector<unsigned char> Scene(int width, int height) {
        std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                unsigned char* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
                float r = 0.35f, g = 0.4f, b = 0.3f;
                const float u = static_cast<float>(x) / width, v = static_cast<float>(y) / height;
                const bool block = u > 0.6f && u < 0.68f && v > 0.4f && v < 0.55f;
                const bool thin = x == width / 5 && v > 0.2f && v < 0.8f;
                const bool wide = x >= width / 3 && x < width / 3 + 3 && v > 0.2f && v < 0.8f;
                const bool dot = y % 23 < 2 && x % 31 < 2 && v < 0.3f;
                if (block || thin || wide) {
                    r = g = b = 1.0f;
                } else if (dot) {
                    r = 1.0f, g = 0.85f, b = 0.4f;
                } else if (v > 0.8f) {  // brightness 0.8 at the bottom of the band to 1 at the top
                    r = g = b = 0.8f + (v - 0.8f);
                }
                p[0] = static_cast<unsigned char>(r * 255.0f + 0.5f);
                p[1] = static_cast<unsigned char>(g * 255.0f + 0.5f);
                p[2] = static_cast<unsigned char>(b * 255.0f + 0.5f);
                p[3] = 255;
            }
        }
        return pixels;
    }
};

TEST_P(BlurLookTest, TheFinalImageStaysWithinTwoLevelsOfThePlainBlur) {
    const BlurLookCase& c = GetParam();
    std::optional<OwnShaders> own;
    if (c.ownShaders)
        own.emplace(*fbo);
    Resize(c.width, c.height, c.width, c.height);
    fbo->bloomOffsetSize = c.offsetSize;
    Framebuffer<1>& scene = *fbo->GetFramebuffer(0);
    const std::vector<unsigned char> pixels = Scene(c.width, c.height);
    glBindTexture(GL_TEXTURE_2D, scene.textures[0]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, c.width, c.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    Fill(*fbo->GetFramebuffer(2), 0, 0, 0, 1);

    // No blur pass: framebuffer 3 holds the bright pass. The rays are black, their bright parts
    // too.
    fbo->bloomSamples = 0;
    fbo->PostProcess();
    std::vector<std::unique_ptr<Framebuffer<1>>> plain;
    for (int i = 0; i < 3; ++i) {
        plain.push_back(std::make_unique<Framebuffer<1>>(c.width, c.height));
        plain.back()->AddColorAttachmentRGBA();
        plain.back()->Complete();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo->GetFramebuffer(3)->fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plain[0]->fbo);
    glBlitFramebuffer(0, 0, c.width, c.height, 0, 0, c.width, c.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    GLuint samplers[2];
    glGenSamplers(2, samplers);
    for (int i = 0; i < 2; ++i) {
        const GLint filter = i == 0 ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(samplers[i], GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(samplers[i], GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(samplers[i], GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(samplers[i], GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    const GLuint program = Build(PlainBlur);
    glUseProgram(program);
    glUniform1i(glGetUniformLocation(program, "uBrightPass"), 0);
    glUniform1f(glGetUniformLocation(program, "uOffsetSize"), c.offsetSize);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glBindSampler(0, samplers[0]);
    int source = 0, target = 1;
    for (int pass = 0; pass < 8; ++pass, std::swap(source, target)) {
        glBindFramebuffer(GL_FRAMEBUFFER, plain[target]->fbo);
        glViewport(0, 0, c.width, c.height);
        plain[source]->BindTexture(0, 0);
        BK::DrawFullscreenQuad();
    }
    // The composite of the plain blur, the scene and the rays, as post-processing draws it.
    BK::Rendering::UseProgram(fbo->finalProgram);
    BK::Rendering::SetInt(fbo->finalProgram, "uBlur", 0);
    BK::Rendering::SetInt(fbo->finalProgram, "uFinal", 1);
    BK::Rendering::SetInt(fbo->finalProgram, "uRay", 2);
    BK::Rendering::SetFloat(fbo->finalProgram, "uIntensity", fbo->bloomIntensity);
    BK::Rendering::SetFloat(fbo->finalProgram, "uSaturateScale", fbo->saturateScale);
    for (GLuint unit = 0; unit < 3; ++unit)
        glBindSampler(unit, samplers[1]);
    plain[source]->BindTexture(0, 0);
    scene.BindTexture(1, 0);
    fbo->GetFramebuffer(2)->BindTexture(2, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, plain[2]->fbo);
    glViewport(0, 0, c.width, c.height);
    BK::DrawFullscreenQuad();
    for (GLuint unit = 0; unit < 3; ++unit)
        glBindSampler(unit, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glEnable(GL_BLEND);
    glUseProgram(0);
    glDeleteProgram(program);
    glDeleteSamplers(2, samplers);
    const std::vector<unsigned char> expected = ReadImage(*plain[2]);

    // The engine's blur, with the size of each pass' drawing noted.
    struct ViewportTimer : BK::Rendering::GpuPassTimer {
        std::vector<std::pair<GLint, GLint>> blurs;
        void BeginFrame() override {}
        void EndPass(const char* pass, int) override {
            GLint viewport[4] = {};
            glGetIntegerv(GL_VIEWPORT, viewport);
            if (std::string(pass) == "blur")
                blurs.emplace_back(viewport[2], viewport[3]);
        }
    } timer;
    fbo->bloomSamples = 8;
    BK::Rendering::GpuPassTimer::Install(&timer);
    fbo->PostProcess();
    BK::Rendering::GpuPassTimer::Install(nullptr);
    const std::vector<unsigned char> image = ReadImage(*fbo->GetFramebuffer(1));
    ASSERT_EQ(timer.blurs.size(), c.passes);
    const std::pair<GLint, GLint> result =
        c.reduced ? std::make_pair((c.width + 1) / 2, (c.height + 1) / 2) : std::make_pair(c.width, c.height);
    EXPECT_EQ(timer.blurs.back(), result) << "a reduced blur leaves a result of half the size";
    EXPECT_EQ(timer.blurs[c.passes / 2].first < c.width, c.reduced) << timer.blurs[c.passes / 2].first;

    size_t within = 0;
    int largest = 0;
    const size_t count = static_cast<size_t>(c.width) * c.height;
    for (size_t i = 0; i < count; ++i) {
        int worst = 0;
        for (size_t k = 0; k < 3; ++k)
            worst = std::max(worst, std::abs(image[i * 4 + k] - expected[i * 4 + k]));
        within += worst <= 2 ? 1 : 0;
        largest = std::max(largest, worst);
    }
    printf("XSHARE %s %.4f %d\n", c.name, static_cast<double>(within) / count, largest);
    EXPECT_GE(static_cast<double>(within) / count, 0.99) << "largest difference " << largest;
    EXPECT_LE(largest, c.ownShaders ? 2 : 16) << "the plain blur itself";
}

INSTANTIATE_TEST_SUITE_P(Sizes, BlurLookTest,
                         ::testing::Values(BlurLookCase{"TapsAsAt1920x1080", 480, 270, 187.5f, true, 8},
                                           BlurLookCase{"TapsAsAt1280x720", 480, 270, 281.25f, true, 8},
                                           BlurLookCase{"TapsAsAt640x360", 480, 270, 562.5f, true, 3},
                                           BlurLookCase{"Full1920x1080", 1920, 1080, 750.0f, true, 8},
                                           BlurLookCase{"OwnShadersTapsAsAt1920x1080", 480, 270, 187.5f, false, 8,
                                                        true},
                                           BlurLookCase{"OwnShadersTapsAsAt640x360", 480, 270, 562.5f, false, 8, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A timer that lists the marks it receives, with the framebuffer bound at each.
struct RecordingTimer : BK::Rendering::GpuPassTimer {
    std::vector<std::string> marks;
    std::vector<GLint> framebuffers;
    void BeginFrame() override { Record("frame"); }
    void EndPass(const char* pass, int repeat) override {
        Record(repeat > 0 ? std::string(pass) + " " + std::to_string(repeat) : pass);
    }
    void Record(const std::string& mark) {
        marks.push_back(mark);
        GLint bound = -1;
        glGetIntegerv(GL_FRAMEBUFFER_BINDING, &bound);
        framebuffers.push_back(bound);
    }
};

// The open sky of the ray mask glows in the final image by its bright parts, as the bright pass
// keeps them: the engine's composite takes the ray mask itself, a game folder's own composite
// from before gets them from a pass of their own. Over a dull scene that does not bloom, a sky
// below the threshold adds nothing, one above it a share of its colour.
TEST_F(BlurLookTest, TheOpenSkyGlowsByItsBrightPartsWithEitherComposite) {
    struct Case {
        float sky;
        int final;  // the final image's level
    };
    // 0.2 of the scene plus 1.25 times the sky's bright part: 0.95 (242 of 255) keeps 0.61 of it.
    const Case cases[] = {{0.0f, 51}, {0.8f, 51}, {0.88f, 51}, {0.95f, 236}, {1.0f, 255}};
    for (const bool ownShaders : {false, true}) {
        std::optional<OwnShaders> own;
        if (ownShaders)
            own.emplace(*fbo);
        RecordingTimer timer;
        for (const Case& c : cases) {
            Fill(*fbo->GetFramebuffer(0), 0.2f, 0.2f, 0.2f, 1.0f);
            Fill(*fbo->GetFramebuffer(2), c.sky, c.sky, c.sky, 1.0f);
            BK::Rendering::GpuPassTimer::Install(&timer);
            fbo->PostProcess();
            BK::Rendering::GpuPassTimer::Install(nullptr);
            const Rgba pixel = At(1);
            EXPECT_NEAR(pixel.r, c.final, 1) << "sky " << c.sky << (ownShaders ? ", own shaders" : "");
            EXPECT_NEAR(pixel.b, c.final, 1) << "sky " << c.sky << (ownShaders ? ", own shaders" : "");
        }
        const bool rayPass = std::find(timer.marks.begin(), timer.marks.end(), "ray bright pass") != timer.marks.end();
        EXPECT_EQ(rayPass, ownShaders) << "the rays' bright parts have a pass of their own only for the own composite";
    }
}

TEST_F(PostProcessTest, TheInstalledPassTimerSeesEveryPassInFrameOrderInsideItsFramebuffer) {
    AddCube(Vec3(0));
    AddLight(0, FacingMatrix(Vec3(0, -1, -1)));
    fbo->bloomSamples = 3;
    Publish<ScenePlayEvent>();
    RecordingTimer timer;
    BK::Rendering::GpuPassTimer::Install(&timer);
    Frame();
    fbo->PostProcess();
    fbo->bloom = false;
    fbo->PostProcess();
    BK::Rendering::GpuPassTimer::Install(nullptr);
    const GLint shadow = static_cast<GLint>(renderer->shadowFramebuffer.fbo);
    auto target = [&](int i) { return static_cast<GLint>(fbo->GetFramebuffer(i)->fbo); };
    const GLint colourAndRays = static_cast<GLint>(renderer->sceneAndRaysFbo);
    ASSERT_NE(colourAndRays, 0);
    const std::vector<std::pair<std::string, GLint>> expected = {
        {"frame", 0},
        {"shadow", shadow},
        // The colour pass draws the ray mask too, into the scene's and the ray mask's textures.
        {"colour", colourAndRays},
        {"skybox", colourAndRays},
        {"effects and UI", 0},
        {"bright pass", target(3)},
        {"blur 1", target(4)},
        {"blur 2", target(3)},
        {"blur 3", target(4)},
        {"composite", target(1)},
        {"present", 0},
        {"effects and UI", 0},
        {"copy", target(1)},
        {"present", 0},
    };
    ASSERT_EQ(timer.marks.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(timer.marks[i], expected[i].first) << i;
        EXPECT_EQ(timer.framebuffers[i], expected[i].second) << timer.marks[i];
    }

    fbo->PostProcess();
    EXPECT_EQ(timer.marks.size(), expected.size()) << "nothing is timed once the timer is removed";
    Publish<SceneStopEvent>();
}

// The passes read through their own sampler objects; later draws on those units sample with the
// textures' own parameters again.
TEST_F(PostProcessTest, LeavesNoSamplerBoundForLaterDraws) {
    Fill(*fbo->GetFramebuffer(0), 1, 1, 1, 1);
    Fill(*fbo->GetFramebuffer(2), 0, 0, 0, 1);
    for (bool bloom : {true, false}) {
        fbo->bloom = bloom;
        fbo->PostProcess();
        for (GLuint unit = 0; unit < 4; ++unit) {
            glActiveTexture(GL_TEXTURE0 + unit);
            GLint sampler = -1;
            glGetIntegerv(GL_SAMPLER_BINDING, &sampler);
            EXPECT_EQ(sampler, 0) << "unit " << unit << (bloom ? " with bloom" : " without bloom");
        }
    }
    glActiveTexture(GL_TEXTURE0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}
