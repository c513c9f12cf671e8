// Scene renderer: construction, the "Renderer" section, culling and the three passes.
//
// Sections: construction, settings, culling, passes.
#include "rendering/RendererSystem.h"

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "assets/AssetManager.h"
#include "components/CameraComponent.h"
#include "components/RendererComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "platform/Log.h"
#include "platform/Path.h"
#include "reflection/TypedSerialization.h"
#include "rendering/CameraSystem.h"
#include "rendering/FBOManager.h"
#include "rendering/GpuPassTimer.h"
#include "rendering/LightingSystem.h"
#include "rendering/Uniforms.h"
#include "rendering/detail/ActiveCamera.h"

namespace BK::System {

namespace {

Asset::ShaderProgram* Program(const std::string& vertexPath, const std::string& fragmentPath) {
    Manager::AssetManager* assets = Manager::AssetManager::Current();
    if (!assets)
        return nullptr;
    assets->LoadShaderProgram(vertexPath, fragmentPath, "");
    return assets->GetShaderProgram(vertexPath + fragmentPath);
}

// The material maps on units 0 to 3 during the colour pass; a map already on its unit is not bound again.
struct MaterialUnits {
    uint32_t bound[4] = {~0u, ~0u, ~0u, ~0u};
    void Bind(uint32_t unit, const Asset::Texture* texture) {
        const uint32_t id = texture ? texture->id : 0;
        if (bound[unit] == id)
            return;
        bound[unit] = id;
        glActiveTexture(GL_TEXTURE0 + unit);
        glBindTexture(GL_TEXTURE_2D, id);
    }
};

// A map whose file could not be loaded holds the white default; normal and emissive maps take
// their own role's default instead, so that a missing map neither bends the lighting nor glows.
const Asset::Texture* RoleMap(const Asset::Texture* map, const Asset::Texture* roleDefault) {
    return map && map->standsIn && roleDefault ? roleDefault : map;
}

// The view-projection of the light's box: ShadowExtent to each side, its centre half that ahead of
// the camera along the light's direction.
Math::Mat4 LightSpace(const Math::Vec3& direction, const Math::Vec3& cameraPosition) {
    constexpr float extent = RendererSystem::ShadowExtent;
    const Math::Vec3 n = glm::normalize(direction);
    const Math::Vec3 centre = cameraPosition + n * (extent * 0.5f);
    const Math::Vec3 eye = centre - n * extent;
    // A light straight up or down has no view basis with a vertical up vector.
    const Math::Vec3 up = std::abs(n.y) > 0.999f ? Math::Vec3(0.0f, 0.0f, 1.0f) : Math::Vec3(0.0f, 1.0f, 0.0f);
    const Math::Mat4 lightView = glm::lookAtRH(eye, centre, up);
    const Math::Mat4 lightProjection = glm::orthoRH_NO(-extent, extent, -extent, extent, -extent, extent);
    return lightProjection * lightView;
}

}  // namespace

using namespace Rendering;

// ---------------------------------------------------------------------------------------------
// Construction

RendererSystem::RendererSystem() : shadowFramebuffer(ShadowMapSize, ShadowMapSize) {
    skybox.program = Program(Skybox::VertexPath, Skybox::FragmentPath);
    defaultProgram = Program("Resources\\Shaders\\default.vert", "Resources\\Shaders\\default.frag");
    pbrProgram = Program(LightingSystem::PbrVertexPath, LightingSystem::PbrFragmentPath);
    shadowProgram = Program("Resources\\Shaders\\shadow.vert", "Resources\\Shaders\\shadow.frag");
    if (Manager::FBOManager* fbo = Manager::FBOManager::Current()) {
        sceneFramebuffer = fbo->GetFramebuffer(0);
        rayFramebuffer = fbo->GetFramebuffer(2);
    }
    // A depth-only target: no colour buffer is drawn or read. The colour pass samples it by
    // comparison: 1 where the reference depth is not beyond the map's, filtered.
    shadowFramebuffer.AddShadowDepthAttachment();
    glBindTexture(GL_TEXTURE_2D, shadowFramebuffer.textures[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindTexture(GL_TEXTURE_2D, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFramebuffer.fbo);
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    if (sceneFramebuffer && rayFramebuffer) {
        glGenFramebuffers(1, &sceneAndRaysFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneAndRaysFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, sceneFramebuffer->textures[0], 0);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, rayFramebuffer->textures[0], 0);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, sceneFramebuffer->rbo);
        const GLenum buffers[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
        glDrawBuffers(2, buffers);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            glDeleteFramebuffers(1, &sceneAndRaysFbo);
            sceneAndRaysFbo = 0;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

RendererSystem::~RendererSystem() {
    if (sceneAndRaysFbo != 0)
        glDeleteFramebuffers(1, &sceneAndRaysFbo);
    skybox.Release();
}

void RendererSystem::Init() {
    skybox.LoadCubemap();
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_MULTISAMPLE);
}

void RendererSystem::Exit() {
    EventBus::Unsubscribe(this);
}

// ---------------------------------------------------------------------------------------------
// Settings: the "Renderer" section

void RendererSystem::Serialize() {
    Serialization::Serialize("SkyboxPath", &skybox.path);
    Serialization::Serialize("SkyboxRotation", &skybox.rotationAngle);
    Serialization::Serialize("SkyboxGamma", &skybox.gamma);
    Serialization::Serialize("FogEnable", &fogEnable);
    Serialization::Serialize("FogStart", &fogStart);
    Serialization::Serialize("FogEnd", &fogEnd);
    Serialization::Serialize("FogColor", &fogColor);
}

void RendererSystem::Deserialize(const rapidjson::Value& value) {
    std::string path = skybox.path;
    Serialization::Deserialize(value, "SkyboxPath", &path);
    if (Platform::StaysInside(path))
        skybox.path = path;
    else
        Platform::Log(Platform::LogLevel::Error, "\"SkyboxPath\" \"%s\" leaves the game folder; it is not read.\n",
                      path.c_str());
    Serialization::Deserialize(value, "SkyboxRotation", &skybox.rotationAngle);
    Serialization::Deserialize(value, "SkyboxGamma", &skybox.gamma);
    Serialization::Deserialize(value, "FogEnable", &fogEnable);
    Serialization::Deserialize(value, "FogStart", &fogStart);
    Serialization::Deserialize(value, "FogEnd", &fogEnd);
    Serialization::Deserialize(value, "FogColor", &fogColor);
    skybox.LoadCubemap();
}

float RendererSystem::FullFogDistance() const {
    if (!fogEnable)
        return std::numeric_limits<float>::infinity();
    // As the colour pass computes the fog: a ramp from start to end, or a step at the start;
    // the margin covers the rounding of the shader's division.
    const float full = fogEnd > fogStart ? fogEnd : fogStart;
    return std::max(full, 0.0f) * 1.01f + 0.01f;
}

// ---------------------------------------------------------------------------------------------
// Culling

std::array<Math::Vec4, 6> ExtractFrustumPlanes(const Math::Mat4& m) {
    // Row i of a column-major matrix.
    auto row = [&](int i) { return Math::Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Math::Vec4 r0 = row(0), r1 = row(1), r2 = row(2), r3 = row(3);
    std::array<Math::Vec4, 6> planes = {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 + r2, r3 - r2};
    for (Math::Vec4& plane : planes)
        plane /= glm::length(Math::Vec3(plane));
    return planes;
}

std::vector<Entity> RendererSystem::CullMeshes(const Math::Mat4& viewProjection) {
    const std::array<Math::Vec4, 6> planes = ExtractFrustumPlanes(viewProjection);
    std::vector<Entity> visible;
    visible.reserve(mEntities.size());
    const BKCS::EntityManager& entities = mWorld->Entities();
    mWorld->View<Component::RendererComponent, Component::TransformComponent>(mEntities).Each(
        [&](Entity entity, const Component::RendererComponent& renderer,
            const Component::TransformComponent& transform) {
            if (!entities.IsActive(entity) || !renderer.mesh)
                return;
            const Math::Mat4& world = transform.worldMatrix;
            const Math::Vec3 centre(world[3]);
            const float scale = std::max({glm::length(Math::Vec3(world[0])), glm::length(Math::Vec3(world[1])),
                                          glm::length(Math::Vec3(world[2]))});
            const float radius = glm::length(renderer.mesh->halfExtents) * scale;
            if (SphereInFrustum(planes, centre, radius))
                visible.push_back(entity);
        });
    return visible;
}

// ---------------------------------------------------------------------------------------------
// Passes

bool RendererSystem::RaysInColourPass() const {
    const auto writesRays = [](const Asset::ShaderProgram* program) {
        return program && program->id != 0 && glGetFragDataLocation(program->id, "RayColor") == 1;
    };
    return sceneAndRaysFbo != 0 && writesRays(pbrProgram) && writesRays(skybox.program);
}

// The frame's passes in order: the shadow map, the lit meshes and the sky, the ray mask.
void RendererSystem::Update(float) {
    if (!sceneFramebuffer || !rayFramebuffer)
        return;
    Rendering::Detail::CameraView camera;
    if (!Rendering::Detail::ActiveCameraView(*mWorld, camera)) {
        // Nothing to look through: empty images rather than the last frame's.
        sceneFramebuffer->Clear();
        rayFramebuffer->Clear();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }

    BeginGpuFrame();
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_TRUE);
    const Math::Mat4 lightSpace = DrawShadowMap(camera.position);
    const std::vector<Entity> visible = CullMeshes(camera.projection * camera.view);
    const bool withRays = RaysInColourPass();
    DrawLitMeshesAndSky(camera, lightSpace, visible, withRays);
    DrawRayMask(camera, visible, withRays);
}

Math::Mat4 RendererSystem::DrawShadowMap(const Math::Vec3& cameraPosition) {
    glCullFace(GL_FRONT);
    const auto lighting = mWorld->GetSystem<LightingSystem>();
    const Entity light =
        lighting && !lighting->directionalLights.empty() ? lighting->directionalLights.front() : NoEntity;
    const auto [lightTransform, hasLightTransform] = mWorld->TryGetComponent<Component::TransformComponent>(light);
    if (light == NoEntity || !hasLightTransform)
        return Math::Mat4(1.0f);

    const Math::Vec3 direction(lightTransform->worldMatrix[2]);
    UseProgram(pbrProgram);
    SetVec3(pbrProgram, "uLightDir", direction);
    const Math::Mat4 lightSpace = LightSpace(direction, cameraPosition);

    UseProgram(shadowProgram);
    SetMat4(shadowProgram, "uLightVP", lightSpace);
    glViewport(0, 0, ShadowMapSize, ShadowMapSize);
    // The camera sits at the map's centre. Beyond the distance where the fog is complete a
    // pixel is the fog colour whatever its shadow, so only the texels within that distance
    // (and the filter's reach) are cleared and drawn; the rest is never read for a visible pixel.
    const float reach = FullFogDistance();
    const bool partial = reach < ShadowExtent;
    if (partial) {
        const int32_t half =
            std::min(ShadowMapSize / 2, static_cast<int32_t>(std::ceil(reach * ShadowMapSize / (2.0f * ShadowExtent))) +
                                            ShadowFilterTexels);
        glEnable(GL_SCISSOR_TEST);
        glScissor(ShadowMapSize / 2 - half, ShadowMapSize / 2 - half, 2 * half, 2 * half);
    }
    shadowFramebuffer.Clear();
    shadowFramebuffer.Bind();
    const GLint model = UniformLocation(shadowProgram, "uModel");
    for (const Entity entity : CullMeshes(lightSpace)) {
        SetMat4(model, mWorld->GetComponent<Component::TransformComponent>(entity).worldMatrix);
        mWorld->GetComponent<Component::RendererComponent>(entity).mesh->Draw();
    }
    EndGpuPass("shadow");
    shadowFramebuffer.Unbind();
    if (partial)
        glDisable(GL_SCISSOR_TEST);
    return lightSpace;
}

void RendererSystem::DrawLitMeshesAndSky(const Rendering::Detail::CameraView& camera, const Math::Mat4& lightSpace,
                                         const std::vector<Entity>& visible, bool withRays) {
    glCullFace(GL_BACK);
    UseProgram(pbrProgram);
    SetVec3(pbrProgram, "uCamPos", camera.position);
    SetMat4(pbrProgram, "uView", camera.view);
    SetMat4(pbrProgram, "uProjection", camera.projection);
    SetMat4(pbrProgram, "uLightVP", lightSpace);
    SetMat3(pbrProgram, "uSkyboxRotation", Math::Mat3(skybox.Rotation()));
    SetInt(pbrProgram, "uAlbedoMap", 0);
    SetInt(pbrProgram, "uNormalMap", 1);
    SetInt(pbrProgram, "uMRA", 2);
    SetInt(pbrProgram, "uEmissive", 3);
    SetInt(pbrProgram, "uShadowMap", 4);
    SetInt(pbrProgram, "uSkyBox", 5);
    shadowFramebuffer.BindTexture(4, 0);
    SetFloat(pbrProgram, "uSkyBoxGamma", skybox.gamma);
    glActiveTexture(GL_TEXTURE5);
    glBindTexture(GL_TEXTURE_CUBE_MAP, skybox.texture);
    SetInt(pbrProgram, "uFogEnable", fogEnable ? 1 : 0);
    SetFloat(pbrProgram, "uFogStart", fogStart);
    SetFloat(pbrProgram, "uFogEnd", fogEnd);
    SetColor(pbrProgram, "uFogColor", fogColor);

    if (withRays) {
        // The meshes write (0, 0, 0, 0) to the ray mask, which blends to nothing, and their
        // depth keeps the sky out: as the ray mask's own pass draws it, without its geometry.
        glBindFramebuffer(GL_FRAMEBUFFER, sceneAndRaysFbo);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glViewport(0, 0, sceneFramebuffer->width, sceneFramebuffer->height);
        glEnable(GL_DEPTH_TEST);
    } else {
        sceneFramebuffer->Clear();
        sceneFramebuffer->Bind();
    }
    const GLint model = UniformLocation(pbrProgram, "uModel");
    const GLint color = UniformLocation(pbrProgram, "uColor");
    const GLint emissiveIntensity = UniformLocation(pbrProgram, "uEmissiveIntensity");
    Manager::AssetManager* assets = Manager::AssetManager::Current();
    const Asset::Texture* defaultNormal =
        assets ? assets->GetTexture(Manager::AssetManager::DefaultNormalTexturePath) : nullptr;
    const Asset::Texture* defaultBlack =
        assets ? assets->GetTexture(Manager::AssetManager::DefaultBlackTexturePath) : nullptr;
    MaterialUnits units;
    for (const Entity entity : visible) {
        const auto& renderer = mWorld->GetComponent<Component::RendererComponent>(entity);
        SetMat4(model, mWorld->GetComponent<Component::TransformComponent>(entity).worldMatrix);
        SetColor(color, renderer.color);
        glUniform1f(emissiveIntensity, renderer.emissiveIntensity);
        units.Bind(0, renderer.albedoMap);
        units.Bind(1, RoleMap(renderer.normalMap, defaultNormal));
        units.Bind(2, renderer.mraMap);
        units.Bind(3, RoleMap(renderer.emissiveMap, defaultBlack));
        renderer.mesh->Draw();
    }
    EndGpuPass("colour");
    skybox.Draw(camera.projection, camera.view);
    EndGpuPass("skybox");
    sceneFramebuffer->Unbind();
}

void RendererSystem::DrawRayMask(const Rendering::Detail::CameraView& camera, const std::vector<Entity>& visible,
                                 bool drawn) {
    // The clears so far used the clear colour post-processing left, (0, 0, 0, 0); the rest of the
    // frame clears to opaque black.
    if (drawn) {
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        return;
    }
    rayFramebuffer->Clear();
    rayFramebuffer->Bind();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    UseProgram(defaultProgram);
    SetMat4(defaultProgram, "uProjection", camera.projection);
    SetMat4(defaultProgram, "uView", camera.view);
    const GLint model = UniformLocation(defaultProgram, "uModel");
    const GLint color = UniformLocation(defaultProgram, "uColor");
    for (const Entity entity : visible) {
        SetMat4(model, mWorld->GetComponent<Component::TransformComponent>(entity).worldMatrix);
        glUniform4f(color, 0.0f, 0.0f, 0.0f, 0.0f);
        mWorld->GetComponent<Component::RendererComponent>(entity).mesh->Draw();
    }
    skybox.Draw(camera.projection, camera.view);
    EndGpuPass("ray mask");
    rayFramebuffer->Unbind();
}

}  // namespace BK::System
