// The sound layer under load: 64 playing positional channels with two DSPs each (a low-pass and a
// high-pass, one band-pass filter per source), placed, given their volume and frequency and
// mixed through the loopback device 60 times per second of output, beside the same sources
// driven through OpenAL Soft directly on a context of the same settings, the two in turn over
// five rounds. Prints the CPU time per second of output, the ratio of each round (min / median /
// max) and the share of one core.
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "platform/Audio.h"

namespace {

constexpr int Channels = 64;
constexpr int Rate = 48000;
// Divides exactly: 48000 / 60 = 800 frames, so the 60 updates of one benchmark iteration render
// 48000 frames, one second of output. A rate that 60 does not divide would lose frames and skew
// the per-second figures.
constexpr int FramesPerUpdate = Rate / 60;
constexpr int SoundFrames = Rate * 2;

// Two seconds of a mono 16-bit tone, written as a WAV file for the layer's decoder.
std::vector<int16_t> Tone() {
    std::vector<int16_t> pcm(SoundFrames);
    for (int i = 0; i < SoundFrames; ++i)
        pcm[i] = static_cast<int16_t>(8000.0 * std::sin(2.0 * M_PI * 440.0 * i / Rate));
    return pcm;
}

// Writes the 44-byte header field by field and then the samples. The integers go out in the
// machine's own byte order, which matches WAV only on a little-endian machine.
std::string WriteTone() {
    const std::string path = "/tmp/brask_bench_tone.wav";
    const std::vector<int16_t> pcm = Tone();
    FILE* file = std::fopen(path.c_str(), "wb");
    const uint32_t dataBytes = static_cast<uint32_t>(pcm.size() * 2);
    // The RIFF size leaves out its own tag and size field, 8 of the 44 header bytes, hence 36;
    // with 192000 data bytes it is 192036.
    const uint32_t riffBytes = 36 + dataBytes;
    const uint16_t format = 1, channels = 1, bits = 16, align = 2;
    const uint32_t rate = Rate, byteRate = Rate * 2, fmtBytes = 16;
    std::fwrite("RIFF", 1, 4, file);
    std::fwrite(&riffBytes, 4, 1, file);
    std::fwrite("WAVEfmt ", 1, 8, file);
    std::fwrite(&fmtBytes, 4, 1, file);
    std::fwrite(&format, 2, 1, file);
    std::fwrite(&channels, 2, 1, file);
    std::fwrite(&rate, 4, 1, file);
    std::fwrite(&byteRate, 4, 1, file);
    std::fwrite(&align, 2, 1, file);
    std::fwrite(&bits, 2, 1, file);
    std::fwrite("data", 1, 4, file);
    std::fwrite(&dataBytes, 4, 1, file);
    std::fwrite(pcm.data(), 2, pcm.size(), file);
    std::fclose(file);
    return path;
}

// A point on a circle of radius 10 around the origin. Channels sit 0.1 radians apart and each step
// turns them by 0.01, so the direction changes at every update while the distance stays between
// the minimum of 1 and the maximum of 100. Both benchmarks use it, so they follow the same path.
FMOD_VECTOR PlaceOf(int i, int step) {
    const float angle = 0.1f * i + 0.01f * step;
    return {10.0f * std::cos(angle), 0.0f, 10.0f * std::sin(angle)};
}

void BM_Layer(benchmark::State& state) {
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    system->init(2048, FMOD_INIT_LOOPBACK, nullptr);
    FMOD::Sound* sound = nullptr;
    // The file is written and the sound created before the timed loop, so neither counts in the
    // result.
    system->createSound(WriteTone().c_str(), FMOD_3D_INVERSEROLLOFF | FMOD_LOOP_NORMAL, nullptr, &sound);
    std::vector<FMOD::Channel*> channels(Channels);
    for (int i = 0; i < Channels; ++i) {
        system->playSound(sound, nullptr, false, &channels[i]);
        FMOD::DSP* lowpass = nullptr;
        FMOD::DSP* highpass = nullptr;
        system->createDSPByType(FMOD_DSP_TYPE_LOWPASS, &lowpass);
        system->createDSPByType(FMOD_DSP_TYPE_HIGHPASS, &highpass);
        lowpass->setParameterFloat(0, 3000.0f);
        highpass->setParameterFloat(0, 300.0f);
        channels[i]->addDSP(0, lowpass);
        channels[i]->addDSP(1, highpass);
        channels[i]->set3DMinMaxDistance(1.0f, 100.0f);
    }
    // Interleaved stereo, 800 frames of two floats, reused for every block.
    std::vector<float> mix(FramesPerUpdate * 2);
    int step = 0;
    for (auto _ : state) {
        // One iteration is one second of output, so its time reads directly as milliseconds per
        // second. The step runs on across iterations and the sources keep moving.
        for (int update = 0; update < 60; ++update, ++step) {
            for (int i = 0; i < Channels; ++i) {
                const FMOD_VECTOR at = PlaceOf(i, step);
                const FMOD_VECTOR still{};
                channels[i]->set3DAttributes(&at, &still);
                channels[i]->set3DMinMaxDistance(1.0f, 100.0f);
                // Equal to the sound's own rate, so it plays at normal speed, as the pitch of 1.0
                // does on the OpenAL side.
                channels[i]->setFrequency(48000.0f);
                channels[i]->setVolume(0.5f);
            }
            system->update();
            system->renderLoopback(mix.data(), FramesPerUpdate);
        }
        benchmark::DoNotOptimize(mix.data());
    }
    system->release();
}

void BM_OpenAL(benchmark::State& state) {
    ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
    // Pairs of name and value, ended by the zero. Stereo floats at 48000 match the size of the mix
    // buffer; HRTF and the output limiter are turned off explicitly, since either would add work
    // to the mixer.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 Rate,
                                 ALC_MONO_SOURCES,
                                 2048,
                                 ALC_MAX_AUXILIARY_SENDS,
                                 4,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    ALCcontext* context = alcCreateContext(device, attributes);
    // The al calls below act on the current context, so this has to come before the first of them.
    alcMakeContextCurrent(context);
    const std::vector<int16_t> pcm = Tone();
    ALuint buffer = 0;
    alGenBuffers(1, &buffer);
    alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(), static_cast<ALsizei>(pcm.size() * 2), Rate);
    std::vector<ALuint> sources(Channels);
    std::vector<ALuint> filters(Channels);
    alGenSources(Channels, sources.data());
    alGenFilters(Channels, filters.data());
    for (int i = 0; i < Channels; ++i) {
        alFilteri(filters[i], AL_FILTER_TYPE, AL_FILTER_BANDPASS);
        alFilterf(filters[i], AL_BANDPASS_GAINHF, 0.36f);
        alFilterf(filters[i], AL_BANDPASS_GAINLF, 0.69f);
        // A source takes the filter's settings at the moment it is attached, so the type and both
        // gains have to be set first.
        alSourcei(sources[i], AL_DIRECT_FILTER, static_cast<ALint>(filters[i]));
        alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(sources[i], AL_LOOPING, AL_TRUE);
        alSourcef(sources[i], AL_REFERENCE_DISTANCE, 1.0f);
        alSourcef(sources[i], AL_MAX_DISTANCE, 100.0f);
        alSourcePlay(sources[i]);
    }
    std::vector<float> mix(FramesPerUpdate * 2);
    int step = 0;
    for (auto _ : state) {
        for (int update = 0; update < 60; ++update, ++step) {
            for (int i = 0; i < Channels; ++i) {
                const FMOD_VECTOR at = PlaceOf(i, step);
                alSource3f(sources[i], AL_POSITION, at.x, at.y, at.z);
                alSource3f(sources[i], AL_VELOCITY, 0.0f, 0.0f, 0.0f);
                alSourcef(sources[i], AL_PITCH, 1.0f);
                alSourcef(sources[i], AL_GAIN, 0.5f);
            }
            // A loopback device mixes only when asked, so the loop runs as fast as the processor
            // allows instead of waiting for playback.
            alcRenderSamplesSOFT(device, mix.data(), FramesPerUpdate);
        }
        benchmark::DoNotOptimize(mix.data());
    }
    // Sources go before the buffer, because OpenAL refuses to delete a buffer still attached to a
    // source. The context is then released as current before it is destroyed, and the device is
    // closed last.
    alDeleteSources(Channels, sources.data());
    alDeleteFilters(Channels, filters.data());
    alDeleteBuffers(1, &buffer);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(context);
    alcCloseDevice(device);
}

}  // namespace

constexpr int Rounds = 5;

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // The millisecond unit matters beyond display: the share computed below divides these times on
    // the assumption that they are milliseconds.
    RegisterAlternating("audio", Rounds, BM_Layer, BM_OpenAL,
                        [](benchmark::internal::Benchmark* run, bool) { run->Unit(benchmark::kMillisecond); });
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const RoundFigures figures = CollectRounds(reporter, "audio", Rounds, true, Clock::Cpu);
    std::printf(
        "\n%d positional channels, two DSPs each, %d rounds (CPU ms per second of output; peer: OpenAL Soft alone):",
        Channels, Rounds);
    const std::string name = "audio, " + std::to_string(Channels) + " channels";
    std::vector<double> shares;
    // Milliseconds per second to percent of a core: 1000 ms would be 100 %, so 20 ms / 10 gives 2
    // %, exactly the budget in the table.
    for (double layer : figures.engine)
        shares.push_back(layer / 10.0);
    PrintTable({CompareRow(name + " / OpenAL Soft", "ms/s", figures, 1.1),
                BudgetRow(name + ", share of one core", "%", shares, 2.0)});
    benchmark::Shutdown();
    return 0;
}
