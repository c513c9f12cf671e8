// Whole-file reads of asset files through the guarded read: regular files only, up to a size cap.
#include "assets/FileBytes.h"

#include "platform/GameFolder.h"
#include "platform/GuardedFile.h"
#include "platform/Log.h"

namespace BK::Asset {

bool ReadFileBytes(const std::string& nativePath, std::vector<uint8_t>& bytes) {
    const Platform::ReadStatus status = Platform::ReadWholeFile(nativePath, MaxAssetFileBytes, bytes);
    if (status == Platform::ReadStatus::NotRegular)
        Platform::Log(Platform::LogLevel::Error, "\"%s\" is not a regular file; it is not read.\n", nativePath.c_str());
    else if (status == Platform::ReadStatus::Outside)
        Platform::ReportOutside(nativePath, "read");
    else if (status == Platform::ReadStatus::TooLarge)
        Platform::Log(Platform::LogLevel::Error, "\"%s\" is larger than %llu MiB; it is not read.\n",
                      nativePath.c_str(), static_cast<unsigned long long>(MaxAssetFileBytes >> 20));
    return status == Platform::ReadStatus::Read;
}

}  // namespace BK::Asset
