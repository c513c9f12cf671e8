// Component 0: the entity's display name, by which the hierarchy and scripts find it.
// Depends on core/TypeName.h and reflection/Reflection.h.
#pragma once

#include <string>

#include "core/TypeName.h"
#include "reflection/Reflection.h"

namespace BK::Component {

struct ObjectComponent {
    std::string name = "Object";
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::ObjectComponent)

// The reflected members, written and read member-wise (mode 1): the keys are part of the scene
// and prefab file formats.
template <>
struct Reflection::Members<BK::Component::ObjectComponent> {
    static void Register() {
        using BK::Component::ObjectComponent;
        BK_MEMBER(ObjectComponent, name, "name", std::string);
    }
};
