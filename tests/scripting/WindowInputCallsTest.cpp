// BK.Window, BK.Input, BK.Scene and BK.Video through real C# scripts on the whole engine: the
// window's mode, size and close request, the key queries over the script key state, the cursor
// moved in client coordinates and read back centred, cursor visibility, gamepad 0 through a
// virtual SDL pad, scene change requests carried out by a real frame, and the video component's
// flags and file, with the messages for bad ids, missing components and null strings.
#include <SDL.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "../input/InputTestSupport.h"
#include "ScriptFixture.h"
#include "components/VideoRendererComponent.h"
#include "engine/EngineCalls.h"
#include "events/Events.h"
#include "input/InputManager.h"
#include "managers/SceneManager.h"
#include "scripting/calls/CallSupport.h"

namespace {

using BK::Component::ObjectComponent;
using BK::Component::VideoRendererComponent;

// The path is pasted into the C# source below inside an ordinary quoted literal, so it must hold
// no quote or backslash. Both paths have to be defined before Scripts, whose initializer reads
// them in order of definition.
const std::string RedClip = std::string(BRASK_SOURCE_DIR) + "/tests/components/data/red32x24.mp4";
// Nothing may exist at this path: OpenMissing relies on the open failing.
const std::string MissingClip = std::string(BRASK_BINARY_DIR) + "/no-such-video.mp4";

// The scripts report through Log.Add, one line per answer, and the tests compare those lines as
// text. Floats go through ToString("R"), which prints whole numbers without decimals and keeps
// enough digits to read the exact value back. The raw string is closed and reopened twice so that
// the two clip paths can be spliced in.
const std::string Scripts = std::string(R"(using System;

namespace BK
{
    public class Windows : BraskBehaviour
    {
        static string R(float f) { return f.ToString("R"); }
        void Size() { Log.Add(R(Window.GetWindowWidth()) + " " + R(Window.GetWindowHeight()) + " " + (Window.GetFullscreen() ? "fullscreen" : "windowed")); }
        void Full() { Window.SetFullscreen(); }
        void Framed() { Window.SetWindowed(); }
        void CloseEngine() { Window.Close(); Log.Add("after close"); }
    }

    public class Keys : BraskBehaviour
    {
        static string B(bool b) { return b ? "1" : "0"; }
        // Per code: down, triggered, released, up.
        void Run()
        {
            int[] codes = { 0x41, 0x5800, 1, 73, 4096, 4097, -1 };
            string line = "";
            foreach (int code in codes)
                line += (line.Length > 0 ? " " : "") + B(Input.GetKeyDown(code)) + B(Input.GetKeyTriggered(code)) +
                        B(Input.GetKeyReleased(code)) + B(Input.GetKeyUp(code));
            Log.Add(line);
        }
    }

    public class Cursor : BraskBehaviour
    {
        static string R(float f) { return f.ToString("R"); }
        void MoveTo(int x, int y) { Input.SetMousePos(x, y); }
        void Centre() { Input.SetMousePosToCenter(); }
        void OnScreen() { Vector3 p = Input.GetMouseOnScreen(); Log.Add(R(p.x) + " " + R(p.y) + " " + R(p.z)); }
        void InWorld() { Vector3 p = Input.GetMouseInWorld(); Log.Add(R(p.x) + " " + R(p.y) + " " + R(p.z)); }
        void Hide() { Input.DisableCursor(); }
        void Show() { Input.EnableCursor(); }
    }

    public class Pads : BraskBehaviour
    {
        void Connected() { Log.Add(Input.IsControllerConnected() ? "connected" : "none"); }
        void Vibrate(int left, int right) { Input.SetJoypadVibration(left, right); }
    }

    public class Scenes : BraskBehaviour
    {
        void Change(string name) { Scene.ChangeScene(name); Log.Add("asked"); }
    }

    public class Videos : BraskBehaviour
    {
        static string B(bool b) { return b ? "1" : "0"; }
        static void State(int id) { Log.Add(B(Video.IsVideoStarted(id)) + B(Video.IsVideoStopped(id)) + B(Video.GetLoop(id))); }
        void Read() { State(entity); }
        void Play() { Video.PlayVideo(entity); }
        void Stop() { Video.StopVideo(entity); }
        void LoopOn() { Video.SetLoop(entity, true); }
        void LoopOff() { Video.SetLoop(entity, false); }
        void OpenRed() { Video.SetVideo(entity, ")") +
                            RedClip + R"("); }
        void OpenMissing() { Video.SetVideo(entity, ")" +
                            MissingClip + R"("); }
        void OpenNull() { Video.SetVideo(entity, null); }
        // Every call on ids that name no live entity.
        void BadIds()
        {
            foreach (int id in new int[] { -1, 4000, 2000000 })
            {
                Video.PlayVideo(id);
                Video.SetLoop(id, true);
                Video.SetVideo(id, "x.mp4");
                State(id);
                Video.StopVideo(id);
            }
        }
    }
}
)";

// One engine serves the whole suite, so window mode, cursor, key state, pad and scene carry over
// from test to test, and a test that changes a flag puts it back. The usual path is AddScripted
// for an entity, Run or Call for a script method, then Calls for the lines logged since the last
// read.
class WindowInputCalls : public ScriptTest::ScriptFixture {
protected:
    // The two scene files are written only once the engine has started, and before a test asks for
    // them. Each holds a single entity with id 0 named after its file, "From Second" or "From
    // Third", which lets the scene test tell what was loaded.
    static void SetUpTestSuite() {
        StartEngine(Scripts);
        if (started) {
            const std::filesystem::path scenes = root / "Game" / "Resources" / "Scenes";
            for (const char* name : {"Second", "Third"}) {
                WriteFile(scenes / (std::string(name) + ".scene"),
                          std::string(R"({"Entities": [{"id": 0, "tag": "", "componentActive": 1, )") +
                              R"("objectcomponent": {"name": "From )" + name + R"("}}]})");
            }
        }
    }
    static void TearDownTestSuite() { StopEngine(); }

    // Invokes a script method with arguments (ints by address, strings as runtime strings).
    static void Call(BKCS::Entity entity, const std::string& className, const char* method, void** arguments) {
        // A failed ASSERT returns from this helper only; the calling test is marked failed but
        // runs on.
        ASSERT_TRUE(Host().InvokeMethod(Object(entity, className), className.c_str(), method, arguments)) << method;
    }

    // Pumps the window's messages until the engine's client size is as asked (X applies a change a
    // little later); true when it got there.
    static bool PumpUntilClientSize(int32_t width, int32_t height) {
        // The steady clock keeps the three second limit right even if the system time is changed
        // during the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < deadline) {
            // Messages are pumped before the size is compared, so a size that already fits returns
            // true after one round without sleeping.
            Engine().PumpMessages();
            if (Engine().clientWidth == width && Engine().clientHeight == height)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        // Running out of time is reported as false instead of asserted here, because ASSERT macros
        // need a void function. The callers wrap the result in ASSERT_TRUE.
        return false;
    }

    // What the frame loop does with the cursor in every fixed step (without pumping messages, so
    // only the state the calls leave is read).
    static void ReadCursorAsAFixedStep() {
        BK::Manager::InputManager& input = *Engine().inputManager;
        Platform::Window& window = Engine().GetPlatformWindow();
        // The order matters: the screen position is stored in cursorPoint, converted to client
        // coordinates in place, and only then does UpdateMouse run. With UpdateMouse first, the
        // scripts would read the position from the step before.
        window.GetCursorScreenPosition(input.cursorPoint.x, input.cursorPoint.y);
        window.ScreenToClient(input.cursorPoint.x, input.cursorPoint.y);
        input.UpdateMouse();
    }
};

TEST_F(WindowInputCalls, WindowSizeAndModeFollowTheCallsAndCloseOnlyClearsTheRunningFlag) {
    const BKCS::Entity entity = AddScripted("Window", {"Windows"});
    const int32_t width = Engine().initialWidth;
    const int32_t height = Engine().initialHeight;
    // The window may not have its starting size yet, so the comparison below waits for it.
    ASSERT_TRUE(PumpUntilClientSize(width, height));
    Run(entity, "Windows", "Size");
    EXPECT_EQ(Calls(), std::vector<std::string>{std::to_string(width) + " " + std::to_string(height) + " windowed"});
    // The script's answer is the function a board node uses.
    EXPECT_EQ(BK::Engine::Calls::GetWindowWidth(), static_cast<float>(width));

    // The screen size is taken before the switch, as the client size that full screen has to
    // reach.
    int32_t screenWidth = 0;
    int32_t screenHeight = 0;
    Engine().GetPlatformWindow().GetScreenSize(screenWidth, screenHeight);
    Run(entity, "Windows", "Full");
    EXPECT_TRUE(Engine().fullscreen);
    // Full screen here means a borderless window as large as the screen. The flag is checked
    // before any message is pumped, while the size needs the wait below.
    EXPECT_TRUE(SDL_GetWindowFlags(static_cast<SDL_Window*>(Engine().GetPlatformWindow().NativeWindow())) &
                SDL_WINDOW_BORDERLESS);
    ASSERT_TRUE(PumpUntilClientSize(screenWidth, screenHeight));
    Run(entity, "Windows", "Size");
    EXPECT_EQ(Calls(), std::vector<std::string>{std::to_string(screenWidth) + " " + std::to_string(screenHeight) +
                                                " fullscreen"});

    Run(entity, "Windows", "Framed");
    // The mode flag flips within the call; the client size returns to the initial one only as
    // messages are pumped.
    EXPECT_FALSE(Engine().fullscreen);
    ASSERT_TRUE(PumpUntilClientSize(width, height));
    Run(entity, "Windows", "Size");
    EXPECT_EQ(Calls(), std::vector<std::string>{std::to_string(width) + " " + std::to_string(height) + " windowed"});

    // Close asks the frame loop to end; the script, the window and the world carry on meanwhile.
    ASSERT_TRUE(Engine().running);
    Run(entity, "Windows", "CloseEngine");
    EXPECT_FALSE(Engine().running);
    EXPECT_EQ(Calls(), std::vector<std::string>{"after close"});
    EXPECT_TRUE(Engine().GetPlatformWindow().IsOpen());
    EXPECT_TRUE(World().IsAlive(entity));
    // The engine is shared, so the flag cleared by CloseEngine is set again for the tests that
    // follow.
    Engine().running = true;
}

// Per frame, the events the fixed steps publish; after each frame the script host clears the
// per-frame part of its key state. Codes in the line: A, pad A, left mouse, I (no events), 4096,
// 4097, -1; each as down, triggered, released, up.
TEST_F(WindowInputCalls, KeyQueriesReadTheKeyStateOfTheFrame) {
    const BKCS::Entity entity = AddScripted("Keys", {"Keys"});
    struct Step {
        const char* what;
        std::function<void()> publish;
        const char* expected;
    };
    // The rows form one sequence and can't be reordered: the pad's down flag from the third row is
    // still set in the fourth, where no event is published. In each row up is the opposite of
    // down, and the last three codes answer 0001 throughout, just like the key that gets no
    // events.
    const Step steps[] = {
        {"nothing yet", [] {}, "0001 0001 0001 0001 0001 0001 0001"},
        {"press",
         [] {
             // The A key gets both a down and a triggered event to answer 1100. The pad button
             // gets only the triggered one and answers the same, so for the pad a trigger also
             // counts as down.
             EventBus::Publish(ADown{});
             EventBus::Publish(ATriggered{});
             EventBus::Publish(VK_PAD_ATriggered{});
             EventBus::Publish(LMouseDownEvent{});
             EventBus::Publish(LMousePressedEvent{});
         },
         "1100 1100 1100 0001 0001 0001 0001"},
        {"held over the next frame",
         [] {
             // Without a new triggered event the second digit falls back to 0, giving 1000.
             EventBus::Publish(ADown{});
             EventBus::Publish(VK_PAD_ADown{});
             EventBus::Publish(LMouseDownEvent{});
         },
         "1000 1000 1000 0001 0001 0001 0001"},
        // Still held, but no fixed step ran: keys answer up, the pad keeps its down flag.
        {"frame without a fixed step", [] {}, "0001 1000 0001 0001 0001 0001 0001"},
        {"release",
         [] {
             // In the frame of the release, released and up are both 1, which reads 0011. One
             // ClearInputState later only up is left, 0001.
             EventBus::Publish(AReleased{});
             EventBus::Publish(VK_PAD_AReleased{});
             EventBus::Publish(LMouseReleasedEvent{});
         },
         "0011 0011 0011 0001 0001 0001 0001"},
        {"the frame after", [] {}, "0001 0001 0001 0001 0001 0001 0001"},
        // A Down event after the Triggered one in the same frame ends the pad's triggered answer.
        {"pad press then held in one frame",
         [] {
             EventBus::Publish(VK_PAD_ATriggered{});
             EventBus::Publish(VK_PAD_ADown{});
         },
         "0001 1000 0001 0001 0001 0001 0001"},
    };
    for (const Step& step : steps) {
        step.publish();
        Run(entity, "Keys", "Run");
        EXPECT_EQ(Calls(), std::vector<std::string>{step.expected}) << step.what;
        // This stands for the end of the frame and has to come after the script has read the
        // state; before it, the events just published would be lost.
        Host().ClearInputState();
    }
    // The last row leaves the pad button down, and ClearInputState alone doesn't lift that. The
    // release does, and the clear after it removes the released answer, so the next test starts
    // with the button up.
    EventBus::Publish(VK_PAD_AReleased{});
    Host().ClearInputState();
}

TEST_F(WindowInputCalls, TheCursorMovesInClientCoordinatesAndReadsBackCentredWithYUp) {
    const BKCS::Entity entity = AddScripted("Cursor", {"Cursor"});
    const int32_t width = Engine().clientWidth;
    const int32_t height = Engine().clientHeight;
    // The input manager gets the same width and height that the expected values below are halved
    // from.
    Engine().OnResize(width, height);  // the input manager's client size
    Platform::Window& window = Engine().GetPlatformWindow();

    struct Case {
        int32_t x, y;
    };
    // The points cover the middle area, both far corners, one just right of centre, and one left
    // of and above the client area, where coordinates go negative and must not be clamped. Each
    // case is a copy because the argument array needs addresses of non-const integers.
    for (Case c : {Case{100, 50}, Case{0, 0}, Case{width - 1, height - 1}, Case{width / 2 + 7, 3}, Case{-50, -40}}) {
        void* arguments[] = {&c.x, &c.y};
        Call(entity, "Cursor", "MoveTo", arguments);
        // The platform state has the move at once: no message was pumped.
        int32_t x = -1;
        int32_t y = -1;
        window.GetCursorScreenPosition(x, y);
        window.ScreenToClient(x, y);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(y, c.y);
        ReadCursorAsAFixedStep();
        Run(entity, "Cursor", "OnScreen");
        // The origin moves to the centre and y is turned upwards. In a client area of 800 by 600,
        // the point 100, 50 gives 100 - 400 = -300 and 300 - 50 = 250, so "-300 250 0"; the point
        // -50, -40 gives "-450 340 0". Halves are integer divisions.
        EXPECT_EQ(Calls(), std::vector<std::string>{std::to_string(c.x - width / 2) + " " +
                                                    std::to_string(height / 2 - c.y) + " 0"})
            << c.x << ", " << c.y;
    }

    Run(entity, "Cursor", "Centre");
    ReadCursorAsAFixedStep();
    Run(entity, "Cursor", "OnScreen");
    EXPECT_EQ(Calls(), std::vector<std::string>{"0 0 0"});

    // The world point is the input manager's own.
    Run(entity, "Cursor", "InWorld");
    const std::vector<std::string> world = Calls();
    ASSERT_EQ(world.size(), 1u);
    // No cursor update happens between the script's call and this one, so both answers come from
    // the same cursor position.
    const BK::Math::Vec3 expected = Engine().inputManager->GetMouseInWorld();
    float x = 0.0f, y = 0.0f, z = 0.0f;
    // The "R" format lets the text be read back to the very same float, which is why the
    // comparisons below can be exact.
    ASSERT_EQ(std::sscanf(world[0].c_str(), "%f %f %f", &x, &y, &z), 3) << world[0];
    EXPECT_EQ(x, expected.x);
    EXPECT_EQ(y, expected.y);
    EXPECT_EQ(z, expected.z);
}

TEST_F(WindowInputCalls, CursorVisibilityChangesOncePerChangeOfTheHiddenFlag) {
    const BKCS::Entity entity = AddScripted("Cursor", {"Cursor"});
    ASSERT_FALSE(Engine().cursorHidden);
    struct Step {
        const char* method;
        bool hidden;
    };
    // The repeated steps show that calls aren't counted: one Show after two Hides makes the cursor
    // visible again. The last step leaves it visible for later tests.
    for (const Step step : {Step{"Hide", true}, Step{"Hide", true}, Step{"Show", false}, Step{"Show", false},
                            Step{"Hide", true}, Step{"Show", false}}) {
        Run(entity, "Cursor", step.method);
        EXPECT_EQ(Engine().cursorHidden, step.hidden) << step.method;
        // SDL_QUERY reports the current state without changing it.
        EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), step.hidden ? SDL_DISABLE : SDL_ENABLE) << step.method;
    }
}

TEST_F(WindowInputCalls, GamepadConnectionAndVibrationReachPadZero) {
    const BKCS::Entity entity = AddScripted("Pads", {"Pads"});
    BK::Manager::InputManager& input = *Engine().inputManager;
    // Attaching and detaching are noticed through UpdateGamepad, so it runs before each question.
    // The first answer expects that no gamepad is connected to the machine.
    input.UpdateGamepad();
    Run(entity, "Pads", "Connected");
    EXPECT_EQ(Calls(), std::vector<std::string>{"none"});

    InputTest::VirtualPad pad;
    ASSERT_TRUE(pad.Attach());
    input.UpdateGamepad();
    Run(entity, "Pads", "Connected");
    EXPECT_EQ(Calls(), std::vector<std::string>{"connected"});

    // Each speed keeps its low 16 bits.
    struct Case {
        int32_t left, right;
        uint16_t low, high;
    };
    // Left drives the low motor value and right the high one, each modulo 65536: 70000 - 65536 =
    // 4464, -1 becomes 65535, 65537 becomes 1, -65536 becomes 0 and 131071 becomes 65535.
    for (Case c : {Case{4464, 65535, 4464, 65535}, Case{70000, -1, 4464, 65535}, Case{65536, 65537, 0, 1},
                   Case{-65536, 131071, 0, 65535}, Case{0, 0, 0, 0}}) {
        void* arguments[] = {&c.left, &c.right};
        Call(entity, "Pads", "Vibrate", arguments);
        // Calling back() on an empty list is undefined, so the test stops here if no rumble
        // arrived.
        ASSERT_FALSE(pad.rumbles.empty());
        EXPECT_EQ(pad.rumbles.back().low, c.low) << c.left;
        EXPECT_EQ(pad.rumbles.back().high, c.high) << c.right;
    }

    pad.Detach();
    input.UpdateGamepad();
    Run(entity, "Pads", "Connected");
    EXPECT_EQ(Calls(), std::vector<std::string>{"none"});
    // The list of rumbles outlives the detach, so an unchanged length proves that the call below
    // sent nothing to the pad.
    const std::size_t rumbles = pad.rumbles.size();
    int32_t left = 100;
    int32_t right = 200;
    void* arguments[] = {&left, &right};
    EXPECT_EQ(Printed([&] { Call(entity, "Pads", "Vibrate", arguments); }), "") << "no pad: nothing to report";
    EXPECT_EQ(pad.rumbles.size(), rumbles);
}

// Each case asks from a script of the current scene; a real frame then carries the request out.
TEST_F(WindowInputCalls, SceneChangesHappenAtTheEndOfTheFrameToTheSceneNamedLast) {
    BK::Manager::SceneManager& scenes = *Engine().GetSceneManager();
    struct Case {
        std::vector<const char*> names;  // null: a null string
        const char* scene;               // the scene afterwards
        const char* printed;             // part of what the engine printed
        bool requested;                  // a request stood before the frame
    };
    // Each row starts in the scene the row before ended in. In the third, Nowhere replaces the
    // request for Second and then fails to load, so Third stays. In the last, the null name
    // doesn't cancel the earlier request, so Second is loaded.
    const Case cases[] = {
        {{"Second"}, "Second", "", true},
        {{"Second", "Third"}, "Third", "", true},
        {{"Second", "Nowhere"}, "Third", "Scene \"Resources\\Scenes\\Nowhere.scene\" was not loaded", true},
        {{nullptr}, "Third", "BK.Scene::ChangeScene: the scene name is null; the scene stays", false},
        {{"Second", nullptr}, "Second", "BK.Scene::ChangeScene: the scene name is null", true},
    };
    for (const Case& c : cases) {
        const BKCS::Entity entity = AddScripted("Asking", {"Scenes"});
        const std::string before = scenes.currentName;
        bool requested = false;
        const std::string printed = Printed([&] {
            for (const char* name : c.names) {
                // A string argument is the runtime string pointer itself, not its address as with
                // integers; a null pointer is a null string in the script.
                void* arguments[] = {name ? BK::Scripting::Calls::NewString(name) : nullptr};
                Call(entity, "Scenes", "Change", arguments);
            }
            // The flag has to be read between the script calls and the frame, because Update
            // carries the request out and leaves the flag false.
            requested = scenes.changeRequested;
            EXPECT_TRUE(World().IsAlive(entity)) << "the calling script runs on";
            Engine().Update();
        });
        // Change logs "asked" after each request, so one line per name shows that the calls
        // returned normally, null names included.
        EXPECT_EQ(Calls().size(), c.names.size()) << c.scene;
        // An empty expected text is found in any output, so the first two rows place no demand on
        // what was printed.
        EXPECT_NE(printed.find(c.printed), std::string::npos) << printed;
        EXPECT_EQ(requested, c.requested) << c.scene;
        EXPECT_FALSE(scenes.changeRequested);
        EXPECT_EQ(scenes.currentName, c.scene);
        if (c.scene != before) {
            ASSERT_TRUE(World().IsAlive(0));
            EXPECT_EQ(World().GetComponent<ObjectComponent>(0).name, std::string("From ") + c.scene);
            // The new scene may reuse the old entity's id, so being alive isn't proof that the old
            // entity stayed; the name decides. The component is read only if the id is alive.
            EXPECT_FALSE(World().IsAlive(entity) && World().GetComponent<ObjectComponent>(entity).name == "Asking")
                << "the old scene's entities went";
        } else {
            EXPECT_TRUE(World().IsAlive(entity)) << "nothing changed";
            // With no scene change nothing else removes this entity, and it would still be there
            // in the next row.
            World().DestroyEntity(entity);
        }
    }
}

TEST_F(WindowInputCalls, VideoCallsWorkOnTheComponentAndLeaveOtherEntitiesAlone) {
    const BKCS::Entity entity = AddScripted("Screen", {"Videos"});
    World().AddComponent(entity, VideoRendererComponent{});
    // The component is looked up anew at each use, so no reference is kept across script calls or
    // the adding of entities.
    auto video = [&]() -> VideoRendererComponent& { return World().GetComponent<VideoRendererComponent>(entity); };

    struct Step {
        const char* method;
        const char* state;  // started, stopped, loop
        bool play, loop;
    };
    Run(entity, "Videos", "Read");
    EXPECT_EQ(Calls(), std::vector<std::string>{"010"}) << "a new component: not started, stopped, no loop";
    // Started and stopped are opposites in each row, and loop is independent of them: set once by
    // LoopOn, it survives Stop (011) and the next Play (101) until LoopOff clears it.
    for (const Step step :
         {Step{"Play", "100", true, false}, Step{"LoopOn", "101", true, true}, Step{"Stop", "011", false, true},
          Step{"Play", "101", true, true}, Step{"LoopOff", "100", true, false}}) {
        Run(entity, "Videos", step.method);
        Run(entity, "Videos", "Read");
        EXPECT_EQ(Calls(), std::vector<std::string>{step.state}) << step.method;
        EXPECT_EQ(video().play, step.play) << step.method;
        EXPECT_EQ(video().loop, step.loop) << step.method;
    }

    Run(entity, "Videos", "OpenRed");
    EXPECT_EQ(video()._filepath, RedClip);
    EXPECT_TRUE(video().opened);
    ASSERT_NE(video().frameTexture, nullptr);
    // The pointer is kept so that the second OpenRed can be seen to leave the same texture in
    // place.
    const BK::Asset::Texture* texture = video().frameTexture;
    Run(entity, "Videos", "OpenRed");
    EXPECT_EQ(video().frameTexture, texture) << "the same path again changes nothing";
    EXPECT_NE(Printed([&] { Run(entity, "Videos", "OpenNull"); }).find("BK.Video::SetVideo: the path is null"),
              std::string::npos);
    // A null path is refused and the open clip stays as it was, unlike the missing file below,
    // whose path is stored while opened turns false.
    EXPECT_EQ(video()._filepath, RedClip);
    EXPECT_TRUE(video().opened);
    EXPECT_NE(Printed([&] { Run(entity, "Videos", "OpenMissing"); }).find("could not be opened"), std::string::npos);
    EXPECT_EQ(video()._filepath, MissingClip);
    EXPECT_FALSE(video().opened);

    // A live entity without the component, then ids of no live entity: setters change nothing
    // and say so, getters answer not started, stopped, no loop.
    const BKCS::Entity bare = AddScripted("Bare", {"Videos"});
    // Of these five methods only Read writes to the log, which is why a single "010" is expected
    // afterwards although five calls were made.
    const std::string printed = Printed([&] {
        for (const char* method : {"Play", "LoopOn", "OpenRed", "Read", "Stop"})
            Run(bare, "Videos", method);
    });
    for (const char* call : {"BK.Video::PlayVideo", "BK.Video::SetLoop", "BK.Video::SetVideo",
                             "BK.Video::IsVideoStarted", "BK.Video::StopVideo"})
        EXPECT_NE(printed.find(std::string(call) + ": entity " + std::to_string(bare)), std::string::npos) << call;
    EXPECT_EQ(Calls(), std::vector<std::string>{"010"});
    // The setters must not add the component they failed to find.
    EXPECT_FALSE(World().HasComponent<VideoRendererComponent>(bare));

    const std::string badIds = Printed([&] { Run(entity, "Videos", "BadIds"); });
    // The outer parentheses keep the commas inside the braces from being taken as separate macro
    // arguments. There is one line per bad id, so the script got through the whole loop without
    // being stopped by an exception.
    EXPECT_EQ(Calls(), (std::vector<std::string>{"010", "010", "010"}));
    for (const char* id : {"-1", "4000", "2000000"})
        EXPECT_NE(badIds.find(std::string("BK.Video::PlayVideo: entity ") + id + " is not alive"), std::string::npos)
            << id;
    EXPECT_TRUE(World().IsAlive(entity));
}

}  // namespace
