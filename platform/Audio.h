// The engine's sound layer: a system, sounds, channels, channel groups, DSP effects and one 3D
// listener, with the names, mode bits and DSP type numbers the audio code above is written
// against. OpenAL Soft plays it: a channel is an OpenAL source, a sample one buffer, a stream a
// queue of buffers refilled by System::update; OpenAL's clamped distance models, Doppler and
// pitch give roll-off, Doppler and frequency; EFX filters and effects give the DSP types that
// have one. Files are decoded with libsndfile (".wav") and libmpg123 (".mp3").
//
// Output goes to OpenAL Soft's default device. Without one the layer mixes through the loopback
// device at real-time pace and discards the result, so playback state and timing still work;
// FMOD_INIT_LOOPBACK mixes only when renderLoopback asks (tests measure that mix).
//
// Channel handles: a Channel* is not an object but a handle (slot index and generation), so a
// handle kept after its channel ended, or after the slot was reused, reports not playing and
// changes nothing. Call the layer from one thread only. No dependencies outside OpenAL Soft and
// the decoders, which only Audio.cpp includes.
#pragma once

#include <cstdint>

enum FMOD_RESULT {
    FMOD_OK,
    FMOD_ERR_CHANNEL_ALLOC,
    FMOD_ERR_DSP_TYPE,
    FMOD_ERR_FILE_BAD,
    FMOD_ERR_FILE_NOTFOUND,
    FMOD_ERR_FORMAT,
    FMOD_ERR_INITIALIZED,
    FMOD_ERR_INVALID_HANDLE,
    FMOD_ERR_INVALID_PARAM,
    FMOD_ERR_MEMORY,
    FMOD_ERR_OUTPUT_INIT,
    FMOD_ERR_PLUGIN,
    FMOD_ERR_UNINITIALIZED,
    FMOD_ERR_UNSUPPORTED,
};

// English text of a result, for "FMOD error! %s \n".
const char* FMOD_ErrorString(FMOD_RESULT result);

using FMOD_MODE = uint32_t;
constexpr FMOD_MODE FMOD_DEFAULT = 0x0;
constexpr FMOD_MODE FMOD_LOOP_OFF = 0x1;
constexpr FMOD_MODE FMOD_LOOP_NORMAL = 0x2;
constexpr FMOD_MODE FMOD_LOOP_BIDI = 0x4;  // played as FMOD_LOOP_NORMAL
constexpr FMOD_MODE FMOD_2D = 0x8;
constexpr FMOD_MODE FMOD_3D = 0x10;
constexpr FMOD_MODE FMOD_CREATESTREAM = 0x80;
constexpr FMOD_MODE FMOD_CREATESAMPLE = 0x100;
constexpr FMOD_MODE FMOD_CREATECOMPRESSEDSAMPLE = 0x200;  // decoded into one buffer, as a sample
constexpr FMOD_MODE FMOD_3D_INVERSEROLLOFF = 0x100000;
constexpr FMOD_MODE FMOD_3D_LINEARROLLOFF = 0x200000;
// The bit groups setMode changes: only the groups a call names bits of.
constexpr FMOD_MODE FMOD_LOOP_BITS = FMOD_LOOP_OFF | FMOD_LOOP_NORMAL | FMOD_LOOP_BIDI;
constexpr FMOD_MODE FMOD_DIMENSION_BITS = FMOD_2D | FMOD_3D;
constexpr FMOD_MODE FMOD_ROLLOFF_BITS = FMOD_3D_INVERSEROLLOFF | FMOD_3D_LINEARROLLOFF;

using FMOD_INITFLAGS = uint32_t;
constexpr FMOD_INITFLAGS FMOD_INIT_NORMAL = 0x0;
constexpr FMOD_INITFLAGS FMOD_INIT_LOOPBACK = 0x80000000;  // ours: mix only in renderLoopback

using FMOD_TIMEUNIT = uint32_t;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_MS = 0x1;
constexpr FMOD_TIMEUNIT FMOD_TIMEUNIT_PCM = 0x2;

struct FMOD_VECTOR {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

// DSP types by number. Low-pass, high-pass (their band-pass when both are on a channel), echo,
// distortion, chorus, flange, reverb, pitch shift, compressor and the equalisers drive EFX; the
// other types keep their parameters and pass the signal through; plug-in types are refused.
enum FMOD_DSP_TYPE {
    FMOD_DSP_TYPE_UNKNOWN,
    FMOD_DSP_TYPE_MIXER,
    FMOD_DSP_TYPE_OSCILLATOR,
    FMOD_DSP_TYPE_LOWPASS,
    FMOD_DSP_TYPE_ITLOWPASS,
    FMOD_DSP_TYPE_HIGHPASS,
    FMOD_DSP_TYPE_ECHO,
    FMOD_DSP_TYPE_FADER,
    FMOD_DSP_TYPE_FLANGE,
    FMOD_DSP_TYPE_DISTORTION,
    FMOD_DSP_TYPE_NORMALIZE,
    FMOD_DSP_TYPE_LIMITER,
    FMOD_DSP_TYPE_PARAMEQ,
    FMOD_DSP_TYPE_PITCHSHIFT,
    FMOD_DSP_TYPE_CHORUS,
    FMOD_DSP_TYPE_VSTPLUGIN,
    FMOD_DSP_TYPE_WINAMPPLUGIN,
    FMOD_DSP_TYPE_ITECHO,
    FMOD_DSP_TYPE_COMPRESSOR,
    FMOD_DSP_TYPE_SFXREVERB,
    FMOD_DSP_TYPE_LOWPASS_SIMPLE,
    FMOD_DSP_TYPE_DELAY,
    FMOD_DSP_TYPE_TREMOLO,
    FMOD_DSP_TYPE_LADSPAPLUGIN,
    FMOD_DSP_TYPE_SEND,
    FMOD_DSP_TYPE_RETURN,
    FMOD_DSP_TYPE_HIGHPASS_SIMPLE,
    FMOD_DSP_TYPE_PAN,
    FMOD_DSP_TYPE_THREE_EQ,
    FMOD_DSP_TYPE_FFT,
    FMOD_DSP_TYPE_LOUDNESS_METER,
    FMOD_DSP_TYPE_ENVELOPEFOLLOWER,
    FMOD_DSP_TYPE_CONVOLUTIONREVERB,
    FMOD_DSP_TYPE_CHANNELMIX,
    FMOD_DSP_TYPE_TRANSCEIVER,
    FMOD_DSP_TYPE_OBJECTPAN,
    FMOD_DSP_TYPE_MULTIBAND_EQ,
    FMOD_DSP_TYPE_MAX,
};

enum FMOD_DSP_PARAMETER_TYPE {
    FMOD_DSP_PARAMETER_TYPE_FLOAT,
    FMOD_DSP_PARAMETER_TYPE_INT,
    FMOD_DSP_PARAMETER_TYPE_BOOL,
    FMOD_DSP_PARAMETER_TYPE_DATA,
};

struct FMOD_DSP_PARAMETER_DESC {
    FMOD_DSP_PARAMETER_TYPE type;
    const char* name;
    const char* label;  // unit
    float min;          // float and int parameters
    float max;
    float defaultValue;  // bool parameters: 0 or 1
};

namespace FMOD {

class Channel;
class ChannelGroup;
class DSP;
class Sound;

class System {
public:
    // How many channels the context gave sources for (may be fewer than asked).
    int getMaxChannels() const;

    // maxChannels sources are asked of the context; a play past what it gives fails with
    // FMOD_ERR_CHANNEL_ALLOC. Without an output device the mix runs through the loopback device
    // at real-time pace (or, with FMOD_INIT_LOOPBACK, only in renderLoopback).
    FMOD_RESULT init(int maxChannels, FMOD_INITFLAGS flags, void* extraDriverData);
    FMOD_RESULT release();  // also deletes the system
    FMOD_RESULT update();   // refills streams, retires ended channels, paces the null output
    FMOD_RESULT set3DSettings(float dopplerScale, float distanceFactor, float rolloffScale);
    FMOD_RESULT set3DListenerAttributes(int listener, const FMOD_VECTOR* position, const FMOD_VECTOR* velocity,
                                        const FMOD_VECTOR* forward, const FMOD_VECTOR* up);
    FMOD_RESULT createSound(const char* path, FMOD_MODE mode, void* extraInfo, Sound** sound);
    FMOD_RESULT createStream(const char* path, FMOD_MODE mode, void* extraInfo, Sound** sound);
    FMOD_RESULT createChannelGroup(const char* name, ChannelGroup** group);
    FMOD_RESULT getMasterChannelGroup(ChannelGroup** group);
    FMOD_RESULT createDSPByType(FMOD_DSP_TYPE type, DSP** dsp);
    FMOD_RESULT playSound(Sound* sound, ChannelGroup* group, bool paused, Channel** channel);

    // Loopback only: mixes `frames` stereo float frames at getOutputRate into `out`.
    FMOD_RESULT renderLoopback(float* out, int frames);
    int getOutputRate() const;
    bool isLoopback() const;  // true when no output device is in use

    struct Impl;
    Impl* impl = nullptr;
};

FMOD_RESULT System_Create(System** system);

class Sound {
public:
    FMOD_RESULT release();
    FMOD_RESULT getLength(unsigned int* length, FMOD_TIMEUNIT unit);
    FMOD_RESULT getName(char* name, int length);  // the file name with its extension
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT setMode(FMOD_MODE mode);  // the default mode of later plays
    FMOD_RESULT getDefaults(float* frequency, int* priority);
    FMOD_RESULT setUserData(void* data);
    FMOD_RESULT getUserData(void** data);

    struct Impl;
    Impl* impl = nullptr;
};

// Operations shared by channels and channel groups (FMOD's ChannelControl).
class Channel {
public:
    FMOD_RESULT isPlaying(bool* playing);
    FMOD_RESULT stop();
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    // Playback rate in Hz against the sound's own rate; 0 holds the position.
    FMOD_RESULT setFrequency(float frequency);
    FMOD_RESULT getFrequency(float* frequency);
    FMOD_RESULT setMode(FMOD_MODE mode);
    FMOD_RESULT getMode(FMOD_MODE* mode);
    FMOD_RESULT set3DAttributes(const FMOD_VECTOR* position, const FMOD_VECTOR* velocity);
    FMOD_RESULT set3DMinMaxDistance(float minDistance, float maxDistance);
    FMOD_RESULT addDSP(int index, DSP* dsp);
    FMOD_RESULT getCurrentSound(Sound** sound);
    FMOD_RESULT getPosition(unsigned int* position, FMOD_TIMEUNIT unit);
};

class ChannelGroup {
public:
    FMOD_RESULT release();
    FMOD_RESULT isPlaying(bool* playing);  // any channel of the group or of its subgroups
    FMOD_RESULT stop();                    // every channel of the group and of its subgroups
    FMOD_RESULT setPaused(bool paused);
    FMOD_RESULT getPaused(bool* paused);
    FMOD_RESULT setVolume(float volume);
    FMOD_RESULT getVolume(float* volume);
    FMOD_RESULT addDSP(int index, DSP* dsp);
    FMOD_RESULT addGroup(ChannelGroup* group, bool propagateDspClock, void** connection);
    FMOD_RESULT getNumChannels(int* count);  // the playing channels of this group itself
    FMOD_RESULT getChannel(int index, Channel** channel);

    struct Impl;
    Impl* impl = nullptr;
};

class DSP {
public:
    FMOD_RESULT release();
    FMOD_RESULT getType(FMOD_DSP_TYPE* type);
    // The effect's name into a 32-byte buffer ("FMOD Lowpass"), its version and channel layout
    // (0: it takes the channel's); null pointers are skipped.
    FMOD_RESULT getInfo(char* name, unsigned int* version, int* channels, int* configWidth, int* configHeight);
    FMOD_RESULT getNumParameters(int* count);
    FMOD_RESULT getParameterInfo(int index, FMOD_DSP_PARAMETER_DESC** description);
    FMOD_RESULT setParameterFloat(int index, float value);
    FMOD_RESULT getParameterFloat(int index, float* value, char* valueText, int valueTextLength);
    FMOD_RESULT setParameterInt(int index, int value);
    FMOD_RESULT getParameterInt(int index, int* value, char* valueText, int valueTextLength);
    FMOD_RESULT setParameterBool(int index, bool value);
    FMOD_RESULT getParameterBool(int index, bool* value, char* valueText, int valueTextLength);

    struct Impl;
    Impl* impl = nullptr;
};

}  // namespace FMOD
