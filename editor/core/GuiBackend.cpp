// The window back ends (Debian's libimgui SDL2 and OpenGL 3 back ends) and the null back end.
#include "editor/core/GuiBackend.h"

#include <SDL.h>
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include <bitset>

#include "platform/Window.h"

namespace BK::Editor {

namespace {

// Carries SDL events and frame data to Dear ImGui, or fixed values when there is no window. The
// event hook offers each event to the key queue first and passes on to the SDL2 back end what the
// queue declines. Queued keys and text wait until NewFrame, where Apply writes them to the IO
// state. Init must come before the first NewFrame, and ImGui::NewFrame after each one.
class WindowBackend : public GuiBackend {
public:
    WindowBackend(void* window, void* context) : window_(window), context_(context) {}

    void Init() override {
        ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window_), context_);
        ImGui_ImplOpenGL3_Init("#version 330");
        // The GUI sees every event first, as a window procedure hands it every message.
        Platform::SetNativeEventHook([this](const void* event) {
            if (!keys_.Take(event))
                ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event));
        });
    }
    void NewFrame() override {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
        // Runs after the SDL2 back end's own frame start, so the modifier flags from the queue are
        // the ones ImGui::NewFrame reads.
        keys_.Apply(ImGui::GetIO());
    }
    void RenderDrawData(ImDrawData* data) override { ImGui_ImplOpenGL3_RenderDrawData(data); }
    void Shutdown() override {
        // The hook goes first: it captures this object and calls the SDL2 back end, which is shut
        // down below.
        Platform::SetNativeEventHook(nullptr);
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }

private:
    void* window_;
    void* context_;
    GuiKeyQueue keys_;
};

}  // namespace

std::unique_ptr<GuiBackend> MakeWindowBackend(void* sdlWindow, void* glContext) {
    return std::make_unique<WindowBackend>(sdlWindow, glContext);
}

bool GuiKeyQueue::Take(const void* sdlEvent) {
    const SDL_Event& event = *static_cast<const SDL_Event*>(sdlEvent);
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            pending_.push_back({event.key.keysym.scancode, event.type == SDL_KEYDOWN, {}});
            return true;
        case SDL_TEXTINPUT:
            // The text is copied, since the event may be gone when Apply runs.
            pending_.push_back({-1, false, event.text.text});
            return true;
        default:
            return false;
    }
}

void GuiKeyQueue::Apply(ImGuiIO& io) {
    constexpr int KeyCount = IM_ARRAYSIZE(io.KeysDown);
    std::bitset<KeyCount> changed;
    while (!pending_.empty()) {
        const Entry& entry = pending_.front();
        if (entry.scancode < 0) {
            io.AddInputCharactersUTF8(entry.text.c_str());
        } else if (entry.scancode < KeyCount && io.KeysDown[entry.scancode] != entry.down) {
            // With A down, A up queued in one frame, the down is applied and marked, and the up
            // stops the loop unpopped. The next call starts with no marks and applies it. A key
            // repeat changes nothing, so it is just dropped.
            if (changed[entry.scancode])
                break;  // its second change, and everything after it, is the next frame's
            changed.set(entry.scancode);
            io.KeysDown[entry.scancode] = entry.down;
        }
        pending_.pop_front();
    }
    // Read from KeysDown after the loop, so a modifier released in a postponed event still counts
    // as held.
    auto down = [&io](SDL_Scancode left, SDL_Scancode right) { return io.KeysDown[left] || io.KeysDown[right]; };
    io.KeyShift = down(SDL_SCANCODE_LSHIFT, SDL_SCANCODE_RSHIFT);
    io.KeyCtrl = down(SDL_SCANCODE_LCTRL, SDL_SCANCODE_RCTRL);
    io.KeyAlt = down(SDL_SCANCODE_LALT, SDL_SCANCODE_RALT);
    io.KeySuper = down(SDL_SCANCODE_LGUI, SDL_SCANCODE_RGUI);
}

void NullGuiBackend::Init() {
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "brask_null";
    io.BackendRendererName = "brask_null";
    // As the OpenGL 3 renderer: draw lists past 64K vertices (a large board) are split by offset.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // Asking for the pixels builds the atlas, which ImGui::NewFrame requires.
    io.Fonts->GetTexDataAsRGBA32(&pixels, &width, &height);
    io.Fonts->SetTexID(reinterpret_cast<ImTextureID>(static_cast<intptr_t>(1)));
    for (int key = 0; key < ImGuiKey_COUNT; ++key)
        io.KeyMap[key] = key;
}

void NullGuiBackend::NewFrame() {
    ImGuiIO& io = ImGui::GetIO();
    io.DisplaySize = displaySize_;
    io.DisplayFramebufferScale = ImVec2(1.0f, 1.0f);
    io.DeltaTime = step_;
}

}  // namespace BK::Editor
