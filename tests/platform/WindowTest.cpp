// Tests of the platform window on a real X display (Xvfb) with Mesa GL: creation and context,
// drawing read back from the back buffer, mode switches, cursor, event mapping, close requests,
// and the calls that must be harmless without a window. Depends on GoogleTest, SDL2 and libepoxy.
#include "platform/Window.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <pthread.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "PrivateXServer.h"

// True when another X client holds an active grab of the pointer (PointerGrab.cpp).
bool PointerHeldElsewhere();

namespace {

using Platform::WindowEvent;
using Platform::WindowEventType;

// Runs a real window through its public calls and checks the result against SDL, OpenGL and the X
// server. The suite shares one window, opened once, and SetUp makes its context current and drains
// old events before each test. Pump flattens the handler's events into Seen records, so a test
// acts, pumps, then compares lists. Changes that pass through the X server are polled for with a
// time limit. The window's size carries over between tests, so tests that depend on it set or read
// it first. The last tests use no shared window: one never created, one whose video start fails,
// and the thread naming helper.
struct Seen {
    WindowEventType type;
    int32_t a;
    int32_t b;
    uint32_t nativeType;
};

// Delivers what is pending once and returns it in delivery order, so tests can check the events
// after the handler has finished.
std::vector<Seen> Pump(Platform::Window& window) {
    std::vector<Seen> seen;
    window.PumpEvents([&](const WindowEvent& event) {
        EXPECT_NE(event.native, nullptr);
        // The expectation above does not stop the test, so a null native pointer is recorded as
        // type 0 instead of being dereferenced.
        const uint32_t nativeType = event.native ? static_cast<const SDL_Event*>(event.native)->type : 0;
        seen.push_back({event.type, event.a, event.b, nativeType});
    });
    return seen;
}

// Pumps until the client size is as expected (X may apply a change a little later), collecting events.
std::vector<Seen> PumpUntilClientSize(Platform::Window& window, int32_t width, int32_t height) {
    std::vector<Seen> seen;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    // Pumps before looking at the size, so events are collected at least once even when the size
    // already fits. After two seconds it gives up without failing; checking the size is left to
    // the caller.
    for (;;) {
        std::vector<Seen> more = Pump(window);
        seen.insert(seen.end(), more.begin(), more.end());
        int32_t w = 0;
        int32_t h = 0;
        window.GetClientSize(w, h);
        if ((w == width && h == height) || std::chrono::steady_clock::now() > deadline) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Let the server's own notifications of the change arrive as well.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // This last pump matters to the tests that count resizes: a late duplicate notification lands
    // in the returned list instead of leaking into the next check.
    std::vector<Seen> more = Pump(window);
    seen.insert(seen.end(), more.begin(), more.end());
    return seen;
}

// Keeps only the resizes, in order, so that a test can demand exactly one per change whatever else
// the server sent.
std::vector<Seen> Resizes(const std::vector<Seen>& seen) {
    std::vector<Seen> resizes;
    for (const Seen& event : seen) {
        if (event.type == WindowEventType::Resize) {
            resizes.push_back(event);
        }
    }
    return resizes;
}

// Four bytes in the order that GL_RGBA with GL_UNSIGNED_BYTE writes them, since glReadPixels
// stores straight into this struct.
struct Rgba {
    uint8_t r, g, b, a;
};

// Needs a current context. The pixel is read before any swap, because a swap leaves the back
// buffer's contents undefined. Coordinates are OpenGL's, with y counted from the bottom. The
// result starts zeroed, so a read that writes nothing yields 0, 0, 0, 0.
Rgba ClearAndRead(float r, float g, float b, int32_t x, int32_t y) {
    glClearColor(r, g, b, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    Rgba pixel{};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, &pixel);
    return pixel;
}

// One window for the whole suite: a test process connects to the X server once.
class WindowTest : public ::testing::Test {
protected:
    // Each test process gets an X server of its own: the cursor tests must not see the pointer
    // moved by the engines and tools that other tests run on the shared display meanwhile.
    static void SetUpTestSuite() {
        // Without a display the pointers stay null and created_ stays false. SetUp then skips each
        // test before it touches them, and the deletes in TearDownTestSuite do nothing.
        if (!std::getenv("DISPLAY")) {
            return;
        }
        // The server comes first so that the window has it to connect to.
        server_ = new TestSupport::PrivateXServer();
        window_ = new Platform::Window();
        // The result is kept instead of asserted here, so that SetUp can fail each test with the
        // window's own error text.
        created_ = window_->Create("BraskEngine Test", 320, 200);
    }

    static void TearDownTestSuite() {
        // The window goes before the server, while its X connection still has something at the
        // other end.
        delete window_;
        window_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY")) {
            GTEST_SKIP() << "no X display";
        }
        ASSERT_TRUE(created_) << window_->LastError();
        // Creating another window's context makes that one current, as the second-window test
        // does, so the shared one is selected again before each test.
        ASSERT_EQ(SDL_GL_MakeCurrent(Native(), window_->NativeContext()), 0) << SDL_GetError();
        // Throws away events left by earlier tests; otherwise a late resize or close could be
        // counted in this one.
        Pump(*window_);
    }

    // Dereferences window_, so it may be used only after the display check in SetUp has passed.
    static SDL_Window* Native() { return static_cast<SDL_Window*>(window_->NativeWindow()); }

    // State shared by the whole suite. Plain pointers let TearDownTestSuite end the window and the
    // server at a set time and in a set order.
    static TestSupport::PrivateXServer* server_;
    static Platform::Window* window_;
    static bool created_;
};

TestSupport::PrivateXServer* WindowTest::server_ = nullptr;
Platform::Window* WindowTest::window_ = nullptr;
bool WindowTest::created_ = false;

TEST_F(WindowTest, CreatesTitledWindowWithCompatibilityContext) {
    EXPECT_TRUE(window_->IsOpen());
    EXPECT_TRUE(window_->LastError().empty()) << window_->LastError();
    EXPECT_STREQ(SDL_GetWindowTitle(Native()), "BraskEngine Test");
    EXPECT_EQ(SDL_GL_GetCurrentContext(), window_->NativeContext());

    int32_t width = 0;
    int32_t height = 0;
    // The size expected is the one given to Create, so this test has to run before another leaves
    // the window at a different size.
    window_->GetClientSize(width, height);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 200);

    GLint major = 0;
    GLint minor = 0;
    GLint profile = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    glGetIntegerv(GL_CONTEXT_PROFILE_MASK, &profile);
    // Folds the version into one number: 3.3 gives 33 and passes, 3.2 gives 32 and fails, 4.5
    // gives 45 and passes.
    EXPECT_GE(major * 10 + minor, 33);
    EXPECT_TRUE(profile & GL_CONTEXT_COMPATIBILITY_PROFILE_BIT) << "profile mask " << profile;

    int doubleBuffer = 0;
    int depth = 0;
    int stencil = 0;
    SDL_GL_GetAttribute(SDL_GL_DOUBLEBUFFER, &doubleBuffer);
    SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &depth);
    SDL_GL_GetAttribute(SDL_GL_STENCIL_SIZE, &stencil);
    EXPECT_EQ(doubleBuffer, 1);
    // Depth and stencil are lower bounds, because a driver may grant more bits than were asked
    // for.
    EXPECT_GE(depth, 24);
    EXPECT_GE(stencil, 8);
}

TEST_F(WindowTest, ClearColourReadsBackFromBackBufferAndSwaps) {
    window_->SetWindowed(320, 200);
    PumpUntilClientSize(*window_, 320, 200);
    glViewport(0, 0, 320, 200);
    // Each channel is a whole number of 255ths, so with 8 bits per channel it reads back exactly:
    // 51 / 255 is 0.2, which is stored as 51.
    const Rgba pixel = ClearAndRead(51 / 255.0f, 102 / 255.0f, 204 / 255.0f, 160, 100);
    EXPECT_EQ(pixel.r, 51);
    EXPECT_EQ(pixel.g, 102);
    EXPECT_EQ(pixel.b, 204);
    window_->SwapBuffers();
    // OpenGL keeps an error flag until it is read, so this also catches errors raised by the
    // drawing calls before the swap.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(WindowTest, SwitchesBetweenCentredWindowAndFullScreen) {
    window_->SetWindowed(400, 300);
    PumpUntilClientSize(*window_, 400, 300);

    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    window_->GetScreenSize(screenWidth, screenHeight);
    // The screen must be larger than the window, or full screen would be no change of size and the
    // centring sums below would prove nothing.
    ASSERT_GT(screenWidth, 400);
    ASSERT_GT(screenHeight, 300);

    window_->SetFullscreen();
    const std::vector<Seen> toFullscreen = Resizes(PumpUntilClientSize(*window_, screenWidth, screenHeight));
    int32_t width = 0;
    int32_t height = 0;
    window_->GetClientSize(width, height);
    EXPECT_EQ(width, screenWidth);
    EXPECT_EQ(height, screenHeight);
    // Full screen here means a borderless window at the origin that covers the screen, so the
    // flag, the position and the size are each checked.
    EXPECT_TRUE(SDL_GetWindowFlags(Native()) & SDL_WINDOW_BORDERLESS);
    int x = -1;
    int y = -1;
    SDL_GetWindowPosition(Native(), &x, &y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    ASSERT_EQ(toFullscreen.size(), 1u) << "one Resize per change";
    EXPECT_EQ(toFullscreen[0].a, screenWidth);
    EXPECT_EQ(toFullscreen[0].b, screenHeight);
    // The drawable itself grew: after one frame (Mesa picks up a new size at the swap) the far corner is drawn to.
    window_->SwapBuffers();
    glViewport(0, 0, screenWidth, screenHeight);
    // Reads close to the top right corner, as OpenGL counts y upwards. On a 1280 x 1024 screen
    // that is pixel (1278, 1022), well outside the old 400 x 300 drawable, so red there shows that
    // the buffer really grew.
    const Rgba corner = ClearAndRead(1.0f, 0.0f, 0.0f, screenWidth - 2, screenHeight - 2);
    EXPECT_EQ(corner.r, 255);
    EXPECT_EQ(corner.g, 0);
    EXPECT_EQ(corner.b, 0);

    window_->SetWindowed(400, 300);
    const std::vector<Seen> toWindowed = Resizes(PumpUntilClientSize(*window_, 400, 300));
    window_->GetClientSize(width, height);
    EXPECT_EQ(width, 400);
    EXPECT_EQ(height, 300);
    EXPECT_FALSE(SDL_GetWindowFlags(Native()) & SDL_WINDOW_BORDERLESS);
    SDL_GetWindowPosition(Native(), &x, &y);
    // The client area is centred with integer halves: on a 1280 x 1024 screen the window goes to x
    // = (1280 - 400) / 2 = 440 and y = (1024 - 300) / 2 = 362.
    EXPECT_EQ(x, (screenWidth - 400) / 2);
    EXPECT_EQ(y, (screenHeight - 300) / 2);
    ASSERT_EQ(toWindowed.size(), 1u) << "one Resize per change";
    EXPECT_EQ(toWindowed[0].a, 400);
    EXPECT_EQ(toWindowed[0].b, 300);
}

TEST_F(WindowTest, CursorPositionMapsToClientCoordinates) {
    window_->SetWindowed(320, 200);
    PumpUntilClientSize(*window_, 320, 200);
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(Native(), &wx, &wy);

    // The conversion works in place by taking off the window's position: with the window at (480,
    // 412), the point (497, 435) becomes (17, 23).
    int32_t x = wx + 17;
    int32_t y = wy + 23;
    window_->ScreenToClient(x, y);
    EXPECT_EQ(x, 17);
    EXPECT_EQ(y, 23);

    // The motion comes back through the X server; under load it can take a few pumps. An engine
    // that another test runs meanwhile may hold the pointer confined to its window: the warp is
    // repeated until it lands, and while another client holds the pointer the test cannot tell.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int attempt = 0; std::chrono::steady_clock::now() < deadline; ++attempt) {
        // Warps on attempts 0, 20, 40 and so on. With 5 ms between attempts that is about every
        // 100 ms, which leaves each warp time to come back as motion before the next one.
        if (attempt % 20 == 0)
            SDL_WarpMouseGlobal(wx + 40, wy + 30);
        Pump(*window_);
        window_->GetCursorScreenPosition(x, y);
        if (x == wx + 40 && y == wy + 30)
            break;
        SDL_Delay(5);
    }
    // Asked only after the position failed to arrive, so a foreign grab cannot hide a success. If
    // nobody holds the pointer, the checks below fail as they should.
    if ((x != wx + 40 || y != wy + 30) && PointerHeldElsewhere())
        GTEST_SKIP() << "another client holds the X pointer";
    EXPECT_EQ(x, wx + 40);
    EXPECT_EQ(y, wy + 30);
    window_->ScreenToClient(x, y);
    EXPECT_EQ(x, 40);
    EXPECT_EQ(y, 30);
}

TEST_F(WindowTest, AWarpedCursorShowsInTheInputStateAtOnce) {
    window_->SetWindowed(320, 200);
    PumpUntilClientSize(*window_, 320, 200);
    int wx = 0;
    int wy = 0;
    SDL_GetWindowPosition(Native(), &wx, &wy);

    struct Case {
        int32_t clientX, clientY;
    };
    for (const Case c : {Case{10, 12}, Case{250, 170}, Case{0, 0}}) {
        int32_t x = c.clientX;
        int32_t y = c.clientY;
        // Each case makes a round trip from client to screen, to the cursor, and back. With the
        // window at (480, 412), client (10, 12) becomes screen (490, 424) and must return as (10,
        // 12).
        window_->ClientToScreen(x, y);
        EXPECT_EQ(x, wx + c.clientX);
        EXPECT_EQ(y, wy + c.clientY);
        window_->SetCursorScreenPosition(x, y);
        // No event pumped in between: the state itself knows the move.
        int32_t readX = -1;
        int32_t readY = -1;
        window_->GetCursorScreenPosition(readX, readY);
        EXPECT_EQ(readX, x) << c.clientX << ", " << c.clientY;
        EXPECT_EQ(readY, y) << c.clientX << ", " << c.clientY;
        window_->ScreenToClient(readX, readY);
        EXPECT_EQ(readX, c.clientX);
        EXPECT_EQ(readY, c.clientY);
    }
    // Points off the displays stop at their edge, as the pointer does; the conversion saturates.
    SDL_Rect screen;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &screen), 0) << SDL_GetError();
    // Both points lie far to the right of and above the display, so the cursor must end in its top
    // right corner.
    for (const Case c :
         {Case{1000000, -1000000}, Case{std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()}}) {
        int32_t x = c.clientX;
        int32_t y = c.clientY;
        window_->ClientToScreen(x, y);
        // Adding wx to the largest int32 would overflow, so x is held at the maximum. The smallest
        // int32 plus a wy of zero or more stays in range: with wy = 412, y is -2147483648 + 412 =
        // -2147483236.
        if (c.clientX == std::numeric_limits<int32_t>::max()) {
            EXPECT_EQ(x, std::numeric_limits<int32_t>::max());
            EXPECT_EQ(y, std::numeric_limits<int32_t>::min() + wy);
        }
        window_->SetCursorScreenPosition(x, y);
        window_->GetCursorScreenPosition(x, y);
        // The last column is one less than the width from the left edge: a display 1280 wide
        // starting at 0 stops the cursor at 1279.
        EXPECT_EQ(x, screen.x + screen.w - 1) << c.clientX;
        EXPECT_EQ(y, screen.y) << c.clientY;
    }

    // The pointer itself moved, and the motion it reports back agrees with the state. Tests of
    // other folders may move the shared pointer meanwhile, so the warp is repeated now and then.
    window_->SetCursorScreenPosition(wx, wy);
    int32_t x = 0;
    int32_t y = 0;
    int gx = -1;
    int gy = -1;
    for (int attempt = 0; attempt < 200; ++attempt) {
        // The warp is repeated on attempts 49, 99, 149 and 199, so a pointer moved by someone else
        // is brought back without resending on every pass.
        if (attempt % 50 == 49)
            window_->SetCursorScreenPosition(wx, wy);
        Pump(*window_);
        // SDL asks the platform for the real pointer here, while the window reports its own input
        // state. The loop ends only when both are at the window's origin.
        SDL_GetGlobalMouseState(&gx, &gy);
        window_->GetCursorScreenPosition(x, y);
        if (gx == wx && gy == wy && x == wx && y == wy)
            break;
        SDL_Delay(5);
    }
    EXPECT_EQ(gx, wx);
    EXPECT_EQ(gy, wy);
    EXPECT_EQ(x, wx);
    EXPECT_EQ(y, wy);
}

TEST_F(WindowTest, ConfinesAndHidesTheCursor) {
    window_->ClipCursor(true);
    EXPECT_TRUE(SDL_GetWindowFlags(Native()) & SDL_WINDOW_MOUSE_GRABBED);
    // The grab is released and the cursor shown again below, since later tests use the same
    // window.
    window_->ClipCursor(false);
    EXPECT_FALSE(SDL_GetWindowFlags(Native()) & SDL_WINDOW_MOUSE_GRABBED);

    window_->ShowCursor(false);
    // SDL_QUERY returns the current visibility without changing it.
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
    window_->ShowCursor(true);
    EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowTest, SwapIntervalRequestIsSafeWhetherOrNotItIsHonoured) {
    // Xvfb refuses it; only the call's safety matters here.
    window_->SetSwapInterval(1);
    window_->SetSwapInterval(0);
    window_->SwapBuffers();
    EXPECT_TRUE(window_->IsOpen());
}

TEST_F(WindowTest, MapsSdlEventsToWindowMessages) {
    const Uint32 id = SDL_GetWindowID(Native());
    int32_t width = 0;
    int32_t height = 0;
    // The real size is read first because whether a size event counts as a Resize depends on the
    // size already known.
    window_->GetClientSize(width, height);

    std::vector<SDL_Event> pushed;
    auto windowEvent = [&](Uint8 kind, Sint32 data1 = 0, Sint32 data2 = 0) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.windowID = id;
        e.window.event = kind;
        e.window.data1 = data1;
        e.window.data2 = data2;
        pushed.push_back(e);
    };
    auto button = [&](Uint32 type, Uint8 which) {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id;
        e.button.button = which;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        pushed.push_back(e);
    };
    auto wheel = [&](Sint32 x, Sint32 y, Uint32 direction) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.windowID = id;
        e.wheel.x = x;
        e.wheel.y = y;
        e.wheel.direction = direction;
        pushed.push_back(e);
    };

    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, width, height);  // no change: not a Resize
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, width + 1, height + 1);
    windowEvent(SDL_WINDOWEVENT_RESIZED, width + 1, height + 1);  // the same change again
    // Going back to the real size is a change again, so it gives a second Resize and leaves the
    // last reported size equal to the window's actual one.
    windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED, width, height);
    windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
    windowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE);
    button(SDL_MOUSEBUTTONUP, SDL_BUTTON_RIGHT);
    button(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1);
    wheel(0, 1, SDL_MOUSEWHEEL_NORMAL);
    wheel(0, -2, SDL_MOUSEWHEEL_NORMAL);
    wheel(0, 1, SDL_MOUSEWHEEL_FLIPPED);
    wheel(3, 0, SDL_MOUSEWHEEL_NORMAL);  // horizontal only
    wheel(0, 1000, SDL_MOUSEWHEEL_NORMAL);
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.windowID = id;
    // A key has no window message of its own, yet it must still reach the handler as Other with
    // its native event attached.
    key.key.keysym.scancode = SDL_SCANCODE_F13;
    pushed.push_back(key);
    SDL_Event otherWindowClose{};
    otherWindowClose.type = SDL_WINDOWEVENT;
    // An id that is not this window's: another window's close must arrive as Other, not as Close.
    otherWindowClose.window.windowID = id + 1000;
    otherWindowClose.window.event = SDL_WINDOWEVENT_CLOSE;
    pushed.push_back(otherWindowClose);
    windowEvent(SDL_WINDOWEVENT_CLOSE);

    for (SDL_Event& e : pushed) {
        // SDL_PushEvent copies the event and returns 1 only when it was queued. A filtered or
        // failed push stops the test here instead of showing up as a mismatch later.
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    const std::vector<Seen> seen = Pump(*window_);

    // One row for each pushed event, in push order. Left, middle and right buttons carry 1, 2 and
    // 3, while X1 has no mapping and is Other. A wheel notch counts 120: -2 gives -240, a flipped
    // 1 gives -120, and 1000 would give 120000 and stops at 32767.
    const Seen expected[] = {
        {WindowEventType::Other, 0, 0, SDL_WINDOWEVENT},
        {WindowEventType::Resize, width + 1, height + 1, SDL_WINDOWEVENT},
        {WindowEventType::Other, 0, 0, SDL_WINDOWEVENT},
        {WindowEventType::Resize, width, height, SDL_WINDOWEVENT},
        {WindowEventType::FocusGained, 0, 0, SDL_WINDOWEVENT},
        {WindowEventType::FocusLost, 0, 0, SDL_WINDOWEVENT},
        {WindowEventType::MouseButtonDown, 1, 0, SDL_MOUSEBUTTONDOWN},
        {WindowEventType::MouseButtonUp, 1, 0, SDL_MOUSEBUTTONUP},
        {WindowEventType::MouseButtonDown, 2, 0, SDL_MOUSEBUTTONDOWN},
        {WindowEventType::MouseButtonUp, 3, 0, SDL_MOUSEBUTTONUP},
        {WindowEventType::Other, 0, 0, SDL_MOUSEBUTTONDOWN},
        {WindowEventType::MouseWheel, 120, 0, SDL_MOUSEWHEEL},
        {WindowEventType::MouseWheel, -240, 0, SDL_MOUSEWHEEL},
        {WindowEventType::MouseWheel, -120, 0, SDL_MOUSEWHEEL},
        {WindowEventType::Other, 0, 0, SDL_MOUSEWHEEL},
        {WindowEventType::MouseWheel, 32767, 0, SDL_MOUSEWHEEL},  // clamped to the 16-bit field
        {WindowEventType::Other, 0, 0, SDL_KEYDOWN},
        {WindowEventType::Other, 0, 0, SDL_WINDOWEVENT},
        {WindowEventType::Close, 0, 0, SDL_WINDOWEVENT},
    };
    // The X server may slip in events of its own; the pushed ones must come through in order.
    size_t next = 0;
    for (const Seen& event : seen) {
        const Seen& want = expected[next];
        // Matches the expected rows as a subsequence: events that do not fit are passed over and
        // next stays put. The increment comes last in the condition, so it happens only on a full
        // match, and the break keeps expected[next] inside the array.
        if (event.type == want.type && event.a == want.a && event.b == want.b && event.nativeType == want.nativeType &&
            ++next == std::size(expected)) {
            break;
        }
    }
    EXPECT_EQ(next, std::size(expected)) << "first unmatched pushed event: " << next;
}

TEST_F(WindowTest, RequestCloseDeliversOneCloseOnNextPump) {
    window_->RequestClose();
    const std::vector<Seen> seen = Pump(*window_);
    int closes = 0;
    for (const Seen& event : seen) {
        if (event.type == WindowEventType::Close) {
            ++closes;
            // The request travels as SDL_QUIT and not as a window close event; both reach the
            // handler as Close.
            EXPECT_EQ(event.nativeType, static_cast<uint32_t>(SDL_QUIT));
        }
    }
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(window_->IsOpen()) << "a close request does not destroy the window";
    for (const Seen& event : Pump(*window_)) {
        EXPECT_NE(event.type, WindowEventType::Close) << "the request is delivered once";
    }
}

TEST_F(WindowTest, TheNativeEventHookSeesEveryEventBeforeTheHandler) {
    std::vector<std::string> order;
    // The hook is set for the platform layer, not for one window, and it holds a reference to a
    // local vector, so it must be removed before this test returns.
    Platform::SetNativeEventHook([&order](const void* native) {
        // Only the quit event is noted, because the server may send other events during the same
        // pump.
        if (static_cast<const SDL_Event*>(native)->type == SDL_QUIT)
            order.push_back("hook");
    });
    window_->RequestClose();
    window_->PumpEvents([&order](const Platform::WindowEvent& event) {
        if (event.type == WindowEventType::Close)
            order.push_back("window");
    });
    EXPECT_EQ(order, (std::vector<std::string>{"hook", "window"}));

    Platform::SetNativeEventHook(nullptr);
    order.clear();
    window_->RequestClose();
    window_->PumpEvents([&order](const Platform::WindowEvent& event) {
        if (event.type == WindowEventType::Close)
            order.push_back("window");
    });
    EXPECT_EQ(order, (std::vector<std::string>{"window"})) << "a removed hook sees nothing";
}

TEST_F(WindowTest, FailedContextLeavesNoWindowAndSaysWhy) {
    Platform::Window second;
    Platform::ContextRequest impossible;
    // No OpenGL 9.9 exists, so the context request has to fail.
    impossible.majorVersion = 9;
    impossible.minorVersion = 9;
    EXPECT_FALSE(second.Create("BraskEngine Test 2", 64, 64, impossible));
    EXPECT_FALSE(second.IsOpen());
    EXPECT_EQ(second.NativeContext(), nullptr);
    EXPECT_FALSE(second.LastError().empty());
    // Destroy must also be harmless after a Create that failed.
    second.Destroy();
}

TEST_F(WindowTest, SecondWindowOpensAndClosesCleanly) {
    Platform::Window second;
    ASSERT_TRUE(second.Create("BraskEngine Test 2", 64, 48)) << second.LastError();
    // The refused call must leave the open window as it was; the size and the later Destroy are
    // checked after it for that reason.
    EXPECT_FALSE(second.Create("again", 64, 48)) << "an open window is not replaced";
    EXPECT_FALSE(second.LastError().empty());
    int32_t width = 0;
    int32_t height = 0;
    second.GetClientSize(width, height);
    EXPECT_EQ(width, 64);
    EXPECT_EQ(height, 48);
    second.Destroy();
    EXPECT_FALSE(second.IsOpen());
    second.Destroy();
    // The suite's window still works.
    ASSERT_EQ(SDL_GL_MakeCurrent(Native(), window_->NativeContext()), 0) << SDL_GetError();
    EXPECT_TRUE(window_->IsOpen());
}

TEST(WindowWithoutDisplay, CallsAreHarmlessBeforeCreate) {
    Platform::Window window;
    EXPECT_FALSE(window.IsOpen());
    // Values other than zero show which calls write: the cursor and size getters must set 0, while
    // the conversions must leave 5 and 7 alone.
    int32_t x = 5;
    int32_t y = 7;
    window.GetCursorScreenPosition(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    x = 5;
    y = 7;
    window.ScreenToClient(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    window.ClientToScreen(x, y);
    EXPECT_EQ(x, 5);
    EXPECT_EQ(y, 7);
    window.SetCursorScreenPosition(1, 2);
    window.GetClientSize(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    window.GetScreenSize(x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_FALSE(window.SetSwapInterval(1));
    window.SetFullscreen();
    window.SetWindowed(100, 100);
    window.ClipCursor(true);
    window.ShowCursor(false);
    window.SwapBuffers();
    // A request made without a window must not surface as an event: the pump below may not call
    // the handler at all.
    window.RequestClose();
    bool called = false;
    window.PumpEvents([&](const WindowEvent&) { called = true; });
    EXPECT_FALSE(called);
    window.Destroy();
}

TEST(WindowWithoutDisplay, FailedVideoStartIsReportedNotFatal) {
    // SDL reads the driver hint only when video starts, so with video already running the failure
    // could not be provoked.
    if (SDL_WasInit(SDL_INIT_VIDEO)) {
        GTEST_SKIP() << "video already started elsewhere in this process";
    }
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "brask_no_such_driver");
    Platform::Window window;
    const bool created = window.Create("BraskEngine Test", 64, 64);
    // Cleared straight after the attempt, so that a later video start in this process chooses its
    // driver normally.
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
    EXPECT_FALSE(created);
    EXPECT_FALSE(window.IsOpen());
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix and leaves SDL's own reason after it free to vary.
    EXPECT_EQ(window.LastError().rfind("SDL_Init(SDL_INIT_VIDEO) failed: ", 0), 0u) << window.LastError();
    EXPECT_FALSE(SDL_WasInit(SDL_INIT_VIDEO)) << "a failed start holds no reference";
}

TEST(NameCurrentThread, CutsToFifteenBytesOnACharacterBoundary) {
    // Linux allows a thread name 15 bytes plus the terminator. The first name is cut right after
    // 15 bytes; the last has 14 single bytes and a 2-byte character, 16 in all, so the whole
    // character is dropped and 14 remain.
    const std::pair<std::string, std::string> cases[] = {
        {"Main BraskEngine Thread", "Main BraskEngin"},
        {"Worker", "Worker"},
        {"Main BraskEngi\xC3\xA9", "Main BraskEngi"},  // the 2-byte character would straddle byte 15
    };
    for (const auto& [name, expected] : cases) {
        std::string actual;
        // A thread of its own takes the name, so the test runner's thread keeps its own. The join
        // comes before the comparison, so actual is complete and no longer shared when it is read.
        std::thread([&, name = name] {
            Platform::NameCurrentThread(name);
            char buffer[32] = {};
            pthread_getname_np(pthread_self(), buffer, sizeof buffer);
            actual = buffer;
        }).join();
        EXPECT_EQ(actual, expected);
    }
}

}  // namespace
