// The board file and the node-layout file: writing, loading with id renumbering, the layout
// rewrite. Sections: writing, ids from files, loading, node layout.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/Path.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"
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

// [SECTION] Writing -------------------------------------------------------------------------------

void WriteNode(Serializer& out, const BBNode& node) {
    out.WriteString("Name", &node.name);
    out.WriteInt("ID", &node.id);
    out.WriteBool("Active", &node.active);
    out.BeginArray("Flow links");
    for (std::size_t i = 0; i < node.flowPins.size(); ++i) {
        out.WriteInt("Flow Link " + std::to_string(i), &node.flowPins[i].id);
        out.NextArrayElement();
    }
    out.EndArray();
    out.BeginArray("Outputs");
    for (std::size_t i = 0; i < node.outputs.size(); ++i) {
        out.WriteInt("Output Link " + std::to_string(i), &node.outputs[i].id);
        out.NextArrayElement();
    }
    out.EndArray();
    out.BeginArray("Inputs");
    for (std::size_t i = 0; i < node.inputs.size(); ++i) {
        out.WriteInt("Input Link " + std::to_string(i), &node.inputs[i].id);
        out.NextArrayElement();
    }
    out.EndArray();
}

// Members of a JSON object, read with their kind checked; a missing or mistyped member reads as
// the default.
int64_t IntMember(const rapidjson::Value& object, const char* key, int64_t fallback = 0) {
    const auto found = object.FindMember(key);
    if (found == object.MemberEnd() || !found->value.IsInt64())
        return fallback;
    return found->value.GetInt64();
}
bool BoolMember(const rapidjson::Value& object, const char* key) {
    const auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsTrue();
}
std::string StringMember(const rapidjson::Value& object, const char* key) {
    const auto found = object.FindMember(key);
    return found != object.MemberEnd() && found->value.IsString() ? std::string(found->value.GetString())
                                                                  : std::string();
}
const rapidjson::Value* Member(const rapidjson::Value& object, const char* key) {
    const auto found = object.FindMember(key);
    return found == object.MemberEnd() ? nullptr : &found->value;
}
const rapidjson::Value* ArrayMember(const rapidjson::Value& object, const char* key) {
    const rapidjson::Value* found = Member(object, key);
    return found && found->IsArray() ? found : nullptr;
}

// The stored ids of one pin list ("Flow Link 0", "Flow Link 1" ...): an element without the key
// for the next index is skipped and does not advance it.
std::vector<int64_t> StoredPinIds(const rapidjson::Value& node, const char* array, const char* prefix) {
    std::vector<int64_t> ids;
    if (const rapidjson::Value* list = ArrayMember(node, array)) {
        for (const rapidjson::Value& element : list->GetArray()) {
            if (!element.IsObject())
                continue;
            const std::string key = prefix + std::to_string(ids.size());
            const rapidjson::Value* id = Member(element, key.c_str());
            if (id && id->IsInt64())
                ids.push_back(id->GetInt64());
        }
    }
    return ids;
}

}  // namespace

void Blackboard::Serialize() {
    SaveNodeLayout();
    auto* manager = BlackboardManager::Current();
    Serializer& out = Serializer::Instance();
    out.WriteString("name", &name);
    out.WriteString("path", &path);
    out.BeginArray("Variable Nodes");
    for (const auto& [nodeId, variable] : variableNodes) {
        out.WriteString("Name", &variable->name);
        out.WriteInt("ID", &variable->id);
        out.WriteBool("Active", &variable->active);
        const std::string type = variable->value ? VisualScripting::TypeNameOf(*variable->value) : std::string();
        out.WriteString("type", &type);
        if (variable->value)
            VisualScripting::WriteVariableValue("var", *variable->value);
        out.WriteInt("Output Link", &variable->outputs[0].id);
        out.NextArrayElement();
    }
    out.EndArray();
    out.BeginArray("Event Nodes");
    for (const auto& [nodeId, node] : eventNodes) {
        WriteNode(out, *node);
        out.NextArrayElement();
    }
    out.EndArray();
    out.BeginArray("Function Nodes");
    for (const auto& [nodeId, node] : functionNodes) {
        WriteNode(out, *node);
        out.NextArrayElement();
    }
    out.EndArray();
    out.BeginArray("Method Prototype");
    if (manager) {
        for (const auto& [methodName, prototype] : manager->MethodPrototypes()) {
            out.WriteString("Method Name", &methodName);
            out.BeginArray("MethodInput");
            for (const InputPin& input : prototype->inputs) {
                const int type = static_cast<int>(input.typeId);
                out.WriteInt("MethodInputType", &type);
                // The plain name: the pin name without its " (type)" suffix.
                const std::string plain = input.name.substr(0, input.name.rfind(" ("));
                out.WriteString("MethodInputName", &plain);
                out.NextArrayElement();
            }
            out.EndArray();
            out.NextArrayElement();
        }
    }
    out.EndArray();
    out.BeginArray("Method Nodes");
    for (const auto& [nodeId, node] : methodNodes) {
        out.WriteString("Name", &node->name);
        out.WriteInt("ID", &node->id);
        out.WriteBool("Active", &node->active);
        out.BeginArray("Flow links");
        for (std::size_t i = 0; i < node->flowPins.size(); ++i) {
            out.WriteInt("Flow Link " + std::to_string(i), &node->flowPins[i].id);
            out.NextArrayElement();
        }
        out.EndArray();
        out.BeginArray("Outputs");
        for (std::size_t i = 0; i < node->outputs.size(); ++i) {
            const Pin& pin = node->outputs[i];
            out.WriteInt("Output Link " + std::to_string(i), &pin.id);
            const int type = static_cast<int>(pin.expectedTypeId);
            out.WriteInt("Type " + std::to_string(i), &type);
            out.WriteString("Output Name" + std::to_string(i), &pin.name);
            out.NextArrayElement();
        }
        out.EndArray();
        out.BeginArray("Inputs");
        out.EndArray();
        out.NextArrayElement();
    }
    out.EndArray();
    out.BeginArray("Trigger Nodes");
    for (const auto& [nodeId, node] : triggerNodes) {
        WriteNode(out, *node);
        out.NextArrayElement();
    }
    out.EndArray();
    out.BeginArray("Board VarMap");
    if (const auto zero = manager ? manager->GetBlackboardData(boardId, 0).lock() : nullptr) {
        for (const auto& [nodeId, variable] : zero->variables) {
            out.WriteString("Name", &variable->name);
            const std::string type = variable->value ? VisualScripting::TypeNameOf(*variable->value) : std::string();
            out.WriteString("Type", &type);
            if (variable->value)
                VisualScripting::WriteVariableValue("var", *variable->value);
            out.NextArrayElement();
        }
    }
    out.EndArray();
    out.BeginArray("Links");
    if (manager) {
        for (const auto& link : manager->Links(boardId)) {
            out.WriteInt("Start Link", &link.start);
            out.WriteInt("End Link", &link.end);
            out.NextArrayElement();
        }
    }
    out.EndArray();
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
void RestoreDataPins(Pins& pins, const std::vector<int64_t>& stored, int32_t owner) {
    IdManager& ids = IdManager::Instance();
    const std::size_t count = std::min(pins.size(), stored.size());
    for (std::size_t i = 0; i < pins.size(); ++i) {
        if (i >= count) {
            pins[i].id = ids.AllocatePinId(owner);
            continue;
        }
        bool repeated = false;
        for (std::size_t j = 0; j < i; ++j)
            repeated |= pins[j].id == stored[i];
        if (!repeated && PinIdFree(stored[i], owner)) {
            pins[i].id = static_cast<int32_t>(stored[i]);
            ids.ClaimPinId(pins[i].id, owner);
        } else {
            pins[i].id = ids.AllocatePinId(owner);
            if (StoredIdInRange(stored[i]) && stored[i] >= 0)
                ids.AddPinRemap(static_cast<int32_t>(stored[i]), pins[i].id);
        }
    }
}

// Flow pins (and, with `extra`, the id after the last one) as one consecutive block: kept as
// stored when every id of the block is free and they follow each other, else a new block at the
// end of the pin table with every stored id remapped.
void RestoreFlowPins(BBNode& node, const std::vector<int64_t>& stored, bool extra) {
    IdManager& ids = IdManager::Instance();
    const std::size_t count = node.flowPins.size();
    std::vector<int64_t> block(stored.begin(),
                               stored.begin() + static_cast<std::ptrdiff_t>(std::min(count, stored.size())));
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

void Blackboard::Deserialize(const rapidjson::Value& value) {
    auto* manager = BlackboardManager::Current();
    if (!value.IsObject() || !manager)
        return;
    const auto self = manager->GetBoard(boardId);
    if (self.get() != this)
        return;  // only boards of the manager are loaded
    if (const rapidjson::Value* stored = Member(value, "name"); stored && stored->IsString())
        name = stored->GetString();
    if (const rapidjson::Value* stored = Member(value, "path"); stored && stored->IsString())
        path = stored->GetString();
    IdManager& ids = IdManager::Instance();
    ids.ClearPinRemap();
    // The layout rewrite is about this load's renumbering only.
    ids.ClearNodeRemap();
    const auto zero = manager->GetBlackboardData(boardId, 0).lock();

    if (const rapidjson::Value* list = ArrayMember(value, "Variable Nodes"); list && zero) {
        std::set<std::string> readNames;
        for (const rapidjson::Value& entry : list->GetArray()) {
            if (!entry.IsObject())
                continue;
            const std::string variableName = StringMember(entry, "Name");
            const int64_t storedId = IntMember(entry, "ID");
            const int64_t storedPin = IntMember(entry, "Output Link", -1);
            const std::string type = StringMember(entry, "type");
            const rapidjson::Value* var = Member(entry, "var");
            if (!StoredIdInRange(storedId) || !StoredIdInRange(storedPin))
                continue;
            std::shared_ptr<VariableNode> existing;
            for (const auto& [nodeId, variable] : variableNodes) {
                if (variable->name == variableName)
                    existing = variable;
            }
            // A further canvas node of a variable read above shows the same value.
            if (existing && readNames.contains(variableName)) {
                if (auto node = manager->CreateVariableReference(existing, true, static_cast<int32_t>(storedId),
                                                                 static_cast<int32_t>(storedPin))) {
                    node->active = BoolMember(entry, "Active");
                    variableNodes.try_emplace(node->id, std::move(node));
                }
                continue;
            }
            readNames.insert(variableName);
            // A variable the board has already (its "EntityID") stands for the stored one.
            if (existing) {
                if (existing->id != storedId)
                    ids.AddNodeRemap(static_cast<int32_t>(storedId), existing->id);
                if (storedPin >= 0 && existing->outputs[0].id != storedPin)
                    ids.AddPinRemap(static_cast<int32_t>(storedPin), existing->outputs[0].id);
                continue;
            }
            VisualScripting::WithValueType(type, [&](auto* tag) {
                using T = std::remove_pointer_t<decltype(tag)>;
                auto node =
                    manager->CreateVariable<T>(T{}, boardId, variableName, static_cast<int32_t>(storedId),
                                               static_cast<int32_t>(storedPin), true, BoolMember(entry, "Active"));
                if (var)
                    VisualScripting::ReadVariableValue(*node->value, type, *var);
                variableNodes.try_emplace(node->id, std::move(node));
            });
        }
    }

    if (const rapidjson::Value* list = ArrayMember(value, "Event Nodes")) {
        for (const rapidjson::Value& entry : list->GetArray()) {
            if (!entry.IsObject())
                continue;
            const std::string kind = StringMember(entry, "Name");
            const auto prototype = manager->EventPrototypes().find(kind);
            if (prototype == manager->EventPrototypes().end())
                continue;
            auto node = std::make_shared<EventNode>(*prototype->second);
            node->id = RestoreNodeId(IntMember(entry, "ID", -1));
            node->active = BoolMember(entry, "Active");
            RestoreFlowPins(*node, StoredPinIds(entry, "Flow links", "Flow Link "), false);
            RestoreDataPins(node->outputs, StoredPinIds(entry, "Outputs", "Output Link "), node->id);
            RestoreDataPins(node->inputs, StoredPinIds(entry, "Inputs", "Input Link "), node->id);
            manager->PlaceEventNode(self, node);
            if (kind == "OnPlay")
                node->SetActive(true);
        }
    }

    if (const rapidjson::Value* list = ArrayMember(value, "Function Nodes")) {
        for (const rapidjson::Value& entry : list->GetArray()) {
            if (!entry.IsObject())
                continue;
            const auto prototype = manager->FunctionPrototypes().find(StringMember(entry, "Name"));
            if (prototype == manager->FunctionPrototypes().end())
                continue;
            auto node = std::make_shared<FunctionNode>(*prototype->second);
            node->id = RestoreNodeId(IntMember(entry, "ID", -1));
            node->active = BoolMember(entry, "Active");
            RestoreFlowPins(*node, StoredPinIds(entry, "Flow links", "Flow Link "), true);
            RestoreDataPins(node->outputs, StoredPinIds(entry, "Outputs", "Output Link "), node->id);
            RestoreDataPins(node->inputs, StoredPinIds(entry, "Inputs", "Input Link "), node->id);
            manager->PlaceFunctionNode(self, node);
        }
    }

    if (const rapidjson::Value* list = ArrayMember(value, "Method Prototype")) {
        for (const rapidjson::Value& entry : list->GetArray()) {
            if (!entry.IsObject())
                continue;
            const auto method = manager->CreateMethod(StringMember(entry, "Method Name"));
            const rapidjson::Value* inputs = ArrayMember(entry, "MethodInput");
            if (!method || !inputs)
                continue;  // a declared method keeps its inputs
            for (const rapidjson::Value& input : inputs->GetArray()) {
                if (!input.IsObject())
                    continue;
                const auto type = static_cast<TypeId>(static_cast<uint32_t>(IntMember(input, "MethodInputType")));
                const std::string inputName = StringMember(input, "MethodInputName");
                VisualScripting::WithValueType(
                    TypeNameRegistry::Instance().Find(type) ? TypeNameRegistry::Instance()[type] : std::string(),
                    [&](auto* tag) {
                        using T = std::remove_pointer_t<decltype(tag)>;
                        if (CellType<T>::id == type)
                            manager->AddMethodInput<T>(*method, inputName);
                    });
            }
        }
    }

    if (const rapidjson::Value* list = ArrayMember(value, "Method Nodes")) {
        for (const rapidjson::Value& entry : list->GetArray()) {
            if (!entry.IsObject())
                continue;
            const std::string methodName = StringMember(entry, "Name");
            manager->CreateMethod(methodName);
            auto node = manager->MakeMethodNode(methodName);
            if (!node)
                continue;
            node->id = RestoreNodeId(IntMember(entry, "ID", -1));
            node->active = BoolMember(entry, "Active");
            RestoreFlowPins(*node, StoredPinIds(entry, "Flow links", "Flow Link "), false);
            RestoreDataPins(node->outputs, StoredPinIds(entry, "Outputs", "Output Link "), node->id);
            manager->PlaceMethodNode(self, node);
        }
    }

    if (const rapidjson::Value* list = ArrayMember(value, "Trigger Nodes")) {
        for (const rapidjson::Value& entry : list->GetArray()) {
            if (!entry.IsObject())
                continue;
            const std::string methodName = StringMember(entry, "Name");
            manager->CreateMethod(methodName);
            auto node = manager->MakeTriggerNode(methodName);
            if (!node)
                continue;
            node->id = RestoreNodeId(IntMember(entry, "ID", -1));
            node->active = BoolMember(entry, "Active");
            RestoreFlowPins(*node, StoredPinIds(entry, "Flow links", "Flow Link "), true);
            RestoreDataPins(node->inputs, StoredPinIds(entry, "Inputs", "Input Link "), node->id);
            manager->PlaceTriggerNode(self, node);
        }
    }

    if (const rapidjson::Value* list = ArrayMember(value, "Board VarMap"); list && zero) {
        for (const rapidjson::Value& entry : list->GetArray()) {
            if (!entry.IsObject())
                continue;
            const std::string variableName = StringMember(entry, "Name");
            const std::string type = StringMember(entry, "Type");
            const rapidjson::Value* var = Member(entry, "var");
            VariableNode* variable = zero->FindVariable(variableName);
            if (!variable) {
                VisualScripting::WithValueType(type, [&](auto* tag) {
                    using T = std::remove_pointer_t<decltype(tag)>;
                    zero->AddVariable(manager->CreateVariable<T>(T{}, boardId, variableName, 0, -1, false, false));
                });
                variable = zero->FindVariable(variableName);
            }
            if (variable && var)
                VisualScripting::ReadVariableValue(*variable->value, type, *var);
        }
    }

    if (const rapidjson::Value* list = ArrayMember(value, "Links")) {
        for (const rapidjson::Value& entry : list->GetArray()) {
            if (!entry.IsObject())
                continue;
            const int64_t start = IntMember(entry, "Start Link", -1);
            const int64_t end = IntMember(entry, "End Link", -1);
            if (!StoredIdInRange(start) || !StoredIdInRange(end) || start < 0 || end < 0)
                continue;
            auto translate = [&](int64_t id) -> int32_t {
                if (const auto remapped = ids.FindPinRemap(static_cast<int32_t>(id)))
                    return *remapped;
                return static_cast<int32_t>(id);
            };
            manager->CreateLink(boardId, translate(start), translate(end));  // ids of other boards do not resolve
        }
    }

    if (!ids.GetNodeRemap().empty())
        RemapNodeLayout();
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
