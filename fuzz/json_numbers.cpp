// Fuzz target of number precision in the JSON files (serialization/JsonFile.cpp): the bytes as
// doubles, written with WriteJsonFile and read back with ReadJsonFile, must come back bit for bit.
#include <rapidjson/document.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

#include "FuzzSupport.h"
#include "serialization/JsonFile.h"

namespace {

std::string file;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    char pattern[] = "/tmp/brask-fuzz-numbers-XXXXXX";
    Fuzz::Check(mkdtemp(pattern) != nullptr, "a temporary folder");
    file = std::string(pattern) + "/numbers.json";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    rapidjson::Document document;
    document.SetObject();
    rapidjson::Value values(rapidjson::kArrayType);
    for (size_t offset = 0; offset + sizeof(double) <= size; offset += sizeof(double)) {
        double value;
        std::memcpy(&value, data + offset, sizeof value);
        if (std::isfinite(value))  // strict JSON holds no others; the writer replaces them
            values.PushBack(value, document.GetAllocator());
    }
    document.AddMember("values", values, document.GetAllocator());
    Fuzz::Check(Serialization::WriteJsonFile(file, document), "the numbers are written");
    rapidjson::Document loaded;
    Fuzz::Check(Serialization::ReadJsonFile(file, loaded), "the numbers are read back");
    const rapidjson::Value& written = document["values"];
    const rapidjson::Value& read = loaded["values"];
    Fuzz::Check(read.Size() == written.Size(), "as many numbers come back");
    for (rapidjson::SizeType i = 0; i < read.Size(); ++i) {
        const double before = written[i].GetDouble();
        const double after = read[i].GetDouble();
        Fuzz::Check(std::memcmp(&before, &after, sizeof before) == 0, "a number comes back bit for bit");
    }
    return 0;
}
