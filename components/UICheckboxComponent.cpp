// UI checkbox component: default sprites, and the scene record.
#include "components/UICheckboxComponent.h"

#include "components/detail/AssetRequests.h"
#include "components/detail/Persistence.h"

namespace BK::Component {

UICheckboxComponent::UICheckboxComponent()
    : uncheckedSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      uncheckedHoverSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      checkedSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      checkedHoverSprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

void UICheckboxComponent::Serialize() {
    Detail::RefreshPath(uncheckedSpritePath, uncheckedSprite);
    Detail::RefreshPath(uncheckedHoverSpritePath, uncheckedHoverSprite);
    Detail::RefreshPath(checkedSpritePath, checkedSprite);
    Detail::RefreshPath(checkedHoverSpritePath, checkedHoverSprite);
    // Hovering is not saved, and the component keeps the plain state.
    if (state == 1)
        state = 0;
    else if (state == 3)
        state = 2;
    Serialization::Serialize("Unchecked Sprite", &uncheckedSpritePath);
    Serialization::Serialize("Unchecked Hover Sprite", &uncheckedHoverSpritePath);
    Serialization::Serialize("Checked Sprite", &checkedSpritePath);
    Serialization::Serialize("Checked Hover Sprite", &checkedHoverSpritePath);
    Serialization::Serialize("Checkbox State", &state);
}

void UICheckboxComponent::Deserialize(const rapidjson::Value& value) {
    Serialization::Deserialize(value, "Unchecked Sprite", &uncheckedSpritePath);
    Serialization::Deserialize(value, "Unchecked Hover Sprite", &uncheckedHoverSpritePath);
    Serialization::Deserialize(value, "Checked Sprite", &checkedSpritePath);
    Serialization::Deserialize(value, "Checked Hover Sprite", &checkedHoverSpritePath);
    // The state picks one of the four sprites.
    Detail::DeserializeIndex<uint32_t>(value, "Checkbox State", &state, 4);
    uncheckedSprite = Detail::RequestSpriteOrDefault(uncheckedSpritePath);
    uncheckedHoverSprite = Detail::RequestSpriteOrDefault(uncheckedHoverSpritePath);
    checkedSprite = Detail::RequestSpriteOrDefault(checkedSpritePath);
    checkedHoverSprite = Detail::RequestSpriteOrDefault(checkedHoverSpritePath);
}

}  // namespace BK::Component
