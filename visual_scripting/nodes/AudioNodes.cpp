// Audio function nodes (palette "Audio" / "Others"): play requests that the audio system carries
// out on an emitter, and stopping, pausing and the volume of the clips an emitter plays, through
// the channels of its channel group. The emitter comes by reference from "Get Audio Emitter"; an
// emitter reference that designates nothing does nothing, and so does every node but "Set
// Emitter Volume" while no audio system runs (with a message naming the node).
// Depends on the audio layer (platform/Audio.h), the audio system, the file manager and the
// event bus, all reached through the engine context.
#include "visual_scripting/nodes/AudioNodes.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioSystem.h"
#include "components/AudioEmitterComponent.h"
#include "core/EventBus.h"
#include "engine/GameWindow.h"
#include "events/AudioEvents.h"
#include "managers/FileManager.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting::Nodes {

using Component::AudioEmitterComponent;

namespace {

constexpr int32_t CategoryAudio = 7;

bool AudioRunning(const char* node) {
    const auto& audio = Engine::GameWindow::Instance()->audioSystem;
    if (audio && audio->system)
        return true;
    Platform::Log(Platform::LogLevel::Error, "%s: no audio system is running\n", node);
    return false;
}

// The emitter a reference input designates, when there is one and the audio system runs.
AudioEmitterComponent* Playing(AudioEmitterComponent** emitter, const char* node) {
    if (!emitter || !*emitter || !AudioRunning(node))
        return nullptr;
    return *emitter;
}

// The channels the emitter's group plays now, taken before any is changed: stopping a channel
// retires it from the group and moves the later ones down, so walking by index would skip.
std::vector<FMOD::Channel*> Channels(const AudioEmitterComponent& emitter) {
    std::vector<FMOD::Channel*> channels;
    int count = 0;
    if (!emitter.channelGroup || emitter.channelGroup->getNumChannels(&count) != FMOD_OK)
        return channels;
    for (int i = 0; i < count; ++i) {
        FMOD::Channel* channel = nullptr;
        if (emitter.channelGroup->getChannel(i, &channel) == FMOD_OK && channel)
            channels.push_back(channel);
    }
    return channels;
}

// The first channel whose current sound is named exactly `name` (file name with extension).
FMOD::Channel* ChannelNamed(const AudioEmitterComponent& emitter, const std::string& name) {
    for (FMOD::Channel* channel : Channels(emitter)) {
        FMOD::Sound* sound = nullptr;
        if (channel->getCurrentSound(&sound) != FMOD_OK || !sound)
            continue;
        char soundName[512] = {};
        sound->getName(soundName, sizeof soundName);
        if (std::strcmp(soundName, name.c_str()) == 0)
            return channel;
    }
    return nullptr;
}

struct PlayKind {
    const char* node;
    int32_t loadKind;
    uint32_t mode;
};
constexpr PlayKind Sound{"Play Sound Event", 0, FMOD_3D_INVERSEROLLOFF};
constexpr PlayKind Music{"Play Music Event", 2, FMOD_2D};

template <const PlayKind& Kind>
void Play(AudioEmitterComponent** emitter, std::string* fileName) {
    if (emitter && *emitter && fileName)
        PlayClipFile(**emitter, *fileName, Kind.loadKind, Kind.mode, Kind.node);
}

void StopClip(AudioEmitterComponent** emitter, std::string* name) {
    if (AudioEmitterComponent* playing = Playing(emitter, "Stop Clip"); playing && name) {
        if (FMOD::Channel* channel = ChannelNamed(*playing, *name))
            channel->stop();
    }
}

void StopAllClips(AudioEmitterComponent** emitter) {
    if (AudioEmitterComponent* playing = Playing(emitter, "Stop All Clips")) {
        for (FMOD::Channel* channel : Channels(*playing))
            channel->stop();
    }
}

void PauseClip(AudioEmitterComponent** emitter, std::string* name, bool* paused) {
    if (AudioEmitterComponent* playing = Playing(emitter, "Pause Clip"); playing && name && paused) {
        if (FMOD::Channel* channel = ChannelNamed(*playing, *name))
            channel->setPaused(*paused);
    }
}

void PauseAllClips(AudioEmitterComponent** emitter, bool* paused) {
    if (AudioEmitterComponent* playing = Playing(emitter, "Pause All Clips"); playing && paused) {
        for (FMOD::Channel* channel : Channels(*playing))
            channel->setPaused(*paused);
    }
}

// The audio system applies the volume at its next update.
void SetEmitterVolume(AudioEmitterComponent** emitter, float* volume) {
    if (emitter && *emitter && volume)
        (*emitter)->volume = *volume;
}

}  // namespace

bool PlayClipFile(AudioEmitterComponent& emitter, const std::string& fileName, int32_t loadKind, uint32_t mode,
                  const char* node) {
    return AudioRunning(node) && PublishClipFile(emitter, fileName, loadKind, mode);
}

bool PublishClipFile(AudioEmitterComponent& emitter, const std::string& fileName, int32_t loadKind, uint32_t mode) {
    const auto& files = Engine::GameWindow::Instance()->fileManager;
    const std::shared_ptr<Manager::BaseFileObject> file = files ? files->FindFile(fileName.c_str()).lock() : nullptr;
    if (!file)
        return false;
    PlaySoundEvent event;
    event.emitter = &emitter;
    event.loadType = loadKind;
    event.settingType = 0;
    event.modeTags = static_cast<int32_t>(mode);
    // The path the audio system and the scripts key clips by, so all of them share one load.
    event.clipPath = file->relativePath;
    EventBus::Publish(event);
    return true;
}

void RegisterAudioNodes(Manager::BlackboardManager& manager) {
    const auto row = [&manager](const char* name, auto body) {
        manager.RegisterFunctionNode(name, body, CategoryAudio, SubOthers);
    };
    row("Play Sound Event", &Play<Sound>);
    row("Play Music Event", &Play<Music>);
    row("Stop Clip", &StopClip);
    row("Stop All Clips", &StopAllClips);
    row("Pause Clip", &PauseClip);
    row("Pause All Clips", &PauseAllClips);
    row("Set Emitter Volume", &SetEmitterVolume);
}

}  // namespace BK::VisualScripting::Nodes
