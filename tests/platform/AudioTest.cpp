// The sound layer rendered through OpenAL Soft's loopback device: lengths, the end of play,
// stale handles, frequency, pause and loops, groups, and 3D placement and filters measured on
// the mixed output.
#include "platform/Audio.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "AudioFixtures.h"
#include "platform/detail/AudioInternal.h"

namespace {

// Fixture for the tests that run on a loopback system. No sound device sets the pace: output comes
// out when a test calls Render, so clip time is counted in mixed frames rather than wall-clock
// time. TearDown runs before the members are destroyed, so the system is released while the
// fixture folder object still exists.
class AudioLayer : public testing::Test {
protected:
    void SetUp() override {
        // A failed assertion here skips the test body, so tests can use `system` without a check
        // of their own. TearDown still runs after such a failure.
        ASSERT_EQ(FMOD::System_Create(&system), FMOD_OK);
        ASSERT_EQ(system->init(64, FMOD_INIT_LOOPBACK, nullptr), FMOD_OK);
        ASSERT_TRUE(system->isLoopback());
        rate = system->getOutputRate();
    }
    void TearDown() override {
        // The pointer is still null if System_Create failed in SetUp, and TearDown is called in
        // that case too.
        if (system)
            system->release();
    }

    // Mixes `seconds` of output, with the layer's update between tenths of a second.
    std::vector<float> Render(double seconds) {
        // The result holds two floats a frame, left and right interleaved, so its size is twice
        // the number of frames mixed.
        std::vector<float> mix;
        int frames = static_cast<int>(seconds * rate);
        while (frames > 0) {
            // The last chunk takes what is left. At a rate of 48000, 0.25 s is 12000 frames, mixed
            // as 4800, 4800 and 2400. A request shorter than one frame gives an empty mix.
            const int chunk = std::min(frames, rate / 10);
            std::vector<float> part(static_cast<size_t>(chunk) * 2);
            EXPECT_EQ(system->renderLoopback(part.data(), chunk), FMOD_OK);
            mix.insert(mix.end(), part.begin(), part.end());
            // The update also follows the last chunk, so a channel that ended within this call can
            // be seen as stopped as soon as Render returns.
            system->update();
            frames -= chunk;
        }
        return mix;
    }

    // The checks here are EXPECTs, so a failed load is recorded but the test goes on with a null
    // sound. A caller that would then dereference it needs an ASSERT of its own.
    FMOD::Sound* Load(const std::string& path, FMOD_MODE mode) {
        EXPECT_FALSE(path.empty()) << "ffmpeg made no fixture";
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(system->createSound(path.c_str(), mode, nullptr, &sound), FMOD_OK) << path;
        return sound;
    }

    // Also usable on a handle whose channel has ended: isPlaying is expected to answer such a
    // handle with FMOD_OK and false, where setVolume and stop return an invalid-handle error.
    bool Playing(FMOD::Channel* channel) {
        bool playing = false;
        EXPECT_EQ(channel->isPlaying(&playing), FMOD_OK);
        return playing;
    }

    // Level of a positional tone at `position`, the listener at the origin facing -z.
    TestSupport::StereoLevel LevelAt(FMOD::Sound* sound, FMOD_MODE rolloff, FMOD_VECTOR position) {
        FMOD::Channel* channel = nullptr;
        // Started paused, so that the rolloff, the distances and the position are in place before
        // the first frame is mixed. Otherwise the measurement could begin with the sound at its
        // default place.
        EXPECT_EQ(system->playSound(sound, nullptr, true, &channel), FMOD_OK);
        channel->setMode(rolloff);
        channel->set3DMinMaxDistance(1.0f, 50.0f);
        channel->set3DAttributes(&position, nullptr);
        channel->setPaused(false);
        Render(0.05);  // let the gain ramp settle
        TestSupport::StereoLevel level = TestSupport::Level(Render(0.2));
        // Without the stop, this tone would still be sounding in the mix of the next measurement.
        channel->stop();
        return level;
    }

    FMOD::System* system = nullptr;
    int rate = 0;
    TestSupport::AudioFixtureFolder files;
};

// Samples and streams, WAV and MP3, go through the same checks: the stated length, the name
// without its folder, sound until near the end, then silence and a channel that reports itself
// stopped.
TEST_F(AudioLayer, ClipsReportTheirLengthNameAndStopAfterTheirLengthOfMixing) {
    struct Case {
        const char* name;
        FMOD_MODE mode;
        unsigned int toleranceMs;  // MP3 frames pad the ends
    };
    for (const Case& c : {Case{"tone.wav", FMOD_CREATESAMPLE, 1}, Case{"tone.mp3", FMOD_CREATESAMPLE, 60},
                          Case{"stream.wav", FMOD_CREATESTREAM, 1}, Case{"stream.mp3", FMOD_CREATESTREAM, 60}}) {
        SCOPED_TRACE(c.name);
        FMOD::Sound* sound = Load(files.Tone(c.name, 440, 1.0), c.mode | FMOD_2D);
        ASSERT_NE(sound, nullptr);
        unsigned int length = 0;
        ASSERT_EQ(sound->getLength(&length, FMOD_TIMEUNIT_MS), FMOD_OK);
        EXPECT_NEAR(length, 1000u, c.toleranceMs);
        char name[256];
        sound->getName(name, sizeof name);
        EXPECT_STREQ(name, c.name);

        FMOD::Channel* channel = nullptr;
        ASSERT_EQ(system->playSound(sound, nullptr, false, &channel), FMOD_OK);
        // The first 0.9 s stay inside the clip and the next 0.2 s bring the total to 1.1 s. That
        // is past the end even of an MP3 padded to the 1060 ms the tolerance allows.
        EXPECT_GT(TestSupport::Level(Render(0.9)).Both(), 0.02);  // ffmpeg's sine peaks at 1/8
        EXPECT_TRUE(Playing(channel));
        Render(0.2);
        EXPECT_FALSE(Playing(channel));
        EXPECT_LT(TestSupport::Level(Render(0.1)).Both(), 1e-4);
        sound->release();
    }
}

TEST_F(AudioLayer, StaleHandlesReportNotPlayingAndChangeNothing) {
    FMOD::Sound* sound = Load(files.Tone("short.wav", 440, 0.1), FMOD_2D);
    FMOD::Channel* first = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, false, &first), FMOD_OK);
    // Three times the clip's length, so the channel has ended by itself and its handle is stale
    // without any call to stop.
    Render(0.3);
    EXPECT_FALSE(Playing(first));
    EXPECT_EQ(first->setVolume(0.5f), FMOD_ERR_INVALID_HANDLE);

    // The slot is reused by the next play; the old handle still names the old channel.
    FMOD::Channel* second = nullptr;
    ASSERT_EQ(system->playSound(sound, nullptr, false, &second), FMOD_OK);
    EXPECT_NE(first, second);
    EXPECT_FALSE(Playing(first));
    // A stop through the old handle must not reach the sound that now uses the slot. The check on
    // `second` that follows is what proves it.
    EXPECT_EQ(first->stop(), FMOD_ERR_INVALID_HANDLE);
    EXPECT_TRUE(Playing(second));
}

TEST_F(AudioLayer, FrequencyPauseAndLoopingChangeProgress) {
    FMOD::Sound* sound = Load(files.Tone("second.wav", 440, 1.0), FMOD_2D);
    float base = 0.0f;
    sound->getDefaults(&base, nullptr);
    EXPECT_EQ(base, 44100.0f);

    FMOD::Channel* half = nullptr;
    FMOD::Channel* held = nullptr;
    FMOD::Channel* paused = nullptr;
    FMOD::Channel* looped = nullptr;
    // The four channels start unpaused and are changed afterwards. That is exact here because
    // nothing is mixed before the first Render, so each has its setting from frame zero.
    system->playSound(sound, nullptr, false, &half);
    system->playSound(sound, nullptr, false, &held);
    system->playSound(sound, nullptr, false, &paused);
    system->playSound(sound, nullptr, false, &looped);
    half->setFrequency(base / 2);
    held->setFrequency(0.0f);
    paused->setPaused(true);
    looped->setMode(FMOD_LOOP_NORMAL);
    Render(1.5);
    EXPECT_TRUE(Playing(half));  // half speed: three quarters in
    // Starts at 1 so that the zero expected below has to come from getPosition and not from the
    // initial value. A frequency of zero holds the channel at its first frame while it still
    // counts as playing.
    unsigned int position = 1;
    held->getPosition(&position, FMOD_TIMEUNIT_PCM);
    EXPECT_EQ(position, 0u);
    EXPECT_TRUE(Playing(held));
    EXPECT_TRUE(Playing(paused));
    EXPECT_TRUE(Playing(looped));
    // This makes 2.1 s in all. The half-speed channel has then used up 1.05 s of a 1 s clip and
    // must have ended, while the looped one is in its third pass.
    Render(0.6);
    EXPECT_FALSE(Playing(half));
    EXPECT_TRUE(Playing(looped));
    FMOD_MODE mode = 0;
    looped->getMode(&mode);
    EXPECT_EQ(mode & FMOD_DIMENSION_BITS, FMOD_2D);  // setMode touched the loop bits only
    looped->stop();
    EXPECT_FALSE(Playing(looped));
}

// The channel plays in `group`, which sits inside `parent`. Volume, pause and stop set on the
// parent must therefore pass through a level that holds no channel directly.
TEST_F(AudioLayer, GroupsScalePauseAndStopTheirChannels) {
    FMOD::Sound* sound = Load(files.Tone("group.wav", 440, 2.0), FMOD_2D);
    FMOD::ChannelGroup* parent = nullptr;
    FMOD::ChannelGroup* group = nullptr;
    system->createChannelGroup(nullptr, &parent);
    system->createChannelGroup(nullptr, &group);
    ASSERT_EQ(parent->addGroup(group, true, nullptr), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    system->playSound(sound, group, false, &channel);
    Render(0.05);
    const double full = TestSupport::Level(Render(0.2)).Both();
    parent->setVolume(0.5f);
    group->setVolume(0.5f);
    Render(0.05);
    // The volumes along the path multiply: 0.5 times 0.5 leaves a quarter of the full level. The
    // Render before it lets the change of gain settle, which would otherwise blur the measurement.
    EXPECT_NEAR(TestSupport::Level(Render(0.2)).Both(), full / 4, full * 0.02);
    parent->setPaused(true);
    // Measured from the first frame after the pause, with no settling time, so a slow fade-out
    // would fail here. A channel paused through its group still counts as playing and stays in the
    // group.
    EXPECT_LT(TestSupport::Level(Render(0.2)).Both(), 1e-4);
    EXPECT_TRUE(Playing(channel));
    int count = 0;
    group->getNumChannels(&count);
    EXPECT_EQ(count, 1);
    // About 0.7 s of the 2 s clip have been rendered at most, so the clip cannot have ended by
    // itself: the stop on the parent is what ends the channel and empties the inner group.
    parent->stop();
    EXPECT_FALSE(Playing(channel));
    group->getNumChannels(&count);
    EXPECT_EQ(count, 0);
}

TEST_F(AudioLayer, PositionalSourcesFallOffWithDistanceAndPanToTheirSide) {
    FMOD::Sound* sound = Load(files.Tone("point.wav", 440, 3.0), FMOD_3D_INVERSEROLLOFF);
    // Facing -z with +y up puts +x on the listener's right, which is what the left and right
    // checks below rely on.
    const FMOD_VECTOR forward{0, 0, -1};
    const FMOD_VECTOR up{0, 1, 0};
    const FMOD_VECTOR origin{};
    system->set3DListenerAttributes(0, &origin, &origin, &forward, &up);

    // With a minimum distance of 1 the gain is 1/2 at 2 units and 1/20 at 20 units, hence the
    // expected ratio of 0.1. Comparing two levels makes the loudness of the fixture itself drop
    // out.
    const double nearLevel = LevelAt(sound, FMOD_3D_INVERSEROLLOFF, {0, 0, -2}).Both();
    const double farLevel = LevelAt(sound, FMOD_3D_INVERSEROLLOFF, {0, 0, -20}).Both();
    EXPECT_NEAR(farLevel / nearLevel, 0.1, 0.02);  // inverse: min / distance

    const TestSupport::StereoLevel right = LevelAt(sound, FMOD_3D_INVERSEROLLOFF, {3, 0, 0});
    const TestSupport::StereoLevel left = LevelAt(sound, FMOD_3D_INVERSEROLLOFF, {-3, 0, 0});
    EXPECT_GT(right.right, 2 * right.left);
    EXPECT_GT(left.left, 2 * left.right);

    // LevelAt sets the rolloff on the channel, so a sound created with inverse rolloff can be
    // measured with the linear one. Between distances 1 and 50 the linear gain at 25 is (50 - 25)
    // / 49, about a half. At 60, past the maximum, it is zero, where the inverse curve would still
    // be heard.
    const double linearInside = LevelAt(sound, FMOD_3D_LINEARROLLOFF, {0, 0, -25}).Both();
    const double linearPast = LevelAt(sound, FMOD_3D_LINEARROLLOFF, {0, 0, -60}).Both();
    EXPECT_GT(linearInside, 0.01);
    EXPECT_LT(linearPast, 1e-4);
}

TEST_F(AudioLayer, LowPassRemovesAHighToneAndKeepsALowOne) {
    FMOD::Sound* high = Load(files.Tone("high.wav", 10000, 2.0), FMOD_2D);
    FMOD::Sound* low = Load(files.Tone("low.wav", 200, 2.0), FMOD_2D);
    FMOD::DSP* lowpass = nullptr;
    ASSERT_EQ(system->createDSPByType(FMOD_DSP_TYPE_LOWPASS, &lowpass), FMOD_OK);
    ASSERT_EQ(lowpass->setParameterFloat(0, 500.0f), FMOD_OK);

    // Plays the sound once and returns the strength of one frequency in the mix. The filtered runs
    // share the single `lowpass` unit, so the channel that holds it is stopped before the next run
    // attaches it again.
    auto amplitude = [&](FMOD::Sound* sound, double frequency, bool filtered) {
        FMOD::Channel* channel = nullptr;
        system->playSound(sound, nullptr, false, &channel);
        if (filtered) {
            EXPECT_EQ(channel->addDSP(0, lowpass), FMOD_OK);
        }
        Render(0.05);
        const double result = TestSupport::ToneAmplitude(Render(0.3), frequency, rate);
        channel->stop();
        return result;
    };
    // Each filtered tone is compared with the same tone unfiltered. The 10 kHz tone lies far above
    // the 500 Hz cutoff and the 200 Hz tone below it, so one must nearly vanish and the other keep
    // at least 80 percent.
    const double highDry = amplitude(high, 10000, false);
    EXPECT_GT(highDry, 0.03);
    EXPECT_LT(amplitude(high, 10000, true), highDry * 0.05);  // more than 26 dB down
    const double lowDry = amplitude(low, 200, false);
    EXPECT_GT(amplitude(low, 200, true), lowDry * 0.8);
}

TEST_F(AudioLayer, DSPsKeepTheirParameterTablesAndPlugInsAreRefused) {
    FMOD::DSP* dsp = nullptr;
    for (FMOD_DSP_TYPE type : {FMOD_DSP_TYPE_VSTPLUGIN, FMOD_DSP_TYPE_WINAMPPLUGIN, FMOD_DSP_TYPE_LADSPAPLUGIN})
        EXPECT_EQ(system->createDSPByType(type, &dsp), FMOD_ERR_PLUGIN);
    EXPECT_EQ(system->createDSPByType(FMOD_DSP_TYPE_MAX, &dsp), FMOD_ERR_DSP_TYPE);
    EXPECT_STRNE(FMOD_ErrorString(FMOD_ERR_PLUGIN), "");

    // Walks the enumerators by value from the mixer up to, but not including, FMOD_DSP_TYPE_MAX,
    // so a type added within that range is tested without a change here.
    for (int type = FMOD_DSP_TYPE_MIXER; type < FMOD_DSP_TYPE_MAX; ++type) {
        if (type == FMOD_DSP_TYPE_VSTPLUGIN || type == FMOD_DSP_TYPE_WINAMPPLUGIN || type == FMOD_DSP_TYPE_LADSPAPLUGIN)
            continue;
        SCOPED_TRACE(type);
        ASSERT_EQ(system->createDSPByType(static_cast<FMOD_DSP_TYPE>(type), &dsp), FMOD_OK);
        int count = 0;
        dsp->getNumParameters(&count);
        for (int i = 0; i < count; ++i) {
            FMOD_DSP_PARAMETER_DESC* description = nullptr;
            ASSERT_EQ(dsp->getParameterInfo(i, &description), FMOD_OK);
            // Every parameter reads back the default it starts with.
            if (description->type == FMOD_DSP_PARAMETER_TYPE_FLOAT) {
                // The starting value of -1 shows up in the comparison if the getter writes
                // nothing, unless -1 happens to be the default.
                float value = -1;
                dsp->getParameterFloat(i, &value, nullptr, 0);
                EXPECT_EQ(value, description->defaultValue);
                EXPECT_EQ(dsp->setParameterFloat(i, description->max), FMOD_OK);
                // Twice the maximum plus one lies above the range for any maximum of zero or more:
                // 10 gives 21, and 0 gives 1. A value out of range must be refused with an error,
                // not clamped.
                EXPECT_EQ(dsp->setParameterFloat(i, description->max * 2 + 1), FMOD_ERR_INVALID_PARAM);
            } else if (description->type == FMOD_DSP_PARAMETER_TYPE_INT) {
                EXPECT_EQ(dsp->setParameterInt(i, static_cast<int>(description->max)), FMOD_OK);
            } else if (description->type == FMOD_DSP_PARAMETER_TYPE_BOOL) {
                EXPECT_EQ(dsp->setParameterBool(i, true), FMOD_OK);
            } else {
                // A parameter that is neither float, int nor bool must refuse the float setter, so
                // a mismatch of types is reported to the caller.
                EXPECT_EQ(dsp->setParameterFloat(i, 0.0f), FMOD_ERR_INVALID_PARAM);
            }
        }
        dsp->release();
    }
}

TEST_F(AudioLayer, DopplerRaisesThePitchOfAnApproachingSource) {
    FMOD::Sound* sound = Load(files.Tone("siren.wav", 440, 3.0), FMOD_3D_INVERSEROLLOFF);
    ASSERT_EQ(system->set3DSettings(1.0f, 1.0f, 1.0f), FMOD_OK);
    // The usual Doppler formula for a source moving towards a listener at rest, with 343.3 units a
    // second as the speed of sound: 440 * 343.3 / 293.3 is about 515 Hz.
    const double heard = 440.0 * 343.3 / (343.3 - 50.0);  // closing at 50 units a second
    struct Level {
        double at440;
        double atHeard;
    };
    // The velocity alone makes the shift: the position stays at two units in front of the
    // listener. A positive z speed points from there to the origin, so it means approaching.
    auto measure = [&](float speed) {
        FMOD::Channel* channel = nullptr;
        system->playSound(sound, nullptr, false, &channel);
        const FMOD_VECTOR at{0, 0, -2};
        const FMOD_VECTOR velocity{0, 0, speed};
        channel->set3DAttributes(&at, &velocity);
        Render(0.3);
        const std::vector<float> mix = Render(0.3);
        channel->stop();
        return Level{TestSupport::ToneAmplitude(mix, 440, rate), TestSupport::ToneAmplitude(mix, heard, rate)};
    };
    const Level still = measure(0.0f);
    const Level moving = measure(50.0f);
    // Both frequencies are measured in both runs, so the tone must have moved from 440 Hz to the
    // raised pitch. A second tone beside an unchanged one would not pass.
    EXPECT_GT(still.at440, 5 * still.atHeard);
    EXPECT_GT(moving.atHeard, 5 * moving.at440);
}

TEST(AudioLayerOutput, WithoutLoopbackPlaybackAdvancesInRealTime) {
    TestSupport::AudioFixtureFolder files;
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    // The default device where there is one, else the null output: both play at real-time pace.
    ASSERT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(files.Tone("blip.wav", 440, 0.3).c_str(), FMOD_2D, nullptr, &sound), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    system->playSound(sound, nullptr, false, &channel);
    const auto start = std::chrono::steady_clock::now();
    bool playing = true;
    // The layer must be updated while the clip plays, as no Render does it here. The three-second
    // limit keeps the test from hanging if the channel never reports its end.
    while (playing && std::chrono::steady_clock::now() - start < std::chrono::seconds(3)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        system->update();
        channel->isPlaying(&playing);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_FALSE(playing);
    // The lower bound fails an output that races through the 0.3 s clip, and the upper one an
    // output that plays too slowly or notices the end late.
    EXPECT_GT(seconds, 0.25);
    EXPECT_LT(seconds, 1.5);
    system->release();
}

TEST(AudioLayerLimits, PlaysPastTheChannelLimitFailWithAChannelError) {
    FMOD::System* system = nullptr;
    FMOD::System_Create(&system);
    ASSERT_EQ(system->init(2048, FMOD_INIT_LOOPBACK, nullptr), FMOD_OK);
    EXPECT_EQ(system->getMaxChannels(), 2048);
    // Released before the pointer is used again, as the second System_Create overwrites it.
    system->release();

    TestSupport::AudioFixtureFolder files;
    FMOD::System_Create(&system);
    ASSERT_EQ(system->init(2, FMOD_INIT_LOOPBACK, nullptr), FMOD_OK);
    FMOD::Sound* sound = nullptr;
    ASSERT_EQ(system->createSound(files.Tone("limit.wav", 440, 0.5).c_str(), FMOD_2D, nullptr, &sound), FMOD_OK);
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), FMOD_OK);
    EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), FMOD_OK);
    // Nothing is rendered between the plays, so the first two channels are both still in use.
    // `channel` holds the second handle at this point, so the null check after it shows that a
    // failed play clears the caller's pointer.
    EXPECT_EQ(system->playSound(sound, nullptr, false, &channel), FMOD_ERR_CHANNEL_ALLOC);
    EXPECT_EQ(channel, nullptr);
    EXPECT_EQ(system->createSound("/no/such/file.wav", FMOD_2D, nullptr, &sound), FMOD_ERR_FILE_NOTFOUND);
    system->release();
}

// Standard output of a block of code.
template <class F>
std::string Output(F&& run) {
    // Flushed on both sides of the run: first so that text buffered earlier does not land in the
    // capture, then so that text still in the buffer does. Captures must not be nested, since
    // GoogleTest allows one of standard output at a time.
    std::fflush(stdout);
    testing::internal::CaptureStdout();
    run();
    std::fflush(stdout);
    return testing::internal::GetCapturedStdout();
}

// A clip is ".wav" or ".mp3", and the file holds what its name says: libsndfile and libmpg123
// read far more, and a compressed file named ".wav" decodes to far more than its size suggests.
TEST_F(AudioLayer, AClipHoldsWhatItsNameSays) {
    TestSupport::AudioFixtureFolder files;
    const std::string tone = "sine=frequency=440:duration=0.2:sample_rate=22050";
    const struct {
        std::string path;
        const char* message;
    } cases[] = {
        {files.Make("flac.wav", tone, "-f flac"), "is named \".wav\" but holds FLAC"},
        {files.Make("aiff.wav", tone, "-f aiff"), "is named \".wav\" but holds AIFF"},
        {files.Make("layer2.mp3", tone, "-c:a mp2 -f mp2"), "is named \".mp3\" but holds no MPEG layer III sound"},
        {files.Make("wave.mp3", tone, "-f wav"), "named \".mp3\""},
        {files.Make("tone.flac", tone, ""), "sounds are \".wav\" or \".mp3\" files"},
        {files.Make("tone.ogg", tone, "-c:a flac"), "sounds are \".wav\" or \".mp3\" files"},
    };
    for (const auto& c : cases) {
        ASSERT_FALSE(c.path.empty()) << "ffmpeg made no fixture for " << c.message;
        // The check on the content must hold for samples and streams alike, so each file is tried
        // both ways.
        for (const FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM}) {
            FMOD::Sound* sound = nullptr;
            FMOD_RESULT result = FMOD_OK;
            const std::string output =
                Output([&] { result = system->createSound(c.path.c_str(), mode, nullptr, &sound); });
            // The error code may differ from case to case, so any failure will do; the printed
            // message is what tells the reasons apart.
            EXPECT_NE(result, FMOD_OK) << c.path;
            EXPECT_EQ(sound, nullptr) << c.path;
            EXPECT_NE(output.find(c.message), std::string::npos) << c.path << ": " << output;
        }
    }
    // What the names say loads: RIFF WAVE in its forms, and MP3.
    for (const std::string& path :
         {files.Make("pcm.wav", tone, "-c:a pcm_s16le"), files.Make("u8.wav", tone, "-c:a pcm_u8"),
          files.Make("rf64.wav", tone, "-rf64 always"), files.Make("tone.MP3", tone, "-f mp3")})
        EXPECT_NE(Load(path, FMOD_DEFAULT), nullptr) << path;
}

// A sample is decoded whole: past 256 MiB of PCM it is refused with a message (as a stream it
// plays), judged from the length the file states before anything is decoded. The clip is a
// 44-byte WAV header over a sparse file of silence.
TEST_F(AudioLayer, ASampleBeyondTheDecodedCapIsRefusedAndPlaysAsAStream) {
    TestSupport::AudioFixtureFolder files;
    const std::string path = files.folder + "/long.wav";
    // 314572800 bytes are 157286400 frames, or 3276.8 s. The 2796 s in the expected message is a
    // different figure: the length that fits into 256 MiB at this rate, not the length of the
    // clip.
    const uint32_t dataBytes = (300u << 20);  // 300 MiB of 16-bit mono at 48 kHz: 54 minutes
    {
        // The inner block closes the stream, so the header is on disk before resize_file extends
        // the file. The integers are written in the machine's own byte order, which matches WAV on
        // little-endian machines.
        std::ofstream out(path, std::ios::binary);
        auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
        auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
        out.write("RIFF", 4);
        // The RIFF size leaves out its own eight-byte chunk header: 44 header bytes less 8 gives
        // 36, plus the sound data.
        u32(36 + dataBytes);
        out.write("WAVEfmt ", 8);
        u32(16);
        u16(1);  // PCM
        // One channel, then the rate, the bytes a second, the bytes a frame and the bits a sample.
        // These must agree with each other: 48000 frames of 2 bytes are 96000 bytes a second.
        u16(1);
        u32(48000);
        u32(48000 * 2);
        u16(2);
        u16(16);
        out.write("data", 4);
        u32(dataBytes);
    }
    std::filesystem::resize_file(path, 44 + uint64_t{dataBytes});

    FMOD::Sound* sound = nullptr;
    FMOD_RESULT result = FMOD_OK;
    const auto started = std::chrono::steady_clock::now();
    const std::string output =
        Output([&] { result = system->createSound(path.c_str(), FMOD_DEFAULT, nullptr, &sound); });
    EXPECT_EQ(result, FMOD_ERR_MEMORY);
    EXPECT_EQ(sound, nullptr);
    EXPECT_NE(output.find("long.wav not loaded as a sample: it decodes to more than 256 MiB of sound (2796 s at its "
                          "rate); load it as a stream."),
              std::string::npos)
        << output;
    // Refused from the header: nothing was decoded (decoding 300 MiB takes far longer).
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));

    FMOD::Sound* stream = Load(path, FMOD_CREATESTREAM);
    ASSERT_NE(stream, nullptr);
    unsigned int length = 0;
    EXPECT_EQ(stream->getLength(&length, FMOD_TIMEUNIT_MS), FMOD_OK);
    // The product is taken in 64 bits because 157286400 * 1000 does not fit into 32. The result is
    // 3276800 ms, so the stream keeps its full length.
    EXPECT_EQ(length, uint64_t{dataBytes} / 2 * 1000 / 48000);
}

// libsndfile 1.2 spends minutes on a "LIST" item whose size wraps its 32-bit count: such a file is
// refused at once. A short clip whose list holds unnamed items of nearly 4 GiB (found by fuzzing).
TEST_F(AudioLayer, AWaveWithAListItemOfNearly4GiBIsRefusedAtOnce) {
    TestSupport::AudioFixtureFolder files;
    auto u32 = [](uint32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); };
    // PCM, two channels, 8000 Hz, 8 bits. The byte strings are built with an explicit length
    // because they contain zeros, at which a plain C string would end.
    const std::string format = "fmt " + u32(16) + std::string("\x01\x00\x02\x00", 4) + u32(8000) + u32(16000) +
                               std::string("\x02\x00\x08\x00", 4);
    const std::string data = "data" + u32(64) + std::string(64, '\x80');
    // The outer RIFF size is computed from the body and so is true. With the format and data
    // chunks also sound, the list passed in is the only thing that can get a file refused.
    auto write = [&](const std::string& path, const std::string& list) {
        const std::string body = "WAVE" + format + list + data;
        std::ofstream(path, std::ios::binary) << "RIFF" + u32(static_cast<uint32_t>(body.size())) + body;
        return path;
    };
    // libsndfile reads the list type as the name of an item when it is not "INFO" or "adtl".
    const std::string lists[] = {
        "LIST" + u32(26) + "INFO" + u32(0xffffffffu) + u32(0xffffffffu) + u32(0xffffffffu) + u32(0xfffffff7u) +
            std::string(6, 'x'),
        "LIST" + u32(20) + u32(0x001f0140u) + u32(0xfffffff7u) + std::string(12, 'x'),
    };
    // The lists state their own size correctly, 26 and 20 bytes, so checking the chunk against the
    // file is not enough. The fault shows when the items are walked: one claims 0xfffffff7 bytes
    // inside a list of a few dozen.
    for (const std::string& list : lists) {
        const std::string broken = write(files.folder + "/list.wav", list);
        FMOD::Sound* sound = nullptr;
        FMOD_RESULT result = FMOD_OK;
        const auto started = std::chrono::steady_clock::now();
        const std::string output =
            Output([&] { result = system->createSound(broken.c_str(), FMOD_DEFAULT, nullptr, &sound); });
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
        EXPECT_EQ(result, FMOD_ERR_FORMAT);
        EXPECT_EQ(sound, nullptr);
        EXPECT_NE(output.find("list.wav not loaded: its \"LIST\" chunk is broken."), std::string::npos) << output;
    }

    // Items of their true sizes load.
    const std::string honest =
        write(files.folder + "/honest.wav",
              "LIST" + u32(26) + "INFO" + "ICMT" + u32(0) + "ISFT" + u32(6) + "Brask" + std::string(1, '\0'));
    // Here the list's 26 bytes add up: 4 for the type, 8 for an empty item, and 8 plus 6 for the
    // second. An item of size zero is valid and must not be taken for a broken one.
    EXPECT_NE(Load(honest, FMOD_DEFAULT), nullptr);
}

// A decoder whose length is unknown, or that yields more than it stated, is stopped at the cap
// while decoding; below the cap the whole sound comes back.
TEST(AudioDecodeSample, DecodingStopsAtTheCapWhateverTheFileStated) {
    // Yields `left` frames of a constant value and then zero, whatever length its `frames` field
    // states. Counts are in frames, so a read fills frames times channels values.
    struct Endless final : Platform::AudioDetail::Decoder {
        int Read(int16_t* out, int count) override {
            const int frames = std::min(count, left);
            std::fill(out, out + frames * channels, int16_t{7});
            left -= frames;
            return frames;
        }
        // Rewinding is refused, so the cases that succeed also show that decoding a sample manages
        // in a single pass.
        bool Rewind() override { return false; }
        int left = 0;
    };
    // The cap passed below is 100000 bytes of 16-bit sound. 25000 stereo or 50000 mono frames fill
    // it exactly and are accepted; 50001 mono frames need 100002 bytes and are not. A stated 60000
    // mono frames is refused although the decoder holds 10, and a sound of no frames is a bad
    // file.
    const struct {
        int64_t stated;  // what the file says (0: unknown)
        int holds;       // frames it decodes to
        int channels;
        FMOD_RESULT result;
    } cases[] = {
        {0, 40000, 2, FMOD_ERR_MEMORY},  {1000, 40000, 2, FMOD_ERR_MEMORY},
        {0, 25000, 2, FMOD_OK},          {25000, 25000, 2, FMOD_OK},
        {0, 50000, 1, FMOD_OK},          {0, 50001, 1, FMOD_ERR_MEMORY},
        {60000, 10, 1, FMOD_ERR_MEMORY}, {0, 0, 1, FMOD_ERR_FILE_BAD},
    };
    for (const auto& c : cases) {
        Endless decoder;
        decoder.rate = 8000;
        decoder.channels = c.channels;
        decoder.frames = c.stated;
        decoder.left = c.holds;
        std::vector<int16_t> pcm;
        FMOD_RESULT result = FMOD_OK;
        const std::string output =
            Output([&] { result = Platform::AudioDetail::DecodeSample(decoder, "clip.wav", pcm, 100000); });
        EXPECT_EQ(result, c.result) << c.stated << " " << c.holds;
        if (c.result == FMOD_OK) {
            // The vector counts single values, not frames: 25000 stereo frames give 50000. After a
            // failure it must be empty, so no partly decoded sound reaches the caller.
            EXPECT_EQ(pcm.size(), static_cast<size_t>(c.holds) * c.channels);
        } else {
            EXPECT_TRUE(pcm.empty());
        }
        // The message must appear exactly when the cap is the reason. The empty sound also fails,
        // but without the text about samples.
        EXPECT_EQ(output.find("clip.wav not loaded as a sample") != std::string::npos, c.result == FMOD_ERR_MEMORY)
            << output;
    }
}

}  // namespace
