// Editor camera control driven by injected mouse, wheel, Alt and cursor events: pan, zoom and
// orbit with their step sizes and precedence, the game-view and Alt conditions, play, pause and
// stop, and focusing on an entity.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "components/Components.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/EditorEvents.h"
#include "events/KeyEvents.h"
#include "events/MouseEvents.h"
#include "events/SceneEvents.h"
#include "rendering/CameraControlSystem.h"
#include "rendering/CameraSystem.h"

using namespace BK::Component;
using BK::Math::Vec3;
using BK::System::CameraControlSystem;
using BK::System::CameraSystem;

namespace {

void ExpectVecNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(glm::distance(actual, expected), 0.0f, tolerance)
        << "(" << actual.x << ", " << actual.y << ", " << actual.z << ")";
}

class CameraControlSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents(world);
        cameras = world.RegisterSystem<CameraSystem>();
        control = world.RegisterSystem<CameraControlSystem>();
        world.InitSystems();
        editorCamera = world.CreateEntity();
        world.AddComponent(editorCamera, ObjectComponent{"Editor Camera"});
        world.AddComponent(editorCamera, TransformComponent{});
        world.AddComponent(editorCamera, CameraComponent{});
        world.AddComponent(editorCamera, CameraControllerComponent{});
        cameras->editorCamera = editorCamera;
        cameras->gameCamera = editorCamera;
        EventBus::Publish(SceneStopEvent{});
        control->Update(1.0f / 60.0f);
        Cursor(true);
    }
    void TearDown() override { world.ExitSystems(); }

    TransformComponent& Transform() { return world.GetComponent<TransformComponent>(editorCamera); }
    Vec3 Position() { return Transform().position; }
    // The transform systems' part: the world matrix from position and rotation.
    void Sync() {
        Transform().worldMatrix =
            glm::translate(BK::Math::Mat4(1.0f), Position()) * glm::mat4_cast(Transform().rotation);
    }
    void Cursor(bool within) {
        CursorWithinWindow e;
        e.within = within;
        EventBus::Publish(e);
    }
    void Move(int dx, int dy) {
        MouseMoveEvent e;
        e.dx = dx;
        e.dy = dy;
        EventBus::Publish(e);
    }
    void Wheel(float y) {
        MouseScrolledEvent e;
        e._y = y;
        EventBus::Publish(e);
    }

    BKCS::World world;
    std::shared_ptr<CameraSystem> cameras;
    std::shared_ptr<CameraControlSystem> control;
    Entity editorCamera = NoEntity;
};

TEST_F(CameraControlSystemTest, AltMiddleDragPansLeftAndDownByTheControllerSpeeds) {
    EXPECT_EQ(control->camera, editorCamera);
    EventBus::Publish(MENUTriggered{});
    EventBus::Publish(MMouseDownEvent{});
    Move(1, 1);
    ExpectVecNear(Position(), Vec3(-0.025f, -0.025f, 0.0f));
    Move(1, 0);  // a pan needs both axes
    ExpectVecNear(Position(), Vec3(-0.025f, -0.025f, 0.0f));
    // With the left button too, the pan still wins.
    EventBus::Publish(LMouseDownEvent{});
    Move(1, 1);
    ExpectVecNear(Position(), Vec3(-0.05f, -0.05f, 0.0f));
    EventBus::Publish(MMouseReleasedEvent{});
    EventBus::Publish(MENUReleased{});
    Move(1, 1);  // no Alt: nothing
    ExpectVecNear(Position(), Vec3(-0.05f, -0.05f, 0.0f));
}

TEST_F(CameraControlSystemTest, TheWheelAndTheRightDragZoomByOneFixedStep) {
    // The wheel needs no Alt; any negative delta is one step back along the view.
    Wheel(-120.0f);
    ExpectVecNear(Position(), Vec3(0, 0, 0.1f));
    Wheel(-1.0f);
    ExpectVecNear(Position(), Vec3(0, 0, 0.2f));
    Wheel(360.0f);
    ExpectVecNear(Position(), Vec3(0, 0, 0.1f));

    EventBus::Publish(MENUTriggered{});
    EventBus::Publish(RMouseDownEvent{});
    EventBus::Publish(LMouseDownEvent{});
    Move(3, 50);  // right and left: zooms, never orbits
    ExpectVecNear(Position(), Vec3(0, 0, 0.0f));
    Move(4, 0);  // no vertical step: neither
    ExpectVecNear(Position(), Vec3(0, 0, 0.0f));
    EXPECT_EQ(Transform().rotation, BK::Math::Quat(1, 0, 0, 0));
}

TEST_F(CameraControlSystemTest, AltLeftDragOrbitsAboutThePointFiveUnitsAhead) {
    const Vec3 pivot(0, 0, -5);
    EventBus::Publish(MENUTriggered{});
    EventBus::Publish(LMouseDownEvent{});
    for (int i = 0; i < 10; ++i) {
        Move(1, 1);
        Sync();
        EXPECT_NEAR(glm::distance(Position(), pivot), 5.0f, 1e-3f);
        ExpectVecNear(cameras->GetForward(editorCamera), glm::normalize(pivot - Position()), 1e-3f);
    }
    // Ten one-degree steps about up: the camera has swung round the pivot.
    EXPECT_GT(std::abs(Position().x), 0.5f);
    EXPECT_GT(std::abs(Position().y), 0.5f);
}

TEST_F(CameraControlSystemTest, NothingMovesOutsideTheGameViewOrWhilePlayingOrPaused) {
    Cursor(false);
    Wheel(-120.0f);
    EventBus::Publish(MENUTriggered{});
    EventBus::Publish(MMouseDownEvent{});
    Move(1, 1);
    ExpectVecNear(Position(), Vec3(0.0f));

    Cursor(true);
    EventBus::Publish(ScenePlayEvent{});
    Wheel(-120.0f);
    Move(1, 1);
    EventBus::Publish(ScenePauseEvent{});
    Wheel(-120.0f);
    Move(1, 1);
    ExpectVecNear(Position(), Vec3(0.0f));
    // The buttons were followed all along: after stop the held middle button pans at once.
    EventBus::Publish(SceneStopEvent{});
    Move(1, 1);
    ExpectVecNear(Position(), Vec3(-0.025f, -0.025f, 0.0f));
}

TEST_F(CameraControlSystemTest, FocusTurnsTheCameraTowardsAnEntityWithoutMovingIt) {
    const Entity target = world.CreateEntity();
    TransformComponent transform;
    transform.position = Vec3(10, 0, 0);
    world.AddComponent(target, transform);
    Transform().position = Vec3(0, 0, 0);

    FocusOnEntity none;
    none.entity = NoEntity;
    EventBus::Publish(none);
    EXPECT_EQ(Transform().rotation, BK::Math::Quat(1, 0, 0, 0));

    FocusOnEntity focus;
    focus.entity = target;
    EventBus::Publish(focus);
    Sync();
    ExpectVecNear(cameras->GetForward(editorCamera), Vec3(1, 0, 0), 1e-5f);
    ExpectVecNear(Position(), Vec3(0.0f));
}

}  // namespace
