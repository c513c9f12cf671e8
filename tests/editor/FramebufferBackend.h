// An editor GUI back end for pixel tests: the null back end's input and timing, drawing for real
// into an off-screen framebuffer of the display's size through Dear ImGui's OpenGL 3 renderer.
// Needs a current GL context (TestSupport::HaveGLContext).
#pragma once

#include <backends/imgui_impl_opengl3.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "editor/core/GuiBackend.h"

namespace EditorTest {

class FramebufferBackend : public BK::Editor::NullGuiBackend {
public:
    void Init() override {
        NullGuiBackend::Init();
        ImGui_ImplOpenGL3_Init("#version 330");
        glGenFramebuffers(1, &framebuffer_);
        glGenRenderbuffers(1, &colour_);
        glBindRenderbuffer(GL_RENDERBUFFER, colour_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, Width, Height);
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colour_);
        complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    void NewFrame() override {
        ImGui_ImplOpenGL3_NewFrame();
        NullGuiBackend::NewFrame();
    }
    void RenderDrawData(ImDrawData* data) override {
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer_);
        glViewport(0, 0, Width, Height);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(data);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    void Shutdown() override {
        ImGui_ImplOpenGL3_Shutdown();
        glDeleteRenderbuffers(1, &colour_);
        glDeleteFramebuffers(1, &framebuffer_);
    }
    // The colour drawn at a point of the display (top-left origin).
    std::array<uint8_t, 4> Pixel(ImVec2 at) const {
        std::array<uint8_t, 4> rgba{};
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glReadPixels(static_cast<int>(at.x), Height - 1 - static_cast<int>(at.y), 1, 1, GL_RGBA, GL_UNSIGNED_BYTE,
                     rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return rgba;
    }

    // The colours of a rectangle of the display (top-left origin, clipped to it), RGBA, the
    // bottom row first.
    std::vector<uint8_t> Block(ImVec2 min, ImVec2 max, int& width, int& height) const {
        const int x0 = std::clamp(static_cast<int>(min.x), 0, Width),
                  x1 = std::clamp(static_cast<int>(max.x), 0, Width);
        const int y0 = std::clamp(static_cast<int>(min.y), 0, Height),
                  y1 = std::clamp(static_cast<int>(max.y), 0, Height);
        width = std::max(0, x1 - x0);
        height = std::max(0, y1 - y0);
        std::vector<uint8_t> rgba(static_cast<std::size_t>(width) * height * 4);
        if (rgba.empty())
            return rgba;
        glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer_);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x0, Height - y1, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return rgba;
    }

    static constexpr int Width = 1280;
    static constexpr int Height = 720;
    bool complete = false;

private:
    GLuint framebuffer_ = 0;
    GLuint colour_ = 0;
};

}  // namespace EditorTest
