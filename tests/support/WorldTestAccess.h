// Write access to the world's entity tables for tests that need states no World operation
// produces (cycles in the parent data), to check that the code reading them stays safe.
#pragma once

#include "ecs/World.h"

namespace BKCS {

struct WorldTestAccess {
    static EntityManager& Entities(World& world) { return *world.entityManager; }
};

}  // namespace BKCS
