// The calls a board component makes into the board manager, which owns every board instance
// (the component holds weak references only). Installed by the BlackboardManager when it is
// created and cleared when it is destroyed; a hook left null means there is no manager:
// nothing is cloned or removed, and a component keeps the records it reads as they are.
// Depends on RapidJSON and serialization/SerializarInterface.h.
#pragma once

#include <rapidjson/document.h>

#include <memory>
#include <string>

#include "serialization/SerializarInterface.h"

namespace BK::BlackBoardNS {
class BlackBoardData;  // one entity's instance of a board
}

namespace BK::VisualScripting {

using BoardInstanceRef = std::weak_ptr<BlackBoardNS::BlackBoardData>;

struct BoardHooks {
    // BlackboardManager::CloneBlackboardData: a copy of the instance for `owner`, added to its
    // board's instance list; empty when the instance or its board no longer exists.
    BoardInstanceRef (*cloneBlackboardData)(const BoardInstanceRef& instance, unsigned long long owner) = nullptr;
    // BlackboardManager::RemoveBlackboardData for the instance, when it and its board still
    // exist; otherwise nothing.
    void (*removeBlackboardData)(const BoardInstanceRef& instance) = nullptr;

    // Reading and writing a board component's scene record. A board is handed around as its
    // SerializarInterface, through which Serializer::LoadObject reads its file.
    // The board whose file path equals `path` byte for byte, or null.
    Serialization::SerializarInterface* (*findBoard)(const std::string& path) = nullptr;
    // BlackboardManager::CreateBoard ("New Board", a new id): a new, empty board.
    Serialization::SerializarInterface* (*createBoard)() = nullptr;
    // After a board file was read into `board`: every instance listed under the board's id
    // is pointed at it.
    void (*boardLoaded)(Serialization::SerializarInterface* board) = nullptr;
    // BlackboardManager::CreateBlackboardData: a new instance of the board for `owner`, which
    // also becomes the board's prototype instance when the board has none that resolves.
    // Empty when no instance could be made.
    BoardInstanceRef (*createBlackboardData)(Serialization::SerializarInterface* board,
                                             unsigned long long owner) = nullptr;
    // Sets the instance's variable `name` from a stored value of the display type `type`
    // ("bool" ... "Quat"); `var` is null when the record has none. A name the instance lacks
    // or an unknown type changes nothing.
    void (*setVariable)(const BoardInstanceRef& instance, const std::string& name, const std::string& type,
                        const rapidjson::Value* var) = nullptr;
    // Writes "Board Path", "Linked Board", "owner" and the "Board VarMap" array of the instance
    // into the serializer's open object; nothing when the instance or its board is gone.
    void (*writeBlackboardData)(const BoardInstanceRef& instance) = nullptr;
};

BoardHooks& GetBoardHooks();

}  // namespace BK::VisualScripting
