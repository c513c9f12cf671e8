// Internals of the sound layer shared by Audio.cpp, AudioDecoder.cpp and AudioDSP.cpp: the
// decoder interface, the DSP parameter tables and the objects behind the public handles.
// Depends on OpenAL Soft with its EFX extension.
#pragma once

// OpenAL Soft exports its extension functions; call them directly.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Audio.h"

namespace Platform::AudioDetail {

// [SECTION] Decoding ------------------------------------------------------------------------------

// 16-bit interleaved PCM from a file, mono or stereo.
class Decoder {
public:
    virtual ~Decoder() = default;
    // Up to `frames` frames into `out`; 0 at the end.
    virtual int Read(int16_t* out, int frames) = 0;
    virtual bool Rewind() = 0;

    int rate = 0;
    int channels = 0;
    int64_t frames = 0;  // total, when known
};

// ".mp3" through libmpg123, ".wav" through libsndfile; the file must hold what its name says (a
// ".wav" a RIFF or RF64 WAVE file). Null with `result` set on failure, with a message for a name
// and content that do not fit.
std::unique_ptr<Decoder> OpenDecoder(const std::string& path, FMOD_RESULT& result);

// The most a sound loaded whole (a sample) may decode to: 256 MiB of 16-bit PCM, about 23
// minutes of 48 kHz stereo. A small compressed file can decode to far more (90 KB of silence
// holds hours), so the cap holds whatever the file size; longer sounds play as streams.
constexpr uint64_t MaxSampleBytes = uint64_t{256} << 20;

// Decodes the whole file into `pcm` (interleaved) for a sample: FMOD_OK; FMOD_ERR_FILE_BAD when
// it holds no sound; FMOD_ERR_MEMORY, with a message naming the file and `pcm` empty, when it
// holds more than maxBytes (refused from the length the file states before anything is decoded,
// else when decoding passes the cap).
FMOD_RESULT DecodeSample(Decoder& decoder, const std::string& path, std::vector<int16_t>& pcm,
                         uint64_t maxBytes = MaxSampleBytes);

// [SECTION] DSP -----------------------------------------------------------------------------------

struct DSPTypeInfo {
    const FMOD_DSP_PARAMETER_DESC* parameters = nullptr;
    int count = 0;
};

// The parameter table of a type; an empty table for types without parameters.
DSPTypeInfo DSPParameters(FMOD_DSP_TYPE type);

// How a DSP reaches the signal.
enum class DSPRoute {
    PassThrough,  // parameters kept, signal unchanged
    LowPass,      // part of the source's direct filter
    HighPass,
    Effect,  // an auxiliary effect slot fed by one of the source's sends
};

DSPRoute RouteOf(FMOD_DSP_TYPE type);

// The name a DSP of that type reports; empty for a type that has none.
const char* DSPName(FMOD_DSP_TYPE type);

}  // namespace Platform::AudioDetail

struct FMOD::DSP::Impl {
    FMOD::System::Impl* system = nullptr;
    FMOD_DSP_TYPE type = FMOD_DSP_TYPE_UNKNOWN;
    std::vector<float> values;  // one per parameter; ints and bools stored as floats
    Platform::AudioDetail::DSPRoute route = Platform::AudioDetail::DSPRoute::PassThrough;
    ALuint effect = 0;
    ALuint slot = 0;
    float dryGain = 1.0f;  // of the direct path, for effects that replace or mix the signal

    // Low-pass: the gain above 5 kHz; high-pass: the gain below 250 Hz (EFX's shelf filters).
    float ShelfGain() const;
    // Writes the parameters into the EFX effect and its slot.
    void UpdateEffect();
};
