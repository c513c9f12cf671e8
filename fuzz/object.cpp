// Fuzz target of the single-object files (Serializer::LoadObject, serialization/PrefabFile.cpp):
// any bytes as the file of a board that a scene names, read the way a board component reads it
// (a new board through the board hooks, the object under its path). Nothing may crash or leak;
// the object saved with SaveObject, read back and saved again writes the same lines.
#include <cstdint>
#include <string>

#include "GameFixture.h"
#include "components/hooks/BoardHooks.h"

namespace {

Fuzz::Game* game = nullptr;
// The seeds are the sample game's boards with their key made this path (fuzz/seeds.sh).
constexpr const char* InputPath = "Resources/Boards/Fuzz.board";
constexpr const char* SavedPath = "Resources/Boards/Saved.board";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    game = new Fuzz::Game("object");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Serializer& serializer = Serializer::Instance();
    const auto& hooks = BK::VisualScripting::GetBoardHooks();
    game->Reset();
    Fuzz::WriteFile(InputPath, data, size);
    Serialization::SerializarInterface* object = hooks.createBoard();
    if (!serializer.LoadObject(InputPath, object))
        return 0;
    hooks.boardLoaded(object);
    Fuzz::Check(serializer.SaveObject(SavedPath, object), "a read object is saved");
    const std::string first = Fuzz::ReadText(SavedPath);
    game->Reset();
    Serialization::SerializarInterface* again = hooks.createBoard();
    Fuzz::Check(serializer.LoadObject(SavedPath, again), "a saved object is read back");
    hooks.boardLoaded(again);
    Fuzz::Check(serializer.SaveObject(SavedPath, again), "the object read back is saved");
    // The first save is kept beside for the report when the two differ.
    if (!Fuzz::SameLines(Fuzz::ReadText(SavedPath), first))
        Fuzz::WriteFile("Resources/Boards/FirstSave.board", reinterpret_cast<const uint8_t*>(first.data()),
                        first.size());
    Fuzz::Check(Fuzz::SameLines(Fuzz::ReadText(SavedPath), first),
                "save, load, save writes the same object (nodes in any order)");
    return 0;
}
