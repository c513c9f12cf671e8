// Particle renderer: GL objects, culling and the instanced draws.
#include "rendering/ParticleRenderSystem.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "assets/AssetManager.h"
#include "components/ParticleEmitterComponent.h"
#include "components/TransformComponent.h"
#include "ecs/World.h"
#include "rendering/FBOManager.h"
#include "rendering/RendererSystem.h"
#include "rendering/Uniforms.h"
#include "rendering/detail/ActiveCamera.h"

namespace BK::System {

using namespace Rendering;
using Component::ParticleEmitterComponent;

namespace {

constexpr const char* VertexPath = "Resources\\Shaders\\particle.vert";
constexpr const char* FragmentPath = "Resources\\Shaders\\particle.frag";
// Emitter rotations are in degrees: 90 becomes about 1.5708.
constexpr float DegreesToRadians = 0.017453292f;

// One instance attribute of `components` floats from its own buffer.
void InstanceAttribute(GLuint location, GLuint buffer, GLint components) {
    // glVertexAttribPointer takes the buffer bound at the time of the call, so the bind comes
    // first. The result is stored in the current vertex array, which the caller must have bound.
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    glEnableVertexAttribArray(location);
    // The stride is one tightly packed element, 16 bytes for four floats and 12 for three,
    // matching the sizes Update uploads.
    glVertexAttribPointer(location, components, GL_FLOAT, GL_FALSE, components * sizeof(float), nullptr);
    // A divisor of 1 advances the attribute once per instance, so all four corners of a quad read
    // the same particle.
    glVertexAttribDivisor(location, 1);
}

}  // namespace

ParticleRenderSystem::ParticleRenderSystem()
    : positions(MaxInstances),
      frames(MaxInstances),
      scales(MaxInstances),
      colors(MaxInstances, Color{1.0f, 1.0f, 1.0f, 1.0f}) {
    // Without an FBOManager the pointer stays null and Update returns before drawing.
    if (Manager::FBOManager* fbo = Manager::FBOManager::Current())
        sceneFramebuffer = fbo->GetFramebuffer(0);
}

void ParticleRenderSystem::Init() {
    // Position, then texture coordinate; v runs from 1 at the bottom to 0 at the top.
    static constexpr float quad[20] = {
        -0.5f, -0.5f, 0.0f, 0.0f, 1.0f, 0.5f,  -0.5f, 0.0f, 1.0f, 1.0f,
        0.5f,  0.5f,  0.0f, 1.0f, 0.0f, -0.5f, 0.5f,  0.0f, 0.0f, 0.0f,
    };
    // The triangles share the diagonal from corner 0 to corner 2 and both run counter-clockwise.
    static constexpr uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
    glGenVertexArrays(1, &quadVao);
    glGenBuffers(1, &quadVbo);
    glGenBuffers(1, &quadEbo);
    glGenBuffers(1, &colorBuffer);
    glGenBuffers(1, &scaleBuffer);
    glGenBuffers(1, &positionBuffer);
    glGenBuffers(1, &frameBuffer);

    // The vertex array records the attribute setup and the index buffer binding, so it must stay
    // bound until both are done. Update then only has to bind it to draw.
    glBindVertexArray(quadVao);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof(quad), quad, GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadEbo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, sizeof(indices), indices, GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 20, nullptr);
    glEnableVertexAttribArray(1);
    // A vertex is five floats, 20 bytes; the texture coordinate follows the three position floats,
    // at byte 12.
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, 20, reinterpret_cast<const void*>(12));
    // The instance buffers have no storage yet. The attributes refer to them by name, so the
    // storage Update gives them later is used without setting the pointers again.
    InstanceAttribute(2, colorBuffer, 4);
    InstanceAttribute(3, scaleBuffer, 3);
    InstanceAttribute(4, positionBuffer, 3);
    InstanceAttribute(5, frameBuffer, 3);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    if (Manager::AssetManager* assets = Manager::AssetManager::Current()) {
        assets->LoadShaderProgram(VertexPath, FragmentPath, "");
        program = assets->GetShaderProgram(std::string(VertexPath) + FragmentPath);
    }
}

void ParticleRenderSystem::Exit() {
    const GLuint buffers[6] = {quadVbo, quadEbo, colorBuffer, scaleBuffer, positionBuffer, frameBuffer};
    glDeleteBuffers(6, buffers);
    glDeleteVertexArrays(1, &quadVao);
    // The zeros make Update return early after Exit, and a second Exit is harmless because GL
    // ignores deletes of name 0.
    quadVao = quadVbo = quadEbo = colorBuffer = scaleBuffer = positionBuffer = frameBuffer = 0;
}

std::vector<uint16_t> ParticleRenderSystem::CullParticles(const ParticleEmitterComponent& emitter,
                                                          const std::array<Math::Vec4, 6>& planes) {
    std::vector<uint16_t> visible;
    visible.reserve(emitter.liveSlots.size());
    for (const uint16_t slot : emitter.liveSlots) {
        const Math::Vec3& scale = emitter.scales[slot];
        // A quad without width or height covers no pixels, so it is dropped before the frustum
        // test. The z scale is not checked, since the quad is flat.
        if (std::abs(scale.x) < 1e-5f || std::abs(scale.y) < 1e-5f)
            continue;
        const float radius = 0.5f * std::max({scale.x, scale.y, scale.z});
        if (SphereInFrustum(planes, emitter.positions[slot], radius))
            visible.push_back(slot);
    }
    return visible;
}

// Each emitter goes through culling, sorting, packing, upload and one draw, all through the same
// instance arrays and buffers. The early return comes before any GL state changes, so the resets
// at the end match what was set.
void ParticleRenderSystem::Update(float) {
    Rendering::Detail::CameraView camera;
    if (!sceneFramebuffer || quadVao == 0 || !Rendering::Detail::ActiveCameraView(*mWorld, camera))
        return;

    glEnable(GL_BLEND);
    glDepthMask(GL_FALSE);
    // Projection times view gives planes in world space, the space the particle positions are
    // compared in. They hold for the whole frame, so every emitter shares them.
    const std::array<Math::Vec4, 6> planes = ExtractFrustumPlanes(camera.projection * camera.view);

    UseProgram(program);
    SetMat4(program, "uView", camera.view);
    SetMat4(program, "uProjection", camera.projection);
    if (const auto scene = mWorld->GetSystem<RendererSystem>()) {
        SetInt(program, "uFogEnable", scene->fogEnable ? 1 : 0);
        SetFloat(program, "uFogStart", scene->fogStart);
        SetFloat(program, "uFogEnd", scene->fogEnd);
        SetColor(program, "uFogColor", scene->fogColor);
    } else {
        // Uniforms keep their values between frames, so fog has to be switched off explicitly when
        // there is no scene renderer.
        SetInt(program, "uFogEnable", 0);
    }
    // Bind clears nothing: particles blend over the colour already there and are tested against
    // its depth.
    sceneFramebuffer->Bind();

    for (const Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        const auto& emitter = mWorld->GetComponent<ParticleEmitterComponent>(entity);
        if (emitter.liveSlots.empty())
            continue;
        std::vector<uint16_t> visible = CullParticles(emitter, planes);
        if (visible.empty())
            continue;
        // Squared distance sorts the same as distance and needs no square root: an offset of (3,
        // 4, 0) gives 25.
        auto distance = [&](uint16_t slot) {
            const Math::Vec3 d = emitter.positions[slot] - camera.position;
            return glm::dot(d, d);
        };
        // Farthest first: particles write no depth, so alpha blending needs them back to front.
        std::sort(visible.begin(), visible.end(), [&](uint16_t a, uint16_t b) { return distance(a) > distance(b); });

        const GLsizei n = static_cast<GLsizei>(visible.size());
        // Gathers scattered slots into dense arrays in sorted order: visible slots {7, 2} become
        // instances 0 and 1. Index i must mean the same particle in all four arrays, and instances
        // are drawn in this order.
        for (GLsizei i = 0; i < n; ++i) {
            const uint16_t slot = visible[i];
            positions[i] = emitter.positions[slot];
            scales[i] = emitter.scales[slot];
            colors[i] = emitter.colors[slot];
            frames[i] = Math::Vec3(emitter.frames[slot], emitter.rotations[slot] * DegreesToRadians);
        }
        // With a source alpha of 0.25, additive blending keeps the whole background and adds a
        // quarter of the particle; alpha blending keeps 0.75 of the background.
        glBlendFunc(GL_SRC_ALPHA, emitter.additiveBlend ? GL_ONE : GL_ONE_MINUS_SRC_ALPHA);
        glBindBuffer(GL_ARRAY_BUFFER, colorBuffer);
        // Each call replaces the buffer's whole storage with exactly n elements, so draws already
        // issued for earlier emitters still use their own data. Ten particles take 160 bytes of
        // colour and 120 for each of the others.
        glBufferData(GL_ARRAY_BUFFER, n * 16, colors.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, scaleBuffer);
        glBufferData(GL_ARRAY_BUFFER, n * 12, scales.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, positionBuffer);
        glBufferData(GL_ARRAY_BUFFER, n * 12, positions.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, frameBuffer);
        glBufferData(GL_ARRAY_BUFFER, n * 12, frames.data(), GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ARRAY_BUFFER, 0);

        UseProgram(program);
        SetFloat(program, "uXFrames", static_cast<float>(emitter.xFrames));
        SetFloat(program, "uYFrames", static_cast<float>(emitter.yFrames));
        SetInt(program, "uAdditiveBlend", emitter.additiveBlend ? 1 : 0);
        glActiveTexture(GL_TEXTURE0);
        // Binding 0 for an emitter without a texture keeps it from picking up the previous
        // emitter's.
        glBindTexture(GL_TEXTURE_2D, emitter.texture ? emitter.texture->id : 0);
        glBindVertexArray(quadVao);
        glDrawElementsInstanced(GL_TRIANGLES, 6, GL_UNSIGNED_INT, nullptr, n);
        glBindVertexArray(0);
    }

    sceneFramebuffer->Unbind();
    // Depth writes must be back on before the next depth clear, because glClear obeys the depth
    // mask.
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

}  // namespace BK::System
