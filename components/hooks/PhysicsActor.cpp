// Physics actor release.
#include "components/hooks/PhysicsActor.h"

namespace BK::Physics {

void ReleaseActor(Actor* actor) {
    if (actor)
        actor->release();
}

}  // namespace BK::Physics
