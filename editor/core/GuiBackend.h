// The GUI's platform and renderer back ends behind one short interface: Debian's SDL2 and
// OpenGL 3 back ends for the engine window, and a null one (fixed display size and step, nothing
// drawn) for tests. Depends on Dear ImGui.
#pragma once

#include <imgui.h>

#include <deque>
#include <memory>
#include <string>

namespace BK::Editor {

class GuiBackend {
public:
    virtual ~GuiBackend() = default;
    // Called with the GUI context current, once, before the first frame.
    virtual void Init() = 0;
    // Display size, time step and input for the next ImGui::NewFrame.
    virtual void NewFrame() = 0;
    virtual void RenderDrawData(ImDrawData* data) = 0;
    virtual void Shutdown() = 0;
};

// The engine window's back ends: SDL2 input (every SDL event reaches the GUI through the window
// layer's event hook, installed by Init and removed by Shutdown; key and text events through a
// GuiKeyQueue) and the OpenGL 3 renderer.
std::unique_ptr<GuiBackend> MakeWindowBackend(void* sdlWindow, void* glContext);

// Key and text events for the GUI, which reads the key state once per frame: each frame takes
// the events in order up to the first that would change a key a second time, so a key pressed
// and released within one frame is down in that frame and up in the next, with the modifier keys
// and the typed text of that moment. Keys are SDL scancodes, as the SDL2 back end's key map has
// them; events are SDL_Events passed as void*, to keep SDL out of this header.
class GuiKeyQueue {
public:
    // Keeps a key or text event for the frames to come (true); false for any other event.
    bool Take(const void* sdlEvent);
    // Hands io the next frame's events: KeysDown by scancode, the typed text, and the modifier
    // flags from the state of the modifier keys.
    void Apply(ImGuiIO& io);
    bool Empty() const { return pending_.empty(); }

private:
    struct Entry {
        int scancode = -1;  // -1 for text
        bool down = false;
        std::string text;
    };
    std::deque<Entry> pending_;
};

// No window and no drawing: a fixed display size and time step, the font atlas built so that text
// has sizes, and the key map set to ImGuiKey values so that tests can press keys by io.KeysDown.
class NullGuiBackend : public GuiBackend {
public:
    explicit NullGuiBackend(ImVec2 displaySize = ImVec2(1280.0f, 720.0f), float step = 1.0f / 60.0f)
        : displaySize_(displaySize), step_(step) {}
    void Init() override;
    void NewFrame() override;
    void RenderDrawData(ImDrawData*) override {}
    void Shutdown() override {}

private:
    ImVec2 displaySize_;
    float step_;
};

}  // namespace BK::Editor
