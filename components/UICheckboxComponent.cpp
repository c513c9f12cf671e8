// UI checkbox component: default sprites, and the scene record.
#include "components/UICheckboxComponent.h"

#include "components/Archive.h"
#include "components/detail/AssetRequests.h"

namespace BK::Component {

UICheckboxComponent::UICheckboxComponent()
    : uncheckedSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      uncheckedHoverSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      checkedSprite(Detail::RequestSprite(Detail::DefaultTexturePath)),
      checkedHoverSprite(Detail::RequestSprite(Detail::DefaultTexturePath)) {}

template <class Archive>
void UICheckboxComponent::Persist(Archive& archive) {
    archive.SpritePath("Unchecked Sprite", uncheckedSpritePath, uncheckedSprite);
    archive.SpritePath("Unchecked Hover Sprite", uncheckedHoverSpritePath, uncheckedHoverSprite);
    archive.SpritePath("Checked Sprite", checkedSpritePath, checkedSprite);
    archive.SpritePath("Checked Hover Sprite", checkedHoverSpritePath, checkedHoverSprite);
    // The state picks one of the four sprites.
    archive.Index("Checkbox State", state, 4);
}

void UICheckboxComponent::Serialize() {
    // Hovering is not saved, and the component keeps the plain state.
    if (state == 1)
        state = 0;
    else if (state == 3)
        state = 2;
    WriteArchive archive;
    Persist(archive);
}

void UICheckboxComponent::Deserialize(const rapidjson::Value& value) {
    ReadArchive archive(value);
    Persist(archive);
}

}  // namespace BK::Component
