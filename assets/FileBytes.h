// Reads a whole file into memory for the image, model and shader loaders. Depends on
// platform/GuardedFile.h; the caller passes a native path (platform/Path.h).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace BK::Asset {

// The largest asset file read; a larger one is refused rather than taken into memory.
inline constexpr uint64_t MaxAssetFileBytes = uint64_t{1} << 30;

// The file's bytes; false when it cannot be opened or read. Only a regular file of at most
// MaxAssetFileBytes is read: a device, a pipe or a folder named as an asset (/dev/zero would read
// forever) and a larger file print a message and give false, as a missing file does silently.
bool ReadFileBytes(const std::string& nativePath, std::vector<uint8_t>& bytes);

}  // namespace BK::Asset
