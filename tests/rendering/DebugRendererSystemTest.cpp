// The debug renderer: the segments of circles, arrows, spheres and boxes, lines drawn for real
// under Mesa at their places in their colours, the green wireframe of the inspected mesh, the
// overlay switched by T and by the scene state, R's recompilation, and the queue emptied every
// frame.
#include "RenderTestSupport.h"
#include "events/KeyEvents.h"
#include "events/SceneEvents.h"
#include "rendering/DebugRendererSystem.h"

using namespace RenderTest;
using BK::System::DebugLine;
using BK::System::DebugRendererSystem;

namespace {

const Vec4 Red(1, 0, 0, 1);
const Vec4 Green(0, 1, 0, 1);
const Vec4 Blue(0, 0, 1, 1);

void ExpectVecNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-4f) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, tolerance) << actual.x << ", " << actual.y << ", " << actual.z;
}

class DebugRendererSystemTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        debug = world->RegisterSystem<DebugRendererSystem>();
        world->SetSystemSignature<DebugRendererSystem>(
            SignatureOf<BK::Component::ObjectComponent, BK::Component::TransformComponent,
                        BK::Component::RendererComponent>());
        debug->Init();
    }
    void TearDown() override {
        if (debug)
            debug->Exit();
        RenderFixture::TearDown();
    }

    void Draw() {
        Fill(*fbo->GetFramebuffer(0), 0, 0, 0, 1);
        debug->Update(0.0f);
    }

    // Whether a pixel within two of where the point appears has the colour's channels lit.
    bool ShowsNear(const Vec3& point, const Vec4& colour) {
        const glm::ivec2 p = PixelOf(point);
        for (int dy = -2; dy <= 2; ++dy) {
            for (int dx = -2; dx <= 2; ++dx) {
                const Rgba c = ReadPixel(*fbo->GetFramebuffer(0), p.x + dx, p.y + dy);
                if ((c.r > 128) == (colour.r > 0.5f) && (c.g > 128) == (colour.g > 0.5f) &&
                    (c.b > 128) == (colour.b > 0.5f) && c.r + c.g + c.b > 0)
                    return true;
            }
        }
        return false;
    }
    bool Dark(const Vec3& point) {
        const Rgba c = SceneAt(point);
        return c.r + c.g + c.b == 0;
    }

    std::shared_ptr<DebugRendererSystem> debug;
};

TEST_F(DebugRendererSystemTest, ShapesQueueTheirSegments) {
    debug->AddCircle(Vec3(0), 1.0f, Vec3(1, 0, 0), Vec3(0, 1, 0), Red);
    ASSERT_EQ(debug->lines.size(), 32u);
    EXPECT_EQ(debug->lines.back().to, debug->lines.front().from);  // closed
    for (const DebugLine& line : debug->lines)
        EXPECT_NEAR(glm::length(line.from), 1.0f, 1e-5f);
    debug->lines.clear();

    debug->AddArrow(Vec3(0), Vec3(0, 0, 10), Red);
    ASSERT_EQ(debug->lines.size(), 37u);
    ExpectVecNear(debug->lines[1].to, Vec3(0, 0.25f, 9));
    ExpectVecNear(debug->lines[2].to, Vec3(0, -0.25f, 9));
    ExpectVecNear(debug->lines[3].to, Vec3(-0.25f, 0, 9));
    ExpectVecNear(debug->lines[4].to, Vec3(0.25f, 0, 9));
    EXPECT_NEAR(glm::distance(debug->lines[5].from, Vec3(0, 0, 9)), 0.25f, 1e-5f);
    debug->lines.clear();
    debug->AddArrow(Vec3(1), Vec3(1), Red);  // no length: the shaft alone, no NaN
    EXPECT_EQ(debug->lines.size(), 1u);
    debug->lines.clear();

    debug->AddBox(Vec3(0), Vec3(1, 2, 3), Vec3(0), Red);
    ASSERT_EQ(debug->lines.size(), 12u);
    ExpectVecNear(debug->lines[0].from, Vec3(-1, -2, -3));
    ExpectVecNear(debug->lines[3].from, Vec3(1, 2, 3));
    EXPECT_NEAR(glm::distance(debug->lines[0].from, debug->lines[0].to), 2.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(debug->lines[1].from, debug->lines[1].to), 4.0f, 1e-5f);
    EXPECT_NEAR(glm::distance(debug->lines[2].from, debug->lines[2].to), 6.0f, 1e-5f);
    debug->lines.clear();

    debug->AddSphere(Vec3(0), 1.0f, Red);  // the camera is 3 away: three circles and the outline
    EXPECT_EQ(debug->lines.size(), 128u);
    for (const DebugLine& line : debug->lines)
        EXPECT_TRUE(std::isfinite(line.from.x) && std::isfinite(line.to.y));
    debug->lines.clear();
    debug->AddSphere(Vec3(0, 0, 3), 2.0f, Red);  // around the camera: no outline
    EXPECT_EQ(debug->lines.size(), 96u);
}

TEST_F(DebugRendererSystemTest, LinesBoxesAndArrowsAppearAtTheirPlacesInTheirColours) {
    debug->enabled = true;
    debug->lines.push_back({Vec3(-1, 0.8f, 0), Vec3(1, 0.8f, 0), Green});
    debug->AddBox(Vec3(-1.5f, -0.5f, 0), Vec3(0.3f), Vec3(0), Red);
    debug->AddArrow(Vec3(1, -1, 0), Vec3(1, 0, 0), Blue);
    debug->AddSphere(Vec3(0, -0.4f, 0), 0.3f, Red);
    Draw();
    EXPECT_TRUE(ShowsNear(Vec3(0, 0.8f, 0), Green));
    EXPECT_TRUE(ShowsNear(Vec3(0.7f, 0.8f, 0), Green));
    // The box's front edges and a corner.
    EXPECT_TRUE(ShowsNear(Vec3(-1.5f, -0.2f, 0.3f), Red));
    EXPECT_TRUE(ShowsNear(Vec3(-1.8f, -0.5f, 0.3f), Red));
    EXPECT_TRUE(Dark(Vec3(-1.5f, -0.5f, 0.3f)));  // inside the outline
    EXPECT_TRUE(ShowsNear(Vec3(1, -0.5f, 0), Blue));
    // The sphere's circle in the x-y plane, and its empty middle.
    EXPECT_TRUE(ShowsNear(Vec3(0.3f, -0.4f, 0), Red));
    EXPECT_TRUE(ShowsNear(Vec3(0, -0.1f, 0), Red));
    EXPECT_TRUE(Dark(Vec3(0, 0, 0)));
    EXPECT_TRUE(debug->lines.empty());
    // Drawn once: the next frame is empty.
    Draw();
    EXPECT_FALSE(ShowsNear(Vec3(0, 0.8f, 0), Green));
}

// Collider outlines are queued in fixed steps, and a frame can run none (or two): a step's lines
// stay on screen until the next step begins, which replaces them; lines queued outside a step,
// and a step's lines while the overlay is off, last one frame.
TEST_F(DebugRendererSystemTest, AFixedStepsLinesStayUntilTheNextStep) {
    debug->enabled = true;
    const Vec3 stepPoint(0, 0.8f, 0), framePoint(0, -0.8f, 0);
    debug->BeginStep();
    debug->AddBox(stepPoint, Vec3(0.3f), Vec3(0), Green);
    debug->EndSteps();
    debug->AddArrow(Vec3(-0.5f, -0.8f, 0), Vec3(0.5f, -0.8f, 0), Red);
    Draw();
    EXPECT_TRUE(ShowsNear(stepPoint + Vec3(0, 0.3f, 0.3f), Green));
    EXPECT_TRUE(ShowsNear(framePoint, Red));
    for (int frame = 0; frame < 2; ++frame) {  // frames that ran no step
        Draw();
        EXPECT_TRUE(ShowsNear(stepPoint + Vec3(0, 0.3f, 0.3f), Green)) << "frame " << frame;
        EXPECT_FALSE(ShowsNear(framePoint, Red)) << "frame " << frame;
    }
    // Two steps in one frame: the second's lines only.
    debug->BeginStep();
    debug->AddBox(stepPoint, Vec3(0.3f), Vec3(0), Green);
    debug->BeginStep();
    debug->AddBox(framePoint, Vec3(0.3f), Vec3(0), Green);
    debug->EndSteps();
    EXPECT_EQ(debug->stepLines.size(), 12u);
    Draw();
    EXPECT_FALSE(ShowsNear(stepPoint + Vec3(0, 0.3f, 0.3f), Green));
    EXPECT_TRUE(ShowsNear(framePoint + Vec3(0, 0.3f, 0.3f), Green));

    debug->enabled = false;
    Draw();
    debug->enabled = true;
    Draw();
    EXPECT_FALSE(ShowsNear(framePoint + Vec3(0, 0.3f, 0.3f), Green)) << "dropped while off";
}

TEST_F(DebugRendererSystemTest, TheInspectedMeshIsDrawnAsAGreenWireframe) {
    debug->enabled = true;
    const Entity cube = AddCube(Vec3(0));
    world->AddComponent(cube, BK::Component::ObjectComponent{});
    debug->highlightEntity = cube;
    Draw();
    EXPECT_TRUE(ShowsNear(Vec3(0, 0.5f, 0.5f), Green));   // top edge of the front face
    EXPECT_TRUE(ShowsNear(Vec3(-0.5f, 0, 0.5f), Green));  // its left edge
    EXPECT_TRUE(Dark(Vec3(0.3f, -0.05f, 0.5f)));          // inside the face, off its diagonal

    world->SetEntityActive(cube, false);
    Draw();
    EXPECT_FALSE(ShowsNear(Vec3(0, 0.5f, 0.5f), Green));
    EXPECT_EQ(debug->highlightEntity, cube);
    world->DestroyEntity(cube);
    Draw();
    EXPECT_EQ(debug->highlightEntity, NoEntity);
}

TEST_F(DebugRendererSystemTest, TheOverlayFollowsTAndTheSceneStateAndDropsLinesWhileOff) {
    EXPECT_FALSE(debug->enabled);
    debug->lines.push_back({Vec3(-1, 0, 0), Vec3(1, 0, 0), Green});
    Draw();
    EXPECT_TRUE(debug->lines.empty());
    EXPECT_FALSE(ShowsNear(Vec3(0, 0, 0), Green));

    EventBus::Publish(TTriggered{});
    EXPECT_TRUE(debug->enabled);
    EventBus::Publish(TTriggered{});
    EXPECT_FALSE(debug->enabled);
    debug->highlightEntity = 7;
    EventBus::Publish(SceneStopEvent{});
    EXPECT_TRUE(debug->enabled);
    EXPECT_EQ(debug->highlightEntity, NoEntity);
    EventBus::Publish(ScenePlayEvent{});
    EXPECT_FALSE(debug->enabled);
    EventBus::Publish(ScenePauseEvent{});
    EXPECT_TRUE(debug->enabled);
}

TEST_F(DebugRendererSystemTest, RRecompilesTheProgramsAndLinesStillDraw) {
    debug->enabled = true;
    EventBus::Publish(RTriggered{});
    debug->lines.push_back({Vec3(-1, 0, 0), Vec3(1, 0, 0), Green});
    Draw();
    EXPECT_TRUE(ShowsNear(Vec3(0, 0, 0), Green));
    // The pass leaves filled polygons and thin lines behind.
    GLint modes[2] = {};
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[0], GL_FILL);
}

}  // namespace
