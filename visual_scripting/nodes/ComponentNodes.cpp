// Function nodes of this family.
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting::Nodes {

void RegisterComponentNodes(Manager::BlackboardManager&) {}

}  // namespace BK::VisualScripting::Nodes
