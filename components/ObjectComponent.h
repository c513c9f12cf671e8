// Component 0: the entity's display name, by which the hierarchy and scripts find it.
// Depends on core/TypeName.h.
#pragma once

#include <string>

#include "core/TypeName.h"

namespace BK::Component {

struct ObjectComponent {
    std::string name = "Object";
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::ObjectComponent)
