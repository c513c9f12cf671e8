// Component 21: a slider's thumb and the link back to its slider. Depends on ecs/Entity.h and
// reflection/Reflection.h.
#pragma once

#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "reflection/Reflection.h"

namespace BK::Component {

struct UISliderThumbComponent {
    Entity slider = BKCS::NoEntity;  // the thumb's parent
    bool dragging = false;           // held with the left mouse button
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::UISliderThumbComponent)

// The reflected members, written and read member-wise (mode 1): the keys are part of the scene
// and prefab file formats.
template <>
struct Reflection::Members<BK::Component::UISliderThumbComponent> {
    static void Register() {
        using BK::Component::UISliderThumbComponent;
        BK_MEMBER(UISliderThumbComponent, slider, "slider", unsigned long long);
    }
};
