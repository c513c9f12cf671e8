// The key slice of the event-node catalogue: 42 keys in three phases each. Key events carry no
// members, so these nodes have no output pins and their listener goes straight to the run.
#include "events/KeyEvents.h"
#include "visual_scripting/EventNodeCatalogue.h"

namespace BK::VisualScripting {

std::span<const EventNodeKind> KeyEventNodes() {
#define BK_KEY_KINDS(Stem)                                                 \
    BK_EVENT_NODE_KIND(Stem##Down, "Input " #Stem " Down", 1, 2)           \
    BK_EVENT_NODE_KIND(Stem##Triggered, "Input " #Stem " Triggered", 1, 0) \
    BK_EVENT_NODE_KIND(Stem##Released, "Input " #Stem " Released", 1, 1)
    static const EventNodeKind kinds[] = {BK_KEY_EVENT_NODE_KEYS(BK_KEY_KINDS)};
#undef BK_KEY_KINDS
    return kinds;
}

}  // namespace BK::VisualScripting
