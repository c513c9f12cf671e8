// UI checkbox component: default sprites.
#include "components/UICheckboxComponent.h"

#include "components/detail/AssetRequests.h"

namespace BK::Component {

UICheckboxComponent::UICheckboxComponent()
    : uncheckedSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      uncheckedHoverSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      checkedSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      checkedHoverSprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

void UICheckboxComponent::Serialize() {
    // Written by the component persistence.
}

void UICheckboxComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

}  // namespace BK::Component
