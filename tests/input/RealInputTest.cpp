// Real X input on the engine's window (Xvfb): xdotool presses keys and mouse buttons, the
// window's pump feeds the platform input state, and the input manager and input system running
// their fixed steps deliver the key records and the typed events in order. Skipped without an X
// display. A UI button follows the real cursor and button too.
// Depends on GoogleTest, SDL2 and the xdotool program.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>

#include "InputTestSupport.h"
#include "components/Components.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "gameplay/UIButtonSystem.h"
#include "gameplay/UITransformSystem.h"
#include "input/InputManager.h"
#include "input/InputSystem.h"
#include "managers/TimeManager.h"
#include "platform/Window.h"

namespace {

using InputTest::KeyLog;
using InputTest::NameLog;
using InputTest::Phase;
using Names = std::vector<std::string>;

// Drives a real window with xdotool and checks what comes out at the far end of the input path. A
// test sends an input, pumps the window until the platform state shows it, and then runs one fixed
// step by hand. The pump alone changes the held keys and press counts; the step turns them into
// key records and typed events, whose names are compared in order. Waiting before stepping is what
// makes the results repeatable, because X delivers input at its own pace. The window is shared by
// the suite, while managers, listeners and world are new for each test.
std::string Output(const std::string& command) {
    std::string text;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[256];
        while (fgets(buffer, sizeof buffer, pipe)) {
            text += buffer;
        }
        pclose(pipe);
    }
    return text;
}

// One window for the whole suite: a test process connects to the X server once.
class RealInput : public ::testing::Test {
protected:
    // Reports no failure itself: it leaves created_ false or windowId_ empty, and SetUp turns that
    // into a failure, or a skip without a display, for each test.
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY")) {
            return;
        }
        // The process id makes the title unique, and the search below matches the whole title, so
        // test processes sharing a display do not find each other's windows.
        const std::string title = "BraskEngine Input Test " + std::to_string(getpid());
        window_ = new Platform::Window();
        created_ = window_->Create(title, 320, 200);
        if (!created_) {
            return;
        }
        // The window must be mapped before xdotool can find and focus it.
        for (int attempt = 0; attempt < 50 && windowId_.empty(); ++attempt) {
            // Pumping on each attempt lets the window handle its own events while it is being
            // mapped. With 20 ms of sleep per failed attempt, 50 attempts wait about a second,
            // plus the time xdotool takes.
            window_->PumpEvents({});
            windowId_ = Output("xdotool search --name '^" + title + "$' 2>/dev/null");
            // The id is pasted into the middle of later shell commands, where a trailing newline
            // would end the command early.
            while (!windowId_.empty() && (windowId_.back() == '\n' || windowId_.back() == ' ')) {
                windowId_.pop_back();
            }
            if (windowId_.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        }
        // The keyboard focus, for the window's own focus state; the events themselves are sent to the window.
        if (!windowId_.empty() && std::system(("xdotool windowfocus --sync " + windowId_).c_str()) != 0) {
            std::printf("xdotool could not focus the test window\n");
        }
    }

    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "no X display";
        }
        ASSERT_TRUE(created_) << window_->LastError();
        ASSERT_FALSE(windowId_.empty()) << "xdotool did not find the window";
        // Pending events are taken in before the release, so a late key event from the previous
        // test cannot mark a key as held again afterwards.
        Pump();
        InputTest::ReleaseAll();
        world.RegisterSystem<BK::System::InputSystem>();
        world.InitSystems();
        names.ListenToKeyEvents();
        names.Listen<MouseMoveEvent>();
        names.Listen<LMouseDownEvent>();
        names.Listen<LMouseReleasedEvent>();
        names.Listen<LMousePressedEvent>();
        names.Listen<LMouseDoubleClickEvent>();
        // Mouse moves are reported relative to the window's centre, so the size has to be known
        // before the first step.
        WindowsResizeEvent resize;
        window_->GetClientSize(resize.windowWidth, resize.windowHeight);
        EventBus::Publish(resize);
        Step();  // the first step's cursor move, from (0, 0)
    }

    void TearDown() override {
        // GoogleTest calls TearDown after a skipped or failed SetUp too, so there may be no window
        // here. The command releases the keys and the button this suite presses, so that a test
        // that stopped halfway does not leave them down for the next one.
        if (window_ && created_) {
            const std::string window = " --window " + windowId_;
            const std::string release = "xdotool keyup" + window + " ctrl s a mouseup" + window + " 1";
            if (std::system(release.c_str()) != 0) {
                ADD_FAILURE() << "xdotool could not release the keys";
            }
            Pump();
        }
        world.ExitSystems();
    }

    static void Xdotool(const std::string& arguments) {
        // A fatal failure returns from this helper alone; the calling test runs on and usually
        // ends at its next PumpUntil, which then times out.
        ASSERT_EQ(std::system(("xdotool " + arguments).c_str()), 0) << arguments;
    }

    // Key and button events go to the window itself: other test processes' windows take the
    // focus when they are mapped, and no window manager gives it back.
    static void ToWindow(const std::string& command, const std::string& argument) {
        Xdotool(command + " --window " + windowId_ + " " + argument);
    }

    static void Pump() {
        // Button releases are counted as messages because a short click can start and end within
        // one pump, where Held would show no change.
        window_->PumpEvents([](const Platform::WindowEvent& event) {
            if (event.type == Platform::WindowEventType::MouseButtonUp) {
                ++mouseUpMessages_;
            }
        });
    }

    // Pumps the window until the condition holds (X delivers asynchronously).
    static bool PumpUntil(const std::function<bool()>& condition) {
        // The condition is tested after a pump and before the deadline, so it is tried at least
        // once. A timeout gives false, and the caller's ASSERT_TRUE then reports the line that
        // waited.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        for (;;) {
            Pump();
            if (condition()) {
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Takes virtual key codes: letters equal their capital ASCII letter, so 'A' is 0x41; the left
    // mouse button is 1 and Left Control 0xA2.
    static bool Held(KeyCode key) { return Platform::Input::IsKeyHeld(key); }

    // One focused fixed step as the frame loop runs it; returns the typed events published.
    Names Step() {
        // Clearing first means the result holds this step's events alone. The cursor is read in
        // screen coordinates and converted in place to client ones before UpdateMouse, and the
        // input system runs last because it works on what the three manager updates produced.
        names.names.clear();
        window_->GetCursorScreenPosition(manager.cursorPoint.x, manager.cursorPoint.y);
        window_->ScreenToClient(manager.cursorPoint.x, manager.cursorPoint.y);
        manager.UpdateMouse();
        manager.UpdateKeyboard();
        manager.UpdateGamepad();
        world.Systems().List(BKCS::SystemList::Input).front()->Update(time->ScaledFrameStep());
        return names.names;
    }

    // The key log is not cleared by Step, so this gives a key's phases over the whole test so far.
    std::vector<std::string> KeyPhases(KeyCode key) const {
        std::vector<std::string> phases;
        for (const KeyEvent& record : keys.records) {
            if (record.key == key) {
                phases.push_back(Phase(record));
            }
        }
        return phases;
    }

    static Platform::Window* window_;
    static bool created_;
    static std::string windowId_;
    static int mouseUpMessages_;

    KeyLog keys;  // subscribed before the input system, which consumes the records
    NameLog names;
    std::shared_ptr<BK::Manager::TimeManager> time = std::make_shared<BK::Manager::TimeManager>();
    BK::Manager::InputManager manager;
    BKCS::World world;
};

Platform::Window* RealInput::window_ = nullptr;
bool RealInput::created_ = false;
std::string RealInput::windowId_;
int RealInput::mouseUpMessages_ = 0;

TEST_F(RealInput, AKeyPressReachesListenersAsRecordsAndTypedEventsInOrder) {
    ToWindow("keydown", "a");
    ASSERT_TRUE(PumpUntil([] { return Held('A'); }));
    // The first step with the key down gives down and triggered, later ones down alone, and the
    // step after the release just released. In each pair the ANY event comes before the key's own.
    EXPECT_EQ(Step(), (Names{"ANYDown", "ADown", "ANYTriggered", "ATriggered"}));
    EXPECT_EQ(Step(), (Names{"ANYDown", "ADown"}));
    ToWindow("keyup", "a");
    ASSERT_TRUE(PumpUntil([] { return !Held('A'); }));
    EXPECT_EQ(Step(), (Names{"ANYReleased", "AReleased"}));
    EXPECT_EQ(Step(), Names{});
    // The four steps gave two, one, one and no records for A.
    EXPECT_EQ(KeyPhases('A'), (std::vector<std::string>{"down", "triggered", "down", "released"}));
}

TEST_F(RealInput, AKeyTypedBetweenTwoStepsIsDownTriggeredAndReleasedOnce) {
    // The key may be down and up again within one pump, so waiting for Held('A') could miss it. A
    // changed press count together with a key that is up shows that both halves have arrived.
    const uint32_t before = Platform::Input::PressCount('A');
    ToWindow("key", "a");
    ASSERT_TRUE(PumpUntil([before] { return Platform::Input::PressCount('A') != before && !Held('A'); }));
    EXPECT_EQ(Step(), (Names{"ANYDown", "ADown", "ANYTriggered", "ATriggered", "ANYReleased", "AReleased"}));
    // The logged press must be used up by the step before, or it would be delivered again here.
    EXPECT_EQ(Step(), Names{});
}

TEST_F(RealInput, CtrlSGivesTheShortcutAfterTheLettersEvent) {
    ToWindow("keydown", "ctrl");
    ASSERT_TRUE(PumpUntil([] { return Held(0xA2); }));
    // Uses up Control's own trigger, so that in the next step Control is merely down and the
    // triggers belong to S.
    Step();
    ToWindow("keydown", "s");
    ASSERT_TRUE(PumpUntil([] { return Held('S'); }));
    const Names names = Step();
    // Ascending codes: the generic Control (17), S (83), Left Control (162).
    EXPECT_EQ(names, (Names{"ANYDown", "CTRLDown", "ANYDown", "SDown", "ANYTriggered", "STriggered", "CtrlSTriggered",
                            "ANYDown", "LCONTROLDown"}));
    for (const KeyEvent& record : keys.records) {
        if (record.key == 'S') {
            EXPECT_TRUE(record.ctrl);
            EXPECT_FALSE(record.shift);
        }
    }
    ToWindow("keyup", "s");
    ToWindow("keyup", "ctrl");
    ASSERT_TRUE(PumpUntil([] { return !Held('S') && !Held(0xA2); }));
}

TEST_F(RealInput, MouseMovesAndClicksOnTheWindowReachListeners) {
    int32_t width = 0;
    int32_t height = 0;
    window_->GetClientSize(width, height);
    Xdotool("mousemove --window " + windowId_ + " 50 60");
    // Waits on the same two calls Step uses for its cursor, so the step is sure to see the new
    // position.
    ASSERT_TRUE(PumpUntil([] {
        int32_t x = 0;
        int32_t y = 0;
        window_->GetCursorScreenPosition(x, y);
        window_->ScreenToClient(x, y);
        return x == 50 && y == 60;
    }));
    std::vector<MouseMoveEvent> moves;
    int owner = 0;
    EventBus::Subscribe<MouseMoveEvent>(&owner, [&](const MouseMoveEvent* e) {
        moves.push_back(*e);
        return false;
    });
    Step();
    ASSERT_EQ(moves.size(), 1u);
    // Positions are measured from the window's centre with Y pointing up. At 320 by 200, the
    // client point (50, 60) becomes (-110, 40).
    EXPECT_EQ(moves[0].x, 50 - width / 2);
    EXPECT_EQ(moves[0].y, height / 2 - 60);
    // The handler refers to local variables, so it has to be removed before they go out of scope.
    EventBus::Unsubscribe(&owner);

    ToWindow("mousedown", "1");
    ASSERT_TRUE(PumpUntil([] { return Held(1); }));
    EXPECT_EQ(Step(), (Names{"LMouseDownEvent", "LMousePressedEvent"}));
    ToWindow("mouseup", "1");
    ASSERT_TRUE(PumpUntil([] { return !Held(1); }));
    EXPECT_EQ(Step(), Names{"LMouseReleasedEvent"});
    ToWindow("mousedown", "1");
    ASSERT_TRUE(PumpUntil([] { return Held(1); }));
    EXPECT_EQ(Step(), (Names{"LMouseDownEvent", "LMouseDoubleClickEvent"})) << "a second press within 0.5 s";
    ToWindow("mouseup", "1");
    ASSERT_TRUE(PumpUntil([] { return !Held(1); }));
    // Takes in the release, so the click below starts from a button at rest.
    Step();

    // A click that comes and goes between two polls still gives its three events, once.
    const int upsBefore = mouseUpMessages_;
    ToWindow("click", "1");
    // Held(1) may never be seen true for such a short click, so the wait is for one more button-up
    // message.
    ASSERT_TRUE(PumpUntil([upsBefore] { return mouseUpMessages_ > upsBefore; }));
    // Although it comes after a double click, this press is expected as a plain
    // LMousePressedEvent.
    EXPECT_EQ(Step(), (Names{"LMouseDownEvent", "LMousePressedEvent", "LMouseReleasedEvent"}));
    EXPECT_EQ(Step(), Names{});
}

TEST_F(RealInput, AButtonFollowsTheRealCursorAndMouseButton) {
    using namespace BK::Component;
    BKCS::World ui;
    RegisterAllComponents(ui);
    auto layout = ui.RegisterSystem<BK::System::UITransformSystem>();
    auto buttons = ui.RegisterSystem<BK::System::UIButtonSystem>();
    // One signature is built up in two stages: the layout system gets object and transform, then
    // image and button are added for the button system. Setting all four first would demand them
    // of the layout system too.
    Signature signature;
    signature.set(ui.GetComponentType<ObjectComponent>()).set(ui.GetComponentType<UITransformComponent>());
    ui.SetSystemSignature<BK::System::UITransformSystem>(signature);
    signature.set(ui.GetComponentType<UIImageComponent>()).set(ui.GetComponentType<UIButtonComponent>());
    ui.SetSystemSignature<BK::System::UIButtonSystem>(signature);
    // This shared_ptr points at the fixture's manager but owns nothing, so the button system will
    // not delete it. The manager is a fixture member and outlives the local world.
    buttons->inputManager = std::shared_ptr<const BK::Manager::InputManager>(std::shared_ptr<void>(), &manager);
    ui.InitSystems();

    // The window's 16:9 image: a 100 px image at the centre covers 9 px on each side.
    WindowsResizeEvent resize;
    window_->GetClientSize(resize.windowWidth, resize.windowHeight);
    // A width of 320 gives an image height of 320 * 9 / 16 = 180, less than the 200 of the window,
    // so image and window sizes are passed separately.
    resize.width = resize.windowWidth;
    resize.height = resize.windowWidth * 9 / 16;
    EventBus::Publish(resize);
    EventBus::Publish(ScenePlayEvent{});
    BK::Asset::Sprite idle("idle"), hover("hover"), clicked("clicked");
    for (BK::Asset::Sprite* sprite : {&idle, &hover, &clicked})
        sprite->width = sprite->height = 100;
    const Entity e = ui.CreateEntity();
    ui.AddComponent(e, ObjectComponent{});
    ui.AddComponent(e, UITransformComponent{});
    UIImageComponent image;
    image.sprite = &idle;
    ui.AddComponent(e, image);
    UIButtonComponent button;
    button.idleSprite = &idle;
    button.hoverSprite = &hover;
    button.clickedSprite = &clicked;
    ui.AddComponent(e, button);
    // The order matters: Step refreshes the cursor and mouse button, the layout then places the
    // image, and the button system compares the two last. The state is read after all three.
    auto stateAfterStep = [&] {
        Step();
        layout->Update(0.0f);
        buttons->Update(0.0f);
        return ui.GetComponent<UIButtonComponent>(e).state;
    };
    auto moveTo = [&](int32_t x, int32_t y) {
        Xdotool("mousemove --window " + windowId_ + " " + std::to_string(x) + " " + std::to_string(y));
        ASSERT_TRUE(PumpUntil([x, y] {
            int32_t cx = 0;
            int32_t cy = 0;
            window_->GetCursorScreenPosition(cx, cy);
            window_->ScreenToClient(cx, cy);
            return cx == x && cy == y;
        }));
    };

    const int32_t centreX = resize.windowWidth / 2;
    const int32_t centreY = resize.windowHeight / 2;
    // 30 px from the centre lies outside the 9 px the image covers, while 5 px in both directions
    // lies inside, so the state goes from 0 to 1 and the hover sprite appears.
    moveTo(centreX + 30, centreY);
    EXPECT_EQ(stateAfterStep(), 0);
    moveTo(centreX + 5, centreY - 5);
    EXPECT_EQ(stateAfterStep(), 1);
    EXPECT_EQ(ui.GetComponent<UIImageComponent>(e).sprite, &hover);
    ToWindow("mousedown", "1");
    ASSERT_TRUE(PumpUntil([] { return Held(1); }));
    EXPECT_EQ(stateAfterStep(), 2);
    EXPECT_EQ(ui.GetComponent<UIImageComponent>(e).sprite, &clicked);
    ToWindow("mouseup", "1");
    ASSERT_TRUE(PumpUntil([] { return !Held(1); }));
    // State 3 lasts for one step after the release. The cursor has not moved off the image, so the
    // next step returns to hover, 1, and not to 0.
    EXPECT_EQ(stateAfterStep(), 3);
    EXPECT_EQ(stateAfterStep(), 1);
    ui.ExitSystems();
}

}  // namespace
