// Component 20: a UI slider and the link to its thumb entity. Depends on ecs/Entity.h and
// reflection/Reflection.h.
#pragma once

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "reflection/Reflection.h"

namespace BK::Component {

struct UISliderComponent {
    Entity thumb = BKCS::NoEntity;  // the slider's first child, linked by the slider system
    Math::Vec3 thumb_offset = Math::Vec3(0.0f);
    float edge_offset = 0.0f;    // inset of the track ends
    float percentage = 0.0f;     // 0 to 1
    bool percentageSet = false;  // percentage changed from outside: place the thumb once
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::UISliderComponent)

// The reflected members, written and read member-wise (mode 1): the keys are part of the scene
// and prefab file formats.
template <>
struct Reflection::Members<BK::Component::UISliderComponent> {
    static void Register() {
        using BK::Component::UISliderComponent;
        BK_MEMBER(UISliderComponent, thumb, "thumb", unsigned long long);
        BK_MEMBER(UISliderComponent, thumb_offset, "thumb_offset", BK::Math::Vec3);
        BK_MEMBER(UISliderComponent, edge_offset, "edge_offset", float);
        BK_MEMBER(UISliderComponent, percentage, "percentage", float);
    }
};
