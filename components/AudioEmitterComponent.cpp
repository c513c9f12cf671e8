// Audio emitter component: copies share the clips but not the channel group; the scene record
// names the clips, and reading it asks the audio system to load them.
#include "components/AudioEmitterComponent.h"

#include <cstdio>
#include <utility>

#include "components/detail/Persistence.h"
#include "components/hooks/AudioHooks.h"
#include "core/EventBus.h"
#include "events/AudioEvents.h"

namespace BK::Component {

AudioEmitterComponent::AudioEmitterComponent(const AudioEmitterComponent& other)
    : Serialization::SerializarInterface(other), BKCS::BaseComponent(other) {
    CopySettings(other);
}

AudioEmitterComponent& AudioEmitterComponent::operator=(const AudioEmitterComponent& other) {
    if (this != &other)
        CopySettings(other);  // the target keeps its own group and fades
    return *this;
}

AudioEmitterComponent::AudioEmitterComponent(AudioEmitterComponent&& other) noexcept
    : Serialization::SerializarInterface(other),
      BKCS::BaseComponent(other),
      playOnAwake(other.playOnAwake),
      muted(other.muted),
      channelGroupCreated(std::exchange(other.channelGroupCreated, false)),
      volume(other.volume),
      minDistance(other.minDistance),
      maxDistance(other.maxDistance),
      crossfades(std::move(other.crossfades)),
      channelGroup(std::exchange(other.channelGroup, nullptr)),
      clips(std::move(other.clips)) {}

AudioEmitterComponent& AudioEmitterComponent::operator=(AudioEmitterComponent&& other) noexcept {
    if (this == &other)
        return *this;
    owner = other.owner;
    playOnAwake = other.playOnAwake;
    muted = other.muted;
    volume = other.volume;
    minDistance = other.minDistance;
    maxDistance = other.maxDistance;
    // The group travels with its fades. A source without one leaves the target its own; a
    // source with one gets the target's in exchange, so no group is lost or held twice.
    if (other.channelGroup || other.channelGroupCreated) {
        std::swap(channelGroupCreated, other.channelGroupCreated);
        std::swap(channelGroup, other.channelGroup);
        crossfades.swap(other.crossfades);
    }
    clips = std::move(other.clips);
    other.clips.clear();
    return *this;
}

void AudioEmitterComponent::CopySettings(const AudioEmitterComponent& other) {
    playOnAwake = other.playOnAwake;
    muted = other.muted;
    volume = other.volume;
    minDistance = other.minDistance;
    maxDistance = other.maxDistance;
    clips = other.clips;
}

void AudioEmitterComponent::Release() {
    const Audio::AudioHooks& audio = Audio::GetAudioHooks();
    if (channelGroup && audio.stopChannelGroup)
        audio.stopChannelGroup(channelGroup);
    if (audio.stopClip) {
        for (auto& [name, entry] : clips) {
            if (entry.clip)
                audio.stopClip(entry.clip);
        }
    }
    clips.clear();
}

void AudioEmitterComponent::Serialize() {
    Serializer& serializer = Serializer::Instance();
    serializer.WriteBool("PlayOnAwake", &playOnAwake);
    serializer.WriteBool("muted", &muted);
    serializer.WriteFloat("volume", &volume);
    serializer.WriteFloat("min", &minDistance);
    serializer.WriteFloat("max", &maxDistance);

    const Audio::AudioHooks& audio = Audio::GetAudioHooks();
    serializer.BeginArray("AEmitterComp");
    for (const auto& [name, entry] : clips) {
        int loadType = 0;
        int modeTags = 0;
        int settingType = 0;
        if (entry.clip && audio.clipSettings)
            audio.clipSettings(entry.clip, &loadType, &modeTags, &settingType);
        const char* profile = entry.profile && audio.profileName ? audio.profileName(entry.profile) : nullptr;
        // The raw appends do not test the writing state themselves.
        if (serializer.IsWriting())
            serializer.AddStringMember("ClipName", name);
        serializer.WriteInt("LoadType", &loadType);
        serializer.WriteInt("ModeTags", &modeTags);
        serializer.WriteInt("SettingType", &settingType);
        if (serializer.IsWriting())
            serializer.AddStringMember("ProfileName", profile ? profile : "nil");
        serializer.NextArrayElement();
    }
    serializer.EndArray();
}

void AudioEmitterComponent::Deserialize(const rapidjson::Value& value) {
    // Read directly: an absent key gives false or 0, not the default.
    // Outside a load nothing is read, so no clip could be named either.
    Serializer& serializer = Serializer::Instance();
    if (!serializer.IsReading())
        return;
    volume = 0.0f;
    minDistance = 0.0f;
    maxDistance = 0.0f;
    serializer.ReadBool(Detail::MemberOrNull(value, "PlayOnAwake"), &playOnAwake);
    serializer.ReadBool(Detail::MemberOrNull(value, "muted"), &muted);
    serializer.ReadFloat(Detail::MemberOrNull(value, "volume"), &volume);
    serializer.ReadFloat(Detail::MemberOrNull(value, "min"), &minDistance);
    serializer.ReadFloat(Detail::MemberOrNull(value, "max"), &maxDistance);

    const rapidjson::Value* entries = Detail::FindArray(value, "AEmitterComp");
    if (!entries)
        return;
    for (const rapidjson::Value& element : entries->GetArray()) {
        if (!element.IsObject())
            continue;
        LoadEmitterClip load;
        load.emitter = this;
        load.loadType = 0;
        load.modeTags = 0;
        load.settingType = 0;
        serializer.ReadString(Detail::MemberOrNull(element, "ClipName"), &load.clipName);
        serializer.ReadInt(Detail::MemberOrNull(element, "LoadType"), &load.loadType);
        serializer.ReadInt(Detail::MemberOrNull(element, "ModeTags"), &load.modeTags);
        serializer.ReadInt(Detail::MemberOrNull(element, "SettingType"), &load.settingType);
        serializer.ReadString(Detail::MemberOrNull(element, "ProfileName"), &load.profileName);
        // Both pick an entry of a three-entry table in the audio system.
        for (auto [key, field] : {std::pair{"LoadType", &load.loadType}, std::pair{"SettingType", &load.settingType}}) {
            if (*field < 0 || *field > 2) {
                std::printf("\"%s\" %d of clip \"%s\" is out of range (0 to 2); 0 is used.\n", key, *field,
                            load.clipName.c_str());
                *field = 0;
            }
        }
        Publish(load);
    }
}

}  // namespace BK::Component
