// Sprite component: default sprite.
#include "components/SpriteComponent.h"

#include "components/detail/AssetRequests.h"

namespace BK::Component {

SpriteComponent::SpriteComponent() : sprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

void SpriteComponent::Serialize() {
    // Written by the component persistence.
}

void SpriteComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

}  // namespace BK::Component
