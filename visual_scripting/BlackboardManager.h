// The board manager: every board of the program and what boards share: each board's data
// instances (its prototype instance first, then one per entity that carries it), its links, the
// function-node and event-node prototypes, the board-id counter and the current board and
// instance. Running: an entry node runs its flow once per entity instance of its board, each time
// with that instance's variables made current (the function-node inputs linked to the prototype
// instance's variables are re-pointed to the same variables of that instance).
// It is the scene section "BB". The visual-scripting module creates it, installs it and fills the
// board component's hooks from it.
// Sections: boards and instances, variables, node creation, links, running.
// Depends on the board records, the IdManager and ecs/World.h.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/Installed.h"
#include "ecs/Entity.h"
#include "serialization/SerializarInterface.h"
#include "visual_scripting/Blackboard.h"
#include "visual_scripting/IdManager.h"

namespace BKCS {
class World;
}

namespace BK::Manager {

// One recorded link: two attribute ids (a data pin's id; a flow input is the id of its node's
// flow pin 0, flow output k of a function node the id of flow pin k plus 1, of an event node the
// id of flow pin k). Flow links are recorded flow output first.
struct Link {
    int32_t start = -1;
    int32_t end = -1;
};

// The attribute ids of one board with what each one is, made once for a run of links (below).
struct AttributeIndex;
struct AttributeIndexDelete {
    void operator()(AttributeIndex* index) const;
};

class BlackboardManager : public Serialization::SerializarInterface, public Installed<BlackboardManager> {
public:
    using DataList = std::vector<std::shared_ptr<BlackBoardNS::BlackBoardData>>;

    explicit BlackboardManager(BKCS::World* world);
    ~BlackboardManager() override;
    BlackboardManager(const BlackboardManager&) = delete;
    BlackboardManager& operator=(const BlackboardManager&) = delete;

    // The scene section "BB": writes nothing; reading creates "DefaultBB" when there is no board.
    void Serialize() override {}
    void Deserialize(const rapidjson::Value& value) override;

    // Boards and instances ----------------------------------------------------------------
    // A board under a new id (or the counter itself with keepId), with its prototype instance
    // and its "EntityID" variable.
    std::shared_ptr<Blackboard> CreateBoard(std::string name, bool keepId);
    // The board under the id, or null; a lookup never creates a board.
    std::shared_ptr<Blackboard> GetBoard(uint16_t id) const;
    void CreateDefaultBoard();
    std::weak_ptr<BlackBoardNS::BlackBoardData> GetBlackboardData(uint16_t boardId, uint16_t dataId) const;
    // A copy of the board's first instance for the entity ("EntityID" set to it), made current.
    std::shared_ptr<BlackBoardNS::BlackBoardData> CreateBlackboardData(const std::shared_ptr<Blackboard>& board,
                                                                       uint64_t entity);
    // A copy of the instance for the entity, made current; null when it or its board is gone.
    std::shared_ptr<BlackBoardNS::BlackBoardData> CloneBlackboardData(
        const std::weak_ptr<BlackBoardNS::BlackBoardData>& source, uint64_t entity);
    bool RemoveBlackboardData(uint16_t boardId, uint16_t dataId);
    std::shared_ptr<VariableNode> CreateEntityIdVariable(const std::shared_ptr<Blackboard>& board, std::string name);
    // The whole-node copy with fresh ids.
    std::shared_ptr<VariableNode> CloneVariableNode(std::shared_ptr<VariableNode> source);
    // A further canvas node of a variable: active, of the source's name and board, its output
    // pin showing the source's value cell without owning it (the cell's owner is kept alive).
    // Without `reserve` every pin gets a fresh id; with it the stored node id is claimed when
    // free (else a fresh one, recorded in the node remap) and only output pin 0 gets an id (the
    // stored one when free, else a fresh one recorded in the pin remap; none for -1).
    std::shared_ptr<VariableNode> CreateVariableReference(const std::shared_ptr<VariableNode>& source, bool reserve,
                                                          int32_t storedNodeId, int32_t storedPinId);
    // Makes the instance current: the function-node inputs linked to a variable of the prototype
    // instance read the same variable of this instance from now on. Which inputs those are is
    // worked out once per instance and again after its board changes (Blackboard::Changed).
    void SetCurrentData(const std::shared_ptr<BlackBoardNS::BlackBoardData>& data);
    // Empties every board, instance, link and counter, resets the IdManager and creates
    // "DefaultBB" again; the prototypes stay.
    void ResetBoards();

    // Writes the board file (and the node-layout file); prints "Saved Board" when it was written.
    bool SaveBoard(uint16_t boardId, const std::string& path);
    // A new board read from the board file; null, with a message and nothing changed, when the
    // file cannot be read, does not parse or holds no board under `path`.
    std::shared_ptr<Blackboard> LoadBoard(const std::string& path);

    // Variables ----------------------------------------------------------------------------
    // A board variable: a copy of the board's variable of that name (fresh ids), else a new
    // node; when loading, the stored ids are kept where free and the replacements recorded.
    template <class T>
    std::shared_ptr<VariableNode> CreateVariable(T value, uint16_t boardId, std::string name, int32_t storedNodeId,
                                                 int32_t storedPinId, bool loading, bool active);
    // The editor's way to add a variable: one per instance of the board, the prototype
    // instance's also entered as the board's canvas variable. Null for an unknown board.
    template <class T>
    std::shared_ptr<VariableNode> AddVariable(uint16_t boardId, const std::string& name, const T& value);

    // Node creation --------------------------------------------------------------------------
    template <class R, class... Args>
    void RegisterFunctionNode(const std::string& name, R (*body)(Args...), int32_t category, int32_t subcategory);
    // The node kinds of this library: "Branch" and the basic arithmetic the benchmarks use.
    void RegisterFunctionNodes();
    void RegisterEventNode(std::shared_ptr<EventNode> prototype);
    // A placed copy of the prototype of that name on the board, with fresh ids; null for an
    // unknown name or board.
    std::shared_ptr<FunctionNode> CreateFunctionNode(uint16_t boardId, const std::string& name);
    // An event node placed inactive (active when the boards run).
    std::shared_ptr<EventNode> CreateEventNode(uint16_t boardId, const std::string& name);
    // Board methods: declared for the whole manager. CreateMethod returns the new prototype, or
    // null when the name is declared already.
    std::shared_ptr<TriggerNode> CreateMethod(const std::string& name);
    // Adds an input to the method and to every trigger and method node of it on every board.
    template <class T>
    void AddMethodInput(TriggerNode& method, const std::string& inputName);
    // A trigger (call) or method node (entry) of a declared method on the board, with fresh ids.
    std::shared_ptr<TriggerNode> CreateTriggerNode(uint16_t boardId, const std::string& name);
    std::shared_ptr<MethodNode> CreateMethodNode(uint16_t boardId, const std::string& name);
    // A fresh node of the same kind and name on the board, made as a new node of its kind (no
    // values, links or flow targets carried over); a variable node gets a further reference to
    // the same value. Null when the board holds no node with that id.
    std::shared_ptr<BBNode> CloneNode(uint16_t boardId, int32_t nodeId);
    const std::map<std::string, std::shared_ptr<TriggerNode>>& MethodPrototypes() const { return methodPrototypes; }
    // The same nodes before they get ids (the board loader gives the stored ones), and placing them.
    std::shared_ptr<TriggerNode> MakeTriggerNode(const std::string& name) const;
    std::shared_ptr<MethodNode> MakeMethodNode(const std::string& name) const;
    void PlaceTriggerNode(const std::shared_ptr<Blackboard>& board, const std::shared_ptr<TriggerNode>& node);
    void PlaceMethodNode(const std::shared_ptr<Blackboard>& board, const std::shared_ptr<MethodNode>& node);
    // Places a prototype copy with the ids given (see BoardFile.cpp); no id is drawn.
    void PlaceFunctionNode(const std::shared_ptr<Blackboard>& board, const std::shared_ptr<FunctionNode>& node);
    void PlaceEventNode(const std::shared_ptr<Blackboard>& board, const std::shared_ptr<EventNode>& node);

    // Links ------------------------------------------------------------------------------------
    // Links two attribute ids of one board, or changes nothing (silent refusal).
    bool CreateLink(uint16_t boardId, int32_t startId, int32_t endId);
    // While one lives, CreateLink on its board finds attribute ids, and the prototype instance's
    // variables by name, in tables made once instead of walking every node for each id: a load
    // adds thousands of links to a board whose nodes do not change meanwhile. The board's nodes,
    // their pins and the prototype instance's variables must stay as they are while it lives.
    class LinkRun {
    public:
        LinkRun(BlackboardManager& manager, uint16_t boardId);
        ~LinkRun();
        LinkRun(const LinkRun&) = delete;
        LinkRun& operator=(const LinkRun&) = delete;

    private:
        BlackboardManager& manager;
    };
    // Disconnects the pins of link `index`; the caller erases the record.
    void DeleteLink(uint16_t boardId, std::size_t index);
    std::vector<Link>& Links(uint16_t boardId) { return links[boardId]; }

    // Node deletion and lookup ---------------------------------------------------------------------
    // Removes the node from the current board with all its links; a canvas variable that is a
    // variable of the current instance is only hidden (made inactive).
    void DeleteNode(int32_t nodeId);
    // Removes every link of the board touching the node and every reference other pins, flow
    // outputs and instance variables hold to it or its pins.
    void UnlinkNode(uint16_t boardId, BBNode& node);
    // The board's node with that id, of any kind, or null.
    BBNode* FindNode(int32_t nodeId, uint16_t boardId) const;
    // Removes every canvas variable node of that name from the board; returns the output-pin ids
    // of those that still belonged to a live board (the editor then removes their links).
    std::vector<int32_t> FindVariableNodes(uint16_t boardId, const std::string& name);
    // Removes the variable with that node id from the board's prototype instance (data id 0), and
    // the variable of the same name from every other instance of the board.
    void RemoveDataVariable(uint16_t boardId, int32_t variableNodeId);
    // Prints the node's name, id and pin ids (the editor's "Debug Info").
    static void DumpNode(const BBNode& node);

    // Running ------------------------------------------------------------------------------------
    // False ("Board Not Found") for an unknown board; false while a function-node input is unlinked.
    bool IsBoardRunnable(uint16_t boardId) const;
    // Runs `target` once per entity instance of the board, each made current first; inactive
    // instances are skipped unless the entry is "OnPlay". The board's first instance is current
    // afterwards. An aborted or throwing flow ends that instance's run only.
    void RunOverInstances(uint16_t boardId, BBNode* target, bool entryIsOnPlay);

    // Read access --------------------------------------------------------------------------------
    const std::unordered_map<uint16_t, std::shared_ptr<Blackboard>>& Boards() const { return boards; }
    const DataList* Instances(uint16_t boardId) const;
    const std::map<std::string, std::shared_ptr<FunctionNode>>& FunctionPrototypes() const {
        return functionPrototypes;
    }
    const std::map<std::string, std::shared_ptr<EventNode>>& EventPrototypes() const { return eventPrototypes; }
    BKCS::World* GetWorld() const { return world; }

    uint16_t currentDataId = 0;
    uint16_t currentBoardId = 0;
    uint16_t boardCounter = 0;
    bool running = false;  // the board system resumed the boards; new event nodes start active then

private:
    // A variable node's new id and new ids for its inputs and outputs (its flow pin has none,
    // unlike the nodes GiveNodeIds numbers).
    static void GiveVariableIds(VariableNode& node);
    // The ids a board file stored for a variable node, or new ones (remapped) where they are taken.
    static void TakeStoredIds(VariableNode& node, int32_t storedNodeId, int32_t storedPinId);
    // A new node id, then pin ids for its flow pins, inputs and outputs. Function and trigger
    // nodes take their flow pins' ids in one block with one more id for the last flow output.
    void GiveFlowNodeIds(BBNode& node);
    void GiveNodeIds(BBNode& node);
    // The instance's bindings for the board as it is now.
    void BindInputs(BlackBoardNS::BlackBoardData& data, Blackboard& board) const;

    BKCS::World* world = nullptr;
    std::map<uint16_t, std::vector<Link>> links;
    std::unordered_map<uint16_t, std::shared_ptr<Blackboard>> boards;
    std::unordered_map<uint16_t, DataList> dataInstances;
    std::map<std::string, std::shared_ptr<FunctionNode>> functionPrototypes;
    std::map<std::string, std::shared_ptr<EventNode>> eventPrototypes;
    std::map<uint16_t, uint16_t> dataIdCounters;
    std::map<std::string, std::shared_ptr<TriggerNode>> methodPrototypes;
    MethodNodeLists methodNodeLists;
    std::unique_ptr<AttributeIndex, AttributeIndexDelete> linkRunIndex;  // while a LinkRun lives
};

template <class T>
void BlackboardManager::AddMethodInput(TriggerNode& method, const std::string& inputName) {
    const std::string pinName = inputName + " (" + TypeLiteral<T>() + ")";
    IdManager& ids = IdManager::Instance();
    method.AddInput<T>(pinName);
    method.inputs.back().id = ids.AllocatePinId(method.id);
    // Pins keep their addresses as pins are added, so only the new pins need ids.
    for (const auto& [boardId, board] : boards) {
        const NodeTable& nodes = board->nodes;
        for (const auto& trigger : nodes.Of<TriggerNode>()) {
            if (trigger->name != method.name)
                continue;
            trigger->template AddInput<T>(pinName);
            trigger->inputs.back().id = ids.AllocatePinId(trigger->id);
        }
        for (const auto& node : nodes.Of<MethodNode>()) {
            if (node->name != method.name)
                continue;
            Pin& pin = node->outputs.emplace_back(static_cast<TypeObject*>(nullptr), false);
            pin.ownsValue = false;
            pin.name = pinName;
            pin.expectedTypeId = TypeIdOf<T>();
            pin.id = ids.AllocatePinId(node->id);
        }
        board->Changed();
    }
}

template <class T>
std::shared_ptr<VariableNode> BlackboardManager::CreateVariable(T value, uint16_t boardId, std::string name,
                                                                int32_t storedNodeId, int32_t storedPinId, bool loading,
                                                                bool active) {
    const std::shared_ptr<Blackboard> board = GetBoard(boardId);
    std::shared_ptr<VariableNode> node;
    if (!loading && board) {
        for (const auto& variable : board->nodes.Of<VariableNode>()) {
            if (variable && variable->name == name) {
                node = CloneVariableNode(variable);
                if constexpr (std::is_same_v<T, int>) {
                    if (name == "EntityID")
                        node->value->Set<int>(value);
                }
                break;
            }
        }
    }
    const bool copied = node != nullptr;
    if (!node)
        node = std::make_shared<VariableNode>(value, std::move(name));
    node->board = board;
    node->active = active;
    if (!loading) {
        if (!copied)
            GiveVariableIds(*node);
        return node;
    }
    TakeStoredIds(*node, storedNodeId, storedPinId);
    return node;
}

template <class T>
std::shared_ptr<VariableNode> BlackboardManager::AddVariable(uint16_t boardId, const std::string& name,
                                                             const T& value) {
    const std::shared_ptr<Blackboard> board = GetBoard(boardId);
    const auto list = dataInstances.find(boardId);
    if (!board || list == dataInstances.end())
        return nullptr;
    std::shared_ptr<VariableNode> prototypeVariable;
    for (const auto& data : list->second) {
        if (data->FindVariable(name))
            continue;
        std::shared_ptr<VariableNode> variable = CreateVariable<T>(value, boardId, name, 0, -1, false, false);
        if (data->dataId == board->dataId && !prototypeVariable)
            prototypeVariable = variable;
        data->AddVariable(variable);
    }
    if (prototypeVariable)
        board->nodes.Place(prototypeVariable);
    return prototypeVariable;
}

template <class R, class... Args>
void BlackboardManager::RegisterFunctionNode(const std::string& name, R (*body)(Args...), int32_t category,
                                             int32_t subcategory) {
    if (functionPrototypes.contains(name))
        return;  // the first registration of a name stays
    auto prototype = std::make_shared<FunctionNode>(name, body, category, subcategory);
    if (name == "Branch") {
        while (prototype->flowPins.size() < 2)
            prototype->AddFlowPin();
    }
    functionPrototypes.emplace(name, std::move(prototype));
}

}  // namespace BK::Manager
