// Physics actor release.
#include "physics/PhysicsActor.h"

namespace BK::Physics {

void ReleaseActor(Actor* actor) {
    delete actor;
}

}  // namespace BK::Physics
