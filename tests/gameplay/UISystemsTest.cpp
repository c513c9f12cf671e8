// UI layout and the widget systems, driven step by step with SDL mouse events fed to the
// platform input state and the cursor centred by the input manager: the reference-canvas
// mapping, anchors and matrices; the button's state machine, the checkbox's one toggle per
// press, the slider's drag, clamp and percentage; the play, pause, unpause and stop gating; the
// gamepad that takes the mouse away and gives it back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <memory>

#include "components/Components.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/EditorEvents.h"
#include "events/GamepadEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "gameplay/UIButtonSystem.h"
#include "gameplay/UICheckboxSystem.h"
#include "gameplay/UISliderSystem.h"
#include "gameplay/UITransformSystem.h"
#include "input/InputManager.h"
#include "platform/Input.h"

using namespace BK::Component;
using BK::Math::Vec3;
using BK::System::UIButtonSystem;
using BK::System::UICheckboxSystem;
using BK::System::UISliderSystem;
using BK::System::UITransformSystem;

namespace {

void LeftButton(bool down) {
    SDL_Event event{};
    event.type = down ? SDL_MOUSEBUTTONDOWN : SDL_MOUSEBUTTONUP;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.state = down ? SDL_PRESSED : SDL_RELEASED;
    Platform::Input::HandleEvent(&event);
}

// A sprite that only has a size: the systems read nothing else.
std::unique_ptr<BK::Asset::Sprite> SizedSprite(const char* path, int32_t width, int32_t height) {
    auto sprite = std::make_unique<BK::Asset::Sprite>(path);
    sprite->width = width;
    sprite->height = height;
    return sprite;
}

class UISystemsTest : public ::testing::Test {
protected:
    void SetUp() override {
        LeftButton(false);
        RegisterAllComponents(world);
        layout = world.RegisterSystem<UITransformSystem>();
        world.SetSystemSignature<UITransformSystem>(SignatureOf<ObjectComponent, UITransformComponent>());
        buttons = world.RegisterSystem<UIButtonSystem>();
        world.SetSystemSignature<UIButtonSystem>(
            SignatureOf<ObjectComponent, UITransformComponent, UIImageComponent, UIButtonComponent>());
        checkboxes = world.RegisterSystem<UICheckboxSystem>();
        world.SetSystemSignature<UICheckboxSystem>(
            SignatureOf<ObjectComponent, UITransformComponent, UIImageComponent, UICheckboxComponent>());
        sliders = world.RegisterSystem<UISliderSystem>();
        world.SetSystemSignature<UISliderSystem>(
            SignatureOf<ObjectComponent, UITransformComponent, UIImageComponent, UISliderThumbComponent>());
        buttons->inputManager = input;
        checkboxes->inputManager = input;
        sliders->inputManager = input;
        world.InitSystems();
    }
    void TearDown() override {
        world.ExitSystems();
        LeftButton(false);
    }

    template <class... T>
    Signature SignatureOf() {
        Signature signature;
        (signature.set(world.GetComponentType<T>()), ...);
        return signature;
    }

    // The window's client area and its 16:9 image, as the engine context publishes them.
    void Resize(int32_t width, int32_t height, int32_t clientWidth, int32_t clientHeight) {
        WindowsResizeEvent resize;
        resize.width = width;
        resize.height = height;
        resize.windowWidth = clientWidth;
        resize.windowHeight = clientHeight;
        EventBus::Publish(resize);
    }

    Entity Element(const Vec3& position, BK::Asset::Sprite* sprite = nullptr) {
        const Entity e = world.CreateEntity();
        world.AddComponent(e, ObjectComponent{});
        UITransformComponent transform;
        transform.position = position;
        world.AddComponent(e, transform);
        if (sprite) {
            UIImageComponent image;
            image.sprite = sprite;
            world.AddComponent(e, image);
        }
        return e;
    }

    // One fixed step with the cursor at a client-area point (pixels, y down).
    void Step(int32_t clientX, int32_t clientY) {
        input->cursorPoint = {clientX, clientY};
        input->UpdateMouse();
        layout->Update(0.0f);
        buttons->Update(0.0f);
        checkboxes->Update(0.0f);
        sliders->Update(0.0f);
    }

    UITransformComponent& Ui(Entity e) { return world.GetComponent<UITransformComponent>(e); }

    BKCS::World world;
    std::shared_ptr<BK::Manager::InputManager> input = std::make_shared<BK::Manager::InputManager>();
    std::shared_ptr<UITransformSystem> layout;
    std::shared_ptr<UIButtonSystem> buttons;
    std::shared_ptr<UICheckboxSystem> checkboxes;
    std::shared_ptr<UISliderSystem> sliders;
};

TEST_F(UISystemsTest, PositionsMapFromTheReferenceCanvasOntoTheImageArea) {
    struct Case {
        float width, height;
        Vec3 position;
        Vec3 screenPosition;
        float screenScale, matrixSize;
    };
    const Case cases[] = {
        {1920, 1080, {300, -200, 4}, {300, -200, 4}, 1.0f, 1080},
        {1280, 720, {960, 540, 0}, {640, 360, 0}, 720.0f / 1080.0f, 720},
        // Portrait: hit sizes by the mean of both factors, the matrix by the width.
        {540, 960, {960, 540, 0}, {270, 480, 0}, (540.0f / 1920 + 960.0f / 1080) / 2, 540},
    };
    const Entity e = Element(Vec3(0));
    EventBus::Publish(ScenePlayEvent{});
    for (const Case& c : cases) {
        Resize(static_cast<int32_t>(c.width), static_cast<int32_t>(c.height), 2000, 2000);
        Ui(e).position = c.position;
        Ui(e).scale = Vec3(2, 3, 5);
        layout->Update(0.0f);
        EXPECT_EQ(Ui(e).screenPosition, c.screenPosition) << c.width;
        EXPECT_FLOAT_EQ(Ui(e).screenScale.x, 2 * c.screenScale) << c.width;
        EXPECT_FLOAT_EQ(Ui(e).screenScale.y, 3 * c.screenScale) << c.width;
        EXPECT_FLOAT_EQ(Ui(e).screenScale.z, 5);
        EXPECT_FLOAT_EQ(Ui(e).modelMatrix[0][0], c.matrixSize * 2) << c.width;
        EXPECT_FLOAT_EQ(Ui(e).modelMatrix[1][1], c.matrixSize * 3) << c.width;
        EXPECT_FLOAT_EQ(Ui(e).modelMatrix[3][0], c.screenPosition.x);
    }
}

TEST_F(UISystemsTest, AnchorsShiftImagesByTheirHalfSizeOnly) {
    auto sprite = SizedSprite("box", 100, 50);
    const Entity image = Element(Vec3(0), sprite.get());
    const Entity text = Element(Vec3(0));
    Resize(1920, 1080, 1920, 1080);
    EventBus::Publish(ScenePlayEvent{});
    struct Case {
        uint32_t h, v;
        float x, y;
    };
    for (const Case& c : {Case{0, 0, 54, -27}, Case{1, 1, 0, 0}, Case{2, 2, -54, 27}, Case{7, 7, 0, 0}}) {
        Ui(image).h_anchor = Ui(text).h_anchor = c.h;
        Ui(image).v_anchor = Ui(text).v_anchor = c.v;
        layout->Update(0.0f);
        EXPECT_FLOAT_EQ(Ui(image).screenPosition.x, c.x) << c.h;
        EXPECT_FLOAT_EQ(Ui(image).screenPosition.y, c.y) << c.v;
        EXPECT_EQ(Ui(text).screenPosition, Vec3(0));
    }
}

TEST_F(UISystemsTest, TheAreaFollowsPlayPauseUnpauseAndStop) {
    const Entity e = Element(Vec3(960, 540, 0));
    // Before any size event: placed at the origin with a zero-size matrix.
    layout->Update(0.0f);
    EXPECT_EQ(Ui(e).screenPosition, Vec3(0));
    EXPECT_EQ(Ui(e).modelMatrix[0][0], 0.0f);

    Resize(1920, 1080, 1920, 1080);
    EditorGameWindowResize view;
    view.width = 960;
    view.height = 540;
    EventBus::Publish(view);
    auto xAfter = [&](auto event) {
        EventBus::Publish(event);
        layout->Update(0.0f);
        return Ui(e).screenPosition.x;
    };
    EXPECT_FLOAT_EQ(xAfter(SceneStopEvent{}), 480);
    EXPECT_FLOAT_EQ(xAfter(ScenePlayEvent{}), 960);
    EXPECT_FLOAT_EQ(xAfter(ScenePauseEvent{}), 480);
    // Unpausing resumes the full-window layout of the playing scene.
    EXPECT_FLOAT_EQ(xAfter(SceneUnpauseEvent{}), 960);
    EXPECT_FLOAT_EQ(xAfter(SceneStopEvent{}), 480);

    // An inactive element keeps its last values.
    world.SetEntityActive(e, false);
    EXPECT_FLOAT_EQ(xAfter(ScenePlayEvent{}), 480);
}

class WidgetTest : public UISystemsTest {
protected:
    void SetUp() override {
        UISystemsTest::SetUp();
        // A 1280 x 720 client area holding its own 16:9 image: the cursor's centred pixels are
        // the UI's screen pixels.
        Resize(1280, 720, 1280, 720);
    }
    // Client pixel of a screen point (centred, y up).
    void StepAt(float x, float y) { Step(640 + static_cast<int32_t>(x), 360 - static_cast<int32_t>(y)); }

    std::unique_ptr<BK::Asset::Sprite> idle = SizedSprite("idle", 100, 100);
    std::unique_ptr<BK::Asset::Sprite> hover = SizedSprite("hover", 100, 100);
    std::unique_ptr<BK::Asset::Sprite> clicked = SizedSprite("clicked", 100, 100);
    std::unique_ptr<BK::Asset::Sprite> checkedHover = SizedSprite("checked hover", 100, 100);
};

TEST_F(WidgetTest, AButtonFollowsTheStateMachine) {
    const Entity e = Element(Vec3(0), idle.get());
    UIButtonComponent button;
    button.idleSprite = idle.get();
    button.hoverSprite = hover.get();
    button.clickedSprite = clicked.get();
    world.AddComponent(e, button);
    auto state = [&] { return world.GetComponent<UIButtonComponent>(e).state; };
    auto sprite = [&] { return world.GetComponent<UIImageComponent>(e).sprite; };

    // Not playing: the button keeps its state whatever the mouse does.
    StepAt(0, 0);
    EXPECT_EQ(state(), 0);
    EventBus::Publish(ScenePlayEvent{});

    // The image is 100 px at a 2/3 scale: half size 0.54 * 100 * 2/3 = 36 px, edges included.
    const float edge = 0.54f * 100 * (720.0f / 1080.0f);
    StepAt(edge + 2, 0);
    EXPECT_EQ(state(), 0);
    EXPECT_EQ(sprite(), idle.get());
    StepAt(std::floor(edge), 0);
    EXPECT_EQ(state(), 1);
    EXPECT_EQ(sprite(), hover.get());
    LeftButton(true);
    StepAt(0, 0);
    EXPECT_EQ(state(), 2);
    EXPECT_EQ(sprite(), clicked.get());
    StepAt(0, 0);
    EXPECT_EQ(state(), 2);
    LeftButton(false);
    StepAt(0, 0);
    EXPECT_EQ(state(), 3);
    EXPECT_EQ(sprite(), hover.get());
    StepAt(0, 0);
    EXPECT_EQ(state(), 1);
    StepAt(200, 0);
    EXPECT_EQ(state(), 0);

    // Paused: inert; unpaused: it follows the mouse again.
    EventBus::Publish(ScenePauseEvent{});
    StepAt(0, 0);
    EXPECT_EQ(state(), 0);
    EventBus::Publish(SceneUnpauseEvent{});
    StepAt(0, 0);
    EXPECT_EQ(state(), 1);

    // A gamepad takes the buttons away from the mouse until it disconnects.
    EventBus::Publish(GamepadConnect{});
    StepAt(200, 0);
    EXPECT_EQ(state(), 1);
    EventBus::Publish(GamepadDisconnect{});
    StepAt(200, 0);
    EXPECT_EQ(state(), 0);
}

TEST_F(WidgetTest, ACheckboxTogglesOncePerPressOverIt) {
    const Entity e = Element(Vec3(0), idle.get());
    UICheckboxComponent box;
    box.uncheckedSprite = idle.get();
    box.uncheckedHoverSprite = hover.get();
    box.checkedSprite = clicked.get();
    box.checkedHoverSprite = checkedHover.get();
    world.AddComponent(e, box);
    auto& c = world.GetComponent<UICheckboxComponent>(e);
    auto sprite = [&] { return world.GetComponent<UIImageComponent>(e).sprite; };

    // Not playing: the image of the value, whatever the mouse does.
    c.checked = true;
    LeftButton(true);
    StepAt(0, 0);
    EXPECT_EQ(c.state, 2u);
    EXPECT_EQ(sprite(), clicked.get());
    LeftButton(false);
    c.checked = false;
    StepAt(0, 0);
    EXPECT_EQ(c.state, 0u);

    EventBus::Publish(ScenePlayEvent{});
    // A press that starts outside and drags on does not toggle; releasing there shows hover.
    LeftButton(true);
    StepAt(300, 0);
    StepAt(0, 0);
    EXPECT_FALSE(c.checked);
    LeftButton(false);
    StepAt(0, 0);
    EXPECT_EQ(c.state, 1u);
    EXPECT_EQ(sprite(), hover.get());

    // One press held over several steps toggles once.
    LeftButton(true);
    for (int i = 0; i < 3; ++i)
        StepAt(0, 0);
    EXPECT_TRUE(c.checked);
    EXPECT_EQ(c.state, 3u);
    EXPECT_EQ(sprite(), checkedHover.get());
    LeftButton(false);
    StepAt(0, 0);
    LeftButton(true);
    StepAt(0, 0);
    EXPECT_FALSE(c.checked);
    EXPECT_EQ(c.state, 1u);
    LeftButton(false);
    StepAt(0, 0);
    LeftButton(true);
    StepAt(0, 0);
    LeftButton(false);
    EXPECT_TRUE(c.checked);
    // Leaving a checked box shows the checked image.
    StepAt(300, 0);
    EXPECT_EQ(c.state, 2u);
    EXPECT_EQ(sprite(), clicked.get());
}

class SliderTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        slider = Element(Vec3(0), track.get());
        UISliderComponent s;
        s.edge_offset = 10;
        world.AddComponent(slider, s);
        thumb = Element(Vec3(0), knob.get());
        world.AddComponent(thumb, UISliderThumbComponent{});
        world.SetParent(slider, thumb);
    }
    UISliderComponent& Slider() { return world.GetComponent<UISliderComponent>(slider); }

    // Track 600 px wide at a 2/3 scale: half 0.54 * 600 * 2/3 = 216, ends inset by 10.
    static constexpr float Left = -206.0f;
    static constexpr float Right = 206.0f;
    std::unique_ptr<BK::Asset::Sprite> track = SizedSprite("track", 600, 20);
    std::unique_ptr<BK::Asset::Sprite> knob = SizedSprite("knob", 30, 30);
    Entity slider = NoEntity;
    Entity thumb = NoEntity;
};

TEST_F(SliderTest, TheThumbFollowsADragAndStopsAtTheTrackEnds) {
    EventBus::Publish(ScenePlayEvent{});
    EXPECT_EQ(Slider().thumb, thumb);
    EXPECT_EQ(world.GetComponent<UISliderThumbComponent>(thumb).slider, slider);

    StepAt(0, 0);
    EXPECT_FLOAT_EQ(Slider().percentage, 0.5f);
    LeftButton(true);
    StepAt(0, 0);
    EXPECT_TRUE(world.GetComponent<UISliderThumbComponent>(thumb).dragging);
    StepAt(103, 40);  // off the track vertically: the thumb stays on the slider's line
    EXPECT_NEAR(Ui(thumb).screenPosition.x, 103, 1e-3);
    EXPECT_NEAR(Ui(thumb).screenPosition.y, 0, 1e-3);
    EXPECT_NEAR(Slider().percentage, 0.75f, 1e-3);
    StepAt(600, 0);
    EXPECT_NEAR(Ui(thumb).screenPosition.x, Right, 1e-3);
    EXPECT_FLOAT_EQ(Slider().percentage, 1.0f);
    StepAt(-600, 0);
    EXPECT_NEAR(Ui(thumb).screenPosition.x, Left, 1e-3);
    EXPECT_FLOAT_EQ(Slider().percentage, 0.0f);
    LeftButton(false);
    StepAt(300, 0);
    EXPECT_FALSE(world.GetComponent<UISliderThumbComponent>(thumb).dragging);
    StepAt(300, 0);
    EXPECT_NEAR(Ui(thumb).screenPosition.x, Left, 1e-3);

    // A percentage set from outside moves the thumb on the next step.
    Slider().percentage = 0.25f;
    Slider().percentageSet = true;
    StepAt(300, 0);
    EXPECT_NEAR(Ui(thumb).screenPosition.x, Left + 0.25f * (Right - Left), 1e-3);
    EXPECT_FALSE(Slider().percentageSet);

    // Stopped: the thumb does not move.
    EventBus::Publish(SceneStopEvent{});
    LeftButton(true);
    const Vec3 before = Ui(thumb).position;
    StepAt(static_cast<float>(Ui(thumb).screenPosition.x), 0);
    StepAt(100, 0);
    EXPECT_EQ(Ui(thumb).position, before);
}

TEST_F(SliderTest, AThumbAtRestDoesNotDriftWithAnOffsetAndAnchors) {
    Slider().thumb_offset = Vec3(15, 12, 3);
    Ui(thumb).h_anchor = 0;
    Ui(thumb).v_anchor = 2;
    Ui(thumb).position = Vec3(30, 0, 1);
    EventBus::Publish(ScenePlayEvent{});
    StepAt(400, 300);
    const Vec3 position = Ui(thumb).position;
    const Vec3 screen = Ui(thumb).screenPosition;
    for (int i = 0; i < 100; ++i)
        StepAt(400, 300);
    EXPECT_NEAR(Ui(thumb).position.x, position.x, 1e-3);
    EXPECT_NEAR(Ui(thumb).position.y, position.y, 1e-3);
    EXPECT_NEAR(Ui(thumb).position.z, position.z, 1e-3);
    EXPECT_NEAR(Ui(thumb).screenPosition.x, screen.x, 1e-3);
    EXPECT_NEAR(Slider().percentage, (screen.x - 10 - Left) / (Right - Left), 1e-3);
}

}  // namespace
