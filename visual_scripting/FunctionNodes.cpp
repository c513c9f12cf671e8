// The function-node catalogue: every family registers its rows, in palette order ("Branch" and
// the basic int and float arithmetic are rows of the basic family).
#include "visual_scripting/FunctionNodes.h"

#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting {

void RegisterCoreFunctionNodes(Manager::BlackboardManager& manager) {
    for (auto* family : {Nodes::RegisterBasicNodes, Nodes::RegisterVectorNodes, Nodes::RegisterMatrixNodes,
                         Nodes::RegisterEntityNodes, Nodes::RegisterAudioNodes, Nodes::RegisterComponentNodes,
                         Nodes::RegisterInputUINodes, Nodes::RegisterGameNodes})
        family(manager);
}

}  // namespace BK::VisualScripting
