// The world sprite renderer drawn for real under Mesa into the scene framebuffer and read back:
// position and tint, the sheet cell of each animation frame, the animation's stepping and
// wrapping, additive against alpha blending, layer order, no depth test, and the view size that
// follows play and the editor's game view.
#include "RenderTestSupport.h"
#include "events/EditorEvents.h"
#include "events/SceneEvents.h"
#include "rendering/SpriteRendererSystem.h"

using namespace RenderTest;
using BK::Component::SpriteComponent;
using BK::Component::TransformComponent;
using BK::System::SpriteRendererSystem;

namespace {

bool Near(const Rgba& c, int r, int g, int b, int tolerance = 4) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

// A sprite of 2 x 2 texels standing for an image of `size` pixels a side (a thousandth of a
// unit per pixel), in file order: top row red, green; bottom row blue, white.
struct SheetSprite {
    explicit SheetSprite(int size, bool solidWhite = false) : sprite("") {
        unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        if (solidWhite)
            std::fill(std::begin(pixels), std::end(pixels), 255);
        glGenTextures(1, &sprite.id);
        glBindTexture(GL_TEXTURE_2D, sprite.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
        sprite.width = size;
        sprite.height = size;
    }
    BK::Asset::Sprite sprite;
};

class SpriteRendererSystemTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        sprites = world->RegisterSystem<SpriteRendererSystem>();
        world->SetSystemSignature<SpriteRendererSystem>(SignatureOf<TransformComponent, SpriteComponent>());
        sprites->Init();
        white = std::make_unique<SheetSprite>(500, true);
    }
    void TearDown() override {
        if (sprites)
            sprites->Exit();
        white.reset();
        RenderFixture::TearDown();
    }

    Entity Sprite(const Vec3& position, BK::Color tint = {1, 1, 1, 1}, int layer = 0) {
        const Entity e = world->CreateEntity();
        TransformComponent transform;
        transform.worldMatrix = glm::translate(Mat4(1.0f), position);
        world->AddComponent(e, transform);
        SpriteComponent sprite;
        sprite.sprite = &white->sprite;
        sprite.color = tint;
        sprite.layer = layer;
        world->AddComponent(e, sprite);
        return e;
    }
    SpriteComponent& Of(Entity e) { return world->GetComponent<SpriteComponent>(e); }

    void Draw(float dt = 0.0f, float r = 0, float g = 0, float b = 0) {
        Fill(*fbo->GetFramebuffer(0), r, g, b, 1);
        sprites->Update(dt);
    }

    std::shared_ptr<SpriteRendererSystem> sprites;
    std::unique_ptr<SheetSprite> white;
};

TEST_F(SpriteRendererSystemTest, SpritesAppearTintedAtTheirPlaceOverMeshesInFront) {
    AddCube(Vec3(0, 0, 1.5f), Vec3(0.5f));  // between the camera and the first sprite
    AddLight(0, FacingMatrix(Vec3(0, 0, -1)), 2.0f);
    Sprite(Vec3(0, 0, 0), {1, 0, 1, 1});
    Frame();
    sprites->Update(0.0f);
    EXPECT_TRUE(Near(SceneCentre(), 255, 0, 255)) << SceneCentre();

    ResetScene();
    Sprite(Vec3(1.2f, 0, 0), {0, 1, 0, 1});
    Draw();
    EXPECT_TRUE(Near(SceneAt(Vec3(1.2f, 0, 0)), 0, 255, 0)) << SceneAt(Vec3(1.2f, 0, 0));
    // A 500-pixel sprite is half a unit wide.
    EXPECT_TRUE(Near(SceneAt(Vec3(1.2f + 0.2f, 0, 0)), 0, 255, 0)) << SceneAt(Vec3(1.4f, 0, 0));
    EXPECT_TRUE(Near(SceneAt(Vec3(1.2f + 0.3f, 0, 0)), 0, 0, 0)) << SceneAt(Vec3(1.5f, 0, 0));
}

TEST_F(SpriteRendererSystemTest, EachFrameSamplesItsSheetCellAndTheAnimationWraps) {
    SheetSprite sheet(1000);
    const Entity e = Sprite(Vec3(0, 0, 0));
    SpriteComponent& sprite = Of(e);
    sprite.sprite = &sheet.sprite;
    sprite.xFrames = 2;
    sprite.yFrames = 2;
    sprite.endFrame = 4;
    sprite.secondsPerFrame = 0.1f;
    // After each update: the frame shown and its cell's colour.
    struct Case {
        int frame, r, g, b;
    };
    const Case cases[] = {{1, 0, 255, 0}, {2, 0, 0, 255}, {3, 255, 255, 255}, {0, 255, 0, 0}, {1, 0, 255, 0}};
    for (const Case& c : cases) {
        Draw(0.1f);
        EXPECT_EQ(sprite.currentFrame, c.frame);
        EXPECT_TRUE(Near(SceneCentre(), c.r, c.g, c.b)) << "frame " << c.frame << ": " << SceneCentre();
    }
    // A step of many frames' length still moves one frame.
    Draw(5.0f);
    EXPECT_EQ(sprite.currentFrame, 2);
    EXPECT_EQ(sprite.frameTimer, 0.0f);
    // Shorter than a frame: no step.
    Draw(0.05f);
    EXPECT_EQ(sprite.currentFrame, 2);
}

TEST_F(SpriteRendererSystemTest, AnimationEdgeCases) {
    SpriteComponent still;  // "End Frame" 0: every advance wraps back to the start at once
    for (int i = 0; i < 5; ++i)
        SpriteRendererSystem::Animate(still, 0.2f);
    EXPECT_EQ(still.currentFrame, 0);

    // A sheet of no columns (from a file) draws as one column instead of dividing by zero.
    const Entity e = Sprite(Vec3(0, 0, 0), {0, 0, 1, 1});
    Of(e).xFrames = 0;
    Of(e).endFrame = 3;
    Draw(0.1f);
    Draw(0.1f);
    EXPECT_TRUE(Near(SceneCentre(), 0, 0, 255)) << SceneCentre();
}

TEST_F(SpriteRendererSystemTest, AdditiveSpritesAddAndAlphaSpritesMix) {
    const Entity additive = Sprite(Vec3(-1, 0, 0), {0.5f, 0.5f, 0.5f, 1});
    Of(additive).additiveBlend = true;
    Sprite(Vec3(1, 0, 0), {0.5f, 0.5f, 0.5f, 0.5f});
    Draw(0.0f, 0.2f, 0.2f, 0.2f);
    EXPECT_TRUE(Near(SceneAt(Vec3(-1, 0, 0)), 179, 179, 179, 5)) << SceneAt(Vec3(-1, 0, 0));
    EXPECT_TRUE(Near(SceneAt(Vec3(1, 0, 0)), 89, 89, 89, 5)) << SceneAt(Vec3(1, 0, 0));
}

TEST_F(SpriteRendererSystemTest, HigherLayersDrawOnTopWhateverTheEntityOrder) {
    Sprite(Vec3(0, 0, 0), {1, 0, 0, 1}, 2);
    Sprite(Vec3(0, 0, 0), {0, 1, 0, 1}, -1);
    Draw();
    EXPECT_TRUE(Near(SceneCentre(), 255, 0, 0)) << SceneCentre();
}

// Consecutive sprites of one texture and blend share a draw: a change of texture between them in
// layer order must still come between them on screen, and each keeps its own tint and cell.
TEST_F(SpriteRendererSystemTest, SpritesSharingATextureKeepTheirOrderTintAndCell) {
    SheetSprite sheet(1000);
    auto cell = [&](Entity e, int frame) {
        Of(e).sprite = &sheet.sprite;
        Of(e).xFrames = Of(e).yFrames = 2;
        Of(e).currentFrame = frame;
        Of(e).endFrame = 4;
    };
    // Half-transparent over black at the centre: white red, the sheet's blue cell, white green,
    // in layer order whatever the entity order. Drawn red, green, blue it would read (32, 64, 128).
    Sprite(Vec3(0, 0, 0), {0, 1, 0, 0.5f}, 2);
    Sprite(Vec3(0, 0, 0), {1, 0, 0, 0.5f}, 0);
    cell(Sprite(Vec3(0, 0, 0), {1, 1, 1, 0.5f}, 1), 2);
    // One texture in a row, the middle sprite with its own tint and cell.
    cell(Sprite(Vec3(-1.2f, 0, 0)), 0);
    cell(Sprite(Vec3(-0.6f, 0.6f, 0), {0, 1, 1, 1}), 3);
    cell(Sprite(Vec3(0, 0.6f, 0)), 1);
    Draw();
    EXPECT_TRUE(Near(SceneCentre(), 32, 128, 64, 6)) << SceneCentre();
    EXPECT_TRUE(Near(SceneAt(Vec3(-1.2f, 0, 0)), 255, 0, 0)) << SceneAt(Vec3(-1.2f, 0, 0));
    EXPECT_TRUE(Near(SceneAt(Vec3(-0.6f, 0.6f, 0)), 0, 255, 255)) << SceneAt(Vec3(-0.6f, 0.6f, 0));
    EXPECT_TRUE(Near(SceneAt(Vec3(0, 0.6f, 0)), 0, 255, 0)) << SceneAt(Vec3(0, 0.6f, 0));
}

TEST_F(SpriteRendererSystemTest, InactiveSpritesAndAMissingCameraDrawNothing) {
    const Entity e = Sprite(Vec3(0, 0, 0));
    world->SetEntityActive(e, false);
    Draw();
    EXPECT_TRUE(Near(SceneCentre(), 0, 0, 0)) << SceneCentre();
    world->SetEntityActive(e, true);
    cameras->activeCamera = NoEntity;
    Draw();
    EXPECT_TRUE(Near(SceneCentre(), 0, 0, 0)) << SceneCentre();
}

TEST_F(SpriteRendererSystemTest, TheViewSizeFollowsTheWindowWhilePlayingAndTheGameViewOtherwise) {
    EditorGameWindowResize view;
    view.width = 800;
    view.height = 400;
    EventBus::Publish(view);
    EXPECT_EQ(sprites->viewWidth, 800.0f);
    EventBus::Publish(ScenePlayEvent{});
    view.width = 100;
    EventBus::Publish(view);  // the game view no longer counts
    EXPECT_EQ(sprites->viewWidth, 800.0f);
    WindowsResizeEvent window;
    window.width = 1280;
    window.height = 720;
    EventBus::Publish(window);
    EXPECT_EQ(sprites->viewWidth, 1280.0f);
    EXPECT_EQ(sprites->viewHeight, 720.0f);
    EventBus::Publish(ScenePauseEvent{});
    window.width = 640;
    EventBus::Publish(window);
    EXPECT_EQ(sprites->viewWidth, 1280.0f);
}

}  // namespace
