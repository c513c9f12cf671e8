// The UI renderers' cost per frame at 1280 x 720: 200 UI texts of 20 characters (DejaVu Sans) and
// 200 UI images, laid out by the UITransformSystem and drawn by the UITextRenderSystem and the
// UIRenderSystem, beside a minimal GL loop drawing the same quads (same programs, glyph textures,
// sprite and quad mesh; vertices and matrices computed once, uniform locations looked up once).
// Each frame ends with glFinish. The sides run in turn over five rounds; prints the CPU time per
// frame of both and the ratio of each round (min / median / max). Needs an
// X display (Xvfb) and runs in the sample game's folder for its shaders, fonts and default assets.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "GLBench.h"
#include "assets/AssetManager.h"
#include "components/Components.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/SceneEvents.h"
#include "gameplay/UITransformSystem.h"
#include "rendering/FBOManager.h"
#include "rendering/UIRenderSystem.h"
#include "rendering/UITextRenderSystem.h"

namespace {

using BK::Math::Mat4;
using BK::Math::Vec3;
namespace Component = BK::Component;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Texts = 200;
constexpr int Images = 200;
const std::string Line = "Score 0123456789 abc";  // 20 characters

// The systems are kept as separate handles because the engine benchmark runs them one by one,
// while the plain GL loop borrows their programs, fonts and quad buffers. Both sides therefore
// draw with the same GL objects.
struct Scene : GLBench {
    std::shared_ptr<BK::System::UITransformSystem> layout;
    std::shared_ptr<BK::System::UITextRenderSystem> texts;
    std::shared_ptr<BK::System::UIRenderSystem> images;
};

void Build(Scene& s) {
    BKCS::World& world = *s.world;
    using namespace Component;
    s.layout = world.AddSystem<BK::System::UITransformSystem, ObjectComponent, UITransformComponent>();
    s.texts = world.AddSystem<BK::System::UITextRenderSystem, ObjectComponent, UITransformComponent, UITextComponent>();
    s.images = world.AddSystem<BK::System::UIRenderSystem, ObjectComponent, UITransformComponent, UIImageComponent>();
    s.layout->Init();
    s.texts->Init();
    s.images->Init();
    s.PublishWindowSize();
    EventBus::Publish(ScenePlayEvent{});

    Component::CameraComponent lens;
    // A centred orthographic projection without translation: x from -640 to 640 and y from -360 to
    // 360 map to -1..1. For example, x = 320 gives 320 * 2 / 1280 = 0.5.
    lens.orthoProjection = Mat4(0.0f);
    lens.orthoProjection[0][0] = 2.0f / Width;
    lens.orthoProjection[1][1] = 2.0f / Height;
    lens.orthoProjection[2][2] = -1.0f;
    lens.orthoProjection[3][3] = 1.0f;
    s.AddActiveCamera(Component::TransformComponent{}, lens);

    // The first 200 entities carry text and the other 200 an image; they share the grid and layer
    // formulas.
    for (int i = 0; i < Texts + Images; ++i) {
        const Entity e = world.CreateEntity();
        world.AddComponent(e, Component::ObjectComponent{});
        Component::UITransformComponent transform;
        // Ten columns 180 apart and twenty rows 50 apart. The row advances every 20 entities but
        // the column repeats every 10, so each position is used twice: i = 27 and i = 37 both land
        // at (360, -450). Texts fill rows 0 to 9, images rows 10 to 19.
        transform.position = Vec3(-900.0f + 180.0f * (i % 10), -500.0f + 50.0f * (i / 20), 0.0f);
        transform.scale = Vec3(0.3f);
        // Consecutive entities cycle through layers 0, 1 and 2.
        transform.layer = i % 3;
        world.AddComponent(e, transform);
        if (i < Texts) {
            Component::UITextComponent text;
            text.text = Line;
            text.font_path = "DejaVuSans";
            world.AddComponent(e, text);
        } else {
            Component::UIImageComponent image;
            // Every image gets the same sprite, which the plain GL loop relies on when it binds
            // one texture for all of them.
            image.sprite = s.assets->GetSprite("Resources\\Textures\\default.bkt");
            world.AddComponent(e, image);
        }
    }
    // One layout pass up front, since the plain GL loop reads screen positions and model matrices
    // without running the layout itself.
    s.layout->Update(0.0f);
}

Scene& TheScene() {
    return SharedScene<Scene>("BraskEngine UI benchmark", Width, Height, Build);
}

void BM_EngineUI(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.Ready(state))
        return;
    for (auto _ : state) {
        // Layout goes first: both renderers draw from the transforms it computes.
        scene.layout->Update(0.0f);
        scene.texts->Update(0.0f);
        scene.images->Update(1.0f / 60.0f);
        // Waits for the queued GL work, so that each iteration includes its own drawing rather
        // than leaving it to a later one.
        glFinish();
    }
}

// The same quads: one buffer update and draw per glyph, one draw per image.
void BM_MinimalGLLoop(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.Ready(state))
        return;
    BKCS::World& world = *scene.world;
    // Has to come before the lookups below: Build sets only the font path, while the quads are
    // made from fontKey and the loaded glyph table.
    scene.texts->Update(0.0f);  // loads the font
    // Two triangles of x, y, u, v per vertex, in the layout that is uploaded unchanged to the text
    // renderer's quad buffer.
    struct GlyphQuad {
        float vertices[6][4];
        GLuint texture;
    };
    // Ends up with one entry per character, spaces included: 200 texts of 20 characters make 4000
    // buffer updates and draws per frame.
    std::vector<GlyphQuad> glyphs;
    for (Entity e : scene.texts->mEntities) {
        const auto& text = world.GetComponent<Component::UITextComponent>(e);
        const auto& transform = world.GetComponent<Component::UITransformComponent>(e);
        const auto& font = scene.texts->fonts.at(text.fontKey);
        float x = transform.screenPosition.x;
        const float y = transform.screenPosition.y, sx = transform.screenScale.x, sy = transform.screenScale.y;
        for (char c : text.text) {
            const auto& g = font.glyphs.at(c);
            // The quad reaches 30 units beyond the glyph on every side, before scaling. With x =
            // 100, bearing 4, width 40 and scale 0.3, the glyph spans 101.2 to 113.2 and the quad
            // 92.2 to 122.2.
            const float left = x + (g.bearing[0] - 30) * sx, bottom = y - (g.size[1] - g.bearing[1] + 30) * sy;
            const float right = left + (g.size[0] + 60) * sx, top = bottom + (g.size[1] + 60) * sy;
            glyphs.push_back({{{left, top, 0, 0},
                               {left, bottom, 0, 1},
                               {right, bottom, 1, 1},
                               {left, top, 0, 0},
                               {right, bottom, 1, 1},
                               {right, top, 1, 0}},
                              g.texture});
            // The shift divides the advance by 64 and drops the fraction before scaling: 1000
            // becomes 15, not 15.625.
            x += (g.advance >> 6) * sx;
        }
    }
    std::vector<Mat4> models;
    for (Entity e : scene.images->mEntities)
        models.push_back(world.GetComponent<Component::UITransformComponent>(e).modelMatrix);
    // The first image stands for all of them, so the scene needs at least one image and a single
    // shared sprite.
    const auto* sprite = world.GetComponent<Component::UIImageComponent>(*scene.images->mEntities.begin()).sprite;
    const Mat4 projection = world.GetComponent<Component::CameraComponent>(scene.camera).orthoProjection;
    const GLuint textProgram = scene.texts->program->id, spriteProgram = scene.images->program->id;
    const GLint textColor = glGetUniformLocation(textProgram, "textColor");
    const GLint model = glGetUniformLocation(spriteProgram, "uModel");
    BK::Framebuffer<1>& target = *scene.fbo->GetFramebuffer(0);

    for (auto _ : state) {
        target.Bind();
        // Depth writes stay off for both passes and are turned on again after the images, so the
        // state does not leak into the next frame or the engine's round.
        glDepthMask(GL_FALSE);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(textProgram);
        glUniformMatrix4fv(glGetUniformLocation(textProgram, "projection"), 1, GL_FALSE, &projection[0][0]);
        glUniform4f(textColor, 1, 1, 1, 1);
        glActiveTexture(GL_TEXTURE0);
        glBindVertexArray(scene.texts->quadVao);
        glBindBuffer(GL_ARRAY_BUFFER, scene.texts->quadVbo);
        // All glyphs reuse one buffer, so each upload must come directly before its draw. GL keeps
        // command order, and every draw sees its own vertices.
        for (const GlyphQuad& quad : glyphs) {
            glBindTexture(GL_TEXTURE_2D, quad.texture);
            glBufferSubData(GL_ARRAY_BUFFER, 0, sizeof(quad.vertices), quad.vertices);
            glDrawArrays(GL_TRIANGLES, 0, 6);
        }
        // Images blend as premultiplied colour, unlike the text above: a texel (0.5, 0, 0, 0.5)
        // over white gives (1, 0.5, 0.5).
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glUseProgram(spriteProgram);
        glUniformMatrix4fv(glGetUniformLocation(spriteProgram, "uProjection"), 1, GL_FALSE, &projection[0][0]);
        glUniform2f(glGetUniformLocation(spriteProgram, "uImageSize"), static_cast<float>(sprite->width),
                    static_cast<float>(sprite->height));
        glUniform1f(glGetUniformLocation(spriteProgram, "uXFrames"), 1.0f);
        glUniform1f(glGetUniformLocation(spriteProgram, "uYFrames"), 1.0f);
        glUniform4f(glGetUniformLocation(spriteProgram, "uTint"), 1, 1, 1, 1);
        glBindTexture(GL_TEXTURE_2D, sprite->id);
        const auto* quad = scene.images->quadMesh;
        glBindVertexArray(quad->vao);
        for (const Mat4& m : models) {
            glUniformMatrix4fv(model, 1, GL_FALSE, &m[0][0]);
            // The null pointer is an offset of zero into the index buffer recorded in the bound
            // vertex array.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(quad->indices.size()), GL_UNSIGNED_INT, nullptr);
        }
        glBindVertexArray(0);
        glDepthMask(GL_TRUE);
        target.Unbind();
        glFinish();
    }
}

}  // namespace

// Used for both registering and collecting, which must agree on the number of rounds.
constexpr int Rounds = 5;

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RegisterAlternating("ui", Rounds, BM_EngineUI, BM_MinimalGLLoop, [](benchmark::internal::Benchmark* run, bool) {
        run->Unit(benchmark::kMillisecond)->MinTime(1.0);
    });
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf(
        "\n%d UI texts of %zu characters and %d UI images at %d x %d, %d rounds (CPU ms per frame, glFinish included; "
        "peer: a minimal GL loop):",
        Texts, Line.size(), Images, Width, Height, Rounds);
    // Compares CPU times, with 1.5 as the goal for engine / peer: 3 ms against 2 ms would just
    // reach it.
    PrintTable(
        {CompareRow("UI, " + std::to_string(Texts) + " texts + " + std::to_string(Images) + " images / minimal GL loop",
                    "ms", CollectRounds(reporter, "ui", Rounds, true, Clock::Cpu), 1.5)});
    benchmark::Shutdown();
    return 0;
}
