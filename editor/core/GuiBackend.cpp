// The window back ends (Debian's libimgui SDL2 and OpenGL 3 back ends) and the null back end.
#include "editor/core/GuiBackend.h"

#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>

#include "platform/Window.h"

namespace BK::Editor {

namespace {

class WindowBackend : public GuiBackend {
public:
    WindowBackend(void* window, void* context) : window_(window), context_(context) {}

    void Init() override {
        ImGui_ImplSDL2_InitForOpenGL(static_cast<SDL_Window*>(window_), context_);
        ImGui_ImplOpenGL3_Init("#version 330");
        // The GUI sees every event first, as a window procedure hands it every message.
        Platform::SetNativeEventHook(
            [](const void* event) { ImGui_ImplSDL2_ProcessEvent(static_cast<const SDL_Event*>(event)); });
    }
    void NewFrame() override {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplSDL2_NewFrame();
    }
    void RenderDrawData(ImDrawData* data) override { ImGui_ImplOpenGL3_RenderDrawData(data); }
    void Shutdown() override {
        Platform::SetNativeEventHook(nullptr);
        ImGui_ImplOpenGL3_Shutdown();
        ImGui_ImplSDL2_Shutdown();
    }

private:
    void* window_;
    void* context_;
};

}  // namespace

std::unique_ptr<GuiBackend> MakeWindowBackend(void* sdlWindow, void* glContext) {
    return std::make_unique<WindowBackend>(sdlWindow, glContext);
}

void NullGuiBackend::Init() {
    ImGuiIO& io = ImGui::GetIO();
    io.BackendPlatformName = "brask_null";
    io.BackendRendererName = "brask_null";
    // As the OpenGL 3 renderer: draw lists past 64K vertices (a large board) are split by offset.
    io.BackendFlags |= ImGuiBackendFlags_RendererHasVtxOffset;
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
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
