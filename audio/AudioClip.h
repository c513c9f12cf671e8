// AudioClip: one sound made from a ".wav" or ".mp3" file, loaded as a sample, a compressed
// sample or a stream, and played on the channel group of an audio emitter. The audio system
// owns the clips (in its clip records). Depends on assets/IAsset.h, platform/Audio.h and the
// audio emitter component.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "assets/IAsset.h"
#include "core/MathTypes.h"
#include "platform/Audio.h"

namespace BK::Component {
struct AudioEmitterComponent;
}

namespace BK::Asset {

class AudioClip : public IAsset {
public:
    // Ends the program with "FMOD System was unable to load" without a system.
    AudioClip(std::string path, int loadKind, uint32_t modeTags, FMOD::System* system);
    // Copies every field; the copy shares the sound (clips are copied before they load).
    AudioClip(const AudioClip& other);
    ~AudioClip() override;

    bool Load() override;
    void Unload() override;

    // Plays on the emitter's group (made under `master` on first use) at `position`.
    void Play(Component::AudioEmitterComponent& emitter, FMOD::ChannelGroup* master, const Math::Vec3& position);
    // Attaches the emitter's profile for this clip to the channel.
    void ApplyProfile(FMOD::Channel* channel, const Component::AudioEmitterComponent& emitter);
    // A stream stops its channel; a sample stops on every group it was played on.
    void Stop();

    // Read for every playing channel through the sound's user data, so kept side by side.
    struct Category {
        int settingType = 0;
        float baseFrequency = 44100.0f;
    };

    bool loaded = false;
    int loadKind = 0;  // 0 sample, 1 compressed sample, 2 stream
    Category category;
    uint32_t mode = 0;
    FMOD::Sound* sound = nullptr;
    FMOD::System* system = nullptr;
    FMOD::Channel* streamChannel = nullptr;
    uint64_t key = 0;
    std::vector<FMOD::ChannelGroup*> playedOn;  // the groups a sample was played on
};

}  // namespace BK::Asset
