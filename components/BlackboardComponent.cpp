// Board component: instances cloned, handed over and removed through the board hooks; the scene
// record of the instances.
#include "components/BlackboardComponent.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "components/Archive.h"
#include "platform/Log.h"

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

namespace {

// An element of "Board Datas": a live instance, whose record the board hooks write, or a record
// kept as read.
struct BoardDataRecord {
    VisualScripting::BoardInstanceRef instance;
    const rapidjson::Document* kept = nullptr;
};

// The elements to write: the live instances (when the hooks can write them), then the records kept.
std::vector<BoardDataRecord> BoardDataRecordsOf(const BlackboardComponent& component) {
    std::vector<BoardDataRecord> records;
    if (GetBoardHooks().writeBlackboardData) {
        for (const auto& instance : component.boardDatas) {
            if (!instance.expired())
                records.push_back({instance, nullptr});
        }
    }
    for (const auto& record : component.savedBoardDatas)
        records.push_back({{}, record.get()});
    return records;
}

// A record read from "Board Datas" (an object): with a board manager, an instance of the board it names
// (found, or made and read from its file once) with the record's variable values; without
// one, the record kept as read.
void ReadBoardRecord(BlackboardComponent& component, const rapidjson::Value& record) {
    const auto& hooks = GetBoardHooks();
    if (!hooks.findBoard || !hooks.createBoard || !hooks.createBlackboardData) {
        auto kept = std::make_shared<rapidjson::Document>();
        kept->CopyFrom(record, kept->GetAllocator());
        component.savedBoardDatas.push_back(std::move(kept));
        return;
    }
    const rapidjson::Value* path = Detail::FindMember(record, "Board Path");
    if (!path || !path->IsString())
        return;
    const std::string boardPath(path->GetString());
    const auto keepRecord = [&] {
        auto kept = std::make_shared<rapidjson::Document>();
        kept->CopyFrom(record, kept->GetAllocator());
        component.savedBoardDatas.push_back(std::move(kept));
    };
    // A path outside the game folder is not read; the record stays, as for a file not read.
    if (!Detail::StaysInGameFolder("Board Path", boardPath)) {
        keepRecord();
        return;
    }
    Serialization::SerializarInterface* board = hooks.findBoard(boardPath);
    if (!board) {
        // A board file that cannot be read now (missing for a moment, broken) must not cost the
        // scene its link: the record is kept as read, so the next save writes it back unchanged.
        if (!Serializer::Instance().LoadObject(boardPath, nullptr)) {
            Platform::Log(Platform::LogLevel::Error,
                          "Board \"%s\" not loaded: the entity runs no board, and its record is kept.\n",
                          boardPath.c_str());
            keepRecord();
            return;
        }
        board = hooks.createBoard();
        if (!board)
            return;
        Serializer::Instance().LoadObject(boardPath, board);
        if (hooks.boardLoaded)
            hooks.boardLoaded(board);
    }
    VisualScripting::BoardInstanceRef instance = hooks.createBlackboardData(board, component.ownerID);
    if (instance.expired())
        return;
    if (const rapidjson::Value* variables = Detail::FindArray(record, "Board VarMap"); variables && hooks.setVariable) {
        for (const rapidjson::Value& variable : variables->GetArray()) {
            if (!variable.IsObject()) {
                Serializer::Instance().NoteWrongKind(variable, Serializer::Expected::Object,
                                                     Serializer::Outcome::Skipped);
                continue;
            }
            hooks.setVariable(instance, Detail::StringMember(variable, "Name"), Detail::StringMember(variable, "Type"),
                              Detail::FindMember(variable, "var"));
        }
    }
    // Listed also without "Board VarMap": an instance the component does not list would stay
    // in the manager after the component is gone.
    component.boardDatas.push_back(std::move(instance));
}

}  // namespace

template <class Archive>
void BlackboardComponent::Persist(Archive& archive) {
    // The board hooks write a live instance's record; the records kept follow the live ones.
    // Instances are made and board files read only while a file is read.
    const char* const records = "Board Datas";
    if (!archive.HasArray(records))
        return;  // without the records nothing is read, the owner neither
    archive.EntityId("owner id", ownerID);
    std::vector<BoardDataRecord> elements;
    if constexpr (Archive::Writing)
        elements = BoardDataRecordsOf(*this);
    archive.Array(records, elements, [&](auto& element, std::size_t, BoardDataRecord& record) {
        if constexpr (Archive::Writing) {
            if (record.kept)
                Detail::ReplayMembers(*record.kept);
            else
                GetBoardHooks().writeBlackboardData(record.instance);  // nothing when the board was gone
        } else {
            ReadBoardRecord(*this, element.Source());
        }
        return false;  // the instances read are listed by ReadBoardRecord
    });
}

void BlackboardComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void BlackboardComponent::Deserialize(const rapidjson::Value& value) {
    ReadArchive archive(value);
    Persist(archive);
}

}  // namespace BK::Component
