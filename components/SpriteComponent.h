// Component 18: a world-space sprite drawn by the sprite renderer, optionally animated through
// the frames of a sprite sheet. Depends on assets/Sprite.h, components/SpriteSheet.h and
// serialization/SerializarInterface.h.
#pragma once

#include <string>

#include "assets/Sprite.h"
#include "components/SpriteSheet.h"
#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct SpriteComponent : Serialization::SerializarInterface, SpriteSheet {
    SpriteComponent();

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;

    Math::Vec3 localOffset = Math::Vec3(0.0f);
    Math::Vec3 localScale = Math::Vec3(1.0f);
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    std::string spritePath = "Resources\\Textures\\default.bkt";
    Asset::Sprite* sprite = nullptr;
    bool fixedSize = false;  // on-screen size independent of distance
    bool additiveBlend = false;
    int layer = 0;

private:
    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::SpriteComponent)
