// AudioSystem: owns the sound system; loads clips on request and shares them between emitters,
// plays them on per-emitter channel groups, places every channel at its emitter each frame,
// drives the one 3D listener, applies the category volumes and the time scale, runs crossfades,
// follows the scene state and the window focus, and keeps the DSP profiles (the scene section
// "AudioProfiles"). Frame list, signature {ObjectComponent, TransformComponent,
// AudioEmitterComponent}. It installs the emitter's audio hooks in Init and clears them in Exit.
// Depends on audio/AudioClip.h, audio/DSPProfile.h, ecs/System.h, the audio components and
// managers/TimeManager.h.
#pragma once

#include <cstdint>
#include <list>
#include <map>
#include <string>

#include "audio/AudioClip.h"
#include "audio/DSPProfile.h"
#include "core/TypeName.h"
#include "ecs/Entity.h"
#include "ecs/System.h"
#include "serialization/SerializarInterface.h"

struct PlaySoundEvent;
struct LoadEmitterClip;

namespace BK::Manager {
class FileManager;
class TimeManager;
}  // namespace BK::Manager

namespace BK::System {

struct AudioClipRecord {
    Asset::AudioClip clip;
    Audio::DSPProfile* profile = nullptr;  // never set here; scripts read it
};

class AudioSystem : public BKCS::System, public Serialization::SerializarInterface {
public:
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;

    ~AudioSystem() override;

    // Subscribes the handlers, starts the sound system (2048 channels; Doppler scale 2, one world
    // unit to the metre, roll-off scale 1) and adds "Default Profile". Without a sound system
    // the program ends with status 1.
    void Init() override;
    void Update(float deltaTime) override;
    void Exit() override;

    void Serialize() override;
    void Deserialize(const rapidjson::Value& value) override;

    // The record of the file of that name (found in the resource tree), samples first; or null.
    AudioClipRecord* FindClip(const std::string& fileName);
    Asset::AudioClip* LoadClip(const std::string& path, int loadKind, uint32_t modeTags, int settingType);
    void StopAll();

    std::map<uint64_t, AudioClipRecord> samples;  // load kinds 0 and 1, by HashString of the path
    std::map<uint64_t, AudioClipRecord> streams;  // load kind 2
    float sfxVolume = 0.5f;
    float musicVolume = 1.0f;
    float dialogueVolume = 1.0f;
    float groupVolume = 1.0f;
    Entity listener = NoEntity;
    std::list<Audio::DSPProfile> profiles;  // a list, so an entry's profile never moves
    FMOD::System* system = nullptr;
    FMOD::ChannelGroup* master = nullptr;

    // Set by the engine context before Init; without it the time scale is 1.
    Manager::TimeManager* timeManager = nullptr;
    // For FindClip; set by the engine context.
    Manager::FileManager* fileManager = nullptr;
    // FMOD_INIT_LOOPBACK in tests, which render the mix themselves.
    FMOD_INITFLAGS initFlags = FMOD_INIT_NORMAL;

private:
    bool OnPlaySound(const PlaySoundEvent& event);
    bool OnLoadEmitterClip(const LoadEmitterClip& event);
    void PlayOnAwake();
    void OnScenePaused(bool paused);
    void OnSceneStop();
    void ReleaseAllClips();
    void SetFocus(bool focused);
    void SelectListener();
    void UpdateListener(float deltaTime);
    float TimeScale() const;
    Math::Vec3 PositionOf(Entity entity) const;
    void PlayOn(Asset::AudioClip& clip, Component::AudioEmitterComponent& emitter);
    template <class F>
    void ForEachLiveEmitter(F&& visit);

    bool started = false;
};

}  // namespace BK::System

BK_TYPE_NAME(BK::System::AudioSystem)
