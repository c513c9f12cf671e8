// Component 3: what the scene renderer draws for an entity: a mesh with albedo, normal,
// metallic-roughness-AO and emissive maps and a tint. The asset pointers are shared references
// into the AssetManager's caches, resolved from the paths when the component is built or read.
// Depends on the asset classes and serialization/SerializarInterface.h.
#pragma once

#include <string>

#include "assets/Mesh.h"
#include "assets/Texture.h"
#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct RendererComponent : Serialization::SerializarInterface {
    RendererComponent();

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;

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
    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/detail/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::RendererComponent)
