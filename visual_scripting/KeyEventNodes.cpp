// The key slice of the event-node catalogue: 42 keys in three phases each. Key events carry no
// members, so these nodes have no output pins and their listener goes straight to the run.
#include "events/KeyEvents.h"
#include "visual_scripting/EventNodeCatalogue.h"

namespace BK::VisualScripting {

std::span<const EventNodeKind> KeyEventNodes() {
    static const EventNodeKind kinds[] = {BK_KEY_EVENT_NODES(BK_EVENT_NODE_KIND)};
    return kinds;
}

}  // namespace BK::VisualScripting
