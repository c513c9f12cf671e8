// Sprite component: default sprite, and the scene record.
#include "components/SpriteComponent.h"

#include "components/detail/AssetRequests.h"
#include "components/detail/Persistence.h"

namespace BK::Component {

SpriteComponent::SpriteComponent() : sprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

void SpriteComponent::Serialize() {
    Detail::RefreshPath(spritePath, sprite);
    Serialization::Serialize("Local Offset", &localOffset);
    Serialization::Serialize("Local Scale", &localScale);
    Serialization::Serialize("Color", &color);
    Serialization::Serialize("Sprite Path", &spritePath);
    Serialization::Serialize("Fixed Size", &fixedSize);
    Serialization::Serialize("X Frames", &xFrames);
    Serialization::Serialize("Y Frames", &yFrames);
    Serialization::Serialize("Start Frame", &startFrame);
    Serialization::Serialize("End Frame", &endFrame);
    Serialization::Serialize("Seconds Per Frame", &secondsPerFrame);
    Serialization::Serialize("Layer", &layer);
    Serialization::Serialize("Additive Blend", &additiveBlend);
}

void SpriteComponent::Deserialize(const rapidjson::Value& value) {
    Serialization::Deserialize(value, "Local Offset", &localOffset);
    Serialization::Deserialize(value, "Local Scale", &localScale);
    Serialization::Deserialize(value, "Color", &color);
    Serialization::Deserialize(value, "Sprite Path", &spritePath);
    Serialization::Deserialize(value, "Fixed Size", &fixedSize);
    Serialization::Deserialize(value, "X Frames", &xFrames);
    Serialization::Deserialize(value, "Y Frames", &yFrames);
    Serialization::Deserialize(value, "Start Frame", &startFrame);
    Serialization::Deserialize(value, "End Frame", &endFrame);
    Serialization::Deserialize(value, "Seconds Per Frame", &secondsPerFrame);
    Serialization::Deserialize(value, "Layer", &layer);
    Serialization::Deserialize(value, "Additive Blend", &additiveBlend);
    // currentFrame stays 0 until the sprite renderer advances it.
    sprite = Detail::RequestSprite(spritePath.c_str());
}

}  // namespace BK::Component
