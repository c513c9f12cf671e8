// Component 20: a UI slider and the link to its thumb entity. Depends on ecs/Entity.h.
#pragma once

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"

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
