// Component 7: a 3D sound source: its settings, the channel group the audio system makes for
// it on first use, the fades in progress and its clips by name. The clips and their effect
// profiles belong to the audio system and are shared by copies; the channel group and the
// fades are the emitter's own and are never shared: a copy starts without a group, so the
// audio system gives it one of its own. Release stops everything the emitter plays and
// empties its clip table. Depends on the audio declarations, ecs/BaseComponent.h,
// serialization/SerializarInterface.h and reflection/Reflection.h.
#pragma once

#include <list>
#include <map>
#include <string>

#include "components/hooks/AudioCrossfade.h"
#include "components/hooks/AudioTypes.h"
#include "core/TypeName.h"
#include "ecs/BaseComponent.h"
#include "reflection/Reflection.h"
#include "serialization/SerializarInterface.h"

namespace BK::Component {

struct EmitterClipEntry {
    Asset::AudioClip* clip = nullptr;
    Audio::DSPProfile* profile = nullptr;  // effects applied to the clip, or none
};

struct AudioEmitterComponent : Serialization::SerializarInterface, BKCS::BaseComponent {
    AudioEmitterComponent() = default;
    AudioEmitterComponent(const AudioEmitterComponent& other);
    AudioEmitterComponent& operator=(const AudioEmitterComponent& other);
    AudioEmitterComponent(AudioEmitterComponent&& other) noexcept;
    AudioEmitterComponent& operator=(AudioEmitterComponent&& other) noexcept;
    ~AudioEmitterComponent() override = default;

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;
    // Stops every channel of the group and every clip, and empties the clip table; the group,
    // its created flag, the settings and the fades stay.
    void Release() override;
    // The channel of the group whose sound has the name (compared without extensions), or null.
    FMOD::Channel* GetChannel(const std::string& clipName) const;

    bool playOnAwake = false;
    bool muted = false;
    bool channelGroupCreated = false;
    float volume = 1.0f;
    float minDistance = 0.5f;
    float maxDistance = 150.0f;
    std::list<Audio::AudioCrossfade> crossfades;
    FMOD::ChannelGroup* channelGroup = nullptr;
    std::map<std::string, EmitterClipEntry> clips;  // by clip file name

private:
    void CopySettings(const AudioEmitterComponent& other);

    // The scene record's keys in file order, walked by Serialize with the writing archive and by
    // Deserialize with the reading one (components/Archive.h); defined beside them.
    template <class Archive>
    void Persist(Archive& archive);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::AudioEmitterComponent)

// The reflected members: vocabulary only, since the component writes and reads itself (mode 2)
// and no file uses these keys.
template <>
struct Reflection::Members<BK::Component::AudioEmitterComponent> {
    static void Register() {
        using BK::Component::AudioEmitterComponent;
        BK_MEMBER(AudioEmitterComponent, muted, "muted", bool);
        BK_MEMBER(AudioEmitterComponent, playOnAwake, "playOnAwake", bool);
        BK_MEMBER(AudioEmitterComponent, volume, "volume", float);
        BK_MEMBER(AudioEmitterComponent, minDistance, "minDistance", float);
        BK_MEMBER(AudioEmitterComponent, maxDistance, "maxDistance", float);
    }
};
