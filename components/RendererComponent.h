// Component 3: what the scene renderer draws for an entity: a mesh with albedo, normal,
// metallic-roughness-AO and emissive maps and a tint. The asset pointers are shared references
// into the AssetManager's caches, resolved from the paths when the component is built or read.
// Depends on the asset classes, serialization/SerializarInterface.h and
// reflection/Reflection.h.
#pragma once

#include <string>

#include "assets/Mesh.h"
#include "assets/Texture.h"
#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "reflection/Reflection.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct RendererComponent : Serialization::SerializarInterface {
    RendererComponent();

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;
    // The state of a new component, into the strings' own buffers: the component array renews
    // a used slot with it before a read, as a scene load does for every renderer.
    void Renew();

    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string meshPath = "Resources\\Models\\cube.bkm";
    std::string albedoMapPath = "Resources\\Textures\\default.bkt";
    std::string normalMapPath = "Resources\\Textures\\defaultNormal.bkt";
    std::string mraMapPath = "Resources\\Textures\\default.bkt";
    std::string emissiveMapPath = "Resources\\Textures\\defaultBlack.bkt";
    Asset::Mesh* mesh = nullptr;
    Asset::Texture* albedoMap = nullptr;
    Asset::Texture* normalMap = nullptr;
    Asset::Texture* mraMap = nullptr;
    Asset::Texture* emissiveMap = nullptr;
    float emissiveIntensity = 1.0f;

private:
    void RequestAssets();

    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::RendererComponent)

// The reflected members: vocabulary only, since the component writes and reads itself (mode 2)
// and no file uses these keys.
template <>
struct Reflection::Members<BK::Component::RendererComponent> {
    static void Register() {
        using BK::Component::RendererComponent;
        BK_MEMBER(RendererComponent, color, "color", BK::Color);
        BK_MEMBER(RendererComponent, meshPath, "meshPath", std::string);
        BK_MEMBER(RendererComponent, albedoMapPath, "albedoMapPath", std::string);
        BK_MEMBER(RendererComponent, normalMapPath, "normalMapPath", std::string);
        BK_MEMBER(RendererComponent, mraMapPath, "mraMapPath", std::string);
        BK_MEMBER(RendererComponent, emissiveMapPath, "emissiveMapPath", std::string);
    }
};
