// Fuzz target of the prefab reader (serialization/PrefabFile.cpp and the component readers): any
// bytes as a prefab file, instantiated into a world with every component and the board manager.
// Nothing may crash or leak; the instance saved as a prefab, instantiated again and saved again
// writes the same file.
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
    serializer.SetFile("Resources/Prefabs/first.prefab");
    Fuzz::Check(serializer.SavePrefab(root), "an instantiated prefab is saved");
    game->Reset();
    const Entity again = serializer.LoadPrefab();
    Fuzz::Check(again != NoEntity, "a saved prefab is instantiated");
    serializer.SetFile("Resources/Prefabs/second.prefab");
    Fuzz::Check(serializer.SavePrefab(again), "the prefab instantiated again is saved");
    Fuzz::Check(Fuzz::ReadText("Resources/Prefabs/first.prefab") == Fuzz::ReadText("Resources/Prefabs/second.prefab"),
                "save, instantiate, save writes the same prefab");
    return 0;
}
