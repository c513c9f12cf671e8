// Sprite component: default sprite, and the scene record.
#include "components/SpriteComponent.h"

#include "components/Archive.h"
#include "components/detail/AssetRequests.h"

namespace BK::Component {

// Requests the default texture as the sprite on construction, then uses one key walk, Persist, for
// both writing and reading the scene record.
SpriteComponent::SpriteComponent() : sprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

template <class Archive>
void SpriteComponent::Persist(Archive& archive) {
    archive.Value("Local Offset", localOffset);
    archive.Value("Local Scale", localScale);
    archive.Value("Color", color);
    archive.AssetPath("Sprite Path", spritePath, sprite, Detail::RequestSprite);
    archive.Value("Fixed Size", fixedSize);
    // The inherited sheet puts its five keys here, between Fixed Size and Layer; currentFrame and
    // frameTimer aren't among them, so the playback position is not saved.
    PersistSheet(archive);
    archive.Value("Layer", layer);
    archive.Value("Additive Blend", additiveBlend);
}

void SpriteComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void SpriteComponent::Deserialize(const rapidjson::Value& value) {
    // currentFrame stays 0 until the sprite renderer advances it.
    ReadArchive archive(value);
    Persist(archive);
}

}  // namespace BK::Component
