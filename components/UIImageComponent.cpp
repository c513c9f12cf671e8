// UI image component: default sprite, and the scene record.
#include "components/UIImageComponent.h"

#include "components/Archive.h"
#include "components/detail/AssetRequests.h"

namespace BK::Component {

// Only the sprite gets the default here; imagePath stays empty. Without a live AssetManager the
// sprite is null.
UIImageComponent::UIImageComponent() : sprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

template <class Archive>
void UIImageComponent::Persist(Archive& archive) {
    archive.Value("Tint Color", tintColor);
    archive.SpritePath("Image", imagePath, sprite);
    PersistSheet(archive);
}

void UIImageComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void UIImageComponent::Deserialize(const rapidjson::Value& value) {
    ReadArchive archive(value);
    Persist(archive);
    // Has to follow Persist, so that the animation restarts from the start frame as it stands
    // after the read.
    currentFrame = startFrame;
}

}  // namespace BK::Component
