// Fuzz target of the JSON file reader (serialization/JsonFile.cpp): any bytes as a scene file.
// The reader must return without crashing, whatever the nesting; a file it accepts must write
// out and read back to the same text, so that save, load, save is stable to the last digit.
#include <rapidjson/document.h>

#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "serialization/JsonFile.h"

namespace {

std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    folder = Fuzz::TemporaryFolder("json");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = folder + "/input.scene";
    Fuzz::WriteFile(input, data, size);
    rapidjson::Document document;
    if (!Serialization::ReadJsonFile(input, document))
        return 0;

    const std::string first = folder + "/first.scene";
    const std::string second = folder + "/second.scene";
    Fuzz::Check(Serialization::WriteJsonFile(first, document), "an accepted document is written");
    rapidjson::Document again;
    Fuzz::Check(Serialization::ReadJsonFile(first, again), "a written document is read back");
    Fuzz::Check(Serialization::WriteJsonFile(second, again), "the document read back is written");
    Fuzz::Check(Fuzz::ReadText(first) == Fuzz::ReadText(second), "save, load, save writes the same text");
    return 0;
}
