// The calls a board component makes into the board manager, which owns every board instance
// (the component holds weak references only). Installed by the BlackboardManager when it is
// created and cleared when it is destroyed; a hook left null means there is no manager:
// nothing is cloned or removed. No dependencies.
#pragma once

#include <memory>

namespace BK::BlackBoardNS {
class BlackBoardData;  // one entity's instance of a board
}

namespace BK::VisualScripting {

using BoardInstanceRef = std::weak_ptr<BlackBoardNS::BlackBoardData>;

struct BoardHooks {
    // BlackboardManager::CloneBlackboardData: a copy of the instance for `owner`, added to its
    // board's instance list; empty when the instance or its board no longer exists.
    BoardInstanceRef (*cloneBlackboardData)(const BoardInstanceRef& instance, unsigned long long owner) = nullptr;
    // BlackboardManager::RemoveBlackboardData for the instance, when it and its board still
    // exist; otherwise nothing.
    void (*removeBlackboardData)(const BoardInstanceRef& instance) = nullptr;
};

BoardHooks& GetBoardHooks();

}  // namespace BK::VisualScripting
