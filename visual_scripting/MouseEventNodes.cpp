// The mouse slice of the event-node catalogue: buttons held, pressed, released and double-clicked
// with the modifier keys, and the wheel.
#include "events/MouseEvents.h"
#include "visual_scripting/EventNodeCatalogue.h"

namespace BK::VisualScripting {

std::span<const EventNodeKind> MouseEventNodes() {
    static const EventNodeKind kinds[] = {BK_MOUSE_EVENT_NODES(BK_EVENT_NODE_KIND)};
    return kinds;
}

}  // namespace BK::VisualScripting
