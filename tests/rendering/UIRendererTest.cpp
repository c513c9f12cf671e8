// The UI image and text renderers drawn for real under Mesa into the scene framebuffer (320 x 180)
// and read back: layer order, tint colour and premultiplied alpha, the sprite-sheet animation and
// its cell uniform; text through FreeType with DejaVu Sans (copied into the sample game), its
// anchors and outline, font paths and ids, the clamped outline width and a missing font or one
// outside the game folder.
#include <algorithm>

#include "RenderTestSupport.h"
#include "gameplay/UITransformSystem.h"
#include "rendering/UIRenderSystem.h"
#include "rendering/UITextRenderSystem.h"

using namespace RenderTest;
using namespace BK::Component;
using BK::System::UIRenderSystem;
using BK::System::UITextRenderSystem;
using BK::System::UITransformSystem;

namespace {

// A sprite of one colour, width x height pixels, premultiplied as the sprite loader leaves it.
std::unique_ptr<BK::Asset::Sprite> SolidSprite(unsigned char r, unsigned char g, unsigned char b, int32_t width,
                                               int32_t height) {
    auto sprite = std::make_unique<BK::Asset::Sprite>("solid");
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        pixels[i] = r;
        pixels[i + 1] = g;
        pixels[i + 2] = b;
        pixels[i + 3] = 255;
    }
    glGenTextures(1, &sprite->id);
    glBindTexture(GL_TEXTURE_2D, sprite->id);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    sprite->width = width;
    sprite->height = height;
    return sprite;
}

bool Near(const Rgba& c, int r, int g, int b) {
    constexpr int Tolerance = 3;
    return std::abs(c.r - r) <= Tolerance && std::abs(c.g - g) <= Tolerance && std::abs(c.b - b) <= Tolerance;
}

class UIRendererTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        layout = world->RegisterSystem<UITransformSystem>();
        world->SetSystemSignature<UITransformSystem>(SignatureOf<ObjectComponent, UITransformComponent>());
        texts = world->RegisterSystem<UITextRenderSystem>();
        world->SetSystemSignature<UITextRenderSystem>(
            SignatureOf<ObjectComponent, UITransformComponent, UITextComponent>());
        images = world->RegisterSystem<UIRenderSystem>();
        world->SetSystemSignature<UIRenderSystem>(
            SignatureOf<ObjectComponent, UITransformComponent, UIImageComponent>());
        layout->Init();
        texts->Init();
        images->Init();
        // The full-window image is the framebuffer's 320 x 180; one screen unit per pixel.
        layout->windowWidth = ImageWidth;
        layout->windowHeight = ImageHeight;
        layout->fullWindow = true;
        auto& component = world->GetComponent<CameraComponent>(camera);
        component.orthoProjection = Mat4(0.0f);
        component.orthoProjection[0][0] = 2.0f / ImageWidth;
        component.orthoProjection[1][1] = 2.0f / ImageHeight;
        component.orthoProjection[2][2] = -1.0f;
        component.orthoProjection[3][3] = 1.0f;
        Fill(*fbo->GetFramebuffer(0), 0, 0, 0, 1);
    }
    void TearDown() override {
        if (layout)
            layout->Exit();
        RenderFixture::TearDown();
    }

    Entity Element(const Vec3& position, int layer) {
        const Entity e = world->CreateEntity();
        world->AddComponent(e, ObjectComponent{});
        UITransformComponent transform;
        transform.position = position;
        transform.layer = layer;
        world->AddComponent(e, transform);
        return e;
    }
    Entity Image(BK::Asset::Sprite* sprite, const Vec3& position, int layer, BK::Color tint = {1, 1, 1, 1}) {
        const Entity e = Element(position, layer);
        UIImageComponent image;
        image.sprite = sprite;
        image.tintColor = tint;
        world->AddComponent(e, image);
        return e;
    }
    Entity Text(const std::string& line, const std::string& font, const Vec3& position = Vec3(0)) {
        const Entity e = Element(position, 0);
        UITextComponent text;
        text.text = line;
        text.font_path = font;
        text.text_color = {0, 1, 0, 1};
        world->AddComponent(e, text);
        return e;
    }
    void Frame(float dt = 0.0f) {
        layout->Update(0.0f);
        texts->Update(dt);
        images->Update(dt);
    }
    Rgba At(int x, int y) { return ReadPixel(*fbo->GetFramebuffer(0), x, y); }

    // Columns (0 = left edge of the image) that hold any pixel with green, and with red.
    std::vector<int> LitColumns(bool red) {
        const std::vector<unsigned char> pixels = ReadImage(*fbo->GetFramebuffer(0));
        std::vector<int> columns;
        for (int x = 0; x < ImageWidth; ++x)
            for (int y = 0; y < ImageHeight; ++y)
                if (pixels[(static_cast<size_t>(y) * ImageWidth + x) * 4 + (red ? 0 : 1)] > 128) {
                    columns.push_back(x);
                    break;
                }
        return columns;
    }

    std::shared_ptr<UITransformSystem> layout;
    std::shared_ptr<UITextRenderSystem> texts;
    std::shared_ptr<UIRenderSystem> images;
};

TEST_F(UIRendererTest, ImagesDrawLowestLayerFirstWithTintAndPremultipliedAlpha) {
    auto red = SolidSprite(255, 0, 0, 108, 108);
    auto green = SolidSprite(0, 255, 0, 108, 108);
    auto blue = SolidSprite(0, 0, 255, 108, 108);
    // 108 px on the 1080 canvas: about 18 x 18 screen pixels (0.54 x 108 / 6 on each side).
    const Entity r = Image(red.get(), Vec3(0), 2);
    Image(green.get(), Vec3(0), -1);
    const Entity b = Image(blue.get(), Vec3(0), 0);
    Frame();
    EXPECT_PRED4(Near, At(160, 90), 255, 0, 0);
    // The quad's half size is 0.54 x 108 x 180 / 1080 = 9.72 screen pixels.
    EXPECT_PRED4(Near, At(160 + 9, 90), 255, 0, 0);
    EXPECT_PRED4(Near, At(160 + 11, 90), 0, 0, 0);

    world->GetComponent<UITransformComponent>(r).layer = -5;
    Frame();
    EXPECT_PRED4(Near, At(160, 90), 0, 0, 255);

    // Half-transparent blue over the green below it, and a tinted colour.
    world->GetComponent<UIImageComponent>(b).tintColor = {1, 1, 1, 0.5f};
    Frame();
    EXPECT_PRED4(Near, At(160, 90), 0, 128, 128);
    world->GetComponent<UIImageComponent>(b).tintColor = {1, 1, 0.5f, 1};
    Frame();
    EXPECT_PRED4(Near, At(160, 90), 0, 0, 128);

    // An inactive image is not drawn.
    world->SetEntityActive(b, false);
    Fill(*fbo->GetFramebuffer(0), 0, 0, 0, 1);
    Frame();
    EXPECT_PRED4(Near, At(160, 90), 0, 255, 0);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(UIRendererTest, SheetAnimationStepsOneCellPerElapsedPeriod) {
    auto sheet = SolidSprite(255, 255, 255, 64, 32);
    const Entity e = Image(sheet.get(), Vec3(0), 0);
    auto& image = world->GetComponent<UIImageComponent>(e);
    // Default component (start 0, end 0): the first cell stays.
    Frame(0.1f);
    EXPECT_EQ(image.currentFrame, 0);

    image.xFrames = 4;
    image.yFrames = 2;
    image.endFrame = 8;
    struct Step {
        float dt;
        int frame;
    };
    for (const Step& s : {Step{0.05f, 0}, Step{0.05f, 1}, Step{0.35f, 2}, Step{0.1f, 3}, Step{0.1f, 4}, Step{0.1f, 5},
                          Step{0.1f, 6}, Step{0.1f, 7}, Step{0.1f, 0}}) {
        Frame(s.dt);
        EXPECT_EQ(image.currentFrame, s.frame) << s.dt;
        EXPECT_EQ(image.frameTimer == 0.0f, s.dt != 0.05f || s.frame == 1);
    }
    image.currentFrame = 4;
    image.frameTimer = 0.1f;
    Frame(0.0f);  // cell 5: column 1, row 1
    float cell[2] = {};
    glGetUniformfv(images->program->id, glGetUniformLocation(images->program->id, "uUV"), cell);
    EXPECT_EQ(cell[0], 1.0f);
    EXPECT_EQ(cell[1], 1.0f);

    // No columns: drawn as one cell instead of dividing by zero; an inactive image is frozen.
    image.xFrames = 0;
    Frame(0.1f);
    world->SetEntityActive(e, false);
    const int frozen = image.currentFrame;
    Frame(0.5f);
    EXPECT_EQ(image.currentFrame, frozen);
}

TEST_F(UIRendererTest, FontPathsAreNormalisedAndTheirIdsIgnoreCase) {
    struct Case {
        const char* path;
        const char* normalized;
    };
    for (const Case& c : {Case{"arial", "Resources\\Fonts\\arial.ttf"},
                          Case{"Resources\\Fonts\\arial.ttf", "Resources\\Fonts\\arial.ttf"},
                          Case{"Resources\\Other\\x.TTF", "Resources\\Other\\x.TTF.ttf"}})
        EXPECT_EQ(UITextRenderSystem::NormalizeFontPath(c.path), c.normalized);
    EXPECT_EQ(UITextRenderSystem::FontId("Resources\\Fonts\\Arial.ttf"),
              UITextRenderSystem::FontId("Resources\\Fonts\\arial.ttf"));
    EXPECT_NE(UITextRenderSystem::FontId("Resources\\Fonts\\arial.ttf"),
              UITextRenderSystem::FontId("Resources\\Fonts\\arials.ttf"));

    // Names in another case find the file through the path helper; both share one font.
    const Entity upper = Text("I", "DEJAVUSANS");
    const Entity lower = Text("I", "dejavusans");
    Frame();
    EXPECT_EQ(world->GetComponent<UITextComponent>(upper).font_path, "Resources\\Fonts\\DEJAVUSANS.ttf");
    EXPECT_EQ(world->GetComponent<UITextComponent>(lower).font_path, "Resources\\Fonts\\dejavusans.ttf");
    EXPECT_EQ(texts->fonts.size(), 1u);
    const auto& font = texts->fonts.begin()->second;
    ASSERT_TRUE(font.glyphs.contains('A'));
    EXPECT_GT(font.glyphs.at('A').size[1], 150);  // 256 pixels per em
    EXPECT_EQ(font.glyphs.at('A').advance % 64, 0u);
}

TEST_F(UIRendererTest, TextIsDrawnInItsColourAlignedByItsAnchorsOverItsOutline) {
    const Entity e = Text("HH", "DejaVuSans");
    auto& transform = world->GetComponent<UITransformComponent>(e);
    transform.scale = Vec3(2.0f);

    // Ends at the origin with anchor 2, starts there with anchor 0.
    transform.h_anchor = 2;
    Frame();
    std::vector<int> green = LitColumns(false);
    ASSERT_FALSE(green.empty());
    EXPECT_LE(green.back(), 160);
    EXPECT_GE(green.back(), 150);
    transform.h_anchor = 0;
    Fill(*fbo->GetFramebuffer(0), 0, 0, 0, 1);
    Frame();
    green = LitColumns(false);
    ASSERT_FALSE(green.empty());
    EXPECT_GE(green.front(), 160);
    EXPECT_LE(green.front(), 170);
    EXPECT_TRUE(LitColumns(true).empty());

    // An outline of 8 glyph pixels in red reaches beyond the green on both sides.
    auto& text = world->GetComponent<UITextComponent>(e);
    text.outline_color = {1, 0, 0, 1};
    text.outline_width = 8;
    Fill(*fbo->GetFramebuffer(0), 0, 0, 0, 1);
    Frame();
    const std::vector<int> red = LitColumns(true);
    green = LitColumns(false);
    ASSERT_FALSE(red.empty());
    EXPECT_LT(red.front(), green.front());
    EXPECT_GT(red.back(), green.back());
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(UIRendererTest, AnOutlineWiderThanTheMarginIsClamped) {
    const Entity e = Text("W", "DejaVuSans");
    world->GetComponent<UITextComponent>(e).outline_width = 500;
    world->GetComponent<UITextComponent>(e).outline_color = {1, 0, 0, 1};
    Frame();
    EXPECT_EQ(world->GetComponent<UITextComponent>(e).outline_width, UITextRenderSystem::MaxOutlineWidth);
    const auto& glyph = texts->fonts.begin()->second.glyphs.at('W');
    EXPECT_TRUE(glyph.outlineTextures.contains(30));
    EXPECT_FALSE(LitColumns(true).empty());
}

TEST_F(UIRendererTest, AMissingFontOrOneOutsideTheGameFolderPrintsAMessageAndDrawsNothing) {
    const Entity e = Text("Hello", "NoSuchFont");
    const std::string output = CaptureOutput([&] { Frame(); });
    EXPECT_NE(output.find("Resources\\Fonts\\NoSuchFont.ttf"), std::string::npos) << output;
    EXPECT_TRUE(LitColumns(false).empty());
    // Tried once: later frames neither print nor draw.
    EXPECT_EQ(CaptureOutput([&] { Frame(); }), "");
    EXPECT_TRUE(texts->fonts.at(world->GetComponent<UITextComponent>(e).fontKey).glyphs.empty());

    // A font path that leaves the game folder is not read, even where it reaches a real font.
    const std::string around = "Resources\\Fonts\\..\\..\\..\\SampleGame\\Resources\\Fonts\\DejaVuSans";
    const Entity outside = Text("Hello", around);
    const std::string refused = CaptureOutput([&] { Frame(); });
    EXPECT_NE(refused.find("UI text: the font \"" + around + ".ttf\" leaves the game folder"), std::string::npos)
        << refused;
    EXPECT_TRUE(texts->fonts.at(world->GetComponent<UITextComponent>(outside).fontKey).glyphs.empty());
    EXPECT_TRUE(LitColumns(false).empty());

    // Characters without a glyph (bytes of 128 and more) draw nothing.
    const Entity utf8 = Text("\xc3\xa9", "DejaVuSans");
    Frame();
    EXPECT_TRUE(LitColumns(false).empty());
    (void)utf8;
}

}  // namespace
