// Fuzz target of the JSON file reader (serialization/JsonFile.cpp): any bytes as a scene file.
// The reader must return without crashing, whatever the nesting; a file it accepts must write
// out and read back to the same text, so that save, load, save is stable to the last digit.
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>

#include "FuzzSupport.h"
#include "serialization/JsonFile.h"

namespace {

std::string folder;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    char pattern[] = "/tmp/brask-fuzz-json-XXXXXX";
    Fuzz::Check(mkdtemp(pattern) != nullptr, "a temporary folder");
    folder = pattern;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input = folder + "/input.scene";
    {
        std::ofstream out(input, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    rapidjson::Document document;
    if (!Serialization::ReadJsonFile(input, document))
        return 0;

    const std::string first = folder + "/first.scene";
    const std::string second = folder + "/second.scene";
    Fuzz::Check(Serialization::WriteJsonFile(first, document), "an accepted document is written");
    rapidjson::Document again;
    Fuzz::Check(Serialization::ReadJsonFile(first, again), "a written document is read back");
    Fuzz::Check(Serialization::WriteJsonFile(second, again), "the document read back is written");
    Fuzz::Check(ReadText(first) == ReadText(second), "save, load, save writes the same text");
    return 0;
}
