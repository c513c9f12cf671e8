// The trail renderer: recording by distance, trimming by length, the width and colour ramp of
// the strip, and the strip drawn for real under Mesa into the scene framebuffer and read back;
// a single point, an inactive entity and a missing camera draw nothing.
#include "RenderTestSupport.h"
#include "rendering/TrailRendererSystem.h"

using namespace RenderTest;
using BK::Component::TrailRendererComponent;
using BK::Component::TransformComponent;
using BK::System::TrailRendererSystem;

namespace {

Mat4 At(const Vec3& p) {
    return glm::translate(Mat4(1.0f), p);
}

class TrailRendererSystemTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        trails = world->RegisterSystem<TrailRendererSystem>();
        world->SetSystemSignature<TrailRendererSystem>(SignatureOf<TransformComponent, TrailRendererComponent>());
        trails->Init();
    }
    void TearDown() override {
        if (trails)
            trails->Exit();
        RenderFixture::TearDown();
    }

    Entity Trail(const TrailRendererComponent& settings) {
        const Entity e = world->CreateEntity();
        world->AddComponent(e, TransformComponent{});
        world->AddComponent(e, settings);
        return e;
    }
    void MoveTo(Entity e, const Vec3& p) { world->GetComponent<TransformComponent>(e).worldMatrix = At(p); }
    TrailRendererComponent& Of(Entity e) { return world->GetComponent<TrailRendererComponent>(e); }

    void Draw() {
        Fill(*fbo->GetFramebuffer(0), 0, 0, 0, 1);
        trails->Update(0.0f);
    }

    // The lit pixels of one image row between two columns.
    int LitInRow(int row, int from = 0, int to = ImageWidth) {
        int lit = 0;
        for (int x = from; x < to; ++x) {
            const Rgba c = ReadPixel(*fbo->GetFramebuffer(0), x, row);
            lit += c.r + c.g + c.b > 60 ? 1 : 0;
        }
        return lit;
    }

    std::shared_ptr<TrailRendererSystem> trails;
};

TEST_F(TrailRendererSystemTest, PointsAreRecordedEveryMinDistanceAndTrimmedBeyondMaxLength) {
    TrailRendererComponent trail;  // min distance 0.1
    for (int frame = 0; frame < 7; ++frame)
        TrailRendererSystem::Record(trail, At(Vec3(0.06f * frame, 0, 0)));
    // Frames 0, 2, 4 and 6.
    ASSERT_EQ(trail.points.size(), 4u);
    EXPECT_NEAR(trail.length, 0.36f, 1e-5f);

    TrailRendererComponent longTrail;  // max length 5
    for (int i = 0; i <= 5; ++i)
        TrailRendererSystem::Record(longTrail, At(Vec3(static_cast<float>(i), 0, 0)));
    EXPECT_EQ(longTrail.points.size(), 6u);
    EXPECT_FLOAT_EQ(longTrail.length, 5.0f);
    TrailRendererSystem::Record(longTrail, At(Vec3(6, 0, 0)));  // 6.0: the oldest goes
    EXPECT_EQ(longTrail.points.size(), 6u);
    EXPECT_FLOAT_EQ(longTrail.length, 5.0f);
    EXPECT_FLOAT_EQ(longTrail.points.front()[3].x, 1.0f);
    // Standing still adds nothing.
    TrailRendererSystem::Record(longTrail, At(Vec3(6, 0, 0)));
    EXPECT_EQ(longTrail.points.size(), 6u);
}

TEST_F(TrailRendererSystemTest, WidthAndColourRampFromTheMinimumTowardsTheMaximum) {
    TrailRendererComponent trail;
    trail.minWidth = 1.0f;
    trail.maxWidth = 3.0f;
    trail.minColor = {2.0f, 0.0f, 0.0f, 1.0f};  // above 1: sent as it is for the oldest point only
    trail.maxColor = {0.0f, 0.0f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i)
        trail.points.push_back(At(Vec3(0, static_cast<float>(i), 0)));
    const std::vector<float> strip = TrailRendererSystem::BuildStrip(trail, Mat4(1.0f));
    ASSERT_EQ(strip.size(), 4u * 2u * 7u);
    const float widths[4] = {1.0f, 1.5f, 2.0f, 2.5f};
    const float reds[4] = {2.0f, 1.0f, 0.5f, 0.0f};  // 2 - 0.5 = 1.5 clamps to 1, then steps of 0.5
    const float blues[4] = {0.0f, 0.25f, 0.5f, 0.75f};
    for (int i = 0; i < 4; ++i) {
        const float* left = &strip[i * 14];
        const float* right = left + 7;
        EXPECT_FLOAT_EQ(right[0] - left[0], widths[i]) << i;
        EXPECT_FLOAT_EQ(left[1], static_cast<float>(i) - widths[i] / 2) << i;
        EXPECT_FLOAT_EQ(left[3], reds[i]) << i;
        EXPECT_FLOAT_EQ(left[5], blues[i]) << i;
        EXPECT_EQ(left[3], right[3]);
    }
}

TEST_F(TrailRendererSystemTest, TheStripIsDrawnWithItsWidthAndColours) {
    TrailRendererComponent settings;
    settings.minWidth = 0.2f;
    settings.maxWidth = 1.2f;
    settings.minColor = {1, 0, 0, 1};
    settings.maxColor = {0, 0, 1, 1};
    const Entity e = Trail(settings);
    // Upwards, so that the strip runs vertically; five points from y = -1 to 1.
    for (int i = 0; i < 5; ++i) {
        MoveTo(e, Vec3(0, -1.0f + 0.5f * static_cast<float>(i), 0));
        Draw();
    }
    ASSERT_EQ(Of(e).points.size(), 5u);
    // Point i's two vertices lie half its width below it: widths 0.2 to 1.0 in steps of 0.2,
    // rows at y = -1.1, -0.7, -0.3, 0.1 and 0.5; colours from red towards blue.
    const Rgba oldColour = ReadPixel(*fbo->GetFramebuffer(0), ImageWidth / 2, PixelOf(Vec3(0, -0.9f, 0)).y);
    const Rgba newColour = ReadPixel(*fbo->GetFramebuffer(0), ImageWidth / 2, PixelOf(Vec3(0, 0.3f, 0)).y);
    EXPECT_GT(oldColour.r, 2 * oldColour.b) << oldColour;
    EXPECT_GT(newColour.b, 2 * newColour.r) << newColour;
    const int wideRow = PixelOf(Vec3(0, 0.1f, 0)).y;
    const int narrowRow = PixelOf(Vec3(0, -0.7f, 0)).y;
    const float pixelsPerUnit = static_cast<float>(PixelOf(Vec3(1, 0, 0)).x - PixelOf(Vec3(0, 0, 0)).x);
    EXPECT_NEAR(LitInRow(wideRow), 0.8f * pixelsPerUnit, 3.0f);
    EXPECT_NEAR(LitInRow(narrowRow), 0.4f * pixelsPerUnit, 3.0f);
}

TEST_F(TrailRendererSystemTest, OnePointAnInactiveEntityAndAMissingCameraDrawNothing) {
    TrailRendererComponent settings;
    const Entity e = Trail(settings);
    Draw();
    EXPECT_EQ(Of(e).points.size(), 1u);
    EXPECT_EQ(LitInRow(ImageHeight / 2), 0);

    MoveTo(e, Vec3(0, 1, 0));
    Draw();
    EXPECT_GT(LitInRow(ImageHeight / 2), 0);
    world->SetEntityActive(e, false);
    Draw();
    EXPECT_TRUE(Of(e).points.empty());
    EXPECT_EQ(Of(e).length, 0.0f);
    EXPECT_EQ(LitInRow(ImageHeight / 2), 0);

    world->SetEntityActive(e, true);
    cameras->activeCamera = NoEntity;
    Draw();
    EXPECT_EQ(LitInRow(ImageHeight / 2), 0);
}

}  // namespace
