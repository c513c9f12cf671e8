// Component 22: a UI checkbox's value, hover state and the four sprites the checkbox system
// shows for its states. Depends on assets/Sprite.h, serialization/SerializarInterface.h and
// reflection/Reflection.h.
#pragma once

#include <cstdint>
#include <string>

#include "assets/Sprite.h"
#include "core/TypeName.h"
#include "reflection/Reflection.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct UICheckboxComponent : Serialization::SerializarInterface {
    UICheckboxComponent();

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;

    bool spriteDirty = true;  // the entity's UI image must be given the sprite of `state`
    bool pressed = false;     // the button went down over the box and is still held
    bool checked = false;
    uint32_t state = 0;  // 0 unchecked, 1 unchecked and hovered, 2 checked, 3 checked and hovered
    std::string uncheckedSpritePath;
    std::string uncheckedHoverSpritePath;
    std::string checkedSpritePath;
    std::string checkedHoverSpritePath;
    Asset::Sprite* uncheckedSprite = nullptr;
    Asset::Sprite* uncheckedHoverSprite = nullptr;
    Asset::Sprite* checkedSprite = nullptr;
    Asset::Sprite* checkedHoverSprite = nullptr;

private:
    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::UICheckboxComponent)

// The reflected members: vocabulary only, since the component writes and reads itself (mode 2)
// and no file uses these keys.
template <>
struct Reflection::Members<BK::Component::UICheckboxComponent> {
    static void Register() {
        using BK::Component::UICheckboxComponent;
        BK_MEMBER(UICheckboxComponent, uncheckedSpritePath, "uncheckedSpritePath", std::string);
        BK_MEMBER(UICheckboxComponent, uncheckedHoverSpritePath, "uncheckedHoverSpritePath", std::string);
        BK_MEMBER(UICheckboxComponent, checkedSpritePath, "checkedSpritePath", std::string);
        BK_MEMBER(UICheckboxComponent, checkedHoverSpritePath, "checkedHoverSpritePath", std::string);
    }
};
