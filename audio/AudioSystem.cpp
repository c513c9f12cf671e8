// The audio system.
//
// [SECTION] Start and end
// [SECTION] Frame update: emitters, crossfades, categories, listener
// [SECTION] Requests: play, load, listener
// [SECTION] Scene state and focus
// [SECTION] The "AudioProfiles" section
#include "audio/AudioSystem.h"

#include <cmath>
#include <cstdlib>
#include <unordered_map>

#include "components/AudioEmitterComponent.h"
#include "components/AudioListenerComponent.h"
#include "components/TransformComponent.h"
#include "components/hooks/AudioHooks.h"
#include "core/EventBus.h"
#include "core/HashString.h"
#include "ecs/World.h"
#include "events/AudioEvents.h"
#include "events/EditorEvents.h"
#include "events/SceneEvents.h"
#include "events/WindowEvents.h"
#include "managers/FileManager.h"
#include "managers/TimeManager.h"
#include "platform/Log.h"
#include "serialization/Serializer.h"

namespace BK::System {

using Audio::CheckResult;
using Component::AudioEmitterComponent;
using Component::AudioListenerComponent;
using Component::TransformComponent;

namespace {

// The hooks the emitter component calls through.
void StopGroup(FMOD::ChannelGroup* group) {
    group->stop();
}
void StopClip(Asset::AudioClip* clip) {
    clip->Stop();
}
void ClipSettings(const Asset::AudioClip* clip, int* loadType, int* modeTags, int* settingType) {
    *loadType = clip->loadKind;
    // The record keeps the tags the clip was asked for, not the create flag its kind added.
    *modeTags = static_cast<int>(clip->mode & ~(FMOD_CREATESAMPLE | FMOD_CREATECOMPRESSEDSAMPLE | FMOD_CREATESTREAM));
    *settingType = clip->category.settingType;
}
const char* ProfileName(const Audio::DSPProfile* profile) {
    // The text up to the first NUL, in a buffer that outlives the call's use.
    static std::string text;
    // The buffer is shared by all calls, so a returned pointer shows the name only until the next
    // call.
    text = profile->NameText();
    return text.c_str();
}

}  // namespace

// [SECTION] Start and end --------------------------------------------------------------------------

AudioSystem::~AudioSystem() {
    // Exit clears the flag, so a system that was ended by hand is not ended twice.
    if (started)
        Exit();
}

void AudioSystem::Init() {
    // The handlers are registered before the FMOD system exists; the play and load requests do
    // nothing while system is null.
    Subscribe<PlaySoundEvent>(this, [this](const PlaySoundEvent* e) { return OnPlaySound(*e); });
    Subscribe<SetGlobalListener>(this, [this](const SetGlobalListener* e) {
        // Entity 0 is an entity like any other; only NoEntity names none.
        if (e->entity != NoEntity)
            listener = e->entity;
        return true;
    });
    Subscribe<LoadEmitterClip>(this, [this](const LoadEmitterClip* e) { return OnLoadEmitterClip(*e); });
    Subscribe<ScenePlayEvent>(this, [this](const ScenePlayEvent*) {
        PlayOnAwake();
        return false;
    });
    Subscribe<SceneUnpauseEvent>(this, [this](const SceneUnpauseEvent*) {
        OnScenePaused(false);
        return false;
    });
    Subscribe<ScenePauseEvent>(this, [this](const ScenePauseEvent*) {
        OnScenePaused(true);
        return false;
    });
    Subscribe<SceneStopEvent>(this, [this](const SceneStopEvent*) {
        OnSceneStop();
        return false;
    });
    Subscribe<NewSceneEvent>(this, [this](const NewSceneEvent*) {
        // Makes the next UpdateListener search the new scene for a listener.
        listener = NoEntity;
        return false;
    });
    Subscribe<SceneChangeEvent>(this, [this](const SceneChangeEvent*) {
        // Stopping comes first, because StopAll reaches the playing clips through the records that
        // ReleaseAllClips destroys.
        StopAll();
        ReleaseAllClips();
        return false;
    });
    Subscribe<SceneResetBBEvent>(this, [this](const SceneResetBBEvent*) {
        StopAll();
        ReleaseAllClips();
        return false;
    });
    Subscribe<WindowsGainFocusEvent>(this, [this](const WindowsGainFocusEvent*) {
        SetFocus(true);
        return false;
    });
    Subscribe<WindowsLoseFocusEvent>(this, [this](const WindowsLoseFocusEvent*) {
        SetFocus(false);
        return false;
    });

    const bool created = CheckResult(FMOD::System_Create(&system));
    // The first argument is the highest number of channels FMOD can have playing at once, virtual
    // ones included. The system is initialised only if it was created, and without it the program
    // ends.
    if (!created || !CheckResult(system->init(2048, initFlags, nullptr))) {
        Platform::Log(Platform::LogLevel::Error, "FMOD System was unable to load\n");
        std::exit(1);
    }
    // Warns only when the silent output was not asked for through initFlags.
    if (system->isLoopback() && !(initFlags & FMOD_INIT_LOOPBACK))
        Platform::Log(Platform::LogLevel::Warning,
                      "No audio output device: sound is mixed at real-time pace and discarded.\n");
    // The arguments are the Doppler scale (twice the natural shift), the units per metre and the
    // rolloff scale.
    CheckResult(system->set3DSettings(2.0f, 1.0f, 1.0f));
    CheckResult(system->getMasterChannelGroup(&master));
    profiles.emplace_back("Default Profile");

    Audio::AudioHooks& hooks = Audio::GetAudioHooks();
    hooks.stopChannelGroup = StopGroup;
    hooks.stopClip = StopClip;
    hooks.clipSettings = ClipSettings;
    hooks.profileName = ProfileName;
    // Set last, so Exit does nothing for a system whose Init never finished.
    started = true;
}

void AudioSystem::Exit() {
    if (!started)
        return;
    started = false;
    // Cleared before anything is torn down, so an emitter released from here on finds no hook and
    // calls nothing.
    Audio::GetAudioHooks() = Audio::AudioHooks{};
    // No emitter may keep a clip or a group of the system that goes.
    if (mWorld) {
        ForEachLiveEmitter([](Entity, AudioEmitterComponent& emitter) {
            emitter.clips.clear();
            emitter.crossfades.clear();
            emitter.channelGroup = nullptr;
            emitter.channelGroupCreated = false;
        });
    }
    // The records go before the FMOD system, since each clip's destructor releases its sound, and
    // that sound belongs to the system.
    samples.clear();
    streams.clear();
    profiles.clear();
    if (system)
        system->release();
    system = nullptr;
    master = nullptr;
    Unsubscribe(this);
}

template <class F>
void AudioSystem::ForEachLiveEmitter(F&& visit) {
    // Visits inactive entities too, unlike the loops over mEntities that test IsActive, so
    // clean-up also reaches emitters that are switched off. Needs mWorld to be set.
    for (Entity entity : mWorld->LiveEntities()) {
        if (mWorld->HasComponent<AudioEmitterComponent>(entity))
            visit(entity, mWorld->GetComponent<AudioEmitterComponent>(entity));
    }
}

// Without a time manager, sound runs at normal speed.
float AudioSystem::TimeScale() const {
    return timeManager ? timeManager->timeScale : 1.0f;
}

Math::Vec3 AudioSystem::PositionOf(Entity entity) const {
    if (entity == NoEntity || !mWorld->HasComponent<TransformComponent>(entity))
        return Math::Vec3(0.0f);
    // Column 3 of the world matrix is the translation. An entity without a transform sounds from
    // the origin.
    return Math::Vec3(mWorld->GetComponent<TransformComponent>(entity).worldMatrix[3]);
}

// [SECTION] Frame update: emitters, crossfades, categories, listener ----------------------------

void AudioSystem::Update(float deltaTime) {
    // The system is null before Init and after Exit. Within a frame the order matters: the fades
    // fill the ramps that the channel loop multiplies in, and the listener is placed before FMOD
    // updates.
    if (!system)
        return;
    const float timeScale = TimeScale();
    for (Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        // Fetched without a HasComponent test, so the loop relies on mEntities holding only
        // entities with an emitter.
        AudioEmitterComponent& emitter = mWorld->GetComponent<AudioEmitterComponent>(entity);
        const Math::Vec3 position = PositionOf(entity);
        const FMOD_VECTOR at{position.x, position.y, position.z};
        const FMOD_VECTOR still{};
        // The same set-up as in AudioClip::Play; whichever runs first makes the group, and the
        // flag keeps the other from making a second one.
        if (!emitter.channelGroupCreated) {
            CheckResult(system->createChannelGroup(nullptr, &emitter.channelGroup));
            if (emitter.channelGroup)
                CheckResult(master->addGroup(emitter.channelGroup, true, nullptr));
            emitter.channelGroupCreated = true;
        }

        // The ramp of a fade is a factor on the category volume below, so both are heard.
        std::unordered_map<FMOD::Channel*, float> ramps;
        for (auto fade = emitter.crossfades.begin(); fade != emitter.crossfades.end();) {
            // Elapsed time is tested before the step is added, so the last step can overshoot.
            // With a duration of 1 and steps of 0.4, three updates ramp (elapsed reaches 1.2) and
            // the fourth ends the fade. The clamps at 0 below catch a volume that overshoots
            // downwards.
            if (fade->elapsed < fade->duration) {
                fade->fromVolume += deltaTime * fade->fromRate;
                fade->toVolume += deltaTime * fade->toRate;
                fade->elapsed += deltaTime;
                // The volume the fading channel began with, worked back from its rate. At a rate
                // of -0.4 over 2 seconds it is 0.8; after 0.5 seconds the volume is 0.6 and the
                // factor 0.6 / 0.8 = 0.75. A start of 0 or less gives the factor 0 and avoids the
                // division.
                const float fromStart = -fade->fromRate * fade->duration;
                ramps[fade->fromChannel] = fromStart > 0.0f ? std::max(fade->fromVolume / fromStart, 0.0f) : 0.0f;
                ramps[fade->toChannel] = std::max(fade->toVolume, 0.0f);
                // These volumes last only for channels the loop below leaves alone. For setting
                // types 0 to 2 it writes the volume again with the ramp as a factor.
                fade->fromChannel->setVolume(std::max(fade->fromVolume, 0.0f));
                fade->toChannel->setVolume(std::max(fade->toVolume, 0.0f));
                ++fade;
            } else {
                fade->fromChannel->setVolume(0.0f);
                fade->fromChannel->stop();
                fade->toChannel->setVolume(fade->targetVolume);
                // A finished fade has no entry in ramps, so it no longer scales its channel in
                // this very frame. The iterator moves on through erase, not through an increment.
                fade = emitter.crossfades.erase(fade);
            }
        }

        int count = 0;
        if (emitter.channelGroup)
            emitter.channelGroup->getNumChannels(&count);
        for (int i = 0; i < count; ++i) {
            FMOD::Channel* channel = nullptr;
            if (emitter.channelGroup->getChannel(i, &channel) != FMOD_OK || !channel)
                continue;
            // Written every frame, so a playing sound follows its emitter and takes up changed
            // distances. The velocity is always zero, so a moving emitter adds no Doppler shift;
            // only the listener's motion does.
            channel->set3DAttributes(&at, &still);
            channel->set3DMinMaxDistance(emitter.minDistance, emitter.maxDistance);
            FMOD::Sound* sound = nullptr;
            channel->getCurrentSound(&sound);
            void* data = nullptr;
            // LoadClip attaches the user data. A sound without it gets its position and distances
            // and nothing more.
            if (!sound || sound->getUserData(&data) != FMOD_OK || !data)
                continue;
            // Points into the clip's record, so the record must stay at its address for as long as
            // the sound can play.
            const auto& category = *static_cast<const Asset::AudioClip::Category*>(data);
            const auto ramp = ramps.find(channel);
            const float fade = ramp == ramps.end() ? 1.0f : ramp->second;
            // Type 3 keeps its pitch and speed whatever the time scale. For the others, a scale of
            // 0.5 turns 44100 into 22050, which is half speed and an octave lower.
            if (category.settingType != 3)
                channel->setFrequency(timeScale * category.baseFrequency);
            if (category.settingType == 0) {
                // The factors multiply: 0.5 for effects, 0.8 for the emitter and a ramp of 0.75
                // give 0.3.
                channel->setVolume(sfxVolume * emitter.volume * fade);
            } else if (category.settingType == 1 || category.settingType == 2) {
                const float volume = category.settingType == 1 ? musicVolume : dialogueVolume;
                channel->setVolume(volume * emitter.volume * fade);
                FMOD_MODE mode = 0;
                channel->getMode(&mode);
                channel->setMode((mode & ~FMOD_3D_INVERSEROLLOFF) | FMOD_2D);
            }
        }
        if (emitter.channelGroup)
            emitter.channelGroup->setVolume(groupVolume);
    }
    UpdateListener(deltaTime);
    // Has to follow the setters: FMOD works out the 3D mix from the positions it holds when it is
    // updated.
    CheckResult(system->update());
}

// The first entity flagged as active listener wins, and the flag is taken from any later one,
// which leaves at most one among mEntities. When none is flagged, the listener stays as it was.
void AudioSystem::SelectListener() {
    bool found = false;
    for (Entity entity : mEntities) {
        if (!mWorld->HasComponent<AudioListenerComponent>(entity))
            continue;
        AudioListenerComponent& candidate = mWorld->GetComponent<AudioListenerComponent>(entity);
        if (!candidate.isActiveListener)
            continue;
        if (!found) {
            listener = entity;
            found = true;
        } else {
            candidate.isActiveListener = false;
        }
    }
}

void AudioSystem::UpdateListener(float deltaTime) {
    // The entity picked here is first used on the next update.
    if (listener == NoEntity) {
        SelectListener();
        return;
    }
    // Nothing is sent for a listener that is gone, so FMOD keeps the attributes it was given last.
    if (!mWorld->IsAlive(listener) || !mWorld->HasComponent<AudioListenerComponent>(listener))
        return;
    AudioListenerComponent& component = mWorld->GetComponent<AudioListenerComponent>(listener);
    const Math::Mat4 world = mWorld->HasComponent<TransformComponent>(listener)
                                 ? mWorld->GetComponent<TransformComponent>(listener).worldMatrix
                                 : Math::Mat4(1.0f);
    const Math::Vec3 position(world[3]);
    // Per second, so Doppler does not depend on the frame rate; a zero step is no motion.
    component.velocity = deltaTime > 0.0f ? (position - component.lastPosition) / deltaTime : Math::Vec3(0.0f);
    // Stored only after the velocity has been taken from it. A move of 0.5 units in a step of 0.02
    // seconds gives 25 units per second.
    component.lastPosition = position;
    // Columns 2 and 1 are the local Z and Y axes. Forward is minus Z, and dividing by the length
    // removes the entity's scale, since FMOD expects unit vectors. An axis scaled to nothing falls
    // back to the world's direction.
    const float backLength = glm::length(world[2]);
    const float upLength = glm::length(world[1]);
    const Math::Vec3 forward = backLength > 0.0f ? -Math::Vec3(world[2]) / backLength : Math::Vec3(0, 0, -1);
    const Math::Vec3 up = upLength > 0.0f ? Math::Vec3(world[1]) / upLength : Math::Vec3(0, 1, 0);
    const FMOD_VECTOR p{position.x, position.y, position.z};
    const FMOD_VECTOR v{component.velocity.x, component.velocity.y, component.velocity.z};
    const FMOD_VECTOR f{forward.x, forward.y, forward.z};
    const FMOD_VECTOR u{up.x, up.y, up.z};
    CheckResult(system->set3DListenerAttributes(0, &p, &v, &f, &u));
}

// [SECTION] Requests: play, load, listener --------------------------------------------------------

void AudioSystem::PlayOn(Asset::AudioClip& clip, AudioEmitterComponent& emitter) {
    clip.Play(emitter, master, PositionOf(emitter.owner));
}

bool AudioSystem::OnPlaySound(const PlaySoundEvent& event) {
    if (!event.emitter || !system)
        return true;
    // LoadClip hashes the path in the same way, so a clip is found only under the spelling it was
    // loaded with.
    const uint64_t key = HashString(event.clipPath);
    const uint32_t modeTags = static_cast<uint32_t>(event.modeTags);
    if (event.loadType == 2) {
        const auto found = streams.find(key);
        // LoadClip returns a clip even when the file fails to load, so the result can be used
        // without a test.
        if (found == streams.end()) {
            PlayOn(*LoadClip(event.clipPath, 2, modeTags, event.settingType), *event.emitter);
            return true;
        }
        Asset::AudioClip& clip = found->second.clip;
        // The earlier load failed. It is not tried again here, as LoadClip is called only for an
        // unknown key.
        if (!clip.sound)
            return true;
        bool playing = false;
        if (clip.streamChannel)
            clip.streamChannel->isPlaying(&playing);
        // A stream has a single read position and can play only once at a time, so a second
        // request is refused. Samples have no such limit and may overlap.
        if (playing) {
            Platform::Log(Platform::LogLevel::Error,
                          "Unable to play clip as stream is already used by another emitter\n");
            return true;
        }
        PlayOn(clip, *event.emitter);
        return true;
    }
    const auto found = samples.find(key);
    // A known sample plays with the settings it was loaded with; the event's load type, mode tags
    // and setting type count only for a new one. Load types 0 and 1 share this map, so a plain
    // sample also answers a request for a compressed one.
    Asset::AudioClip& clip = found != samples.end()
                                 ? found->second.clip
                                 : *LoadClip(event.clipPath, event.loadType, modeTags, event.settingType);
    PlayOn(clip, *event.emitter);
    return true;
}

bool AudioSystem::OnLoadEmitterClip(const LoadEmitterClip& event) {
    if (!event.emitter || !system)
        return true;
    // An emitter holds each clip name once. Loading it again changes nothing, not even the
    // profile.
    if (event.emitter->clips.contains(event.clipName)) {
        Platform::Log(Platform::LogLevel::Warning, "Clip %s already loaded\n", event.clipName.c_str());
        return true;
    }
    const uint64_t key = HashString(event.clipName);
    // Streams and samples are kept apart, so one path can be loaded both ways, as two clips.
    auto& map = event.loadType == 2 ? streams : samples;
    const auto found = map.find(key);
    Asset::AudioClip* clip = found != map.end() ? &found->second.clip
                                                : LoadClip(event.clipName, event.loadType,
                                                           static_cast<uint32_t>(event.modeTags), event.settingType);
    Component::EmitterClipEntry entry;
    entry.clip = clip;
    // An unknown name leaves the profile null, and the clip plays without effects. The pointer
    // leads into profiles, so Deserialize has to link it again after rebuilding them.
    if (!event.profileName.empty()) {
        for (Audio::DSPProfile& profile : profiles) {
            if (profile.NameText() == event.profileName)
                entry.profile = &profile;  // the last match wins
        }
    }
    event.emitter->clips[event.clipName] = entry;
    return true;
}

Asset::AudioClip* AudioSystem::LoadClip(const std::string& path, int loadKind, uint32_t modeTags, int settingType) {
    const uint64_t key = HashString(path);
    auto& map = loadKind == 2 ? streams : samples;
    // The temporary record is copied into the map only when the key is new. Its clip has not been
    // loaded, so its destructor has no sound to release.
    auto [at, inserted] = map.try_emplace(key, AudioClipRecord{Asset::AudioClip(path, loadKind, modeTags, system)});
    Asset::AudioClip& clip = at->second.clip;
    // Also tries again when an earlier load of a known clip failed.
    if (inserted || !clip.sound) {
        if (!clip.Load())
            Platform::Log(Platform::LogLevel::Error, "Audio clip \"%s\" could not be loaded; it plays nothing.\n",
                          path.c_str());
    }
    // Written on every call, so a later call for the same path changes the category for channels
    // already playing.
    clip.category.settingType = settingType;
    if (clip.sound)
        clip.sound->setUserData(&clip.category);
    return &clip;
}

AudioClipRecord* AudioSystem::FindClip(const std::string& fileName) {
    if (!fileManager)
        return nullptr;
    // Turns a file name into the relative path whose hash keys the records. The pointer is weak,
    // so a file the manager has dropped gives null.
    const std::shared_ptr<Manager::BaseFileObject> file = fileManager->FindFile(fileName.c_str()).lock();
    if (!file)
        return nullptr;
    const uint64_t key = HashString(file->relativePath);
    // Samples are searched first, so a file loaded both ways yields its sample.
    if (const auto found = samples.find(key); found != samples.end())
        return &found->second;
    if (const auto found = streams.find(key); found != streams.end())
        return &found->second;
    return nullptr;
}

void AudioSystem::StopAll() {
    if (!mWorld)
        return;
    ForEachLiveEmitter([](Entity, AudioEmitterComponent& emitter) {
        if (emitter.channelGroup)
            emitter.channelGroup->stop();
    });
    for (auto& [key, record] : samples)
        record.clip.Stop();
    for (auto& [key, record] : streams) {
        // Stop logs an error for a stream that has never played, so those are left out.
        if (record.clip.streamChannel)
            record.clip.Stop();
    }
    // Picks the listener again from the flags now set; if none is set, the current one stays.
    SelectListener();
}

// [SECTION] Scene state and focus -----------------------------------------------------------------

// Play starts the clips of the emitters marked to play on awake (and not muted), so a scene can
// sound without a script.
void AudioSystem::PlayOnAwake() {
    for (Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        AudioEmitterComponent& emitter = mWorld->GetComponent<AudioEmitterComponent>(entity);
        if (!emitter.playOnAwake || emitter.muted)
            continue;
        for (auto& [name, entry] : emitter.clips) {
            // A clip whose file failed to load has no sound and is skipped without a message.
            if (entry.clip && entry.clip->sound)
                PlayOn(*entry.clip, emitter);
        }
    }
}

void AudioSystem::OnScenePaused(bool paused) {
    for (Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        AudioEmitterComponent& emitter = mWorld->GetComponent<AudioEmitterComponent>(entity);
        // Pausing the group holds all its channels where they are and leaves each channel's own
        // paused state alone.
        if (emitter.channelGroup)
            emitter.channelGroup->setPaused(paused);
    }
}

void AudioSystem::ReleaseAllClips() {
    if (mWorld) {
        // The emitters let go first, because their entries are plain pointers to clips that the
        // two clears below destroy. Unlike in Exit, the channel groups stay, so the emitters can
        // play again.
        ForEachLiveEmitter([](Entity, AudioEmitterComponent& emitter) {
            emitter.clips.clear();
            emitter.crossfades.clear();
        });
    }
    samples.clear();
    streams.clear();
}

// The scene manager reloads the play copy before this runs, after a SceneResetBBEvent that already
// released every clip; the reloaded emitters hold their clips again. So a stop only silences, and
// releases just the clips no emitter names (those played during play), keeping a save after the
// stop whole.
void AudioSystem::OnSceneStop() {
    StopAll();
    std::unordered_map<const Asset::AudioClip*, bool> named;
    ForEachLiveEmitter([&](Entity, AudioEmitterComponent& emitter) {
        // The fades refer to channels that StopAll has just stopped, so Update must not go on with
        // them.
        emitter.crossfades.clear();
        for (const auto& [name, entry] : emitter.clips)
            named[entry.clip] = true;
    });
    for (auto* map : {&samples, &streams}) {
        for (auto record = map->begin(); record != map->end();) {
            // Clips are matched by address, not by name, so one named by several emitters stays as
            // long as any of them holds it. The iterator advances either here or through erase,
            // never both.
            if (named.contains(&record->second.clip))
                ++record;
            else
                record = map->erase(record);
        }
    }
}

void AudioSystem::SetFocus(bool focused) {
    const float timeScale = TimeScale();
    for (Entity entity : mEntities) {
        if (!mWorld->Entities().IsActive(entity))
            continue;
        AudioEmitterComponent& emitter = mWorld->GetComponent<AudioEmitterComponent>(entity);
        int count = 0;
        if (emitter.channelGroup)
            emitter.channelGroup->getNumChannels(&count);
        for (int i = 0; i < count; ++i) {
            FMOD::Channel* channel = nullptr;
            emitter.channelGroup->getChannel(i, &channel);
            if (!channel)
                continue;
            if (!focused) {
                // A frequency of 0 holds the sound in place without touching the paused state, so
                // regaining focus does not resume a scene that was paused.
                channel->setFrequency(0.0f);
                continue;
            }
            FMOD::Sound* sound = nullptr;
            void* data = nullptr;
            // Restored from the clip's base and not from the channel, whose own value was
            // overwritten with 0.
            if (channel->getCurrentSound(&sound) == FMOD_OK && sound && sound->getUserData(&data) == FMOD_OK && data)
                channel->setFrequency(timeScale * static_cast<Asset::AudioClip::Category*>(data)->baseFrequency);
        }
    }
}

// [SECTION] The "AudioProfiles" section --------------------------------------------------------------

void AudioSystem::Serialize() {
    // Each profile is written as its name and a list of effects, each effect as its FMOD type
    // number and its parameter values. The values carry no index, so their order is what
    // Deserialize relies on.
    Serializer& out = Serializer::Instance();
    out.BeginArray("DSP Profiles");
    for (const Audio::DSPProfile& profile : profiles) {
        // The serializer writes a string up to its first NUL, so the name field's text; readers
        // take the text up to the first NUL either way.
        const std::string name = profile.NameText();
        out.WriteString("ProfileName", &name);
        out.BeginArray("DSPEffect");
        for (const auto& [type, dsp] : profile.dsps) {
            FMOD_DSP_TYPE kind = FMOD_DSP_TYPE_UNKNOWN;
            dsp->getType(&kind);
            const int typeNumber = kind;
            out.WriteInt("DSPName", &typeNumber);
            out.BeginArray("EffectParam");
            const std::vector<FMOD_DSP_PARAMETER_DESC*> infos = Audio::GetDSPParameterInfos(dsp);
            for (int i = 0; i < static_cast<int>(infos.size()); ++i) {
                if (infos[i]->type == FMOD_DSP_PARAMETER_TYPE_FLOAT) {
                    float value = 0.0f;
                    dsp->getParameterFloat(i, &value, nullptr, 0);
                    out.WriteFloat("DSPEffectParam", &value);
                } else if (infos[i]->type == FMOD_DSP_PARAMETER_TYPE_INT) {
                    int value = 0;
                    dsp->getParameterInt(i, &value, nullptr, 0);
                    out.WriteInt("DSPEffectParam", &value);
                } else if (infos[i]->type == FMOD_DSP_PARAMETER_TYPE_BOOL) {
                    bool value = false;
                    dsp->getParameterBool(i, &value, nullptr, 0);
                    out.WriteBool("DSPEffectParam", &value);
                } else {
                    // Also passes over NextArrayElement, so a parameter of another type, such as
                    // raw data, leaves no empty element behind. The reader skips data parameters
                    // to match.
                    continue;
                }
                out.NextArrayElement();
            }
            out.EndArray();
            out.NextArrayElement();
        }
        out.EndArray();
        out.NextArrayElement();
    }
    out.EndArray();
}

void AudioSystem::Deserialize(const rapidjson::Value& value) {
    // Entries keep the name of their profile across the reload and are linked again below, so
    // none points at a profile the reload frees.
    std::vector<std::pair<Component::EmitterClipEntry*, std::string>> linked;
    if (mWorld) {
        ForEachLiveEmitter([&](Entity, AudioEmitterComponent& emitter) {
            for (auto& [name, entry] : emitter.clips) {
                if (entry.profile)
                    linked.emplace_back(&entry, entry.profile->NameText());
            }
        });
    }
    // Unlike the emitters' entries, the records are not linked again below, so their profile stays
    // null after a reload.
    for (auto* map : {&samples, &streams}) {
        for (auto& [key, record] : *map)
            record.profile = nullptr;
    }
    // Happens whatever the value holds: without a "DSP Profiles" array the list stays empty, the
    // default profile included.
    profiles.clear();

    if (value.IsObject() && value.HasMember("DSP Profiles") && value["DSP Profiles"].IsArray()) {
        for (const rapidjson::Value& element : value["DSP Profiles"].GetArray()) {
            if (!element.IsObject())
                continue;
            std::string name;
            if (element.HasMember("ProfileName") && element["ProfileName"].IsString())
                name = element["ProfileName"].GetString();  // up to the first NUL
            Audio::DSPProfile* profile = nullptr;
            bool appended = false;
            for (Audio::DSPProfile& existing : profiles) {
                // Names are merged, so reading never makes two profiles of the same name.
                if (!profile && existing.NameText() == name)
                    profile = &existing;
            }
            if (!profile) {
                profile = &profiles.emplace_back(name);
                appended = true;
            }
            if (!element.HasMember("DSPEffect") || !element["DSPEffect"].IsArray())
                continue;
            for (const rapidjson::Value& effect : element["DSPEffect"].GetArray()) {
                if (!effect.IsObject())
                    continue;
                const int type =
                    effect.HasMember("DSPName") && effect["DSPName"].IsInt() ? effect["DSPName"].GetInt() : 0;
                // Only the first element of a name adds effects. A later one with the same name
                // just sets parameters on effects the profile already has, and its other effects
                // are skipped.
                FMOD::DSP* dsp = appended ? profile->AddDSP(type, system) : profile->Find(type);
                if (!dsp || !effect.HasMember("EffectParam") || !effect["EffectParam"].IsArray())
                    continue;
                const std::vector<FMOD_DSP_PARAMETER_DESC*> infos = Audio::GetDSPParameterInfos(dsp);
                size_t next = 0;
                for (const rapidjson::Value& parameter : effect["EffectParam"].GetArray()) {
                    // Keeps the saved values in step with FMOD's indices. For the parameters
                    // float, data, int, two values were saved; the first goes to index 0 and the
                    // second to index 2.
                    while (next < infos.size() && infos[next]->type == FMOD_DSP_PARAMETER_TYPE_DATA)
                        ++next;
                    // Surplus saved values are dropped. Parameters beyond the last saved value are
                    // not set at all.
                    if (next >= infos.size())
                        break;
                    const int index = static_cast<int>(next++);
                    const rapidjson::Value* stored = parameter.IsObject() && parameter.HasMember("DSPEffectParam")
                                                         ? &parameter["DSPEffectParam"]
                                                         : nullptr;
                    switch (infos[index]->type) {
                        case FMOD_DSP_PARAMETER_TYPE_FLOAT:
                            // A missing or mistyped value sets 0 and still uses up its position,
                            // so the ones after it stay aligned. IsNumber also accepts a value
                            // stored as a whole number.
                            CheckResult(dsp->setParameterFloat(
                                index, stored && stored->IsNumber() ? static_cast<float>(stored->GetDouble()) : 0.0f));
                            break;
                        case FMOD_DSP_PARAMETER_TYPE_INT:
                            CheckResult(dsp->setParameterInt(index, stored && stored->IsInt() ? stored->GetInt() : 0));
                            break;
                        case FMOD_DSP_PARAMETER_TYPE_BOOL:
                            CheckResult(dsp->setParameterBool(index, stored && stored->IsTrue()));
                            break;
                        default:
                            break;
                    }
                }
            }
        }
    }

    for (auto& [entry, name] : linked) {
        // Cleared first, so an entry whose profile is not in the loaded data ends up with none and
        // not with a pointer to a freed one.
        entry->profile = nullptr;
        for (Audio::DSPProfile& profile : profiles) {
            if (profile.NameText() == name)
                entry->profile = &profile;
        }
    }
}

}  // namespace BK::System
