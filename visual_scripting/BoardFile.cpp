// The board file and the node-layout file: writing, loading with id renumbering, the layout
// rewrite. Sections: records, writing, ids from files, loading, node layout.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Path.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/BoardArchive.h"
#include "visual_scripting/VariableIO.h"

namespace BK {

using Manager::BlackboardManager;

namespace {

// Stored ids above this come from a damaged or foreign file: they are never claimed (asking the
// IdManager about them would grow its pin table up to them).
constexpr int32_t MaxStoredId = 1 << 20;

bool StoredIdInRange(int64_t id) {
    return id >= -1 && id <= MaxStoredId;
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

// "Event Nodes", "Function Nodes" and "Trigger Nodes".
struct NodeRecord {
    std::string name;
    int64_t id = -1;
    bool active = false;
    std::vector<PinRecord> flowPins;
    std::vector<PinRecord> outputs;
    std::vector<PinRecord> inputs;
};

// "Method Nodes": a node whose outputs carry their type and name.
struct MethodNodeRecord : NodeRecord {};

// "Variable Nodes": a variable's canvas node.
struct VariableRecord {
    std::string name;
    int64_t id = 0;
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
    std::vector<NodeRecord> events;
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
void Persist(Archive& archive, MethodNodeRecord& node) {
    PersistNode(archive, node, true);
}

template <class Archive>
void Persist(Archive& archive, VariableRecord& variable) {
    archive.Direct("Name", variable.name);
    archive.Direct("ID", variable.id);
    archive.Direct("Active", variable.active);
    archive.Direct("type", variable.type);
    archive.Variable("var", variable.value);
    archive.Direct("Output Link", variable.outputLink);
}

template <class Archive>
void Persist(Archive& archive, DataVariableRecord& variable) {
    archive.Direct("Name", variable.name);
    archive.Direct("Type", variable.type);
    archive.Variable("var", variable.value);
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

// One record per node of a table (id, node), in the table's order.
template <class Record, class Table, class Make>
void AddRecords(std::vector<Record>& records, const Table& table, Make&& make) {
    records.reserve(table.size());
    for (const auto& [id, node] : table)
        records.push_back(make(*node));
}

// The board's records: its nodes in the order of their tables, every method the manager
// declares, the variables of its prototype instance and its links.
BoardRecord BoardRecordOf(const Blackboard& board, BlackboardManager* manager) {
    BoardRecord record;
    record.name = board.name;
    record.path = board.path;
    AddRecords(record.variables, board.variableNodes, VariableRecordOf);
    AddRecords(record.events, board.eventNodes, NodeRecordOf<>);
    AddRecords(record.functions, board.functionNodes, NodeRecordOf<>);
    if (manager) {
        for (const auto& [methodName, prototype] : manager->MethodPrototypes())
            record.methods.push_back(MethodRecordOf(methodName, *prototype));
    }
    AddRecords(record.methodNodes, board.methodNodes, MethodNodeRecordOf);
    AddRecords(record.triggers, board.triggerNodes, NodeRecordOf<>);
    if (const auto zero = manager ? manager->GetBlackboardData(board.boardId, 0).lock() : nullptr)
        AddRecords(record.data, zero->variables, DataVariableRecordOf);
    if (manager) {
        for (const Manager::Link& link : manager->Links(board.boardId))
            record.links.push_back(LinkRecordOf(link));
    }
    return record;
}

}  // namespace

void Blackboard::Serialize() {
    SaveNodeLayout();
    BoardRecord record = BoardRecordOf(*this, BlackboardManager::Current());
    VisualScripting::BoardWriteArchive archive;
    Persist(archive, record);
}

// [SECTION] Ids from files ------------------------------------------------------------------------

namespace {

// The node id: the stored one when it can be reserved, else a fresh one recorded in the remap.
int32_t RestoreNodeId(int64_t stored) {
    IdManager& ids = IdManager::Instance();
    if (stored >= 0 && stored <= MaxStoredId && ids.ReserveNodeId(static_cast<int32_t>(stored)))
        return static_cast<int32_t>(stored);
    const int32_t fresh = ids.AllocateNodeId();
    if (StoredIdInRange(stored))
        ids.AddNodeRemap(static_cast<int32_t>(stored), fresh);
    return fresh;
}

// True when the stored pin id can be claimed for the node.
bool PinIdFree(int64_t stored, int32_t owner) {
    if (stored < 0 || stored > MaxStoredId)
        return false;
    const PinIdState state = IdManager::Instance().GetPinIdState(static_cast<int32_t>(stored));
    return !state.used || state.owner == owner;
}

// Data pins, one by one: the stored id when free and not used twice in the list, else a fresh one.
template <class Pins>
void RestoreDataPins(Pins& pins, const std::vector<PinRecord>& stored, int32_t owner) {
    IdManager& ids = IdManager::Instance();
    const std::size_t count = std::min(pins.size(), stored.size());
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (i >= count) {
            pins[i].id = ids.AllocatePinId(owner);
            continue;
        }
        const int64_t id = stored[i].id;
        bool repeated = false;
        for (std::size_t j = 0; j < i; ++j)
            repeated |= pins[j].id == id;
        if (!repeated && PinIdFree(id, owner)) {
            pins[i].id = static_cast<int32_t>(id);
            ids.ClaimPinId(pins[i].id, owner);
        } else {
            pins[i].id = ids.AllocatePinId(owner);
            if (StoredIdInRange(id) && id >= 0)
                ids.AddPinRemap(static_cast<int32_t>(id), pins[i].id);
        }
    }
}

// Flow pins (and, with `extra`, the id after the last one) as one consecutive block: kept as
// stored when every id of the block is free and they follow each other, else a new block at the
// end of the pin table with every stored id remapped.
void RestoreFlowPins(BBNode& node, const std::vector<PinRecord>& stored, bool extra) {
    IdManager& ids = IdManager::Instance();
    const std::size_t count = node.flowPins.size();
    std::vector<int64_t> block;
    for (std::size_t i = 0; i < std::min(count, stored.size()); ++i)
        block.push_back(stored[i].id);
    bool keep = block.size() == count && count > 0;
    for (std::size_t i = 0; keep && i < block.size(); ++i)
        keep = PinIdFree(block[i], node.id) && (i == 0 || block[i] == block[i - 1] + 1);
    if (keep && extra)
        keep = PinIdFree(block.back() + 1, node.id);
    if (keep) {
        for (std::size_t i = 0; i < count; ++i) {
            node.flowPins[i].id = static_cast<int32_t>(block[i]);
            ids.ClaimPinId(node.flowPins[i].id, node.id);
        }
        if (extra)
            ids.ClaimPinId(node.flowPins.back().id + 1, node.id);
        return;
    }
    for (std::size_t i = 0; i < count; ++i) {
        node.flowPins[i].id = ids.NewPinId(node.id);
        if (i < block.size() && block[i] >= 0 && StoredIdInRange(block[i]))
            ids.AddPinRemap(static_cast<int32_t>(block[i]), node.flowPins[i].id);
    }
    if (extra) {
        const int32_t fresh = ids.NewPinId(node.id);
        if (!block.empty() && block.back() >= 0 && StoredIdInRange(block.back() + 1))
            ids.AddPinRemap(static_cast<int32_t>(block.back() + 1), fresh);
    }
}

}  // namespace

// [SECTION] Loading -------------------------------------------------------------------------------

namespace {

// Builds a board of the manager from its records.
class BoardLoader {
public:
    BoardLoader(BlackboardManager& manager, std::shared_ptr<Blackboard> board)
        : manager(manager), self(std::move(board)), board(*self) {}

    void Load(const BoardRecord& record);

private:
    std::shared_ptr<VariableNode> NamedVariable(const std::string& name) const;
    void PlaceVariable(const VariableRecord& record);
    void PlaceReference(const std::shared_ptr<VariableNode>& source, const VariableRecord& record);
    void StandIn(const VariableNode& existing, const VariableRecord& record);
    void PlaceNewVariable(const VariableRecord& record);
    void PlaceEvent(const NodeRecord& record);
    void PlaceFunction(const NodeRecord& record);
    void DeclareMethod(const MethodRecord& record);
    void PlaceMethodNode(const NodeRecord& record);
    void PlaceTrigger(const NodeRecord& record);
    void AddDataVariable(const DataVariableRecord& record);
    void AddLink(const LinkRecord& record);

    BlackboardManager& manager;
    std::shared_ptr<Blackboard> self;
    Blackboard& board;
    IdManager& ids = IdManager::Instance();
    std::shared_ptr<BlackBoardNS::BlackBoardData> zero;
    std::set<std::string> readNames;  // of the "Variable Nodes" placed so far
};

// The node's id, active flag and pin ids from its record (a method node has no inputs and a
// trigger node no outputs to restore); `flowOutput`: the node also owns the id after its last
// flow pin.
void RestoreIds(BBNode& node, const NodeRecord& record, bool flowOutput) {
    node.id = RestoreNodeId(record.id);
    node.active = record.active;
    RestoreFlowPins(node, record.flowPins, flowOutput);
    RestoreDataPins(node.outputs, record.outputs, node.id);
    RestoreDataPins(node.inputs, record.inputs, node.id);
}

void BoardLoader::Load(const BoardRecord& record) {
    board.name = record.name;
    board.path = record.path;
    ids.ClearPinRemap();
    // The layout rewrite is about this load's renumbering only.
    ids.ClearNodeRemap();
    zero = manager.GetBlackboardData(board.boardId, 0).lock();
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
    for (const LinkRecord& link : record.links)
        AddLink(link);
    if (!ids.GetNodeRemap().empty())
        board.RemapNodeLayout();
}

// The last variable node of the board with that name, or null.
std::shared_ptr<VariableNode> BoardLoader::NamedVariable(const std::string& name) const {
    std::shared_ptr<VariableNode> found;
    for (const auto& [nodeId, variable] : board.variableNodes) {
        if (variable->name == name)
            found = variable;
    }
    return found;
}

void BoardLoader::PlaceVariable(const VariableRecord& record) {
    if (!StoredIdInRange(record.id) || !StoredIdInRange(record.outputLink))
        return;
    const std::shared_ptr<VariableNode> existing = NamedVariable(record.name);
    // A further canvas node of a variable read above shows the same value.
    if (existing && readNames.contains(record.name)) {
        PlaceReference(existing, record);
        return;
    }
    readNames.insert(record.name);
    if (existing)
        StandIn(*existing, record);
    else
        PlaceNewVariable(record);
}

void BoardLoader::PlaceReference(const std::shared_ptr<VariableNode>& source, const VariableRecord& record) {
    auto node = manager.CreateVariableReference(source, true, static_cast<int32_t>(record.id),
                                                static_cast<int32_t>(record.outputLink));
    if (!node)
        return;
    node->active = record.active;
    board.variableNodes.try_emplace(node->id, std::move(node));
}

// A variable the board has already (its "EntityID") stands for the stored one.
void BoardLoader::StandIn(const VariableNode& existing, const VariableRecord& record) {
    if (existing.id != record.id)
        ids.AddNodeRemap(static_cast<int32_t>(record.id), existing.id);
    if (record.outputLink >= 0 && existing.outputs[0].id != record.outputLink)
        ids.AddPinRemap(static_cast<int32_t>(record.outputLink), existing.outputs[0].id);
}

void BoardLoader::PlaceNewVariable(const VariableRecord& record) {
    VisualScripting::WithValueType(record.type, [&](auto* tag) {
        using T = std::remove_pointer_t<decltype(tag)>;
        auto node = manager.CreateVariable<T>(T{}, board.boardId, record.name, static_cast<int32_t>(record.id),
                                              static_cast<int32_t>(record.outputLink), true, record.active);
        if (record.value.stored)
            VisualScripting::ReadVariableValue(*node->value, record.type, *record.value.stored);
        board.variableNodes.try_emplace(node->id, std::move(node));
    });
}

void BoardLoader::PlaceEvent(const NodeRecord& record) {
    const auto prototype = manager.EventPrototypes().find(record.name);
    if (prototype == manager.EventPrototypes().end())
        return;
    auto node = std::make_shared<EventNode>(*prototype->second);
    RestoreIds(*node, record, false);
    manager.PlaceEventNode(self, node);
    if (record.name == "OnPlay")
        node->SetActive(true);
}

void BoardLoader::PlaceFunction(const NodeRecord& record) {
    const auto prototype = manager.FunctionPrototypes().find(record.name);
    if (prototype == manager.FunctionPrototypes().end())
        return;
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

void BoardLoader::AddDataVariable(const DataVariableRecord& record) {
    VariableNode* variable = zero->FindVariable(record.name);
    if (!variable) {
        VisualScripting::WithValueType(record.type, [&](auto* tag) {
            using T = std::remove_pointer_t<decltype(tag)>;
            zero->AddVariable(manager.CreateVariable<T>(T{}, board.boardId, record.name, 0, -1, false, false));
        });
        variable = zero->FindVariable(record.name);
    }
    if (variable && record.value.stored)
        VisualScripting::ReadVariableValue(*variable->value, record.type, *record.value.stored);
}

void BoardLoader::AddLink(const LinkRecord& record) {
    if (!StoredIdInRange(record.start) || !StoredIdInRange(record.end) || record.start < 0 || record.end < 0)
        return;
    auto translate = [&](int64_t id) -> int32_t {
        if (const auto remapped = ids.FindPinRemap(static_cast<int32_t>(id)))
            return *remapped;
        return static_cast<int32_t>(id);
    };
    manager.CreateLink(board.boardId, translate(record.start),
                       translate(record.end));  // ids of other boards do not resolve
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

void Blackboard::SaveNodeLayout() const {
    const std::string layout = LayoutPath();
    if (layout.empty() || !layoutSource)
        return;
    const std::string text = layoutSource(*this);
    std::ofstream file(Platform::NativePath(layout), std::ios::binary | std::ios::trunc);
    if (file)
        file << text;
}

void Blackboard::RemapNodeLayout() const {
    IdManager& ids = IdManager::Instance();
    const std::string layout = LayoutPath();
    if (!layout.empty()) {
        const std::string native = Platform::NativePath(layout);
        std::ifstream in(native, std::ios::binary);
        if (in) {
            std::ostringstream rewritten;
            std::string line;
            while (std::getline(in, line)) {
                if (!line.empty() && line.back() == '\r')
                    line.pop_back();
                for (const auto& [oldId, newId] : ids.GetNodeRemap()) {
                    if (line == "[node." + std::to_string(oldId) + "]") {
                        line = "[node." + std::to_string(newId) + "]";
                        break;
                    }
                }
                rewritten << line << '\n';
            }
            in.close();
            const std::string temporary = native + ".tmp";
            {
                std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
                out << rewritten.str();
                if (!out)
                    std::printf("Could not rewrite the node layout %s\n", layout.c_str());
            }
            std::error_code error;
            std::filesystem::rename(temporary, native, error);
            if (error)
                std::filesystem::remove(temporary, error);
        }
    }
    ids.ClearNodeRemap();
}

}  // namespace BK
