// UI button component: default sprites, and the scene record.
#include "components/UIButtonComponent.h"

#include "components/Archive.h"
#include "components/detail/AssetRequests.h"

namespace BK::Component {

// Requests the default texture for all three sprites while their path strings start empty, then
// passes each path with its sprite through one key walk shared by writing and reading.
UIButtonComponent::UIButtonComponent()
    : idleSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      hoverSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      clickedSprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

// The button's state has no key here, so a record doesn't tell whether it was hovered or clicked,
// and reading leaves the current value alone.
template <class Archive>
void UIButtonComponent::Persist(Archive& archive) {
    archive.SpritePath("Idle Sprite", idleSpritePath, idleSprite);
    archive.SpritePath("Hover Sprite", hoverSpritePath, hoverSprite);
    archive.SpritePath("Clicked Sprite", clickedSpritePath, clickedSprite);
}

void UIButtonComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void UIButtonComponent::Deserialize(const rapidjson::Value& value) {
    ReadArchive archive(value);
    Persist(archive);
}

}  // namespace BK::Component
