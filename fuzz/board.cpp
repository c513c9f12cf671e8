// Fuzz target of the board files (visual_scripting/BoardFile.cpp): any bytes as a board file,
// loaded with BlackboardManager::LoadBoard. Nothing may crash, hang or leak; a loaded board
// saved, loaded back and saved again keeps every link and writes the same lines.
#include <cstdint>
#include <string>

#include "GameFixture.h"

namespace {

Fuzz::Game* game = nullptr;
// The seeds are the sample game's boards with their key made this path (fuzz/seeds.sh).
constexpr const char* InputPath = "Resources/Boards/Fuzz.board";
constexpr const char* SavedPath = "Resources/Boards/Saved.board";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    game = new Fuzz::Game("board");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    BK::Manager::BlackboardManager& manager = *game->manager;
    game->Reset();
    Fuzz::WriteFile(InputPath, data, size);
    const auto board = manager.LoadBoard(InputPath);
    if (!board)
        return 0;
    const size_t links = manager.Links(board->boardId).size();
    Fuzz::Check(manager.SaveBoard(board->boardId, SavedPath), "a loaded board is saved");
    game->Reset();
    const auto again = manager.LoadBoard(SavedPath);
    Fuzz::Check(again != nullptr, "a saved board loads");
    Fuzz::Check(manager.Links(again->boardId).size() == links, "a board saved and loaded keeps every link");
    const std::string first = Fuzz::ReadText(SavedPath);
    Fuzz::Check(manager.SaveBoard(again->boardId, SavedPath), "the board loaded back is saved");
    // The first save is kept beside for the report when the two differ.
    if (!Fuzz::SameLines(Fuzz::ReadText(SavedPath), first))
        Fuzz::WriteFile("Resources/Boards/FirstSave.board", reinterpret_cast<const uint8_t*>(first.data()),
                        first.size());
    Fuzz::Check(Fuzz::SameLines(Fuzz::ReadText(SavedPath), first),
                "save, load, save writes the same board (nodes in any order)");
    return 0;
}
