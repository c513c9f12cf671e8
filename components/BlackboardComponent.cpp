// Board component: instances cloned, handed over and removed through the board hooks; the scene
// record of the instances.
#include "components/BlackboardComponent.h"

#include <cstdio>
#include <utility>

#include "components/detail/Persistence.h"

namespace BK::Component {

using VisualScripting::GetBoardHooks;

BlackboardComponent::BlackboardComponent(const BlackboardComponent& other) : Serialization::SerializarInterface(other) {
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
    savedBoardDatas = other.savedBoardDatas;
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
    savedBoardDatas = std::move(other.savedBoardDatas);
    other.savedBoardDatas.clear();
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
    savedBoardDatas.clear();
}

// [SECTION] Scene record ------------------------------------------------------------------------

void BlackboardComponent::Serialize() {
    Serializer& serializer = Serializer::Instance();
    const auto& hooks = GetBoardHooks();
    const uint64_t owner = ownerID;
    serializer.WriteUInt64("owner id", &owner);
    serializer.BeginArray("Board Datas");
    if (hooks.writeBlackboardData) {
        for (const auto& instance : boardDatas) {
            if (instance.expired())
                continue;
            hooks.writeBlackboardData(instance);
            serializer.NextArrayElement();  // drops the element when the board was gone
        }
    }
    for (const auto& record : savedBoardDatas) {
        Detail::ReplayMembers(*record);
        serializer.NextArrayElement();
    }
    serializer.EndArray();
}

void BlackboardComponent::Deserialize(const rapidjson::Value& value) {
    // Instances are made and board files read only while a file is read.
    Serializer& serializer = Serializer::Instance();
    if (!serializer.IsReading())
        return;
    const rapidjson::Value* records = Detail::FindArray(value, "Board Datas");
    if (!records)
        return;
    Entity owner = ownerID;
    if (Serialization::Deserialize(value, "owner id", &owner) && owner != ownerID) {
        // The id reaches board variables and nodes that index the entity tables with it.
        if (owner < MaxEntities)
            ownerID = owner;
        else
            std::printf("\"owner id\" %llu is not an entity id (0 to %zu); kept %llu.\n", owner, MaxEntities - 1,
                        ownerID);
    }

    const auto& hooks = GetBoardHooks();
    const bool manager = hooks.findBoard && hooks.createBoard && hooks.createBlackboardData;
    for (const rapidjson::Value& record : records->GetArray()) {
        if (!record.IsObject())
            continue;
        if (!manager) {
            auto kept = std::make_shared<rapidjson::Document>();
            kept->CopyFrom(record, kept->GetAllocator());
            savedBoardDatas.push_back(std::move(kept));
            continue;
        }
        const rapidjson::Value* path = Detail::FindMember(record, "Board Path");
        if (!path || !path->IsString())
            continue;
        const std::string boardPath(path->GetString());
        Serialization::SerializarInterface* board = hooks.findBoard(boardPath);
        if (!board) {
            board = hooks.createBoard();
            if (!board)
                continue;
            serializer.LoadObject(boardPath, board);  // a file that cannot be read leaves the board empty
            if (hooks.boardLoaded)
                hooks.boardLoaded(board);
        }
        VisualScripting::BoardInstanceRef instance = hooks.createBlackboardData(board, ownerID);
        if (instance.expired())
            continue;
        if (const rapidjson::Value* variables = Detail::FindArray(record, "Board VarMap");
            variables && hooks.setVariable) {
            for (const rapidjson::Value& variable : variables->GetArray()) {
                if (!variable.IsObject())
                    continue;
                hooks.setVariable(instance, Detail::StringMember(variable, "Name"),
                                  Detail::StringMember(variable, "Type"), Detail::FindMember(variable, "var"));
            }
        }
        // Listed also without "Board VarMap": an instance the component does not list would
        // stay in the manager after the component is gone.
        boardDatas.push_back(std::move(instance));
    }
}

}  // namespace BK::Component
