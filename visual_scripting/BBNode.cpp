// Node construction, destruction (ids back to the IdManager) and the runs of function and event
// nodes.
#include "visual_scripting/BBNode.h"

#include "platform/Log.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/HashName.h"
#include "visual_scripting/IdManager.h"

namespace BK {

// Each node starts with one flow pin; a kind that needs another number changes it in its own
// constructor, as the function node's copy does with resize.
BBNode::BBNode(std::string nodeName) : name(std::move(nodeName)) {
    AddFlowPin();
}

// Derived destructors run first, so they can still read flowPins before the ids go back here. Ids
// are handed over unchecked, which includes the -1 of a node that was not given one.
BBNode::~BBNode() {
    IdManager& ids = IdManager::Instance();
    ids.FreeNodeId(id);
    for (const FlowPin& flow : flowPins)
        ids.FreePinId(flow.id);
    for (const Pin& pin : outputs)
        ids.FreePinId(pin.id);
    for (const InputPin& pin : inputs)
        ids.FreePinId(pin.id);
}

// RunNext calls this before stepping the target: starting from depth 0, 256 nodes run and the
// 257th is reported here.
void BBNode::StopTooDeep(const BBNode& target) {
    // A cycle stops the same way on every run: said once per node until its board changes.
    const auto owner = target.board.lock();
    // With the board gone there is nowhere to record the report, so the message is then logged on
    // each stop.
    if (!owner || owner->FirstReport(target.id))
        Platform::Log(Platform::LogLevel::Error, "Board flow stopped at node %s: more than %d nodes deep\n",
                      target.name.c_str(), MaxRunDepth);
    throw FlowAborted("flow too deep");
}

// Rethrowing as FlowAborted lets an enclosing RunNext that it reaches pass it on without logging
// it a second time.
void BBNode::Failed(const BBNode& target, const std::exception& error) {
    Platform::Log(Platform::LogLevel::Error, "Board node %s failed: %s\n", target.name.c_str(), error.what());
    throw FlowAborted(error.what());
}

VariableNode::VariableNode(TypeObject* cell, std::string nodeName, bool copy) : BBNode(std::move(nodeName)) {
    Pin& pin = outputs.emplace_back(cell, copy);
    // Read back from the pin, not from the parameter: with `copy` the pin holds a new cell, and
    // the node must show that one.
    value = pin.value;
    pin.ownsValue = copy;
}

FunctionNode::FunctionNode(const FunctionNode& prototype)
    : BBNode(prototype.name),
      function(prototype.function ? prototype.function->Clone() : nullptr),
      category(prototype.category),
      subcategory(prototype.subcategory) {
    // A clone is a model of the same type.
    if (function) {
        // The step function casts stepModel to its concrete type unchecked, so both must change
        // together, and stepModel must be this node's clone. Without a function the base's virtual
        // step stays, and Step ends the flow.
        step = prototype.step;
        stepModel = function.get();
    }
    for (const InputPin& pin : prototype.inputs) {
        InputPin& copy = inputs.emplace_back(pin);
        // Keeping the prototype's id would make this node's destructor give back an id it does not
        // own.
        copy.id = -1;
        copy.linkedPinId = -1;
    }
    for (const Pin& pin : prototype.outputs)
        outputs.emplace_back(pin);
    // Resized rather than copied, so the prototype's flow ids and targets are not carried over.
    flowPins.resize(prototype.flowPins.size());
}

FunctionNode::~FunctionNode() {
    // With flow pins 11 and 12 this frees 13, and the base destructor then frees 11 and 12. The -1
    // test keeps an unplaced node from freeing id 0.
    if (!flowPins.empty() && flowPins.back().id != -1)
        IdManager::Instance().FreePinId(flowPins.back().id + 1);
}

BBNode* FunctionNode::Step() {
    if (!function)
        return nullptr;
    // A body that picks no flow leaves -1, and After takes pin 0. An index past the last pin, such
    // as 2 with two pins, ends the flow.
    int flowIndex = -1;
    // Binds the inputs and calls the body only when every input has a source with a value (a
    // method node's output has none until a trigger lends it one).
    return After(function->Call(inputs, outputs, flowIndex), flowIndex);
}

// Results other than a count mismatch end the flow without a message.
BBNode* FunctionNode::NotDone(FunctionObject::CallResult result) const {
    if (result == FunctionObject::CallResult::CountMismatch)
        Platform::Log(Platform::LogLevel::Error, "Return count is not the same as function returns. Node Name: %s\n",
                      name.c_str());
    return nullptr;
}

EventNode::EventNode(const EventNode& prototype)
    : BBNode(prototype.name), group(prototype.group), subgroup(prototype.subgroup) {
    if (prototype.model)
        model = prototype.model->Clone(this);
    TypeNameRegistry& registry = TypeNameRegistry::Instance();
    for (const Pin& pin : prototype.outputs) {
        // The type is read from the cell, so a pin without one cannot be classified and is left
        // out.
        if (!pin.value)
            continue;
        const std::string& type = registry[pin.value->typeId];
        // Event members are plain numbers: copy the pins whose type is one of them.
        static const char* const numbers[] = {"bool",
                                              "int",
                                              "short",
                                              "char",
                                              "long",
                                              "long long",
                                              "unsigned int",
                                              "unsigned short",
                                              "unsigned char",
                                              "unsigned long",
                                              "unsigned long long",
                                              "float",
                                              "double",
                                              "long double"};
        for (const char* number : numbers) {
            if (type == number) {
                // Skipped pins close the gap: from outputs float, string, int the copy gets float
                // at 0 and int at 1.
                outputs.emplace_back(pin.value, true);
                break;
            }
        }
    }
}

// The manager runs the flow behind pin 0 itself, so null is returned; returning the target would
// run that flow once more.
BBNode* EventNode::Step() {
    if (auto* manager = Manager::BlackboardManager::Current())
        manager->RunOverInstances(boardId, flowPins.empty() ? nullptr : flowPins[0].target, name == "OnPlay");
    return nullptr;
}

TriggerNode::TriggerNode(const TriggerNode& prototype) : BBNode(prototype.name), methodLists(prototype.methodLists) {
    for (const InputPin& pin : prototype.inputs) {
        InputPin& copy = inputs.emplace_back(pin);
        copy.id = -1;
        copy.linkedPinId = -1;
    }
}

TriggerNode::~TriggerNode() {
    if (!flowPins.empty() && flowPins.back().id != -1)
        IdManager::Instance().FreePinId(flowPins.back().id + 1);
}

namespace {

bool Holds(const std::deque<Pin>& pins, const Pin* pin) {
    for (const Pin& own : pins) {
        // Compared by address, because a link points at the pin itself; appending to a deque does
        // not move its elements.
        if (&own == pin)
            return true;
    }
    return false;
}

// Re-points each input whose source is an output of a variable of `from` to output 0 of the
// variable of the same name in `to`; an input whose variable `to` lacks is left as it is. Only a
// trigger's inputs, which no function model reads: InputPin::linkChanges stays.
void Repoint(std::deque<InputPin>& pins, const BlackBoardNS::BlackBoardData& from,
             const BlackBoardNS::BlackBoardData& to) {
    for (InputPin& pin : pins) {
        if (!pin.linkedPin)
            continue;
        for (const auto& [nodeId, variable] : from.variables) {
            if (!variable || !Holds(variable->outputs, pin.linkedPin))
                continue;
            if (VariableNode* same = to.FindVariable(variable->name); same && !same->outputs.empty())
                pin.linkedPin = &same->outputs[0];
            // A pin belongs to one variable's outputs, so the search ends here even when `to` has
            // no variable of that name.
            break;
        }
    }
}

}  // namespace

// Without a manager or a method list no method runs, but the trigger's own flow still goes on.
BBNode* TriggerNode::Step() {
    auto* manager = Manager::BlackboardManager::Current();
    if (!methodLists) {
        Platform::Log(Platform::LogLevel::Error, "Trigger does not have a pointer to method list");
    } else if (manager) {
        const auto ownBoard = board.lock();
        const auto current = ownBoard ? ownBoard->currentData.lock() : nullptr;
        const auto zero = ownBoard ? manager->GetBlackboardData(ownBoard->boardId, 0).lock() : nullptr;
        // Afterwards (also when the flow is aborted) the inputs read the prototype instance again
        // and the calling instance is current.
        struct Restore {
            std::deque<InputPin>& pins;
            // Shared pointers keep both instances' data alive until the inputs have been pointed
            // back, whatever the methods do.
            std::shared_ptr<BlackBoardNS::BlackBoardData> current, zero;
            Manager::BlackboardManager& boards;
            ~Restore() {
                if (zero && current) {
                    Repoint(pins, *current, *zero);
                    boards.SetCurrentData(current);
                }
            }
        } restore{inputs, current, zero, *manager};
        if (const auto list = methodLists->find(name); list != methodLists->end()) {
            auto& methods = list->second;
            // An index stays usable if a running method appends to this list, where an iterator
            // could dangle.
            for (std::size_t i = 0; i < methods.size();) {
                const auto method = methods[i].lock();
                if (!method) {
                    // The index stays put: in [A, expired, B] the erase at 1 moves B to 1, which
                    // is visited next.
                    methods.erase(methods.begin() + static_cast<std::ptrdiff_t>(i));
                    continue;
                }
                ++i;
                // Repeated for each method, since a nested run of this same trigger leaves the
                // inputs on instance 0 when it returns. Inputs already on the current instance are
                // not found in `zero` and stay.
                if (zero && current)
                    Repoint(inputs, *zero, *current);
                // Must come before the run, so that the method's flow reads this caller's cells.
                method->SetInputs(inputs);
                if (const auto methodBoard = method->board.lock()) {
                    manager->RunOverInstances(methodBoard->boardId,
                                              method->flowPins.empty() ? nullptr : method->flowPins[0].target, false);
                }
            }
        }
    }
    // Restore has already run at the end of the block above, so the following nodes see the
    // calling instance as current.
    return flowPins.empty() ? nullptr : flowPins[0].target;
}

// Hashes the member, because nodeName has been moved from by then.
MethodNode::MethodNode(std::string nodeName) : BBNode(std::move(nodeName)), nameHash(HashName(name)) {}

void MethodNode::SetInputs(const std::deque<InputPin>& callerInputs) {
    // Outputs are added but not removed: one output and three inputs give two placeholders. They
    // do not own their cells, which belong to the caller's side.
    while (outputs.size() < callerInputs.size())
        outputs.emplace_back(static_cast<TypeObject*>(nullptr), false).ownsValue = false;
    ++Pin::cellChanges;
    for (std::size_t i = 0; i < callerInputs.size(); ++i) {
        // An unlinked input is passed over, so a placeholder made above keeps its null value.
        if (callerInputs[i].linkedPin)
            outputs[i].value = callerInputs[i].linkedPin->value;
    }
}

// The arguments were already lent by SetInputs, so all that is left is to name the next node.
BBNode* MethodNode::Step() {
    if (flowPins.empty()) {
        Platform::Log(Platform::LogLevel::Error, "MethodNode %s doesn't have any flow nodes", name.c_str());
        return nullptr;
    }
    return flowPins[0].target;
}

}  // namespace BK
