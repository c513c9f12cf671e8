// Component 13: a UI button's state and the sprites the button system shows for it.
// Depends on assets/Sprite.h, serialization/SerializarInterface.h and reflection/Reflection.h.
#pragma once

#include <string>

#include "assets/Sprite.h"
#include "core/TypeName.h"
#include "reflection/Reflection.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct UIButtonComponent : Serialization::SerializarInterface {
    UIButtonComponent();

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;

    int state = 0;  // 0 idle, 1 hovering, 2 clicked, 3 released
    std::string idleSpritePath;
    std::string hoverSpritePath;
    std::string clickedSpritePath;
    Asset::Sprite* idleSprite = nullptr;
    Asset::Sprite* hoverSprite = nullptr;
    Asset::Sprite* clickedSprite = nullptr;

private:
    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::UIButtonComponent)

// The reflected members: vocabulary only, since the component writes and reads itself (mode 2)
// and no file uses these keys.
template <>
struct Reflection::Members<BK::Component::UIButtonComponent> {
    static void Register() {
        using BK::Component::UIButtonComponent;
        BK_MEMBER(UIButtonComponent, idleSpritePath, "idleSpritePath", std::string);
        BK_MEMBER(UIButtonComponent, hoverSpritePath, "hoverSpritePath", std::string);
        BK_MEMBER(UIButtonComponent, clickedSpritePath, "clickedSpritePath", std::string);
    }
};
