// UI button component: default sprites.
#include "components/UIButtonComponent.h"

#include "components/detail/AssetRequests.h"

namespace BK::Component {

UIButtonComponent::UIButtonComponent()
    : idleSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      hoverSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      clickedSprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

void UIButtonComponent::Serialize() {
    // Written by the component persistence.
}

void UIButtonComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

}  // namespace BK::Component
