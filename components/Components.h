// The 23 component types (components/ComponentTable.h, in the order of their type ids) and
// their registration with a world and with the reflection registry. Depends on
// components/ComponentTable.h and components/ComponentReflection.h.
#pragma once

#include <cstddef>

#include "components/ComponentReflection.h"
#include "components/ComponentTable.h"

namespace BKCS {
class World;
}

namespace BK::Component {

// The number of rows of the component table.
#define BK_COMPONENT_COUNT(Type, Name, Persistence) +1
inline constexpr std::size_t ComponentCount = 0 BK_COMPONENT_TABLE(BK_COMPONENT_COUNT);
#undef BK_COMPONENT_COUNT

// Registers the 23 types with the world in id order, 0 to 22. The AssetManager must exist
// first where the components should hold their default assets.
void RegisterAllComponents(BKCS::World& world);

}  // namespace BK::Component
