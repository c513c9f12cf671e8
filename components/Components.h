// The 23 component types (components/ComponentTable.h, in the order of their type ids) and
// their registration with a world and with the reflection registry. Depends on
// components/ComponentTable.h and components/ComponentReflection.h.
#pragma once

#include "components/ComponentReflection.h"
#include "components/ComponentTable.h"

namespace BKCS {
class World;
}

namespace BK::Component {

// Registers the 23 types with the world in id order, 0 to 22. The AssetManager must exist
// first where the components should hold their default assets.
void RegisterAllComponents(BKCS::World& world);

}  // namespace BK::Component
