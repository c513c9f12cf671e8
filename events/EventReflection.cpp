// Start-up registration of the reflected events, in table order.
#include "events/EventReflection.h"

namespace Reflection {

void RegisterEventTypes() {
#define BK_ENSURE_REGISTERED(Event, Name, Group, Subgroup) EnsureRegistered<Event>();
    BK_EVENT_NODE_TABLE(BK_ENSURE_REGISTERED)
#undef BK_ENSURE_REGISTERED
}

}  // namespace Reflection
