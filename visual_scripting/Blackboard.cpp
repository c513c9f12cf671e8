// Board records.
#include "visual_scripting/Blackboard.h"

#include <algorithm>

namespace BK {

Blackboard::~Blackboard() {
    // Nodes point at each other through flow targets; clearing the maps in one place keeps
    // destruction order independent of the map layout (nothing runs while a board dies).
    functionNodes.clear();
    eventNodes.clear();
    variableNodes.clear();
    triggerNodes.clear();
    methodNodes.clear();
}

bool Blackboard::FirstReport(int32_t nodeId) {
    if (reportsVersion != version) {
        reported.clear();
        reportsVersion = version;
    }
    if (std::find(reported.begin(), reported.end(), nodeId) != reported.end())
        return false;
    reported.push_back(nodeId);
    return true;
}

}  // namespace BK
