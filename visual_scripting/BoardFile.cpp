// The board file and the node-layout file: writing, loading with id renumbering, the layout
// rewrite. Sections: records, writing, loading, node layout.
#include <algorithm>
#include <charconv>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/GuardedFile.h"
#include "platform/Log.h"
#include "platform/Path.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/BoardArchive.h"
#include "visual_scripting/LinkEnds.h"
#include "visual_scripting/VariableIO.h"

namespace BK {

using Manager::BlackboardManager;

namespace {

// Stored ids from here on come from a damaged or foreign file, or from a long session: they are
// never claimed (asking the IdManager about one would grow its pin table up to it). The node or
// pin takes a fresh id instead, which links and the layout find through the remap tables.
constexpr int64_t MaxStoredId = 1 << 20;

// An id a file can name (the writer writes 32-bit ids, -1 for none).
bool NamesAnId(int64_t id) {
    return id >= 0 && id <= INT32_MAX;
}

// An id a load keeps as stored when it is free.
bool Claimable(int64_t id) {
    return id >= 0 && id < MaxStoredId;
}

// [SECTION] Records -------------------------------------------------------------------------------
// One record kind per entry of the file, each with its keys listed once, in file order; writing
// fills the records from the board and walks them with the write archive, loading walks them
// with the read archive and builds the board from them. A member a load does not find, or finds
// of another kind, keeps the record's default.

using VisualScripting::VariableValue;

// An element of "Flow links", "Outputs" or "Inputs": the pin's id, and for a method node's
// outputs also the pin's expected type and name (written, not read back: the method gives them).
struct PinRecord {
    int64_t id = 0;
    int64_t type = 0;
    std::string name;
};

// "Function Nodes" and "Trigger Nodes" (a missing "ID" names no id; a missing "Active" reads
// inactive).
struct NodeRecord {
    std::string name;
    int64_t id = -1;
    bool active = false;
    std::vector<PinRecord> flowPins;
    std::vector<PinRecord> outputs;
    std::vector<PinRecord> inputs;
};

// "Event Nodes": an entry without "Active" (hand-written, or from an older file) is active.
struct EventNodeRecord : NodeRecord {
    EventNodeRecord() { active = true; }
};

// "Method Nodes": a node whose outputs carry their type and name.
struct MethodNodeRecord : NodeRecord {};

// "Variable Nodes": a variable's canvas node.
struct VariableRecord {
    std::string name;
    int64_t id = -1;
    bool active = false;
    std::string type;
    VariableValue value;
    int64_t outputLink = -1;
};

// "Board VarMap": a variable of the board's prototype instance.
struct DataVariableRecord {
    std::string name;
    std::string type;
    VariableValue value;
};

// "MethodInput": an input of a method, by its plain name (without the " (type)" of its pin).
struct MethodInputRecord {
    int64_t type = 0;
    std::string name;
};

// "Method Prototype": a declared method; `listed` when the entry has its "MethodInput" array.
struct MethodRecord {
    std::string name;
    std::vector<MethodInputRecord> inputs;
    bool listed = false;
};

// "Links".
struct LinkRecord {
    int64_t start = -1;
    int64_t end = -1;
};

// The board object.
struct BoardRecord {
    std::string name;
    std::string path;
    std::vector<VariableRecord> variables;
    std::vector<EventNodeRecord> events;
    std::vector<NodeRecord> functions;
    std::vector<MethodRecord> methods;
    std::vector<MethodNodeRecord> methodNodes;
    std::vector<NodeRecord> triggers;
    std::vector<DataVariableRecord> data;
    std::vector<LinkRecord> links;
};

std::string IndexedKey(const char* prefix, std::size_t index) {
    return prefix + std::to_string(index);
}

// Element i of a pin list holds prefix + i; a read element without the key for the next index
// is skipped and does not advance it.
template <class Archive>
void PersistPins(Archive& archive, const char* key, const char* prefix, std::vector<PinRecord>& pins,
                 bool typed = false) {
    archive.Array(key, pins, [&](auto& element, std::size_t i, PinRecord& pin) {
        const bool listed = element.Direct(IndexedKey(prefix, i).c_str(), pin.id);
        if (typed) {
            element.Direct(IndexedKey("Type ", i).c_str(), pin.type);
            element.Direct(IndexedKey("Output Name", i).c_str(), pin.name);
        }
        return listed;
    });
}

template <class Archive>
void PersistNode(Archive& archive, NodeRecord& node, bool typedOutputs) {
    archive.Direct("Name", node.name);
    archive.Direct("ID", node.id);
    archive.Direct("Active", node.active);
    PersistPins(archive, "Flow links", "Flow Link ", node.flowPins);
    PersistPins(archive, "Outputs", "Output Link ", node.outputs, typedOutputs);
    PersistPins(archive, "Inputs", "Input Link ", node.inputs);
}

template <class Archive>
void Persist(Archive& archive, NodeRecord& node) {
    PersistNode(archive, node, false);
}

template <class Archive>
void Persist(Archive& archive, EventNodeRecord& node) {
    PersistNode(archive, node, false);
}

template <class Archive>
void Persist(Archive& archive, MethodNodeRecord& node) {
    PersistNode(archive, node, true);
}

template <class Archive>
void Persist(Archive& archive, VariableRecord& variable) {
    archive.Direct("Name", variable.name);
    archive.Direct("ID", variable.id);
    archive.Direct("Active", variable.active);
    archive.Direct("type", variable.type);
    VisualScripting::PersistVariable(archive, "var", variable.value);
    archive.Direct("Output Link", variable.outputLink);
}

template <class Archive>
void Persist(Archive& archive, DataVariableRecord& variable) {
    archive.Direct("Name", variable.name);
    archive.Direct("Type", variable.type);
    VisualScripting::PersistVariable(archive, "var", variable.value);
}

template <class Archive>
void Persist(Archive& archive, MethodInputRecord& input) {
    archive.Direct("MethodInputType", input.type);
    archive.Direct("MethodInputName", input.name);
}

// Every element of an array of records.
template <class Archive, class Record>
bool PersistRecords(Archive& archive, const char* key, std::vector<Record>& records) {
    return archive.Array(key, records, [](auto& element, std::size_t, Record& record) {
        Persist(element, record);
        return true;
    });
}

template <class Archive>
void Persist(Archive& archive, MethodRecord& method) {
    archive.Direct("Method Name", method.name);
    method.listed = PersistRecords(archive, "MethodInput", method.inputs);
}

template <class Archive>
void Persist(Archive& archive, LinkRecord& link) {
    archive.Direct("Start Link", link.start);
    archive.Direct("End Link", link.end);
}

template <class Archive>
void Persist(Archive& archive, BoardRecord& board) {
    archive.Direct("name", board.name);
    archive.Direct("path", board.path);
    PersistRecords(archive, "Variable Nodes", board.variables);
    PersistRecords(archive, "Event Nodes", board.events);
    PersistRecords(archive, "Function Nodes", board.functions);
    PersistRecords(archive, "Method Prototype", board.methods);
    PersistRecords(archive, "Method Nodes", board.methodNodes);
    PersistRecords(archive, "Trigger Nodes", board.triggers);
    PersistRecords(archive, "Board VarMap", board.data);
    PersistRecords(archive, "Links", board.links);
}

// [SECTION] Writing -------------------------------------------------------------------------------

std::string TypeNameOfValue(const VariableNode& variable) {
    return variable.value ? VisualScripting::TypeNameOf(*variable.value) : std::string();
}

template <class Pins>
std::vector<PinRecord> PinRecordsOf(const Pins& pins) {
    std::vector<PinRecord> records(pins.size());
    for (std::size_t i = 0; i < pins.size(); ++i)
        records[i].id = pins[i].id;
    return records;
}

template <class Record = NodeRecord>
Record NodeRecordOf(const BBNode& node) {
    Record record;
    record.name = node.name;
    record.id = node.id;
    record.active = node.active;
    record.flowPins = PinRecordsOf(node.flowPins);
    record.outputs = PinRecordsOf(node.outputs);
    record.inputs = PinRecordsOf(node.inputs);
    return record;
}

MethodNodeRecord MethodNodeRecordOf(const MethodNode& node) {
    MethodNodeRecord record = NodeRecordOf<MethodNodeRecord>(node);
    for (std::size_t i = 0; i < node.outputs.size(); ++i) {
        record.outputs[i].type = static_cast<int>(node.outputs[i].expectedTypeId);
        record.outputs[i].name = node.outputs[i].name;
    }
    return record;
}

VariableRecord VariableRecordOf(const VariableNode& variable) {
    VariableRecord record;
    record.name = variable.name;
    record.id = variable.id;
    record.active = variable.active;
    record.type = TypeNameOfValue(variable);
    record.value.cell = variable.value;
    record.outputLink = variable.outputs[0].id;
    return record;
}

DataVariableRecord DataVariableRecordOf(const VariableNode& variable) {
    DataVariableRecord record;
    record.name = variable.name;
    record.type = TypeNameOfValue(variable);
    record.value.cell = variable.value;
    return record;
}

MethodRecord MethodRecordOf(const std::string& name, const TriggerNode& prototype) {
    MethodRecord record;
    record.name = name;
    for (const InputPin& input : prototype.inputs) {
        MethodInputRecord& stored = record.inputs.emplace_back();
        stored.type = static_cast<int>(input.typeId);
        stored.name = input.name.substr(0, input.name.rfind(" ("));
    }
    return record;
}

LinkRecord LinkRecordOf(const Manager::Link& link) {
    LinkRecord record;
    record.start = link.start;
    record.end = link.end;
    return record;
}

// One record per node of kind T, in the node table's order (largest node id first), so that a
// board saved, loaded and saved again gives the same file.
template <class T, class Record, class Make>
void AddRecords(std::vector<Record>& records, const Blackboard& board, Make&& make) {
    for (const auto& node : board.nodes.Of<T>())
        records.push_back(make(*node));
}

// Leaves out what a load passes over as an older file's stand-in for the variable every board
// has of itself (an inactive first entry of "EntityID" whose pin no link names), so that a board
// saved, loaded and saved again writes the same file.
void LeaveOutStandInVariables(BoardRecord& record) {
    std::unordered_set<int64_t> linked;
    for (const LinkRecord& link : record.links)
        linked.insert({link.start, link.end});
    std::unordered_set<std::string> placed;
    std::erase_if(record.variables, [&](const VariableRecord& variable) {
        if (placed.contains(variable.name))
            return false;
        if (variable.name == "EntityID" && !variable.active && !linked.contains(variable.outputLink))
            return true;
        placed.insert(variable.name);
        return false;
    });
}

// The board's records: its nodes kind by kind in the table's order, every method the manager
// declares, the variables of its prototype instance and its links.
BoardRecord BoardRecordOf(const Blackboard& board, BlackboardManager* manager) {
    BoardRecord record;
    record.name = board.name;
    record.path = board.path;
    AddRecords<VariableNode>(record.variables, board, VariableRecordOf);
    AddRecords<EventNode>(record.events, board, NodeRecordOf<EventNodeRecord>);
    AddRecords<FunctionNode>(record.functions, board, NodeRecordOf<>);
    if (manager) {
        for (const auto& [methodName, prototype] : manager->MethodPrototypes())
            record.methods.push_back(MethodRecordOf(methodName, *prototype));
    }
    AddRecords<MethodNode>(record.methodNodes, board, MethodNodeRecordOf);
    AddRecords<TriggerNode>(record.triggers, board, NodeRecordOf<>);
    if (const auto zero = manager ? manager->GetBlackboardData(board.boardId, 0).lock() : nullptr) {
        for (const auto& [id, variable] : zero->variables)  // in the instance's order
            record.data.push_back(DataVariableRecordOf(*variable));
    }
    if (manager) {
        for (const Manager::Link& link : manager->Links(board.boardId))
            record.links.push_back(LinkRecordOf(link));
    }
    LeaveOutStandInVariables(record);
    return record;
}

}  // namespace

void Blackboard::Serialize() {
    SaveNodeLayout();
    BoardRecord record = BoardRecordOf(*this, BlackboardManager::Current());
    VisualScripting::BoardWriteArchive archive;
    Persist(archive, record);
}

// [SECTION] Loading -------------------------------------------------------------------------------

namespace {

// Builds a board of the manager from its records. Ids: a stored id is kept when free, else the
// node or pin takes a fresh one recorded in the IdManager's remap tables. A stored id met a
// second time in the file (a node id used twice, or a pin id shared by two pins, even of one
// node) is reported and renumbered without a remap: the layout's section stays with the first
// node, and a link naming the id tries each pin that stored it.
class BoardLoader {
public:
    BoardLoader(BlackboardManager& manager, std::shared_ptr<Blackboard> board)
        : manager(manager), self(std::move(board)), board(*self) {}

    void Load(const BoardRecord& record);

private:
    // Node and pin ids.
    int32_t RestoreNodeId(int64_t stored);
    template <class Pins>
    void RestoreDataPins(Pins& pins, const std::vector<PinRecord>& stored, int32_t owner, int64_t storedNode);
    void RestoreFlowPins(BBNode& node, const std::vector<PinRecord>& stored, bool flowOutput, int64_t storedNode);
    void RestoreIds(BBNode& node, const NodeRecord& record, bool flowOutput);
    // A fresh pin id for a pin stored as `stored`: remapped, or noted as a repeat.
    void Renumbered(int64_t stored, int32_t fresh, bool repeated, int64_t storedNode);

    // The variable makers take the stored ids they may claim; -1 for the others, which are
    // settled afterwards.
    struct VariableIds {
        int32_t node = -1;
        int32_t pin = -1;
        bool nodeRepeated = false;
        bool pinRepeated = false;
    };
    VariableIds VariableIdsOf(const VariableRecord& record);
    void SettleVariableIds(VariableNode& node, const VariableRecord& record, const VariableIds& given);

    std::shared_ptr<VariableNode> NamedVariable(const std::string& name) const;
    std::shared_ptr<VariableNode> InstanceVariable(const std::string& name) const;
    void PlaceVariable(const VariableRecord& record);
    void PlaceEvent(const NodeRecord& record);
    void PlaceFunction(const NodeRecord& record);
    void DeclareMethod(const MethodRecord& record);
    void PlaceMethodNode(const NodeRecord& record);
    void PlaceTrigger(const NodeRecord& record);
    void AddDataVariable(const DataVariableRecord& record);
    void AddLink(const LinkRecord& record);
    void UnknownKind(const NodeRecord& record) const;

    // Links ------------------------------------------------------------------------------------
    // A link names stored ids, each standing for every pin this load gave it; the link joins the
    // first pair, start pins outer, that CreateLink takes. With many pins on one stored id, trying
    // pair after pair would be quadratic, so the pairs that cannot link are passed over: a pair
    // on one node, an end naming nothing, a flow output that has its target (targets are never
    // cleared while links are added), and a pair of shapes CreateLink once refused, since its
    // answer depends on the shapes alone otherwise.

    // An attribute id as CreateLink finds it (ForEachLinkEnd, the first end of an id kept), with
    // the shape of what its checks read.
    struct Attribute {
        BBNode* node = nullptr;
        FlowPin* flowOutput = nullptr;  // the flow pin whose target a link through it sets
        int shape = 0;
    };
    // The pins of one stored id in the order a link tries them: the remapped or kept one, then
    // the repeats; grouped by shape, each group skipping its members known to fail.
    struct Group {
        int shape = 0;
        std::vector<std::size_t> members;  // positions in `ids`, increasing
        std::vector<std::size_t> next;     // union-find over members: the next one that may link
    };
    struct Candidates {
        std::vector<int32_t> ids;
        std::vector<const Attribute*> ends;  // null where the id names nothing on the board
        std::vector<Group> groups;
    };
    void IndexAttributes();
    int ShapeOf(int kind, const BBNode& node, const Pin* output, const InputPin* input, bool variable);
    Candidates& CandidatesOf(int64_t stored);
    std::size_t NextLive(const Candidates& candidates, Group& group, std::size_t from);
    std::size_t NextLiveOffNode(const Candidates& candidates, Group& group, const BBNode* node);
    bool Refused(int start, int end) const;

    BlackboardManager& manager;
    std::shared_ptr<Blackboard> self;
    Blackboard& board;
    IdManager& ids = IdManager::Instance();
    std::shared_ptr<BlackBoardNS::BlackBoardData> zero;
    std::unordered_set<int64_t> nodeIdsSeen;                            // stored node ids of this file so far
    std::unordered_set<int64_t> pinIdsSeen;                             // stored pin ids of this file so far
    std::unordered_map<int32_t, std::vector<int32_t>> repeatedPins;     // stored id -> the later pins' ids
    std::unordered_map<int32_t, Attribute> attributes;                  // while the links are added
    std::unordered_map<std::string, const VariableNode*> runVariables;  // as the link run finds them
    std::map<std::vector<int64_t>, int> shapes;
    std::unordered_map<int32_t, Candidates> candidates;  // by stored id
    std::unordered_set<uint64_t> refusedShapes;          // start shape << 32 | end shape
    std::unordered_set<int64_t> linkedIds;               // every id the links name
    // By name, so that a board of many variables loads in linear time: the last canvas node of
    // each name, and the prototype instance's variable of each name.
    std::unordered_map<std::string, std::shared_ptr<VariableNode>> canvasByName;
    std::unordered_map<std::string, VariableNode*> instanceByName;
};

int32_t BoardLoader::RestoreNodeId(int64_t stored) {
    if (NamesAnId(stored) && !nodeIdsSeen.insert(stored).second) {
        const int32_t fresh = ids.AllocateNodeId();
        Platform::Log(Platform::LogLevel::Warning,
                      "Board \"%s\": node id %lld is stored more than once; the later node gets id %d.\n",
                      board.name.c_str(), static_cast<long long>(stored), fresh);
        return fresh;
    }
    if (Claimable(stored) && ids.ReserveNodeId(static_cast<int32_t>(stored)))
        return static_cast<int32_t>(stored);
    const int32_t fresh = ids.AllocateNodeId();
    if (NamesAnId(stored))
        ids.AddNodeRemap(static_cast<int32_t>(stored), fresh);
    return fresh;
}

void BoardLoader::Renumbered(int64_t stored, int32_t fresh, bool repeated, int64_t storedNode) {
    if (!NamesAnId(stored))
        return;
    if (!repeated) {
        ids.AddPinRemap(static_cast<int32_t>(stored), fresh);
        return;
    }
    repeatedPins[static_cast<int32_t>(stored)].push_back(fresh);
    Platform::Log(Platform::LogLevel::Warning,
                  "Board \"%s\": pin id %lld is stored more than once (again by node %lld); that pin gets id %d.\n",
                  board.name.c_str(), static_cast<long long>(stored), static_cast<long long>(storedNode), fresh);
}

// Data pins, one by one: the stored id when this file has not named it yet and it is free.
template <class Pins>
void BoardLoader::RestoreDataPins(Pins& pins, const std::vector<PinRecord>& stored, int32_t owner, int64_t storedNode) {
    for (std::size_t i = 0; i < pins.size(); ++i) {
        const int64_t id = i < stored.size() ? stored[i].id : -1;
        const bool repeated = NamesAnId(id) && !pinIdsSeen.insert(id).second;
        if (!repeated && Claimable(id) && !ids.GetPinIdState(static_cast<int32_t>(id)).used) {
            pins[i].id = static_cast<int32_t>(id);
            ids.ClaimPinId(pins[i].id, owner);
            continue;
        }
        pins[i].id = ids.AllocatePinId(owner);
        Renumbered(id, pins[i].id, repeated, storedNode);
    }
}

// Flow pins (and, with `flowOutput`, the id after the last one) as one consecutive block: kept as
// stored when every id of the block is free and they follow each other, else a new block at the
// end of the pin table with every stored id remapped.
void BoardLoader::RestoreFlowPins(BBNode& node, const std::vector<PinRecord>& stored, bool flowOutput,
                                  int64_t storedNode) {
    const std::size_t count = node.flowPins.size();
    std::vector<int64_t> block;
    for (std::size_t i = 0; i < std::min(count, stored.size()); ++i)
        block.push_back(stored[i].id);
    const std::size_t pins = block.size();
    if (flowOutput && !block.empty())
        block.push_back(NamesAnId(block.back()) ? block.back() + 1 : -1);
    std::vector<bool> repeated(block.size());
    for (std::size_t i = 0; i < block.size(); ++i)
        repeated[i] = NamesAnId(block[i]) && !pinIdsSeen.insert(block[i]).second;
    bool keep = pins == count && count > 0;
    for (std::size_t i = 0; keep && i < block.size(); ++i) {
        keep = !repeated[i] && Claimable(block[i]) && (i == 0 || block[i] == block[i - 1] + 1) &&
               !ids.GetPinIdState(static_cast<int32_t>(block[i])).used;
    }
    if (keep) {
        for (std::size_t i = 0; i < count; ++i) {
            node.flowPins[i].id = static_cast<int32_t>(block[i]);
            ids.ClaimPinId(node.flowPins[i].id, node.id);
        }
        if (flowOutput)
            ids.ClaimPinId(node.flowPins.back().id + 1, node.id);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        node.flowPins[i].id = ids.NewPinId(node.id);
        if (i < pins)
            Renumbered(block[i], node.flowPins[i].id, repeated[i], storedNode);
    }
    if (flowOutput) {
        const int32_t fresh = ids.NewPinId(node.id);
        if (block.size() > pins)
            Renumbered(block.back(), fresh, repeated.back(), storedNode);
    }
}

// The node's id, active flag and pin ids from its record (a method node has no inputs and a
// trigger node no outputs to restore); `flowOutput`: the node also owns the id after its last
// flow pin.
void BoardLoader::RestoreIds(BBNode& node, const NodeRecord& record, bool flowOutput) {
    node.id = RestoreNodeId(record.id);
    node.active = record.active;
    RestoreFlowPins(node, record.flowPins, flowOutput, record.id);
    RestoreDataPins(node.outputs, record.outputs, node.id, record.id);
    RestoreDataPins(node.inputs, record.inputs, node.id, record.id);
}

BoardLoader::VariableIds BoardLoader::VariableIdsOf(const VariableRecord& record) {
    VariableIds given;
    if (NamesAnId(record.id)) {
        given.nodeRepeated = !nodeIdsSeen.insert(record.id).second;
        if (!given.nodeRepeated && Claimable(record.id))
            given.node = static_cast<int32_t>(record.id);
    }
    if (NamesAnId(record.outputLink)) {
        given.pinRepeated = !pinIdsSeen.insert(record.outputLink).second;
        if (!given.pinRepeated && Claimable(record.outputLink))
            given.pin = static_cast<int32_t>(record.outputLink);
    }
    return given;
}

// The ids the makers were not given: the node's fresh id remapped or reported; a fresh output
// pin (a canvas variable can always be linked, also when the file gave it no pin id).
void BoardLoader::SettleVariableIds(VariableNode& node, const VariableRecord& record, const VariableIds& given) {
    if (given.node < 0 && NamesAnId(record.id)) {
        if (given.nodeRepeated) {
            Platform::Log(Platform::LogLevel::Warning,
                          "Board \"%s\": node id %lld is stored more than once; the later node gets id %d.\n",
                          board.name.c_str(), static_cast<long long>(record.id), node.id);
        } else {
            ids.AddNodeRemap(static_cast<int32_t>(record.id), node.id);
        }
    }
    Pin& pin = node.outputs[0];
    if (given.pin < 0) {
        pin.id = ids.AllocatePinId(node.id);
        Renumbered(record.outputLink, pin.id, given.pinRepeated, record.id);
    }
}

void BoardLoader::Load(const BoardRecord& record) {
    board.name = record.name;
    board.path = record.path;
    ids.ClearPinRemap();
    // The layout rewrite is about this load's renumbering only.
    ids.ClearNodeRemap();
    zero = manager.GetBlackboardData(board.boardId, 0).lock();
    for (const auto& variable : board.nodes.Of<VariableNode>())
        canvasByName[variable->name] = variable;
    if (zero) {
        for (const auto& [nodeId, variable] : zero->variables) {
            if (variable)
                instanceByName.try_emplace(variable->name, variable.get());
        }
    }
    for (const LinkRecord& link : record.links)
        linkedIds.insert({link.start, link.end});
    if (zero) {
        for (const VariableRecord& variable : record.variables)
            PlaceVariable(variable);
    }
    for (const NodeRecord& node : record.events)
        PlaceEvent(node);
    for (const NodeRecord& node : record.functions)
        PlaceFunction(node);
    for (const MethodRecord& method : record.methods)
        DeclareMethod(method);
    for (const NodeRecord& node : record.methodNodes)
        PlaceMethodNode(node);
    for (const NodeRecord& node : record.triggers)
        PlaceTrigger(node);
    if (zero) {
        for (const DataVariableRecord& variable : record.data)
            AddDataVariable(variable);
    }
    {
        const BlackboardManager::LinkRun run(manager, board.boardId);
        if (!record.links.empty())
            IndexAttributes();
        for (const LinkRecord& link : record.links)
            AddLink(link);
    }
    if (!ids.GetNodeRemap().empty())
        board.RemapNodeLayout();
}

void BoardLoader::UnknownKind(const NodeRecord& record) const {
    Platform::Log(Platform::LogLevel::Warning, "Board \"%s\": no node kind is named \"%s\"; node %lld is skipped.\n",
                  board.name.c_str(), record.name.c_str(), static_cast<long long>(record.id));
}

// The variable node of the board with that name placed last, or null.
std::shared_ptr<VariableNode> BoardLoader::NamedVariable(const std::string& name) const {
    const auto found = canvasByName.find(name);
    return found == canvasByName.end() ? nullptr : found->second;
}

// The prototype instance's variable of that name, or null.
std::shared_ptr<VariableNode> BoardLoader::InstanceVariable(const std::string& name) const {
    for (const auto& [nodeId, variable] : zero->variables) {
        if (variable && variable->name == name)
            return variable;
    }
    return nullptr;
}

// The first entry of a name is the variable's own node; further ones show the same value.
void BoardLoader::PlaceVariable(const VariableRecord& record) {
    std::shared_ptr<VariableNode> source = NamedVariable(record.name);
    if (!source) {
        // A variable the board has of itself ("EntityID") lives in its prototype instance only.
        // Boards saved before listed it as an inactive canvas node: such an entry stands for
        // nothing unless a link names its pin.
        source = InstanceVariable(record.name);
        if (source && !record.active && !linkedIds.contains(record.outputLink))
            return;
    }
    if (!source && !VisualScripting::WithValueType(record.type, [](auto*) {}))
        return;
    const VariableIds given = VariableIdsOf(record);
    std::shared_ptr<VariableNode> node;
    if (source) {
        node = manager.CreateVariableReference(source, true, given.node, given.pin);
    } else {
        VisualScripting::WithValueType(record.type, [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            node =
                manager.CreateVariable<T>(T{}, board.boardId, record.name, given.node, given.pin, true, record.active);
            if (record.value.stored)
                VisualScripting::ReadVariableValue(*node->value, record.type, *record.value.stored);
        });
    }
    if (!node)
        return;
    node->active = record.active;
    SettleVariableIds(*node, record, given);
    if (board.nodes.TryPlace(node))
        canvasByName[node->name] = node;
}

void BoardLoader::PlaceEvent(const NodeRecord& record) {
    const auto prototype = manager.EventPrototypes().find(record.name);
    if (prototype == manager.EventPrototypes().end()) {
        UnknownKind(record);
        return;
    }
    auto node = std::make_shared<EventNode>(*prototype->second);
    RestoreIds(*node, record, false);
    manager.PlaceEventNode(self, node);
    if (record.name == "OnPlay")
        node->SetActive(true);
}

void BoardLoader::PlaceFunction(const NodeRecord& record) {
    const auto prototype = manager.FunctionPrototypes().find(record.name);
    if (prototype == manager.FunctionPrototypes().end()) {
        UnknownKind(record);
        return;
    }
    auto node = std::make_shared<FunctionNode>(*prototype->second);
    RestoreIds(*node, record, true);
    manager.PlaceFunctionNode(self, node);
}

void BoardLoader::DeclareMethod(const MethodRecord& record) {
    const auto method = manager.CreateMethod(record.name);
    if (!method || !record.listed)
        return;  // a declared method keeps its inputs
    TypeNameRegistry& registry = TypeNameRegistry::Instance();
    for (const MethodInputRecord& input : record.inputs) {
        const auto type = static_cast<TypeId>(static_cast<uint32_t>(input.type));
        VisualScripting::WithValueType(registry.Find(type) ? registry[type] : std::string(), [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            if (CellType<T>::id == type)
                manager.AddMethodInput<T>(*method, input.name);
        });
    }
}

// Method and trigger nodes declare their method (without inputs) when the file did not.
void BoardLoader::PlaceMethodNode(const NodeRecord& record) {
    manager.CreateMethod(record.name);
    auto node = manager.MakeMethodNode(record.name);
    if (!node)
        return;
    RestoreIds(*node, record, false);
    manager.PlaceMethodNode(self, node);
}

void BoardLoader::PlaceTrigger(const NodeRecord& record) {
    manager.CreateMethod(record.name);
    auto node = manager.MakeTriggerNode(record.name);
    if (!node)
        return;
    RestoreIds(*node, record, true);
    manager.PlaceTriggerNode(self, node);
}

// A variable the prototype instance lacks is made as the editor makes it: a copy of the canvas
// variable of that name, else a new one of the stored type.
void BoardLoader::AddDataVariable(const DataVariableRecord& record) {
    const auto known = instanceByName.find(record.name);
    VariableNode* variable = known == instanceByName.end() ? nullptr : known->second;
    if (!variable) {
        std::shared_ptr<VariableNode> made;
        if (const auto shown = NamedVariable(record.name)) {
            made = manager.CloneVariableNode(shown);
            made->board = self;
            made->active = false;
        } else {
            VisualScripting::WithValueType(record.type, [&](auto* tag) {
                using T = std::remove_pointer_t<decltype(tag)>;
                made = manager.CreateVariable<T>(T{}, board.boardId, record.name, 0, -1, false, false);
            });
        }
        if (!made)
            return;
        variable = made.get();
        instanceByName.emplace(record.name, variable);
        zero->variables.emplace_back(made->id, std::move(made));  // the name is new to the instance
    }
    if (variable && record.value.stored)
        VisualScripting::ReadVariableValue(*variable->value, record.type, *record.value.stored);
}

// The fields CreateLink's checks read: the kind, the output's declared and cell types and
// reference flag, for a canvas variable those of the instance's variable of its name (the first
// of the name, as the link run finds it), and the input's descriptor.
int BoardLoader::ShapeOf(int kind, const BBNode& node, const Pin* output, const InputPin* input, bool variable) {
    std::vector<int64_t> key{kind};
    const auto addOutput = [&](const Pin& pin) {
        key.insert(key.end(), {pin.expectedTypeId, pin.value != nullptr, pin.isReference});
        if (pin.value)
            key.insert(key.end(), {pin.value->typeId, pin.value->kind});
    };
    if (output) {
        addOutput(*output);
        key.push_back(variable);
        if (variable) {
            const auto found = runVariables.find(node.name);
            const VariableNode* instance = found == runVariables.end() ? nullptr : found->second;
            key.push_back(instance && !instance->outputs.empty());
            if (instance && !instance->outputs.empty())
                addOutput(instance->outputs[0]);
        }
    }
    if (input)
        key.insert(key.end(), {input->typeId, input->kind, input->isReference});
    return shapes.try_emplace(std::move(key), static_cast<int>(shapes.size())).first->second;
}

void BoardLoader::IndexAttributes() {
    if (zero) {
        for (const auto& [id, variable] : zero->variables) {
            if (variable)
                runVariables.try_emplace(variable->name, variable.get());
        }
    }
    // A flow end has no pin: its kind alone is its shape.
    ForEachLinkEnd(board, [&](int32_t id, const LinkEnd& end) {
        if (!attributes.contains(id)) {
            FlowPin* const flowOutput = end.kind == LinkEnd::FlowOut ? &end.node->flowPins[end.flow] : nullptr;
            attributes.emplace(
                id, Attribute{end.node, flowOutput, ShapeOf(end.kind, *end.node, end.output, end.input, end.variable)});
        }
        return false;
    });
}

BoardLoader::Candidates& BoardLoader::CandidatesOf(int64_t stored) {
    const auto id = static_cast<int32_t>(stored);
    const auto [found, added] = candidates.try_emplace(id);
    Candidates& pins = found->second;
    if (!added)
        return pins;
    pins.ids.push_back(ids.FindPinRemap(id).value_or(id));
    if (const auto repeats = repeatedPins.find(id); repeats != repeatedPins.end())
        pins.ids.insert(pins.ids.end(), repeats->second.begin(), repeats->second.end());
    std::unordered_map<int, std::size_t> groupOf;
    for (std::size_t i = 0; i < pins.ids.size(); ++i) {
        const auto end = attributes.find(pins.ids[i]);
        pins.ends.push_back(end == attributes.end() ? nullptr : &end->second);
        if (!pins.ends.back())
            continue;
        const int shape = pins.ends.back()->shape;
        const auto [group, fresh] = groupOf.try_emplace(shape, pins.groups.size());
        if (fresh)
            pins.groups.push_back({shape, {}, {}});
        pins.groups[group->second].members.push_back(i);
    }
    for (Group& group : pins.groups) {
        group.next.resize(group.members.size() + 1);
        for (std::size_t k = 0; k < group.next.size(); ++k)
            group.next[k] = k;
    }
    return pins;
}

// The group's first member from `from` on whose flow output has no target yet; members found
// linked are passed over from then on.
std::size_t BoardLoader::NextLive(const Candidates& pins, Group& group, std::size_t from) {
    std::size_t at = from;
    for (;;) {
        while (group.next[at] != at)
            at = group.next[at];
        if (at == group.members.size())
            break;
        const FlowPin* flow = pins.ends[group.members[at]]->flowOutput;
        if (!flow || !flow->target)
            break;
        group.next[at] = at + 1;
    }
    for (std::size_t k = from; group.next[k] != k;) {
        const std::size_t up = group.next[k];
        group.next[k] = at;
        k = up;
    }
    return at;
}

std::size_t BoardLoader::NextLiveOffNode(const Candidates& pins, Group& group, const BBNode* node) {
    std::size_t at = NextLive(pins, group, 0);
    while (at < group.members.size() && pins.ends[group.members[at]]->node == node)
        at = NextLive(pins, group, at + 1);
    return at;
}

bool BoardLoader::Refused(int start, int end) const {
    return refusedShapes.contains(static_cast<uint64_t>(start) << 32 | static_cast<uint32_t>(end));
}

// Ids of other boards do not resolve; an id two pins stored links the one whose kind fits.
void BoardLoader::AddLink(const LinkRecord& record) {
    if (!NamesAnId(record.start) || !NamesAnId(record.end))
        return;
    Candidates& starts = CandidatesOf(record.start);
    Candidates& ends = CandidatesOf(record.end);
    constexpr std::size_t None = SIZE_MAX;
    for (;;) {
        // The first start that may link, and its first end that may: each start group's first
        // live member with a live end off its node in a group not refused to it.
        std::size_t start = None, end = None;
        for (Group& from : starts.groups) {
            for (std::size_t at = NextLive(starts, from, 0); at < from.members.size();
                 at = NextLive(starts, from, at + 1)) {
                const std::size_t position = from.members[at];
                if (position >= start)
                    break;
                const BBNode* node = starts.ends[position]->node;
                bool open = false;
                std::size_t first = None;
                for (Group& to : ends.groups) {
                    if (Refused(from.shape, to.shape))
                        continue;
                    open = true;
                    if (const std::size_t k = NextLiveOffNode(ends, to, node); k < to.members.size())
                        first = std::min(first, to.members[k]);
                }
                if (!open)
                    break;  // no end can take a start of this shape
                if (first != None) {
                    start = position;
                    end = first;
                    break;
                }
            }
        }
        if (start == None)
            return;
        if (manager.CreateLink(board.boardId, starts.ids[start], ends.ids[end]))
            return;
        refusedShapes.insert(static_cast<uint64_t>(starts.ends[start]->shape) << 32 |
                             static_cast<uint32_t>(ends.ends[end]->shape));
    }
}

}  // namespace

void Blackboard::Deserialize(const rapidjson::Value& value) {
    auto* manager = BlackboardManager::Current();
    if (!value.IsObject() || !manager)
        return;
    const auto self = manager->GetBoard(boardId);
    if (self.get() != this)
        return;          // only boards of the manager are loaded
    BoardRecord record;  // the name and path are kept where the file has none
    record.name = name;
    record.path = path;
    VisualScripting::BoardReadArchive archive(value);
    Persist(archive, record);
    BoardLoader(*manager, self).Load(record);
}

// [SECTION] Node layout ---------------------------------------------------------------------------

std::string Blackboard::LayoutPath() const {
    if (!Platform::IsSafeFileName(name))
        return {};
    return "Resources/Imnodes/imnodes-savefile" + name + ".txt";
}

namespace {

// A layout holds two short lines per node: a larger file, or one with longer lines, is none the
// editor wrote, and is left alone.
constexpr std::size_t MaxLayoutBytes = std::size_t{16} << 20;
constexpr std::size_t MaxLayoutLineBytes = 4096;

// The node id of a section line "[node.<id>]" as the layout names it (decimal, no sign or zeros
// in front), or nothing.
std::optional<int32_t> NodeSection(std::string_view line) {
    constexpr std::string_view prefix = "[node.";
    if (line.size() < prefix.size() + 2 || !line.starts_with(prefix) || line.back() != ']')
        return std::nullopt;
    const std::string_view digits = line.substr(prefix.size(), line.size() - prefix.size() - 1);
    int32_t id = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), id);
    if (error != std::errc() || end != digits.data() + digits.size() || std::to_string(id) != digits)
        return std::nullopt;
    return id;
}

}  // namespace

void Blackboard::SaveNodeLayout() const {
    const std::string layout = LayoutPath();
    if (layout.empty() || !layoutSource)
        return;
    std::string error;
    if (!Platform::WriteTextFile(Platform::NativePath(layout), layoutSource(*this), error))
        Platform::Log(Platform::LogLevel::Error,
                      "Could not save the node layout %s: %s. The previous layout is unchanged.\n", layout.c_str(),
                      error.c_str());
}

void Blackboard::RemapNodeLayout() const {
    IdManager& ids = IdManager::Instance();
    const std::string layout = LayoutPath();
    const std::string native = layout.empty() ? std::string() : Platform::NativePath(layout);
    std::string text, error;
    if (!native.empty() && !Platform::ReadTextFile(native, MaxLayoutBytes, text, error, MaxLayoutLineBytes) &&
        !error.empty())
        Platform::Log(Platform::LogLevel::Error, "The node layout %s is not rewritten: %s.\n", layout.c_str(),
                      error.c_str());
    // Each section line is renamed at most once (the remap does not chain); lines end in LF.
    std::string rewritten;
    rewritten.reserve(text.size() + text.size() / 8);
    bool renamed = false;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string_view line(text.data() + start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::optional<int32_t> section = NodeSection(line);
        const auto found = section ? ids.GetNodeRemap().find(*section) : ids.GetNodeRemap().end();
        if (found != ids.GetNodeRemap().end()) {
            rewritten += "[node." + std::to_string(found->second) + "]";
            renamed = true;
        } else {
            rewritten += line;
        }
        rewritten += '\n';
        start = end + 1;
    }
    // A layout that names none of the renumbered nodes stays as it is.
    if (renamed && !Platform::WriteTextFile(native, rewritten, error))
        Platform::Log(Platform::LogLevel::Error,
                      "Could not rewrite the node layout %s: %s. The previous layout is unchanged.\n", layout.c_str(),
                      error.c_str());
    ids.ClearNodeRemap();
}

}  // namespace BK
