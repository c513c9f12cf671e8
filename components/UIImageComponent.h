// Component 12: a UI image, optionally animated through the frames of a sprite sheet. The
// sprite is a shared reference into the AssetManager; a new image shows the default texture
// while its path is still empty. Depends on assets/Sprite.h, components/SpriteSheet.h,
// serialization/SerializarInterface.h and reflection/Reflection.h.
#pragma once

#include <string>

#include "assets/Sprite.h"
#include "components/SpriteSheet.h"
#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "reflection/Reflection.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct UIImageComponent : Serialization::SerializarInterface, SpriteSheet {
    UIImageComponent();

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;

    std::string imagePath;
    Color tintColor{1.0f, 1.0f, 1.0f, 1.0f};
    Asset::Sprite* sprite = nullptr;

private:
    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::UIImageComponent)

// The reflected members: vocabulary only, since the component writes and reads itself (mode 2)
// and no file uses these keys.
template <>
struct Reflection::Members<BK::Component::UIImageComponent> {
    static void Register() {
        using BK::Component::UIImageComponent;
        BK_MEMBER(UIImageComponent, imagePath, "imagePath", std::string);
        BK_MEMBER(UIImageComponent, tintColor, "tintColor", BK::Color);
    }
};
