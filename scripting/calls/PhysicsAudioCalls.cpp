// BK.Physics and BK.Audio: forces, velocity, damping, mass, kinematic moves, body kind and the
// contact points of the collision being reported, on the actor of the entity's physics
// component; playing, pausing, stopping and crossfading clips on the entity's audio emitter, the
// category volumes and the parameters of the DSP profiles.
//
// A component's actor may be a static actor, a dynamic one or an articulation link, whatever its
// body kind says, so every cast is checked against the actor's own type.
// Depends on the physics layer (platform/physics/), the audio layer (platform/Audio.h), the
// physics and audio systems and the file manager.
//
// Sections: physics helpers, BK.Physics, audio helpers, BK.Audio, table (the rows of
// PhysicsAudioCalls.def).
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "audio/AudioSystem.h"
#include "components/AudioEmitterComponent.h"
#include "components/PhysicsComponent.h"
#include "core/EventBus.h"
#include "engine/GameWindow.h"
#include "events/AudioEvents.h"
#include "managers/FileManager.h"
#include "managers/TimeManager.h"
#include "platform/Audio.h"
#include "platform/Log.h"
#include "platform/physics/PxPhysicsAPI.h"
#include "scripting/calls/CallFamilies.h"
#include "scripting/calls/CallRows.h"

namespace BK::Scripting::Calls {

using Component::AudioEmitterComponent;
using Component::PhysicsComponent;
using ContactPoint = physx::PxContactPairPoint;
BK_CSHARP_TYPE(ContactPoint, "ContactPoint");

// [SECTION] Physics helpers -------------------------------------------------------------------------

namespace {

constexpr uint32_t Dynamic = 0, Static = 1, Kinematic = 2;
constexpr int32_t NoBody = 4;

float TimeScale() {
    Engine::GameWindow* engine = EngineContext();
    return engine && engine->timeManager ? engine->timeManager->timeScale : 1.0f;
}

// Forces and torques are dropped while time stands still, so they never pile up for later.
bool TimeStopped() {
    return std::fabs(TimeScale()) <= 1e-5f;
}

// The actor as a rigid body, or null for none and for a static actor.
physx::PxRigidBody* RigidBody(const PhysicsComponent& component) {
    if (!component.actor || component.actor->getType() == physx::PxActorType::eRIGID_STATIC)
        return nullptr;
    return static_cast<physx::PxRigidBody*>(component.actor);
}

// The actor as a lone dynamic actor (the only kind that takes kinematic targets), or null.
physx::PxRigidDynamic* LoneDynamic(const PhysicsComponent& component) {
    if (!component.actor || component.actor->getType() != physx::PxActorType::eRIGID_DYNAMIC)
        return nullptr;
    return static_cast<physx::PxRigidDynamic*>(component.actor);
}

// The body the call acts on: an actor of a dynamic or kinematic component; null otherwise (also
// for a bad id or no component, which is reported).
physx::PxRigidBody* ActedOn(int32_t id, const char* call) {
    PhysicsComponent* component = Find<PhysicsComponent>(id, call);
    if (!component || (component->colType != Dynamic && component->colType != Kinematic))
        return nullptr;
    return RigidBody(*component);
}

physx::PxVec3 ToPx(const Vector3& v) {
    return physx::PxVec3(v.x, v.y, v.z);
}

Vector3 FromPx(const physx::PxVec3& v) {
    return Vector3(v.x, v.y, v.z);
}

// A kinematic target needs a lone kinematic actor: an articulation link follows its root.
physx::PxRigidDynamic* KinematicActor(const PhysicsComponent& component, int32_t id, const char* call) {
    physx::PxRigidDynamic* body = LoneDynamic(component);
    if (!body)
        Report(call, "entity " + std::to_string(id) + " is part of an articulation and cannot be moved kinematically");
    return body;
}

}  // namespace

// [SECTION] BK.Physics ----------------------------------------------------------------------------

namespace Physics {

void AddForceOneShot(const char* call, int32_t id, Vector3 force) {
    Guarded(call, [&] {
        physx::PxRigidBody* body = ActedOn(id, call);
        if (body && !TimeStopped())
            body->addForce(ToPx(force), physx::PxForceMode::eFORCE, true);
    });
}

void AddRotationalForceOneShot(const char* call, int32_t id, Vector3 torque) {
    Guarded(call, [&] {
        physx::PxRigidBody* body = ActedOn(id, call);
        if (body && !TimeStopped())
            body->addTorque(ToPx(torque), physx::PxForceMode::eFORCE, true);
    });
}

void AddRotationalForce(const char* call, int32_t id, Vector3 torque) {
    Guarded(call, [&] {
        physx::PxRigidBody* body = ActedOn(id, call);
        if (body && !TimeStopped())
            body->addTorque(ToPx(torque), physx::PxForceMode::eFORCE, true);
    });
}

// The layer applies impulses at once, so the accumulated force (or torque) is all there is to
// clear.
void ClearForce(const char* call, int32_t id) {
    Guarded(call, [&] {
        if (physx::PxRigidBody* body = ActedOn(id, call))
            body->clearForce();
    });
}

void ClearTorque(const char* call, int32_t id) {
    Guarded(call, [&] {
        if (physx::PxRigidBody* body = ActedOn(id, call))
            body->clearTorque();
    });
}

float GetLinearDampener(const char* call, int32_t id) {
    return Guarded(call, 0.0f, [&] {
        physx::PxRigidBody* body = ActedOn(id, call);
        return body ? body->getLinearDamping() : 0.0f;
    });
}

void SetLinearDampener(const char* call, int32_t id, float damping) {
    Guarded(call, [&] {
        if (physx::PxRigidBody* body = ActedOn(id, call))
            body->setLinearDamping(damping);
    });
}

float GetAngularDampener(const char* call, int32_t id) {
    return Guarded(call, 0.0f, [&] {
        physx::PxRigidBody* body = ActedOn(id, call);
        return body ? body->getAngularDamping() : 0.0f;
    });
}

void SetAngularDampener(const char* call, int32_t id, float damping) {
    Guarded(call, [&] {
        if (physx::PxRigidBody* body = ActedOn(id, call))
            body->setAngularDamping(damping);
    });
}

Vector3 GetVelocity(const char* call, int32_t id) {
    return Guarded(call, Vector3(0.0f), [&] {
        PhysicsComponent* component = Find<PhysicsComponent>(id, call);
        if (!component || component->colType == Static)
            return Vector3(0.0f);
        physx::PxRigidBody* body = RigidBody(*component);
        return body ? FromPx(body->getLinearVelocity()) : Vector3(0.0f);
    });
}

void SetVelocity(const char* call, int32_t id, Vector3 velocity) {
    Guarded(call, [&] {
        PhysicsComponent* component = Find<PhysicsComponent>(id, call);
        if (!component || !component->actor)
            return;
        if (component->colType == Dynamic || component->colType == Static) {
            if (physx::PxRigidBody* body = RigidBody(*component))
                body->setLinearVelocity(ToPx(velocity), true);
        } else if (component->colType == Kinematic) {
            // One scaled fixed step of travel towards a target; the rotation stays.
            physx::PxRigidDynamic* body = KinematicActor(*component, id, call);
            if (!body)
                return;
            physx::PxTransform pose = body->getGlobalPose();
            const float step = TimeScale() * Manager::TimeManager::FixedStep;
            pose.p =
                physx::PxVec3(pose.p.x + velocity.x * step, pose.p.y + velocity.y * step, pose.p.z + velocity.z * step);
            body->setKinematicTarget(pose);
        }
    });
}

float GetMass(const char* call, int32_t id) {
    return Guarded(call, 0.0f, [&] {
        physx::PxRigidBody* body = ActedOn(id, call);
        return body ? body->getMass() : 0.0f;
    });
}

// Only the body changes: the component's mass (what is saved) stays.
void SetMass(const char* call, int32_t id, float mass) {
    Guarded(call, [&] {
        if (physx::PxRigidBody* body = ActedOn(id, call))
            physx::PxRigidBodyExt::setMassAndUpdateInertia(*body, mass, nullptr, false);
    });
}

// The given transform composed with the current pose: the body turns about the world origin.
void MoveKinematic(const char* call, int32_t id, Vector3 translation, Quaternion rotation) {
    Guarded(call, [&] {
        PhysicsComponent* component = Find<PhysicsComponent>(id, call);
        if (!component || !component->actor || component->colType != Kinematic)
            return;
        physx::PxRigidDynamic* body = KinematicActor(*component, id, call);
        if (!body)
            return;
        const physx::PxTransform given(ToPx(translation),
                                       physx::PxQuat(rotation.x, rotation.y, rotation.z, rotation.w));
        body->setKinematicTarget(physx::PxTransformMultiply(given, body->getGlobalPose()));
    });
}

int32_t GetPhysicsState(const char* call, int32_t id) {
    return Guarded(call, NoBody, [&] {
        // No component is an answer (NONE), not a fault.
        if (!Alive(id, call))
            return NoBody;
        const auto [component, found] = CallWorld()->TryGetComponent<PhysicsComponent>(ToEntity(id));
        return found ? static_cast<int32_t>(component->colType) : NoBody;
    });
}

ContactPoint GetContactPoint(const char* call, int32_t id, int32_t index) {
    return Guarded(call, ContactPoint{}, [&] {
        PhysicsComponent* component = Find<PhysicsComponent>(id, call);
        if (!component)
            return ContactPoint{};
        // The list is set only while the entity's scripts hear of a collision.
        if (component->contacts && index >= 0 && static_cast<std::size_t>(index) < component->contacts->size())
            return (*component->contacts)[static_cast<std::size_t>(index)];
        Platform::Log(Platform::LogLevel::Error, "Something went wrong during indexing for Contact Point");
        return ContactPoint{};
    });
}

}  // namespace Physics

// [SECTION] Audio helpers ---------------------------------------------------------------------------

namespace {

System::AudioSystem* Sound() {
    Engine::GameWindow* engine = EngineContext();
    return engine ? engine->audioSystem.get() : nullptr;
}

enum class NameMatch { Prefix, Exact };

// Every channel of the emitter's group, taken before any of them is stopped (a stopped channel
// leaves the group, which would shift the rest).
std::vector<FMOD::Channel*> Channels(const AudioEmitterComponent& emitter) {
    std::vector<FMOD::Channel*> channels;
    if (!emitter.channelGroup)
        return channels;
    int count = 0;
    emitter.channelGroup->getNumChannels(&count);
    for (int i = 0; i < count; ++i) {
        FMOD::Channel* channel = nullptr;
        emitter.channelGroup->getChannel(i, &channel);
        if (channel)
            channels.push_back(channel);
    }
    return channels;
}

// The first channel whose sound's name matches the clip name: exactly, or as the clip name's
// beginning (a clip name that starts with the sound's name matches).
FMOD::Channel* MatchChannel(const AudioEmitterComponent& emitter, const std::string& clipName, NameMatch match) {
    for (FMOD::Channel* channel : Channels(emitter)) {
        FMOD::Sound* sound = nullptr;
        if (channel->getCurrentSound(&sound) != FMOD_OK || !sound)
            continue;
        char name[512] = {};
        sound->getName(name, sizeof name);
        const std::size_t length = std::strlen(name);
        const bool matches = match == NameMatch::Exact ? clipName == name : clipName.compare(0, length, name) == 0;
        if (matches)
            return channel;
    }
    return nullptr;
}

// Publishes the play request of the clip file for the emitter; false when no file has the name.
bool RequestPlay(AudioEmitterComponent& emitter, const Utf8& clipName, int32_t settingType, int32_t modeTags,
                 const char* call) {
    Engine::GameWindow* engine = EngineContext();
    std::shared_ptr<Manager::BaseFileObject> file;
    if (!clipName.Null() && engine && engine->fileManager)
        file = engine->fileManager->FindFile(clipName.CStr()).lock();
    if (!file) {
        Report(call, "no clip file named \"" + clipName.Text() + "\"");
        return false;
    }
    PlaySoundEvent event;
    event.emitter = &emitter;
    event.loadType = 0;
    event.settingType = settingType;
    event.modeTags = modeTags;
    event.clipPath = file->relativePath;
    EventBus::Publish(event);
    return true;
}

// The volume field of a setting type (0 SFX, 1 music, 2 dialogue, 4 group), or null.
float* SettingVolume(System::AudioSystem& audio, int32_t type) {
    switch (type) {
        case 0:
            return &audio.sfxVolume;
        case 1:
            return &audio.musicVolume;
        case 2:
            return &audio.dialogueVolume;
        case 4:
            return &audio.groupVolume;
        default:
            return nullptr;
    }
}

// The effect of the type in the first profile of that name that has one, or null.
FMOD::DSP* FindDSP(MonoString* profileName, int32_t type) {
    const Utf8 name(profileName);
    System::AudioSystem* audio = Sound();
    if (name.Null() || !audio)
        return nullptr;
    for (const BK::Audio::DSPProfile& profile : audio->profiles) {
        if (profile.NameText() != name.Text())
            continue;
        if (FMOD::DSP* dsp = profile.Find(type))
            return dsp;
    }
    return nullptr;
}

constexpr int32_t Once = static_cast<int32_t>(FMOD_3D_INVERSEROLLOFF);
constexpr int32_t Looping = static_cast<int32_t>(FMOD_3D_INVERSEROLLOFF | FMOD_LOOP_NORMAL);
constexpr int32_t NoParameter = 4;

}  // namespace

// [SECTION] BK.Audio --------------------------------------------------------------------------------

namespace Audio {

void PlayClip(const char* call, int32_t id, MonoString* clipName, int32_t settingType) {
    Guarded(call, [&] {
        if (AudioEmitterComponent* emitter = Find<AudioEmitterComponent>(id, call))
            RequestPlay(*emitter, Utf8(clipName), settingType, Once, call);
    });
}

void PlayMusic(const char* call, int32_t id, MonoString* clipName, int32_t settingType) {
    Guarded(call, [&] {
        if (AudioEmitterComponent* emitter = Find<AudioEmitterComponent>(id, call))
            RequestPlay(*emitter, Utf8(clipName), settingType, Looping, call);
    });
}

void PauseClip(const char* call, int32_t id, MonoString* clipName, Bool paused) {
    Guarded(call, [&] {
        AudioEmitterComponent* emitter = Find<AudioEmitterComponent>(id, call);
        if (!emitter)
            return;
        if (FMOD::Channel* channel = MatchChannel(*emitter, Utf8(clipName).Text(), NameMatch::Exact))
            channel->setPaused(paused != 0);
    });
}

// The clip name is not used: every channel of the emitter pauses or resumes.
void PauseAllClips(const char* call, int32_t id, MonoString*, Bool paused) {
    Guarded(call, [&] {
        if (AudioEmitterComponent* emitter = Find<AudioEmitterComponent>(id, call)) {
            for (FMOD::Channel* channel : Channels(*emitter))
                channel->setPaused(paused != 0);
        }
    });
}

void StopClip(const char* call, int32_t id, MonoString* clipName) {
    Guarded(call, [&] {
        AudioEmitterComponent* emitter = Find<AudioEmitterComponent>(id, call);
        if (!emitter)
            return;
        if (FMOD::Channel* channel = MatchChannel(*emitter, Utf8(clipName).Text(), NameMatch::Prefix))
            channel->stop();
    });
}

void StopAllClips(const char* call, int32_t id) {
    Guarded(call, [&] {
        if (AudioEmitterComponent* emitter = Find<AudioEmitterComponent>(id, call)) {
            for (FMOD::Channel* channel : Channels(*emitter))
                channel->stop();
        }
    });
}

Bool IsClipPlaying(const char* call, int32_t id, MonoString* clipName) {
    return Guarded(call, Bool(0), [&] {
        AudioEmitterComponent* emitter = Find<AudioEmitterComponent>(id, call);
        FMOD::Channel* channel = emitter ? MatchChannel(*emitter, Utf8(clipName).Text(), NameMatch::Prefix) : nullptr;
        bool playing = false;
        if (channel)
            channel->isPlaying(&playing);
        return ToBool(playing);
    });
}

Bool IsAnyClipPlaying(const char* call, int32_t id) {
    return Guarded(call, Bool(0), [&] {
        AudioEmitterComponent* emitter = Find<AudioEmitterComponent>(id, call);
        if (!emitter)
            return ToBool(false);
        for (FMOD::Channel* channel : Channels(*emitter)) {
            bool playing = false;
            if (channel->isPlaying(&playing) == FMOD_OK && playing)
                return ToBool(true);
        }
        return ToBool(false);
    });
}

int32_t GetClipLength(const char* call, int32_t id, MonoString* clipName) {
    return Guarded(call, int32_t(0), [&] {
        AudioEmitterComponent* emitter = Find<AudioEmitterComponent>(id, call);
        FMOD::Channel* channel = emitter ? MatchChannel(*emitter, Utf8(clipName).Text(), NameMatch::Prefix) : nullptr;
        FMOD::Sound* sound = nullptr;
        if (!channel || channel->getCurrentSound(&sound) != FMOD_OK || !sound)
            return int32_t(0);
        unsigned int length = 0;
        sound->getLength(&length, FMOD_TIMEUNIT_MS);
        return static_cast<int32_t>(length);
    });
}

// The to clip starts silent beside the playing from clip; the audio system ramps both and stops
// the from clip when the duration has passed.
void CrossfadePlayClip(const char* call, int32_t id, MonoString* fromClip, MonoString* toClip, float duration,
                       float targetVolume, int32_t settingType) {
    Guarded(call, [&] {
        AudioEmitterComponent* emitter = Find<AudioEmitterComponent>(id, call);
        if (!emitter)
            return;
        const Utf8 from(fromClip), to(toClip);
        FMOD::Channel* fromChannel = emitter->GetChannel(from.Text());
        if (!fromChannel || !RequestPlay(*emitter, to, settingType, Once, call))
            return;
        // The request is handled before Publish returns; look the emitter up again in case the
        // component moved meanwhile.
        emitter = Find<AudioEmitterComponent>(id, call);
        FMOD::Channel* toChannel = emitter ? emitter->GetChannel(to.Text()) : nullptr;
        if (!toChannel)
            return;
        toChannel->setVolume(0.0f);
        float fromVolume = 0.0f;
        fromChannel->getVolume(&fromVolume);
        BK::Audio::AudioCrossfade fade;
        fade.fromChannel = fromChannel;
        fade.toChannel = toChannel;
        fade.targetVolume = targetVolume;
        fade.duration = duration;
        fade.fromVolume = fromVolume;
        fade.toVolume = 0.0f;
        // A fade without a positive duration ends at the next update, where no rate is read.
        if (duration > 0.0f) {
            fade.fromRate = -(fromVolume / duration);
            fade.toRate = targetVolume / duration;
        }
        fade.elapsed = 0.0f;
        emitter->crossfades.push_back(fade);
    });
}

float GetAudioSettingValue(const char* call, int32_t type) {
    return Guarded(call, -1.0f, [&] {
        System::AudioSystem* audio = Sound();
        float* volume = audio ? SettingVolume(*audio, type) : nullptr;
        if (!volume) {
            Platform::Log(Platform::LogLevel::Error, "Wrong setting type passed in. Returning default value");
            return -1.0f;
        }
        return *volume;
    });
}

void SetAudioSettingValue(const char* call, int32_t type, float value) {
    Guarded(call, [&] {
        System::AudioSystem* audio = Sound();
        if (float* volume = audio ? SettingVolume(*audio, type) : nullptr)
            *volume = value;
    });
}

Bool GetDSPBool(const char* call, MonoString* profileName, int32_t type, int32_t index) {
    return Guarded(call, Bool(0), [&] {
        bool value = false;
        if (FMOD::DSP* dsp = FindDSP(profileName, type))
            dsp->getParameterBool(index, &value, nullptr, 0);
        return ToBool(value);
    });
}

void SetDSPBool(const char* call, MonoString* profileName, int32_t type, int32_t index, Bool value) {
    Guarded(call, [&] {
        if (FMOD::DSP* dsp = FindDSP(profileName, type))
            dsp->setParameterBool(index, value != 0);
    });
}

int32_t GetDSPInt(const char* call, MonoString* profileName, int32_t type, int32_t index) {
    return Guarded(call, int32_t(0), [&] {
        int value = 0;
        if (FMOD::DSP* dsp = FindDSP(profileName, type))
            dsp->getParameterInt(index, &value, nullptr, 0);
        return static_cast<int32_t>(value);
    });
}

void SetDSPInt(const char* call, MonoString* profileName, int32_t type, int32_t index, int32_t value) {
    Guarded(call, [&] {
        if (FMOD::DSP* dsp = FindDSP(profileName, type))
            dsp->setParameterInt(index, value);
    });
}

float GetDSPFloat(const char* call, MonoString* profileName, int32_t type, int32_t index) {
    return Guarded(call, 0.0f, [&] {
        float value = 0.0f;
        if (FMOD::DSP* dsp = FindDSP(profileName, type))
            dsp->getParameterFloat(index, &value, nullptr, 0);
        return value;
    });
}

void SetDSPFloat(const char* call, MonoString* profileName, int32_t type, int32_t index, float value) {
    Guarded(call, [&] {
        if (FMOD::DSP* dsp = FindDSP(profileName, type))
            dsp->setParameterFloat(index, value);
    });
}

int32_t GetDSPParamType(const char* call, MonoString* profileName, int32_t type, int32_t index) {
    return Guarded(call, NoParameter, [&] {
        FMOD::DSP* dsp = FindDSP(profileName, type);
        if (!dsp || index < 0)
            return NoParameter;
        const std::vector<FMOD_DSP_PARAMETER_DESC*> infos = BK::Audio::GetDSPParameterInfos(dsp);
        if (static_cast<std::size_t>(index) >= infos.size())
            return NoParameter;
        return static_cast<int32_t>(infos[static_cast<std::size_t>(index)]->type);
    });
}

MonoString* GetClipDSPProfileName(const char* call, MonoString* clipName) {
    return Guarded(call, static_cast<MonoString*>(nullptr), [&] {
        const Utf8 name(clipName);
        System::AudioSystem* audio = Sound();
        const System::AudioClipRecord* record = audio && !name.Null() ? audio->FindClip(name.Text()) : nullptr;
        return NewString(record && record->profile ? record->profile->NameText() : std::string());
    });
}

}  // namespace Audio

// [SECTION] Table -----------------------------------------------------------------------------------

void AddPhysicsAudioCalls(std::vector<InternalCall>& table) {
#include "scripting/calls/PhysicsAudioCalls.def"
}

}  // namespace BK::Scripting::Calls
