// The handles a physics component holds for the body and the material the physics system made
// for it: the physics layer's actor and material. Releasing an actor destroys it (removing its
// body from its scene). Depends on platform/physics/PxPhysicsAPI.h.
#pragma once

#include "platform/physics/PxPhysicsAPI.h"

namespace BK::Physics {

using Actor = physx::PxRigidActor;
using Material = physx::PxMaterial;

// Destroys the actor (removing its body from the physics scene); null does nothing.
void ReleaseActor(Actor* actor);

}  // namespace BK::Physics
