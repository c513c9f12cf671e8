// The scene renderer drawn for real under Mesa and read back from the FBOManager's framebuffers:
// lit meshes and their maps, the shadow of the first directional light, fog, the sky with its
// rotation, gamma and image shapes, the ray mask, culling, the uniforms it hands the programs and
// the GL state it leaves. Depends on GoogleTest, stb_image_write and the rendering test support.
#include <stb/stb_image_write.h>

#include <array>
#include <cstring>
#include <utility>

#include "RenderTestSupport.h"

using namespace RenderTest;
using BK::Component::RendererComponent;
using BK::Component::TransformComponent;

namespace {

// A light shining from the camera's side onto the cube's +Z face.
Mat4 TowardsMinusZ() {
    return FacingMatrix(Vec3(0, 0, -1));
}

std::array<float, 16> UniformMatrix(const BK::Asset::ShaderProgram* program, const char* name) {
    std::array<float, 16> values{};
    glGetUniformfv(program->id, glGetUniformLocation(program->id, name), values.data());
    return values;
}

Vec3 UniformVec3(const BK::Asset::ShaderProgram* program, const char* name) {
    float values[3] = {};
    glGetUniformfv(program->id, glGetUniformLocation(program->id, name), values);
    return {values[0], values[1], values[2]};
}

// A sky image with one solid colour per face, faces side by side: north, south, west, east, up, down.
constexpr unsigned char FaceColours[6][3] = {
    {255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 0}, {0, 255, 255}, {255, 0, 255},
};
enum Face { North, South, West, East, Up, Down };

// grey >= 0 paints every face that grey instead.
void WriteSkyImage(const fs::path& file, int side, int facesWide, int facesHigh, int grey = -1) {
    const int width = side * facesWide;
    const int height = side * facesHigh;
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int face = (facesWide > 1 ? x / side : y / side) % 6;
            for (int c = 0; c < 3; ++c)
                pixels[(static_cast<size_t>(y) * width + x) * 3 + c] =
                    grey >= 0 ? static_cast<unsigned char>(grey) : FaceColours[face][c];
        }
    }
    ASSERT_TRUE(stbi_write_png(file.string().c_str(), width, height, 3, pixels.data(), width * 3));
}

bool Near(const Rgba& c, const unsigned char (&expected)[3], int tolerance = 3) {
    return std::abs(c.r - expected[0]) <= tolerance && std::abs(c.g - expected[1]) <= tolerance &&
           std::abs(c.b - expected[2]) <= tolerance;
}

class RendererSystemTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const auto* info = testing::UnitTest::GetInstance()->current_test_info();
        temp = fs::temp_directory_path() / ("brask-render-" + std::to_string(getpid()) + "-" + info->name());
        fs::remove_all(temp);
        fs::create_directories(temp);
    }
    void TearDown() override {
        RenderFixture::TearDown();
        if (!temp.empty())
            fs::remove_all(temp);
    }

    // A sky of solid faces, loaded into the renderer.
    void UseFaceSky() {
        WriteSkyImage(temp / "faces.png", 8, 6, 1);
        renderer->skybox.path = (temp / "faces.png").string();
        renderer->skybox.LoadCubemap();
        ASSERT_NE(renderer->skybox.texture, 0u);
    }

    fs::path temp;
};

}  // namespace

// ---------------------------------------------------------------------------------------------
// Lit meshes

struct LightCase {
    const char* name;
    int type;
    Mat4 world;
    float intensity;
};

void PrintTo(const LightCase& c, std::ostream* out) {
    *out << c.name;
}

class LitCubeTest : public RendererSystemTest, public ::testing::WithParamInterface<LightCase> {};

TEST_P(LitCubeTest, LightChangesTheCentrePixelToTheLitColour) {
    AddCube(Vec3(0));
    Frame();
    const Rgba unlit = SceneCentre();

    const LightCase& c = GetParam();
    AddLight(c.type, c.world, c.intensity, {0.0f, 1.0f, 0.0f, 1.0f});  // green light on a white cube
    Frame();
    const Rgba lit = SceneCentre();
    EXPECT_GT(lit.g, unlit.g + 60) << "unlit " << unlit << ", lit " << lit;
    EXPECT_GT(lit.g, lit.r + 60) << lit;
    EXPECT_GT(lit.g, lit.b + 60) << lit;
    EXPECT_EQ(lit.a, 255);
}

INSTANTIATE_TEST_SUITE_P(Kinds, LitCubeTest,
                         ::testing::Values(LightCase{"Directional", 0, FacingMatrix(Vec3(0, 0, -1)), 2.0f},
                                           LightCase{"Point", 1, glm::translate(Mat4(1.0f), Vec3(0, 0, 2)), 4.0f},
                                           LightCase{"Spot", 2, FacingMatrix(Vec3(0, 0, -1), Vec3(0, 0, 2)), 4.0f}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererSystemTest, LightsFacingAwayOrOfUnknownTypeDoNotLight) {
    AddCube(Vec3(0));
    Frame();
    const Rgba unlit = SceneCentre();
    AddLight(0, FacingMatrix(Vec3(0, 0, 1)), 4.0f);                 // shines away from the face
    AddLight(2, FacingMatrix(Vec3(1, 0, 0), Vec3(0, 0, 2)), 4.0f);  // spot aimed aside
    AddLight(5, glm::translate(Mat4(1.0f), Vec3(0, 0, 2)), 4.0f);   // no such kind
    Frame();
    const Rgba after = SceneCentre();
    EXPECT_NEAR(Brightness(after), Brightness(unlit), 2.0f) << unlit << " -> " << after;
}

TEST_F(RendererSystemTest, ColourTintsTheAlbedo) {
    AddCube(Vec3(0), Vec3(1), {1, 0, 0, 1});
    AddLight(0, TowardsMinusZ(), 2.0f);
    Frame();
    const Rgba c = SceneCentre();
    EXPECT_GT(c.r, 100) << c;
    EXPECT_LT(c.g, c.r / 3) << c;
    EXPECT_LT(c.b, c.r / 3) << c;
}

TEST_F(RendererSystemTest, EachMeshDrawsWithItsOwnMaps) {
    SolidTexture red(255, 0, 0), green(0, 255, 0);
    BK::Asset::Texture* maps[3] = {&red.texture, &green.texture, &red.texture};
    const float x[3] = {-1.5f, 0.0f, 1.5f};
    for (int i = 0; i < 3; ++i) {
        const Entity e = AddCube(Vec3(x[i], 0, 0));
        world->GetComponent<RendererComponent>(e).albedoMap = maps[i];
    }
    LookFrom(Vec3(0, 0, 4), Vec3(0));
    AddLight(0, TowardsMinusZ(), 2.0f);
    Frame();
    for (int i = 0; i < 3; ++i) {
        const Rgba c = SceneAt(Vec3(x[i], 0, 0.5f));
        const bool wantRed = maps[i] == &red.texture;
        EXPECT_GT(wantRed ? c.r : c.g, (wantRed ? c.g : c.r) + 60) << "cube " << i << " " << c;
    }
}

TEST_F(RendererSystemTest, EmissiveMapGlowsWithoutLight) {
    SolidTexture white(255, 255, 255);
    const Entity cube = AddCube(Vec3(0));
    auto& component = world->GetComponent<RendererComponent>(cube);
    component.emissiveMap = &white.texture;
    component.emissiveIntensity = 1.0f;
    Frame();
    const Rgba c = SceneCentre();
    EXPECT_GE(c.r, 250) << c;
    EXPECT_GE(c.g, 250) << c;
    EXPECT_GE(c.b, 250) << c;
}

TEST_F(RendererSystemTest, MissingNormalAndEmissiveMapsDrawLikeTheirDefaults) {
    const Entity cube = AddCube(Vec3(0));
    // Light at a slant, so that a bent normal changes the shade.
    AddLight(0, FacingMatrix(Vec3(0.6f, 0.3f, -0.74f)), 2.0f);
    Frame();
    const Rgba reference = SceneCentre();

    auto& component = world->GetComponent<RendererComponent>(cube);
    CaptureOutput([&] {
        component.normalMap = assets->GetTexture("Resources\\Textures\\absentNormal.bkt");
        component.emissiveMap = assets->GetTexture("Resources\\Textures\\absentGlow.bkt");
    });
    ASSERT_TRUE(component.normalMap->standsIn);
    ASSERT_TRUE(component.emissiveMap->standsIn);
    component.emissiveIntensity = 1.0f;
    Frame();
    const Rgba missing = SceneCentre();
    EXPECT_NEAR(missing.r, reference.r, 2) << reference << " -> " << missing;
    EXPECT_NEAR(missing.g, reference.g, 2) << reference << " -> " << missing;
    EXPECT_NEAR(missing.b, reference.b, 2) << reference << " -> " << missing;
    EXPECT_LT(Brightness(missing), 240.0f) << "a missing emissive map does not glow white: " << missing;
}

// ---------------------------------------------------------------------------------------------
// Shadows

struct ShadowCase {
    const char* name;
    Vec3 lightDirection;
    Vec3 caster;
    Vec3 shadowPoint;  // on the ground's top, y = -0.9
    Vec3 litPoint;
    Vec3 eye;
};

void PrintTo(const ShadowCase& c, std::ostream* out) {
    *out << c.name;
}

class ShadowTest : public RendererSystemTest, public ::testing::WithParamInterface<ShadowCase> {};

TEST_P(ShadowTest, CubeBetweenLightAndGroundDarkensTheGround) {
    const ShadowCase& c = GetParam();
    AddCube(Vec3(0, -1, 0), Vec3(20, 0.2f, 20));  // the ground, top at y = -0.9
    const Entity caster = AddCube(c.caster);
    AddLight(0, FacingMatrix(c.lightDirection), 2.0f);
    const bool vertical = std::abs(glm::normalize(c.eye - c.shadowPoint).y) > 0.99f;
    LookFrom(c.eye, c.shadowPoint, vertical ? Vec3(0, 0, -1) : Vec3(0, 1, 0));
    Frame();
    const Rgba shadowed = SceneAt(c.shadowPoint);
    const Rgba lit = SceneAt(c.litPoint);
    EXPECT_LT(Brightness(shadowed) + 40, Brightness(lit)) << "shadowed " << shadowed << ", lit " << lit;

    // An inactive caster casts nothing.
    world->SetEntityActive(caster, false);
    Frame();
    EXPECT_NEAR(Brightness(SceneAt(c.shadowPoint)), Brightness(lit), 12.0f) << SceneAt(c.shadowPoint);
}

INSTANTIATE_TEST_SUITE_P(Lights, ShadowTest,
                         ::testing::Values(ShadowCase{"Oblique", Vec3(1, -1, 0), Vec3(0, 0.5f, 0), Vec3(1.4f, -0.9f, 0),
                                                      Vec3(-1.6f, -0.9f, 0), Vec3(0, 10, 0.01f)},
                                           // Straight down: the light's view needs an up vector other than world up.
                                           ShadowCase{"StraightDown", Vec3(0, -1, 0), Vec3(0, 3, 0), Vec3(0, -0.9f, 0),
                                                      Vec3(2.0f, -0.9f, 0), Vec3(0, 1.5f, 4)}),
                         [](const auto& info) { return std::string(info.param.name); });

// Fog that is complete well inside the light's box limits the shadow pass to the texels within
// the fog's distance of the camera; a shadow near that distance is still cast, and beyond it
// every pixel is the fog colour.
TEST_F(RendererSystemTest, ShadowsReachAsFarAsTheFogLeavesPixelsVisible) {
    renderer->fogEnable = true;
    renderer->fogStart = 35.0f;
    renderer->fogEnd = 45.0f;
    renderer->fogColor = {1.0f, 0.0f, 1.0f, 1.0f};
    AddCube(Vec3(0, -1, 0), Vec3(200, 0.2f, 200));  // the ground, top at y = -0.9
    AddCube(Vec3(25, 1.5f, 0), Vec3(3.0f));
    AddLight(0, FacingMatrix(Vec3(1, -1, 0)), 2.0f);
    // About 30 units from the shadow, 28 of them across the light's direction.
    LookFrom(Vec3(55, 12, 0.01f), Vec3(28, -0.9f, 0));
    Frame();
    const Rgba shadowed = SceneAt(Vec3(28, -0.9f, 0));
    const Rgba lit = SceneAt(Vec3(28, -0.9f, 4));
    EXPECT_LT(Brightness(shadowed) + 40, Brightness(lit)) << "shadowed " << shadowed << ", lit " << lit;

    // Looking far past the fog: the ground there is the fog colour.
    LookFrom(Vec3(55, 12, 0.01f), Vec3(-10, -0.9f, 0));
    Frame();
    const Rgba far = SceneAt(Vec3(-10, -0.9f, 0));
    EXPECT_EQ(far.r, 255) << far;
    EXPECT_EQ(far.g, 0) << far;
    EXPECT_EQ(far.b, 255) << far;
}

TEST_F(RendererSystemTest, OnlyTheLowestDirectionalLightCastsTheShadow) {
    // Two equal lights from either side; only the first one's shadow (towards +x) appears.
    const Entity first = AddLight(0, FacingMatrix(Vec3(1, -1, 0)) * glm::scale(Mat4(1.0f), Vec3(2.0f)), 1.5f);
    AddLight(0, FacingMatrix(Vec3(-1, -1, 0)), 1.5f);
    AddCube(Vec3(0, -1, 0), Vec3(20, 0.2f, 20));
    AddCube(Vec3(0, 0.5f, 0));
    LookFrom(Vec3(0, 10, 0), Vec3(0, -0.9f, 0), Vec3(0, 0, -1));
    Frame();
    const Rgba firstShadow = SceneAt(Vec3(1.4f, -0.9f, 0));
    const Rgba secondShadow = SceneAt(Vec3(-1.4f, -0.9f, 0));
    EXPECT_LT(Brightness(firstShadow) + 25, Brightness(secondShadow)) << firstShadow << " vs " << secondShadow;

    // "uLightDir" is the first light's Z column as it stands, scale included.
    const Vec3 expected(world->GetComponent<TransformComponent>(first).worldMatrix[2]);
    const Vec3 sent = UniformVec3(renderer->pbrProgram, "uLightDir");
    EXPECT_NEAR(glm::distance(sent, expected), 0.0f, 1e-5f) << sent.x << " " << sent.y << " " << sent.z;
}

TEST_F(RendererSystemTest, WithoutDirectionalLightTheShadowPassIsSkipped) {
    const Mat4 identity(1.0f);
    std::array<float, 16> identityValues{};
    std::memcpy(identityValues.data(), &identity[0][0], sizeof(identityValues));

    const Entity light = AddLight(0, FacingMatrix(Vec3(0, -1, -1)));
    AddCube(Vec3(0));
    Frame();
    const Vec3 before = UniformVec3(renderer->pbrProgram, "uLightDir");
    EXPECT_NE(UniformMatrix(renderer->pbrProgram, "uLightVP"), identityValues);

    world->GetComponent<BK::Component::LightComponent>(light).lightType = 1;  // now a point light
    world->GetComponent<TransformComponent>(light).worldMatrix = FacingMatrix(Vec3(1, 0, 0));
    Frame();
    EXPECT_EQ(UniformMatrix(renderer->pbrProgram, "uLightVP"), identityValues);
    EXPECT_EQ(UniformVec3(renderer->pbrProgram, "uLightDir"), before) << "keeps the last frame's value";
}

// ---------------------------------------------------------------------------------------------
// Fog

TEST_F(RendererSystemTest, FogBlendsDistantPixelsTowardsTheFogColour) {
    renderer->fogColor = {1.0f, 0.0f, 1.0f, 1.0f};
    renderer->fogStart = 4.0f;
    renderer->fogEnd = 12.0f;
    struct Distance {
        float z;
        float expectedFog;  // share of fog colour at the cube's front face
    };
    const Distance cases[] = {{0.0f, 0.0f}, {-5.5f, 0.5f}, {-20.0f, 1.0f}};
    for (const Distance& d : cases) {
        SCOPED_TRACE(d.z);
        ResetScene();
        LookFrom(Vec3(0, 0, 3), Vec3(0, 0, d.z));
        AddLight(0, TowardsMinusZ(), 2.0f);
        AddCube(Vec3(0, 0, d.z), Vec3(1), {0.0f, 1.0f, 0.0f, 1.0f});

        renderer->fogEnable = false;
        Frame();
        const Rgba clear = SceneCentre();
        renderer->fogEnable = true;
        Frame();
        const Rgba fogged = SceneCentre();
        // The front face is 2.5 units nearer than the cube's centre distance from the camera.
        const float expectedR = clear.r + (255 - clear.r) * d.expectedFog;
        const float expectedG = clear.g * (1.0f - d.expectedFog);
        EXPECT_NEAR(fogged.r, expectedR, 4.0f) << clear << " -> " << fogged;
        EXPECT_NEAR(fogged.g, expectedG, 4.0f) << clear << " -> " << fogged;
    }
}

TEST_F(RendererSystemTest, FogWithoutRangeIsAStepAtItsStart) {
    // FogEnd not beyond FogStart would divide by zero; nearer pixels stay clear, the rest take the fog.
    renderer->fogEnable = true;
    renderer->fogColor = {1.0f, 0.0f, 1.0f, 1.0f};
    renderer->fogStart = renderer->fogEnd = 6.0f;
    AddLight(0, TowardsMinusZ(), 2.0f);
    AddCube(Vec3(-1, 0, 0), Vec3(1), {0.0f, 1.0f, 0.0f, 1.0f});   // about 3 units away
    AddCube(Vec3(1, 0, -20), Vec3(1), {0.0f, 1.0f, 0.0f, 1.0f});  // about 22 units away
    LookFrom(Vec3(0, 0, 3), Vec3(0, 0, 0));
    Frame();
    const Rgba nearCube = SceneAt(Vec3(-1, 0, 0.5f));
    const Rgba farCube = SceneAt(Vec3(1, 0, -19.5f));
    EXPECT_GT(nearCube.g, nearCube.r + 60) << nearCube;
    EXPECT_TRUE(Near(farCube, {255, 0, 255})) << farCube;
}

// ---------------------------------------------------------------------------------------------
// Sky

TEST_F(RendererSystemTest, SkyboxFillsTheBackground) {
    UseFaceSky();
    LookFrom(Vec3(0), Vec3(0, 0, -1));
    Frame();
    const std::vector<unsigned char> image = ReadImage(*fbo->GetFramebuffer(0));
    for (size_t i = 0; i < image.size(); i += 4)
        ASSERT_EQ(image[i + 3], 255) << "pixel " << i / 4 << " left empty";
    EXPECT_TRUE(Near(SceneCentre(), FaceColours[South])) << SceneCentre();  // -Z is the south face
    LookFrom(Vec3(0), Vec3(0, 1, 0), Vec3(0, 0, -1));
    Frame();
    EXPECT_TRUE(Near(SceneCentre(), FaceColours[Up])) << SceneCentre();
}

TEST_F(RendererSystemTest, SkyboxRotationTurnsSkyAndReflections) {
    UseFaceSky();
    LookFrom(Vec3(0), Vec3(0, 0, -1));
    renderer->skybox.rotationAngle = 90.0f;
    Frame();
    // Turned 90 degrees about the up axis, the east face (+X) now lies towards -Z.
    EXPECT_TRUE(Near(SceneCentre(), FaceColours[East])) << SceneCentre();
    const Mat4 rotation = glm::rotate(Mat4(1.0f), glm::radians(90.0f), Vec3(0, 1, 0));
    float sent[9] = {};
    glGetUniformfv(renderer->pbrProgram->id, glGetUniformLocation(renderer->pbrProgram->id, "uSkyboxRotation"), sent);
    for (int column = 0; column < 3; ++column)
        for (int row = 0; row < 3; ++row)
            EXPECT_NEAR(sent[column * 3 + row], rotation[column][row], 1e-5f);
}

TEST_F(RendererSystemTest, SkyGammaIsTheSkyColoursExponent) {
    WriteSkyImage(temp / "grey.png", 4, 6, 1, 128);
    renderer->skybox.path = (temp / "grey.png").string();
    renderer->skybox.LoadCubemap();
    LookFrom(Vec3(0), Vec3(0, 0, -1));
    Frame();
    EXPECT_NEAR(SceneCentre().g, 128, 2);
    renderer->skybox.gamma = 2.0f;
    Frame();
    EXPECT_NEAR(SceneCentre().g, 64, 2);  // (128 / 255)^2
}

struct SkyImageCase {
    const char* name;
    int side, facesWide, facesHigh;
    int expectedFace;  // 0 when the image is refused
};

void PrintTo(const SkyImageCase& c, std::ostream* out) {
    *out << c.name;
}

class SkyImageTest : public RendererSystemTest, public ::testing::WithParamInterface<SkyImageCase> {};

TEST_P(SkyImageTest, ProportionsDecideWhetherTheSkyLoads) {
    const SkyImageCase& c = GetParam();
    const fs::path file = temp / "sky.png";
    WriteSkyImage(file, c.side, c.facesWide, c.facesHigh);
    renderer->skybox.path = file.string();
    renderer->skybox.LoadCubemap();
    if (c.expectedFace == 0) {
        EXPECT_EQ(renderer->skybox.texture, 0u);
        LookFrom(Vec3(0), Vec3(0, 0, -1));
        Frame();  // draws with texture 0: black
        EXPECT_LE(Brightness(SceneCentre()), 1.0f) << SceneCentre();
        return;
    }
    ASSERT_NE(renderer->skybox.texture, 0u);
    glBindTexture(GL_TEXTURE_CUBE_MAP, renderer->skybox.texture);
    GLint width = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_POSITIVE_X, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    EXPECT_EQ(width, c.expectedFace);
}

INSTANTIATE_TEST_SUITE_P(Images, SkyImageTest,
                         ::testing::Values(SkyImageCase{"Row6144x1024", 1024, 6, 1, 1024},
                                           SkyImageCase{"Column", 16, 1, 6, 16},
                                           SkyImageCase{"Row4096x1024", 1024, 4, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererSystemTest, ASkyPathNamingADeviceIsRefusedInsteadOfReadForever) {
    UseFaceSky();
    renderer->skybox.path = "/dev/zero";
    const std::string output = CaptureOutput([&] { renderer->skybox.LoadCubemap(); });
    EXPECT_EQ(output, "\"/dev/zero\" is not a regular file; it is not read.\n");
    EXPECT_EQ(renderer->skybox.texture, 0u);  // as for a missing file: no sky
}

// ---------------------------------------------------------------------------------------------
// Ray mask, state, no camera

// The colour pass draws the ray mask too when the lit and sky programs write RayColor; a game
// folder's own copies of either from before keep the ray mask's own pass.
struct RayMaskCase {
    const char* name;
    bool ownLit;  // a lit program without RayColor
    bool ownSky;  // a sky program without RayColor
};

void PrintTo(const RayMaskCase& c, std::ostream* out) {
    *out << c.name;
}

class RayMaskTest : public RendererSystemTest, public ::testing::WithParamInterface<RayMaskCase> {
protected:
    static constexpr const char* OwnLitVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uView;
uniform mat4 uProjection;
void main() { gl_Position = uProjection * uView * uModel * vec4(aPosition, 1.0); })";
    static constexpr const char* OwnLitFragment = R"(#version 330 core
out vec4 FragColor;
void main() { FragColor = vec4(0.5, 0.5, 0.5, 1.0); })";
    static constexpr const char* OwnSkyVertex = R"(#version 330 core
layout(location = 0) in vec3 aPosition;
uniform mat4 uProjection;
uniform mat4 uView;
uniform mat4 uRotation;
out vec3 vDirection;
void main() {
    vDirection = aPosition;
    vec4 position = uProjection * uView * uRotation * vec4(aPosition, 1.0);
    gl_Position = position.xyww;
})";
    static constexpr const char* OwnSkyFragment = R"(#version 330 core
uniform samplerCube uSkybox;
uniform float uGamma;
in vec3 vDirection;
out vec4 FragColor;
void main() { FragColor = vec4(pow(max(texture(uSkybox, vDirection).rgb, vec3(0.0)), vec3(uGamma)), 1.0); })";

    static GLuint Build(const char* vertex, const char* fragment) {
        const GLuint program = BuildProgram(vertex, fragment);
        GLint linked = GL_FALSE;
        glGetProgramiv(program, GL_LINK_STATUS, &linked);
        EXPECT_EQ(linked, GL_TRUE);
        return program;
    }

    void TearDown() override {
        if (renderer) {
            renderer->pbrProgram = keptLit;
            renderer->skybox.program = keptSky;
        }
        for (const auto& program : own)
            if (program.id != 0)
                glDeleteProgram(program.id);
        RendererSystemTest::TearDown();
    }

    BK::Asset::ShaderProgram own[2] = {{"", ""}, {"", ""}};
    BK::Asset::ShaderProgram* keptLit = nullptr;
    BK::Asset::ShaderProgram* keptSky = nullptr;
};

TEST_P(RayMaskTest, HoldsMeshesInBlackOverTheSky) {
    const RayMaskCase& c = GetParam();
    keptLit = renderer->pbrProgram;
    keptSky = renderer->skybox.program;
    if (c.ownLit) {
        own[0].id = Build(OwnLitVertex, OwnLitFragment);
        renderer->pbrProgram = &own[0];
    }
    if (c.ownSky) {
        own[1].id = Build(OwnSkyVertex, OwnSkyFragment);
        renderer->skybox.program = &own[1];
    }
    UseFaceSky();
    LookFrom(Vec3(0, 0, 3), Vec3(0, 0, -1));
    AddCube(Vec3(0));
    AddLight(0, TowardsMinusZ(), 2.0f);
    // Twice: the second frame's ray mask starts from the first one's, not from a fresh image.
    for (int frame = 0; frame < 2; ++frame) {
        Frame();
        const Rgba mesh = SceneCentre(2);
        EXPECT_EQ(mesh.r + mesh.g + mesh.b, 0) << mesh;
        EXPECT_GT(Brightness(SceneCentre(0)), 30.0f) << "the scene image shows the lit cube";
        const Rgba sky = ReadPixel(*fbo->GetFramebuffer(2), ImageWidth / 2 + 60, ImageHeight / 2);
        EXPECT_TRUE(Near(sky, FaceColours[South])) << sky;
        EXPECT_EQ(sky.a, 255) << sky;
        const Rgba sceneSky = ReadPixel(*fbo->GetFramebuffer(0), ImageWidth / 2 + 60, ImageHeight / 2);
        EXPECT_TRUE(Near(sceneSky, FaceColours[South])) << sceneSky;
    }
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Programs, RayMaskTest,
                         ::testing::Values(RayMaskCase{"EngineShaders", false, false},
                                           RayMaskCase{"OwnLitShader", true, false},
                                           RayMaskCase{"OwnSkyShader", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(RendererSystemTest, LeavesTheAgreedGLState) {
    AddCube(Vec3(0));
    AddLight(0, FacingMatrix(Vec3(0, -1, -1)));
    Frame();
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint cull = 0, depthFunc = 0, framebuffer = -1;
    GLboolean depthMask = GL_FALSE;
    GLfloat clear[4] = {};
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &framebuffer);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    EXPECT_EQ(cull, GL_BACK);
    EXPECT_EQ(depthFunc, GL_LESS);
    EXPECT_EQ(depthMask, GL_TRUE);
    EXPECT_EQ(framebuffer, 0);
    EXPECT_EQ(clear[3], 1.0f) << "later clears of the frame are opaque black";
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RendererSystemTest, WithoutActiveCameraTheImagesAreCleared) {
    AddCube(Vec3(0));
    AddLight(0, TowardsMinusZ());
    Frame();
    ASSERT_GT(Brightness(SceneCentre()), 30.0f);
    for (const Entity missing : {NoEntity, Entity(4999)}) {  // none, and an id that is not alive
        cameras->activeCamera = missing;
        glClearColor(0, 0, 0, 0);  // as post-processing leaves it
        Frame();
        EXPECT_EQ(SceneCentre().a + SceneCentre().g, 0) << SceneCentre();
        EXPECT_EQ(SceneCentre(2).a + SceneCentre(2).g, 0) << SceneCentre(2);
    }
}

// ---------------------------------------------------------------------------------------------
// Culling

class CullTest : public RendererSystemTest {
protected:
    Entity AddSphere(const Vec3& position, const Vec3& scale) {
        const Entity e = AddCube(position, scale);
        world->GetComponent<RendererComponent>(e).mesh = &sphere;
        return e;
    }
    BK::Asset::Mesh sphere{""};
};

TEST_F(CullTest, BoundingSphereAgainstTheFrustumPlanes) {
    sphere.halfExtents = Vec3(0.0f, 0.0f, 0.5f);  // radius 0.5 before scaling
    // The identity as view-projection: the box from -1 to 1 on every axis.
    struct Case {
        Vec3 position;
        Vec3 scale;
        bool visible;
    };
    // clang-format off
    const Case cases[] = {
        {{0, 0, 0},      {1, 1, 1}, true},
        {{-1.5f, 0, 0},  {1, 1, 1}, false},  // touches the left plane exactly: culled
        {{-1.49f, 0, 0}, {1, 1, 1}, true},
        {{-2.5f, 0, 0},  {3, 1, 1}, false},  // radius 0.5 x 3 = 1.5, touching again
        {{-2.49f, 0, 0}, {1, 3, 1}, true},   // the largest scale counts, whichever axis
        {{0, 2.2f, 0},   {1, 1, 4}, true},
        {{0, 0, 1.6f},   {1, 1, 1}, false},  // beyond the far plane
    };
    // clang-format on
    std::vector<Entity> expected;
    for (const Case& c : cases) {
        const Entity e = AddSphere(c.position, c.scale);
        if (c.visible)
            expected.push_back(e);
    }
    const Entity hidden = AddSphere(Vec3(0), Vec3(1));
    world->SetEntityActive(hidden, false);
    EXPECT_EQ(renderer->CullMeshes(Mat4(1.0f)), expected);
}

TEST(FrustumPlanes, AreNormalisedRowSums) {
    const Mat4 projection = glm::perspective(glm::radians(90.0f), 1.0f, 1.0f, 10.0f);
    const auto planes = BK::System::ExtractFrustumPlanes(projection);
    for (const Vec4& plane : planes)
        EXPECT_NEAR(glm::length(Vec3(plane)), 1.0f, 1e-5f);
    // Near plane: z = -1 in view space, facing -Z; far plane z = -10, facing +Z.
    EXPECT_NEAR(planes[4].z, -1.0f, 1e-5f);
    EXPECT_NEAR(planes[4].w, -1.0f, 1e-4f);
    EXPECT_NEAR(planes[5].z, 1.0f, 1e-5f);
    EXPECT_NEAR(planes[5].w, 10.0f, 1e-3f);
    EXPECT_NEAR(planes[0].x, std::sqrt(0.5f), 1e-5f);  // left plane of a 90 degree frustum
}
