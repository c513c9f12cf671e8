// Audio clips: loading through the sound layer, playing on an emitter's channel group in 2D or
// 3D, attaching the emitter's profile and stopping.
#include "audio/AudioClip.h"

#include <algorithm>
#include <cstdlib>

#include "audio/DSPProfile.h"
#include "components/AudioEmitterComponent.h"
#include "core/HashString.h"
#include "platform/Log.h"

namespace BK::Asset {

using Audio::CheckResult;

AudioClip::AudioClip(std::string path, int loadKind, uint32_t modeTags, FMOD::System* system)
    : IAsset(std::move(path)), loadKind(loadKind), mode(modeTags), system(system) {
    if (!system) {
        Platform::Log(Platform::LogLevel::Error, "FMOD System was unable to load\n");
        std::exit(1);
    }
    // The create flag becomes part of mode, which Load passes to createSound. Another loadKind
    // adds no flag.
    if (loadKind == 0)
        mode |= FMOD_CREATESAMPLE;
    else if (loadKind == 1)
        mode |= FMOD_CREATECOMPRESSEDSAMPLE;
    else if (loadKind == 2)
        mode |= FMOD_CREATESTREAM;
    // Reads the member, because the parameter of the same name has been moved from. The audio
    // system files its clip records under the same hash of the path.
    key = HashString(this->path);
}

AudioClip::AudioClip(const AudioClip& other)
    : IAsset(other.path),
      loaded(other.loaded),
      loadKind(other.loadKind),
      category(other.category),
      mode(other.mode),
      sound(other.sound),
      system(other.system),
      streamChannel(other.streamChannel),
      key(other.key),
      playedOn(other.playedOn) {}

AudioClip::~AudioClip() {
    // Each object releases the sound it holds, with no count shared between copies. That is why a
    // clip may be copied only while its sound is still null.
    if (sound)
        CheckResult(sound->release());
}

bool AudioClip::Load() {
    loaded = CheckResult(system->createSound(path.c_str(), mode, nullptr, &sound));
    if (sound)
        CheckResult(sound->setMode(mode));
    return loaded;
}

void AudioClip::Unload() {
    if (sound)
        CheckResult(sound->release());
    // Keeps the destructor from releasing the sound a second time, and lets LoadClip see that the
    // clip has to be loaded again.
    sound = nullptr;
}

void AudioClip::Play(Component::AudioEmitterComponent& emitter, FMOD::ChannelGroup* master,
                     const Math::Vec3& position) {
    if (!emitter.channelGroupCreated) {
        CheckResult(system->createChannelGroup(nullptr, &emitter.channelGroup));
        if (emitter.channelGroup && master)
            CheckResult(master->addGroup(emitter.channelGroup, true, nullptr));
        // Set even when the group could not be created, so creation is tried once. With a null
        // group, FMOD plays the sound on its master group.
        emitter.channelGroupCreated = true;
    }
    FMOD::Channel* channel = nullptr;
    if (mode & FMOD_2D) {
        CheckResult(system->playSound(sound, emitter.channelGroup, false, &channel));
        if (channel) {
            if (mode & FMOD_LOOP_NORMAL)
                channel->setMode(FMOD_LOOP_NORMAL);
            channel->set3DMinMaxDistance(emitter.minDistance, emitter.maxDistance);
            channel->setVolume(emitter.volume);
            // Read from the new channel before any time scaling, because Update multiplies this
            // base by the time scale. It is stored per clip, so all channels of the clip share it.
            channel->getFrequency(&category.baseFrequency);
        }
    } else if (mode & FMOD_3D_INVERSEROLLOFF) {
        CheckResult(system->playSound(sound, emitter.channelGroup, false, &channel));
        if (channel) {
            if (mode & FMOD_LOOP_NORMAL)
                channel->setMode(FMOD_LOOP_NORMAL);
            // The inverse rolloff tag only selects this branch. The channel itself fades linearly,
            // from full volume at minDistance to silence at maxDistance.
            channel->setMode(FMOD_3D_LINEARROLLOFF);
            channel->getFrequency(&category.baseFrequency);
            const FMOD_VECTOR at{position.x, position.y, position.z};
            const FMOD_VECTOR still{};
            channel->set3DAttributes(&at, &still);
            channel->set3DMinMaxDistance(emitter.minDistance, emitter.maxDistance);
            channel->setVolume(emitter.volume);
        }
    } else {
        Platform::Log(Platform::LogLevel::Error, "AudioClip does not have 2D or 3D tag applied\n");
        return;
    }
    ApplyProfile(channel, emitter);
    // A stream has one channel to remember. A sample can sound on many groups at once, so Stop
    // needs the list of them, each entered once.
    if (loadKind == 2)
        streamChannel = channel;
    else if (emitter.channelGroup &&
             std::find(playedOn.begin(), playedOn.end(), emitter.channelGroup) == playedOn.end())
        playedOn.push_back(emitter.channelGroup);
}

void AudioClip::ApplyProfile(FMOD::Channel* channel, const Component::AudioEmitterComponent& emitter) {
    for (const auto& [name, entry] : emitter.clips) {
        // The entry is found by the address of the clip. An entry without a profile is passed
        // over, so a null channel is reported only when there are effects to attach.
        if (entry.clip != this || !entry.profile)
            continue;
        if (!channel) {
            Platform::Log(Platform::LogLevel::Error, "Channel provided is null\n");
            return;
        }
        int index = 0;
        for (const auto& [type, dsp] : entry.profile->dsps)
            CheckResult(channel->addDSP(index++, dsp));
        return;
    }
}

void AudioClip::Stop() {
    if (loadKind == 2) {
        if (!streamChannel) {
            Platform::Log(Platform::LogLevel::Error,
                          "Either AudioClip is a sample or clip has not been played before\n");
            return;
        }
        bool playing = false;
        // The channel may have ended since Play. The query then leaves playing false and there is
        // nothing to stop.
        CheckResult(streamChannel->isPlaying(&playing));
        if (playing)
            streamChannel->stop();
        return;
    }
    for (FMOD::ChannelGroup* group : playedOn) {
        int count = 0;
        group->getNumChannels(&count);
        // Runs from the last channel down, since a stopped channel leaves the group and would
        // shift the ones after it: stopping index 0 of 3 turns index 1 into 0.
        for (int i = count - 1; i >= 0; --i) {
            FMOD::Channel* channel = nullptr;
            FMOD::Sound* current = nullptr;
            // The group also carries the emitter's other clips, so only channels playing this
            // sound are stopped. The last test keeps a null sound from matching a null one.
            if (group->getChannel(i, &channel) == FMOD_OK && channel->getCurrentSound(&current) == FMOD_OK &&
                current == sound && sound)
                channel->stop();
        }
    }
}

}  // namespace BK::Asset
