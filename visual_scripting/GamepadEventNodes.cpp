// The gamepad slice of the event-node catalogue: sticks and triggers with their values, their
// releases, and the pad connecting and disconnecting. The pad's buttons are key kinds.
#include "events/GamepadEvents.h"
#include "visual_scripting/EventNodeCatalogue.h"

namespace BK::VisualScripting {

std::span<const EventNodeKind> GamepadEventNodes() {
    static const EventNodeKind kinds[] = {BK_GAMEPAD_EVENT_NODES(BK_EVENT_NODE_KIND)};
    return kinds;
}

}  // namespace BK::VisualScripting
