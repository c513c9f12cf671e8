// The board life-cycle and collision slice of the event-node catalogue: play, every fixed step,
// after every physics step, and trigger contacts with the two entities.
#include "events/BlackboardEvents.h"
#include "events/PhysicsEvents.h"
#include "visual_scripting/EventNodeCatalogue.h"

namespace BK::VisualScripting {

std::span<const EventNodeKind> LifecycleEventNodes() {
    static const EventNodeKind kinds[] = {BK_LIFECYCLE_EVENT_NODES(BK_EVENT_NODE_KIND)};
    return kinds;
}

}  // namespace BK::VisualScripting
