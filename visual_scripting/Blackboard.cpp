// Board records.
#include "visual_scripting/Blackboard.h"

#include <algorithm>

namespace BK {

bool Blackboard::FirstReport(int32_t nodeId) {
    // reportsVersion starts at 0 and drawn versions start at 1, so the first call takes this
    // branch too.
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
