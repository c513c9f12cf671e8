// Physics actor release.
#include "components/hooks/PhysicsActor.h"

namespace BK::Physics {

void ReleaseActor(Actor* actor) {
    delete actor;
}

}  // namespace BK::Physics
