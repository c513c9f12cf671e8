// Graph nodes: the node base with its data inputs, data outputs and flow outputs, and the node
// kinds: board variables (VariableNode), function nodes (a body behind a FunctionConcept), event
// nodes (entry points bound to an engine event), and the calls (TriggerNode) and entry points
// (MethodNode) of board methods. A node's Step runs its work and names the node its chosen flow
// pin points to; RunNext runs a flow as a loop over those steps, each node one level deeper than
// the one before, as if each node ran the next inside its own call.
//
// Runs are bounded: a flow deeper than MaxRunDepth (a cycle, a method calling itself) stops with
// a message (once per node until its board changes) by throwing FlowAborted, which the run over
// a board's instances catches. A body aborts its flow the same way.
// Depends on visual_scripting/FunctionObject.h, visual_scripting/Pin.h and the IdManager.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "visual_scripting/FunctionObject.h"
#include "visual_scripting/Pin.h"

namespace BK {

class Blackboard;

// Thrown by a node body (or the depth check) to end the current flow; the run over a board's
// instances catches it and goes on with the next instance.
struct FlowAborted : std::runtime_error {
    using std::runtime_error::runtime_error;
};

inline constexpr int MaxRunDepth = 256;

// Aligned to a cache line: what a step reads of a node (the step, its model and the flow pins)
// comes first, so it is one line.
class alignas(64) BBNode {
protected:
    // What RunNext calls to step a node: Step through the vtable, unless a kind knows more (a
    // function node steps straight into its typed model, one indirect call per node).
    using StepFunction = BBNode* (*)(BBNode&);
    static BBNode* VirtualStep(BBNode& node) { return node.Step(); }
    StepFunction step = &VirtualStep;
    // A function node's model (its `function`, fixed once the node is built) beside the step.
    FunctionObject::FunctionConcept* stepModel = nullptr;
    static void PrefetchStep(const BBNode& node) { __builtin_prefetch(node.stepModel); }

public:
    std::vector<FlowPin> flowPins;

    explicit BBNode(std::string nodeName);
    BBNode(const BBNode&) = delete;
    BBNode& operator=(const BBNode&) = delete;
    // Returns the node id, the flow-pin ids, the output ids and the input ids to the IdManager.
    virtual ~BBNode();
    // The node's work and then the flow after it.
    void Run() { RunNext(Step()); }
    // The node's work alone: returns the node the flow goes on with, null where it ends.
    virtual BBNode* Step() { return nullptr; }

    void AddFlowPin() { flowPins.emplace_back(); }
    // Appends an owning value pin; the name is not stored (member pins stay unnamed).
    template <class T>
    void AddOutputPin(const T& value, std::string /*name*/) {
        outputs.emplace_back(value);
    }

    // Runs `target` one level deeper and each node after it one level deeper again; beyond
    // MaxRunDepth the flow stops with a message. A loop rather than a call per node, so a long
    // chain keeps the stack (and the return predictor) shallow. Inline: every flow goes through it.
    static void RunNext(BBNode* target) {
        struct Leave {
            int depth;
            ~Leave() { runDepth = depth; }
        } leave{runDepth};
        while (target) {
            if (runDepth >= MaxRunDepth) [[unlikely]]
                StopTooDeep(*target);
            ++runDepth;
            try {
                target = target->step(*target);
            } catch (const FlowAborted&) {
                throw;
            } catch (const std::exception& error) {
                Failed(*target, error);
            }
        }
    }
    // How many nodes deep the current flow is; 0 outside any run.
    static int RunDepth() { return runDepth; }

    std::deque<InputPin> inputs;
    std::deque<Pin> outputs;
    std::string name;
    std::weak_ptr<Blackboard> board;
    int32_t id = -1;
    bool active = true;

private:
    [[noreturn]] static void StopTooDeep(const BBNode& target);
    [[noreturn]] static void Failed(const BBNode& target, const std::exception& error);
    static inline int runDepth = 0;  // main thread only
};

// One board variable: its value cell, shared with output pin 0, which owns it.
class VariableNode : public BBNode {
public:
    // A new cell holding a copy of the value; no flow pins, one output pin.
    template <class T>
    VariableNode(const T& initial, std::string nodeName) : BBNode(std::move(nodeName)) {
        flowPins.clear();
        outputs.emplace_back(new TypeObject(initial), false);
        value = outputs[0].value;
    }
    // Over an existing cell: a private owned copy when `copy`, else the cell shared, not owned.
    // Keeps the base's flow pin.
    VariableNode(TypeObject* cell, std::string nodeName, bool copy);
    ~VariableNode() override = default;

    TypeObject* value = nullptr;
    // The node that owns the cell this one shows, kept alive while it is shown; null when the
    // node owns its cell.
    std::shared_ptr<VariableNode> cellOwner;
};

class FunctionNode : public BBNode {
public:
    // A prototype for a body: one input per parameter (a T** parameter is a reference input),
    // one output per result (a pointer result is a reference output), one flow pin.
    template <class R, class... Args>
    FunctionNode(std::string nodeName, R (*body)(Args...), int32_t nodeCategory, int32_t nodeSubcategory)
        : BBNode(std::move(nodeName)),
          function(std::make_unique<FunctionObject::FunctionModel<R, Args...>>(body)),
          category(nodeCategory),
          subcategory(nodeSubcategory) {
        step = &StepWith<FunctionObject::FunctionModel<R, Args...>>;
        stepModel = function.get();
        (AddArgumentInput<Args>(), ...);
        AddResultOutputs<R>();
    }
    // A placed copy of a prototype: a fresh unbound model, copied pins without ids or links, as
    // many fresh flow pins as the prototype has.
    explicit FunctionNode(const FunctionNode& prototype);
    // Also returns the id after the last flow pin's, which creation reserves for it.
    ~FunctionNode() override;
    BBNode* Step() override;

    // Writes an argument's type descriptor and registers its type's name.
    template <class Arg>
    static void SetArgType(InputPin& pin);

    std::unique_ptr<FunctionObject::FunctionConcept> function;
    int32_t category = 0;
    int32_t subcategory = 0;

private:
    // Step for a node whose model is a Model (set by the typed constructor, kept by copies).
    template <class Model>
    static BBNode* StepWith(BBNode& node) {
        auto& self = static_cast<FunctionNode&>(node);
        // The next node's model starts loading while this body runs: a chain of steps waits on
        // cache misses more than on its work.
        if (!self.flowPins.empty()) {
            if (const BBNode* next = self.flowPins[0].target)
                PrefetchStep(*next);
        }
        int flowIndex = -1;
        const FunctionObject::CallResult result =
            static_cast<Model&>(*self.stepModel).CallHere(self.inputs, self.outputs, flowIndex);
        return self.After(result, flowIndex);
    }
    // The node the flow goes on with after a call of the body.
    [[gnu::always_inline]] BBNode* After(FunctionObject::CallResult result, int flowIndex) {
        if (result != FunctionObject::CallResult::Done) [[unlikely]]
            return NotDone(result);
        if (flowIndex >= 0) {
            LazyRegister<FlowReturn>();
            if (static_cast<std::size_t>(flowIndex) < flowPins.size())
                return flowPins[static_cast<std::size_t>(flowIndex)].target;
            return nullptr;
        }
        return flowPins.empty() ? nullptr : flowPins[0].target;
    }
    // A call that did not come to results: the flow ends here (with a message for a count
    // mismatch).
    BBNode* NotDone(FunctionObject::CallResult result) const;

    template <class Arg>
    void AddArgumentInput() {
        InputPin& pin = inputs.emplace_back();
        SetArgType<Arg>(pin);
        pin.isReference = std::is_pointer_v<std::remove_pointer_t<Arg>>;
    }
    template <class T>
    void AddResultOutput() {
        if constexpr (std::is_pointer_v<T>) {
            outputs.emplace_back(static_cast<T>(nullptr)).isReference = true;
        } else {
            outputs.emplace_back(T{});
        }
    }
    template <class R>
    void AddResultOutputs() {
        if constexpr (std::is_void_v<R>) {
        } else if constexpr (IsTuple<R>::value) {
            AddTupleOutputs(static_cast<R*>(nullptr));
        } else {
            AddResultOutput<R>();
        }
    }
    template <class T>
    struct IsTuple : std::false_type {};
    template <class... E>
    struct IsTuple<std::tuple<E...>> : std::true_type {};
    template <class... E>
    void AddTupleOutputs(std::tuple<E...>*) {
        (AddResultOutput<E>(), ...);
    }
};

template <class Arg>
void FunctionNode::SetArgType(InputPin& pin) {
    using Base = std::remove_pointer_t<Arg>;
    if constexpr (std::is_pointer_v<Base>) {
        using T = std::remove_pointer_t<Base>;
        pin.typeId = TypeIdOf<T>();
        pin.kind = KindOther;
        TypeNameRegistry::Instance().Register(TypeIdOf<T>(), TypeLiteral<T>());
    } else {
        pin.typeId = TypeIdOf<Base>();
        if constexpr (HasCellType<Base>::value)
            pin.kind = static_cast<uint32_t>(CellType<Base>::kind);
        else
            pin.kind = KindOther;
        TypeNameRegistry::Instance().Register(TypeIdOf<Base>(), TypeLiteral<Base>());
    }
    pin.size = 8;
}

// An event binding: listens to one engine event and runs its node (see EventBinding.h).
class EventNode;
class EventConcept {
public:
    virtual ~EventConcept() = default;
    virtual void SetActive(bool active) = 0;
    virtual bool IsActive() const = 0;
    // A fresh, inactive binding of the same event for `node`.
    virtual std::unique_ptr<EventConcept> Clone(EventNode* node) const = 0;
};

class EventNode : public BBNode {
public:
    EventNode(std::string nodeName, int32_t nodeGroup, int32_t nodeSubgroup)
        : BBNode(std::move(nodeName)), group(nodeGroup), subgroup(nodeSubgroup) {}
    // A placed copy of a prototype: a fresh binding, copies of the typed outputs, one flow pin;
    // the placing code sets the board id.
    explicit EventNode(const EventNode& prototype);
    ~EventNode() override = default;
    // Runs the flow once per entity instance of the node's board; nothing after it.
    BBNode* Step() override;
    void SetActive(bool on) {
        if (model)
            model->SetActive(on);
    }

    std::unique_ptr<EventConcept> model;
    int32_t group = 0;
    int32_t subgroup = 0;
    uint16_t boardId = 0;
};

class MethodNode;
using MethodNodeLists = std::map<std::string, std::vector<std::weak_ptr<MethodNode>>>;

// A call of a board method: its typed inputs take the arguments; running it runs every method
// node of its name (over the instances of the method node's board), then its own flow.
class TriggerNode : public BBNode {
public:
    explicit TriggerNode(std::string nodeName) : BBNode(std::move(nodeName)) {}
    // A placed copy of the method's prototype: its inputs (no ids, no links), the method lists.
    explicit TriggerNode(const TriggerNode& prototype);
    // Also returns the id after the last flow pin's, which creation reserves for it.
    ~TriggerNode() override;
    BBNode* Step() override;

    // Appends an input of type T named `pinName`; no id.
    template <class T>
    void AddInput(const std::string& pinName) {
        InputPin& pin = inputs.emplace_back();
        pin.typeId = TypeIdOf<T>();
        pin.kind = static_cast<uint32_t>(CellType<T>::kind);
        pin.size = static_cast<uint32_t>(CellType<T>::size);
        TypeNameRegistry::Instance().Register(TypeIdOf<T>(), TypeLiteral<T>());
        pin.name = pinName;
    }

    MethodNodeLists* methodLists = nullptr;
    uint64_t nameHash = 0;  // of the name on the prototype, 0 on placed triggers
};

// An entry point of a board method: output i carries the value of input i of the calling
// trigger (lent, never owned).
class MethodNode : public BBNode {
public:
    explicit MethodNode(std::string nodeName);
    ~MethodNode() override = default;
    // Lends each linked caller input's source cell to the output of the same index, adding
    // placeholder outputs as needed.
    void SetInputs(const std::deque<InputPin>& callerInputs);
    BBNode* Step() override;

    uint64_t nameHash = 0;
};

}  // namespace BK
