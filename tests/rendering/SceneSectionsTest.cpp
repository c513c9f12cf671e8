// The "Renderer" and "PostProcessing" scene sections saved and loaded with a scene file: keys
// and their order, values restored, missing keys leaving the fields as they are, values of the
// wrong kind ignored, and the sky reloaded from a loaded path. Depends on GoogleTest, the
// serializer, the reflection registry and the rendering test support.
#include <rapidjson/document.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "InGameFolder.h"
#include "RenderTestSupport.h"
#include "reflection/Reflection.h"
#include "serialization/Serializer.h"

using namespace RenderTest;

namespace {

// Checks the scene serializer against the fixture's live renderer and fbo. SetUp registers both
// objects with the Serializer singleton under their section names. Each test then produces the
// scene file, with Save or by hand through WriteScene, and reads it back into the same objects
// with Load. KeysOf parses the file with RapidJSON directly, so the saved layout is judged apart
// from the serializer's own reading. The file lives in a temporary folder for each test, which
// TearDown removes.
class SceneSectionsTest : public RenderFixture {
protected:
    static void SetUpTestSuite() {
        // The static initialiser runs the registrations once per process, even when the suite is
        // set up again, as with repeated runs.
        static const bool registered = [] {
            Reflection::RegisterTypes();
            BK::Component::RegisterComponentTypes();
            return true;
        }();
        (void)registered;
    }

    void SetUp() override {
        RenderFixture::SetUp();
        // A skip or fatal failure in the base only returns from the base, so it is tested here.
        // Leaving now keeps temp empty, which TearDown checks before deleting.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Process id and test name keep the folders of parallel runs apart; a leftover folder of
        // the same name is cleared first.
        temp = fs::temp_directory_path() / ("brask-sections-" + std::to_string(getpid()) + "-" +
                                            testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(temp);
        fs::create_directories(temp);
        file = (temp / "level.scene").string();
        Serializer& serializer = Serializer::Instance();
        serializer.SetWorld(world.get());
        serializer.ResetCursor();
        serializer.RegisterObject("Renderer", renderer.get());
        serializer.RegisterObject("PostProcessing", fbo.get());
    }

    void TearDown() override {
        Serializer& serializer = Serializer::Instance();
        // The singleton outlives the test and was given raw pointers, so they are cleared before
        // the fixture is torn down.
        serializer.RegisterObject("Renderer", nullptr);
        serializer.RegisterObject("PostProcessing", nullptr);
        serializer.SetWorld(nullptr);
        RenderFixture::TearDown();
        if (!temp.empty())
            fs::remove_all(temp);
    }

    bool Save() {
        Serializer::Instance().SetFile(file);
        return Serializer::Instance().SaveScene();
    }
    bool Load() {
        Serializer::Instance().SetFile(file);
        return Serializer::Instance().LoadScene();
    }
    // The temporary stream closes at the end of the statement, so the text is written out before
    // Load opens the file.
    void WriteScene(const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

    // Members come back in file order, which lets a test compare order as well as names. The
    // section, if there, must be an object.
    std::vector<std::string> KeysOf(const char* section) {
        std::ifstream in(file, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        rapidjson::Document document;
        document.Parse(text.str().c_str());
        std::vector<std::string> keys;
        // HasMember needs an object, so that is tested first; either failure gives an empty list.
        if (!document.IsObject() || !document.HasMember(section))
            return keys;
        for (const auto& member : document[section].GetObject())
            keys.emplace_back(member.name.GetString());
        return keys;
    }

    fs::path temp;
    std::string file;
};

}  // namespace

TEST_F(SceneSectionsTest, BothSectionsSaveTheirKeysInOrderAndLoadBack) {
    renderer->skybox.rotationAngle = 45.0f;
    renderer->skybox.gamma = 1.5f;
    renderer->fogEnable = true;
    renderer->fogStart = 3.0f;
    renderer->fogEnd = 80.0f;
    renderer->fogColor = {0.5f, 0.25f, 0.75f, 1.0f};
    fbo->bloom = false;
    fbo->bloomSamples = 3;
    fbo->bloomOffsetSize = 500.0f;
    fbo->bloomIntensity = 2.0f;
    // Has no key in the lists below and is not set again before the load, so 0.5 must still be
    // there at the end.
    fbo->saturateScale = 0.5f;
    ASSERT_TRUE(Save());

    EXPECT_EQ(KeysOf("Renderer"), (std::vector<std::string>{"SkyboxPath", "SkyboxRotation", "SkyboxGamma", "FogEnable",
                                                            "FogStart", "FogEnd", "FogColor"}));
    EXPECT_EQ(KeysOf("PostProcessing"),
              (std::vector<std::string>{"Bloom", "Bloom Samples", "Bloom Offset Size", "Bloom Intensity"}));

    // Each saved field gets another value, so a match after loading can only come from the file:
    // fogEnd goes 80, 0, then 80 again.
    renderer->skybox.path = "elsewhere";
    renderer->skybox.rotationAngle = 0.0f;
    renderer->skybox.gamma = 1.0f;
    renderer->fogEnable = false;
    renderer->fogStart = renderer->fogEnd = 0.0f;
    renderer->fogColor = {};
    fbo->bloom = true;
    fbo->bloomSamples = 8;
    fbo->bloomOffsetSize = 750.0f;
    fbo->bloomIntensity = 1.25f;
    ASSERT_TRUE(Load());

    EXPECT_EQ(renderer->skybox.path, "Resources\\Textures\\defaultSkybox.bkt");
    EXPECT_NE(renderer->skybox.texture, 0u) << "the sky is reloaded from the loaded path";
    EXPECT_FLOAT_EQ(renderer->skybox.rotationAngle, 45.0f);
    EXPECT_FLOAT_EQ(renderer->skybox.gamma, 1.5f);
    EXPECT_TRUE(renderer->fogEnable);
    EXPECT_FLOAT_EQ(renderer->fogStart, 3.0f);
    EXPECT_FLOAT_EQ(renderer->fogEnd, 80.0f);
    EXPECT_FLOAT_EQ(renderer->fogColor.green, 0.25f);
    EXPECT_FLOAT_EQ(renderer->fogColor.blue, 0.75f);
    EXPECT_FALSE(fbo->bloom);
    EXPECT_EQ(fbo->bloomSamples, 3);
    EXPECT_FLOAT_EQ(fbo->bloomOffsetSize, 500.0f);
    EXPECT_FLOAT_EQ(fbo->bloomIntensity, 2.0f);
    EXPECT_FLOAT_EQ(fbo->saturateScale, 0.5f) << "not saved, so not touched";
}

TEST_F(SceneSectionsTest, MissingKeysAndWrongKindsLeaveTheFieldsAsTheyAre) {
    renderer->fogStart = 2.0f;
    renderer->fogEnd = 30.0f;
    fbo->bloomSamples = 5;
    fbo->bloomIntensity = 0.75f;
    // FogEnd stands before FogStart, the reverse of the saved order, and must still be found.
    // "near" and "many" are strings where numbers belong, and Bloom Intensity is absent.
    WriteScene(R"({
    "Entities": [],
    "Renderer": {"FogEnd": 55.0, "FogStart": "near", "SkyboxGamma": 2.0},
    "PostProcessing": {"Bloom": false, "Bloom Samples": "many"}
})");
    ASSERT_TRUE(Load());
    EXPECT_FLOAT_EQ(renderer->fogEnd, 55.0f);
    EXPECT_FLOAT_EQ(renderer->fogStart, 2.0f);
    EXPECT_FLOAT_EQ(renderer->skybox.gamma, 2.0f);
    EXPECT_EQ(renderer->skybox.path, "Resources\\Textures\\defaultSkybox.bkt");
    EXPECT_FALSE(fbo->bloom);
    EXPECT_EQ(fbo->bloomSamples, 5);
    EXPECT_FLOAT_EQ(fbo->bloomIntensity, 0.75f);

    // A scene without the sections keeps everything.
    WriteScene(R"({"Entities": []})");
    ASSERT_TRUE(Load());
    EXPECT_FLOAT_EQ(renderer->fogEnd, 55.0f);
    EXPECT_FALSE(fbo->bloom);
}

TEST_F(SceneSectionsTest, LoadedSkyPathReplacesTheSkyUnlessItLeavesTheGameFolder) {
    // Six faces of 4 x 4 pixels side by side, three bytes each: a 24 x 4 image with rows of 72
    // bytes.
    std::vector<unsigned char> pixels(6 * 4 * 4 * 3, 200);
    ASSERT_TRUE(stbi_write_png((temp / "sky.png").string().c_str(), 24, 4, 3, pixels.data(), 24 * 3));
    TestSupport::InGameFolder game(temp);  // the stored path is relative to the game folder
    WriteScene(R"({"Entities": [], "Renderer": {"SkyboxPath": "sky.png"}})");
    ASSERT_TRUE(Load());
    EXPECT_EQ(renderer->skybox.path, "sky.png");
    ASSERT_NE(renderer->skybox.texture, 0u);
    glBindTexture(GL_TEXTURE_CUBE_MAP, renderer->skybox.texture);
    GLint width = 0;
    // Negative Z is the last of the six cube faces; a width of 4 there shows the 24-pixel strip
    // was split into six.
    glGetTexLevelParameteriv(GL_TEXTURE_CUBE_MAP_NEGATIVE_Z, 0, GL_TEXTURE_WIDTH, &width);
    glBindTexture(GL_TEXTURE_CUBE_MAP, 0);
    EXPECT_EQ(width, 4);

    WriteScene(R"({"Entities": [], "Renderer": {"SkyboxPath": "Resources\\Textures\\nothing.bkt"}})");
    ASSERT_TRUE(Load());
    EXPECT_EQ(renderer->skybox.texture, 0u) << "an unusable sky leaves the texture empty";

    // A sky outside the game folder is not read: the path and the sky in use stay.
    ASSERT_TRUE(stbi_write_png((temp / "sky.png").string().c_str(), 24, 4, 3, pixels.data(), 24 * 3));
    // The previous load left no texture, so a good sky is loaded first to give the refused paths
    // something to keep.
    WriteScene(R"({"Entities": [], "Renderer": {"SkyboxPath": "sky.png"}})");
    ASSERT_TRUE(Load());
    // Both the absolute path and the one climbing out and back in name the file just loaded, so
    // only the form of the path can cause the refusal.
    for (const std::string& path : {(temp / "sky.png").string(), "../" + temp.filename().string() + "/sky.png"}) {
        WriteScene(R"({"Entities": [], "Renderer": {"SkyboxPath": ")" + path + R"("}})");
        testing::internal::CaptureStdout();
        ASSERT_TRUE(Load());
        const std::string output = testing::internal::GetCapturedStdout();
        EXPECT_NE(output.find("\"SkyboxPath\" \"" + path + "\" leaves the game folder; it is not read."),
                  std::string::npos)
            << output;
        EXPECT_EQ(renderer->skybox.path, "sky.png");
        EXPECT_NE(renderer->skybox.texture, 0u);
    }
}
