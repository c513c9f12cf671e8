// The scene renderer: once per frame a depth-only shadow pass from the first directional light
// into its own 8192 x 8192 shadow map, the physically based colour pass with fog and the skybox
// into the scene framebuffer (FBOManager framebuffer 0), and the ray mask (every visible mesh in
// black over the sky) into the ray framebuffer (framebuffer 2), drawn by the colour pass as its
// second output when the programs have one. Meshes outside the view frustum,
// or for the shadow pass outside the light's box, are not drawn; where the fog is complete inside
// the light's box, the shadow pass only draws the texels within that distance of the camera (no
// pixel beyond it shows its shadow). Its sky and fog settings are the scene section "Renderer".
// Frame list, signature {TransformComponent, RendererComponent}, after the LightingSystem. With
// no usable active camera it only clears its two framebuffers.
//
// Construction needs the GL context, the AssetManager and the FBOManager. Depends on
// rendering/Framebuffer.h, rendering/Skybox.h, rendering/FBOManager.h, the lighting and camera
// systems, ecs/World.h, the renderer, transform and camera components and the serializer.
#pragma once

#include <array>
#include <vector>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"
#include "rendering/Framebuffer.h"
#include "rendering/Skybox.h"
#include "serialization/SerializarInterface.h"

namespace BK::Asset {
class ShaderProgram;
}
namespace BK::Rendering::Detail {
struct CameraView;
}

namespace BK::System {

class RendererSystem : public BKCS::System, public Serialization::SerializarInterface {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;
    static constexpr int32_t ShadowMapSize = 8192;
    // Half size of the light's box around the camera, in world units.
    static constexpr float ShadowExtent = 500.0f;
    // Texels around a shadow lookup that the colour pass' filter may read.
    static constexpr int32_t ShadowFilterTexels = 4;

    // The skybox program and settings, the default, PBR and shadow programs, framebuffers 0 and 2
    // of the FBOManager, then the shadow framebuffer with its depth texture.
    RendererSystem();
    // Destroys the shadow framebuffer and releases the sky.
    ~RendererSystem() override;

    // Loads the sky; enables blending, depth test, face culling and multisampling for the program.
    void Init() override;
    // The passes in order: DrawShadowMap, DrawLitMeshesAndSky, DrawRayMask; the step is not used.
    void Update(float deltaTime) override;
    // Removes the system's subscriptions (it has none).
    void Exit() override;

    // "SkyboxPath", "SkyboxRotation", "SkyboxGamma", "FogEnable", "FogStart", "FogEnd", "FogColor".
    void Serialize() override;
    // The same keys (a missing one leaves its field as it is), then reloads the sky.
    void Deserialize(const rapidjson::Value& value) override;

    // The active members whose bounding sphere is not wholly outside the frustum of
    // viewProjection, in ascending id: centre the world translation, radius the length of the
    // mesh's half extents times the largest axis scale. Touching a plane counts as outside.
    std::vector<Entity> CullMeshes(const Math::Mat4& viewProjection);

    // The distance from the camera from which the fog colour covers a pixel wholly (with a small
    // margin); infinity with the fog off.
    float FullFogDistance() const;

    Skybox skybox;
    Color fogColor{1.0f, 1.0f, 1.0f, 1.0f};
    float fogStart = 1.0f;
    float fogEnd = 10.0f;
    bool fogEnable = true;
    Asset::ShaderProgram* defaultProgram = nullptr;  // owned by the AssetManager
    Asset::ShaderProgram* pbrProgram = nullptr;
    Asset::ShaderProgram* shadowProgram = nullptr;
    Framebuffer<1>* sceneFramebuffer = nullptr;  // owned by the FBOManager
    Framebuffer<1>* rayFramebuffer = nullptr;
    Framebuffer<1> shadowFramebuffer;
    // The scene's colour texture, the ray mask's colour texture and the scene's depth, as draw
    // buffers 0 and 1: the colour pass with the ray mask (0 if incomplete). Framebuffers keep
    // their texture names when resized, so this one follows them.
    uint32_t sceneAndRaysFbo = 0;

private:
    // Whether the colour pass draws the ray mask too: the PBR and sky programs write "RayColor"
    // (location 1). A game folder's own copies without it keep the ray mask's own pass.
    bool RaysInColourPass() const;

    // The meshes in the first directional light's box, depth only, into the shadow map; gives the
    // colour pass the light's direction. Returns the light's view-projection, the identity (and
    // draws nothing) without a directional light.
    Math::Mat4 DrawShadowMap(const Math::Vec3& cameraPosition);
    // The visible meshes lit and shadowed, then the sky, into the scene framebuffer; with
    // `withRays` also the ray mask into the ray framebuffer.
    void DrawLitMeshesAndSky(const Rendering::Detail::CameraView& camera, const Math::Mat4& lightSpace,
                             const std::vector<Entity>& visible, bool withRays);
    // The visible meshes in black over the sky into the ray framebuffer, for the light rays
    // (nothing to draw when the colour pass drew it).
    void DrawRayMask(const Rendering::Detail::CameraView& camera, const std::vector<Entity>& visible, bool drawn);
};

// The six planes (a, b, c, d) of a view-projection matrix, left, right, bottom, top, near, far,
// each divided by the length of (a, b, c); a point p is inside where a p.x + b p.y + c p.z + d > 0.
std::array<Math::Vec4, 6> ExtractFrustumPlanes(const Math::Mat4& m);

// False where the sphere lies wholly outside one of the planes; touching a plane counts as outside.
inline bool SphereInFrustum(const std::array<Math::Vec4, 6>& planes, const Math::Vec3& centre, float radius) {
    for (const Math::Vec4& plane : planes) {
        if (plane.x * centre.x + plane.y * centre.y + plane.z * centre.z + plane.w + radius <= 0.0f)
            return false;
    }
    return true;
}

}  // namespace BK::System

BK_TYPE_NAME(BK::System::RendererSystem)
