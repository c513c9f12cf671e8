// Start-up registration of the reflected events, in table order.
#include "events/EventReflection.h"

namespace Reflection {

void RegisterEventTypes() {
#define BK_ENSURE_REGISTERED(Event) EnsureRegistered<Event>();
    BK_REFLECTED_EVENT_TABLE(BK_ENSURE_REGISTERED)
#undef BK_ENSURE_REGISTERED
}

}  // namespace Reflection
