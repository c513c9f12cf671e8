// Reads a whole file into memory for the image and model loaders. Depends on the C++ standard
// library only; the caller passes a native path (platform/Path.h).
#pragma once

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace BK::Asset {

// The file's bytes; false when it cannot be opened or read.
inline bool ReadFileBytes(const std::string& nativePath, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::ifstream in(nativePath, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

}  // namespace BK::Asset
