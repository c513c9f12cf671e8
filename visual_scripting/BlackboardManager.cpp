// The board manager: boards, instances, node placement, links and runs over instances.
#include "visual_scripting/BlackboardManager.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_map>

#include "components/BlackboardComponent.h"
#include "core/EventBus.h"
#include "core/Logger.h"
#include "ecs/World.h"
#include "events/Events.h"
#include "platform/Log.h"
#include "serialization/JsonFile.h"
#include "serialization/Serializer.h"
#include "visual_scripting/FunctionNodes.h"
#include "visual_scripting/HashName.h"
#include "visual_scripting/LinkEnds.h"

namespace BK::Manager {

using BlackBoardNS::BlackBoardData;

// Trigger contacts reach boards only through the bindings of their collision nodes: one run per
// bound node of a runnable board for each contact, with the two entities in its pins (a second
// road from the manager would run the boards of the pair twice, and ignore the node's binding).
BlackboardManager::BlackboardManager(BKCS::World* ofWorld) : world(ofWorld) {}

BlackboardManager::~BlackboardManager() {
    Unsubscribe(this);
    // Boards first: their nodes' links point into instance variables and back.
    boards.clear();
    dataInstances.clear();
}

// The stored value is not read. The call makes sure that at least one board exists, so it changes
// nothing once there are boards.
void BlackboardManager::Deserialize(const rapidjson::Value&) {
    if (boards.empty())
        CreateDefaultBoard();
}

// [SECTION] Boards and instances ----------------------------------------------------------------

std::shared_ptr<Blackboard> BlackboardManager::CreateBoard(std::string name, bool keepId) {
    // With keepId the board takes the counter as it stands, which after ResetBoards is 0.
    // Otherwise the counter moves first: from 0 the next board is 1, and 65535 is the last id that
    // can be given.
    if (!keepId) {
        // The counter never wraps onto "DefaultBB" (board 0).
        if (boardCounter == UINT16_MAX) {
            Platform::Log(Platform::LogLevel::Error, "No board id is left for board %s\n", name.c_str());
            return nullptr;
        }
        ++boardCounter;
    }
    const uint16_t id = boardCounter;
    // A board id seen for the first time starts its data counter at 0, so the prototype instance
    // gets data id 0. BindInputs, CreateLink and RemoveDataVariable look the prototype up by that
    // number.
    uint16_t& counter = dataIdCounters.try_emplace(id, 0).first->second;
    const uint16_t dataId = counter++;
    auto board = std::make_shared<Blackboard>(id, dataId);
    board->name = std::move(name);
    boards[id] = board;
    DataList& list = dataInstances[id];
    if (list.empty())
        list.push_back(std::make_shared<BlackBoardData>(board, dataId));
    // Only in the instance: the editor shows it on the canvas through a node of its own.
    list.back()->AddVariable(CreateEntityIdVariable(board, "EntityID"));
    board->currentData = list.front();
    return board;
}

std::shared_ptr<Blackboard> BlackboardManager::GetBoard(uint16_t id) const {
    const auto found = boards.find(id);
    return found == boards.end() ? nullptr : found->second;
}

void BlackboardManager::CreateDefaultBoard() {
    if (auto board = CreateBoard("DefaultBB", true))
        currentBoardId = board->boardId;
}

// Null means that the board has no entry; an entry may still hold an empty list. The pointer leads
// into the manager's own list, so a caller that lets the list change while walking it must take a
// copy, as RunOverInstances does.
const BlackboardManager::DataList* BlackboardManager::Instances(uint16_t boardId) const {
    const auto found = dataInstances.find(boardId);
    return found == dataInstances.end() ? nullptr : &found->second;
}

// The result is weak and empty when nothing matches, so a caller has to lock it and test the
// outcome before use.
std::weak_ptr<BlackBoardData> BlackboardManager::GetBlackboardData(uint16_t boardId, uint16_t dataId) const {
    if (const DataList* list = Instances(boardId)) {
        for (const auto& data : *list) {
            if (data->dataId == dataId)
                return data;
        }
    }
    return {};
}

std::shared_ptr<BlackBoardData> BlackboardManager::CreateBlackboardData(const std::shared_ptr<Blackboard>& board,
                                                                        uint64_t entity) {
    if (!board)
        return nullptr;
    DataList& list = dataInstances[board->boardId];
    std::shared_ptr<BlackBoardData> data;
    if (!list.empty()) {
        // The first instance serves as the template, so a new entity starts with the prototype's
        // present values and not with those of the instance made last.
        data = std::make_shared<BlackBoardData>(*list.front());
        // The id follows the last instance in the list. With ids 0, 1 and 3 the next is 4, so the
        // gap at 2 stays; if 3 is removed first, the next is 2.
        data->dataId = static_cast<uint16_t>(list.back()->dataId + 1);
        // The copied EntityID still holds the prototype's number, so it is overwritten here. The
        // variable is an int cell, hence the narrowing of the 64-bit entity id.
        if (VariableNode* entityId = data->FindVariable("EntityID"); entityId && entityId->value)
            entityId->value->Set<int>(static_cast<int>(entity));
    } else {
        data = std::make_shared<BlackBoardData>(board, 0);
    }
    data->board = board;
    data->owner = entity;
    list.push_back(data);
    // The version moves after the instance is in the list and before it is made current. In the
    // other order its fresh bindings would be out of date at once and be built a second time.
    board->Changed();
    currentDataId = data->dataId;
    SetCurrentData(data);
    return data;
}

std::shared_ptr<BlackBoardData> BlackboardManager::CloneBlackboardData(const std::weak_ptr<BlackBoardData>& source,
                                                                       uint64_t entity) {
    const auto from = source.lock();
    if (!from)
        return nullptr;
    const auto board = from->board.lock();
    if (!board)
        return nullptr;
    DataList& list = dataInstances[board->boardId];
    if (list.empty())
        return nullptr;
    // The copy is taken from the given instance and not from the prototype, so values changed
    // during play carry over, while node and pin ids are new.
    auto data = std::make_shared<BlackBoardData>(*from);
    data->dataId = static_cast<uint16_t>(list.back()->dataId + 1);
    data->board = board;
    data->owner = entity;
    list.push_back(data);
    board->Changed();
    currentDataId = data->dataId;
    SetCurrentData(data);
    return data;
}

bool BlackboardManager::RemoveBlackboardData(uint16_t boardId, uint16_t dataId) {
    const auto found = dataInstances.find(boardId);
    if (found == dataInstances.end())
        return false;
    DataList& list = found->second;
    // Inputs of the board may point into the instance's variables: point them back at the first
    // other instance before it goes.
    if (const auto board = GetBoard(boardId)) {
        // This matters only when the instance to go is the current one. SetCurrentData also moves
        // currentBoardId and currentDataId, so the manager's selection follows to the instance
        // that takes over.
        const auto current = board->currentData.lock();
        if (current && current->dataId == dataId) {
            for (const auto& other : list) {
                if (other->dataId != dataId) {
                    SetCurrentData(other);
                    break;
                }
            }
        }
    }
    const auto kept = std::remove_if(
        list.begin(), list.end(), [&](const std::shared_ptr<BlackBoardData>& data) { return data->dataId == dataId; });
    if (kept == list.end())
        return false;
    list.erase(kept, list.end());
    // The new version makes the remaining instances build their bindings again the next time they
    // become current.
    if (const auto board = GetBoard(boardId))
        board->Changed();
    return true;
}

std::shared_ptr<VariableNode> BlackboardManager::CreateEntityIdVariable(const std::shared_ptr<Blackboard>& board,
                                                                        std::string name) {
    // The cell holds -1 until CreateBlackboardData writes an entity into an instance's copy.
    auto node = std::make_shared<VariableNode>(-1, std::move(name));
    node->board = board;
    node->active = false;
    IdManager& ids = IdManager::Instance();
    // Node id 0 is preferred. If it is taken and the allocator gives 12, the remap 0 to 12 is
    // recorded, and RemapNodeLayout can turn "[node.0]" into "[node.12]".
    if (ids.ReserveNodeId(0)) {
        node->id = 0;
    } else {
        node->id = ids.AllocateNodeId();
        ids.AddNodeRemap(0, node->id);
    }
    Pin& pin = node->outputs[0];
    // Pin ids are a separate table from node ids, so pin 0 is tested on its own: it may be taken
    // although node 0 was free, and the other way round.
    if (!ids.GetPinIdState(0).used) {
        pin.id = 0;
        ids.ClaimPinId(0, node->id);
    } else {
        pin.id = ids.AllocatePinId(node->id);
        ids.AddPinRemap(0, pin.id);
    }
    return node;
}

std::shared_ptr<VariableNode> BlackboardManager::CloneVariableNode(std::shared_ptr<VariableNode> source) {
    if (!source)
        return nullptr;
    // The last argument asks for a value of the clone's own, in contrast to
    // CreateVariableReference, which passes false and shares the cell.
    auto node = std::make_shared<VariableNode>(source->value, source->name, true);
    node->board = source->board;
    // GiveVariableIds numbers inputs and outputs but no flow pins, so the flow pin is marked as
    // having no id.
    node->flowPins[0].id = -1;
    node->active = true;
    GiveVariableIds(*node);
    return node;
}

std::shared_ptr<VariableNode> BlackboardManager::CreateVariableReference(const std::shared_ptr<VariableNode>& source,
                                                                         bool reserve, int32_t storedNodeId,
                                                                         int32_t storedPinId) {
    if (!source || !source->value)
        return nullptr;
    auto node = std::make_shared<VariableNode>(source->value, source->name, false);
    // A reference reads and writes the source's cell and holds the cell's owner alive. When the
    // source is itself a reference, its owner is taken over, so references of references all lead
    // straight to the first node and form no chain.
    node->cellOwner = source->cellOwner ? source->cellOwner : source;
    node->board = source->board;
    node->active = true;
    // The two stored ids count only with reserve set; without it they are ignored and fresh ids
    // are drawn.
    if (reserve)
        TakeStoredIds(*node, storedNodeId, storedPinId);
    else
        GiveVariableIds(*node);
    return node;
}

// The node id must be drawn first, because pin ids are recorded under their owner's id. UnlinkNode
// later uses that record to find the links of a node.
void BlackboardManager::GiveVariableIds(VariableNode& node) {
    IdManager& ids = IdManager::Instance();
    node.id = ids.AllocateNodeId();
    for (InputPin& pin : node.inputs)
        pin.id = ids.AllocatePinId(node.id);
    for (Pin& pin : node.outputs)
        pin.id = ids.AllocatePinId(node.id);
}

void BlackboardManager::TakeStoredIds(VariableNode& node, int32_t storedNodeId, int32_t storedPinId) {
    IdManager& ids = IdManager::Instance();
    // A stored id is kept when it is free. If stored node 7 is taken and 15 is given in its place,
    // the remap 7 to 15 lets data that still says 7 be translated.
    if (ids.ReserveNodeId(storedNodeId)) {
        node.id = storedNodeId;
    } else {
        node.id = ids.AllocateNodeId();
        if (storedNodeId >= 0)  // -1 names no node of the layout
            ids.AddNodeRemap(storedNodeId, node.id);
    }
    Pin& pin = node.outputs[0];
    // A negative stored pin id means that the pin had none. It stays at -1, which Resolve refuses,
    // and no remap is made for it.
    if (storedPinId < 0) {
        pin.id = -1;
    } else if (!ids.GetPinIdState(storedPinId).used) {
        ids.ClaimPinId(storedPinId, node.id);
        pin.id = storedPinId;
    } else {
        pin.id = ids.AllocatePinId(node.id);
        ids.AddPinRemap(storedPinId, pin.id);
    }
}

void BlackboardManager::BindInputs(BlackBoardData& data, Blackboard& board) const {
    // Board and version are noted before the prototype is looked up. If there is no prototype, the
    // empty list therefore counts as up to date until the board changes again.
    data.bindings.clear();
    data.boundBoard = &board;
    data.boundVersion = board.Version();
    const auto zero = GetBlackboardData(board.boardId, 0).lock();
    if (!zero)
        return;
    // Variables pair by name: an instance is a copy of the first, and a variable added or removed
    // later is added to or removed from every instance, but positions need not agree.
    std::vector<std::pair<int32_t, Pin*>> sources;
    sources.reserve(zero->variables.size());
    for (const auto& [nodeId, variable] : zero->variables) {
        if (!variable || variable->outputs.empty())
            continue;
        // The prototype is bound to its own variables without a search by name.
        VariableNode* own = &data == zero.get() ? variable.get() : data.FindVariable(variable->name);
        if (!own || own->outputs.empty())
            own = variable.get();
        // The pair joins the prototype's pin id with this instance's pin. If "Speed" has pin 12 in
        // the prototype and pin 40 here, an input linked to 12 will read pin 40.
        sources.emplace_back(variable->outputs[0].id, &own->outputs[0]);
    }
    for (const auto& node : board.nodes.Of<FunctionNode>()) {
        for (InputPin& input : node->inputs) {
            if (input.linkedPinId < 0)
                continue;
            // An input fed by another node's output matches no pair and gets no binding, so its
            // pointer is the same for all instances.
            for (const auto& [pinId, pin] : sources) {
                if (pinId == input.linkedPinId) {
                    // Both members are raw addresses of pins. Whoever adds or removes a node or a
                    // variable must therefore call Changed() on the board, or SetCurrentData would
                    // go on writing through stale addresses.
                    data.bindings.push_back({&input, pin});
                    break;
                }
            }
        }
    }
}

void BlackboardManager::SetCurrentData(const std::shared_ptr<BlackBoardData>& data) {
    if (!data)
        return;
    // An instance whose board is gone cannot become current; the earlier selection then stays as
    // it was.
    const auto board = data->board.lock();
    if (!board)
        return;
    currentBoardId = board->boardId;
    // While neither board nor version has changed, a switch between instances costs just the loop
    // over the stored bindings.
    if (data->boundBoard != board.get() || data->boundVersion != board->Version()) {
        BindInputs(*data, *board);
        ++InputPin::linkChanges;  // the instance's sources are others than before
    }
    // Only the pointer is turned. linkedPinId keeps the prototype's pin id, since BindInputs needs
    // it to recognise the variable for the next instance.
    for (const BlackBoardData::Binding& binding : data->bindings)
        binding.input->linkedPin = binding.source;
    InputPin::appliedInstance = data->serial;
    board->currentData = data;
    currentDataId = data->dataId;
}

void BlackboardManager::ResetBoards() {
    // Boards go before instances, as in the destructor, and both go before the id tables are
    // emptied, so that no board holds a node whose id can be handed out a second time.
    boards.clear();
    dataInstances.clear();
    dataIdCounters.clear();
    links.clear();
    // With this counter at 0 and the data counters gone, CreateDefaultBoard below gets board id 0
    // and data id 0 again.
    boardCounter = 0;
    currentBoardId = 0;
    currentDataId = 0;
    IdManager& ids = IdManager::Instance();
    ids.Reset();
    // The declared methods stay: their inputs take ids again from the emptied tables.
    for (const auto& [name, prototype] : methodPrototypes) {
        for (InputPin& input : prototype->inputs)
            input.id = ids.AllocatePinId(prototype->id);
    }
    CreateDefaultBoard();
}

bool BlackboardManager::SaveBoard(uint16_t boardId, const std::string& path) {
    const auto board = GetBoard(boardId);
    if (!board || path.empty())
        return false;
    const std::string previous = board->path;
    // The board carries the new path while it is written. If the write fails it gets the old one
    // back, so it stays tied to the file it had before.
    board->path = path;
    if (!Serializer::Instance().SaveObject(path, board.get())) {
        board->path = previous;
        return false;
    }
    Platform::Log(Platform::LogLevel::Info, "Saved Board\n");
    return true;
}

std::shared_ptr<Blackboard> BlackboardManager::LoadBoard(const std::string& path) {
    rapidjson::Document document;
    if (path.empty() || !Serialization::ReadJsonFile(path, document))
        return nullptr;
    // The board sits under a member named by the path itself, compared as text. Content stored
    // under "boards/a.json" is not found when the same file is opened as "./boards/a.json".
    const auto member = document.FindMember(path.c_str());
    if (member == document.MemberEnd() || !member->value.IsObject()) {
        Platform::Log(Platform::LogLevel::Error, "Invalid Board: %s holds no board saved as this path\n", path.c_str());
        return nullptr;
    }
    // The board is made only after the file has passed these checks, so an unreadable file uses up
    // no board id.
    auto board = CreateBoard("New Board", false);
    if (board)
        board->Deserialize(member->value);
    return board;
}

// [SECTION] Node creation -------------------------------------------------------------------------

void BlackboardManager::RegisterFunctionNodes() {
    VisualScripting::RegisterCoreFunctionNodes(*this);
}

void BlackboardManager::RegisterEventNode(std::shared_ptr<EventNode> prototype) {
    if (!prototype)
        return;
    // The name is copied out first because the pointer is moved from in the next statement.
    const std::string name = prototype->name;
    // A second prototype of the same name does not replace the first; entry then refers to the one
    // already registered.
    auto& entry = eventPrototypes.try_emplace(name, std::move(prototype)).first->second;
    // Prototypes stay inactive. A node made from one gets its state from PlaceEventNode.
    entry->SetActive(false);
}

// A flow pin's output is addressed as the pin's id plus one. For a node with one flow pin numbered
// 20 the output is 21, so one more id is drawn directly after the flow pins and before the data
// pins. Nothing may draw an id in between.
void BlackboardManager::GiveFlowNodeIds(BBNode& node) {
    IdManager& ids = IdManager::Instance();
    node.id = ids.AllocateNodeId();
    for (FlowPin& flow : node.flowPins)
        flow.id = ids.NewPinId(node.id);
    ids.NewPinId(node.id);  // the flow output of the last flow pin
    for (InputPin& pin : node.inputs)
        pin.id = ids.AllocatePinId(node.id);
    for (Pin& pin : node.outputs)
        pin.id = ids.AllocatePinId(node.id);
}

// Unlike GiveFlowNodeIds this draws no extra id after the flow pins. It serves event and method
// nodes.
void BlackboardManager::GiveNodeIds(BBNode& node) {
    IdManager& ids = IdManager::Instance();
    node.id = ids.AllocateNodeId();
    for (FlowPin& flow : node.flowPins)
        flow.id = ids.AllocatePinId(node.id);
    for (InputPin& pin : node.inputs)
        pin.id = ids.AllocatePinId(node.id);
    for (Pin& pin : node.outputs)
        pin.id = ids.AllocatePinId(node.id);
}

std::shared_ptr<FunctionNode> BlackboardManager::CreateFunctionNode(uint16_t boardId, const std::string& name) {
    const auto board = GetBoard(boardId);
    const auto prototype = functionPrototypes.find(name);
    if (!board || prototype == functionPrototypes.end())
        return nullptr;
    // Board and prototype are checked before this point, so a failed call draws no ids. The ids
    // must be set before placing, as the board's table finds nodes by id.
    auto node = std::make_shared<FunctionNode>(*prototype->second);
    GiveFlowNodeIds(*node);
    PlaceFunctionNode(board, node);
    return node;
}

void BlackboardManager::PlaceFunctionNode(const std::shared_ptr<Blackboard>& board,
                                          const std::shared_ptr<FunctionNode>& node) {
    // The board is set first, and the version moves last, once the node can be found in the table.
    // The other Place methods keep the same order.
    node->board = board;
    board->nodes.Place(node);
    board->Changed();
}

std::shared_ptr<EventNode> BlackboardManager::CreateEventNode(uint16_t boardId, const std::string& name) {
    const auto board = GetBoard(boardId);
    const auto prototype = eventPrototypes.find(name);
    if (!board || prototype == eventPrototypes.end())
        return nullptr;
    auto node = std::make_shared<EventNode>(*prototype->second);
    GiveNodeIds(*node);
    PlaceEventNode(board, node);
    return node;
}

std::shared_ptr<TriggerNode> BlackboardManager::CreateMethod(const std::string& name) {
    // Null tells the caller that the name is already declared. The existing prototype is left
    // alone.
    if (methodPrototypes.contains(name))
        return nullptr;
    auto prototype = std::make_shared<TriggerNode>(name);
    // Trigger nodes point into the manager's own map of method nodes, so that map has to outlive
    // them.
    prototype->methodLists = &methodNodeLists;
    prototype->nameHash = HashName(name);
    methodPrototypes.emplace(name, prototype);
    // The caller gets the same object that the map holds. Inputs added to it appear in nodes made
    // from it later, while nodes already made keep the pins they have.
    return prototype;
}

std::shared_ptr<TriggerNode> BlackboardManager::MakeTriggerNode(const std::string& name) const {
    const auto prototype = methodPrototypes.find(name);
    return prototype == methodPrototypes.end() ? nullptr : std::make_shared<TriggerNode>(*prototype->second);
}

std::shared_ptr<MethodNode> BlackboardManager::MakeMethodNode(const std::string& name) const {
    const auto prototype = methodPrototypes.find(name);
    if (prototype == methodPrototypes.end())
        return nullptr;
    auto node = std::make_shared<MethodNode>(name);
    // Outputs follow the inputs of the declared method one to one and in the same order, so a
    // method called with three inputs gives a node with three outputs.
    for (const InputPin& input : prototype->second->inputs) {
        // The pin has no value yet and does not own the one it will show. The type id is kept
        // apart in expectedTypeId, which lets TypesMatch accept a link while the value is still
        // null.
        Pin& pin = node->outputs.emplace_back(static_cast<TypeObject*>(nullptr), false);
        pin.ownsValue = false;
        pin.name = input.name;
        pin.expectedTypeId = input.typeId;
    }
    return node;
}

void BlackboardManager::PlaceTriggerNode(const std::shared_ptr<Blackboard>& board,
                                         const std::shared_ptr<TriggerNode>& node) {
    node->board = board;
    board->nodes.Place(node);
    board->Changed();
}

void BlackboardManager::PlaceMethodNode(const std::shared_ptr<Blackboard>& board,
                                        const std::shared_ptr<MethodNode>& node) {
    node->board = board;
    board->nodes.Place(node);
    // The list is keyed by method name and spans boards, so one method name can lead to nodes on
    // several boards.
    methodNodeLists[node->name].push_back(node);
    board->Changed();
}

std::shared_ptr<TriggerNode> BlackboardManager::CreateTriggerNode(uint16_t boardId, const std::string& name) {
    const auto board = GetBoard(boardId);
    auto node = board ? MakeTriggerNode(name) : nullptr;
    if (!node)
        return nullptr;
    GiveFlowNodeIds(*node);
    PlaceTriggerNode(board, node);
    return node;
}

std::shared_ptr<MethodNode> BlackboardManager::CreateMethodNode(uint16_t boardId, const std::string& name) {
    const auto board = GetBoard(boardId);
    auto node = board ? MakeMethodNode(name) : nullptr;
    if (!node)
        return nullptr;
    GiveNodeIds(*node);
    PlaceMethodNode(board, node);
    return node;
}

std::shared_ptr<BBNode> BlackboardManager::CloneNode(uint16_t boardId, int32_t nodeId) {
    const auto board = GetBoard(boardId);
    const BoardNode* found = board ? board->nodes.Find(nodeId) : nullptr;
    if (!found)
        return nullptr;
    // Kind and name are all that is carried over for the first four kinds: the clone is built from
    // the registered prototype, so links and values set on the original's pins are not copied.
    const std::string& name = found->Get()->name;
    switch (found->Kind()) {
        case NodeKind::Event: {
            auto clone = CreateEventNode(boardId, name);
            if (clone)
                clone->boardId = boardId;
            return clone;
        }
        case NodeKind::Trigger:
            return CreateTriggerNode(boardId, name);
        case NodeKind::Method:
            return CreateMethodNode(boardId, name);
        case NodeKind::Function:
            return CreateFunctionNode(boardId, name);
        case NodeKind::Variable: {
            // The clone of a variable node is a further reference to the same cell, so a change
            // through one is seen through the other. The two ids are ignored because reserve is
            // false.
            auto clone = CreateVariableReference(*found->Shared<VariableNode>(), false, 0, -1);
            if (clone)
                board->nodes.Place(clone);
            return clone;
        }
    }
    return nullptr;
}

void BlackboardManager::PlaceEventNode(const std::shared_ptr<Blackboard>& board,
                                       const std::shared_ptr<EventNode>& node) {
    node->board = board;
    node->boardId = board->boardId;
    // A node placed while the manager is running is active at once; one placed before that is
    // inactive.
    node->SetActive(running);
    board->nodes.Place(node);
    board->Changed();
}

// [SECTION] Links -----------------------------------------------------------------------------------

namespace {

LinkEnd Resolve(Blackboard& board, int32_t id) {
    // An attribute id names at most one end on the board (the IdManager hands each id out once,
    // the one after a node's flow pins too), so the walk's order does not choose.
    LinkEnd end;
    // Negative numbers stand for "no id". Without this test, -1 would match a pin that was left
    // unnumbered, such as the flow pin of a cloned variable.
    if (id >= 0)
        ForEachLinkEnd(board, [&](int32_t at, const LinkEnd& found) {
            if (at != id)
                return false;
            end = found;
            return true;
        });
    return end;
}

// Every attribute id of the board with what Resolve makes of it, where Resolve would find it first.
void IndexAttributes(Blackboard& board, std::unordered_map<int32_t, LinkEnd>& ends) {
    ForEachLinkEnd(board, [&](int32_t id, const LinkEnd& end) {
        ends.try_emplace(id, end);
        return false;
    });
}

bool TypesMatch(const Pin& output, const InputPin& input, bool byKind) {
    // This covers outputs without a value, such as those of a method node: if the declared type id
    // equals the input's, the link is accepted although the value is null. An expected id of 0
    // means that none was declared.
    if (output.expectedTypeId != 0 && output.expectedTypeId == input.typeId)
        return true;
    if (!output.value)
        return false;
    // Entity ids: an "unsigned long long" output feeds an "int" input (the run converts).
    if (output.value->typeId == CellType<unsigned long long>::id && input.typeId == CellType<int>::id)
        return true;
    // The stricter form also compares the kind. CreateLink asks for it when it checks the
    // prototype's variable behind a canvas node.
    if (byKind)
        return static_cast<uint32_t>(output.value->kind) == input.kind && output.value->typeId == input.typeId;
    return output.value->typeId == input.typeId;
}

}  // namespace

// A lookup table for one board, built once by LinkRun so that a series of CreateLink calls need
// not walk the board for each end. It holds addresses of nodes, so no node or prototype variable
// of that board may be removed while it is in use, and one added later is not found through it.
struct AttributeIndex {
    uint16_t boardId = 0;
    std::unordered_map<int32_t, LinkEnd> ends;
    std::unordered_map<std::string, VariableNode*> variables;  // the first of each name
};

void AttributeIndexDelete::operator()(AttributeIndex* index) const {
    // The struct is defined in this source file alone, so the delete has to stand here, where the
    // type is complete.
    delete index;
}

BlackboardManager::LinkRun::LinkRun(BlackboardManager& owner, uint16_t boardId) : manager(owner) {
    const auto board = manager.GetBoard(boardId);
    // An index already in place is kept and this run adds none.
    if (!board || manager.linkRunIndex)
        return;
    // The index is filled as a local and handed over at the end, so an exception while it is built
    // leaves the manager without a half-filled one.
    std::unique_ptr<AttributeIndex, AttributeIndexDelete> index(new AttributeIndex);
    index->boardId = boardId;
    IndexAttributes(*board, index->ends);
    if (const auto zero = manager.GetBlackboardData(boardId, 0).lock()) {
        for (const auto& [id, variable] : zero->variables) {
            if (variable)
                index->variables.try_emplace(variable->name, variable.get());
        }
    }
    manager.linkRunIndex = std::move(index);
}

BlackboardManager::LinkRun::~LinkRun() {
    // Once the index is gone, CreateLink goes back to walking the board.
    manager.linkRunIndex.reset();
}

bool BlackboardManager::CreateLink(uint16_t boardId, int32_t startId, int32_t endId) {
    const auto board = GetBoard(boardId);
    if (!board)
        return false;
    // An index for another board is of no use here, so the ends are then resolved by a walk.
    const AttributeIndex* index = linkRunIndex && linkRunIndex->boardId == boardId ? linkRunIndex.get() : nullptr;
    auto resolve = [&](int32_t id) {
        if (!index)
            return Resolve(*board, id);
        const auto found = index->ends.find(id);
        return found == index->ends.end() ? LinkEnd{} : found->second;
    };
    const LinkEnd start = resolve(startId);
    const LinkEnd end = resolve(endId);
    // An unknown id and a link from a node to itself are both refused before anything is changed.
    if (start.kind == LinkEnd::None || end.kind == LinkEnd::None || start.node == end.node)
        return false;
    std::vector<Link>& list = links[boardId];

    const bool startFlow = start.kind == LinkEnd::FlowIn || start.kind == LinkEnd::FlowOut;
    const bool endFlow = end.kind == LinkEnd::FlowIn || end.kind == LinkEnd::FlowOut;
    if (startFlow != endFlow)
        return false;
    if (startFlow) {
        // The two ids may come in either order, as a link can be drawn from either end. The ends
        // are sorted by kind, and two outputs or two inputs fail the next test.
        const LinkEnd* source = start.kind == LinkEnd::FlowOut ? &start : &end;
        const LinkEnd* target = start.kind == LinkEnd::FlowOut ? &end : &start;
        if (source->kind != LinkEnd::FlowOut || target->kind != LinkEnd::FlowIn)
            return false;
        FlowPin& flow = source->node->flowPins[source->flow];
        if (flow.target)
            return false;  // a flow output keeps its first target
        flow.target = target->node;
        // Flow links are listed with the output first, whichever way they were given: a call with
        // input 31 and output 21 stores 21, 31. Data links below keep the order of the call.
        const int32_t sourceId = source == &start ? startId : endId;
        const int32_t targetId = source == &start ? endId : startId;
        list.push_back({sourceId, targetId});
        board->Changed();
        return true;
    }

    const LinkEnd* out = start.kind == LinkEnd::DataOut ? &start : &end;
    const LinkEnd* in = start.kind == LinkEnd::DataOut ? &end : &start;
    if (out->kind != LinkEnd::DataOut || in->kind != LinkEnd::DataIn)
        return false;
    InputPin& input = *in->input;
    if (!TypesMatch(*out->output, input, false) || out->output->isReference != input.isReference)
        return false;
    const auto zero = GetBlackboardData(boardId, 0).lock();
    if (!zero)
        return false;
    Pin* source = out->output;
    // A canvas variable stands for the prototype instance's variable of its name, whose pin id
    // the input remembers so that each instance's run re-points it.
    if (out->variable) {
        VariableNode* variable = nullptr;
        if (index) {
            const auto found = index->variables.find(out->node->name);
            variable = found == index->variables.end() ? nullptr : found->second;
        } else {
            variable = zero->FindVariable(out->node->name);
        }
        // The canvas node passed the check above, but the input will read the prototype's
        // variable, so that one has to match as well.
        if (!variable || !TypesMatch(variable->outputs[0], input, true))
            return false;
        source = &variable->outputs[0];
    }
    // A second link into an input replaces the first.
    if (input.linkedPin) {
        // An output remembers only the input linked last. If it feeds A and then B, it points at
        // B, and replacing the link of A must leave that pointer alone.
        if (input.linkedPin->linkedPin == &input)
            input.linkedPin->linkedPin = nullptr;
        std::erase_if(list, [&](const Link& link) { return link.start == input.id || link.end == input.id; });
    }
    source->linkedPin = &input;
    source->linkedPinId = input.id;
    input.linkedPin = source;
    // For a variable this is the prototype's pin id and not that of the canvas node; BindInputs
    // compares against it.
    input.linkedPinId = source->id;
    ++InputPin::linkChanges;
    // The list keeps the ids the call was given, so a link from a canvas variable names the canvas
    // node's pin.
    list.push_back({startId, endId});
    board->Changed();
    return true;
}

// Undoes what CreateLink set on the pins. The entry stays in the list, so the caller has to erase
// it, as UnlinkNode does right after the call.
void BlackboardManager::DeleteLink(uint16_t boardId, std::size_t index) {
    const auto board = GetBoard(boardId);
    auto found = links.find(boardId);
    if (!board || found == links.end() || index >= found->second.size())
        return;
    const Link link = found->second[index];
    board->Changed();
    // Both ends are found through the board's nodes, so a link has to be deleted while its nodes
    // are still placed.
    const LinkEnd start = Resolve(*board, link.start);
    const LinkEnd end = Resolve(*board, link.end);
    if (start.kind == LinkEnd::FlowOut || end.kind == LinkEnd::FlowOut) {
        const LinkEnd& source = start.kind == LinkEnd::FlowOut ? start : end;
        FlowPin& flow = source.node->flowPins[source.flow];
        flow.target = nullptr;
        flow.linkId = 0;
        return;
    }
    // The input end is enough to undo a data link, because it holds the pointer to its source.
    const LinkEnd* in = start.kind == LinkEnd::DataIn ? &start : (end.kind == LinkEnd::DataIn ? &end : nullptr);
    if (!in)
        return;
    InputPin& input = *in->input;
    if (input.linkedPin && input.linkedPin->linkedPin == &input) {
        input.linkedPin->linkedPin = nullptr;
        input.linkedPin->linkedPinId = -1;
    }
    input.linkedPin = nullptr;
    input.linkedPinId = -1;
    ++InputPin::linkChanges;
}

// [SECTION] Node deletion and lookup ---------------------------------------------------------------

namespace {

// Compares addresses and not ids, so pins that share the id -1 are still told apart.
template <class Pins, class P>
bool Holds(const Pins& pins, const P* pin) {
    for (const auto& own : pins) {
        if (&own == pin)
            return true;
    }
    return false;
}

}  // namespace

void BlackboardManager::UnlinkNode(uint16_t boardId, BBNode& node) {
    const auto board = GetBoard(boardId);
    if (!board)
        return;
    board->Changed();
    const auto& table = IdManager::Instance().PinTable();
    // Ownership is read from the id table and not from the node's pins, because the id drawn after
    // the flow pins belongs to the node without being stored in a pin.
    auto owned = [&](int32_t id) {
        const auto found = table.find(id);
        return found != table.end() && found->second.used && found->second.owner == node.id;
    };
    std::vector<Link>& list = links[boardId];
    // The walk goes backwards because entries are erased on the way. Erasing entry 3 of five moves
    // entry 4 down to 3, and that one has already been looked at.
    for (std::size_t i = list.size(); i-- > 0;) {
        if (owned(list[i].start) || owned(list[i].end)) {
            DeleteLink(boardId, i);
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // The link list does not cover every pointer: SetCurrentData turns inputs to the pins of an
    // instance. So each other node is searched for pointers into this one, which would dangle once
    // the node is freed.
    auto clear = [&](BBNode& other) {
        if (&other == &node)
            return;
        for (InputPin& input : other.inputs) {
            if (input.linkedPin && Holds(node.outputs, input.linkedPin)) {
                input.linkedPin = nullptr;
                input.linkedPinId = -1;
                ++InputPin::linkChanges;
            }
        }
        for (Pin& output : other.outputs) {
            if (output.linkedPin && Holds(node.inputs, output.linkedPin)) {
                output.linkedPin = nullptr;
                output.linkedPinId = -1;
            }
        }
        for (FlowPin& flow : other.flowPins) {
            if (flow.target == &node) {
                flow.target = nullptr;
                flow.linkId = 0;
            }
        }
    };
    for (const auto& [nodeId, boardNode] : board->nodes)
        clear(*boardNode.Get());
    // The variables of the instances do not have to be in the board's node table, so they are
    // walked separately.
    if (const DataList* list = Instances(boardId)) {
        for (const auto& data : *list) {
            for (auto& [id, variable] : data->variables)
                clear(*variable);
        }
    }
    // The node's own ends are emptied too, since it may live on after the call: DeleteNode keeps a
    // variable that belongs to the current instance.
    for (InputPin& input : node.inputs) {
        if (input.linkedPin && input.linkedPin->linkedPin == &input) {
            input.linkedPin->linkedPin = nullptr;
            input.linkedPin->linkedPinId = -1;
        }
        input.linkedPin = nullptr;
        input.linkedPinId = -1;
    }
    ++InputPin::linkChanges;
    for (FlowPin& flow : node.flowPins) {
        flow.target = nullptr;
        flow.linkId = 0;
    }
}

void BlackboardManager::DeleteNode(int32_t nodeId) {
    const auto board = GetBoard(currentBoardId);
    if (!board)
        return;
    const uint16_t id = currentBoardId;
    board->Changed();
    const BoardNode* found = board->nodes.Find(nodeId);
    if (!found)
        return;
    BBNode& node = *found->Get();
    // Unlinking has to come before the erase, as it reads the node's pins and resolves its links
    // through the board.
    UnlinkNode(id, node);
    if (found->Kind() == NodeKind::Variable) {
        const auto current = GetBlackboardData(id, currentDataId).lock();
        // If the canvas node is the current instance's variable itself and not a reference to it,
        // it stays in the table and is merely switched off. A reference goes on to the erase
        // below.
        if (current && current->FindVariable(node.name) == &node) {
            node.active = false;
            return;
        }
    }
    board->nodes.Erase(nodeId);  // a method node's method-list entry expires with it
}

BBNode* BlackboardManager::FindNode(int32_t nodeId, uint16_t boardId) const {
    const auto board = GetBoard(boardId);
    if (!board)
        return nullptr;
    const BoardNode* found = board->nodes.Find(nodeId);
    return found ? found->Get() : nullptr;
}

std::vector<int32_t> BlackboardManager::FindVariableNodes(uint16_t boardId, const std::string& name) {
    std::vector<int32_t> outputIds;
    const auto board = GetBoard(boardId);
    if (!board)
        return outputIds;
    // The nodes are not just found but taken off the board. The result lists their output pin ids;
    // a node without outputs, or whose board is gone, is erased without adding one.
    board->nodes.EraseIf([&](const BoardNode& boardNode) {
        const VariableNode* node = boardNode.As<VariableNode>();
        if (!node || node->name != name)
            return false;
        if (node->board.lock() && !node->outputs.empty())
            outputIds.push_back(node->outputs[0].id);
        return true;
    });
    board->Changed();
    return outputIds;
}

void BlackboardManager::RemoveDataVariable(uint16_t boardId, int32_t variableNodeId) {
    const auto prototype = GetBlackboardData(boardId, 0).lock();
    if (!prototype) {
        Platform::Log(Platform::LogLevel::Error, "Blackboard Data bbid#%d bbdid#%d not found",
                      static_cast<int>(boardId), 0);
        return;
    }
    auto& variables = prototype->variables;
    // The id identifies the variable in the prototype only. The copies in other instances have ids
    // of their own, so they are matched by name further down.
    const auto found = std::find_if(variables.begin(), variables.end(),
                                    [variableNodeId](const auto& entry) { return entry.first == variableNodeId; });
    if (found == variables.end())
        return;
    // Every instance is a copy of the prototype: the variable of that name goes from each of them,
    // so that no instance keeps a variable its board no longer has.
    std::vector<std::shared_ptr<VariableNode>> removed{found->second};
    // The vector above holds a share in the variable, so it outlives this erase and its pins can
    // still be compared in UnlinkNode.
    variables.erase(found);
    if (removed.front()) {
        if (const DataList* list = Instances(boardId)) {
            for (const auto& data : *list) {
                if (data == prototype)
                    continue;
                auto& own = data->variables;
                const auto same = std::find_if(own.begin(), own.end(), [&](const auto& entry) {
                    return entry.second && entry.second->name == removed.front()->name;
                });
                if (same == own.end())
                    continue;
                removed.push_back(same->second);
                own.erase(same);
            }
        }
    }
    // A link the editor did not remove first would leave inputs reading a freed cell.
    for (const auto& variable : removed) {
        // Each removed copy is unlinked and not just the prototype's, because an input may at the
        // moment point into whichever instance is current.
        if (variable)
            UnlinkNode(boardId, *variable);
    }
    if (const auto board = GetBoard(boardId))
        board->Changed();
}

void BlackboardManager::DumpNode(const BBNode& node) {
    static vesk::logger log;
    log.Log("\nNode Name: %s with id:%i\n", node.name.c_str(), node.id);
    for (const FlowPin& pin : node.flowPins)
        log.Log("Flow Link IDS: %i\n", pin.id);
    for (const InputPin& pin : node.inputs)
        log.Log("Input Link IDS: %i\n %i\n", pin.id, pin.linkedPinId);
    for (const Pin& pin : node.outputs)
        log.Log("Output Link IDS: %i\n, %i\n", pin.id, pin.linkedPinId);
    log.Flush();
}

// [SECTION] Running -----------------------------------------------------------------------------------

bool BlackboardManager::IsBoardRunnable(uint16_t boardId) const {
    const auto board = GetBoard(boardId);
    if (!board) {
        Platform::Log(Platform::LogLevel::Error, "Board Not Found");
        return false;
    }
    // Only function nodes are looked at, and a single unlinked input among them is enough to
    // refuse the board. A board without function nodes counts as runnable.
    for (const auto& node : board->nodes.Of<FunctionNode>()) {
        for (const InputPin& pin : node->inputs) {
            if (!pin.linkedPin)
                return false;
        }
    }
    return true;
}

void BlackboardManager::RunOverInstances(uint16_t boardId, BBNode* target, bool entryIsOnPlay) {
    const DataList* found = Instances(boardId);
    if (!found)
        return;
    if (!target) {
        // Nothing runs: making each instance current in turn would end where the restore does.
        currentDataId = 0;
        if (!found->empty())
            SetCurrentData(found->front());
        return;
    }
    // The copy also shares ownership, so instances stay alive until the loop ends. One added
    // during the run waits for the next call.
    const DataList list = *found;  // a run may add or remove instances
    // The first instance is current afterwards, also when an aborted flow passes through.
    struct Restore {
        BlackboardManager& manager;
        const DataList& list;
        ~Restore() {
            if (!list.empty())
                manager.SetCurrentData(list.front());
        }
    } restore{*this, list};
    currentDataId = 0;
    // The loop starts at 1 because the first instance is the prototype, which serves as template
    // and is not run. With instances 0, 1 and 2 the flow runs for 1 and 2, and then 0 is made
    // current again.
    for (std::size_t i = 1; i < list.size(); ++i) {
        const auto& data = list[i];
        // An inactive instance is passed over, except when the entry is the OnPlay one.
        if (!data->active && !entryIsOnPlay)
            continue;
        // This must come before the run: it turns the inputs of the board's function nodes to the
        // variables of this instance.
        SetCurrentData(data);
        if (!target)
            continue;
        try {
            BBNode::RunNext(target);
        } catch (const FlowAborted&) {
            // The run started by an event ends this instance's flow and goes on with the next
            // instance; a run inside a flow (a method called by a trigger) ends that whole flow,
            // so a recursive method cannot fan out once per instance and level.
            if (BBNode::RunDepth() > 0)
                throw;
        }
    }
}

}  // namespace BK::Manager
