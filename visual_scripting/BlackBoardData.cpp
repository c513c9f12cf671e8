// Board instances: the copy for another entity, variables by name.
#include "visual_scripting/Blackboard.h"

#include "visual_scripting/IdManager.h"

namespace BK::BlackBoardNS {

BlackBoardData::BlackBoardData(const BlackBoardData& source) : board(source.board) {
    IdManager& ids = IdManager::Instance();
    for (const auto& [nodeId, variable] : source.variables) {
        if (!variable)
            continue;
        // Each non-null source variable must have at least one output pin.
        const Pin& sourcePin = variable->outputs[0];
        auto copy = std::make_shared<VariableNode>(sourcePin.value, variable->name, true);
        copy->board = board;
        Pin& pin = copy->outputs[0];
        // The copy names the same input as its source, but that input goes on reading its earlier
        // variable until BlackboardManager::SetCurrentData turns it to this instance.
        pin.linkedPinId = sourcePin.linkedPinId;
        pin.linkedPin = sourcePin.linkedPin;
        // Ids come before AddVariable, which stores the node id beside the pointer, and the node
        // id comes before the pin id, which is allocated under it.
        copy->id = ids.AllocateNodeId();
        pin.id = ids.AllocatePinId(copy->id);
        AddVariable(std::move(copy));
    }
}

void BlackBoardData::AddVariable(std::shared_ptr<VariableNode> node) {
    // A null node or a second node of the same name is dropped without a version change.
    if (!node || FindVariable(node->name))
        return;
    variables.emplace_back(node->id, std::move(node));
    if (const auto owner = board.lock())
        owner->Changed();
}

void BlackBoardData::CopyValueFrom(const std::shared_ptr<VariableNode>& node) {
    if (!node || !node->value)
        return;
    if (VariableNode* variable = FindVariable(node->name); variable && variable->value)
        variable->value->CopyValueFrom(*node->value);  // a value of another type is not copied
}

VariableNode* BlackBoardData::FindVariable(const std::string& variableName) const {
    for (const auto& [nodeId, variable] : variables) {
        if (variable && variable->name == variableName)
            return variable.get();
    }
    return nullptr;
}

}  // namespace BK::BlackBoardNS
