// Component 16: the prefab file an entity was made from. Depends on core/TypeName.h and
// reflection/Reflection.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/TypeName.h"
#include "reflection/Reflection.h"

namespace BK::Component {

struct PrefabComponent {
    std::string prefabPath;
    uint32_t prefabIndex = 0;  // shared by the entities made from one prefab
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::PrefabComponent)

// The reflected members, written and read member-wise (mode 1): the keys are part of the scene
// and prefab file formats.
template <>
struct Reflection::Members<BK::Component::PrefabComponent> {
    static void Register() {
        using BK::Component::PrefabComponent;
        BK_MEMBER(PrefabComponent, prefabPath, "prefabPath", std::string);
        BK_MEMBER(PrefabComponent, prefabIndex, "prefabIndex", unsigned int);
    }
};
