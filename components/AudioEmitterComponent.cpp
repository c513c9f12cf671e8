// Audio emitter component: copies share the clips but not the channel group; the scene record
// names the clips, and reading it asks the audio system to load them.
#include "components/AudioEmitterComponent.h"

#include <utility>
#include <vector>

#include "components/Archive.h"
#include "components/hooks/AudioHooks.h"
#include "core/EventBus.h"
#include "events/AudioEvents.h"
#include "platform/Audio.h"
#include "platform/Log.h"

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

namespace {

std::string WithoutExtension(const std::string& name) {
    const size_t dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

FMOD::Channel* AudioEmitterComponent::GetChannel(const std::string& clipName) const {
    if (!channelGroup)
        return nullptr;
    const std::string wanted = WithoutExtension(clipName);
    int count = 0;
    channelGroup->getNumChannels(&count);
    for (int i = 0; i < count; ++i) {
        FMOD::Channel* channel = nullptr;
        FMOD::Sound* sound = nullptr;
        if (channelGroup->getChannel(i, &channel) != FMOD_OK || !channel ||
            channel->getCurrentSound(&sound) != FMOD_OK || !sound)
            continue;
        char name[256] = {};
        sound->getName(name, sizeof name);
        if (WithoutExtension(name) == wanted)
            return channel;
    }
    return nullptr;
}

// [SECTION] Scene record ------------------------------------------------------------------------

namespace {

// A kind of a clip that picks an entry of a three-entry table in the audio system; one read
// outside the table becomes 0.
template <class Archive>
void PersistClipKind(Archive& archive, const char* key, int32_t& kind, const std::string& clipName) {
    archive.Direct(key, kind);
    if constexpr (!Archive::Writing) {
        if (kind < 0 || kind > 2) {
            Platform::Log(Platform::LogLevel::Warning,
                          "\"%s\" %d of clip \"%s\" is out of range (0 to 2); 0 is used.\n", key, kind,
                          clipName.c_str());
            kind = 0;
        }
    }
}

// One element of "AEmitterComp": a clip as the audio system loads it.
template <class Archive>
void PersistClip(Archive& archive, LoadEmitterClip& clip) {
    archive.Direct("ClipName", clip.clipName);
    PersistClipKind(archive, "LoadType", clip.loadType, clip.clipName);
    archive.Direct("ModeTags", clip.modeTags);
    PersistClipKind(archive, "SettingType", clip.settingType, clip.clipName);
    archive.Direct("ProfileName", clip.profileName);
}

// The clips in use, as the audio system would load them again.
std::vector<LoadEmitterClip> ClipRecordsOf(const AudioEmitterComponent& emitter) {
    const Audio::AudioHooks& audio = Audio::GetAudioHooks();
    std::vector<LoadEmitterClip> records;
    records.reserve(emitter.clips.size());
    for (const auto& [name, entry] : emitter.clips) {
        LoadEmitterClip& clip = records.emplace_back();
        clip.clipName = name;
        clip.loadType = clip.modeTags = clip.settingType = 0;
        if (entry.clip && audio.clipSettings)
            audio.clipSettings(entry.clip, &clip.loadType, &clip.modeTags, &clip.settingType);
        const char* profile = entry.profile && audio.profileName ? audio.profileName(entry.profile) : nullptr;
        clip.profileName = profile ? profile : "nil";
    }
    return records;
}

}  // namespace

template <class Archive>
void AudioEmitterComponent::Persist(Archive& archive) {
    // Read key by key: an absent key gives false or 0, not the default. Outside a load nothing
    // is read, so no clip could be named either.
    archive.Direct("PlayOnAwake", playOnAwake);
    archive.Direct("muted", muted);
    archive.Direct("volume", volume);
    archive.Direct("min", minDistance);
    archive.Direct("max", maxDistance);
    // The clips as the audio system loads them: written from the clips in use, and each one read
    // is handed to the audio system (the component lists none itself).
    std::vector<LoadEmitterClip> records;
    if constexpr (Archive::Writing)
        records = ClipRecordsOf(*this);
    archive.Array("AEmitterComp", records, [&](auto& element, std::size_t, LoadEmitterClip& clip) {
        PersistClip(element, clip);
        if constexpr (!Archive::Writing) {
            clip.emitter = this;
            if (Detail::StaysInGameFolder("ClipName", clip.clipName))
                Publish(clip);
        }
        return false;
    });
}

void AudioEmitterComponent::Serialize() {
    WriteArchive archive;
    Persist(archive);
}

void AudioEmitterComponent::Deserialize(const rapidjson::Value& value) {
    ReadArchive archive(value);
    Persist(archive);
}

}  // namespace BK::Component
