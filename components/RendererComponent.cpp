// Renderer component: default assets.
#include "components/RendererComponent.h"

#include "components/detail/AssetRequests.h"

namespace BK::Component {

RendererComponent::RendererComponent() {
    mesh = Detail::RequestModel(meshPath.c_str());
    albedoMap = Detail::RequestTexture(albedoMapPath.c_str());
    normalMap = Detail::RequestTexture(normalMapPath.c_str());
    mraMap = Detail::RequestTexture(mraMapPath.c_str());
    emissiveMap = Detail::RequestTexture(emissiveMapPath.c_str());
}

void RendererComponent::Serialize() {
    // Written by the component persistence.
}

void RendererComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

}  // namespace BK::Component
