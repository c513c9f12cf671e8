// Component 21: a slider's thumb and the link back to its slider. Depends on ecs/Entity.h.
#pragma once

#include "core/TypeName.h"
#include "ecs/Entity.h"

namespace BK::Component {

struct UISliderThumbComponent {
    Entity slider = BKCS::NoEntity;  // the thumb's parent
    bool dragging = false;           // held with the left mouse button
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::UISliderThumbComponent)
