// Fuzz target of the scene reader (serialization/SceneFile.cpp and the component readers): any
// bytes as a scene file, read into a world with every component and the board manager. Nothing
// may crash or leak; an accepted scene saved, read back and saved again writes the same file.
#include <cstdint>
#include <string>

#include "GameFixture.h"

namespace {

Fuzz::Game* game = nullptr;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    game = new Fuzz::Game("scene");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Serializer& serializer = Serializer::Instance();
    game->Reset();
    Fuzz::WriteFile("input.scene", data, size);
    serializer.SetFile("input.scene");
    if (!serializer.LoadScene())
        return 0;
    serializer.SetFile("first.scene");
    Fuzz::Check(serializer.SaveScene(), "an accepted scene is saved");
    game->Reset();
    Fuzz::Check(serializer.LoadScene(), "a saved scene is read back");
    serializer.SetFile("second.scene");
    Fuzz::Check(serializer.SaveScene(), "the scene read back is saved");
    Fuzz::Check(Fuzz::ReadText("first.scene") == Fuzz::ReadText("second.scene"),
                "save, load, save writes the same scene");
    return 0;
}
