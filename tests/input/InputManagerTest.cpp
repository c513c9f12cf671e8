// Tests of the input manager's polls, driven step by step as the frame loop drives them, with
// SDL events fed to the platform input state: key phases across fixed steps, presses shorter than
// a step, modifiers, mouse buttons and double clicks by event time at low and high frame rates,
// the centred cursor and its world point, and a virtual gamepad.
// Depends on GoogleTest and SDL2.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <memory>
#include <thread>

#include "InputTestSupport.h"
#include "input/InputManager.h"

namespace {

using BK::Manager::InputManager;
using InputTest::Key;
using InputTest::KeyLog;
using InputTest::MouseButton;
using InputTest::NameLog;
using InputTest::Phase;

// Base fixture for the tests below. Key and button events go into an input state that outlives a
// single test, so both ends of a test release everything. The manager is a member and exists
// before SetUp runs. A test feeds events first and then steps, because the manager's records
// appear when it polls.
class InputManagerTest : public ::testing::Test {
protected:
    void SetUp() override { InputTest::ReleaseAll(); }
    void TearDown() override { InputTest::ReleaseAll(); }

    // One focused fixed step: the cursor in client coordinates, then mouse and keyboard polls.
    void Step(int32_t clientX = 0, int32_t clientY = 0) {
        // UpdateMouse replaces this client point with the centred one, so it has to be written
        // again before each poll. Leaving it out would feed the centred result back in as client
        // pixels.
        manager.cursorPoint = {clientX, clientY};
        // The mouse comes before the keyboard. Button events therefore carry the modifier bits
        // left by the previous step's keyboard poll, and the mouse button test relies on that
        // order.
        manager.UpdateMouse();
        manager.UpdateKeyboard();
    }

    // The phases of `key`'s records in one step.
    std::vector<std::string> StepPhases(KeyCode key) {
        // The log must exist before the step, since it collects records as they are published.
        KeyLog log;
        Step();
        std::vector<std::string> phases;
        // A step in which some other key also produces records fails here, so tests that mix keys
        // keep their own KeyLog instead of calling this helper.
        for (const KeyEvent& record : log.records) {
            EXPECT_EQ(record.key, key) << "only the pressed key has records";
            // The three flags are added as 0 or 1. A first press gives two records, one for down
            // and one for triggered, rather than one record with both flags set.
            EXPECT_EQ(record.triggered + record.down + record.released, 1) << "exactly one phase";
            phases.push_back(Phase(record));
        }
        return phases;
    }

    // The presented image fills the window unless its size is given.
    static void Resize(int32_t width, int32_t height, int32_t imageWidth = 0, int32_t imageHeight = 0) {
        WindowsResizeEvent resize;
        // Zero stands for "same as the window", separately for each dimension. Resize(800, 600)
        // gives an 800 x 600 image, while Resize(800, 600, 800, 450) leaves bars of 75 pixels
        // above and below.
        resize.width = imageWidth != 0 ? imageWidth : width;
        resize.height = imageHeight != 0 ? imageHeight : height;
        resize.windowWidth = width;
        resize.windowHeight = height;
        EventBus::Publish(resize);
    }

    InputManager manager;
};

using Phases = std::vector<std::string>;

// The order inside a step matters too: the down record precedes the triggered one. The release
// step has no down record, and the step after it has no records at all.
TEST_F(InputManagerTest, AHeldKeyIsDownAndTriggeredThenDownThenReleasedOnce) {
    Key(SDL_SCANCODE_A, true);
    EXPECT_EQ(StepPhases('A'), (Phases{"down", "triggered"}));
    EXPECT_EQ(StepPhases('A'), (Phases{"down"}));
    EXPECT_EQ(StepPhases('A'), (Phases{"down"}));
    Key(SDL_SCANCODE_A, false);
    EXPECT_EQ(StepPhases('A'), (Phases{"released"}));
    EXPECT_EQ(StepPhases('A'), Phases{});
}

// One row of the short press table. With heldBefore the key has already had its triggered record,
// so the step under test starts from a held key.
struct ShortPressCase {
    const char* name;
    bool heldBefore;            // Q down through a step first
    std::vector<bool> between;  // Q's downs and ups before the step
    Phases phases;              // Q's records in that step
    bool heldAfter;             // Q still held: a down record in the next step
};

// A poll sees several edges at once and must fold them. Two full presses from rest give the same
// three records as one, while a key held before adds its own release ahead of the new trigger:
// down, released, triggered, and a second released if it is up again at the poll.
TEST_F(InputManagerTest, PressesBetweenTwoPollsCountOnce) {
    const ShortPressCase cases[] = {
        {"pressed and released", false, {true, false}, {"down", "triggered", "released"}, false},
        {"pressed twice", false, {true, false, true, false}, {"down", "triggered", "released"}, false},
        {"released and pressed again", true, {false, true}, {"down", "released", "triggered"}, true},
        {"released, pressed and released",
         true,
         {false, true, false},
         {"down", "released", "triggered", "released"},
         false},
        {"pressed and still held", false, {true}, {"down", "triggered"}, true},
    };
    for (const ShortPressCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The extra step uses up the first press. Without it the earlier down would merge with the
        // edges in `between` and the row would test a press from rest.
        if (c.heldBefore) {
            Key(SDL_SCANCODE_Q, true);
            Step();
        }
        for (const bool down : c.between) {
            Key(SDL_SCANCODE_Q, down);
        }
        EXPECT_EQ(StepPhases('Q'), c.phases);
        // A second step without new events shows that the edges were consumed. A key still held
        // gives a plain down and no second trigger.
        EXPECT_EQ(StepPhases('Q'), c.heldAfter ? Phases{"down"} : Phases{});
        // Brings Q up and lets a step take the release, so that a row ending with Q held does not
        // hand its state to the next one.
        Key(SDL_SCANCODE_Q, false);
        Step();
    }
}

// At the poll both keys are already up again, so the flags on S cannot come from the current key
// state. They have to reflect what was held when S went down.
TEST_F(InputManagerTest, AShortPressShowsTheModifiersHeldWhenItWentDown) {
    // Ctrl+S typed between two polls: S (83) is visited before Left Control (162) has its bit.
    Key(SDL_SCANCODE_LCTRL, true);
    Key(SDL_SCANCODE_S, true);
    Key(SDL_SCANCODE_S, false);
    Key(SDL_SCANCODE_LCTRL, false);
    KeyLog log;
    Step();
    Phases phases;
    // Left Control has records in this step as well, so the loop filters by key rather than using
    // StepPhases, which accepts a single key.
    for (const KeyEvent& record : log.records) {
        if (record.key == 'S') {
            phases.push_back(Phase(record));
            EXPECT_TRUE(record.ctrl) << Phase(record);
            EXPECT_FALSE(record.shift);
        }
        if (record.key == 0xA2 && record.down) {
            EXPECT_FALSE(record.ctrl) << "a modifier's own press comes before it";
        }
    }
    EXPECT_EQ(phases, (Phases{"down", "triggered", "released"}));

    // S released before Shift went down: the press saw no Shift.
    Key(SDL_SCANCODE_S, true);
    Key(SDL_SCANCODE_S, false);
    Key(SDL_SCANCODE_LSHIFT, true);
    Key(SDL_SCANCODE_LSHIFT, false);
    // A second log keeps the phases of the two halves apart. The first one is still in scope, but
    // its records are not read again.
    KeyLog later;
    Step();
    for (const KeyEvent& record : later.records) {
        if (record.key == 'S') {
            EXPECT_FALSE(record.shift) << Phase(record);
            EXPECT_FALSE(record.ctrl) << Phase(record);
        }
    }
}

TEST_F(InputManagerTest, PressesBeforeTheManagerAreNotItsToReport) {
    Key(SDL_SCANCODE_W, true);
    Key(SDL_SCANCODE_W, false);
    MouseButton(SDL_BUTTON_LEFT, true);
    MouseButton(SDL_BUTTON_LEFT, false);
    // Built after the presses ended, so this manager must take them as already past. The fixture's
    // own manager is not stepped here and adds nothing to the logs.
    InputManager fresh;
    KeyLog log;
    NameLog names;
    names.Listen<LMousePressedEvent>();
    fresh.UpdateMouse();
    fresh.UpdateKeyboard();
    EXPECT_TRUE(log.records.empty());
    EXPECT_TRUE(names.names.empty());
}

// The keys go down in the order Z (90), Backspace (8), F1 (112), and the records come out as 8,
// 90, 112. The order of the poll is by code and not by time of press.
TEST_F(InputManagerTest, KeysAreVisitedInAscendingCodeOrderFrom8) {
    Key(SDL_SCANCODE_Z, true);
    Key(SDL_SCANCODE_BACKSPACE, true);
    Key(SDL_SCANCODE_F1, true);
    KeyLog log;
    Step();
    std::vector<KeyCode> keys;
    for (const KeyEvent& record : log.records) {
        // Each new press also has a down record, so counting the triggered ones lists a key once.
        if (record.triggered) {
            keys.push_back(record.key);
        }
    }
    EXPECT_EQ(keys, (std::vector<KeyCode>{0x08, 'Z', 0x70}));
}

struct ModifierCase {
    SDL_Scancode modifier;
    bool shift, ctrl, alt;
};

// Covers the left and right variant of each modifier. Both sides set the same flag, and the other
// two flags stay clear.
TEST_F(InputManagerTest, AHeldModifierSetsItsFlagOnKeyRecords) {
    const ModifierCase cases[] = {
        {SDL_SCANCODE_LSHIFT, true, false, false}, {SDL_SCANCODE_RSHIFT, true, false, false},
        {SDL_SCANCODE_LCTRL, false, true, false},  {SDL_SCANCODE_RCTRL, false, true, false},
        {SDL_SCANCODE_LALT, false, false, true},   {SDL_SCANCODE_RALT, false, false, true},
    };
    for (const ModifierCase& c : cases) {
        SCOPED_TRACE(SDL_GetScancodeName(c.modifier));
        Key(c.modifier, true);
        // The modifier needs a step of its own. S has the lower code and is polled first, so
        // pressing both in one step would give S a record without the flag.
        Step();
        Key(SDL_SCANCODE_S, true);
        KeyLog log;
        Step();
        bool sawTriggered = false;
        for (const KeyEvent& record : log.records) {
            if (record.key == 'S' && record.triggered) {
                sawTriggered = true;
                EXPECT_EQ(record.shift, c.shift);
                EXPECT_EQ(record.ctrl, c.ctrl);
                EXPECT_EQ(record.alt, c.alt);
            }
        }
        // The checks above sit inside a filter and would pass on an empty log. This makes sure
        // that the record was there.
        EXPECT_TRUE(sawTriggered);
        // Releasing is not enough, as the modifier bit is cleared by a poll. The step after it
        // keeps one row's flag out of the next.
        InputTest::ReleaseAll();
        Step();
    }
}

TEST_F(InputManagerTest, AModifierCountsFromTheMomentItsBitIsSet) {
    // Left Shift (160) goes down in the same step as S (83) and the semicolon key (186).
    Key(SDL_SCANCODE_S, true);
    Key(SDL_SCANCODE_LSHIFT, true);
    Key(SDL_SCANCODE_SEMICOLON, true);
    KeyLog press;
    Step();
    // Returns the first record with that key and phase, or null, which is why each lookup is
    // asserted before it is dereferenced. The pointer refers into the log's records and should not
    // be kept across another step.
    auto find = [](const KeyLog& log, KeyCode key, const char* phase) -> const KeyEvent* {
        for (const KeyEvent& record : log.records) {
            if (record.key == key && Phase(record) == phase) {
                return &record;
            }
        }
        return nullptr;
    };
    ASSERT_TRUE(find(press, 'S', "triggered"));
    EXPECT_FALSE(find(press, 'S', "triggered")->shift) << "a lower code is polled before the modifier";
    ASSERT_TRUE(find(press, 0xA0, "down"));
    EXPECT_FALSE(find(press, 0xA0, "down")->shift);
    ASSERT_TRUE(find(press, 0xA0, "triggered"));
    EXPECT_TRUE(find(press, 0xA0, "triggered")->shift) << "the edge test sets the bit first";
    ASSERT_TRUE(find(press, 0xBA, "triggered"));
    EXPECT_TRUE(find(press, 0xBA, "triggered")->shift) << "a higher code sees the new modifier";

    // The same order seen from the other side: 160 is polled before 186, so the semicolon's down
    // record in this very step no longer shows Shift.
    Key(SDL_SCANCODE_LSHIFT, false);
    KeyLog release;
    Step();
    ASSERT_TRUE(find(release, 0xA0, "released"));
    EXPECT_FALSE(find(release, 0xA0, "released")->shift) << "the release clears the bit first";
    ASSERT_TRUE(find(release, 0xBA, "down"));
    EXPECT_FALSE(find(release, 0xBA, "down")->shift);
}

TEST_F(InputManagerTest, MouseButtonsGiveDownPressedThenReleasedWithTheRecordedModifiers) {
    NameLog names;
    names.Listen<LMouseDownEvent>();
    names.Listen<LMousePressedEvent>();
    names.Listen<LMouseReleasedEvent>();
    names.Listen<LMouseDoubleClickEvent>();
    std::vector<bool> shifts;
    // Serves through its address as the identity of the subscription; its value is not used.
    int owner = 0;
    EventBus::Subscribe<LMouseDownEvent>(&owner, [&](const LMouseDownEvent* e) {
        shifts.push_back(e->shift);
        return false;
    });

    Key(SDL_SCANCODE_LSHIFT, true);
    MouseButton(SDL_BUTTON_LEFT, true);
    Step();
    EXPECT_EQ(names.names, (std::vector<std::string>{"LMouseDownEvent", "LMousePressedEvent"}));
    // A held button repeats its down event but not its pressed event. The release step then gives
    // neither, which is why `shifts` ends with two entries.
    Step();
    MouseButton(SDL_BUTTON_LEFT, false);
    Step();
    EXPECT_EQ(names.names, (std::vector<std::string>{"LMouseDownEvent", "LMousePressedEvent", "LMouseDownEvent",
                                                     "LMouseReleasedEvent"}));
    // The mouse is polled before the keyboard poll records the modifiers: as key records do, the
    // button events read the was-down bits, here those of the step before.
    EXPECT_EQ(shifts, (std::vector<bool>{false, true}));
    // The handler captures locals by reference, so it has to be removed before they go out of
    // scope.
    EventBus::Unsubscribe(&owner);
}

// One click: the button's press at `atMs` of SDL's event clock and its release 40 ms later
// (2 ms when `quick`).
struct Click {
    // Times start well above zero in the tables, so the simulated loop first runs through some
    // frames without events.
    uint32_t atMs;
    uint8_t button = SDL_BUTTON_LEFT;
    bool quick = false;
};

// A row lists its clicks in order and the press events they should give. Down and release events
// are left out of `expected`, as ClickNames listens to them on request.
struct ClickCase {
    const char* name;
    std::vector<Click> clicks;
    std::vector<std::string> expected;
};

// The frame loop at `framesPerSecond` (a divisor of 60): each frame, the events of its time
// reach the input state first, then its fixed steps poll one after the other.
std::vector<std::string> ClickNames(const std::vector<Click>& clicks, int framesPerSecond, bool allEvents = false) {
    // One edge of a click. Splitting clicks into edges lets a press and its release fall into
    // different frames.
    struct Timed {
        uint32_t atMs;
        uint8_t button;
        bool down;
    };
    std::vector<Timed> events;
    for (const Click& click : clicks) {
        events.push_back({click.atMs, click.button, true});
        events.push_back({click.atMs + (click.quick ? 2u : 40u), click.button, false});
    }
    // Clicks may overlap, so their edges are put in time order before feeding. The stable sort
    // keeps edges with equal times in the order in which they were listed.
    std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) { return a.atMs < b.atMs; });
    // A manager of its own for each run, so that the last click of one row cannot pair with the
    // first of the next.
    InputManager manager;
    NameLog names;
    names.Listen<LMousePressedEvent>();
    names.Listen<LMouseDoubleClickEvent>();
    names.Listen<RMousePressedEvent>();
    names.Listen<RMouseDoubleClickEvent>();
    if (allEvents) {
        names.Listen<LMouseDownEvent>();
        names.Listen<LMouseReleasedEvent>();
    }
    // Integer division: 100 ms at 10 frames per second, 16 ms at 60.
    const uint32_t frameMs = 1000u / static_cast<uint32_t>(framesPerSecond);
    std::size_t next = 0;
    // Runs until the events are used up and then up to two frame lengths past the last one, so a
    // late or repeated event would still show. `clicks` must not be empty, because events.back()
    // is read as soon as no event is left.
    for (uint32_t frameEnd = frameMs; next < events.size() || frameEnd <= events.back().atMs + 2 * frameMs;
         frameEnd += frameMs) {
        // The bound is exclusive. At 10 frames per second an event at 1000 ms belongs to the frame
        // ending at 1100, not to the one ending at 1000.
        for (; next < events.size() && events[next].atMs < frameEnd; ++next) {
            MouseButton(events[next].button, events[next].down, events[next].atMs);
        }
        // Six steps per frame at 10 frames per second, one at 60. The first step of a slow frame
        // meets all of its events and the remaining five meet none, so polling time says little
        // about when a click happened.
        for (int step = 0; step < 60 / framesPerSecond; ++step) {
            manager.cursorPoint = {};
            manager.UpdateMouse();
        }
    }
    return names.names;
}

TEST_F(InputManagerTest, DoubleClicksAreTimedByThePressesAtAnyFrameRate) {
    using Names = std::vector<std::string>;
    // The limit is exclusive: presses 499 ms apart pair up, 500 ms apart they do not. A pair is
    // used up by its double click, so the press at 1300 is a plain one although it follows by 150
    // ms. After a miss the later press starts the new window: 1700 to 2000 is 300 ms and counts.
    const ClickCase cases[] = {
        {"150 ms apart", {{1000}, {1150}}, {"LMousePressedEvent", "LMouseDoubleClickEvent"}},
        {"600 ms apart", {{1000}, {1600}}, {"LMousePressedEvent", "LMousePressedEvent"}},
        {"just under 500 ms", {{1000}, {1499}}, {"LMousePressedEvent", "LMouseDoubleClickEvent"}},
        {"500 ms", {{1000}, {1500}}, {"LMousePressedEvent", "LMousePressedEvent"}},
        {"a double click closes the window",
         {{1000}, {1150}, {1300}},
         {"LMousePressedEvent", "LMouseDoubleClickEvent", "LMousePressedEvent"}},
        {"a late press restarts the window",
         {{1000}, {1700}, {2000}},
         {"LMousePressedEvent", "LMousePressedEvent", "LMouseDoubleClickEvent"}},
        {"left then right", {{1000}, {1150, SDL_BUTTON_RIGHT}}, {"LMousePressedEvent", "RMousePressedEvent"}},
        {"right button",
         {{1000, SDL_BUTTON_RIGHT}, {1150, SDL_BUTTON_RIGHT}},
         {"RMousePressedEvent", "RMouseDoubleClickEvent"}},
        {"two clicks inside one frame",
         {{1001, SDL_BUTTON_LEFT, true}, {1005, SDL_BUTTON_LEFT, true}},
         {"LMousePressedEvent", "LMouseDoubleClickEvent"}},
    };
    // The quick clicks at 1001 and 1005 have edges at 1001, 1003, 1005 and 1007. They share a
    // frame at both rates, since the 16 ms frames include one ending at 1008.
    for (const int framesPerSecond : {10, 60}) {
        for (const ClickCase& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(framesPerSecond) + " frames per second");
            EXPECT_EQ(ClickNames(c.clicks, framesPerSecond), c.expected);
        }
        // Both clicks of one frame give their own down, press and release.
        EXPECT_EQ(ClickNames({{1001, SDL_BUTTON_LEFT, true}, {1005, SDL_BUTTON_LEFT, true}}, framesPerSecond, true),
                  (Names{"LMouseDownEvent", "LMousePressedEvent", "LMouseReleasedEvent", "LMouseDownEvent",
                         "LMouseDoubleClickEvent", "LMouseReleasedEvent"}))
            << framesPerSecond << " frames per second";
    }
}

TEST_F(InputManagerTest, TheCursorIsCentredWithYUpAndMovesAreReported) {
    Resize(801, 600);
    std::vector<MouseMoveEvent> moves;
    int owner = 0;
    EventBus::Subscribe<MouseMoveEvent>(&owner, [&](const MouseMoveEvent* e) {
        // Stores a copy, so the entries can be read after the step that published them.
        moves.push_back(*e);
        return false;
    });
    Step(0, 0);
    EXPECT_EQ(manager.cursorPoint.x, -400) << "half of 801 truncates to 400";
    EXPECT_EQ(manager.cursorPoint.y, 300);
    ASSERT_EQ(moves.size(), 1u) << "the first step moves from (0, 0)";
    EXPECT_EQ(moves[0].dx, -400);
    EXPECT_EQ(moves[0].dy, 300);

    Step(0, 0);
    EXPECT_EQ(moves.size(), 1u) << "no move without movement";

    // From (-400, 300) to (410 - 400, 300 - 290) = (10, 10), which makes the difference (410,
    // -290). Moving the cursor up in the window raises y.
    Step(410, 290);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[1].x, 10);
    EXPECT_EQ(moves[1].y, 10);
    EXPECT_EQ(moves[1].dx, 410);
    EXPECT_EQ(moves[1].dy, -290);
    EventBus::Unsubscribe(&owner);
}

// The client point (400, 300) maps to (0, 0), which equals the manager's starting position, so
// there is no difference to report.
TEST_F(InputManagerTest, TheCentreOfTheWindowIsNotAMoveOnTheFirstStep) {
    Resize(800, 600);
    NameLog names;
    names.Listen<MouseMoveEvent>();
    Step(400, 300);
    EXPECT_TRUE(names.names.empty());
}

// A 60-degree perspective camera at `eye` looking at `target`, as CameraSystem publishes it; the
// expected point is built from the camera's own axes, not by inverting its matrices.
struct PickCase {
    // The client point and the ndc pair describe the same spot in two ways. The manager is given
    // the first, and the expected ray is built from the second, with x to the right and y up, each
    // from -1 to 1.
    const char* name;
    bool playing;
    int32_t windowWidth, windowHeight;  // the client area
    int32_t imageWidth, imageHeight;    // the presented 16:9 image
    BK::Math::Vec3 eye, target;
    bool infinite;
    int32_t clientX, clientY;
    float ndcX, ndcY;  // where the cursor lies on the camera's image
};

TEST_F(InputManagerTest, TheWorldPointLiesOnTheRayFromTheEyeThroughTheCursor) {
    using BK::Math::Vec3;
    const Vec3 origin(0.0f), away(3.0f, 2.0f, 10.0f), forward(0.0f, 0.0f, -1.0f);
    // The bars explain the pixels: (600 - 450) / 2 = 75 above the letterboxed image and (1000 -
    // 800) / 2 = 100 beside the pillarboxed one. For the infinite row, 600 / 800 * 2 - 1 = 0.5 and
    // 1 - 45 / 450 * 2 = 0.8. The editing rows use the game view at (100, 50) with size 400 x 226,
    // so its centre is (300, 163) and its far corner (500, 276).
    const PickCase cases[] = {
        {"playing, image filling the window, centre", true, 800, 450, 800, 450, origin, forward, false, 400, 225, 0, 0},
        {"playing, camera away from the origin, top right", true, 800, 450, 800, 450, away, origin, false, 800, 0, 1,
         1},
        {"playing, camera away from the origin, bottom left", true, 800, 450, 800, 450, away, origin, false, 0, 450, -1,
         -1},
        {"playing, letterboxed, image top left", true, 800, 600, 800, 450, away, origin, false, 0, 75, -1, 1},
        {"playing, letterboxed, image bottom centre", true, 800, 600, 800, 450, away, origin, false, 400, 525, 0, -1},
        {"playing, pillarboxed, image left edge", true, 1000, 450, 800, 450, away, origin, false, 100, 225, -1, 0},
        {"playing, infinite projection", true, 800, 450, 800, 450, away, origin, true, 600, 45, 0.5f, 0.8f},
        {"editing, game view centre", false, 800, 600, 800, 450, away, origin, false, 300, 163, 0, 0},
        {"editing, game view top left", false, 800, 600, 800, 450, away, origin, false, 100, 50, -1, 1},
        {"editing, game view bottom right", false, 800, 600, 800, 450, away, origin, false, 500, 276, 1, -1},
    };
    // Published once for the whole table. The playing rows must ignore this rectangle and use the
    // presented image instead.
    EditorGameWindowResize gameSize;
    gameSize.width = 400;
    gameSize.height = 226;
    EventBus::Publish(gameSize);
    EditorGameWindowPosition gamePosition;
    gamePosition.x = 100.0f;
    gamePosition.y = 50.0f;
    EventBus::Publish(gamePosition);

    const float halfFov = glm::radians(30.0f);
    const float aspect = 16.0f / 9.0f;
    const Vec3 up(0.0f, 1.0f, 0.0f);
    for (const PickCase& c : cases) {
        SCOPED_TRACE(c.name);
        Resize(c.windowWidth, c.windowHeight, c.imageWidth, c.imageHeight);
        // The scene event selects which rectangle the cursor is measured against, so it has to
        // arrive before the step.
        if (c.playing) {
            EventBus::Publish(ScenePlayEvent{});
        } else {
            EventBus::Publish(SceneStopEvent{});
        }
        CameraDataEvent camera;
        camera.view = glm::lookAtRH(c.eye, c.target, up);
        camera.projection = c.infinite ? glm::infinitePerspectiveRH(2.0f * halfFov, aspect, 0.1f)
                                       : glm::perspectiveRH_NO(2.0f * halfFov, aspect, 0.1f, 100.0f);
        camera.position = c.eye;
        EventBus::Publish(camera);
        Step(c.clientX, c.clientY);

        const Vec3 f = glm::normalize(c.target - c.eye);
        // The view direction must not be parallel to `up`, or this cross product would be zero and
        // could not be normalized. New rows need to respect that.
        const Vec3 r = glm::normalize(glm::cross(f, up));
        const Vec3 u = glm::cross(r, f);
        const float t = std::tan(halfFov);
        // A point one unit from the eye along the ray. In the first row both ndc values are 0,
        // which leaves the forward vector, (0, 0, -1). In the infinite row the sideways part is
        // 0.5 * tan(30 degrees) * 16 / 9, about 0.513, and the upward part 0.8 * tan(30 degrees),
        // about 0.462, before normalizing.
        const Vec3 expected = c.eye + glm::normalize(f + r * (c.ndcX * t * aspect) + u * (c.ndcY * t));
        const Vec3 point = manager.GetMouseInWorld();
        EXPECT_NEAR(point.x, expected.x, 1e-4f);
        EXPECT_NEAR(point.y, expected.y, 1e-4f);
        EXPECT_NEAR(point.z, expected.z, 1e-4f);
    }
}

TEST_F(InputManagerTest, ASingularCameraGivesTheCameraPositionNotNaN) {
    Resize(800, 600);
    CameraDataEvent camera;  // zero matrices
    camera.position = BK::Math::Vec3(4.0f, 5.0f, 6.0f);
    EventBus::Publish(camera);
    Step(10, 10);
    const BK::Math::Vec3 point = manager.GetMouseInWorld();
    // An exact comparison also catches NaN, which compares unequal to everything.
    EXPECT_EQ(point, camera.position);
}

TEST_F(InputManagerTest, TheEdgeTestAsksAndTheEdgeStepConsumesOncePerPress) {
    // Codes outside the table must be answered with false by both calls: a negative one, the bound
    // KeyStates itself, and 0x5800, the code that the gamepad's A button reports.
    for (const KeyCode code : {-1, InputManager::KeyStates, 0x5800}) {
        EXPECT_FALSE(manager.IsTriggered(code)) << code;
        EXPECT_FALSE(manager.ConsumeTrigger(code)) << code;
    }
    Key(SDL_SCANCODE_G, true);
    // No step has run since the key went down, so the answer comes from the input state and not
    // from an earlier poll.
    EXPECT_TRUE(manager.IsTriggered('G'));
    EXPECT_TRUE(manager.IsTriggered('G')) << "asking changes nothing";
    EXPECT_TRUE(manager.ConsumeTrigger('G'));
    EXPECT_FALSE(manager.IsTriggered('G'));
    EXPECT_FALSE(manager.ConsumeTrigger('G')) << "once per press";
    // The release itself is no trigger. It ends the consumed press, so the next one can be taken
    // again.
    Key(SDL_SCANCODE_G, false);
    EXPECT_FALSE(manager.ConsumeTrigger('G'));
    Key(SDL_SCANCODE_G, true);
    EXPECT_TRUE(manager.IsTriggered('G'));
    EXPECT_TRUE(manager.ConsumeTrigger('G'));
}

// Gamepad 0 is a virtual SDL game controller.
class InputManagerGamepad : public InputManagerTest {
protected:
    void SetUp() override {
        InputManagerTest::SetUp();
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs against a
        // pad that is absent.
        ASSERT_TRUE(pad.Attach()) << SDL_GetError();
    }

    // Pumps SDL, polls the gamepad once and returns the names published.
    std::vector<std::string> Poll() {
        // Lets SDL process the pad's changes before the manager reads them.
        InputTest::PumpSdl();
        // A new log for each call, so the result holds the names of this poll alone.
        NameLog names;
        names.Listen<GamepadConnect>();
        names.Listen<GamepadDisconnect>();
        names.Listen<LJoystickEvent>();
        names.Listen<RJoystickEvent>();
        names.Listen<LJoystickReleasedEvent>();
        names.Listen<RJoystickReleasedEvent>();
        names.Listen<LTriggerEvent>();
        names.Listen<RTriggerEvent>();
        names.Listen<LTriggerReleasedEvent>();
        names.Listen<RTriggerReleasedEvent>();
        int owner = 0;
        EventBus::Subscribe<LJoystickEvent>(&owner, [this](const LJoystickEvent* e) {
            left = {e->_x, e->_y};
            return false;
        });
        EventBus::Subscribe<RJoystickEvent>(&owner, [this](const RJoystickEvent* e) {
            right = {e->_x, e->_y};
            return false;
        });
        EventBus::Subscribe<LTriggerEvent>(&owner, [this](const LTriggerEvent* e) {
            trigger = e->_value;
            return false;
        });
        manager.UpdateGamepad();
        // Drops the three value handlers together. They are registered under a local's address,
        // and would otherwise pile up with each call.
        EventBus::Unsubscribe(&owner);
        return names.names;
    }

    using Names = std::vector<std::string>;
    InputTest::VirtualPad pad;
    // The values of the last stick and trigger events. Poll does not reset them, so they mean
    // something only after a poll that returned the matching name.
    BK::Math::Vec2 left{0.0f};
    BK::Math::Vec2 right{0.0f};
    float trigger = 0.0f;
};

TEST_F(InputManagerGamepad, ConnectionIsPublishedOnceAndFlagged) {
    EXPECT_EQ(Poll(), Names{"GamepadConnect"});
    EXPECT_TRUE(manager.gamepadConnected);
    EXPECT_EQ(Poll(), Names{});
    pad.Detach();
    EXPECT_EQ(Poll(), Names{"GamepadDisconnect"});
    EXPECT_FALSE(manager.gamepadConnected);
    EXPECT_EQ(Poll(), Names{});
}

struct StickCase {
    const char* name;
    // The expected y has the opposite sign: a raw y of -32768 is full up and gives +1.
    int16_t x, y;  // SDL's raw values, y down
    bool outside;
    float expectX, expectY;
};

TEST_F(InputManagerGamepad, SticksReportOutsideTheirDeadZones) {
    // Takes the connect event, so that the lists compared below contain stick events alone.
    Poll();
    const float full = 1.0f;
    const float diagonal = std::sqrt(0.5f);
    // The length beyond the dead zone is scaled to the rest of the range: 7850 gives (7850 - 7849)
    // / (32767 - 7849) = 1 / 24918. The row inside the dead zone has to stay first, because coming
    // back from outside would publish a release instead of nothing.
    const StickCase leftCases[] = {
        {"exactly the dead zone", 7849, 0, false, 0, 0},
        {"one past it", 7850, 0, true, 1.0f / 24918.0f, 0},
        {"full right", 32767, 0, true, full, 0},
        {"full up (SDL's y is down)", 0, -32768, true, 0, full},
        {"full left", -32768, 0, true, -full, 0},
        {"full diagonal has length 1", 32767, 32767, true, diagonal, -diagonal},
    };
    for (const StickCase& c : leftCases) {
        SCOPED_TRACE(c.name);
        pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, c.x);
        pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, c.y);
        const Names names = Poll();
        if (!c.outside) {
            EXPECT_EQ(names, Names{});
            continue;
        }
        EXPECT_EQ(names, Names{"LJoystickEvent"});
        EXPECT_NEAR(left.x, c.expectX, 1e-5f);
        EXPECT_NEAR(left.y, c.expectY, 1e-4f);
    }
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 0);
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTY, 0);
    EXPECT_EQ(Poll(), Names{"LJoystickReleasedEvent"});
    EXPECT_EQ(Poll(), Names{}) << "released once";

    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 8689);
    EXPECT_EQ(Poll(), Names{});
    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 8690);
    EXPECT_EQ(Poll(), Names{"RJoystickEvent"});
    // The right stick has a larger dead zone, 8689, which leaves 32767 - 8689 = 24078 steps.
    EXPECT_NEAR(right.x, 1.0f / 24078.0f, 1e-6f);
    EXPECT_EQ(Poll(), Names{"RJoystickEvent"}) << "every step while outside";
    // Falling back inside the dead zone counts as the release; the stick need not reach zero.
    pad.SetAxis(SDL_CONTROLLER_AXIS_RIGHTX, 100);
    EXPECT_EQ(Poll(), Names{"RJoystickReleasedEvent"});
}

TEST_F(InputManagerGamepad, TriggersReportAboveTheirThreshold) {
    Poll();
    // The first 30 of the 255 levels are cut off and the rest scaled to 1: 31 gives 1 / 225 and
    // 128 gives 98 / 225. A value of 0 marks the row where no event is expected, and it comes
    // first so that no release is due.
    const struct {
        uint8_t byte;
        float value;
    } cases[] = {{30, 0.0f}, {31, 1.0f / 225.0f}, {128, 98.0f / 225.0f}, {255, 1.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.byte));
        // The controller value whose byte is c.byte.
        pad.FeedControllerAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, static_cast<int16_t>(c.byte * 32767 / 255));
        Platform::Input::GamepadState state;
        ASSERT_EQ(Platform::Input::GetState(0, state), Platform::Input::ResultSuccess);
        // Checks the setup: the integer division above must still arrive as the intended byte, or
        // the expected value would belong to another level.
        ASSERT_EQ(state.leftTrigger, c.byte);
        const Names names = Poll();
        if (c.value == 0.0f) {
            EXPECT_EQ(names, Names{});
        } else {
            EXPECT_EQ(names, Names{"LTriggerEvent"});
            EXPECT_NEAR(trigger, c.value, 1e-6f);
        }
    }
    pad.FeedControllerAxis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, 0);
    EXPECT_EQ(Poll(), Names{"LTriggerReleasedEvent"});
    EXPECT_EQ(Poll(), Names{});
}

TEST_F(InputManagerGamepad, UnpluggingADeflectedStickOnlyDisconnectsAndReconnectingReleasesIt) {
    Poll();
    pad.SetAxis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
    EXPECT_EQ(Poll(), Names{"LJoystickEvent"});
    pad.Detach();
    // The deflected stick gets no release on unplugging. The manager still counts it as outside,
    // so the release follows the connect event once the new pad reads as centred.
    EXPECT_EQ(Poll(), Names{"GamepadDisconnect"});
    ASSERT_TRUE(pad.Attach());
    EXPECT_EQ(Poll(), (Names{"GamepadConnect", "LJoystickReleasedEvent"}));
}

TEST_F(InputManagerGamepad, ButtonsBecomeKeyRecordsWithoutModifiersAndRepeatAtThePadsRate) {
    Poll();
    Key(SDL_SCANCODE_LSHIFT, true);
    // Records the Shift bit before the log starts. The keyboard now has a modifier to show, so its
    // absence on the pad's records means something.
    Step();
    KeyLog log;
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, true);
    // About 0.65 s of fixed steps: the press, then repeats at 0.4 s, 0.5 s and 0.6 s.
    const auto start = std::chrono::steady_clock::now();
    // The repeats follow real time, so the loop measures the clock instead of counting polls.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(650)) {
        Poll();
        std::this_thread::sleep_for(std::chrono::milliseconds(16));
    }
    pad.SetButton(SDL_CONTROLLER_BUTTON_A, false);
    Poll();
    // Two records at least, so that front and back are different ones.
    ASSERT_GE(log.records.size(), 2u);
    EXPECT_EQ(Phase(log.records.front()), "triggered");
    EXPECT_EQ(Phase(log.records.back()), "released");
    int downs = 0;
    for (const KeyEvent& record : log.records) {
        EXPECT_EQ(record.key, 0x5800);
        EXPECT_FALSE(record.shift || record.ctrl || record.alt);
        downs += record.down;
    }
    // Three repeats are expected by the schedule. One more or less is allowed, since the sleeps do
    // not keep exact time.
    EXPECT_GE(downs, 2);
    EXPECT_LE(downs, 4);
}

}  // namespace
