// The scene renderer's cost per frame at the default window size (1280 x 720): 1000 textured,
// lit cubes with a shadowing directional light and three point lights, drawn by the engine's
// LightingSystem and RendererSystem (shadow, colour and ray-mask passes, the sky), beside the
// same draws through a minimal hand-written GL loop (same programs, meshes, textures and
// framebuffers; uniform locations looked up once, no culling, state set once per pass). Each
// frame ends with glFinish. Prints both frame times and their ratio. Needs an X display (Xvfb)
// and runs in the sample game's folder for its shaders and default assets.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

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
#include "rendering/LightingSystem.h"
#include "rendering/RendererSystem.h"

namespace {

using BK::Math::Mat4;
using BK::Math::Vec3;
namespace Component = BK::Component;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int GridSide = 10;  // 10 x 10 x 10 cubes

// Everything both loops draw with, built once.
struct Scene : GLBench {
    // Build assigns both systems. The hand-written loop also borrows the renderer's programs,
    // framebuffers and sky, so the two benchmarks draw with the same GL objects.
    std::shared_ptr<BK::System::LightingSystem> lighting;
    std::shared_ptr<BK::System::RendererSystem> renderer;
};

void Build(Scene& s) {
    BKCS::World& world = *s.world;
    using namespace Component;
    s.lighting = world.AddSystem<BK::System::LightingSystem, TransformComponent, LightComponent>();
    s.renderer = world.AddSystem<BK::System::RendererSystem, TransformComponent, RendererComponent>();
    s.renderer->Init();
    s.AddCameraLookingAtOrigin(Vec3(4, 6, 30));

    // The matrix goes straight into worldMatrix, so a light's direction or place is fixed here
    // without a position or rotation field being set.
    auto addLight = [&](int type, const Mat4& matrix, float intensity) {
        const Entity e = world.CreateEntity();
        Component::TransformComponent transform;
        transform.worldMatrix = matrix;
        world.AddComponent(e, transform);
        Component::LightComponent light;
        light.lightType = type;
        light.intensity = intensity;
        world.AddComponent(e, light);
    };
    // Type 0 gets a rotation alone and type 1 below a translation alone: a directional light needs
    // no place and a point light no direction.
    addLight(0, glm::rotate(Mat4(1.0f), glm::radians(120.0f), Vec3(1, 0.3f, 0)), 2.0f);
    // The three lights stand in a row at x = -8, 0 and 8, with y and z both 10.
    for (int i = 0; i < 3; ++i)
        addLight(1, glm::translate(Mat4(1.0f), Vec3(-8.0f + 8.0f * i, 10, 10)), 3.0f);

    const float spacing = 1.5f;
    // Half the grid's extent: 9 gaps * 1.5 * 0.5 = 6.75, so cube centres run from -6.75 to 6.75 on
    // each axis and the grid is centred on the origin, where the camera looks.
    const float offset = (GridSide - 1) * spacing * 0.5f;
    for (int x = 0; x < GridSide; ++x) {
        for (int y = 0; y < GridSide; ++y) {
            for (int z = 0; z < GridSide; ++z) {
                const Entity e = world.CreateEntity();
                Component::TransformComponent transform;
                transform.worldMatrix =
                    glm::translate(Mat4(1.0f), Vec3(x * spacing - offset, y * spacing - offset, z * spacing - offset));
                world.AddComponent(e, transform);
                Component::RendererComponent renderer;
                // Channels run from 0.3 to 0.3 + 0.07 * 9 = 0.93, so they stay below 1 and no two
                // cubes share a colour. Only the colour differs between the renderer components;
                // the hand-written loop depends on that when it takes mesh and maps from a single
                // cube.
                renderer.color = {0.3f + 0.07f * x, 0.3f + 0.07f * y, 0.3f + 0.07f * z, 1.0f};
                world.AddComponent(e, renderer);
            }
        }
    }
}

// Both benchmarks must come through here with the same size and builder, or they would not be
// timing the same scene.
Scene& TheScene() {
    return SharedScene<Scene>("BraskEngine renderer benchmark", Width, Height, Build);
}

// The engine's frame: lighting uniforms, then the scene renderer's three passes.
void BM_EngineRenderer(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.Ready(state))
        return;
    for (auto _ : state) {
        scene.lighting->Update(0.0f);
        scene.renderer->Update(0.0f);
        // GL calls may return before the work is done. Waiting here puts the drawing itself into
        // the measured iteration, not just its submission.
        glFinish();
    }
    // Counted after the timed loop, so this extra cull costs the result nothing. It gives the
    // meshes left by culling against projection * view, to set beside the hand-written loop's
    // count, which culls nothing.
    state.counters["draws"] = static_cast<double>(
        scene.renderer
            ->CullMeshes(scene.world->GetComponent<Component::CameraComponent>(scene.camera).projection *
                         scene.world->GetComponent<Component::CameraComponent>(scene.camera).view)
            .size());
}
// MinTime and UseRealTime become part of the run's name, which main looks up as text, so a change
// here must be repeated there. Real time is used because waiting in glFinish may take little CPU
// time.
BENCHMARK(BM_EngineRenderer)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

// The same draws by hand: one pass list, locations found once, per-cube data in plain arrays.
void BM_HandWrittenLoop(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.Ready(state))
        return;
    BKCS::World& world = *scene.world;
    BK::System::RendererSystem& renderer = *scene.renderer;
    scene.lighting->Update(0.0f);  // the light uniforms stay in the program
    renderer.Update(0.0f);         // creates the sky's buffers

    // Both arrays are filled in one walk over the entities, so models[i] and colors[i] belong to
    // the same cube, and the timed loop needs no component lookups.
    std::vector<Mat4> models;
    std::vector<BK::Color> colors;
    for (const Entity e : renderer.mEntities) {
        models.push_back(world.GetComponent<Component::TransformComponent>(e).worldMatrix);
        colors.push_back(world.GetComponent<Component::RendererComponent>(e).color);
    }
    // Dereferencing begin() needs at least one entity in the renderer system; Build creates the
    // cubes before this runs.
    const auto& cube = *world.GetComponent<Component::RendererComponent>(*renderer.mEntities.begin()).mesh;
    const auto& first = world.GetComponent<Component::RendererComponent>(*renderer.mEntities.begin());
    const auto& lens = world.GetComponent<Component::CameraComponent>(scene.camera);
    // The fourth column of a glm matrix holds the translation, which is the camera's place in the
    // world.
    const Vec3 cameraPosition(world.GetComponent<Component::TransformComponent>(scene.camera).worldMatrix[3]);
    const Mat4 view = lens.view, projection = lens.projection;
    // Going through Mat3 drops the translation, so the sky turns with the camera but never moves
    // relative to it.
    const Mat4 skyView = Mat4(BK::Math::Mat3(view));

    // Light space as the renderer builds it.
    GLfloat lightDir[3] = {};
    const GLuint pbr = renderer.pbrProgram->id, shadow = renderer.shadowProgram->id;
    const GLuint flat = renderer.defaultProgram->id, sky = renderer.skybox.program->id;
    // Reads back the direction that the lighting update above left in the program, so that update
    // has to come first.
    glGetUniformfv(pbr, glGetUniformLocation(pbr, "uLightDir"), lightDir);
    const Vec3 n = glm::normalize(Vec3(lightDir[0], lightDir[1], lightDir[2]));
    // The eye ends up at centre - 500n, which is 250 behind the camera along n. With near and far
    // at -500 and 500, the box covers from 750 behind the camera to 250 ahead of it along n, and
    // 500 to each side.
    const Vec3 centre = cameraPosition + n * 250.0f;
    const Mat4 lightSpace = glm::ortho(-500.0f, 500.0f, -500.0f, 500.0f, -500.0f, 500.0f) *
                            glm::lookAt(centre - n * 500.0f, centre, Vec3(0, 1, 0));

    // These locations are used once per cube, so they are looked up before the timed loop.
    const GLint shadowModel = glGetUniformLocation(shadow, "uModel");
    const GLint pbrModel = glGetUniformLocation(pbr, "uModel"), pbrColor = glGetUniformLocation(pbr, "uColor");
    const GLint flatModel = glGetUniformLocation(flat, "uModel");
    BK::Framebuffer<1>& shadowTarget = renderer.shadowFramebuffer;
    BK::Framebuffer<1>& sceneTarget = *renderer.sceneFramebuffer;
    BK::Framebuffer<1>& rayTarget = *renderer.rayFramebuffer;

    auto drawSky = [&] {
        glUseProgram(sky);
        glUniformMatrix4fv(glGetUniformLocation(sky, "uView"), 1, GL_FALSE, &skyView[0][0]);
        // The depth buffer is cleared to 1.0 by default; GL_LESS would reject sky fragments lying
        // exactly at that depth.
        glDepthFunc(GL_LEQUAL);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_CUBE_MAP, renderer.skybox.texture);
        glBindVertexArray(renderer.skybox.vao);
        glDrawArrays(GL_TRIANGLES, 0, 36);
        // The cubes of the next pass are drawn with the usual test again.
        glDepthFunc(GL_LESS);
    };

    for (auto _ : state) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // glClear leaves the depth buffer untouched while depth writes are off, so this must
        // precede the clears.
        glDepthMask(GL_TRUE);
        // Needed in every iteration, because the end of the frame switches the test off.
        glEnable(GL_DEPTH_TEST);

        // With face culling enabled, the shadow map records the cubes' back faces, which reduces
        // false self-shadowing on the lit sides.
        glCullFace(GL_FRONT);
        glUseProgram(shadow);
        glUniformMatrix4fv(glGetUniformLocation(shadow, "uLightVP"), 1, GL_FALSE, &lightSpace[0][0]);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowTarget.fbo);
        glViewport(0, 0, shadowTarget.width, shadowTarget.height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindVertexArray(cube.vao);
        for (const Mat4& model : models) {
            glUniformMatrix4fv(shadowModel, 1, GL_FALSE, &model[0][0]);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cube.indices.size()), GL_UNSIGNED_INT, nullptr);
        }

        glCullFace(GL_BACK);
        glUseProgram(pbr);
        glUniformMatrix4fv(glGetUniformLocation(pbr, "uView"), 1, GL_FALSE, &view[0][0]);
        glUniformMatrix4fv(glGetUniformLocation(pbr, "uProjection"), 1, GL_FALSE, &projection[0][0]);
        glUniformMatrix4fv(glGetUniformLocation(pbr, "uLightVP"), 1, GL_FALSE, &lightSpace[0][0]);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, first.albedoMap->id);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, first.normalMap->id);
        glActiveTexture(GL_TEXTURE2);
        glBindTexture(GL_TEXTURE_2D, first.mraMap->id);
        glActiveTexture(GL_TEXTURE3);
        glBindTexture(GL_TEXTURE_2D, first.emissiveMap->id);
        glActiveTexture(GL_TEXTURE4);
        // The depth pass above must be finished before its texture is sampled here; the scene
        // framebuffer is bound before the first draw, so the texture is not read while being a
        // render target.
        glBindTexture(GL_TEXTURE_2D, shadowTarget.textures[0]);
        glActiveTexture(GL_TEXTURE5);
        glBindTexture(GL_TEXTURE_CUBE_MAP, renderer.skybox.texture);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneTarget.fbo);
        glViewport(0, 0, sceneTarget.width, sceneTarget.height);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glBindVertexArray(cube.vao);
        for (size_t i = 0; i < models.size(); ++i) {
            glUniformMatrix4fv(pbrModel, 1, GL_FALSE, &models[i][0][0]);
            glUniform4f(pbrColor, colors[i].red, colors[i].green, colors[i].blue, colors[i].alpha);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cube.indices.size()), GL_UNSIGNED_INT, nullptr);
        }
        drawSky();

        // No viewport call follows, so this pass keeps the scene target's size.
        glBindFramebuffer(GL_FRAMEBUFFER, rayTarget.fbo);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // Only uModel is set on this program here; any other uniform keeps the value it had after
        // the renderer update before the loop.
        glUseProgram(flat);
        // drawSky left the sky's vertex array bound, so the cube's has to be bound again.
        glBindVertexArray(cube.vao);
        for (const Mat4& model : models) {
            glUniformMatrix4fv(flatModel, 1, GL_FALSE, &model[0][0]);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(cube.indices.size()), GL_UNSIGNED_INT, nullptr);
        }
        drawSky();
        glBindVertexArray(0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        glFinish();
    }
    // Cubes per pass, not per frame: each one is drawn in all three passes.
    state.counters["draws"] = static_cast<double>(models.size());
}
BENCHMARK(BM_HandWrittenLoop)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // These must match the names the library builds from the function, its minimum time and the
    // real-time flag.
    const char* engineName = "BM_EngineRenderer/min_time:2.000/real_time";
    const char* handName = "BM_HandWrittenLoop/min_time:2.000/real_time";
    const double engine = reporter.real[engineName], hand = reporter.real[handName];
    const double engineCpu = reporter.cpu[engineName], handCpu = reporter.cpu[handName];
    std::printf("\n%d textured, lit cubes, 3 passes each, at %d x %d (ms per frame, glFinish included):\n",
                GridSide * GridSide * GridSide, Width, Height);
    std::printf("                         frame      CPU of the drawing thread\n");
    std::printf("  engine renderer        %8.2f   %8.2f\n", engine, engineCpu);
    std::printf("  hand-written GL loop   %8.2f   %8.2f\n", hand, handCpu);
    // Avoids dividing by zero when the hand-written loop has no time. For example, 3.00 ms against
    // 2.00 ms prints 1.50x, so above 1 the engine is slower.
    if (hand > 0 && handCpu > 0)
        std::printf("  engine / hand-written  %8.2fx  %8.2fx\n", engine / hand, engineCpu / handCpu);
    benchmark::Shutdown();
    return 0;
}
