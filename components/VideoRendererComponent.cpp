// Video component: each copy decodes on its own; release frees the decoder and the texture;
// the scene record opens the saved file on reading.
#include "components/VideoRendererComponent.h"

#include <utility>

#include "components/Archive.h"
#include "video/VideoResourceManager.h"

namespace BK::Component {

using Manager::VideoResourceManager;

// The BaseComponent part starts from its defaults instead of being copied, and the stream, texture
// and ended flag start fresh too; only the flags and the path come from the source.
VideoRendererComponent::VideoRendererComponent(const VideoRendererComponent& other)
    : Serialization::SerializarInterface(other), BKCS::BaseComponent(), play(other.play), loop(other.loop) {
    _filepath = other._filepath;
    if (other.opened)
        OpenVideo();
}

VideoRendererComponent& VideoRendererComponent::operator=(const VideoRendererComponent& other) {
    if (this == &other)
        return *this;
    CloseVideo();
    // CloseVideo leaves this flag alone and OpenVideo runs only for an open source, so without the
    // reset a copy of a closed source would still count as open.
    opened = false;
    ended = false;
    play = other.play;
    loop = other.loop;
    _filepath = other._filepath;
    if (other.opened)
        OpenVideo();
    return *this;
}

// Nulling the source's frameTexture leaves one holder of the texture; otherwise releasing both
// components would delete it twice.
VideoRendererComponent::VideoRendererComponent(VideoRendererComponent&& other) noexcept
    : Serialization::SerializarInterface(other),
      BKCS::BaseComponent(other),
      stream(std::move(other.stream)),
      play(other.play),
      loop(other.loop),
      frameTexture(std::exchange(other.frameTexture, nullptr)),
      _filepath(std::move(other._filepath)),
      opened(std::exchange(other.opened, false)),
      ended(other.ended) {}

VideoRendererComponent& VideoRendererComponent::operator=(VideoRendererComponent&& other) noexcept {
    if (this == &other)
        return *this;
    // Frees this component's own texture while the pointer is still held, since it is overwritten
    // below.
    CloseVideo();
    owner = other.owner;
    stream = std::move(other.stream);  // the source gets the closed stream
    play = other.play;
    loop = other.loop;
    frameTexture = std::exchange(other.frameTexture, nullptr);
    _filepath = std::move(other._filepath);
    opened = std::exchange(other.opened, false);
    ended = other.ended;
    return *this;
}

void VideoRendererComponent::Release() {
    CloseVideo();
}

void VideoRendererComponent::SetVideo(const std::string& path) {
    if (path == _filepath)
        return;
    // Only the stream is closed here: the old frameTexture is handed on to Open, and OpenVideo
    // deletes it if opening fails.
    if (auto* videos = VideoResourceManager::Current())
        videos->Close(stream);
    _filepath = path;
    ended = false;
    OpenVideo();
}

void VideoRendererComponent::CloseVideo() {
    if (auto* videos = VideoResourceManager::Current())
        videos->Close(stream);
    delete frameTexture;
    frameTexture = nullptr;
}

void VideoRendererComponent::OpenVideo() {
    auto* videos = VideoResourceManager::Current();
    if (videos && videos->Open(stream, _filepath, frameTexture)) {
        videos->UpdateTexture(stream, frameTexture);
        opened = true;
        return;
    }
    // Reached without a manager as well as after a failed Open. Nulling the pointer keeps a later
    // CloseVideo from deleting the texture again.
    delete frameTexture;
    frameTexture = nullptr;
    if (videos)
        videos->Close(stream);
    opened = false;
}

template <class Archive>
void VideoRendererComponent::Persist(Archive& archive) {
    // The path read goes through SetVideo, which opens the file; an absent key reads as "".
    std::string read;
    // Reading must not go straight into _filepath: SetVideo would then compare the new path with
    // itself and return without opening. With "a" held and "b" read, the local string lets it see
    // the change.
    std::string& path = Archive::Writing ? _filepath : read;
    archive.Value("Filepath", path);
    archive.Value("Play", play);
    archive.Value("Loop", loop);
    if constexpr (!Archive::Writing) {
        // A refused path keeps the current video, though Play and Loop have already been taken
        // from the record.
        if (Detail::StaysInGameFolder("Filepath", path))
            SetVideo(path);
    }
}

void VideoRendererComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void VideoRendererComponent::Deserialize(const rapidjson::Value& value) {
    // Outside a load nothing is read, and an empty path would close the video and forget it.
    if (!Serializer::Instance().IsReading())
        return;
    ReadArchive archive(value);
    Persist(archive);
}

}  // namespace BK::Component
