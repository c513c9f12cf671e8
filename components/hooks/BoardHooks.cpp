// The process-wide board manager hooks.
#include "components/hooks/BoardHooks.h"

namespace BK::VisualScripting {

BoardHooks& GetBoardHooks() {
    static BoardHooks hooks;
    return hooks;
}

}  // namespace BK::VisualScripting
