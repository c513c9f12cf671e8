// The particle renderer drawn for real under Mesa into the scene framebuffer and read back:
// particles at their positions and colours, back-to-front alpha blending, additive blending,
// the sprite-sheet cell, culling, inactive emitters and a missing camera.
#include "RenderTestSupport.h"
#include "gameplay/ParticleUpdateSystem.h"
#include "rendering/ParticleRenderSystem.h"

using namespace RenderTest;
using BK::Component::ParticleEmitterComponent;
using BK::Component::TransformComponent;
using BK::System::ParticleRenderSystem;

namespace {

// Compares colour only and ignores alpha. The tolerance, in steps of 255, absorbs rounding in
// blending and in the conversion to 8 bits.
bool Near(const Rgba& c, int r, int g, int b, int tolerance = 4) {
    return std::abs(c.r - r) <= tolerance && std::abs(c.g - g) <= tolerance && std::abs(c.b - b) <= tolerance;
}

// A 2 x 2 sheet in file order, as images load: top row red, green; bottom row blue, white.
struct SheetTexture {
    // Needs a current GL context, so a test creates it in its body, after SetUp. The first row
    // given to GL lies at t = 0, which puts red and green there.
    SheetTexture() : texture("") {
        const unsigned char pixels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
        glGenTextures(1, &texture.id);
        glBindTexture(GL_TEXTURE_2D, texture.id);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
        // Nearest filtering keeps the four texels from mixing, and clamping keeps a lookup at the
        // sheet's edge from wrapping to the opposite side.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    BK::Asset::Texture texture;
};

class ParticleRenderSystemTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so this one
        // has to check for it before using the world.
        if (IsSkipped() || HasFatalFailure())
            return;
        particles = world->RegisterSystem<ParticleRenderSystem>();
        // The signature is set before any emitter exists, so entities are matched as their
        // components are added.
        world->SetSystemSignature<ParticleRenderSystem>(SignatureOf<TransformComponent, ParticleEmitterComponent>());
        particles->Init();
        white = std::make_unique<SolidTexture>(255, 255, 255);
    }
    void TearDown() override {
        // TearDown also runs after a SetUp that stopped early, when particles is still null.
        if (particles)
            particles->Exit();
        white.reset();
        RenderFixture::TearDown();
    }

    // The emitter keeps a pointer to the fixture's texture, so white must outlive its use. Being
    // white, the texture leaves the particle's own colour to be checked.
    Entity Emitter(bool additive = false) {
        const Entity e = world->CreateEntity();
        world->AddComponent(e, TransformComponent{});
        ParticleEmitterComponent emitter;
        emitter.texture = &white->texture;
        emitter.additiveBlend = additive;
        world->AddComponent(e, emitter);
        return e;
    }

    // Takes a slot from the update system's own allocator and then fills in the arrays at that
    // slot. The update system itself never runs in these tests, so the particle stays exactly as
    // given here. The slot is returned for tests that change the particle later.
    uint16_t AddParticle(Entity e, const Vec3& position, float scale, BK::Color color) {
        auto& emitter = world->GetComponent<ParticleEmitterComponent>(e);
        const uint16_t slot = BK::System::ParticleUpdateSystem::AllocateSlot(emitter);
        emitter.positions[slot] = position;
        emitter.scales[slot] = Vec3(scale);
        emitter.colors[slot] = color;
        emitter.frames[slot] = BK::Math::Vec2(0.0f);
        emitter.rotations[slot] = 0.0f;
        return slot;
    }

    // Repaints the whole background before each update, so nothing drawn by an earlier call can
    // satisfy a later check.
    void Draw(float r = 0, float g = 0, float b = 0) {
        Fill(*fbo->GetFramebuffer(0), r, g, b, 1);
        particles->Update(0.0f);
    }

    std::shared_ptr<ParticleRenderSystem> particles;
    std::unique_ptr<SolidTexture> white;
};

TEST_F(ParticleRenderSystemTest, ParticlesAppearAtTheirPositionsInTheirColours) {
    const Entity e = Emitter();
    AddParticle(e, Vec3(-1, 0, 0), 0.4f, {1, 0, 0, 1});
    AddParticle(e, Vec3(1, 0.5f, 0), 0.4f, {0, 1, 0, 1});
    Draw();
    EXPECT_TRUE(Near(SceneAt(Vec3(-1, 0, 0)), 255, 0, 0)) << SceneAt(Vec3(-1, 0, 0));
    EXPECT_TRUE(Near(SceneAt(Vec3(1, 0.5f, 0)), 0, 255, 0)) << SceneAt(Vec3(1, 0.5f, 0));
    // The centre lies between the two quads, so it must keep the background colour.
    EXPECT_TRUE(Near(SceneCentre(), 0, 0, 0)) << SceneCentre();
    // The quad is one unit times its scale: 0.4 wide, so 0.3 from its centre is outside.
    EXPECT_TRUE(Near(SceneAt(Vec3(-1.3f, 0, 0)), 0, 0, 0));
}

TEST_F(ParticleRenderSystemTest, AlphaParticlesBlendBackToFront) {
    const Entity e = Emitter();
    // Listed near first; the far opaque blue must be drawn first for the red to show over it.
    AddParticle(e, Vec3(0, 0, 1), 0.5f, {1, 0, 0, 0.5f});
    // The camera looks from z = 3, so this particle at z = -1 is the farther one. It is also
    // larger, so it still covers the centre despite the distance.
    AddParticle(e, Vec3(0, 0, -1), 2.0f, {0, 0, 1, 1});
    Draw();
    const Rgba c = SceneCentre();
    // Half red over opaque blue gives 0.5 x 255, about 128, in both channels. In the listed order
    // the opaque blue would come last and hide the red, giving 0, 0, 255.
    EXPECT_TRUE(Near(c, 128, 0, 128, 6)) << c;
}

TEST_F(ParticleRenderSystemTest, AdditiveEmittersAddAndAlphaEmittersMix) {
    const Entity additive = Emitter(true);
    AddParticle(additive, Vec3(-1, 0, 0), 0.5f, {0.5f, 0.5f, 0.5f, 1});
    const Entity alpha = Emitter(false);
    AddParticle(alpha, Vec3(1, 0, 0), 0.5f, {0.5f, 0.5f, 0.5f, 0.5f});
    Draw(0.2f, 0.2f, 0.2f);
    // Additive: the background's 0.2 stays in full and 0.5 is added, so 0.7 x 255 is about 179.
    EXPECT_TRUE(Near(SceneAt(Vec3(-1, 0, 0)), 179, 179, 179, 5)) << SceneAt(Vec3(-1, 0, 0));
    // Alpha: 0.5 x 0.5 from the particle plus 0.2 x 0.5 from the background is 0.35, and 0.35 x
    // 255 is about 89.
    EXPECT_TRUE(Near(SceneAt(Vec3(1, 0, 0)), 89, 89, 89, 5)) << SceneAt(Vec3(1, 0, 0));
}

TEST_F(ParticleRenderSystemTest, TheSceneFogReachesTheParticles) {
    renderer->fogEnable = true;
    renderer->fogStart = 1.0f;
    // Both particles are at least 3 units from the camera, past the end at 2, so the fog is at
    // full strength and the results do not depend on how it rises between start and end.
    renderer->fogEnd = 2.0f;
    renderer->fogColor = {1, 0, 0, 1};
    const Entity alpha = Emitter(false);
    AddParticle(alpha, Vec3(-1, 0, 0), 0.5f, {1, 1, 1, 1});
    const Entity additive = Emitter(true);
    AddParticle(additive, Vec3(1, 0, 0), 0.5f, {1, 1, 1, 1});
    Draw();
    // Beyond the fog's end: an alpha particle takes the fog's colour, an additive one fades out.
    EXPECT_TRUE(Near(SceneAt(Vec3(-1, 0, 0)), 255, 0, 0)) << SceneAt(Vec3(-1, 0, 0));
    EXPECT_TRUE(Near(SceneAt(Vec3(1, 0, 0)), 0, 0, 0)) << SceneAt(Vec3(1, 0, 0));
}

TEST_F(ParticleRenderSystemTest, TheFrameSelectsItsSheetCell) {
    SheetTexture sheet;
    const Entity e = Emitter();
    // This reference is used again after AddParticle, which adds no component or entity and only
    // writes into the emitter's existing arrays.
    auto& emitter = world->GetComponent<ParticleEmitterComponent>(e);
    emitter.texture = &sheet.texture;
    emitter.xFrames = 2;
    emitter.yFrames = 2;
    // Column, row and the colour of that cell.
    struct Case {
        float column, row;
        int r, g, b;
    };
    // Row 0 is the first row uploaded, so cell (1, 0) is green and (0, 1) is blue. Swapping column
    // and row would exchange those two.
    const Case cases[] = {{0, 0, 255, 0, 0}, {1, 0, 0, 255, 0}, {0, 1, 0, 0, 255}, {1, 1, 255, 255, 255}};
    const uint16_t slot = AddParticle(e, Vec3(0, 0, 0), 1.0f, {1, 1, 1, 1});
    for (const Case& c : cases) {
        // The same particle is reused with another frame, so only one quad is ever on screen.
        emitter.frames[slot] = BK::Math::Vec2(c.column, c.row);
        Draw();
        EXPECT_TRUE(Near(SceneCentre(), c.r, c.g, c.b)) << c.column << ", " << c.row << ": " << SceneCentre();
    }
}

TEST_F(ParticleRenderSystemTest, CullingDropsParticlesOutsideTheViewAndWithoutWidth) {
    const Entity e = Emitter();
    const uint16_t inside = AddParticle(e, Vec3(0, 0, 0), 1.0f, {1, 1, 1, 1});
    // The camera is at z = 3 looking towards the origin, so z = 5 is behind it.
    const uint16_t behind = AddParticle(e, Vec3(0, 0, 5), 1.0f, {1, 1, 1, 1});
    const uint16_t flat = AddParticle(e, Vec3(0.5f, 0, 0), 1.0f, {1, 1, 1, 1});
    const uint16_t edge = AddParticle(e, Vec3(100, 0, 0), 1.0f, {1, 1, 1, 1});
    auto& emitter = world->GetComponent<ParticleEmitterComponent>(e);
    // This particle is well inside the view, so its zero width is the only reason left to drop it.
    emitter.scales[flat].x = 0.0f;
    const auto& camera = world->GetComponent<BK::Component::CameraComponent>(this->camera);
    const auto planes = BK::System::ExtractFrustumPlanes(camera.projection * camera.view);
    // The result lists slot numbers, so it shows exactly which of the four particles survived.
    EXPECT_EQ(ParticleRenderSystem::CullParticles(emitter, planes), std::vector<uint16_t>{inside});
    (void)behind;
    (void)edge;

    // Only flat particles: nothing is drawn.
    const Entity flatOnly = Emitter();
    AddParticle(flatOnly, Vec3(0, 0, 0), 1.0f, {1, 1, 1, 1});
    world->GetComponent<ParticleEmitterComponent>(flatOnly).scales[0].x = 0.0f;
    // The first emitter still has a white particle at the centre, which would light the pixel
    // checked below.
    world->DestroyEntity(e);
    Draw();
    EXPECT_TRUE(Near(SceneCentre(), 0, 0, 0)) << SceneCentre();
}

TEST_F(ParticleRenderSystemTest, InactiveEmittersAndAMissingCameraDrawNothing) {
    const Entity e = Emitter();
    AddParticle(e, Vec3(0, 0, 0), 1.0f, {1, 1, 1, 1});
    world->SetEntityActive(e, false);
    Draw();
    EXPECT_TRUE(Near(SceneCentre(), 0, 0, 0)) << SceneCentre();

    // The emitter is active again, so from here on an empty picture can only be due to the camera.
    world->SetEntityActive(e, true);
    // The active camera still names this entity, but the entity no longer has a camera component.
    // Clearing activeCamera below is a separate case: no entity is named at all.
    world->RemoveComponent<BK::Component::CameraComponent>(camera);
    Draw();
    EXPECT_TRUE(Near(SceneCentre(), 0, 0, 0)) << SceneCentre();
    cameras->activeCamera = NoEntity;
    Draw();
    EXPECT_TRUE(Near(SceneCentre(), 0, 0, 0)) << SceneCentre();
}

}  // namespace
