// The world-space effects' cost per frame at the default window size (1280 x 720): 5000
// particles in 10 emitters drawn by the ParticleRenderSystem, and 5000 world sprites drawn by the
// SpriteRendererSystem, each beside a minimal instanced GL loop that draws the same quads (same
// program, texture and framebuffer; per-quad data uploaded once a frame, one instanced draw).
// Each frame ends with glFinish. The particles move: before each frame of either side the
// ParticleUpdateSystem steps them outside the timed part, and both sides gather that frame's
// particles. A world holds at most 5000 entities, so the sprites have a world of their own in
// which the camera carries one of them. The sides run in turn over five rounds; prints both
// times per frame and the ratio of each round (min / median / max). Needs an X display (Xvfb)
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
#include "events/SceneEvents.h"
#include "gameplay/ParticleUpdateSystem.h"
#include "rendering/CameraSystem.h"
#include "rendering/ParticleRenderSystem.h"
#include "rendering/SpriteRendererSystem.h"

namespace {

using BK::Math::Mat4;
using BK::Math::Vec3;
namespace Component = BK::Component;

constexpr int Width = 1280;
constexpr int Height = 720;
constexpr int Emitters = 10;
constexpr int Sprites = 5000;

// The particles in the bench's world (its camera and the emitters), the sprites in a second
// world filled to the limit: 5000 entities, each a sprite, the first also the camera.
struct Scene : GLBench {
    std::shared_ptr<BK::System::ParticleUpdateSystem> simulation;
    std::shared_ptr<BK::System::ParticleRenderSystem> particles;
    std::shared_ptr<BKCS::World> spriteWorld;
    std::shared_ptr<BK::System::CameraSystem> spriteCameras;
    std::shared_ptr<BK::System::SpriteRendererSystem> sprites;
};

// The sprites' grid behind the emitters, half a unit apart.
Vec3 GridPoint(int i) {
    return Vec3(-25.0f + 0.5f * (i % 100), -12.5f + 0.5f * (i / 100), -5.0f);
}

void Build(Scene& s) {
    BKCS::World& world = *s.world;
    using namespace Component;
    s.simulation = world.AddSystem<BK::System::ParticleUpdateSystem, ObjectComponent, TransformComponent,
                                   ParticleEmitterComponent>();
    s.particles = world.AddSystem<BK::System::ParticleRenderSystem, TransformComponent, ParticleEmitterComponent>();
    s.spriteWorld = std::make_shared<BKCS::World>();
    BKCS::World& spriteWorld = *s.spriteWorld;
    RegisterAllComponents(spriteWorld);
    s.spriteCameras = spriteWorld.AddSystem<BK::System::CameraSystem, TransformComponent, CameraComponent>();
    s.sprites = spriteWorld.AddSystem<BK::System::SpriteRendererSystem, TransformComponent, SpriteComponent>();
    s.simulation->Init();
    s.particles->Init();
    s.sprites->Init();
    s.AddCameraLookingAtOrigin(Vec3(0, 0, 30));

    // Ten full emitters in a row, filled at play by prewarm and kept full: long-lived,
    // slow particles on spheres, with the sheet and the colour ramp at work.
    for (int i = 0; i < Emitters; ++i) {
        const Entity e = world.CreateEntity();
        world.AddComponent(e, Component::ObjectComponent{});
        Component::TransformComponent transform;
        transform.worldMatrix = glm::translate(Mat4(1.0f), Vec3(-18.0f + 4.0f * i, 0, 0));
        world.AddComponent(e, transform);
        Component::ParticleEmitterComponent emitter;
        emitter.count = 500;
        emitter.spawnRate = 0.001f;
        emitter.prewarm = true;
        emitter.shape = 2;
        emitter.lifetimeMin = emitter.lifetimeMax = 1.0e6f;
        emitter.startSpeedMin = emitter.startSpeedMax = emitter.endSpeedMin = emitter.endSpeedMax = 0.0001f;
        emitter.startScaleMin = emitter.startScaleMax = emitter.endScaleMin = emitter.endScaleMax = Vec3(0.3f);
        emitter.startColorMin = {1.0f, 0.5f, 0.2f, 1.0f};
        emitter.endColorMin = emitter.endColorMax = {0.2f, 0.2f, 1.0f, 0.5f};
        emitter.additiveBlend = false;
        emitter.xFrames = emitter.yFrames = 2;
        world.AddComponent(e, emitter);
    }
    EventBus::Publish(ScenePlayEvent{});

    // 5000 sprites on the grid, a quarter unit wide each. The camera's sprite reaches its grid
    // point through its offset in the view (the sprite's plane, z towards the camera).
    const auto& lens = world.GetComponent<CameraComponent>(s.camera);
    for (int i = 0; i < Sprites; ++i) {
        const Entity e = spriteWorld.CreateEntity();
        SpriteComponent sprite;
        sprite.localScale = Vec3(0.25f);
        sprite.layer = i % 4;
        if (i == 0) {
            spriteWorld.AddComponent(e, world.GetComponent<TransformComponent>(s.camera));
            spriteWorld.AddComponent(e, lens);
            s.spriteCameras->activeCamera = e;
            sprite.localOffset = Vec3(lens.view * BK::Math::Vec4(GridPoint(i), 1.0f));
        } else {
            TransformComponent transform;
            transform.worldMatrix = glm::translate(Mat4(1.0f), GridPoint(i));
            spriteWorld.AddComponent(e, transform);
        }
        spriteWorld.AddComponent(e, sprite);
    }
}

Scene& TheScene() {
    return SharedScene<Scene>("BraskEngine effects benchmark", Width, Height, Build);
}

// The particle program and the quad of the particle renderer, for the hand-written loops.
struct InstancedQuads {
    GLuint program = 0;
    GLuint vao = 0;
    GLuint buffers[4] = {};  // colour, scale, position, frame
    GLint frames[2] = {-1, -1};

    explicit InstancedQuads(const BK::System::ParticleRenderSystem& renderer) {
        program = renderer.program->id;
        vao = renderer.quadVao;
        buffers[0] = renderer.colorBuffer;
        buffers[1] = renderer.scaleBuffer;
        buffers[2] = renderer.positionBuffer;
        buffers[3] = renderer.frameBuffer;
        frames[0] = glGetUniformLocation(program, "uXFrames");
        frames[1] = glGetUniformLocation(program, "uYFrames");
    }
    void Begin(const Component::CameraComponent& lens) const {
        glUseProgram(program);
        glUniformMatrix4fv(glGetUniformLocation(program, "uView"), 1, GL_FALSE, &lens.view[0][0]);
        glUniformMatrix4fv(glGetUniformLocation(program, "uProjection"), 1, GL_FALSE, &lens.projection[0][0]);
        glUniform1i(glGetUniformLocation(program, "uFogEnable"), 0);
    }
    void Draw(GLsizei n, const void* colors, const void* scales, const void* positions, const void* frameData,
              float xFrames, float yFrames) const {
        const void* data[4] = {colors, scales, positions, frameData};
        const GLsizeiptr sizes[4] = {n * 16, n * 12, n * 12, n * 12};
        for (int i = 0; i < 4; ++i) {
            glBindBuffer(GL_ARRAY_BUFFER, buffers[i]);
            glBufferData(GL_ARRAY_BUFFER, sizes[i], data[i], GL_DYNAMIC_DRAW);
        }
        glUniform1f(frames[0], xFrames);
        glUniform1f(frames[1], yFrames);
        glBindVertexArray(vao);
        glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, n);
        glBindVertexArray(0);
    }
};

// The particles' next state, before a frame of either side and outside its time.
void Step(Scene& scene, benchmark::State& state) {
    state.PauseTiming();
    scene.simulation->Update(1.0f / 60.0f);
    state.ResumeTiming();
}

void BM_EngineParticles(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.Ready(state))
        return;
    for (auto _ : state) {
        Step(scene, state);
        scene.particles->Update(0.0f);
        glFinish();
    }
    size_t live = 0;
    for (const Entity e : scene.simulation->mEntities)
        live += scene.world->GetComponent<Component::ParticleEmitterComponent>(e).liveSlots.size();
    state.counters["particles"] = static_cast<double>(live);
}

// The same 5000 quads: each frame the live particles gathered into arrays, one instanced draw
// per emitter.
void BM_InstancedParticles(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.Ready(state))
        return;
    struct Batch {
        const Component::ParticleEmitterComponent* emitter = nullptr;
        std::vector<BK::Color> colors;
        std::vector<Vec3> scales, positions, frames;
        GLuint texture = 0;
    };
    std::vector<Batch> batches;
    for (const Entity e : scene.particles->mEntities) {
        Batch batch;
        batch.emitter = &scene.world->GetComponent<Component::ParticleEmitterComponent>(e);
        batch.texture = batch.emitter->texture ? batch.emitter->texture->id : 0;
        batches.push_back(std::move(batch));
    }
    const InstancedQuads quads(*scene.particles);
    const auto& lens = scene.world->GetComponent<Component::CameraComponent>(scene.camera);
    BK::Framebuffer<1>& target = *scene.particles->sceneFramebuffer;
    for (auto _ : state) {
        Step(scene, state);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        glEnable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, target.width, target.height);
        quads.Begin(lens);
        glActiveTexture(GL_TEXTURE0);
        for (Batch& batch : batches) {
            const Component::ParticleEmitterComponent& emitter = *batch.emitter;
            batch.colors.clear();
            batch.scales.clear();
            batch.positions.clear();
            batch.frames.clear();
            for (const uint16_t slot : emitter.liveSlots) {
                batch.colors.push_back(emitter.colors[slot]);
                batch.scales.push_back(emitter.scales[slot]);
                batch.positions.push_back(emitter.positions[slot]);
                batch.frames.push_back(Vec3(emitter.frames[slot], emitter.rotations[slot] * 0.017453292f));
            }
            glBindTexture(GL_TEXTURE_2D, batch.texture);
            quads.Draw(static_cast<GLsizei>(batch.positions.size()), batch.colors.data(), batch.scales.data(),
                       batch.positions.data(), batch.frames.data(), 2.0f, 2.0f);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glDisable(GL_DEPTH_TEST);
        glDepthMask(GL_TRUE);
        glFinish();
    }
}

void BM_EngineSprites(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.Ready(state))
        return;
    if (scene.sprites->mEntities.size() != Sprites) {
        state.SkipWithError("the world did not make every sprite");
        return;
    }
    for (auto _ : state) {
        scene.sprites->Update(1.0f / 60.0f);
        glFinish();
    }
    state.counters["sprites"] = static_cast<double>(scene.sprites->mEntities.size());
}

// The same 5000 sprite quads in one instanced draw: the default sprite is 256 pixels a side at
// a thousandth of a unit per pixel, times the local scale.
void BM_InstancedSprites(benchmark::State& state) {
    Scene& scene = TheScene();
    if (!scene.Ready(state))
        return;
    BKCS::World& world = *scene.spriteWorld;
    const auto& lens = world.GetComponent<Component::CameraComponent>(scene.spriteCameras->activeCamera);
    std::vector<BK::Color> colors;
    std::vector<Vec3> scales, positions, frames;
    GLuint texture = 0;
    for (const Entity e : scene.sprites->mEntities) {
        const auto& sprite = world.GetComponent<Component::SpriteComponent>(e);
        const float side = sprite.sprite ? static_cast<float>(sprite.sprite->width) * 0.001f : 0.0f;
        colors.push_back(sprite.color);
        scales.push_back(Vec3(side * sprite.localScale.x, side * sprite.localScale.y, 1.0f));
        // The offset is in the view: the centre in the view, moved, back in the world.
        const BK::Math::Vec4 centre = lens.view * world.GetComponent<Component::TransformComponent>(e).worldMatrix[3];
        positions.push_back(Vec3(glm::inverse(lens.view) * (centre + BK::Math::Vec4(sprite.localOffset, 0.0f))));
        frames.push_back(Vec3(0.0f));
        texture = sprite.sprite ? sprite.sprite->id : 0;
    }
    const InstancedQuads quads(*scene.particles);
    BK::Framebuffer<1>& target = *scene.particles->sceneFramebuffer;
    for (auto _ : state) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDisable(GL_DEPTH_TEST);
        glBindFramebuffer(GL_FRAMEBUFFER, target.fbo);
        glViewport(0, 0, target.width, target.height);
        quads.Begin(lens);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture);
        quads.Draw(static_cast<GLsizei>(positions.size()), colors.data(), scales.data(), positions.data(),
                   frames.data(), 1.0f, 1.0f);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glEnable(GL_DEPTH_TEST);
        glFinish();
    }
}

constexpr int Rounds = 5;

void PrintPair(TimesReporter& reporter, const char* title, const char* name, const std::string& run, double goal) {
    std::printf("\n%s at %d x %d, %d rounds (ms per frame, glFinish included; peer: a minimal instanced GL loop):",
                title, Width, Height, Rounds);
    PrintTable(
        {CompareRow(std::string(name) + " / instanced GL loop", "ms", CollectRounds(reporter, run, Rounds), goal)});
    const RoundFigures cpu = CollectRounds(reporter, run, Rounds, true, Clock::Cpu);
    const double engineCpu = MedianOf(cpu.engine), handCpu = MedianOf(cpu.peer);
    std::printf("CPU of the drawing thread (medians): engine %.2f ms, instanced GL loop %.2f ms", engineCpu, handCpu);
    if (handCpu > 0)
        std::printf(" (%.2fx)", engineCpu / handCpu);
    std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    const auto configure = [](benchmark::internal::Benchmark* run, bool) {
        run->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();
    };
    RegisterAlternating("particles", Rounds, BM_EngineParticles, BM_InstancedParticles, configure);
    RegisterAlternating("sprites", Rounds, BM_EngineSprites, BM_InstancedSprites, configure);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintPair(reporter, "5000 particles in 10 emitters, drawn as they move", "5000 particles", "particles", 1.5);
    PrintPair(reporter, "5000 world sprites", "5000 world sprites", "sprites", 1.3);
    benchmark::Shutdown();
    return 0;
}
