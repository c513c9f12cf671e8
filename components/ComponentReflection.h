// The components' entry into the reflection registry. Depends on nothing.
#pragma once

namespace BK::Component {

// Registers the 23 component types under their reflected names, with their member tables and
// their persistence modes, and installs the component arrays' write and read hooks. Once, at
// start-up, after Reflection::RegisterTypes.
void RegisterComponentTypes();

}  // namespace BK::Component
