// Component defaults: the values a new component of each sampled type starts with, the default
// assets the constructors ask the AssetManager for, and the byte layouts of the physics value
// types that scenes store.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "assets/AssetManager.h"
#include "components/Components.h"

using namespace BK::Component;
using BK::Color;
using BK::Math::Mat4;
using BK::Math::Vec3;

namespace {

// Compares exactly, with no tolerance, so a default one float step away from the expected literal
// counts as different.
bool SameColor(const Color& c, float r, float g, float b, float a) {
    return c.red == r && c.green == g && c.blue == b && c.alpha == a;
}

// One row of the table: holds builds a new component and folds its checks into a single bool, so a
// failing row reports the text in what but not which field differed.
struct DefaultCase {
    const char* what;
    std::function<bool()> holds;
};

}  // namespace

// The lambdas build their components only when the loop at the end calls them. The table samples
// fields; asset pointers are left to the tests further down, which control whether an asset
// manager is installed.
TEST(ComponentDefaults, SampledComponentsStartWithTheirDefaults) {
    const std::vector<DefaultCase> cases = {
        {"object name", [] { return ObjectComponent{}.name == "Object"; }},
        {"transform identity",
         [] {
             // A quaternion of (0, 0, 0, 1) turns nothing, so with position 0 and scale 1 both
             // matrices have to be the identity to agree with the separate fields.
             TransformComponent t;
             return t.rotation.x == 0 && t.rotation.y == 0 && t.rotation.z == 0 && t.rotation.w == 1 &&
                    t.position == Vec3(0) && t.scale == Vec3(1) && t.modelMatrix == Mat4(1) && t.worldMatrix == Mat4(1);
         }},
        {"camera planes and zero matrices",
         [] {
             CameraComponent c;
             // The aspect is 16 / 9 rounded to a float. The three matrices start at zero, not at
             // the identity as in a transform, so a new camera has no usable projection or view
             // until something computes them.
             return c.nearPlane == 0.01f && c.farPlane == 2000.0f && c.fov == 70.0f && c.aspect == 1.7777778f &&
                    !c.infinite && c.projection == Mat4(0) && c.orthoProjection == Mat4(0) && c.view == Mat4(0);
         }},
        {"light: white point light",
         [] {
             LightComponent l;
             // Type 1 is the point light the case name speaks of. The spot angles have defaults
             // even so, with the inner cut-off of 12.5 below the outer one of 17.5.
             return SameColor(l.color, 1, 1, 1, 1) && l.intensity == 1.0f && l.lightType == 1 &&
                    l.spotCutOff == 12.5f && l.spotOuterCutOff == 17.5f;
         }},
        {"camera controller speeds",
         [] {
             CameraControllerComponent c;
             return c.panningSpeed == 5.0f && c.rotationalSpeed == 0.1f && c.zoomSpeed == 0.1f &&
                    c.mouseMoveSensitivity == 0.3f;
         }},
        {"audio emitter",
         [] {
             AudioEmitterComponent a;
             // The null channelGroup and the false channelGroupCreated have to agree in a new
             // emitter. NoEntity as owner means that it is not yet tied to an entity.
             return !a.playOnAwake && !a.muted && !a.channelGroupCreated && a.volume == 1.0f && a.minDistance == 0.5f &&
                    a.maxDistance == 150.0f && a.channelGroup == nullptr && a.clips.empty() && a.crossfades.empty() &&
                    a.owner == BKCS::NoEntity;
         }},
        {"audio listener",
         [] {
             AudioListenerComponent a;
             return !a.isActiveListener && a.maxAudibleRadius == 500.0f && a.minAudibleRadius == 0.0f;
         }},
        {"physics",
         [] {
             PhysicsComponent p;
             // A new physics component starts dirty while its actor and material are still null.
             return p.colType == 0 && p.mass == 1.0f && p.linearDamping == 1.0f && p.angularDamping == 1.0f &&
                    p.staticFriction == 0.5f && p.dynamicFriction == 0.5f && p.restitution == 0.6f && p.dirty &&
                    !p.lockAxisX && !p.lockLinearZ && p.actor == nullptr && p.material == nullptr &&
                    p.m_boxes.empty() && p.owner == BKCS::NoEntity;
         }},
        {"UI transform anchors centred",
         [] {
             UITransformComponent u;
             // Unlike the transform component, whose matrices start as the identity, this model
             // matrix starts at zero, and screenScale is zero although scale is one.
             return u.scale == Vec3(1) && u.screenScale == Vec3(0) && u.h_anchor == 1 && u.v_anchor == 1 &&
                    u.layer == 0 && u.modelMatrix == Mat4(0);
         }},
        {"UI text colours",
         [] {
             UITextComponent u;
             // The outline is opaque black but has width 0, so colour and width have separate
             // defaults and both are pinned.
             return SameColor(u.text_color, 1, 1, 1, 1) && SameColor(u.outline_color, 0, 0, 0, 1) &&
                    u.outline_width == 0 && u.text.empty() && u.fontKey == 0;
         }},
        {"script component empty",
         [] {
             MonoComponent m;
             return m.scripts.empty() && m.enabled.empty() && !m.initialized && !m.started && m.owner == BKCS::NoEntity;
         }},
        {"board component",
         [] {
             BlackboardComponent b;
             // ownerID starts at 0 here, whereas the owner fields of the audio, physics, script
             // and video components start at NoEntity. A check for an unset owner therefore
             // differs between them.
             return !b.init && b.boardDatas.empty() && b.ownerID == 0;
         }},
        {"video closed",
         [] {
             VideoRendererComponent v;
             return !v.play && !v.loop && !v.opened && !v.ended && v.frameTexture == nullptr && v._filepath.empty() &&
                    !v.stream.IsOpen() && v.owner == BKCS::NoEntity;
         }},
        {"sprite",
         [] {
             SpriteComponent s;
             // One frame in each direction means that the whole texture is a single frame.
             return s.localScale == Vec3(1) && s.spritePath == "Resources\\Textures\\default.bkt" && s.xFrames == 1 &&
                    s.yFrames == 1 && s.secondsPerFrame == 0.1f && !s.fixedSize && !s.additiveBlend;
         }},
        {"trail",
         [] {
             TrailRendererComponent t;
             return t.maxLength == 5.0f && t.minDistance == 0.1f && t.minWidth == 1.0f && t.maxWidth == 1.0f &&
                    t.length == 0.0f && t.points.empty() && SameColor(t.maxColor, 1, 1, 1, 1);
         }},
        {"slider and thumb unlinked",
         [] {
             // NoEntity is the largest 64-bit value, as the slider's JSON in the member-wise tests
             // shows, so an unset link cannot be mistaken for entity 0.
             return UISliderComponent{}.thumb == BKCS::NoEntity && UISliderThumbComponent{}.slider == BKCS::NoEntity;
         }},
        {"checkbox sprite dirty",
         [] {
             // spriteDirty starts true although the box is neither pressed nor checked.
             UICheckboxComponent c;
             return c.spriteDirty && !c.pressed && !c.checked && c.state == 0 && c.checkedSpritePath.empty();
         }},
        {"prefab", [] { return PrefabComponent{}.prefabPath.empty() && PrefabComponent{}.prefabIndex == 0; }},
    };
    // EXPECT rather than ASSERT lets the remaining rows run after one has failed.
    for (const auto& c : cases)
        EXPECT_TRUE(c.holds()) << c.what;
}

// Constructors must cope with a missing manager: they leave the asset pointers null but still fill
// in the path, as the mesh path at the end shows.
TEST(ComponentDefaults, WithoutAnAssetManagerAssetReferencesStayNull) {
    // This is a precondition of the whole test. A manager left installed by an earlier test in the
    // same process would make the constructors below resolve their assets.
    ASSERT_EQ(BK::Manager::AssetManager::Current(), nullptr);
    RendererComponent renderer;
    UIImageComponent image;
    UICheckboxComponent checkbox;
    ParticleEmitterComponent emitter;
    EXPECT_EQ(renderer.mesh, nullptr);
    EXPECT_EQ(renderer.emissiveMap, nullptr);
    EXPECT_EQ(image.sprite, nullptr);
    EXPECT_EQ(checkbox.checkedHoverSprite, nullptr);
    EXPECT_EQ(emitter.texture, nullptr);
    EXPECT_EQ(renderer.meshPath, "Resources\\Models\\cube.bkm");
}

// Here the manager is installed before the first component is built, because the constructors look
// up their assets at that moment.
TEST(ComponentDefaults, ConstructorsResolveTheirDefaultAssetsThroughTheAssetManager) {
    // Declared first, so it is destroyed after the components below that point at its assets. Its
    // end also clears Current(), as the accessor test checks, which leaves no manager behind for
    // later tests.
    BK::Manager::AssetManager assets;
    BK::Manager::AssetManager::Install(&assets);
    ASSERT_EQ(BK::Manager::AssetManager::Current(), &assets);

    RendererComponent renderer;
    // ASSERT stops the test here, since the next line dereferences the mesh.
    ASSERT_NE(renderer.mesh, nullptr);
    EXPECT_EQ(renderer.mesh->path, "Resources\\Models\\cube.bkm");
    EXPECT_EQ(renderer.albedoMap->path, "Resources\\Textures\\default.bkt");
    EXPECT_EQ(renderer.normalMap->path, "Resources\\Textures\\defaultNormal.bkt");
    EXPECT_EQ(renderer.mraMap, renderer.albedoMap);  // one cached texture per path
    EXPECT_EQ(renderer.emissiveMap->path, "Resources\\Textures\\defaultBlack.bkt");
    EXPECT_EQ(renderer.emissiveIntensity, 1.0f);

    // The UI image shows the default texture while its own path is still empty.
    UIImageComponent image;
    ASSERT_NE(image.sprite, nullptr);
    EXPECT_EQ(image.sprite->path, "Resources\\Textures\\default.bkt");
    EXPECT_TRUE(image.imagePath.empty());

    UIButtonComponent button;
    UICheckboxComponent checkbox;
    SpriteComponent sprite;
    // The comparison is by address: the eight sprites have to be the very object the image got,
    // which shows that one path gives one shared sprite and not equal copies.
    for (BK::Asset::Sprite* s :
         {button.idleSprite, button.hoverSprite, button.clickedSprite, checkbox.uncheckedSprite,
          checkbox.uncheckedHoverSprite, checkbox.checkedSprite, checkbox.checkedHoverSprite, sprite.sprite})
        EXPECT_EQ(s, image.sprite);

    ParticleEmitterComponent emitter;
    ASSERT_NE(emitter.texture, nullptr);
    EXPECT_EQ(emitter.texture->path, "Resources\\Textures\\defaultParticle.bkt");

    // Sprites and textures are separate caches; each path was created once.
    EXPECT_EQ(assets.sprites.size(), 1u);
    // The four are default, defaultNormal and defaultBlack from the renderer and defaultParticle
    // from the emitter. The renderer's second use of default, for its mraMap, adds none.
    EXPECT_EQ(assets.textures.size(), 4u);
    EXPECT_EQ(assets.meshes.size(), 1u);
    // Asking again for a cached path returns the same pointer, so components may compare textures
    // by address.
    EXPECT_EQ(assets.GetTexture("Resources\\Textures\\default.bkt"), renderer.albedoMap);
}

// The inner block bounds the manager's lifetime, so that Current() can be checked before
// installation, during it and after destruction.
TEST(ComponentDefaults, AssetManagerAccessorFollowsTheLiveInstance) {
    {
        BK::Manager::AssetManager assets;
        EXPECT_EQ(BK::Manager::AssetManager::Current(), nullptr) << "a manager is installed, never installs itself";
        BK::Manager::AssetManager::Install(&assets);
        EXPECT_EQ(BK::Manager::AssetManager::Current(), &assets);
        // A failed load is cached and handed out all the same.
        BK::Asset::Texture* missing = assets.GetTexture("Resources\\Textures\\missing.bkt");
        ASSERT_NE(missing, nullptr);
        // An id of 0 is how a failed load shows itself. The pointer is not null, so a null test
        // alone does not detect a missing file.
        EXPECT_EQ(missing->id, 0u);
        EXPECT_EQ(assets.GetTexture("Resources\\Textures\\missing.bkt"), missing);
        // The path is the cache key as given: the same file spelt with forward slashes gets an
        // entry of its own.
        EXPECT_NE(assets.GetTexture("Resources/Textures/missing.bkt"), missing);  // paths are taken as they are
    }
    // Destroying the installed manager must reset the accessor; otherwise it would hand out a
    // dangling pointer.
    EXPECT_EQ(BK::Manager::AssetManager::Current(), nullptr);
}

namespace {

// Returns the object's memory as signed bytes, in which 0x80 reads as -128. This is the form in
// which scenes store these values, so the expected lists below can be compared directly with scene
// data.
template <class T>
std::vector<int> Bytes(const T& value) {
    std::vector<int> bytes(sizeof(T));
    const auto* raw = reinterpret_cast<const signed char*>(&value);
    for (std::size_t i = 0; i < sizeof(T); ++i)
        bytes[i] = raw[i];
    return bytes;
}

}  // namespace

// Changing the order, size or type of a field in these types shifts the bytes and breaks scenes
// already stored. Seven floats of four bytes make up the 28 bytes of a transform.
TEST(PhysicsValueTypes, KeepThePhysXByteLayouts) {
    // Identity transform: quaternion (0, 0, 0, 1) then position (0, 0, 0).
    std::vector<int> identity(28, 0);
    // The quaternion's w is the fourth float, at bytes 12 to 15. 1.0f is 0x3F800000, stored low
    // byte first as 0, 0, 0x80, 0x3F, so bytes 14 and 15 become -128 and 63.
    identity[14] = -128;
    identity[15] = 63;
    EXPECT_EQ(Bytes(physx::PxTransform(physx::PxIdentity)), identity);
    // A new shape starts at the identity offset.
    EXPECT_EQ(Bytes(BoxCollider{}.offset), identity);
    EXPECT_EQ(Bytes(SphereCollider{}.offset), identity);
    EXPECT_EQ(Bytes(MeshCollider{}.offset), identity);

    physx::PxBoxGeometry box(0.5f, 1.0f, 2.0f);
    EXPECT_EQ(box.getType(), physx::PxGeometryType::eBOX);
    // The geometry type comes first as a four-byte 3, then the half extents: 0.5f is 0x3F000000
    // (0, 0, 0, 63), 1.0f is (0, 0, -128, 63) and 2.0f is 0x40000000 (0, 0, 0, 64).
    const std::vector<int> boxBytes = {3, 0, 0, 0, 0, 0, 0, 63, 0, 0, -128, 63, 0, 0, 0, 64};
    EXPECT_EQ(Bytes(box), boxBytes);

    // The sphere's type is 0, so its first four bytes are zero, followed by the radius 1.0f.
    const std::vector<int> sphereBytes = {0, 0, 0, 0, 0, 0, -128, 63};
    EXPECT_EQ(Bytes(physx::PxSphereGeometry(1.0f)), sphereBytes);
    // A default box has zero extents but still carries its type, so its bytes are not all zero.
    // The default sphere's are, because its type is 0.
    EXPECT_EQ(Bytes(physx::PxBoxGeometry{}), (std::vector<int>{3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Bytes(physx::PxSphereGeometry{}), std::vector<int>(8, 0));
}
