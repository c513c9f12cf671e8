// UI button component: default sprites, and the scene record.
#include "components/UIButtonComponent.h"

#include "components/detail/AssetRequests.h"
#include "components/detail/Persistence.h"

namespace BK::Component {

UIButtonComponent::UIButtonComponent()
    : idleSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      hoverSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      clickedSprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

void UIButtonComponent::Serialize() {
    Detail::RefreshPath(idleSpritePath, idleSprite);
    Detail::RefreshPath(hoverSpritePath, hoverSprite);
    Detail::RefreshPath(clickedSpritePath, clickedSprite);
    Serialization::Serialize("Idle Sprite", &idleSpritePath);
    Serialization::Serialize("Hover Sprite", &hoverSpritePath);
    Serialization::Serialize("Clicked Sprite", &clickedSpritePath);
}

void UIButtonComponent::Deserialize(const rapidjson::Value& value) {
    Serialization::Deserialize(value, "Idle Sprite", &idleSpritePath);
    Serialization::Deserialize(value, "Hover Sprite", &hoverSpritePath);
    Serialization::Deserialize(value, "Clicked Sprite", &clickedSpritePath);
    idleSprite = Detail::RequestSpriteOrDefault(idleSpritePath);
    hoverSprite = Detail::RequestSpriteOrDefault(hoverSpritePath);
    clickedSprite = Detail::RequestSpriteOrDefault(clickedSpritePath);
}

}  // namespace BK::Component
