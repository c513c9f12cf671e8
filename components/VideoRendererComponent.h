// Component 17: a video played onto a texture: the decoder state, the frame texture the
// decoder fills (the component's own, not an AssetManager asset), the file and the play and
// loop flags. A copy never takes the source's decoder: when the source is open, the copy opens
// its own on the same file. A move hands the decoder and texture over. Release closes the
// decoder and deletes the texture; the destructor leaves them alone.
// Depends on video/, assets/Texture.h, ecs/BaseComponent.h, serialization/SerializarInterface.h
// and reflection/Reflection.h.
#pragma once

#include <string>

#include "assets/Texture.h"
#include "core/TypeName.h"
#include "ecs/BaseComponent.h"
#include "reflection/Reflection.h"
#include "serialization/SerializarInterface.h"
#include "video/VideoStream.h"

namespace BK::Component {

struct VideoRendererComponent : Serialization::SerializarInterface, BKCS::BaseComponent {
    VideoRendererComponent() = default;
    VideoRendererComponent(const VideoRendererComponent& other);
    VideoRendererComponent& operator=(const VideoRendererComponent& other);
    VideoRendererComponent(VideoRendererComponent&& other) noexcept;
    VideoRendererComponent& operator=(VideoRendererComponent&& other) noexcept;
    ~VideoRendererComponent() override = default;

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;
    void Release() override;

    // Points the component at another file: nothing for the path it already has (even one that
    // failed to open); otherwise closes the current video, stores the path and opens it,
    // uploading its first frame. A file that does not open leaves the component closed.
    void SetVideo(const std::string& path);

    Video::VideoStream stream;
    bool play = false;
    bool loop = false;  // at the end the video rewinds; play stays set only when looping
    Asset::Texture* frameTexture = nullptr;
    std::string _filepath;
    bool opened = false;  // a decoder is open on _filepath and its first frame was uploaded
    bool ended = false;   // the end was reached at least once since the path was set

private:
    void CloseVideo();
    void OpenVideo();

    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::VideoRendererComponent)

// The reflected members: vocabulary only, since the component writes and reads itself (mode 2)
// and no file uses these keys.
template <>
struct Reflection::Members<BK::Component::VideoRendererComponent> {
    static void Register() {
        using BK::Component::VideoRendererComponent;
        BK_MEMBER(VideoRendererComponent, _filepath, "_filepath", std::string);
    }
};
