// Framebuffer manager: construction, the "PostProcessing" section, the resize and play-state
// handlers, and the post-processing passes.
#include "rendering/FBOManager.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <limits>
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

// The blur at reduced sizes. A blur pass averages the centre and four diagonal taps `d` pixels
// off it, read bilinearly. The glow it spreads over many pixels needs no image of full size: a
// long blur keeps its images at half or a quarter of the width and height, in the lower-left
// part of its framebuffers, and leaves a result of half the size that the composite reads
// bilinearly; with taps far enough apart it also starts from a bright pass of half the size,
// each texel the mean of the 2 x 2 pixels it covers. A bilinear read spreads its tap by
// f (1 - f) texels² at fraction f between texel centres, and reduced texels are 2 or 4 pixels
// wide, so the passes move their taps in (or, few passes for taps close together, out) until the
// whole blur, with the bright pass' averaging and the composite's read, spreads as far (in
// variance per axis) as the plain blur's full-size passes do.

// From this far apart (pixels) the taps keep the passes asked for, on images reduced as the glow
// spreads. Closer taps spread too little per pass for a pass between reduced images to match
// one at full size: the blur then runs fewer passes, on half-size images.
constexpr double MinReducedOffset = 1.5;
// The bright pass averages 2 x 2 pixels only when the taps lie this far apart (pixels): the
// averaging moves a thin bright line by up to half a pixel, which a narrower blur still shows.
constexpr double MinAveragedOffset = 2.0;
// Below MinReducedOffset, the half-size passes' taps lie about this far apart (texels): far
// enough for few passes, near enough for the bilinear reads to fill in between the taps, so that
// the glow keeps the smooth shape of the full-size passes' glow.
constexpr double SmallTapTexels = 0.6;
// An image is kept at a reduced size once the passes before it have spread the glow over
// this many of its texels (standard deviation per axis): then the bilinear reads of the next
// pass lose nothing the larger images keep.
constexpr double MinSpreadInTexels = 1.25;

// Fraction f (1 - f) of a place `at` between texel centres: the variance, in texels², that a
// bilinear read there adds.
double Spread(double at) {
    const double fraction = at - std::floor(at);
    return fraction * (1.0 - fraction);
}

// The variance per axis, in source texels², that one pass adds around an output that lies
// `phase` of a texel past a source texel centre: the centre tap weighs 1/5, the diagonal taps at
// plus and minus `offset` texels 4/5.
double TapVariance(double offset, double phase) {
    const double diagonal = offset * offset + 0.5 * (Spread(phase + offset) + Spread(phase - offset));
    return 0.2 * Spread(phase) + 0.8 * diagonal;
}

// The place of output `k` among the source texel centres, for texels of `from` pixels read into
// texels of `to` pixels; the pattern repeats within four outputs for steps of 1, 2 and 4.
constexpr int Places = 4;
double Place(int k, int from, int to) {
    const double at = (k + 0.5) * to / from - 0.5;
    return at - std::floor(at);
}

// The same in pixels² for a pass from texels of `from` pixels to texels of `to` pixels, averaged
// over the places of its outputs among the source texels.
double PassVariance(double offset, int from, int to) {
    double sum = 0.0;
    for (int k = 0; k < Places; ++k)
        sum += TapVariance(offset / from, Place(k, from, to));
    return sum / Places * from * from;
}

// Pixels² per axis of a plain bilinear read of texels of `from` pixels at every pixel.
double ReadVariance(int from) {
    double sum = 0.0;
    for (int k = 0; k < Places; ++k)
        sum += Spread(Place(k, from, 1));
    return sum / Places * from * from;
}

// Pixels² per axis of the mean of `step` x `step` pixels.
double AverageVariance(int step) {
    return (step * step - 1) / 12.0;
}

}  // namespace

FBOManager::BlurPlan FBOManager::PlanBlur(int32_t passes, double offset, bool reducible) {
    BlurPlan plan;
    plan.step.fill(1);
    plan.count = passes;
    offset = std::abs(offset);
    if (!reducible || passes < 3 || passes > MaxBloomPasses || !std::isfinite(offset))
        return plan;
    const double full = PassVariance(offset, 1, 1);
    const double wanted = passes * full;
    if (offset < MinReducedOffset) {
        // Taps this close spread the glow little per pass: fewer passes on images of half the
        // size spread it as far, the first one reducing the full-size bright pass. The half-size
        // passes share what the first pass and the composite's read leave, each spreading about
        // as much as taps SmallTapTexels apart do.
        const double left = (wanted - PassVariance(offset, 1, 2) - ReadVariance(2)) / 4.0;  // in texels²
        const double each = TapVariance(SmallTapTexels, 0.0);
        plan.count = std::min<int32_t>(passes, 1 + std::max(1, static_cast<int>(std::lround(left / each))));
        for (int32_t i = 1; i <= plan.count; ++i)
            plan.step[i] = 2;
    } else {
        // Image i is the result of pass i: image 0 the bright pass, image `passes` the result
        // (half size). An image is at most half the size of the one before it and of the one
        // after it. The first pass already draws at half size: taps this far apart read beyond
        // the 2 x 2 pixels of a half-size texel.
        plan.step[0] = offset >= MinAveragedOffset ? 2 : 1;
        plan.step[passes] = 2;
        for (int32_t i = 1; i < passes; ++i) {
            const double spread = std::sqrt(i * full) / MinSpreadInTexels;  // the largest step it allows
            const int allowed = std::max(spread >= 4.0 ? 4 : 2, int{plan.step[0]});
            const int toEnd = passes - i >= 2 ? 4 : 2 * plan.step[passes];
            plan.step[i] = static_cast<uint8_t>(std::min({allowed, 2 * int{plan.step[i - 1]}, toEnd}));
        }
    }
    const auto spread = [&](double scale) {
        double sum = AverageVariance(plan.step[0]) + ReadVariance(plan.step[plan.count]);
        for (int32_t i = 1; i <= plan.count; ++i) {
            const int from = plan.step[i - 1], to = plan.step[i];
            sum += PassVariance(from > 1 && to > 1 ? scale * offset : offset, from, to);
        }
        return sum;
    };
    double low = 0.5, high = offset < MinReducedOffset ? 4.0 : 1.5;
    if (!(spread(low) <= wanted && wanted <= spread(high))) {
        plan.step.fill(1);
        plan.count = passes;
        return plan;
    }
    for (int i = 0; i < 40; ++i) {
        const double middle = 0.5 * (low + high);
        (spread(middle) < wanted ? low : high) = middle;
    }
    plan.reducedScale = static_cast<float>(0.5 * (low + high));
    return plan;
}

using namespace Rendering;

bool FBOManager::ReducedBlurReady() const {
    // Shaders from before the reduced images ignore the sizes they are given: a game folder
    // that carries its own copies of them keeps the full-size blur.
    const auto has = [](const Asset::ShaderProgram* program, const char* name) {
        return UniformLocation(program, name) != -1;
    };
    return has(brightPassProgram, "uStep") && has(blurProgram, "uSourceStep") && has(blurProgram, "uTargetStep") &&
           has(blurProgram, "uOffsetScale") && has(finalProgram, "uBlurStep");
}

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
                      Coverage coverage, Inputs&& inputs, int step) {
    // The quad covers the target (or its reduced part): no depth test, and an opaque pass neither
    // clears nor blends.
    glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
    glViewport(0, 0, (target.width + step - 1) / step, (target.height + step - 1) / step);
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

Framebuffer<1>* FBOManager::Blur(const BlurPlan& plan, int32_t passes) {
    UseProgram(blurProgram);
    SetInt(blurProgram, "uBrightPass", 0);
    SetFloat(blurProgram, "uOffsetSize", bloomOffsetSize);

    Framebuffer<1>* source = framebuffers[3].get();
    Framebuffer<1>* target = framebuffers[4].get();
    glBindSampler(0, blurSampler);
    for (int32_t i = 0; i < passes; ++i) {
        const int from = plan.step[i], to = plan.step[i + 1];
        Pass(
            *target, blurProgram, "blur", i + 1, Coverage::Opaque,
            [&] {
                SetFloat(blurProgram, "uSourceStep", static_cast<float>(from));
                SetFloat(blurProgram, "uTargetStep", static_cast<float>(to));
                SetFloat(blurProgram, "uOffsetScale", from > 1 && to > 1 ? plan.reducedScale : 1.0f);
                source->BindTexture(0, 0);
            },
            to);
        std::swap(source, target);
    }
    glBindSampler(0, texelSampler);
    return source;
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
        const int32_t passes = std::max(0, std::min(bloomSamples, MaxBloomPasses));
        const BlurPlan plan = PlanBlur(passes,
                                       bloomOffsetSize != 0.0f ? static_cast<double>(scene.width) / bloomOffsetSize
                                                               : std::numeric_limits<double>::infinity(),
                                       ReducedBlurReady());
        const int brightStep = plan.step[0];
        Pass(
            *framebuffers[3], brightPassProgram, "bright pass", 0, Coverage::Opaque,
            [&] {
                SetInt(brightPassProgram, "uScreenTexture", 0);
                SetInt(brightPassProgram, "uStep", brightStep);
                scene.BindTexture(0, 0);
            },
            brightStep);

        Framebuffer<1>* source = Blur(plan, plan.count);

        // A composite that takes the ray mask itself keeps its bright parts; for one that does
        // not, the ping-pong buffer that does not hold the last blur result takes them.
        const bool raysInComposite = UniformLocation(finalProgram, "uRayMask") != -1;
        Framebuffer<1>* rayImage = &rays;
        if (!raysInComposite) {
            rayImage = source == framebuffers[3].get() ? framebuffers[4].get() : framebuffers[3].get();
            Pass(*rayImage, brightPassProgram, "ray bright pass", 0, Coverage::Opaque, [&] {
                SetInt(brightPassProgram, "uScreenTexture", 0);
                SetInt(brightPassProgram, "uStep", 1);
                rays.BindTexture(0, 0);
            });
        }

        // A reduced blur result is read between its texels.
        const int blurStep = plan.step[plan.count];
        if (blurStep > 1)
            glBindSampler(0, blurSampler);
        Pass(finalImage, finalProgram, "composite", 0, Coverage::Blended, [&] {
            SetInt(finalProgram, "uBlur", 0);
            SetInt(finalProgram, "uFinal", 1);
            SetInt(finalProgram, "uRay", 2);
            SetFloat(finalProgram, "uIntensity", bloomIntensity);
            SetFloat(finalProgram, "uSaturateScale", saturateScale);
            SetFloat(finalProgram, "uBlurStep", static_cast<float>(blurStep));
            SetInt(finalProgram, "uRayMask", raysInComposite ? 1 : 0);
            source->BindTexture(0, 0);
            scene.BindTexture(1, 0);
            rayImage->BindTexture(2, 0);
        });
        glBindSampler(0, texelSampler);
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
