// Function nodes of this family.
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting::Nodes {

void RegisterVectorNodes(Manager::BlackboardManager&) {}

}  // namespace BK::VisualScripting::Nodes
