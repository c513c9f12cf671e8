// The decoder state a video component owns: the open file, its frame size and timing, the
// converted frame pixels and the FFmpeg objects. VideoResourceManager opens, decodes and
// closes it; a default stream is closed. It cannot be copied (it owns the FFmpeg objects);
// moving hands them over and leaves the source closed. Depends on FFmpeg.
#pragma once

#include <cstdint>
#include <string>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/rational.h>
#include <libswscale/swscale.h>
}

namespace BK::Video {

struct VideoStream {
    VideoStream() = default;
    VideoStream(const VideoStream&) = delete;
    VideoStream& operator=(const VideoStream&) = delete;
    VideoStream(VideoStream&& other) noexcept { Swap(other); }
    // The target's previous contents go to the source, whose owner closes them.
    VideoStream& operator=(VideoStream&& other) noexcept {
        Swap(other);
        return *this;
    }
    void Swap(VideoStream& other) noexcept;

    // True while a decoder is open.
    bool IsOpen() const { return formatContext != nullptr; }

    std::string path;
    int32_t width = 0;
    int32_t height = 0;
    uint8_t* buffer = nullptr;  // width * height * 4 bytes of RGB0 pixels, made at the first frame
    AVRational timeBase{0, 1};  // units of the frames' presentation times
    double currentTime = 0.0;   // seconds: presentation time of the last decoded frame
    float elapsed = 0.0f;       // seconds: the playback clock
    bool endOfFile = false;
    AVFormatContext* formatContext = nullptr;
    AVCodecContext* codecContext = nullptr;
    int32_t streamIndex = -1;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    SwsContext* scaler = nullptr;  // made at the first frame
};

inline void VideoStream::Swap(VideoStream& other) noexcept {
    using std::swap;
    swap(path, other.path);
    swap(width, other.width);
    swap(height, other.height);
    swap(buffer, other.buffer);
    swap(timeBase, other.timeBase);
    swap(currentTime, other.currentTime);
    swap(elapsed, other.elapsed);
    swap(endOfFile, other.endOfFile);
    swap(formatContext, other.formatContext);
    swap(codecContext, other.codecContext);
    swap(streamIndex, other.streamIndex);
    swap(frame, other.frame);
    swap(packet, other.packet);
    swap(scaler, other.scaler);
}

}  // namespace BK::Video
