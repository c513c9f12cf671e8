// Board component: instances cloned, handed over and removed through the board hooks.
#include "components/BlackboardComponent.h"

#include <utility>

namespace BK::Component {

using VisualScripting::GetBoardHooks;

BlackboardComponent::BlackboardComponent(const BlackboardComponent& other)
    : Serialization::SerializarInterface(other) {
    *this = other;
}

BlackboardComponent& BlackboardComponent::operator=(const BlackboardComponent& other) {
    if (this == &other)
        return *this;
    ClearBoardData();
    const auto& hooks = GetBoardHooks();
    if (hooks.cloneBlackboardData) {
        for (const auto& instance : other.boardDatas)
            boardDatas.push_back(hooks.cloneBlackboardData(instance, ownerID));
    }
    init = false;
    return *this;
}

BlackboardComponent::BlackboardComponent(BlackboardComponent&& other) noexcept
    : Serialization::SerializarInterface(other), ownerID(other.ownerID) {
    other.ClearBoardData();
    other.init = false;
}

BlackboardComponent& BlackboardComponent::operator=(BlackboardComponent&& other) noexcept {
    if (this == &other)
        return *this;
    // Instances still listed here belong to a component that is gone; dropping only the
    // references would leave them running in the manager with nothing to remove them.
    ClearBoardData();
    boardDatas = std::move(other.boardDatas);
    other.boardDatas.clear();
    ownerID = other.ownerID;
    init = false;
    return *this;
}

BlackboardComponent::~BlackboardComponent() {
    ClearBoardData();
}

void BlackboardComponent::ClearBoardData() {
    const auto& hooks = GetBoardHooks();
    if (hooks.removeBlackboardData) {
        for (const auto& instance : boardDatas) {
            if (!instance.expired())
                hooks.removeBlackboardData(instance);
        }
    }
    boardDatas.clear();
}

void BlackboardComponent::Serialize() {
    // Written by the component persistence.
}

void BlackboardComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

}  // namespace BK::Component
