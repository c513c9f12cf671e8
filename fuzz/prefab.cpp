// Fuzz target of the prefab reader (serialization/PrefabFile.cpp and the component readers): any
// bytes as a prefab file, instantiated into a world with every component and the board manager.
// Nothing may crash or leak; the instance saved as a prefab and instantiated again saves the same
// file each time (after the first save, which keeps the ids of the first world).
#include <cstdint>
#include <string>

#include "GameFixture.h"

namespace {

Fuzz::Game* game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    game = new Fuzz::Game("prefab");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Serializer& serializer = Serializer::Instance();
    game->Reset();
    Fuzz::WriteFile("Resources/Prefabs/input.prefab", data, size);
    serializer.SetFile("Resources/Prefabs/input.prefab");
    const Entity root = serializer.LoadPrefab();
    if (root == NoEntity)
        return 0;
    Fuzz::Check(game->world.IsAlive(root), "the root of an instantiated prefab is alive");
    // The first save writes the ids the instance got in this world; from then on every load
    // starts from the same emptied world, so the second and third saves must be the same.
    std::string saved[3];
    Entity instance = root;
    for (int round = 0; round < 3; ++round) {
        serializer.SetFile("Resources/Prefabs/saved.prefab");
        Fuzz::Check(serializer.SavePrefab(instance), "an instantiated prefab is saved");
        saved[round] = Fuzz::ReadText("Resources/Prefabs/saved.prefab");
        game->Reset();
        instance = serializer.LoadPrefab();
        Fuzz::Check(instance != NoEntity, "a saved prefab is instantiated");
    }
    Fuzz::Check(saved[1] == saved[2], "save, instantiate, save writes the same prefab");
    return 0;
}
