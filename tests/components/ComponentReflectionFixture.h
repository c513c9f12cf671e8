// The reflection fixture with the components registered on top of the reflection layer's
// types, once per process, as the engine does at start-up.
#pragma once

#include "ReflectionFixture.h"
#include "components/Components.h"

namespace ComponentReflectionTest {

inline void EnsureComponentTypesRegistered() {
    static const bool registered = [] {
        ReflectionTest::EnsureTypesRegistered();
        BK::Component::RegisterComponentTypes();
        return true;
    }();
    (void)registered;
}

}  // namespace ComponentReflectionTest
