// The camera system: cameras found by name, the active camera through play, pause and stop,
// the view, perspective and screen projections it writes, resizes, CameraDataEvent, and the
// look-at and axis helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "components/Components.h"
#include "core/EngineConfig.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/CameraEvents.h"
#include "events/EditorEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "input/InputManager.h"
#include "platform/Log.h"
#include "rendering/CameraSystem.h"

using namespace BK::Component;
using BK::Math::Mat4;
using BK::Math::Quat;
using BK::Math::Vec3;
using BK::Math::Vec4;
using BK::System::CameraSystem;

namespace {

constexpr float HalfPi = 1.57079633f;

void ExpectVecNear(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Every element named in `named` (column, row, value); all others must be exactly 0.
struct Element {
    int column, row;
    double value;
};
void ExpectMatrix(const Mat4& m, const std::vector<Element>& named) {
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            double expected = 0.0;
            for (const Element& e : named)
                if (e.column == column && e.row == row)
                    expected = e.value;
            EXPECT_NEAR(m[column][row], expected, std::fabs(expected) * 1e-6 + 1e-9)
                << "[" << column << "][" << row << "]";
        }
    }
}

class CameraSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        BK::EngineConfig() = {};
        BK::EngineConfig().EditorActive = true;
        RegisterAllComponents(world);
        cameras = world.RegisterSystem<CameraSystem>();
        Signature signature;
        signature.set(world.GetComponentType<TransformComponent>());
        signature.set(world.GetComponentType<CameraComponent>());
        world.SetSystemSignature<CameraSystem>(signature);
        world.InitSystems();
        EventBus::Subscribe<CameraDataEvent>(this, [this](const CameraDataEvent* e) {
            published.push_back(*e);
            return false;
        });
    }
    void TearDown() override {
        world.ExitSystems();
        EventBus::Unsubscribe(this);
        BK::EngineConfig() = {};
    }

    // A camera as the GenerateCameras handler makes it, its world matrix from position and rotation.
    Entity MakeCamera(const std::string& name, const Vec3& position = Vec3(0),
                      const Quat& rotation = Quat(1, 0, 0, 0)) {
        const Entity e = world.CreateEntity();
        world.AddComponent(e, ObjectComponent{name});
        TransformComponent t;
        t.position = position;
        t.rotation = rotation;
        t.modelMatrix = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(rotation);
        t.worldMatrix = t.modelMatrix;
        world.AddComponent(e, t);
        world.AddComponent(e, CameraComponent{});
        world.AddComponent(e, CameraControllerComponent{});
        return e;
    }
    CameraComponent& C(Entity e) { return world.GetComponent<CameraComponent>(e); }
    TransformComponent& T(Entity e) { return world.GetComponent<TransformComponent>(e); }

    BKCS::World world;
    std::shared_ptr<CameraSystem> cameras;
    std::vector<CameraDataEvent> published;
};

TEST_F(CameraSystemTest, StartsWithoutCamerasAndDrawsNothing) {
    EXPECT_EQ(cameras->activeCamera, NoEntity);
    EXPECT_EQ(cameras->gameCamera, NoEntity);
    EXPECT_EQ(cameras->editorCamera, NoEntity);
    EXPECT_FALSE(cameras->playing);
    EXPECT_EQ(cameras->windowWidth, 2);
    EXPECT_EQ(cameras->gameViewHeight, 2);
    MakeCamera("Game Camera");
    cameras->Update(0.0f);  // found by name only
    EXPECT_TRUE(published.empty());
}

TEST_F(CameraSystemTest, EditorModeSwitchesCamerasWithThePlayState) {
    const Entity editor = MakeCamera("Editor Camera", {0, 0, 5});
    const Entity game = MakeCamera("Game Camera");
    EventBus::Publish(NewSceneEvent{});
    EXPECT_EQ(cameras->editorCamera, editor);
    EXPECT_EQ(cameras->gameCamera, game);
    EXPECT_EQ(cameras->activeCamera, editor);

    struct Step {
        const char* event;
        Entity active;
        bool playing;
    };
    const Step steps[] = {
        {"play", game, true},    {"pause", editor, false}, {"unpause", game, true},
        {"stop", editor, false}, {"play", game, true},
    };
    for (const Step& step : steps) {
        const std::string name = step.event;
        if (name == "play")
            EventBus::Publish(ScenePlayEvent{});
        else if (name == "pause")
            EventBus::Publish(ScenePauseEvent{});
        else if (name == "unpause")
            EventBus::Publish(SceneUnpauseEvent{});
        else
            EventBus::Publish(SceneStopEvent{});
        EXPECT_EQ(cameras->activeCamera, step.active) << name;
        EXPECT_EQ(cameras->playing, step.playing) << name;
    }
    // A scene loaded while playing is seen through its game camera.
    EventBus::Publish(NewSceneEvent{});
    EXPECT_EQ(cameras->activeCamera, game);
}

TEST_F(CameraSystemTest, HandlersLetLaterSubscribersReceiveTheEvents) {
    int received = 0;
    auto count = [&](const Event*) {
        ++received;
        return false;
    };
    EventBus::Subscribe<ScenePlayEvent>(this, count);
    EventBus::Subscribe<WindowsResizeEvent>(this, count);
    EventBus::Publish(ScenePlayEvent{});
    EventBus::Publish(WindowsResizeEvent{});
    EXPECT_EQ(received, 2);
}

TEST_F(CameraSystemTest, GameModeUsesTheGameCamera) {
    BK::EngineConfig().EditorActive = false;
    MakeCamera("Game Camera");
    const Entity game = MakeCamera("Game Camera");  // the later one in the entity list wins
    const Entity unnamedComponent = world.CreateEntity();
    world.AddComponent(unnamedComponent, ObjectComponent{"Game Camera"});  // no CameraComponent
    world.AddComponent(unnamedComponent, TransformComponent{});
    const Entity nameless = world.CreateEntity();  // a camera without a name is passed over
    world.AddComponent(nameless, TransformComponent{});
    world.AddComponent(nameless, CameraComponent{});
    EventBus::Publish(NewSceneEvent{});
    EXPECT_EQ(cameras->gameCamera, game);
    EXPECT_EQ(cameras->editorCamera, NoEntity);
    EXPECT_EQ(cameras->activeCamera, game);
}

TEST_F(CameraSystemTest, ASceneWithoutAnEditorCameraIsSeenThroughItsGameCamera) {
    const Entity oldEditor = MakeCamera("Editor Camera");
    const Entity oldGame = MakeCamera("Game Camera");
    EventBus::Publish(NewSceneEvent{});
    EXPECT_EQ(cameras->activeCamera, oldEditor);
    world.DestroyEntity(oldEditor);
    world.DestroyEntity(oldGame);
    const Entity newGame = MakeCamera("Game Camera");
    EventBus::Publish(NewSceneEvent{});
    EXPECT_EQ(cameras->gameCamera, newGame);
    EXPECT_EQ(cameras->editorCamera, NoEntity) << "the old editor camera's id is forgotten";
    EXPECT_EQ(cameras->activeCamera, newGame) << "stopped in the editor, without an editor camera";
    cameras->Update(0.0f);
    EXPECT_FALSE(published.empty()) << "the scene is drawn";

    // A scene with no camera at all forgets every id.
    world.DestroyEntity(newGame);
    EventBus::Publish(ScenePlayEvent{});
    EventBus::Publish(NewSceneEvent{});
    EXPECT_EQ(cameras->gameCamera, NoEntity);
    EXPECT_EQ(cameras->activeCamera, NoEntity);
    published.clear();
    cameras->Update(0.0f);
    EXPECT_TRUE(published.empty());
}

// fov 70 and aspect 16:9: tan(35 deg) = 0.70020754, so P[1][1] = 1.4281480 and P[0][0] = 0.80333326.
TEST_F(CameraSystemTest, PerspectiveProjectionOfTheActiveCamera) {
    struct Case {
        const char* what;
        float fov, aspect, nearPlane, farPlane;
        bool infinite;
        std::vector<Element> expected;
    };
    const Case cases[] = {
        {"defaults",
         70,
         16.0f / 9.0f,
         0.01f,
         2000,
         false,
         {{0, 0, 0.80333326}, {1, 1, 1.4281480}, {2, 2, -2000.01 / 1999.99}, {2, 3, -1}, {3, 2, -40.0 / 1999.99}}},
        {"square, 90 degrees",
         90,
         1,
         0.1f,
         100,
         false,
         {{0, 0, 1}, {1, 1, 1}, {2, 2, -100.1 / 99.9}, {2, 3, -1}, {3, 2, -20.0 / 99.9}}},
        {"infinite defaults",
         70,
         16.0f / 9.0f,
         0.01f,
         2000,
         true,
         {{0, 0, 0.80333326}, {1, 1, 1.4281480}, {2, 2, -1}, {2, 3, -1}, {3, 2, -0.02}}},
        {"infinite ignores the far plane",
         90,
         2,
         0.5f,
         0.25f,
         true,
         {{0, 0, 0.5}, {1, 1, 1}, {2, 2, -1}, {2, 3, -1}, {3, 2, -1}}},
    };
    const Entity editor = MakeCamera("Editor Camera");
    EventBus::Publish(NewSceneEvent{});
    ASSERT_EQ(cameras->activeCamera, editor);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        C(editor).fov = c.fov;
        C(editor).aspect = c.aspect;
        C(editor).nearPlane = c.nearPlane;
        C(editor).farPlane = c.farPlane;
        C(editor).infinite = c.infinite;
        cameras->Update(0.0f);
        ExpectMatrix(C(editor).projection, c.expected);
    }
}

TEST_F(CameraSystemTest, ViewLooksAlongTheWorldMatrixForward) {
    // A quarter turn about y: forward (0, 0, -1) becomes (-1, 0, 0); the camera sits below a
    // parent that moves it by (10, 0, 0), so its eye is the world translation.
    const Quat turn = glm::angleAxis(HalfPi, Vec3(0, 1, 0));
    const Entity editor = MakeCamera("Editor Camera", {1, 2, 3}, turn);
    T(editor).worldMatrix = glm::translate(Mat4(1.0f), Vec3(10, 0, 0)) * T(editor).modelMatrix;
    EventBus::Publish(NewSceneEvent{});
    cameras->Update(0.0f);
    const Mat4& view = C(editor).view;
    const Vec3 eye(11, 2, 3);
    ExpectVecNear(Vec3(view * Vec4(eye, 1)), Vec3(0, 0, 0));
    ExpectVecNear(Vec3(view * Vec4(eye + Vec3(-1, 0, 0), 1)), Vec3(0, 0, -1));
    ExpectVecNear(Vec3(view * Vec4(eye + Vec3(0, 1, 0), 1)), Vec3(0, 1, 0));
    ExpectVecNear(Vec3(view * Vec4(eye + Vec3(0, 0, -1), 1)), Vec3(1, 0, 0));
    ExpectVecNear(cameras->GetForward(editor), Vec3(-1, 0, 0));
    ExpectVecNear(cameras->GetUp(editor), Vec3(0, 1, 0));

    // A scaled world matrix gives the same axes.
    T(editor).worldMatrix = T(editor).worldMatrix * glm::scale(Mat4(1.0f), Vec3(3, 0.5f, 2));
    cameras->Update(0.0f);
    ExpectVecNear(Vec3(C(editor).view * Vec4(eye + Vec3(-1, 0, 0), 1)), Vec3(0, 0, -1));
}

TEST_F(CameraSystemTest, CameraDataEventCarriesViewProjectionAndTheEye) {
    const Entity editor = MakeCamera("Editor Camera", {0, 0, 5});
    T(editor).worldMatrix = glm::translate(Mat4(1.0f), Vec3(0, 7, 5));  // under a raised parent
    EventBus::Publish(NewSceneEvent{});
    cameras->Update(0.0f);
    ASSERT_EQ(published.size(), 1u);
    EXPECT_STREQ(published[0].GetName(), "CameraDataEvent");
    EXPECT_EQ(published[0].view, C(editor).view);
    EXPECT_EQ(published[0].projection, C(editor).projection);
    EXPECT_EQ(published[0].position, Vec3(0, 7, 5));  // the world position, not the local (0, 0, 5)
    ExpectVecNear(Vec3(C(editor).view * Vec4(0, 7, 5, 1)), Vec3(0, 0, 0));
}

TEST_F(CameraSystemTest, TheCursorOfAParentedCameraPicksFromItsEye) {
    // A quarter turn about y under a parent that moves the camera by (10, 0, 0): the eye is
    // (11, 2, 3), the view looks along -x, and the window centre picks one unit along it.
    BK::Manager::InputManager input;
    const Entity editor = MakeCamera("Editor Camera", {1, 2, 3}, glm::angleAxis(HalfPi, Vec3(0, 1, 0)));
    T(editor).worldMatrix = glm::translate(Mat4(1.0f), Vec3(10, 0, 0)) * T(editor).modelMatrix;
    EventBus::Publish(NewSceneEvent{});
    WindowsResizeEvent resize;
    resize.width = resize.windowWidth = 800;
    resize.height = resize.windowHeight = 450;
    EventBus::Publish(resize);
    EventBus::Publish(ScenePlayEvent{});
    cameras->activeCamera = editor;
    cameras->Update(0.0f);
    input.cursorPoint = {0, 0};  // centred coordinates: the window centre
    ExpectVecNear(input.GetMouseInWorld(), Vec3(10, 2, 3));
}

// A frozen matrix would be whatever the camera last had: the scene before play, but zero in the
// copy restored on stop. The log tells once while the camera stays inactive, and again after it
// was active in between.
TEST_F(CameraSystemTest, AnInactiveCameraInUseKeepsFollowingItsTransformAndIsReportedOnce) {
    const Entity editor = MakeCamera("Editor Camera", {0, 0, 5});
    EventBus::Publish(NewSceneEvent{});
    Platform::TakeLog();
    const auto told = [] {
        int count = 0;
        for (const Platform::LogEntry& entry : Platform::TakeLog()) {
            count += entry.text ==
                     "No active camera: \"Editor Camera\" is inactive; the view still shows the scene "
                     "through it.\n";
            EXPECT_EQ(entry.level, Platform::LogLevel::Warning);
        }
        return count;
    };
    cameras->Update(0.0f);
    const Mat4 before = C(editor).view;
    world.SetEntityActive(editor, false);
    T(editor).worldMatrix = glm::translate(Mat4(1.0f), Vec3(0, 0, 9));
    cameras->Update(0.0f);
    cameras->Update(0.0f);
    EXPECT_NE(C(editor).view, before);
    EXPECT_EQ(C(editor).view, glm::lookAtRH(Vec3(0, 0, 9), Vec3(0, 0, 8), Vec3(0, 1, 0)));
    EXPECT_EQ(published.size(), 3u);
    EXPECT_EQ(told(), 1);

    world.SetEntityActive(editor, true);
    cameras->Update(0.0f);
    EXPECT_EQ(told(), 0);
    world.SetEntityActive(editor, false);
    cameras->Update(0.0f);
    EXPECT_EQ(told(), 1) << "inactive again after being active";
}

// One unit per pixel with the origin at the centre and y up: (960, 540) is the top-right corner
// of the 1920 x 1080 canvas.
TEST_F(CameraSystemTest, ScreenProjectionUsesTheViewOfTheActiveCamera) {
    const Entity editor = MakeCamera("Editor Camera");
    const Entity game = MakeCamera("Game Camera");
    EventBus::Publish(NewSceneEvent{});
    WindowsResizeEvent resize;
    resize.width = 1920;
    resize.height = 1080;
    resize.windowWidth = 1920;
    resize.windowHeight = 1200;
    EventBus::Publish(resize);
    EditorGameWindowResize view;
    view.width = 1280;
    view.height = 720;
    EventBus::Publish(view);

    EventBus::Publish(ScenePlayEvent{});
    cameras->Update(0.0f);
    ExpectMatrix(C(game).orthoProjection, {{0, 0, 2.0 / 1920}, {1, 1, 2.0 / 1080}, {2, 2, -1}, {3, 3, 1}});
    ExpectVecNear(Vec3(C(game).orthoProjection * Vec4(960, 540, 0, 1)), Vec3(1, 1, 0));
    ExpectVecNear(Vec3(C(game).orthoProjection * Vec4(-960, -540, 0, 1)), Vec3(-1, -1, 0));

    EventBus::Publish(SceneStopEvent{});
    cameras->Update(0.0f);
    ExpectMatrix(C(editor).orthoProjection, {{0, 0, 2.0 / 1280}, {1, 1, 2.0 / 720}, {2, 2, -1}, {3, 3, 1}});
}

TEST_F(CameraSystemTest, ResizesSetTheAspectsOnceBothCamerasAreKnown) {
    const Entity game = MakeCamera("Game Camera");
    EventBus::Publish(NewSceneEvent{});
    WindowsResizeEvent resize;
    resize.width = 800;
    resize.height = 400;
    EventBus::Publish(resize);
    EXPECT_EQ(cameras->windowWidth, 800);
    EXPECT_FLOAT_EQ(C(game).aspect, 16.0f / 9.0f);  // no editor camera known: unchanged

    const Entity editor = MakeCamera("Editor Camera");
    EventBus::Publish(NewSceneEvent{});
    EventBus::Publish(resize);
    EXPECT_FLOAT_EQ(C(game).aspect, 2.0f);
    EditorGameWindowResize view;
    view.width = 300;
    view.height = 400;
    EventBus::Publish(view);
    EXPECT_FLOAT_EQ(C(editor).aspect, 0.75f);
    EXPECT_FLOAT_EQ(C(game).aspect, 2.0f);

    // Zero sizes become 2 x 2, so the aspect is 1 and never a division by zero.
    EventBus::Publish(WindowsResizeEvent{});
    EventBus::Publish(EditorGameWindowResize{});
    EXPECT_EQ(cameras->windowWidth, 2);
    EXPECT_EQ(cameras->windowHeight, 2);
    EXPECT_EQ(cameras->gameViewWidth, 2);
    EXPECT_EQ(cameras->gameViewHeight, 2);
    EXPECT_FLOAT_EQ(C(game).aspect, 1.0f);
    EXPECT_FLOAT_EQ(C(editor).aspect, 1.0f);

    // A stale game camera id is not written through.
    world.DestroyEntity(game);
    EventBus::Publish(resize);
    EXPECT_EQ(cameras->windowWidth, 800);
}

TEST_F(CameraSystemTest, LookAtTurnsTheRotationToTheDirection) {
    const Entity e = MakeCamera("Editor Camera", {1, 2, 3});
    auto refresh = [&] {
        T(e).worldMatrix = glm::translate(Mat4(1.0f), T(e).position) * glm::mat4_cast(T(e).rotation);
    };
    // Facing along x (a yaw of -90 degrees), also pitched down, is where an Euler-angle detour
    // of the axes breaks down.
    for (const Vec3& direction : {Vec3(1, 0, 0), Vec3(0, 0, 1), Vec3(1, -1, 0), Vec3(-2, 1, 0), Vec3(0, 0, -4)}) {
        cameras->LookAt(e, direction);
        refresh();
        SCOPED_TRACE(direction.x * 100 + direction.y * 10 + direction.z);
        ExpectVecNear(cameras->GetForward(e), glm::normalize(direction));
        EXPECT_NEAR(glm::dot(cameras->GetUp(e), glm::normalize(direction)), 0.0f, 1e-5f);
        EXPECT_GT(cameras->GetUp(e).y, 0.0f);
    }
    // Straight up or a zero direction has no view basis: the rotation stays finite and unchanged.
    cameras->LookAt(e, {1, 0, 0});
    const Quat before = T(e).rotation;
    cameras->LookAt(e, {0, 1, 0});
    cameras->LookAt(e, {0, 0, 0});
    EXPECT_EQ(T(e).rotation, before);
}

}  // namespace
