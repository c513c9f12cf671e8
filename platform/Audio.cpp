// The sound layer on OpenAL Soft (see Audio.h).
//
// [SECTION] Objects behind the handles
// [SECTION] Mixing a channel: gain, pause, pitch, placement, filter and sends
// [SECTION] System
// [SECTION] Sound
// [SECTION] Channel
// [SECTION] ChannelGroup
// [SECTION] DSP
#include "platform/Audio.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "platform/Log.h"
#include "platform/detail/AudioInternal.h"

using namespace Platform::AudioDetail;

const char* FMOD_ErrorString(FMOD_RESULT result) {
    switch (result) {
        case FMOD_OK:
            return "No errors.";
        case FMOD_ERR_CHANNEL_ALLOC:
            return "Error trying to allocate a channel.";
        case FMOD_ERR_DSP_TYPE:
            return "The specified DSP type is not valid.";
        case FMOD_ERR_FILE_BAD:
            return "Error loading file.";
        case FMOD_ERR_FILE_NOTFOUND:
            return "File not found.";
        case FMOD_ERR_FORMAT:
            return "Unsupported file or audio format.";
        case FMOD_ERR_INITIALIZED:
            return "The system is already initialized.";
        case FMOD_ERR_INVALID_HANDLE:
            return "An invalid object handle was used.";
        case FMOD_ERR_INVALID_PARAM:
            return "An invalid parameter was passed to this function.";
        case FMOD_ERR_MEMORY:
            return "Not enough memory or resources.";
        case FMOD_ERR_OUTPUT_INIT:
            return "Error initializing output device.";
        case FMOD_ERR_PLUGIN:
            return "A plugin DSP type was requested; plugins are not supported.";
        case FMOD_ERR_UNINITIALIZED:
            return "This command failed because System::init was not called.";
        case FMOD_ERR_UNSUPPORTED:
            return "A command issued was not supported by this object.";
    }
    return "Unknown error.";
}

// [SECTION] Objects behind the handles -----------------------------------------------------------

namespace {

constexpr int StreamBufferCount = 4;
constexpr int StreamBufferFrames = 4096;
constexpr int MixChunkFrames = 1024;  // streams are refilled between chunks of a mix
constexpr int MaxSystems = 16;
constexpr int MaxSends = 4;

struct Voice {
    uint32_t generation = 1;
    bool active = false;
    ALuint source = 0;
    FMOD::Sound* sound = nullptr;
    FMOD::ChannelGroup* group = nullptr;
    FMOD_MODE mode = 0;
    float volume = 1.0f;
    float frequency = 0.0f;
    bool paused = false;
    FMOD_VECTOR position;
    FMOD_VECTOR velocity;
    float minDistance = 1.0f;
    float maxDistance = 10000.0f;
    std::vector<FMOD::DSP*> dsps;
    ALuint filter = 0;
    bool holding = false;       // held by pause or frequency 0
    bool started = false;       // the first ApplyProgress has run
    float appliedGain = -1.0f;  // what the source was last given
    float appliedPitch = -1.0f;
    uint64_t streamFramesDone = 0;
};

bool IsPositional(FMOD_MODE mode) {
    return !(mode & FMOD_2D) && (mode & (FMOD_3D | FMOD_ROLLOFF_BITS));
}

bool Loops(FMOD_MODE mode) {
    return (mode & (FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI)) != 0;
}

FMOD_MODE MergeMode(FMOD_MODE current, FMOD_MODE change) {
    for (FMOD_MODE groupBits : {FMOD_LOOP_BITS, FMOD_DIMENSION_BITS, FMOD_ROLLOFF_BITS}) {
        if (change & groupBits)
            current = (current & ~groupBits) | (change & groupBits);
    }
    return current;
}

}  // namespace

struct FMOD::Sound::Impl {
    FMOD::System::Impl* system = nullptr;
    std::string name;
    FMOD_MODE mode = 0;
    int rate = 44100;
    int channels = 1;
    uint64_t frames = 0;
    void* userData = nullptr;
    ALuint buffer = 0;  // a sample
    // A stream: its decoder, buffers and the one channel it may play on.
    std::unique_ptr<Decoder> decoder;
    std::array<ALuint, StreamBufferCount> streamBuffers{};
    FMOD::Channel* streamChannel = nullptr;
    bool decoderEnded = false;
    std::vector<int16_t> scratch;

    bool IsStream() const { return decoder != nullptr; }
    ALenum Format() const { return channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16; }
};

struct FMOD::ChannelGroup::Impl {
    FMOD::System::Impl* system = nullptr;
    FMOD::ChannelGroup* parent = nullptr;
    std::vector<FMOD::ChannelGroup*> children;
    std::vector<int> voices;  // slot indices of the channels of this group itself
    std::vector<FMOD::DSP*> dsps;
    float volume = 1.0f;
    bool paused = false;
};

struct FMOD::System::Impl {
    int id = -1;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    bool manual = false;  // FMOD_INIT_LOOPBACK: mix only in renderLoopback
    int rate = 48000;
    int sourceLimit = 0;
    int sends = 0;
    std::vector<Voice> voices;
    std::vector<ALuint> freeSources;
    int sourcesMade = 0;
    FMOD::ChannelGroup* master = nullptr;
    std::vector<FMOD::ChannelGroup*> groups;
    std::vector<FMOD::Sound*> sounds;
    std::vector<FMOD::DSP*> dsps;
    float dopplerScale = 1.0f;
    float distanceFactor = 1.0f;
    float rolloffScale = 1.0f;
    std::chrono::steady_clock::time_point lastPace;
    std::vector<float> discard;
    bool sendsWarned = false;

    void MakeCurrent() const {
        if (context && alcGetCurrentContext() != context)
            alcMakeContextCurrent(context);
    }
    Voice* Find(const FMOD::Channel* handle, int* index = nullptr);
    FMOD::Channel* Handle(int index) const;
    bool Ended(Voice& voice);
    void Retire(int index);
    float GroupGain(const Voice& voice, bool* paused) const;
    void ApplyGain(Voice& voice);
    void ApplyProgress(Voice& voice);
    void Apply(Voice& voice);
    // What kind of change reaches the channels of a group and its subgroups.
    enum class Change { Gain, Progress, All };
    void ApplyGroup(FMOD::ChannelGroup* group, Change change = Change::All);
    void ApplyAll();
    void ServiceStreams();
    void Refill(Voice& voice, ALuint buffer);
    void Mix(float* out, int frames);
    void PaceNullOutput();
};

namespace {

std::array<FMOD::System::Impl*, MaxSystems>& Systems() {
    static std::array<FMOD::System::Impl*, MaxSystems> systems{};
    return systems;
}

// A handle: generation above bit 20, system id in bits 16 to 19, slot index + 1 below.
uintptr_t HandleBits(const FMOD::Channel* channel) {
    return reinterpret_cast<uintptr_t>(channel);
}

FMOD::System::Impl* SystemOf(const FMOD::Channel* channel) {
    if (!channel)
        return nullptr;
    return Systems()[(HandleBits(channel) >> 16) & 0xF];
}

}  // namespace

FMOD::Channel* FMOD::System::Impl::Handle(int index) const {
    const uintptr_t bits = (static_cast<uintptr_t>(voices[index].generation) << 20) |
                           (static_cast<uintptr_t>(id) << 16) | static_cast<uintptr_t>(index + 1);
    return reinterpret_cast<FMOD::Channel*>(bits);
}

Voice* FMOD::System::Impl::Find(const FMOD::Channel* handle, int* index) {
    const uintptr_t bits = HandleBits(handle);
    const int slot = static_cast<int>(bits & 0xFFFF) - 1;
    if (slot < 0 || slot >= static_cast<int>(voices.size()))
        return nullptr;
    Voice& voice = voices[slot];
    if (!voice.active || (voice.generation & 0xFFFFFFFFFFFu) != ((bits >> 20) & 0xFFFFFFFFFFFu))
        return nullptr;
    if (index)
        *index = slot;
    return &voice;
}

bool FMOD::System::Impl::Ended(Voice& voice) {
    ALint state = AL_STOPPED;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (state != AL_STOPPED)
        return false;
    if (voice.sound->impl->IsStream()) {
        // An underrun while data is left is not an end: the next refill restarts it.
        ALint queued = 0;
        ALint processed = 0;
        alGetSourcei(voice.source, AL_BUFFERS_QUEUED, &queued);
        alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
        return voice.sound->impl->decoderEnded && queued == processed;
    }
    return true;
}

void FMOD::System::Impl::Retire(int index) {
    Voice& voice = voices[index];
    alSourceStop(voice.source);
    alSourcei(voice.source, AL_BUFFER, 0);
    freeSources.push_back(voice.source);
    if (voice.group) {
        std::vector<int>& list = voice.group->impl->voices;
        list.erase(std::remove(list.begin(), list.end(), index), list.end());
    }
    if (voice.sound && voice.sound->impl->streamChannel == Handle(index))
        voice.sound->impl->streamChannel = nullptr;
    const uint32_t generation = voice.generation + 1;
    const ALuint filter = voice.filter;
    voice = Voice{};
    voice.generation = generation == 0 ? 1 : generation;
    voice.filter = filter;
}

// [SECTION] Mixing a channel: gain, pause, pitch, placement, filter and sends ---------------------

float FMOD::System::Impl::GroupGain(const Voice& voice, bool* paused) const {
    float gain = voice.volume;
    bool held = voice.paused;
    for (FMOD::ChannelGroup* group = voice.group; group; group = group->impl->parent) {
        gain *= group->impl->volume;
        held = held || group->impl->paused;
    }
    if (paused)
        *paused = held;
    return std::max(gain, 0.0f);
}

// Volume changes every frame for every channel, so only the gain is sent, and only when it moved.
void FMOD::System::Impl::ApplyGain(Voice& voice) {
    const float gain = GroupGain(voice, nullptr);
    if (gain != voice.appliedGain) {
        alSourcef(voice.source, AL_GAIN, gain);
        voice.appliedGain = gain;
    }
}

void FMOD::System::Impl::ApplyProgress(Voice& voice) {
    bool paused = false;
    GroupGain(voice, &paused);
    const bool hold = paused || voice.frequency <= 0.0f;
    if (voice.frequency > 0.0f) {
        const float pitch = voice.frequency / static_cast<float>(voice.sound->impl->rate);
        if (pitch != voice.appliedPitch) {
            alSourcef(voice.source, AL_PITCH, pitch);
            voice.appliedPitch = pitch;
        }
    }
    if (hold == voice.holding && voice.started)
        return;
    ALint state = AL_INITIAL;
    alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
    if (hold && state == AL_PLAYING)
        alSourcePause(voice.source);
    else if (!hold && (state == AL_PAUSED || state == AL_INITIAL))
        alSourcePlay(voice.source);
    voice.holding = hold;
    voice.started = true;
}

void FMOD::System::Impl::Apply(Voice& voice) {
    MakeCurrent();
    std::vector<FMOD::DSP*> chain = voice.dsps;
    for (FMOD::ChannelGroup* group = voice.group; group; group = group->impl->parent)
        chain.insert(chain.end(), group->impl->dsps.begin(), group->impl->dsps.end());
    const ALuint source = voice.source;
    voice.appliedGain = -1.0f;
    ApplyGain(voice);

    // Filters multiply into the source's one direct filter; effects take a send each.
    float gainHigh = 1.0f;
    float gainLow = 1.0f;
    float dry = 1.0f;
    bool lowPass = false;
    bool highPass = false;
    int send = 0;
    for (FMOD::DSP* dsp : chain) {
        FMOD::DSP::Impl& d = *dsp->impl;
        if (d.route == DSPRoute::LowPass) {
            lowPass = true;
            gainHigh *= d.ShelfGain();
        } else if (d.route == DSPRoute::HighPass) {
            highPass = true;
            gainLow *= d.ShelfGain();
        } else if (d.route == DSPRoute::Effect && d.slot) {
            if (send < sends) {
                alSource3i(source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(d.slot), send++, AL_FILTER_NULL);
                dry *= d.dryGain;
            } else if (!sendsWarned) {
                sendsWarned = true;
                Platform::Log(Platform::LogLevel::Warning,
                              "Audio: a channel has more effects than its %d sends; the others pass through.\n", sends);
            }
        }
    }
    for (int i = send; i < sends; ++i)
        alSource3i(source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, i, AL_FILTER_NULL);
    if (!lowPass && !highPass && dry >= 1.0f) {
        alSourcei(source, AL_DIRECT_FILTER, AL_FILTER_NULL);
    } else {
        if (!voice.filter)
            alGenFilters(1, &voice.filter);
        if (lowPass && highPass) {
            alFilteri(voice.filter, AL_FILTER_TYPE, AL_FILTER_BANDPASS);
            alFilterf(voice.filter, AL_BANDPASS_GAIN, dry);
            alFilterf(voice.filter, AL_BANDPASS_GAINHF, gainHigh);
            alFilterf(voice.filter, AL_BANDPASS_GAINLF, gainLow);
        } else if (highPass) {
            alFilteri(voice.filter, AL_FILTER_TYPE, AL_FILTER_HIGHPASS);
            alFilterf(voice.filter, AL_HIGHPASS_GAIN, dry);
            alFilterf(voice.filter, AL_HIGHPASS_GAINLF, gainLow);
        } else {
            alFilteri(voice.filter, AL_FILTER_TYPE, AL_FILTER_LOWPASS);
            alFilterf(voice.filter, AL_LOWPASS_GAIN, dry);
            alFilterf(voice.filter, AL_LOWPASS_GAINHF, gainHigh);
        }
        alSourcei(source, AL_DIRECT_FILTER, static_cast<ALint>(voice.filter));
    }

    if (IsPositional(voice.mode)) {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_FALSE);
        alSource3f(source, AL_POSITION, voice.position.x, voice.position.y, voice.position.z);
        alSource3f(source, AL_VELOCITY, voice.velocity.x, voice.velocity.y, voice.velocity.z);
        alSourcef(source, AL_REFERENCE_DISTANCE, std::max(voice.minDistance, 0.0f));
        alSourcef(source, AL_MAX_DISTANCE, std::max(voice.maxDistance, voice.minDistance));
        alSourcef(source, AL_ROLLOFF_FACTOR, rolloffScale);
        alSourcei(source, AL_DISTANCE_MODEL,
                  (voice.mode & FMOD_3D_LINEARROLLOFF) ? AL_LINEAR_DISTANCE_CLAMPED : AL_INVERSE_DISTANCE_CLAMPED);
    } else {
        alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(source, AL_POSITION, 0.0f, 0.0f, 0.0f);
        alSource3f(source, AL_VELOCITY, 0.0f, 0.0f, 0.0f);
        alSourcei(source, AL_DISTANCE_MODEL, AL_NONE);
    }
    if (!voice.sound->impl->IsStream())
        alSourcei(source, AL_LOOPING, Loops(voice.mode) ? AL_TRUE : AL_FALSE);
    voice.appliedPitch = -1.0f;
    ApplyProgress(voice);
}

void FMOD::System::Impl::ApplyGroup(FMOD::ChannelGroup* group, Change change) {
    MakeCurrent();
    for (int index : group->impl->voices) {
        if (change == Change::Gain)
            ApplyGain(voices[index]);
        else if (change == Change::Progress)
            ApplyProgress(voices[index]);
        else
            Apply(voices[index]);
    }
    for (FMOD::ChannelGroup* child : group->impl->children)
        ApplyGroup(child, change);
}

void FMOD::System::Impl::ApplyAll() {
    for (Voice& voice : voices) {
        if (voice.active)
            Apply(voice);
    }
}

void FMOD::System::Impl::Refill(Voice& voice, ALuint buffer) {
    FMOD::Sound::Impl& sound = *voice.sound->impl;
    sound.scratch.resize(static_cast<size_t>(StreamBufferFrames) * sound.channels);
    int filled = 0;
    while (filled < StreamBufferFrames && !sound.decoderEnded) {
        const int read =
            sound.decoder->Read(sound.scratch.data() + filled * sound.channels, StreamBufferFrames - filled);
        filled += read;
        if (read == 0) {
            if (Loops(voice.mode) && sound.decoder->Rewind())
                continue;
            sound.decoderEnded = true;
        }
    }
    if (filled == 0)
        return;
    alBufferData(buffer, sound.Format(), sound.scratch.data(),
                 static_cast<ALsizei>(filled * sound.channels * sizeof(int16_t)), sound.rate);
    alSourceQueueBuffers(voice.source, 1, &buffer);
}

void FMOD::System::Impl::ServiceStreams() {
    for (Voice& voice : voices) {
        if (!voice.active || !voice.sound->impl->IsStream())
            continue;
        ALint processed = 0;
        alGetSourcei(voice.source, AL_BUFFERS_PROCESSED, &processed);
        while (processed-- > 0) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(voice.source, 1, &buffer);
            ALint size = 0;
            alGetBufferi(buffer, AL_SIZE, &size);
            voice.streamFramesDone +=
                static_cast<uint64_t>(size) / (sizeof(int16_t) * static_cast<uint64_t>(voice.sound->impl->channels));
            Refill(voice, buffer);
        }
        ALint state = AL_STOPPED;
        ALint queued = 0;
        alGetSourcei(voice.source, AL_SOURCE_STATE, &state);
        alGetSourcei(voice.source, AL_BUFFERS_QUEUED, &queued);
        if (state == AL_STOPPED && queued > 0 && !voice.holding)
            alSourcePlay(voice.source);  // after an underrun
    }
}

void FMOD::System::Impl::Mix(float* out, int frames) {
    MakeCurrent();
    while (frames > 0) {
        const int chunk = std::min(frames, MixChunkFrames);
        ServiceStreams();
        alcRenderSamplesSOFT(device, out, chunk);
        out += static_cast<size_t>(chunk) * 2;
        frames -= chunk;
    }
}

void FMOD::System::Impl::PaceNullOutput() {
    // Mixes what real time asks for and throws it away (at most 1 s at once, so a long stall
    // does not turn into a long catch-up).
    const auto now = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(now - lastPace).count();
    const int frames = static_cast<int>(std::min(seconds, 1.0) * rate);
    if (frames <= 0)
        return;
    lastPace += std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<double>(static_cast<double>(frames) / rate));
    if (seconds > 1.0)
        lastPace = now;
    discard.resize(static_cast<size_t>(MixChunkFrames) * 2);
    for (int left = frames; left > 0; left -= MixChunkFrames)
        Mix(discard.data(), std::min(left, MixChunkFrames));
}

// [SECTION] System ----------------------------------------------------------------------------------

FMOD_RESULT FMOD::System_Create(System** system) {
    if (!system)
        return FMOD_ERR_INVALID_PARAM;
    *system = new System();
    (*system)->impl = new System::Impl();
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::init(int maxChannels, FMOD_INITFLAGS flags, void* extraDriverData) {
    if (impl->context)
        return FMOD_ERR_INITIALIZED;
    if (maxChannels <= 0 || maxChannels > 4095)
        return FMOD_ERR_INVALID_PARAM;
    int id = -1;
    for (int i = 0; i < MaxSystems && id < 0; ++i) {
        if (!Systems()[i])
            id = i;
    }
    if (id < 0)
        return FMOD_ERR_OUTPUT_INIT;

    impl->manual = (flags & FMOD_INIT_LOOPBACK) != 0;
    if (!impl->manual)
        impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        impl->device = alcLoopbackOpenDeviceSOFT(nullptr);
        impl->loopback = true;
        if (!impl->device)
            return FMOD_ERR_OUTPUT_INIT;
    }
    std::vector<ALCint> attributes = {ALC_MONO_SOURCES,        maxChannels, ALC_STEREO_SOURCES, 0,
                                      ALC_MAX_AUXILIARY_SENDS, MaxSends,    ALC_HRTF_SOFT,      ALC_FALSE,
                                      ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE};
    if (impl->loopback) {
        attributes.insert(attributes.end(), {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                             ALC_FLOAT_SOFT, ALC_FREQUENCY, impl->rate});
    }
    attributes.push_back(0);
    impl->context = alcCreateContext(impl->device, attributes.data());
    if (!impl->context) {
        alcCloseDevice(impl->device);
        impl->device = nullptr;
        return FMOD_ERR_OUTPUT_INIT;
    }
    impl->id = id;
    Systems()[id] = impl;
    impl->MakeCurrent();
    alcGetIntegerv(impl->device, ALC_FREQUENCY, 1, &impl->rate);
    ALCint mono = 0;
    ALCint stereo = 0;
    alcGetIntegerv(impl->device, ALC_MONO_SOURCES, 1, &mono);
    alcGetIntegerv(impl->device, ALC_STEREO_SOURCES, 1, &stereo);
    impl->sourceLimit = std::min(maxChannels, std::max(mono + stereo, 1));
    alcGetIntegerv(impl->device, ALC_MAX_AUXILIARY_SENDS, 1, &impl->sends);
    impl->sends = std::clamp(impl->sends, 0, MaxSends);
    alEnable(AL_SOURCE_DISTANCE_MODEL);
    alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
    impl->voices.resize(static_cast<size_t>(impl->sourceLimit));
    impl->master = new ChannelGroup();
    impl->master->impl = new ChannelGroup::Impl();
    impl->master->impl->system = impl;
    impl->lastPace = std::chrono::steady_clock::now();
    set3DSettings(1.0f, 1.0f, 1.0f);
    return FMOD_OK;
}

int FMOD::System::getMaxChannels() const {
    return impl->sourceLimit;
}
int FMOD::System::getOutputRate() const {
    return impl->rate;
}
bool FMOD::System::isLoopback() const {
    return impl->loopback;
}

FMOD_RESULT FMOD::System::release() {
    if (impl->context) {
        impl->MakeCurrent();
        for (int i = 0; i < static_cast<int>(impl->voices.size()); ++i) {
            if (impl->voices[i].active)
                impl->Retire(i);
        }
        for (Voice& voice : impl->voices) {
            if (voice.filter)
                alDeleteFilters(1, &voice.filter);
        }
        for (Sound* sound : std::vector<Sound*>(impl->sounds))
            sound->release();
        for (DSP* dsp : std::vector<DSP*>(impl->dsps))
            dsp->release();
        for (ChannelGroup* group : impl->groups) {
            delete group->impl;
            delete group;
        }
        delete impl->master->impl;
        delete impl->master;
        if (!impl->freeSources.empty())
            alDeleteSources(static_cast<ALsizei>(impl->freeSources.size()), impl->freeSources.data());
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(impl->context);
        alcCloseDevice(impl->device);
        Systems()[impl->id] = nullptr;
    }
    delete impl;
    delete this;
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::update() {
    if (!impl->context)
        return FMOD_ERR_UNINITIALIZED;
    impl->MakeCurrent();
    if (impl->loopback && !impl->manual) {
        impl->PaceNullOutput();
    } else {
        impl->ServiceStreams();
    }
    for (int i = 0; i < static_cast<int>(impl->voices.size()); ++i) {
        if (impl->voices[i].active && impl->Ended(impl->voices[i]))
            impl->Retire(i);
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::renderLoopback(float* out, int frames) {
    if (!impl->context)
        return FMOD_ERR_UNINITIALIZED;
    if (!impl->loopback || !out || frames < 0)
        return FMOD_ERR_UNSUPPORTED;
    impl->Mix(out, frames);
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale) {
    if (!impl->context)
        return FMOD_ERR_UNINITIALIZED;
    if (dopplerScale < 0.0f || distanceFactor <= 0.0f || rolloffScale < 0.0f)
        return FMOD_ERR_INVALID_PARAM;
    impl->MakeCurrent();
    impl->dopplerScale = dopplerScale;
    impl->distanceFactor = distanceFactor;
    impl->rolloffScale = rolloffScale;
    alDopplerFactor(dopplerScale);
    // Distances are in world units, distanceFactor of them to the metre.
    alSpeedOfSound(343.3f * distanceFactor);
    impl->ApplyAll();
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::set3DListenerAttributes(int listener, const FMOD_VECTOR* position,
                                                  const FMOD_VECTOR* velocity, const FMOD_VECTOR* forward,
                                                  const FMOD_VECTOR* up) {
    if (!impl->context)
        return FMOD_ERR_UNINITIALIZED;
    if (listener != 0)
        return FMOD_ERR_INVALID_PARAM;
    impl->MakeCurrent();
    if (position)
        alListener3f(AL_POSITION, position->x, position->y, position->z);
    if (velocity)
        alListener3f(AL_VELOCITY, velocity->x, velocity->y, velocity->z);
    if (forward && up) {
        const ALfloat orientation[6] = {forward->x, forward->y, forward->z, up->x, up->y, up->z};
        alListenerfv(AL_ORIENTATION, orientation);
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::createSound(const char* path, FMOD_MODE mode, void* extraInfo, Sound** sound) {
    if (!sound)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    if (!impl->context)
        return FMOD_ERR_UNINITIALIZED;
    if (!path)
        return FMOD_ERR_INVALID_PARAM;
    impl->MakeCurrent();
    FMOD_RESULT result = FMOD_OK;
    std::unique_ptr<Decoder> decoder = OpenDecoder(path, result);
    if (!decoder)
        return result;
    auto made = std::make_unique<Sound::Impl>();
    made->system = impl;
    made->name = std::filesystem::path(path).filename().string();
    if (const size_t slash = made->name.find_last_of('\\'); slash != std::string::npos)
        made->name = made->name.substr(slash + 1);
    made->mode = mode;
    made->rate = decoder->rate;
    made->channels = decoder->channels;
    made->frames = static_cast<uint64_t>(std::max<int64_t>(decoder->frames, 0));
    if (mode & FMOD_CREATESTREAM) {
        alGenBuffers(StreamBufferCount, made->streamBuffers.data());
        made->decoder = std::move(decoder);
    } else {
        std::vector<int16_t> pcm;
        if (const FMOD_RESULT decoded = DecodeSample(*decoder, path, pcm); decoded != FMOD_OK)
            return decoded;
        made->frames = pcm.size() / static_cast<size_t>(made->channels);
        alGenBuffers(1, &made->buffer);
        alBufferData(made->buffer, made->Format(), pcm.data(), static_cast<ALsizei>(pcm.size() * sizeof(int16_t)),
                     made->rate);
    }
    *sound = new Sound();
    (*sound)->impl = made.release();
    impl->sounds.push_back(*sound);
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::createStream(const char* path, FMOD_MODE mode, void* extraInfo, Sound** sound) {
    return createSound(path, mode | FMOD_CREATESTREAM, extraInfo, sound);
}

FMOD_RESULT FMOD::System::createChannelGroup(const char* name, ChannelGroup** group) {
    if (!group)
        return FMOD_ERR_INVALID_PARAM;
    *group = nullptr;
    if (!impl->context)
        return FMOD_ERR_UNINITIALIZED;
    *group = new ChannelGroup();
    (*group)->impl = new ChannelGroup::Impl();
    (*group)->impl->system = impl;
    (*group)->impl->parent = impl->master;
    impl->master->impl->children.push_back(*group);
    impl->groups.push_back(*group);
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::getMasterChannelGroup(ChannelGroup** group) {
    if (!group)
        return FMOD_ERR_INVALID_PARAM;
    *group = impl->master;
    return impl->context ? FMOD_OK : FMOD_ERR_UNINITIALIZED;
}

FMOD_RESULT FMOD::System::createDSPByType(FMOD_DSP_TYPE type, DSP** dsp) {
    if (!dsp)
        return FMOD_ERR_INVALID_PARAM;
    *dsp = nullptr;
    if (!impl->context)
        return FMOD_ERR_UNINITIALIZED;
    if (type == FMOD_DSP_TYPE_VSTPLUGIN || type == FMOD_DSP_TYPE_WINAMPPLUGIN || type == FMOD_DSP_TYPE_LADSPAPLUGIN)
        return FMOD_ERR_PLUGIN;
    if (type <= FMOD_DSP_TYPE_UNKNOWN || type >= FMOD_DSP_TYPE_MAX)
        return FMOD_ERR_DSP_TYPE;
    impl->MakeCurrent();
    auto made = new DSP::Impl();
    made->system = impl;
    made->type = type;
    made->route = RouteOf(type);
    const DSPTypeInfo info = DSPParameters(type);
    for (int i = 0; i < info.count; ++i)
        made->values.push_back(info.parameters[i].defaultValue);
    if (made->route == DSPRoute::Effect) {
        alGetError();
        alGenEffects(1, &made->effect);
        alGenAuxiliaryEffectSlots(1, &made->slot);
        if (alGetError() != AL_NO_ERROR) {
            // Out of effect slots: the effect keeps its parameters and passes the signal through.
            Platform::Log(Platform::LogLevel::Warning,
                          "Audio: no effect slot is left; a DSP of type %d passes the signal through.\n", type);
            if (made->effect)
                alDeleteEffects(1, &made->effect);
            made->effect = made->slot = 0;
            made->route = DSPRoute::PassThrough;
        } else {
            made->UpdateEffect();
        }
    }
    *dsp = new DSP();
    (*dsp)->impl = made;
    impl->dsps.push_back(*dsp);
    return FMOD_OK;
}

FMOD_RESULT FMOD::System::playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel) {
    if (channel)
        *channel = nullptr;
    if (!impl->context)
        return FMOD_ERR_UNINITIALIZED;
    if (!sound || !sound->impl)
        return FMOD_ERR_INVALID_PARAM;
    impl->MakeCurrent();
    // The null output catches up first, so the time before this play is not mixed into it.
    if (impl->loopback && !impl->manual)
        impl->PaceNullOutput();
    Sound::Impl& data = *sound->impl;
    // A stream plays on one channel at a time: a new play restarts it.
    if (data.IsStream() && data.streamChannel)
        data.streamChannel->stop();

    int index = -1;
    for (int i = 0; i < static_cast<int>(impl->voices.size()) && index < 0; ++i) {
        if (!impl->voices[i].active)
            index = i;
    }
    if (index < 0)
        return FMOD_ERR_CHANNEL_ALLOC;
    ALuint source = 0;
    if (!impl->freeSources.empty()) {
        source = impl->freeSources.back();
        impl->freeSources.pop_back();
    } else {
        alGetError();
        alGenSources(1, &source);
        if (alGetError() != AL_NO_ERROR)
            return FMOD_ERR_CHANNEL_ALLOC;
        ++impl->sourcesMade;
    }
    Voice& voice = impl->voices[index];
    voice.active = true;
    voice.source = source;
    voice.sound = sound;
    voice.group = group ? group : impl->master;
    voice.group->impl->voices.push_back(index);
    voice.mode = data.mode;
    voice.frequency = static_cast<float>(data.rate);
    voice.paused = paused;
    alSourceRewind(source);
    if (data.IsStream()) {
        data.decoder->Rewind();
        data.decoderEnded = false;
        for (ALuint buffer : data.streamBuffers)
            impl->Refill(voice, buffer);
        data.streamChannel = impl->Handle(index);
    } else {
        alSourcei(source, AL_BUFFER, static_cast<ALint>(data.buffer));
    }
    impl->Apply(voice);
    if (channel)
        *channel = impl->Handle(index);
    return FMOD_OK;
}

// [SECTION] Sound -----------------------------------------------------------------------------------

FMOD_RESULT FMOD::Sound::release() {
    System::Impl* system = impl->system;
    system->MakeCurrent();
    for (int i = 0; i < static_cast<int>(system->voices.size()); ++i) {
        if (system->voices[i].active && system->voices[i].sound == this)
            system->Retire(i);
    }
    if (impl->buffer)
        alDeleteBuffers(1, &impl->buffer);
    if (impl->IsStream())
        alDeleteBuffers(StreamBufferCount, impl->streamBuffers.data());
    system->sounds.erase(std::remove(system->sounds.begin(), system->sounds.end(), this), system->sounds.end());
    delete impl;
    delete this;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getLength(unsigned int* length, FMOD_TIMEUNIT unit) {
    if (!length)
        return FMOD_ERR_INVALID_PARAM;
    if (unit == FMOD_TIMEUNIT_MS)
        *length = static_cast<unsigned int>(impl->frames * 1000 / static_cast<uint64_t>(impl->rate));
    else if (unit == FMOD_TIMEUNIT_PCM)
        *length = static_cast<unsigned int>(impl->frames);
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getName(char* name, int length) {
    if (!name || length <= 0)
        return FMOD_ERR_INVALID_PARAM;
    std::snprintf(name, static_cast<size_t>(length), "%s", impl->name.c_str());
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getMode(FMOD_MODE* mode) {
    if (!mode)
        return FMOD_ERR_INVALID_PARAM;
    *mode = impl->mode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::setMode(FMOD_MODE mode) {
    impl->mode = MergeMode(impl->mode, mode);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getDefaults(float* frequency, int* priority) {
    if (frequency)
        *frequency = static_cast<float>(impl->rate);
    if (priority)
        *priority = 128;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::setUserData(void* data) {
    impl->userData = data;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Sound::getUserData(void** data) {
    if (!data)
        return FMOD_ERR_INVALID_PARAM;
    *data = impl->userData;
    return FMOD_OK;
}

// [SECTION] Channel ---------------------------------------------------------------------------------

// Every channel operation starts here: the live voice of the handle, or none for a stale one.
#define BK_VOICE(system, voice)                           \
    System::Impl* system = SystemOf(this);                \
    Voice* voice = system ? system->Find(this) : nullptr; \
    if (!voice)                                           \
        return FMOD_ERR_INVALID_HANDLE;                   \
    system->MakeCurrent()

FMOD_RESULT FMOD::Channel::isPlaying(bool* playing) {
    if (!playing)
        return FMOD_ERR_INVALID_PARAM;
    *playing = false;
    System::Impl* system = SystemOf(this);
    int index = -1;
    Voice* voice = system ? system->Find(this, &index) : nullptr;
    if (!voice)
        return FMOD_OK;  // ended or reused: not playing
    system->MakeCurrent();
    if (system->Ended(*voice)) {
        system->Retire(index);
        return FMOD_OK;
    }
    *playing = true;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::stop() {
    System::Impl* system = SystemOf(this);
    int index = -1;
    if (!system || !system->Find(this, &index))
        return FMOD_ERR_INVALID_HANDLE;
    system->MakeCurrent();
    system->Retire(index);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setPaused(bool paused) {
    BK_VOICE(system, voice);
    voice->paused = paused;
    system->ApplyProgress(*voice);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getPaused(bool* paused) {
    BK_VOICE(system, voice);
    if (paused)
        *paused = voice->paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setVolume(float volume) {
    BK_VOICE(system, voice);
    voice->volume = volume;
    system->ApplyGain(*voice);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getVolume(float* volume) {
    BK_VOICE(system, voice);
    if (volume)
        *volume = voice->volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setFrequency(float frequency) {
    BK_VOICE(system, voice);
    voice->frequency = std::max(frequency, 0.0f);
    system->ApplyProgress(*voice);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getFrequency(float* frequency) {
    BK_VOICE(system, voice);
    if (frequency)
        *frequency = voice->frequency;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::setMode(FMOD_MODE mode) {
    BK_VOICE(system, voice);
    const FMOD_MODE merged = MergeMode(voice->mode, mode);
    if (merged == voice->mode)
        return FMOD_OK;
    voice->mode = merged;
    system->Apply(*voice);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getMode(FMOD_MODE* mode) {
    BK_VOICE(system, voice);
    if (mode)
        *mode = voice->mode;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity) {
    BK_VOICE(system, voice);
    auto same = [](const FMOD_VECTOR& a, const FMOD_VECTOR& b) { return a.x == b.x && a.y == b.y && a.z == b.z; };
    if ((!position || same(*position, voice->position)) && (!velocity || same(*velocity, voice->velocity)))
        return FMOD_OK;  // the emitters place every channel every frame, mostly where it was
    if (position)
        voice->position = *position;
    if (velocity)
        voice->velocity = *velocity;
    if (IsPositional(voice->mode)) {
        alSource3f(voice->source, AL_POSITION, voice->position.x, voice->position.y, voice->position.z);
        alSource3f(voice->source, AL_VELOCITY, voice->velocity.x, voice->velocity.y, voice->velocity.z);
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::set3DMinMaxDistance(float minDistance, float maxDistance) {
    BK_VOICE(system, voice);
    if (minDistance < 0.0f || maxDistance < minDistance)
        return FMOD_ERR_INVALID_PARAM;
    if (minDistance == voice->minDistance && maxDistance == voice->maxDistance)
        return FMOD_OK;
    voice->minDistance = minDistance;
    voice->maxDistance = maxDistance;
    if (IsPositional(voice->mode)) {
        alSourcef(voice->source, AL_REFERENCE_DISTANCE, minDistance);
        alSourcef(voice->source, AL_MAX_DISTANCE, maxDistance);
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::addDSP(int index, DSP* dsp) {
    BK_VOICE(system, voice);
    if (!dsp || index < 0)
        return FMOD_ERR_INVALID_PARAM;
    voice->dsps.erase(std::remove(voice->dsps.begin(), voice->dsps.end(), dsp), voice->dsps.end());
    voice->dsps.insert(voice->dsps.begin() + std::min<size_t>(static_cast<size_t>(index), voice->dsps.size()), dsp);
    system->Apply(*voice);
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getCurrentSound(Sound** sound) {
    if (!sound)
        return FMOD_ERR_INVALID_PARAM;
    *sound = nullptr;
    BK_VOICE(system, voice);
    *sound = voice->sound;
    return FMOD_OK;
}

FMOD_RESULT FMOD::Channel::getPosition(unsigned int* position, FMOD_TIMEUNIT unit) {
    BK_VOICE(system, voice);
    if (!position)
        return FMOD_ERR_INVALID_PARAM;
    ALint offset = 0;
    alGetSourcei(voice->source, AL_SAMPLE_OFFSET, &offset);
    const uint64_t frames = voice->streamFramesDone + static_cast<uint64_t>(std::max(offset, 0));
    const Sound::Impl& sound = *voice->sound->impl;
    const uint64_t inFile = sound.frames ? frames % sound.frames : frames;
    if (unit == FMOD_TIMEUNIT_MS)
        *position = static_cast<unsigned int>(inFile * 1000 / static_cast<uint64_t>(sound.rate));
    else if (unit == FMOD_TIMEUNIT_PCM)
        *position = static_cast<unsigned int>(inFile);
    else
        return FMOD_ERR_INVALID_PARAM;
    return FMOD_OK;
}

#undef BK_VOICE

// [SECTION] ChannelGroup ------------------------------------------------------------------------------

namespace {

void CollectVoices(FMOD::ChannelGroup* group, std::vector<int>& out) {
    out.insert(out.end(), group->impl->voices.begin(), group->impl->voices.end());
    for (FMOD::ChannelGroup* child : group->impl->children)
        CollectVoices(child, out);
}

}  // namespace

FMOD_RESULT FMOD::ChannelGroup::release() {
    System::Impl* system = impl->system;
    if (this == system->master)
        return FMOD_ERR_INVALID_HANDLE;
    system->MakeCurrent();
    for (int index : std::vector<int>(impl->voices))
        system->Retire(index);
    for (ChannelGroup* child : impl->children) {
        child->impl->parent = system->master;
        system->master->impl->children.push_back(child);
    }
    if (impl->parent) {
        auto& siblings = impl->parent->impl->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    system->groups.erase(std::remove(system->groups.begin(), system->groups.end(), this), system->groups.end());
    delete impl;
    delete this;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::isPlaying(bool* playing) {
    if (!playing)
        return FMOD_ERR_INVALID_PARAM;
    std::vector<int> voices;
    CollectVoices(this, voices);
    *playing = false;
    for (int index : voices) {
        bool one = false;
        impl->system->Handle(index)->isPlaying(&one);
        *playing = *playing || one;
    }
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::stop() {
    impl->system->MakeCurrent();
    std::vector<int> voices;
    CollectVoices(this, voices);
    for (int index : voices)
        impl->system->Retire(index);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::setPaused(bool paused) {
    impl->paused = paused;
    impl->system->ApplyGroup(this, System::Impl::Change::Progress);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getPaused(bool* paused) {
    if (paused)
        *paused = impl->paused;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::setVolume(float volume) {
    impl->volume = volume;
    impl->system->ApplyGroup(this, System::Impl::Change::Gain);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getVolume(float* volume) {
    if (volume)
        *volume = impl->volume;
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::addDSP(int index, DSP* dsp) {
    if (!dsp || index < 0)
        return FMOD_ERR_INVALID_PARAM;
    auto& dsps = impl->dsps;
    dsps.erase(std::remove(dsps.begin(), dsps.end(), dsp), dsps.end());
    dsps.insert(dsps.begin() + std::min<size_t>(static_cast<size_t>(index), dsps.size()), dsp);
    impl->system->ApplyGroup(this);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::addGroup(ChannelGroup* group, bool propagateDspClock, void** connection) {
    if (connection)
        *connection = nullptr;
    if (!group || group == this || group == impl->system->master)
        return FMOD_ERR_INVALID_PARAM;
    for (ChannelGroup* up = this; up; up = up->impl->parent) {
        if (up == group)
            return FMOD_ERR_INVALID_PARAM;  // would make a cycle
    }
    if (group->impl->parent) {
        auto& siblings = group->impl->parent->impl->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), group), siblings.end());
    }
    group->impl->parent = this;
    impl->children.push_back(group);
    impl->system->ApplyGroup(group);
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getNumChannels(int* count) {
    if (!count)
        return FMOD_ERR_INVALID_PARAM;
    System::Impl* system = impl->system;
    system->MakeCurrent();
    for (int index : std::vector<int>(impl->voices)) {
        if (system->Ended(system->voices[index]))
            system->Retire(index);
    }
    *count = static_cast<int>(impl->voices.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::ChannelGroup::getChannel(int index, Channel** channel) {
    if (!channel)
        return FMOD_ERR_INVALID_PARAM;
    *channel = nullptr;
    if (index < 0 || index >= static_cast<int>(impl->voices.size()))
        return FMOD_ERR_INVALID_PARAM;
    *channel = impl->system->Handle(impl->voices[index]);
    return FMOD_OK;
}

// [SECTION] DSP ---------------------------------------------------------------------------------------

FMOD_RESULT FMOD::DSP::release() {
    System::Impl* system = impl->system;
    system->MakeCurrent();
    for (Voice& voice : system->voices)
        voice.dsps.erase(std::remove(voice.dsps.begin(), voice.dsps.end(), this), voice.dsps.end());
    auto detach = [this](ChannelGroup* group) {
        group->impl->dsps.erase(std::remove(group->impl->dsps.begin(), group->impl->dsps.end(), this),
                                group->impl->dsps.end());
    };
    detach(system->master);
    for (ChannelGroup* group : system->groups)
        detach(group);
    system->ApplyAll();  // frees the slot from every send before it goes
    if (impl->slot)
        alDeleteAuxiliaryEffectSlots(1, &impl->slot);
    if (impl->effect)
        alDeleteEffects(1, &impl->effect);
    system->dsps.erase(std::remove(system->dsps.begin(), system->dsps.end(), this), system->dsps.end());
    delete impl;
    delete this;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getType(FMOD_DSP_TYPE* type) {
    if (!type)
        return FMOD_ERR_INVALID_PARAM;
    *type = impl->type;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight) {
    if (name) {
        std::strncpy(name, DSPName(impl->type), 31);
        name[31] = '\0';
    }
    if (version)
        *version = 0x00010000;
    if (channels)
        *channels = 0;
    if (configWidth)
        *configWidth = 0;
    if (configHeight)
        *configHeight = 0;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getNumParameters(int* count) {
    if (!count)
        return FMOD_ERR_INVALID_PARAM;
    *count = static_cast<int>(impl->values.size());
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getParameterInfo(int index, FMOD_DSP_PARAMETER_DESC** description) {
    if (!description)
        return FMOD_ERR_INVALID_PARAM;
    const DSPTypeInfo info = DSPParameters(impl->type);
    if (index < 0 || index >= info.count)
        return FMOD_ERR_INVALID_PARAM;
    *description = const_cast<FMOD_DSP_PARAMETER_DESC*>(&info.parameters[index]);
    return FMOD_OK;
}

namespace {

// The parameter's description when it exists and has the asked type.
const FMOD_DSP_PARAMETER_DESC* Parameter(const FMOD::DSP::Impl& dsp, int index, FMOD_DSP_PARAMETER_TYPE type) {
    const DSPTypeInfo info = DSPParameters(dsp.type);
    if (index < 0 || index >= info.count || info.parameters[index].type != type)
        return nullptr;
    return &info.parameters[index];
}

void ValueText(char* text, int length, const char* format, double value) {
    if (text && length > 0)
        std::snprintf(text, static_cast<size_t>(length), format, value);
}

}  // namespace

FMOD_RESULT FMOD::DSP::setParameterFloat(int index, float value) {
    const FMOD_DSP_PARAMETER_DESC* parameter = Parameter(*impl, index, FMOD_DSP_PARAMETER_TYPE_FLOAT);
    if (!parameter || !(value >= parameter->min && value <= parameter->max))
        return FMOD_ERR_INVALID_PARAM;
    impl->system->MakeCurrent();
    impl->values[index] = value;
    impl->UpdateEffect();
    if (impl->route != DSPRoute::PassThrough)
        impl->system->ApplyAll();
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getParameterFloat(int index, float* value, char* valueText, int valueTextLength) {
    if (!Parameter(*impl, index, FMOD_DSP_PARAMETER_TYPE_FLOAT))
        return FMOD_ERR_INVALID_PARAM;
    if (value)
        *value = impl->values[index];
    ValueText(valueText, valueTextLength, "%.2f", impl->values[index]);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::setParameterInt(int index, int value) {
    const FMOD_DSP_PARAMETER_DESC* parameter = Parameter(*impl, index, FMOD_DSP_PARAMETER_TYPE_INT);
    if (!parameter || value < parameter->min || value > parameter->max)
        return FMOD_ERR_INVALID_PARAM;
    impl->values[index] = static_cast<float>(value);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getParameterInt(int index, int* value, char* valueText, int valueTextLength) {
    if (!Parameter(*impl, index, FMOD_DSP_PARAMETER_TYPE_INT))
        return FMOD_ERR_INVALID_PARAM;
    if (value)
        *value = static_cast<int>(impl->values[index]);
    ValueText(valueText, valueTextLength, "%.0f", impl->values[index]);
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::setParameterBool(int index, bool value) {
    if (!Parameter(*impl, index, FMOD_DSP_PARAMETER_TYPE_BOOL))
        return FMOD_ERR_INVALID_PARAM;
    impl->values[index] = value ? 1.0f : 0.0f;
    return FMOD_OK;
}

FMOD_RESULT FMOD::DSP::getParameterBool(int index, bool* value, char* valueText, int valueTextLength) {
    if (!Parameter(*impl, index, FMOD_DSP_PARAMETER_TYPE_BOOL))
        return FMOD_ERR_INVALID_PARAM;
    if (value)
        *value = impl->values[index] != 0.0f;
    if (valueText && valueTextLength > 0)
        std::snprintf(valueText, static_cast<size_t>(valueTextLength), "%s",
                      impl->values[index] != 0.0f ? "On" : "Off");
    return FMOD_OK;
}
