// Audio emitter component: copies share the clips but not the channel group.
#include "components/AudioEmitterComponent.h"

#include <utility>

#include "audio/AudioHooks.h"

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
    // Written by the component persistence.
}

void AudioEmitterComponent::Deserialize(const rapidjson::Value& value) {
    // Written by the component persistence.
}

}  // namespace BK::Component
