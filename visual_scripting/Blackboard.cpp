// Board records.
#include "visual_scripting/Blackboard.h"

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

}  // namespace BK
