// Internal calls of this family.
#include "scripting/calls/CallFamilies.h"

namespace BK::Scripting::Calls {

void AddWidgetCalls(std::vector<InternalCall>&) {}

}  // namespace BK::Scripting::Calls
