// Fuzz target of the video decoder (video/VideoResourceManager.cpp over FFmpeg): any bytes as a
// video file, opened and decoded for up to 16 frames as a video component plays it. Nothing may
// crash or leak; an opened video has a positive size and its texture that size, and a decoded
// frame fills the stream's buffer.
#include <cstdint>
#include <string>

#include "FuzzSupport.h"
#include "video/VideoResourceManager.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

std::string folder;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    Fuzz::SilenceMessages();
    av_log_set_level(AV_LOG_QUIET);
    folder = Fuzz::TemporaryFolder("video");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = folder + "/clip";
    Fuzz::WriteFile(path, data, size);
    BK::Manager::VideoResourceManager videos;
    BK::Video::VideoStream stream;
    BK::Asset::Texture* texture = nullptr;
    if (!videos.Open(stream, path, texture))
        return 0;
    Fuzz::Check(stream.width > 0 && stream.height > 0, "an opened video has a size");
    Fuzz::Check(texture && texture->width == stream.width && texture->height == stream.height,
                "the frame texture has the video's size");
    for (int frame = 0; frame < 16 && !stream.endOfFile; ++frame) {
        if (videos.DecodeNextFrame(stream))
            Fuzz::Check(stream.buffer != nullptr, "a decoded frame is in the buffer");
    }
    videos.Close(stream);
    delete texture;
    return 0;
}
