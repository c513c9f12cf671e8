// The visual-scripting engine module and the board hooks it installs.
#include "visual_scripting/VisualScriptingModule.h"

#include <memory>

#include "components/BlackboardComponent.h"
#include "components/ObjectComponent.h"
#include "ecs/World.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/BlackboardSystem.h"
#include "visual_scripting/EventNodes.h"
#include "visual_scripting/VariableIO.h"

namespace BK::VisualScripting {

using Manager::BlackboardManager;

namespace {

// Owns the board manager for the module's lifetime and connects it to the serializer, the ECS
// world and the board component's hooks. The start callback creates the manager, installs it as
// the current one and only then fills the hooks, which find it through
// BlackboardManager::Current() at each call instead of capturing it. The serializer and the
// current-manager slot receive plain pointers, so the stop callback withdraws both before the
// manager is destroyed. Board instances reach the hooks as weak references and are locked before
// use.
std::unique_ptr<BlackboardManager> boardManager;

// Finds the shared pointer that belongs to a plain board pointer by comparing addresses over the
// manager's boards. Null when there is no manager, the argument is null, or the board is not among
// them. The hooks need it because an instance refers to its board weakly, which a plain pointer
// cannot provide.
std::shared_ptr<Blackboard> SharedBoard(Serialization::SerializarInterface* board) {
    auto* manager = BlackboardManager::Current();
    if (!manager || !board)
        return nullptr;
    for (const auto& [id, candidate] : manager->Boards()) {
        if (candidate.get() == board)
            return candidate;
    }
    return nullptr;
}

}  // namespace

// Each hook checks for what it needs and returns null or does nothing when the manager, instance
// or board is gone, so callers must expect an empty result.
void InstallBoardHooks() {
    BoardHooks& hooks = GetBoardHooks();
    hooks.cloneBlackboardData = [](const BoardInstanceRef& instance, unsigned long long owner) -> BoardInstanceRef {
        auto* manager = BlackboardManager::Current();
        return manager ? manager->CloneBlackboardData(instance, owner) : nullptr;
    };
    hooks.removeBlackboardData = [](const BoardInstanceRef& instance) {
        auto* manager = BlackboardManager::Current();
        const auto data = instance.lock();
        if (!manager || !data)
            return;
        // The manager looks instances up by board id and data id, so an instance whose board has
        // already gone is not removed through this hook.
        if (const auto board = data->board.lock())
            manager->RemoveBlackboardData(board->boardId, data->dataId);
    };
    hooks.findBoard = [](const std::string& path) -> Serialization::SerializarInterface* {
        auto* manager = BlackboardManager::Current();
        if (!manager)
            return nullptr;
        // Paths are compared exactly and the first match wins. The caller gets a plain pointer
        // without a share in the board's ownership.
        for (const auto& [id, board] : manager->Boards()) {
            if (board->path == path)
                return board.get();
        }
        return nullptr;
    };
    hooks.createBoard = []() -> Serialization::SerializarInterface* {
        auto* manager = BlackboardManager::Current();
        return manager ? manager->CreateBoard("New Board", false).get() : nullptr;
    };
    hooks.boardLoaded = [](Serialization::SerializarInterface* loaded) {
        auto* manager = BlackboardManager::Current();
        const auto board = SharedBoard(loaded);
        if (!manager || !board)
            return;
        // Points the instances listed under the loaded board's id at this board object. The id
        // must already have its loaded value when the hook runs, or another list would be visited.
        // A null list means there is nothing to relink.
        if (const auto* list = manager->Instances(board->boardId)) {
            for (const auto& data : *list)
                data->board = board;
        }
    };
    hooks.createBlackboardData = [](Serialization::SerializarInterface* board,
                                    unsigned long long owner) -> BoardInstanceRef {
        auto* manager = BlackboardManager::Current();
        const auto shared = SharedBoard(board);
        return manager && shared ? manager->CreateBlackboardData(shared, owner) : nullptr;
    };
    hooks.setVariable = [](const BoardInstanceRef& instance, const std::string& name, const std::string& type,
                           const rapidjson::Value* var) {
        const auto data = instance.lock();
        if (!data || !var)
            return;
        // The read result is dropped on purpose of the flow: an unknown name, a variable without a
        // cell or a type name that differs from the cell's leaves the variable as it was.
        if (VariableNode* variable = data->FindVariable(name); variable && variable->value)
            ReadVariableValue(*variable->value, type, *var);
    };
    hooks.writeBlackboardData = [](const BoardInstanceRef& instance) {
        const auto data = instance.lock();
        // The record needs the board's path and name, so nothing at all is written once the
        // instance or its board has expired.
        const auto board = data ? data->board.lock() : nullptr;
        if (!board)
            return;
        Serializer& out = Serializer::Instance();
        out.WriteString("Board Path", &board->path);
        out.WriteString("Linked Board", &board->name);
        // The serializer takes addresses of exact types, so values are first copied into locals
        // such as this one.
        const uint64_t owner = data->owner;
        out.WriteUInt64("owner", &owner);
        out.BeginArray("Board VarMap");
        for (const auto& [nodeId, variable] : data->variables) {
            const std::string& name = variable->name;
            out.WriteString("Name", &name);
            const int id = variable->id;
            out.WriteInt("ID", &id);
            const bool active = variable->active;
            out.WriteBool("Active", &active);
            // -1 stands for a variable without output pins, the same value an unassigned pin id
            // has.
            const int outputLink = variable->outputs.empty() ? -1 : variable->outputs[0].id;
            out.WriteInt("Output Link", &outputLink);
            // This is the name ReadVariableValue later compares with the cell's own type. A
            // variable without a cell writes an empty type and no "var".
            const std::string type = variable->value ? TypeNameOf(*variable->value) : std::string();
            out.WriteString("Type", &type);
            if (variable->value)
                WriteVariableValue("var", *variable->value);
            out.NextArrayElement();
        }
        out.EndArray();
    };
}

void ClearBoardHooks() {
    // Assigning a default-constructed set replaces the hooks together, so none of those installed
    // above stays behind.
    GetBoardHooks() = BoardHooks{};
}

// Only hands the engine a name and two callbacks; the manager does not exist until the first
// callback runs.
void RegisterVisualScriptingModule() {
    Engine::RegisterEngineModule({
        "visual scripting",
        [](Engine::GameWindow& engine) {
            BKCS::World* world = engine.GetWorld();
            boardManager = std::make_unique<BlackboardManager>(world);
            // Must precede the hooks' first use, since they see no manager until one is installed.
            BlackboardManager::Install(boardManager.get());
            Serializer::Instance().RegisterObject("BB", boardManager.get());
            boardManager->CreateDefaultBoard();
            boardManager->RegisterFunctionNodes();
            // Event nodes' entity pins are typed "unsigned long long": the name must be known first.
            TypeNameRegistry::Instance().Register(CellType<unsigned long long>::id, "unsigned long long");
            RegisterEventNodes(*boardManager);
            InstallBoardHooks();

            auto system = world->RegisterSystem<System::BlackboardSystem>();
            // Asks for entities that carry both an ObjectComponent and a BlackboardComponent.
            Signature signature;
            signature.set(world->GetComponentType<Component::ObjectComponent>());
            signature.set(world->GetComponentType<Component::BlackboardComponent>());
            world->SetSystemSignature<System::BlackboardSystem>(signature);
        },
        [](Engine::GameWindow&) {
            // The hooks go first and the manager last, so no hook, serializer entry or
            // current-manager pointer still leads to it when it is destroyed.
            ClearBoardHooks();
            Serializer::Instance().UnregisterObject("BB");
            BlackboardManager::Install(nullptr);
            boardManager.reset();
        },
    });
}

}  // namespace BK::VisualScripting
