// Framebuffer manager: construction, the "PostProcessing" section, the resize and play-state
// handlers, and the post-processing passes.
#include "rendering/FBOManager.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <utility>

#include "assets/AssetManager.h"
#include "core/EventBus.h"
#include "events/EditorEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "reflection/TypedSerialization.h"
#include "rendering/GpuPassTimer.h"
#include "rendering/Uniforms.h"

namespace BK::Manager {

namespace {

constexpr const char* ScreenVertexPath = "Resources\\Shaders\\screen.vert";
constexpr const char* BrightPassPath = "Resources\\Shaders\\brightPass.frag";
constexpr const char* FinalPath = "Resources\\Shaders\\final.frag";
constexpr const char* BlurPath = "Resources\\Shaders\\blur.frag";
constexpr const char* ScreenFragmentPath = "Resources\\Shaders\\screen.frag";

Asset::ShaderProgram* ScreenProgram(const char* fragmentPath) {
    AssetManager* assets = AssetManager::Current();
    if (!assets)
        return nullptr;
    assets->LoadShaderProgram(ScreenVertexPath, fragmentPath, "");
    return assets->GetShaderProgram(std::string(ScreenVertexPath) + fragmentPath);
}

}  // namespace

using namespace Rendering;

FBOManager::FBOManager() {
    brightPassProgram = ScreenProgram(BrightPassPath);
    finalProgram = ScreenProgram(FinalPath);
    blurProgram = ScreenProgram(BlurPath);
    screenProgram = ScreenProgram(ScreenFragmentPath);

    for (auto& framebuffer : framebuffers) {
        framebuffer = std::make_unique<Framebuffer<1>>(StartWidth, StartHeight);
        framebuffer->AddColorAttachmentRGBA();
        framebuffer->AddDepthRenderbuffer();
        framebuffer->Complete();
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer->fbo);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    UseProgram(screenProgram);
    SetInt(screenProgram, "uScreenTexture", 0);

    // The passes read their inputs through these, leaving the textures' own parameters alone:
    // clamped to the edge texel, which software GL samples on its fast 8-bit path (the legacy
    // clamp of the attachments is not on it).
    glGenSamplers(1, &texelSampler);
    glGenSamplers(1, &blurSampler);
    for (const GLuint sampler : {texelSampler, blurSampler}) {
        const GLint filter = sampler == blurSampler ? GL_LINEAR : GL_NEAREST;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }

    EventBus::Subscribe<WindowsResizeEvent>(this, [this](const WindowsResizeEvent* e) { return OnWindowResize(e); });
    EventBus::Subscribe<EditorGameWindowResize>(
        this, [this](const EditorGameWindowResize* e) { return OnEditorGameWindowResize(e); });
    EventBus::Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent* e) { return OnScenePlay(e); });
    EventBus::Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent* e) { return OnScenePause(e); });
    EventBus::Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent* e) { return OnSceneStop(e); });
}

FBOManager::~FBOManager() {
    for (auto& framebuffer : framebuffers)
        framebuffer.reset();
    glDeleteSamplers(1, &texelSampler);
    glDeleteSamplers(1, &blurSampler);
    EventBus::Unsubscribe(this);
}

// ---------------------------------------------------------------------------------------------
// The "PostProcessing" section

void FBOManager::Serialize() {
    Serialization::Serialize("Bloom", &bloom);
    Serialization::Serialize("Bloom Samples", &bloomSamples);
    Serialization::Serialize("Bloom Offset Size", &bloomOffsetSize);
    Serialization::Serialize("Bloom Intensity", &bloomIntensity);
}

void FBOManager::Deserialize(const rapidjson::Value& value) {
    Serialization::Deserialize(value, "Bloom", &bloom);
    Serialization::Deserialize(value, "Bloom Samples", &bloomSamples);
    Serialization::Deserialize(value, "Bloom Offset Size", &bloomOffsetSize);
    Serialization::Deserialize(value, "Bloom Intensity", &bloomIntensity);
}

// ---------------------------------------------------------------------------------------------
// Sizes and play state

void FBOManager::ResizeFramebuffers(int32_t width, int32_t height) {
    for (auto& framebuffer : framebuffers)
        framebuffer->Resize(width, height);
}

bool FBOManager::OnWindowResize(const WindowsResizeEvent* event) {
    windowWidth = event->width;
    windowHeight = event->height;
    clientWidth = event->windowWidth;
    clientHeight = event->windowHeight;
    ResizeFramebuffers(windowWidth, windowHeight);
    return false;
}

bool FBOManager::OnEditorGameWindowResize(const EditorGameWindowResize* event) {
    gameViewWidth = event->width;
    gameViewHeight = event->height;
    ResizeFramebuffers(gameViewWidth, gameViewHeight);
    return false;
}

bool FBOManager::OnScenePlay(const ScenePlayEvent*) {
    presentToWindow = true;
    ResizeFramebuffers(windowWidth, windowHeight);
    return false;
}

bool FBOManager::OnScenePause(const ScenePauseEvent*) {
    presentToWindow = false;
    return false;
}

bool FBOManager::OnSceneStop(const SceneStopEvent*) {
    presentToWindow = false;
    ResizeFramebuffers(gameViewWidth, gameViewHeight);
    return false;
}

// ---------------------------------------------------------------------------------------------
// Post-processing

template <class Inputs>
void FBOManager::Pass(Framebuffer<1>& target, const Asset::ShaderProgram* program, const char* name, int repeat,
                      Coverage coverage, Inputs&& inputs) {
    // The quad covers the target: no depth test, and an opaque pass neither clears nor blends.
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, target.width, target.height);
    if (coverage == Coverage::Blended)
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    else
        glDisable(GL_BLEND);
    UseProgram(program);
    inputs();
    DrawFullscreenQuad();
    EndGpuPass(name, repeat);
    glEnable(GL_BLEND);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void FBOManager::PostProcess() {
    Framebuffer<1>& scene = *framebuffers[0];
    Framebuffer<1>& finalImage = *framebuffers[1];
    Framebuffer<1>& rays = *framebuffers[2];

    // What the other renderers drew into the scene since the ray mask.
    EndGpuPass("effects and UI");
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_DEPTH_TEST);
    // Every pass but the blur reads its inputs at texel centres, the same size as its target.
    for (GLuint unit = 0; unit < 3; ++unit)
        glBindSampler(unit, texelSampler);
    if (bloom) {
        Pass(*framebuffers[3], brightPassProgram, "bright pass", 0, Coverage::Opaque, [&] {
            SetInt(brightPassProgram, "uScreenTexture", 0);
            scene.BindTexture(0, 0);
        });

        UseProgram(blurProgram);
        SetInt(blurProgram, "uBrightPass", 0);
        SetFloat(blurProgram, "uOffsetSize", bloomOffsetSize);

        Framebuffer<1>* source = framebuffers[3].get();
        Framebuffer<1>* target = framebuffers[4].get();
        const int32_t passes = std::min(bloomSamples, MaxBloomPasses);
        glBindSampler(0, blurSampler);
        for (int32_t i = 0; i < passes; ++i) {
            Pass(*target, blurProgram, "blur", i + 1, Coverage::Opaque, [&] { source->BindTexture(0, 0); });
            std::swap(source, target);
        }
        glBindSampler(0, texelSampler);

        // The ping-pong buffer that does not hold the last blur result takes the rays.
        Pass(*target, brightPassProgram, "ray bright pass", 0, Coverage::Opaque, [&] {
            SetInt(brightPassProgram, "uScreenTexture", 0);
            rays.BindTexture(0, 0);
        });

        Pass(finalImage, finalProgram, "composite", 0, Coverage::Blended, [&] {
            SetInt(finalProgram, "uBlur", 0);
            SetInt(finalProgram, "uFinal", 1);
            SetInt(finalProgram, "uRay", 2);
            SetFloat(finalProgram, "uIntensity", bloomIntensity);
            SetFloat(finalProgram, "uSaturateScale", saturateScale);
            source->BindTexture(0, 0);
            scene.BindTexture(1, 0);
            target->BindTexture(2, 0);
        });
    } else {
        Pass(finalImage, screenProgram, "copy", 0, Coverage::Blended, [&] { scene.BindTexture(0, 0); });
    }

    if (presentToWindow) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        glViewport((clientWidth - finalImage.width) / 2, (clientHeight - finalImage.height) / 2, finalImage.width,
                   finalImage.height);
        UseProgram(screenProgram);
        SetInt(screenProgram, "uScreenTexture", 0);
        finalImage.BindTexture(0, 0);
        finalImage.DrawQuad();
        EndGpuPass("present");
    } else {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    }
    for (GLuint unit = 0; unit < 3; ++unit)
        glBindSampler(unit, 0);
}

}  // namespace BK::Manager
