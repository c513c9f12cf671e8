// UI image component: default sprite.
#include "components/UIImageComponent.h"

#include "components/detail/AssetRequests.h"

namespace BK::Component {

UIImageComponent::UIImageComponent() : sprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

void UIImageComponent::Serialize() {
    // Written by the component persistence.
}

void UIImageComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

}  // namespace BK::Component
