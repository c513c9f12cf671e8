// Tests of the platform input state: the scancode table, held keys and buttons fed from SDL
// events, and a virtual SDL game controller seen as XInput-style state, keystrokes with
// auto-repeat and vibration. Depends on GoogleTest and SDL2.
#include <gtest/gtest.h>

#include "InputTestSupport.h"
#include "platform/Input.h"

namespace {

namespace Pad = Platform::Input;
using InputTest::Key;
using InputTest::MouseButton;

// Feeds synthetic SDL events into the platform layer and reads the result back through its query
// functions. Scancode lookups are checked as a plain table, while held keys, presses and the
// cursor are read after single events have been fed in. Controller changes take a longer path:
// they are set on a virtual pad, become visible once SDL is pumped, and are then read as state or
// as queued keystrokes. The platform state outlives a single test, so the key fixture releases
// everything around its tests and press counts are compared with a baseline taken first. Times are
// passed in as numbers where repeats matter, so no test has to sleep.
struct ScancodeCase {
    SDL_Scancode scancode;
    int32_t key;
    int32_t generic;
};

TEST(PlatformInput, ScancodesMapToVirtualKeys) {
    // The rows take the ends of the ranges because the two numberings differ. SDL places 0 after
    // 9, on the main row and on the keypad, while virtual keys begin with 0. A fixed offset from
    // SDL_SCANCODE_1 to 0x31 would give 0 the code 0x3A instead of 0x30. The last row is a
    // scancode without a virtual key, which must give 0 in both lookups.
    const ScancodeCase cases[] = {
        {SDL_SCANCODE_A, 0x41, 0},         {SDL_SCANCODE_I, 0x49, 0},         {SDL_SCANCODE_Z, 0x5A, 0},
        {SDL_SCANCODE_0, 0x30, 0},         {SDL_SCANCODE_1, 0x31, 0},         {SDL_SCANCODE_9, 0x39, 0},
        {SDL_SCANCODE_KP_0, 0x60, 0},      {SDL_SCANCODE_KP_9, 0x69, 0},      {SDL_SCANCODE_F1, 0x70, 0},
        {SDL_SCANCODE_F12, 0x7B, 0},       {SDL_SCANCODE_RETURN, 0x0D, 0},    {SDL_SCANCODE_KP_ENTER, 0x0D, 0},
        {SDL_SCANCODE_BACKSPACE, 0x08, 0}, {SDL_SCANCODE_TAB, 0x09, 0},       {SDL_SCANCODE_ESCAPE, 0x1B, 0},
        {SDL_SCANCODE_SPACE, 0x20, 0},     {SDL_SCANCODE_PAGEUP, 0x21, 0},    {SDL_SCANCODE_PAGEDOWN, 0x22, 0},
        {SDL_SCANCODE_DOWN, 0x28, 0},      {SDL_SCANCODE_DELETE, 0x2E, 0},    {SDL_SCANCODE_CAPSLOCK, 0x14, 0},
        {SDL_SCANCODE_PAUSE, 0x13, 0},     {SDL_SCANCODE_SEMICOLON, 0xBA, 0}, {SDL_SCANCODE_LSHIFT, 0xA0, 0x10},
        {SDL_SCANCODE_RSHIFT, 0xA1, 0x10}, {SDL_SCANCODE_LCTRL, 0xA2, 0x11},  {SDL_SCANCODE_RCTRL, 0xA3, 0x11},
        {SDL_SCANCODE_LALT, 0xA4, 0x12},   {SDL_SCANCODE_RALT, 0xA5, 0x12},   {SDL_SCANCODE_AC_BACK, 0, 0},
    };
    for (const ScancodeCase& c : cases) {
        EXPECT_EQ(Pad::VirtualKeyFromScancode(c.scancode), c.key) << SDL_GetScancodeName(c.scancode);
        // The generic code is 0 except for the side-specific modifiers: Left and Right Shift both
        // give 0x10 beside their own 0xA0 and 0xA1.
        EXPECT_EQ(Pad::GenericVirtualKeyFromScancode(c.scancode), c.generic) << SDL_GetScancodeName(c.scancode);
    }
}

class PlatformKeys : public ::testing::Test {
protected:
    // Held keys belong to the platform layer and not to this object, so a key left down by an
    // earlier test would still read as held here. Releasing on both sides also keeps these tests
    // from affecting those that follow.
    void SetUp() override { InputTest::ReleaseAll(); }
    void TearDown() override { InputTest::ReleaseAll(); }
};

TEST_F(PlatformKeys, SideModifiersHoldTheGenericCodeWhileEitherIsDown) {
    Key(SDL_SCANCODE_LSHIFT, true);
    Key(SDL_SCANCODE_RSHIFT, true);
    EXPECT_TRUE(Pad::IsKeyHeld(0xA0));
    EXPECT_TRUE(Pad::IsKeyHeld(0xA1));
    EXPECT_TRUE(Pad::IsKeyHeld(0x10));
    // Both Shifts feed 0x10, so releasing one must leave it held by the other. A simple flag
    // cleared on any Shift release would fail on the next two lines.
    Key(SDL_SCANCODE_LSHIFT, false);
    EXPECT_FALSE(Pad::IsKeyHeld(0xA0));
    EXPECT_TRUE(Pad::IsKeyHeld(0x10));
    Key(SDL_SCANCODE_RSHIFT, false);
    EXPECT_FALSE(Pad::IsKeyHeld(0x10));

    // Right Alt holds its own code and the generic Alt but brings no Control with it, so 0x11
    // stays up.
    Key(SDL_SCANCODE_RALT, true);
    EXPECT_TRUE(Pad::IsKeyHeld(0x12));
    EXPECT_TRUE(Pad::IsKeyHeld(0xA5));
    EXPECT_FALSE(Pad::IsKeyHeld(0x11));
}

TEST_F(PlatformKeys, KeysSharingACodeAndAutoRepeatCountOnce) {
    // Both scancodes map to 0x0D. The number of keys holding that code goes 1, 2, 1, 0 through
    // these four events, and the code stays held until it reaches 0.
    Key(SDL_SCANCODE_RETURN, true);
    Key(SDL_SCANCODE_KP_ENTER, true);
    Key(SDL_SCANCODE_RETURN, false);
    EXPECT_TRUE(Pad::IsKeyHeld(0x0D)) << "keypad Enter still holds Return's code";
    Key(SDL_SCANCODE_KP_ENTER, false);
    EXPECT_FALSE(Pad::IsKeyHeld(0x0D));

    // Repeated downs must not add holders: counting all three would leave two after the single
    // release and the key would stick. The extra release further down must likewise find nothing
    // to take away.
    Key(SDL_SCANCODE_A, true);
    Key(SDL_SCANCODE_A, true, true);
    Key(SDL_SCANCODE_A, true, true);
    Key(SDL_SCANCODE_A, false);
    EXPECT_FALSE(Pad::IsKeyHeld(0x41)) << "one release ends a key however often it repeated";
    Key(SDL_SCANCODE_A, false);  // a second release (SDL's keyboard reset) changes nothing
    EXPECT_FALSE(Pad::IsKeyHeld(0x41));
}

TEST_F(PlatformKeys, MouseButtonsHoldTheirVirtualKeys) {
    // SDL numbers the buttons left 1, middle 2, right 3, X1 4, X2 5, while the virtual keys swap
    // middle and right and skip code 3. Passing the SDL number straight through would be correct
    // for the left button alone.
    const struct {
        uint8_t button;
        int32_t key;
    } cases[] = {
        {SDL_BUTTON_LEFT, 1}, {SDL_BUTTON_RIGHT, 2}, {SDL_BUTTON_MIDDLE, 4}, {SDL_BUTTON_X1, 5}, {SDL_BUTTON_X2, 6}};
    for (const auto& c : cases) {
        MouseButton(c.button, true);
        EXPECT_TRUE(Pad::IsKeyHeld(c.key)) << int(c.button);
        MouseButton(c.button, false);
        EXPECT_FALSE(Pad::IsKeyHeld(c.key)) << int(c.button);
    }
    // Codes that name no held key must read as up and not reach outside the table: 0 is the result
    // for unmapped scancodes, -1 and 256 lie just outside 0 to 255, and 0x5800 is the code the
    // pad's A button has in keystrokes.
    EXPECT_FALSE(Pad::IsKeyHeld(0));
    EXPECT_FALSE(Pad::IsKeyHeld(-1));
    EXPECT_FALSE(Pad::IsKeyHeld(256));
    EXPECT_FALSE(Pad::IsKeyHeld(0x5800));
}

TEST_F(PlatformKeys, PressesAreLoggedWithTheirTimeAndTheModifiersHeldBeforeThem) {
    // Collects a key's presses from a running number up to the current count. The numbers go on
    // growing over the life of the process and are not positions in the kept log. A failed read is
    // reported with EXPECT because the ASSERT macros cannot be used in a function that returns a
    // value.
    auto pressesOf = [](int32_t key, uint32_t since) {
        std::vector<Pad::Press> presses;
        for (uint32_t i = since; i != Pad::PressCount(key); ++i) {
            Pad::Press press;
            EXPECT_TRUE(Pad::GetPress(key, i, press)) << i;
            presses.push_back(press);
        }
        return presses;
    };
    // Earlier tests may have pressed A already, so what follows is counted from here and not from
    // 0.
    const uint32_t a = Pad::PressCount('A');
    Key(SDL_SCANCODE_A, true, false, 100);
    Key(SDL_SCANCODE_A, true, true, 130);  // auto-repeat is no press
    Key(SDL_SCANCODE_A, false, false, 160);
    Key(SDL_SCANCODE_LCTRL, true, false, 200);
    Key(SDL_SCANCODE_LSHIFT, true, false, 210);
    Key(SDL_SCANCODE_A, true, false, 220);
    // The downs at 100 and 220 are the two presses; the repeat at 130 and the release at 160 add
    // none. Control and Shift went down at 200 and 210, so just the second press carries them.
    std::vector<Pad::Press> presses = pressesOf('A', a);
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].timeMs, 100u);
    EXPECT_FALSE(presses[0].ctrl || presses[0].shift || presses[0].alt);
    EXPECT_EQ(presses[1].timeMs, 220u);
    EXPECT_TRUE(presses[1].ctrl && presses[1].shift);
    EXPECT_FALSE(presses[1].alt);
    Pad::Press press;
    // Numbers start at 0, so the count itself is one past the newest press and cannot be read yet.
    EXPECT_FALSE(Pad::GetPress('A', Pad::PressCount('A'), press)) << "not yet seen";
    // A modifier's own press is made before it holds: Left Control saw no Control.
    ASSERT_FALSE(pressesOf(0xA2, Pad::PressCount(0xA2) - 1).empty());
    EXPECT_FALSE(pressesOf(0xA2, Pad::PressCount(0xA2) - 1)[0].ctrl);
    InputTest::ReleaseAll();

    // Keys sharing a code press it once; the generic modifier is pressed with its side key.
    const uint32_t enter = Pad::PressCount(0x0D), control = Pad::PressCount(0x11);
    // Enter goes down while Return still holds 0x0D, so the code does not change from up to down
    // and no second press is logged. Right Control starts both its own code and 0x11.
    Key(SDL_SCANCODE_RETURN, true);
    Key(SDL_SCANCODE_KP_ENTER, true);
    Key(SDL_SCANCODE_RCTRL, true);
    EXPECT_EQ(Pad::PressCount(0x0D) - enter, 1u);
    EXPECT_EQ(Pad::PressCount(0x11) - control, 1u);
    InputTest::ReleaseAll();

    // Mouse buttons, and only the latest presses are kept.
    const uint32_t left = Pad::PressCount(1);
    // The clicks get the numbers left to left + KeptPresses + 1. As just the last KeptPresses
    // remain, left + 1 has been dropped and left + 2 is the oldest still readable; it was the
    // click made with i = 2, hence the time 1002. The repeated down must not count, or the total
    // would be twice as large.
    for (uint32_t i = 0; i < Pad::KeptPresses + 2; ++i) {
        MouseButton(SDL_BUTTON_LEFT, true, 1000 + i);
        MouseButton(SDL_BUTTON_LEFT, true, 1000 + i);  // a second down without an up
        MouseButton(SDL_BUTTON_LEFT, false, 1000 + i);
    }
    EXPECT_EQ(Pad::PressCount(1) - left, Pad::KeptPresses + 2);
    EXPECT_FALSE(Pad::GetPress(1, left + 1, press)) << "no longer kept";
    ASSERT_TRUE(Pad::GetPress(1, left + 2, press));
    EXPECT_EQ(press.timeMs, 1002u);
    // Codes just outside the table have a count of 0 and no press to read, instead of touching a
    // neighbour's log.
    for (const int32_t code : {-1, 256}) {
        EXPECT_EQ(Pad::PressCount(code), 0u);
        EXPECT_FALSE(Pad::GetPress(code, 0, press));
    }
}

TEST_F(PlatformKeys, TheCursorFollowsMouseEvents) {
    // The event is zeroed first, so it names no window, and its coordinates are expected back
    // unchanged as the screen position.
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    motion.motion.x = 123;
    motion.motion.y = 45;
    InputTest::Feed(motion);
    int32_t x = 0;
    int32_t y = 0;
    Pad::GetCursorScreenPosition(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
}

// Gamepad slot 0 is a virtual SDL game controller.
class PlatformGamepad : public ::testing::Test {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on slot 0 being
    // connected.
    void SetUp() override { ASSERT_TRUE(pad.Attach()) << SDL_GetError(); }

    // Pumps before reading, because a value set on the virtual pad reaches the platform state
    // through SDL's events. A test that sets several inputs and then calls this sees them
    // together.
    Pad::GamepadState State() {
        InputTest::PumpSdl();
        Pad::GamepadState state;
        EXPECT_EQ(Pad::GetState(0, state), Pad::ResultSuccess);
        return state;
    }

    InputTest::VirtualPad pad;
};

TEST_F(PlatformGamepad, PresentsSticksTriggersAndButtonsAsXInputState) {
    Pad::GamepadState rest = State();
    EXPECT_EQ(rest.buttons, 0);
    EXPECT_EQ(rest.leftTrigger, 0);
    EXPECT_EQ(rest.rightTrigger, 0);
    EXPECT_EQ(rest.thumbLX, 0);
    EXPECT_EQ(rest.thumbLY, 0);

    // SDL's Y axis grows downwards and XInput's upwards, so Y changes sign and X does not.
    // Negating -32768 gives 32768, which does not fit in 16 bits, so full up must be limited to
    // 32767; full down becomes -32767. Triggers shrink from 0..32767 to 0..255.
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 12000);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, -32768);  // pushed fully up
    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, -20000);
    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTY, 32767);  // fully down
    pad.SetAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_JOYSTICK_AXIS_MAX);
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, true);
    pad.SetButton(SDL_CONTROLLER_BUTTON_RIGHTSTICK, true);
    const Pad::GamepadState moved = State();
    EXPECT_EQ(moved.thumbLX, 12000);
    EXPECT_EQ(moved.thumbLY, 32767);
    EXPECT_EQ(moved.thumbRX, -20000);
    EXPECT_EQ(moved.thumbRY, -32767);
    EXPECT_EQ(moved.leftTrigger, 255);
    EXPECT_EQ(moved.rightTrigger, 0);
    EXPECT_EQ(moved.buttons, Pad::ButtonA | Pad::ButtonLeftShoulder | Pad::ButtonDpadRight | Pad::ButtonRightThumb);
    // Just a difference is required: how many steps the packet number takes depends on how the
    // changes arrive as events.
    EXPECT_NE(moved.packetNumber, rest.packetNumber);
}

TEST_F(PlatformGamepad, ButtonsQueueKeystrokesInOrder) {
    // The codes follow neither SDL's button order nor one unbroken run: the right shoulder comes
    // before the left, and the D-pad starts at 0x5810. The loops below use this one table for
    // pressing and for checking.
    const struct {
        SDL_GameControllerButton button;
        uint16_t code;
    } buttons[] = {
        {SDL_CONTROLLER_BUTTON_A, 0x5800},
        {SDL_CONTROLLER_BUTTON_B, 0x5801},
        {SDL_CONTROLLER_BUTTON_X, 0x5802},
        {SDL_CONTROLLER_BUTTON_Y, 0x5803},
        {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 0x5804},
        {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 0x5805},
        {SDL_CONTROLLER_BUTTON_DPAD_UP, 0x5810},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, 0x5811},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 0x5812},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 0x5813},
        {SDL_CONTROLLER_BUTTON_START, 0x5814},
        {SDL_CONTROLLER_BUTTON_BACK, 0x5815},
        {SDL_CONTROLLER_BUTTON_LEFTSTICK, 0x5816},
        {SDL_CONTROLLER_BUTTON_RIGHTSTICK, 0x5817},
    };
    // Pumping after each change matters because SDL compares the virtual pad's state at an update.
    // A press and release set between two updates would cancel out and yield no event.
    for (const auto& b : buttons) {
        pad.SetButton(b.button, true);
        InputTest::PumpSdl();
        pad.SetButton(b.button, false);
        InputTest::PumpSdl();
    }
    pad.SetButton(SDL_CONTROLLER_BUTTON_GUIDE, true);  // no XInput button
    InputTest::PumpSdl();
    pad.SetButton(SDL_CONTROLLER_BUTTON_GUIDE, false);
    InputTest::PumpSdl();

    const uint32_t now = SDL_GetTicks();
    Pad::Keystroke keystroke;
    for (const auto& b : buttons) {
        ASSERT_EQ(Pad::GetKeystrokeAt(0, now, keystroke), Pad::ResultSuccess);
        EXPECT_EQ(keystroke.virtualKey, b.code);
        EXPECT_EQ(keystroke.flags, Pad::KeystrokeKeyDown);
        EXPECT_EQ(keystroke.userIndex, 0);
        ASSERT_EQ(Pad::GetKeystrokeAt(0, now, keystroke), Pad::ResultSuccess);
        EXPECT_EQ(keystroke.virtualKey, b.code);
        EXPECT_EQ(keystroke.flags, Pad::KeystrokeKeyUp);
    }
    // An empty queue after the 28 expected keystrokes also shows that the Guide button added none.
    EXPECT_EQ(Pad::GetKeystrokeAt(0, now, keystroke), Pad::ResultEmpty);
}

TEST_F(PlatformGamepad, AHeldButtonRepeatsAfterTheDelayAtTheInterval) {
    // The exact press time is unknown but lies between before and after. A repeat cannot be due at
    // before + delay - 1 and must be due at after + delay, so the checks hold however long the
    // pump takes within that bracket.
    const uint32_t before = SDL_GetTicks();
    pad.SetButton(SDL_CONTROLLER_BUTTON_X, true);
    InputTest::PumpSdl();
    const uint32_t after = SDL_GetTicks();  // the press happened between the two readings

    Pad::Keystroke keystroke;
    ASSERT_EQ(Pad::GetKeystrokeAt(0, after, keystroke), Pad::ResultSuccess);
    EXPECT_EQ(keystroke.flags, Pad::KeystrokeKeyDown);
    EXPECT_EQ(Pad::GetKeystrokeAt(0, before + Pad::KeystrokeRepeatDelayMs - 1, keystroke), Pad::ResultEmpty);
    ASSERT_EQ(Pad::GetKeystrokeAt(0, after + Pad::KeystrokeRepeatDelayMs, keystroke), Pad::ResultSuccess);
    EXPECT_EQ(keystroke.virtualKey, 0x5802);
    EXPECT_EQ(keystroke.flags, Pad::KeystrokeKeyDown | Pad::KeystrokeRepeat);
    EXPECT_EQ(Pad::GetKeystrokeAt(0, after + Pad::KeystrokeRepeatDelayMs, keystroke), Pad::ResultEmpty);

    // The same bracket for the second repeat. It holds whether the interval runs from the time the
    // first repeat was due or from the time it was read.
    const uint32_t second = Pad::KeystrokeRepeatDelayMs + Pad::KeystrokeRepeatIntervalMs;
    EXPECT_EQ(Pad::GetKeystrokeAt(0, before + second - 1, keystroke), Pad::ResultEmpty);
    ASSERT_EQ(Pad::GetKeystrokeAt(0, after + second, keystroke), Pad::ResultSuccess);
    EXPECT_EQ(keystroke.flags, Pad::KeystrokeKeyDown | Pad::KeystrokeRepeat);

    // Repeats nobody read are not made up for: a long gap yields one.
    ASSERT_EQ(Pad::GetKeystrokeAt(0, after + 5000, keystroke), Pad::ResultSuccess);
    EXPECT_EQ(Pad::GetKeystrokeAt(0, after + 5000, keystroke), Pad::ResultEmpty);

    pad.SetButton(SDL_CONTROLLER_BUTTON_X, false);
    InputTest::PumpSdl();
    ASSERT_EQ(Pad::GetKeystrokeAt(0, after + 5001, keystroke), Pad::ResultSuccess);
    EXPECT_EQ(keystroke.flags, Pad::KeystrokeKeyUp);
    EXPECT_EQ(Pad::GetKeystrokeAt(0, after + 20000, keystroke), Pad::ResultEmpty) << "a released button stops";
}

TEST_F(PlatformGamepad, AFullQueueDropsItsOldestKeystrokes) {
    InputTest::PumpSdl();
    const uint32_t now = SDL_GetTicks();
    const int presses = 40;  // 80 keystrokes
    for (int i = 0; i < presses; ++i) {
        // The last press uses B, so the newest entries can be told from the rest. Events are fed
        // directly with a fixed time, and reading at that same time lets no auto-repeat add
        // keystrokes.
        pad.FeedControllerButton(i + 1 == presses ? SDL_CONTROLLER_BUTTON_B : SDL_CONTROLLER_BUTTON_A, true, now);
        pad.FeedControllerButton(i + 1 == presses ? SDL_CONTROLLER_BUTTON_B : SDL_CONTROLLER_BUTTON_A, false, now);
    }
    std::vector<Pad::Keystroke> read;
    Pad::Keystroke keystroke;
    while (Pad::GetKeystrokeAt(0, now, keystroke) == Pad::ResultSuccess) {
        read.push_back(keystroke);
    }
    ASSERT_EQ(read.size(), Pad::KeystrokeQueueLength);
    // If a full queue refused new keystrokes instead of dropping old ones, the last one read would
    // be an A.
    EXPECT_EQ(read.back().virtualKey, 0x5801);
    EXPECT_EQ(read.back().flags, Pad::KeystrokeKeyUp);
}

TEST_F(PlatformGamepad, VibrationReachesThePadUntilChanged) {
    Pad::Vibration vibration;
    // Two different speeds reveal swapped motors: left must arrive as the low-frequency value and
    // right as the high one. Both pass unscaled, up to the 16-bit maximum.
    vibration.leftMotorSpeed = 4464;
    vibration.rightMotorSpeed = 65535;
    EXPECT_EQ(Pad::SetState(0, vibration), Pad::ResultSuccess);
    ASSERT_FALSE(pad.rumbles.empty());
    EXPECT_EQ(pad.rumbles.back().low, 4464);
    EXPECT_EQ(pad.rumbles.back().high, 65535);

    EXPECT_EQ(Pad::SetState(0, Pad::Vibration{}), Pad::ResultSuccess);
    EXPECT_EQ(pad.rumbles.back().low, 0);
    EXPECT_EQ(pad.rumbles.back().high, 0);
}

TEST_F(PlatformGamepad, ADetachedPadIsNotConnected) {
    // Leaves a keystroke unread before detaching, so that the later read proves the missing pad
    // takes precedence over the queue.
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    InputTest::PumpSdl();
    pad.Detach();
    Pad::GamepadState state;
    // A nonzero value put in beforehand makes the clearing visible, since the failed call must
    // overwrite it.
    state.buttons = 7;
    EXPECT_EQ(Pad::GetState(0, state), Pad::ResultNotConnected);
    EXPECT_EQ(state.buttons, 0) << "the state is cleared";
    Pad::Keystroke keystroke;
    EXPECT_EQ(Pad::GetKeystroke(0, keystroke), Pad::ResultNotConnected) << "queued keystrokes go with the pad";
    EXPECT_EQ(Pad::SetState(0, Pad::Vibration{}), Pad::ResultNotConnected);
    // Valid slots end at MaxGamepads - 1, so this is the first index out of range; it is answered
    // like an empty slot.
    EXPECT_EQ(Pad::GetState(Pad::MaxGamepads, state), Pad::ResultNotConnected);
}

}  // namespace
