// The six off-screen framebuffers one frame passes through, and post-processing: once per frame
// PostProcess turns the scene image (framebuffer 0) into the final image (framebuffer 1), with
// bloom from a bright pass and a ping-pong blur (framebuffers 3 and 4) combined with the scene and
// the bright parts of the ray mask (framebuffer 2), or as a plain copy when bloom is off. While a
// scene plays it also draws the final image centred into the window. The framebuffers follow the
// window (while playing) or the editor's game view (otherwise). The bloom settings are the scene
// section "PostProcessing".
//
// Framebuffers: 0 scene, 1 final, 2 ray mask, 3 bloom ping, 4 bloom pong, 5 spare; each one RGBA
// colour texture and a depth renderbuffer, 1920 x 1080 until the first resize.
//
// Needs the GL context and the AssetManager (for the four programs, all drawn with
// "Resources\Shaders\screen.vert"). Depends on rendering/Framebuffer.h, the asset manager, the
// event bus and the window, editor and scene events, and the serializer's typed front ends.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "core/Installed.h"
#include "rendering/Framebuffer.h"
#include "serialization/SerializarInterface.h"

struct WindowsResizeEvent;
struct EditorGameWindowResize;
struct ScenePlayEvent;
struct ScenePauseEvent;
struct SceneStopEvent;

namespace BK::Asset {
class ShaderProgram;
}

namespace BK::Manager {

class FBOManager : public Serialization::SerializarInterface, public Installed<FBOManager> {
public:
    static constexpr int32_t FramebufferCount = 6;
    static constexpr int32_t StartWidth = 1920;
    static constexpr int32_t StartHeight = 1080;
    // Bound on the blur passes of one frame, whatever "Bloom Samples" a scene or script asks for:
    // a huge count would stall every frame.
    static constexpr int32_t MaxBloomPasses = 64;

    // Creates the programs and the six framebuffers, then subscribes the resize and play-state handlers.
    FBOManager();
    // Deletes the framebuffers and removes the subscriptions.
    ~FBOManager() override;
    FBOManager(const FBOManager&) = delete;
    FBOManager& operator=(const FBOManager&) = delete;

    // The manager that exists now, or null: how the renderers find their framebuffers.

    // "Bloom", "Bloom Samples", "Bloom Offset Size", "Bloom Intensity", in this order.
    void Serialize() override;
    // The same keys; a missing one leaves its field as it is.
    void Deserialize(const rapidjson::Value& value) override;

    // One post-processing run: framebuffer 1 from framebuffers 0 and 2, then the window.
    void PostProcess();

    // Each returns false so that later subscribers receive the event too.
    bool OnWindowResize(const WindowsResizeEvent* event);
    bool OnEditorGameWindowResize(const EditorGameWindowResize* event);
    bool OnScenePlay(const ScenePlayEvent* event);
    bool OnScenePause(const ScenePauseEvent* event);
    bool OnSceneStop(const SceneStopEvent* event);

    // Resizes all six framebuffers.
    void ResizeFramebuffers(int32_t width, int32_t height);
    Framebuffer<1>* GetFramebuffer(int32_t index) const { return framebuffers[index].get(); }

    bool bloom = true;
    int bloomSamples = 8;            // blur passes
    float bloomOffsetSize = 750.0f;  // the blur's "uOffsetSize"
    float bloomIntensity = 1.25f;    // bloom strength in the composite
    float saturateScale = 1.0f;      // the composite's "uSaturateScale"; not saved

    std::array<std::unique_ptr<Framebuffer<1>>, FramebufferCount> framebuffers;
    Asset::ShaderProgram* brightPassProgram = nullptr;  // owned by the AssetManager
    Asset::ShaderProgram* finalProgram = nullptr;
    Asset::ShaderProgram* blurProgram = nullptr;
    Asset::ShaderProgram* screenProgram = nullptr;

    bool presentToWindow = false;
    int32_t windowWidth = StartWidth;  // 16:9 area of the last WindowsResizeEvent
    int32_t windowHeight = StartHeight;
    int32_t gameViewWidth = StartWidth;  // size of the last EditorGameWindowResize
    int32_t gameViewHeight = StartHeight;
    int32_t clientWidth = StartWidth;  // the window's client area, from the last WindowsResizeEvent
    int32_t clientHeight = StartHeight;

private:
    // What a pass' quad leaves of the target: an opaque pass (alpha 1 everywhere) replaces every
    // pixel; a blended one is blended over the cleared target.
    enum class Coverage { Opaque, Blended };
    // Bind, clear (blended), use the program, draw the quad and unbind; the caller binds the
    // inputs in `inputs`. The pass is timed as `name` (`repeat` for the blur's ping-pong). With a
    // `step` of 2 or 4 pixels a texel, the quad covers the lower-left part of the target at half
    // or a quarter of its width and height (rounded up) and leaves the rest as it was.
    template <class Inputs>
    void Pass(Framebuffer<1>& target, const Asset::ShaderProgram* program, const char* name, int repeat,
              Coverage coverage, Inputs&& inputs, int step = 1);

    // The passes the blur runs, as many as asked or (taps close together) fewer on reduced
    // images that spread the glow as far; the size of each image: step[i] pixels a texel for the
    // result of pass i (step[0] the bright pass, step[count] what the composite reads); and the
    // tap offset of the passes between reduced images.
    struct BlurPlan {
        int32_t count = 0;
        std::array<uint8_t, MaxBloomPasses + 1> step{};
        float reducedScale = 1.0f;
    };
    // For `passes` passes whose taps lie `offset` pixels from the centre; every pass at full
    // size unless `reducible`.
    static BlurPlan PlanBlur(int32_t passes, double offset, bool reducible);
    // Whether the bloom's programs take the sizes of reduced images (their step uniforms).
    bool ReducedBlurReady() const;
    // The blur's `passes` passes (0 to MaxBloomPasses) ping-ponging between framebuffers 3 and 4;
    // returns the one that holds the result.
    Framebuffer<1>* Blur(const BlurPlan& plan, int32_t passes);

    uint32_t texelSampler = 0;  // nearest, clamped to the edge: inputs read at their texel centres
    uint32_t blurSampler = 0;   // linear, clamped to the edge: the blur's taps between texels
};

}  // namespace BK::Manager
