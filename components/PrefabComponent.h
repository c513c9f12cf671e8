// Component 16: the prefab file an entity was made from. Depends on core/TypeName.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/TypeName.h"

namespace BK::Component {

struct PrefabComponent {
    std::string prefabPath;
    uint32_t prefabIndex = 0;  // shared by the entities made from one prefab
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::PrefabComponent)
