// Opens, decodes and closes the video streams that video components own: demuxing and
// decoding with FFmpeg, conversion to 4-byte RGB with swscale, upload into the component's
// frame texture. Holds no state of its own; the engine context installs the live instance
// (Current()) for the video components. Depends on video/VideoStream.h, FFmpeg and
// OpenGL (epoxy).
#pragma once

#include <string>

#include "assets/Texture.h"
#include "core/Installed.h"
#include "video/VideoStream.h"

namespace BK::Manager {

class VideoResourceManager : public Installed<VideoResourceManager> {
public:
    VideoResourceManager();
    ~VideoResourceManager();
    VideoResourceManager(const VideoResourceManager&) = delete;
    VideoResourceManager& operator=(const VideoResourceManager&) = delete;

    // Opens the file's first decodable video stream (attached pictures passed over) into
    // `stream` and replaces `frameTexture` by a new texture of the video's size, not yet
    // uploaded. False on any failure, logged with the path (a playlist naming other files is
    // refused before it is opened); the stream and the texture are then left as they were.
    bool Open(Video::VideoStream& stream, const std::string& path, Asset::Texture*& frameTexture);
    // True when the next frame of the stream was decoded and converted into its buffer; sets
    // the stream's end-of-file flag when reading reaches the end.
    bool DecodeNextFrame(Video::VideoStream& stream);
    // Decodes the next frame and uploads it into the texture (creating its GL texture on the
    // first upload). False when no frame came.
    bool UpdateTexture(Video::VideoStream& stream, Asset::Texture* frameTexture);
    // Frees everything the stream holds; harmless on a closed stream.
    void Close(Video::VideoStream& stream);
};

}  // namespace BK::Manager
