// Keys pressed and released within one frame, as a slow editor frame (a few a second) sees a
// quick typist: the GUI's key queue spreads each key's changes over frames (a table of event
// orders on a bare GUI context), and in the editor on the window back end with SDL events
// pushed into the window's queue, a text field takes Backspace and Ctrl+A, and the play keys
// and a Ctrl shortcut reach the editor through the input manager's poll. The editor part needs
// an X display.
#include <SDL.h>

#include <string>
#include <vector>

#include "EditorGuiFixture.h"
#include "editor/core/GuiBackend.h"
#include "events/KeyEvents.h"
#include "input/InputManager.h"
#include "input/InputSystem.h"
#include "platform/Window.h"

namespace {

SDL_Event KeyEvent(SDL_Scancode scancode, bool down, bool repeat = false) {
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat ? 1 : 0;
    event.key.keysym.scancode = scancode;
    event.key.timestamp = SDL_GetTicks();
    return event;
}

SDL_Event TextEvent(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    return event;
}

struct FrameState {
    std::vector<SDL_Scancode> down;  // every key down in the frame
    bool ctrl = false;
    std::string text;
};

struct QueueCase {
    const char* name;
    std::vector<SDL_Event> before;  // applied in a frame of their own first
    std::vector<SDL_Event> events;  // all before one frame
    std::vector<FrameState> frames;
};

TEST(GuiKeyQueue, EachFrameTakesTheEventsUpToAKeysSecondChange) {
    const SDL_Event text = TextEvent("a");
    const QueueCase cases[] = {
        {"pressed and released",
         {},
         {KeyEvent(SDL_SCANCODE_BACKSPACE, true), KeyEvent(SDL_SCANCODE_BACKSPACE, false)},
         {{{SDL_SCANCODE_BACKSPACE}, false, ""}, {{}, false, ""}}},
        {"Ctrl+A typed",
         {},
         {KeyEvent(SDL_SCANCODE_LCTRL, true), KeyEvent(SDL_SCANCODE_A, true), KeyEvent(SDL_SCANCODE_A, false),
          KeyEvent(SDL_SCANCODE_LCTRL, false)},
         {{{SDL_SCANCODE_A, SDL_SCANCODE_LCTRL}, true, ""}, {{}, false, ""}}},
        {"Ctrl held before, let go after the key",
         {KeyEvent(SDL_SCANCODE_RCTRL, true)},
         {KeyEvent(SDL_SCANCODE_A, true), KeyEvent(SDL_SCANCODE_A, false), KeyEvent(SDL_SCANCODE_RCTRL, false)},
         {{{SDL_SCANCODE_A, SDL_SCANCODE_RCTRL}, true, ""}, {{}, false, ""}}},
        {"text keeps its place among the keys",
         {},
         {text, KeyEvent(SDL_SCANCODE_BACKSPACE, true), KeyEvent(SDL_SCANCODE_BACKSPACE, false), TextEvent("c")},
         {{{SDL_SCANCODE_BACKSPACE}, false, "a"}, {{}, false, "c"}}},
        {"a key pressed twice",
         {},
         {KeyEvent(SDL_SCANCODE_DELETE, true), KeyEvent(SDL_SCANCODE_DELETE, false),
          KeyEvent(SDL_SCANCODE_DELETE, true), KeyEvent(SDL_SCANCODE_DELETE, false)},
         {{{SDL_SCANCODE_DELETE}, false, ""}, {{}, false, ""}, {{SDL_SCANCODE_DELETE}, false, ""}, {{}, false, ""}}},
        {"auto-repeat changes nothing",
         {},
         {KeyEvent(SDL_SCANCODE_LEFT, true), KeyEvent(SDL_SCANCODE_LEFT, true, true),
          KeyEvent(SDL_SCANCODE_LEFT, false)},
         {{{SDL_SCANCODE_LEFT}, false, ""}, {{}, false, ""}}},
    };
    for (const QueueCase& c : cases) {
        SCOPED_TRACE(c.name);
        ImGuiContext* context = ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        BK::Editor::GuiKeyQueue queue;
        for (const SDL_Event& event : c.before)
            EXPECT_TRUE(queue.Take(&event));
        queue.Apply(io);
        for (const SDL_Event& event : c.events)
            EXPECT_TRUE(queue.Take(&event));
        for (std::size_t frame = 0; frame < c.frames.size(); ++frame) {
            io.InputQueueCharacters.resize(0);
            queue.Apply(io);
            std::vector<SDL_Scancode> down;
            for (int key = 0; key < IM_ARRAYSIZE(io.KeysDown); ++key)
                if (io.KeysDown[key])
                    down.push_back(static_cast<SDL_Scancode>(key));
            std::string typed;
            for (const ImWchar character : io.InputQueueCharacters)
                typed += static_cast<char>(character);
            EXPECT_EQ(down, c.frames[frame].down) << "frame " << frame;
            EXPECT_EQ(io.KeyCtrl, c.frames[frame].ctrl) << "frame " << frame;
            EXPECT_EQ(typed, c.frames[frame].text) << "frame " << frame;
        }
        EXPECT_TRUE(queue.Empty());
        SDL_Event click{};
        click.type = SDL_MOUSEBUTTONDOWN;
        EXPECT_FALSE(queue.Take(&click)) << "not a key or text event";
        ImGui::DestroyContext(context);
    }
}

// A window of the test's own with one text field, focused when asked.
class TextField : public BK::Editor::ImGuiWindows {
public:
    TextField() : ImGuiWindows(true) {}
    void Update(std::shared_ptr<BKCS::World>&) override {
        ImGui::SetNextWindowPos(ImVec2(400.0f, 300.0f));
        ImGui::SetNextWindowSize(ImVec2(300.0f, 80.0f));
        ImGui::Begin("Text Field Test");
        if (focus) {
            ImGui::SetKeyboardFocusHere();
            focus = false;
        }
        ImGui::InputText("Field", buffer, sizeof buffer);
        ImGui::End();
    }
    std::string GetName() const override { return "Text Field Test"; }

    bool focus = true;
    char buffer[64] = "";
};

// The editor on the engine window's back ends in a window of its own, with an input manager
// and the input system polling as the fixed steps do. Events are pushed into SDL's queue and
// reach the GUI and the input state through the window's pump, as real ones do.
class ShortPressEditor : public EditorTest::EditorGui {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(window.Create("Short Key Press Test", 1280, 720)) << window.LastError();
        EditorGui::SetUp();
        world->RegisterSystem<BK::System::InputSystem>()->Init();
    }
    void TearDown() override {
        if (!window.IsOpen())
            return;
        if (auto input = world->GetSystem<BK::System::InputSystem>())
            input->Exit();
        EditorGui::TearDown();
    }

    std::unique_ptr<BK::Editor::GuiBackend> MakeBackend() override {
        return BK::Editor::MakeWindowBackend(window.NativeWindow(), window.NativeContext());
    }

    static void Push(std::vector<SDL_Event> events) {
        for (SDL_Event& event : events)
            ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }

    // One engine frame: the window's events, one fixed step's polls, the editor frame.
    void EngineFrame(int count = 1) {
        for (int i = 0; i < count; ++i) {
            window.PumpEvents({});
            input.UpdateMouse();
            input.UpdateKeyboard();
            Frame();
        }
    }

    // A key pressed and released before one frame, Ctrl held with it when asked.
    void Tap(SDL_Scancode key, bool ctrl = false) {
        std::vector<SDL_Event> events;
        if (ctrl)
            events.push_back(KeyEvent(SDL_SCANCODE_LCTRL, true));
        events.push_back(KeyEvent(key, true));
        events.push_back(KeyEvent(key, false));
        if (ctrl)
            events.push_back(KeyEvent(SDL_SCANCODE_LCTRL, false));
        Push(events);
        EngineFrame();
    }

    Platform::Window window;
    BK::Manager::InputManager input;
};

TEST_F(ShortPressEditor, ATextFieldTakesBackspaceAndCtrlAPressedWithinOneFrame) {
    auto field = std::make_unique<TextField>();
    TextField& text = *field;
    editor->windows.push_back(std::move(field));
    editor->windowOpenFlags.push_back(true);
    EngineFrame(2);
    Push({TextEvent("a"), TextEvent("b"), TextEvent("c")});
    EngineFrame();
    ASSERT_STREQ(text.buffer, "abc");
    Tap(SDL_SCANCODE_BACKSPACE);
    EXPECT_STREQ(text.buffer, "ab");
    EngineFrame();
    Tap(SDL_SCANCODE_A, true);  // selects all, then typing replaces it
    EngineFrame();
    Push({KeyEvent(SDL_SCANCODE_X, true), TextEvent("x"), KeyEvent(SDL_SCANCODE_X, false)});
    EngineFrame(2);
    EXPECT_STREQ(text.buffer, "x");
}

TEST_F(ShortPressEditor, PlayKeysAndShortcutsPressedWithinOneFrameReachTheEditor) {
    EngineFrame();
    Tap(SDL_SCANCODE_F5);
    EXPECT_TRUE(editor->playing);
    EngineFrame();
    Tap(SDL_SCANCODE_F6);
    EXPECT_TRUE(editor->paused);
    EngineFrame();
    Tap(SDL_SCANCODE_F5);
    EXPECT_TRUE(editor->playing) << "F5 resumes";
    Tap(SDL_SCANCODE_F7);
    EXPECT_FALSE(editor->playing);
    EXPECT_FALSE(editor->paused);

    EditorTest::Counter<CtrlSTriggered> saves;
    EditorTest::Counter<CtrlBReleased> boards;
    Tap(SDL_SCANCODE_S, true);
    Tap(SDL_SCANCODE_B, true);
    EXPECT_EQ(saves.count, 1);
    EXPECT_EQ(boards.count, 1);
}

}  // namespace
