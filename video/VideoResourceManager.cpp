// Video decoding with FFmpeg and upload into the component's frame texture.
#include "video/VideoResourceManager.h"

#include <epoxy/gl.h>

#include <cstring>
#include <string>

extern "C" {
#include <libavutil/dict.h>
#include <libavutil/mem.h>
#include <libavutil/pixfmt.h>
}

#include "platform/GuardedFile.h"
#include "platform/Log.h"
#include "platform/Path.h"

namespace BK::Manager {

namespace {

// The first stream, in index order, that is a video with a decoder and not an attached
// picture (cover art).
int ChooseVideoStream(AVFormatContext* format, const AVCodec*& decoder) {
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        const AVStream* candidate = format->streams[i];
        const AVCodecParameters* parameters = candidate->codecpar;
        if (parameters->codec_type != AVMEDIA_TYPE_VIDEO || parameters->codec_id == AV_CODEC_ID_PNG)
            continue;
        if (candidate->disposition & AV_DISPOSITION_ATTACHED_PIC)
            continue;
        if (const AVCodec* found = avcodec_find_decoder(parameters->codec_id)) {
            decoder = found;
            return static_cast<int>(i);
        }
    }
    return -1;
}

// A clip is one file: FFmpeg may open the name it was given and nothing else, so that names read
// from the clip (playlist segments, image sequences, external references) reach no file, FIFO or
// link at all.
int OpenTheClipOnly(AVFormatContext* format, AVIOContext** io, const char* url, int flags, AVDictionary**) {
    if (!format->url || std::strcmp(url, format->url) != 0)
        return AVERROR(EPERM);
    AVDictionary* fileOnly = nullptr;
    av_dict_set(&fileOnly, "protocol_whitelist", "file", 0);
    const int opened = avio_open2(io, url, flags, &format->interrupt_callback, &fileOnly);
    av_dict_free(&fileOnly);
    return opened;
}

// The demuxer FFmpeg would choose for the file's first bytes; null when none fits.
const AVInputFormat* ProbedFormat(const std::string& url) {
    AVIOContext* io = nullptr;
    AVDictionary* fileOnly = nullptr;
    av_dict_set(&fileOnly, "protocol_whitelist", "file", 0);
    const int opened = avio_open2(&io, url.c_str(), AVIO_FLAG_READ, nullptr, &fileOnly);
    av_dict_free(&fileOnly);
    if (opened < 0)
        return nullptr;
    const AVInputFormat* format = nullptr;
    if (av_probe_input_buffer2(io, &format, url.c_str(), nullptr, 0, 0) < 0)
        format = nullptr;
    avio_closep(&io);
    return format;
}

// Demuxers whose input is a list of other files to read in turn. Some of them open those files
// without io_open, so they are refused by name before they are given the clip.
bool IsPlaylist(const AVInputFormat* format) {
    for (const char* name : {"hls", "dash", "concat", "imf"})
        if (std::strcmp(format->name, name) == 0)
            return true;
    return false;
}

// Opens `url` with `demuxer` into `stream`, as VideoResourceManager::Open describes.
bool OpenAs(VideoResourceManager& videos, Video::VideoStream& stream, const std::string& path, const std::string& url,
            const AVInputFormat* demuxer, Asset::Texture*& frameTexture) {
    // Everything is built in a stream of its own, so that a failure frees what was made and
    // leaves the caller's stream and texture untouched.
    Video::VideoStream opening;
    opening.formatContext = avformat_alloc_context();
    if (!opening.formatContext)
        return false;
    opening.formatContext->io_open = OpenTheClipOnly;
    // A demuxer that opens a file of its own, past io_open, is given the context's protocols: none.
    opening.formatContext->protocol_whitelist = av_strdup("none");
    if (!opening.formatContext->protocol_whitelist ||
        avformat_open_input(&opening.formatContext, url.c_str(), demuxer, nullptr) != 0) {
        avformat_free_context(opening.formatContext);  // null once avformat_open_input has failed
        opening.formatContext = nullptr;
        return false;
    }
    const AVCodec* decoder = nullptr;
    const int index = ChooseVideoStream(opening.formatContext, decoder);
    if (index < 0) {
        videos.Close(opening);
        return false;
    }
    const AVStream* video = opening.formatContext->streams[index];
    // Some containers leave the frame size to the codec (MPEG-4 part 2 in MP4, for one); only
    // then are the first packets probed for it.
    if ((video->codecpar->width <= 0 || video->codecpar->height <= 0) &&
        (avformat_find_stream_info(opening.formatContext, nullptr) < 0 || video->codecpar->width <= 0 ||
         video->codecpar->height <= 0)) {
        videos.Close(opening);
        return false;
    }
    opening.codecContext = avcodec_alloc_context3(decoder);
    if (!opening.codecContext || avcodec_parameters_to_context(opening.codecContext, video->codecpar) < 0 ||
        avcodec_open2(opening.codecContext, decoder, nullptr) < 0) {
        videos.Close(opening);
        return false;
    }
    opening.frame = av_frame_alloc();
    opening.packet = av_packet_alloc();
    if (!opening.frame || !opening.packet) {
        videos.Close(opening);
        return false;
    }
    opening.path = path;
    opening.width = video->codecpar->width;
    opening.height = video->codecpar->height;
    opening.timeBase = video->time_base;
    opening.streamIndex = index;

    videos.Close(stream);
    stream = std::move(opening);  // `opening` receives the closed stream

    delete frameTexture;
    frameTexture = new Asset::Texture(path);
    frameTexture->width = stream.width;
    frameTexture->height = stream.height;
    return true;
}

}  // namespace

VideoResourceManager::VideoResourceManager() = default;

VideoResourceManager::~VideoResourceManager() = default;

bool VideoResourceManager::Open(Video::VideoStream& stream, const std::string& path, Asset::Texture*& frameTexture) {
    // Stored paths keep their Windows spelling ("Resources\Videos\intro.mp4").
    const std::string file = Platform::NativePath(path);
    // The demuxer opens the file itself: a pipe would block it, a device feed it for ever.
    if (Platform::IsReadableRegularFile(file)) {
        // Named as a file, so that a stored name such as "concat:a|b" is not read as a protocol.
        const std::string url = "file:" + file;
        const AVInputFormat* demuxer = ProbedFormat(url);
        if (demuxer && IsPlaylist(demuxer)) {
            Platform::Log(Platform::LogLevel::Error, "Video: \"%s\" is a playlist of other files; it does not play.\n",
                          path.c_str());
            return false;
        }
        if (demuxer && OpenAs(*this, stream, path, url, demuxer, frameTexture))
            return true;
    }
    if (!path.empty())
        Platform::Log(Platform::LogLevel::Error, "Video: \"%s\" could not be opened as a video; it does not play.\n",
                      path.c_str());
    return false;
}

bool VideoResourceManager::DecodeNextFrame(Video::VideoStream& stream) {
    if (!stream.formatContext || !stream.codecContext || !stream.frame || !stream.packet)
        return false;
    // Frames the decoder already holds come first; at the end of the file the decoder is
    // drained (a null packet), so the frames it delays are shown too, and only when it has none
    // left is the end of the file reached.
    for (;;) {
        const int received = avcodec_receive_frame(stream.codecContext, stream.frame);
        if (received == 0)
            break;
        if (received == AVERROR_EOF) {
            stream.endOfFile = true;
            return false;
        }
        if (received != AVERROR(EAGAIN))
            return false;
        const int read = av_read_frame(stream.formatContext, stream.packet);
        if (read == AVERROR_EOF) {
            const int drained = avcodec_send_packet(stream.codecContext, nullptr);
            if (drained < 0 && drained != AVERROR_EOF)
                return false;
            continue;
        }
        if (read < 0)
            return false;
        if (stream.packet->stream_index != stream.streamIndex) {
            av_packet_unref(stream.packet);
            continue;
        }
        const int sent = avcodec_send_packet(stream.codecContext, stream.packet);
        av_packet_unref(stream.packet);
        if (sent < 0)
            return false;
    }

    AVFrame* frame = stream.frame;
    // The scaler and the buffer are sized for the stream; a frame of another size is not
    // converted rather than read or written out of bounds.
    if (frame->width != stream.width || frame->height != stream.height)
        return false;
    if (!stream.scaler) {
        stream.scaler =
            sws_getContext(stream.width, stream.height, static_cast<AVPixelFormat>(frame->format), stream.width,
                           stream.height, AV_PIX_FMT_RGB0, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!stream.scaler)
            return false;
    }
    if (!stream.buffer) {
        stream.buffer = static_cast<uint8_t*>(av_malloc(static_cast<size_t>(stream.width) * stream.height * 4));
        if (!stream.buffer)
            return false;
    }
    const int64_t pts = frame->pts != AV_NOPTS_VALUE ? frame->pts : frame->best_effort_timestamp;
    if (pts != AV_NOPTS_VALUE && stream.timeBase.den != 0)
        stream.currentTime = static_cast<double>(pts) * stream.timeBase.num / stream.timeBase.den;
    uint8_t* const target[4] = {stream.buffer, nullptr, nullptr, nullptr};
    const int targetStride[4] = {stream.width * 4, 0, 0, 0};
    sws_scale(stream.scaler, frame->data, frame->linesize, 0, stream.height, target, targetStride);
    return true;
}

bool VideoResourceManager::UpdateTexture(Video::VideoStream& stream, Asset::Texture* frameTexture) {
    if (!frameTexture || !DecodeNextFrame(stream))
        return false;
    if (frameTexture->id != 0 && frameTexture->path == stream.path) {
        // The texture was made for this stream's size; a texture of another size would be
        // read past the buffer's end.
        if (frameTexture->width != stream.width || frameTexture->height != stream.height)
            return false;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, frameTexture->id);
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, frameTexture->width, frameTexture->height, GL_RGBA, GL_UNSIGNED_BYTE,
                        stream.buffer);
        return true;
    }
    frameTexture->Unload();
    GLuint id = 0;
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, stream.width, stream.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, stream.buffer);
    glGenerateMipmap(GL_TEXTURE_2D);
    frameTexture->path = stream.path;
    frameTexture->width = stream.width;
    frameTexture->height = stream.height;
    frameTexture->id = id;
    return true;
}

void VideoResourceManager::Close(Video::VideoStream& stream) {
    av_freep(&stream.buffer);
    sws_freeContext(stream.scaler);
    stream.scaler = nullptr;
    if (stream.formatContext)
        avformat_close_input(&stream.formatContext);  // frees the context and clears the pointer
    av_frame_free(&stream.frame);
    av_packet_free(&stream.packet);
    avcodec_free_context(&stream.codecContext);
}

}  // namespace BK::Manager
