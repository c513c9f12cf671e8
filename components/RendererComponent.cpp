// Renderer component: default assets, and the scene record that names them.
#include "components/RendererComponent.h"

#include "components/detail/AssetRequests.h"
#include "components/detail/Persistence.h"

namespace BK::Component {

RendererComponent::RendererComponent() {
    mesh = Detail::RequestModel(meshPath.c_str());
    albedoMap = Detail::RequestTexture(albedoMapPath.c_str());
    normalMap = Detail::RequestTexture(normalMapPath.c_str());
    mraMap = Detail::RequestTexture(mraMapPath.c_str());
    emissiveMap = Detail::RequestTexture(emissiveMapPath.c_str());
}

void RendererComponent::Serialize() {
    Detail::RefreshPath(meshPath, mesh);
    Detail::RefreshPath(albedoMapPath, albedoMap);
    Detail::RefreshPath(normalMapPath, normalMap);
    Detail::RefreshPath(mraMapPath, mraMap);
    Detail::RefreshPath(emissiveMapPath, emissiveMap);
    Serialization::Serialize("Color", &color);
    Serialization::Serialize("MeshPath", &meshPath);
    Serialization::Serialize("AlbedoMapPath", &albedoMapPath);
    Serialization::Serialize("NormalMapPath", &normalMapPath);
    Serialization::Serialize("MRAMapPath", &mraMapPath);
    Serialization::Serialize("EmissiveMapPath", &emissiveMapPath);
    Serialization::Serialize("EmissiveIntensity", &emissiveIntensity);
}

void RendererComponent::Deserialize(const rapidjson::Value& value) {
    Serialization::Deserialize(value, "Color", &color);
    Serialization::Deserialize(value, "MeshPath", &meshPath);
    Serialization::Deserialize(value, "AlbedoMapPath", &albedoMapPath);
    Serialization::Deserialize(value, "NormalMapPath", &normalMapPath);
    Serialization::Deserialize(value, "MRAMapPath", &mraMapPath);
    Serialization::Deserialize(value, "EmissiveMapPath", &emissiveMapPath);
    Serialization::Deserialize(value, "EmissiveIntensity", &emissiveIntensity);
    mesh = Detail::RequestModel(meshPath.c_str());
    albedoMap = Detail::RequestTexture(albedoMapPath.c_str());
    normalMap = Detail::RequestTexture(normalMapPath.c_str());
    mraMap = Detail::RequestTexture(mraMapPath.c_str());
    emissiveMap = Detail::RequestTexture(emissiveMapPath.c_str());
}

}  // namespace BK::Component
