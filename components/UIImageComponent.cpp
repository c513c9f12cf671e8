// UI image component: default sprite, and the scene record.
#include "components/UIImageComponent.h"

#include "components/detail/AssetRequests.h"
#include "components/detail/Persistence.h"

namespace BK::Component {

UIImageComponent::UIImageComponent() : sprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

void UIImageComponent::Serialize() {
    Detail::RefreshPath(imagePath, sprite);
    Serialization::Serialize("Tint Color", &tintColor);
    Serialization::Serialize("Image", &imagePath);
    Serialization::Serialize("X Frames", &xFrames);
    Serialization::Serialize("Y Frames", &yFrames);
    Serialization::Serialize("Start Frame", &startFrame);
    Serialization::Serialize("End Frame", &endFrame);
    Serialization::Serialize("Seconds Per Frame", &secondsPerFrame);
}

void UIImageComponent::Deserialize(const rapidjson::Value& value) {
    Serialization::Deserialize(value, "Tint Color", &tintColor);
    Serialization::Deserialize(value, "Image", &imagePath);
    Serialization::Deserialize(value, "X Frames", &xFrames);
    Serialization::Deserialize(value, "Y Frames", &yFrames);
    Serialization::Deserialize(value, "Start Frame", &startFrame);
    Serialization::Deserialize(value, "End Frame", &endFrame);
    Serialization::Deserialize(value, "Seconds Per Frame", &secondsPerFrame);
    currentFrame = startFrame;
    sprite = Detail::RequestSpriteOrDefault(imagePath);
}

}  // namespace BK::Component
