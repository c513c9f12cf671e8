// The audio system over the loopback mix: shared samples and busy streams, placement around the
// listener, categories, time scale, crossfades, the listener's velocity, the scene-state
// handlers, the "AudioProfiles" section and the fatal missing sound system.
#include "audio/AudioSystem.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "AudioFixtures.h"
#include "GLTestWindow.h"
#include "components/Components.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/AudioEvents.h"
#include "events/SceneEvents.h"
#include "managers/TimeManager.h"
#include "serialization/Serializer.h"

using namespace BK::Component;
using BK::System::AudioSystem;

namespace {

// Runs a real AudioSystem in a world, with the output mixed into memory by Render instead of being
// sent to a device. Tests change emitter components or publish events, advance the system through
// Update or Render, then read channel state or measure the mixed samples.
class AudioSystemTest : public testing::Test {
protected:
    void SetUp() override {
        RegisterAllComponents(world);
        Signature signature;
        signature.set(world.GetComponentType<ObjectComponent>());
        signature.set(world.GetComponentType<TransformComponent>());
        // The listener component is left out of the signature, so Emitter can add it to some
        // entities while the system still matches every emitter.
        signature.set(world.GetComponentType<AudioEmitterComponent>());
        audio = world.RegisterSystem<AudioSystem>();
        world.SetSystemSignature<AudioSystem>(signature);
        // The flags and the time manager go in between registration and InitSystems, so they are
        // in place when the system starts. The FMOD system is used only after that, which is why
        // the output rate is read last.
        audio->initFlags = FMOD_INIT_LOOPBACK;
        audio->timeManager = &time;
        world.InitSystems();
        rate = audio->system->getOutputRate();
    }
    void TearDown() override {
        // Entities go first, while the audio system is still running, and the systems are shut
        // down afterwards.
        world.DestroyAllEntities();
        world.ExitSystems();
    }

    // Makes an entity with the three components of the signature. The position is written straight
    // into the translation of the world matrix, so no transform update has to run before the audio
    // system can use it.
    Entity Emitter(const BK::Math::Vec3& position, bool listener = false) {
        const Entity entity = world.CreateEntity();
        world.AddComponent(entity, ObjectComponent{"emitter"});
        TransformComponent transform;
        transform.worldMatrix[3] = BK::Math::Vec4(position, 1.0f);
        world.AddComponent(entity, transform);
        world.AddComponent(entity, AudioEmitterComponent{});
        if (listener) {
            AudioListenerComponent component;
            component.isActiveListener = true;
            world.AddComponent(entity, component);
        }
        return entity;
    }
    AudioEmitterComponent& EmitterOf(Entity entity) { return world.GetComponent<AudioEmitterComponent>(entity); }

    // Publishes a play request carrying a pointer to the entity's own emitter component. Tests
    // read channel counts straight after this call, so they rely on the event being handled before
    // Publish returns.
    void Play(Entity entity, const std::string& path, int loadType = 0, int settingType = 0, int modeTags = 0x100000) {
        PlaySoundEvent event;
        event.emitter = &EmitterOf(entity);
        event.clipPath = path;
        event.loadType = loadType;
        event.settingType = settingType;
        event.modeTags = modeTags;
        EventBus::Publish(event);
    }

    // Mixes `seconds`, with the system's frame update every tenth of a second.
    std::vector<float> Render(double seconds) {
        std::vector<float> mix;
        // Splits the time into chunks of a tenth of a second, the last one possibly shorter. At a
        // rate of 48000, 0.25 seconds is 12000 frames, mixed as 4800, 4800 and 2400. Update is
        // still given 0.1 after the short chunk, so pass multiples of 0.1 where system time
        // matters.
        for (int frames = static_cast<int>(seconds * rate); frames > 0; frames -= rate / 10) {
            const int chunk = std::min(frames, rate / 10);
            // Two floats per frame, because the mix is stereo.
            std::vector<float> part(static_cast<size_t>(chunk) * 2);
            audio->system->renderLoopback(part.data(), chunk);
            mix.insert(mix.end(), part.begin(), part.end());
            // Update runs after its chunk is mixed, so a change made just before Render is not
            // applied by the system until the second chunk.
            audio->Update(0.1f);
        }
        return mix;
    }

    FMOD::Channel* FirstChannel(Entity entity) {
        FMOD::Channel* channel = nullptr;
        int count = 0;
        if (EmitterOf(entity).channelGroup)
            EmitterOf(entity).channelGroup->getNumChannels(&count);
        if (count > 0)
            EmitterOf(entity).channelGroup->getChannel(0, &channel);
        return channel;
    }
    // An emitter without a channel group counts as zero, so this can be asked before anything has
    // played.
    int ChannelCount(Entity entity) {
        int count = 0;
        if (EmitterOf(entity).channelGroup)
            EmitterOf(entity).channelGroup->getNumChannels(&count);
        return count;
    }

    BKCS::World world;
    std::shared_ptr<AudioSystem> audio;
    // Handed to the audio system by address; tests set the time scale here.
    BK::Manager::TimeManager time;
    int rate = 0;
    TestSupport::AudioFixtureFolder files;
};

// Two emitters playing one file share a single entry in samples but get a channel each. A stream
// is different: while one emitter plays it, a second request is refused with a message, and it is
// accepted once the stream has ended.
TEST_F(AudioSystemTest, EmittersShareASampleAndAStreamServesOneEmitterAtATime) {
    const std::string sample = files.Tone("shot.wav", 440, 1.0);
    const std::string music = files.Tone("music.mp3", 330, 0.5);
    const Entity first = Emitter({0, 0, -1}, true);
    const Entity second = Emitter({0, 0, -2});
    Play(first, sample);
    Play(second, sample);
    EXPECT_EQ(audio->samples.size(), 1u);
    EXPECT_EQ(ChannelCount(first), 1);
    EXPECT_EQ(ChannelCount(second), 1);

    // Load type 2 puts the clip in streams instead of samples.
    Play(first, music, 2);
    const std::string refused = TestSupport::CaptureOutput([&] { Play(second, music, 2); });
    EXPECT_NE(refused.find("Unable to play clip as stream is already used by another emitter"), std::string::npos);
    EXPECT_EQ(audio->streams.size(), 1u);
    // 0.7 seconds of mix outlasts the 0.5 second tone.
    Render(0.7);  // the stream has ended
    Play(second, music, 2);
    bool playing = false;
    audio->streams.begin()->second.clip.streamChannel->isPlaying(&playing);
    EXPECT_TRUE(playing);
}

TEST_F(AudioSystemTest, PositionalEmittersAreLouderNearTheListenerAndCategoriesScale) {
    // Each of the four measurements below mixes 0.5 seconds, 2.0 in all, so a 3 second tone is
    // still sounding at the last one.
    const std::string tone = files.Tone("hum.wav", 440, 3.0);
    const Entity listener = Emitter({0, 0, 0}, true);
    (void)listener;
    const Entity nearEmitter = Emitter({0, 0, -2});
    // Both distances used, 2 and 60, lie between the minimum and the maximum, so neither is
    // clamped.
    EmitterOf(nearEmitter).minDistance = 1.0f;
    EmitterOf(nearEmitter).maxDistance = 100.0f;
    Render(0.1);  // the listener is chosen
    Play(nearEmitter, tone);
    auto settledLevel = [&] {
        Render(0.3);  // new gains and positions reach the mix over a few updates
        return TestSupport::Level(Render(0.2)).Both();
    };
    const double nearLevel = settledLevel();
    // Makes sure the tone is heard at all before its level is used as a divisor. Comparing ratios
    // keeps the tone's own amplitude out of the result.
    EXPECT_GT(nearLevel, 0.001);
    world.GetComponent<TransformComponent>(nearEmitter).worldMatrix[3] = BK::Math::Vec4(0, 0, -60, 1);
    // Linear roll-off: 41 of 99 units left at 60, 98 of 99 at 2.
    EXPECT_NEAR(settledLevel() / nearLevel, 41.0 / 98.0, 0.03);

    // Back to the near position, so that the category volume is the only thing that differs
    // between the next two measurements.
    world.GetComponent<TransformComponent>(nearEmitter).worldMatrix[3] = BK::Math::Vec4(0, 0, -2, 1);
    audio->sfxVolume = 1.0f;
    const double full = settledLevel();
    audio->sfxVolume = 0.25f;
    EXPECT_NEAR(settledLevel() / full, 0.25, 0.02);
}

// Plays one clip for each of the setting types 1, 2 and 3 on one emitter. At time scale 0.5, types
// 1 and 2 drop to half frequency and become 2D, while type 3 keeps its frequency and is not 2D.
TEST_F(AudioSystemTest, TimeScaleSetsTheFrequencyOfScaledCategoriesAndMusicTurns2D) {
    const std::string tone = files.Tone("voice.wav", 440, 2.0);
    const std::string other = files.Tone("exempt.wav", 440, 2.0);
    const std::string song = files.Tone("song.wav", 440, 2.0);
    const Entity entity = Emitter({0, 0, -1});
    Play(entity, tone, 0, 2);
    Play(entity, other, 0, 3);
    Play(entity, song, 0, 1);
    time.timeScale = 0.5f;
    // A zero step applies the new time scale without advancing any time.
    audio->Update(0.0f);
    for (int i = 0; i < 3; ++i) {
        FMOD::Channel* channel = nullptr;
        EmitterOf(entity).channelGroup->getChannel(i, &channel);
        FMOD::Sound* sound = nullptr;
        channel->getCurrentSound(&sound);
        // Channels are told apart by the name of their sound, so the test does not depend on their
        // order in the group.
        char name[64];
        sound->getName(name, sizeof name);
        float frequency = 0.0f;
        channel->getFrequency(&frequency);
        FMOD_MODE mode = 0;
        channel->getMode(&mode);
        SCOPED_TRACE(name);
        // The scaled clips run at 44100 * 0.5 = 22050.
        EXPECT_EQ(frequency, std::string(name) == "exempt.wav" ? 44100.0f : 22050.0f);
        EXPECT_EQ((mode & FMOD_2D) != 0, std::string(name) != "exempt.wav");
    }
}

// The fade is put straight into the emitter component, so only its handling in Update is tested.
// Channel volume should be the faded value multiplied by the sound effects volume.
TEST_F(AudioSystemTest, CrossfadeRampIsHeardOnTopOfTheCategoryVolume) {
    const std::string tone = files.Tone("fade.wav", 440, 3.0);
    const Entity entity = Emitter({0, 0, -1});
    Play(entity, tone, 0, 0, 0x8);
    Play(entity, tone, 0, 0, 0x8);
    AudioEmitterComponent& emitter = EmitterOf(entity);
    FMOD::Channel* from = nullptr;
    FMOD::Channel* to = nullptr;
    emitter.channelGroup->getChannel(0, &from);
    emitter.channelGroup->getChannel(1, &to);
    BK::Audio::AudioCrossfade fade;
    fade.fromChannel = from;
    fade.toChannel = to;
    fade.targetVolume = 1.0f;
    fade.duration = 1.0f;
    fade.fromVolume = 1.0f;
    // Rates are volume change per second. After five updates of 0.1 the old channel is at 1 - 0.5
    // = 0.5 and the new one at 0 + 0.5 = 0.5, each then scaled by the category.
    fade.fromRate = -1.0f;
    fade.toRate = 1.0f;
    emitter.crossfades.push_back(fade);
    for (int i = 0; i < 5; ++i)
        audio->Update(0.1f);
    float fromVolume = 0.0f;
    float toVolume = 0.0f;
    from->getVolume(&fromVolume);
    to->getVolume(&toVolume);
    EXPECT_NEAR(fromVolume, audio->sfxVolume * 0.5f, 0.01f);
    EXPECT_NEAR(toVolume, audio->sfxVolume * 0.5f, 0.01f);
    // Six more updates bring the total to 1.1 seconds, a step past the 1 second duration, so
    // rounding in the summed steps cannot leave the fade unfinished. The 3 second tone would not
    // be over by then, so the old channel must have been stopped by the fade.
    for (int i = 0; i < 6; ++i)
        audio->Update(0.1f);
    bool playing = true;
    from->isPlaying(&playing);
    EXPECT_FALSE(playing);
    EXPECT_TRUE(emitter.crossfades.empty());
}

// Moves the listener by the same distance over different frame times. One unit in 0.05 seconds is
// 20 per second, and one unit in 0.5 seconds is 2 per second.
TEST_F(AudioSystemTest, ListenerVelocityIsPerSecond) {
    const Entity entity = Emitter({0, 0, 0}, true);
    audio->Update(0.05f);  // chooses the listener
    EXPECT_EQ(audio->listener, entity);
    // A frame at rest, so the move that follows is measured from a known position at the origin.
    audio->Update(0.05f);
    world.GetComponent<TransformComponent>(entity).worldMatrix[3] = BK::Math::Vec4(1, 0, 0, 1);
    audio->Update(0.05f);
    EXPECT_NEAR(world.GetComponent<AudioListenerComponent>(entity).velocity.x, 20.0f, 1e-3f);
    world.GetComponent<TransformComponent>(entity).worldMatrix[3] = BK::Math::Vec4(2, 0, 0, 1);
    audio->Update(0.5f);
    EXPECT_NEAR(world.GetComponent<AudioListenerComponent>(entity).velocity.x, 2.0f, 1e-3f);
}

TEST_F(AudioSystemTest, AMissingOrUnreadableFilePrintsAMessageAndPlaysNothing) {
    const Entity entity = Emitter({0, 0, -1});
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // it is played.
    std::ofstream(files.folder + "/garbage.wav") << "not a sound at all";
    struct Case {
        const char* file;
        const char* error;
    };
    for (const Case& c : {Case{"missing.wav", "FMOD error! File not found."},
                          Case{"garbage.wav", "FMOD error! Unsupported file or audio format."}}) {
        SCOPED_TRACE(c.file);
        const std::string output = TestSupport::CaptureOutput([&] { Play(entity, files.folder + "/" + c.file); });
        EXPECT_NE(output.find(c.error), std::string::npos) << output;
        EXPECT_NE(output.find(c.file), std::string::npos);
        EXPECT_EQ(ChannelCount(entity), 0);
        // The count shows that no channel was left behind; the level shows that the mix is silent
        // too.
        EXPECT_LT(TestSupport::Level(Render(0.2)).Both(), 1e-5);
    }
}

TEST_F(AudioSystemTest, PlayStartsTheClipsOfEmittersMarkedToPlayOnAwake) {
    const std::string tone = files.Tone("awake.wav", 440, 1.0);
    const Entity awake = Emitter({0, 0, -1});
    const Entity muted = Emitter({0, 0, -1});
    const Entity quiet = Emitter({0, 0, -1});
    for (Entity entity : {awake, muted, quiet}) {
        // Loading attaches the clip to the emitter without starting it. The flags are set
        // afterwards, so only the scene's play event can act on them.
        LoadEmitterClip load;
        load.emitter = &EmitterOf(entity);
        load.clipName = tone;
        EventBus::Publish(load);
    }
    EmitterOf(awake).playOnAwake = true;
    EmitterOf(muted).playOnAwake = true;
    // Muting wins over play on awake: this emitter gets no channel at all, rather than a silent
    // one.
    EmitterOf(muted).muted = true;
    EventBus::Publish(ScenePlayEvent{});
    EXPECT_EQ(ChannelCount(awake), 1);
    EXPECT_EQ(ChannelCount(muted), 0);
    EXPECT_EQ(ChannelCount(quiet), 0);
    // The emitter finds its channel by the clip's name, with any extension.
    EXPECT_NE(EmitterOf(awake).GetChannel("awake.mp3"), nullptr);
    EXPECT_EQ(EmitterOf(awake).GetChannel("other.wav"), nullptr);
}

// Clips loaded between the reset and the stop must survive the stop, while the sample played
// before the reset is released.
TEST_F(AudioSystemTest, StoppingPlayKeepsTheClipsOfTheReloadedEmitters) {
    const std::string tone = files.Tone("kept.wav", 440, 2.0);
    const std::string played = files.Tone("played.wav", 440, 2.0);
    const Entity entity = Emitter({0, 0, -1});
    Play(entity, played);
    // The scene manager's stop: reset, the play copy's emitters load their clips, then the stop.
    EventBus::Publish(SceneResetBBEvent{});
    LoadEmitterClip load;
    load.emitter = &EmitterOf(entity);
    load.clipName = tone;
    EventBus::Publish(load);
    EventBus::Publish(SceneStopEvent{});
    // An assertion that ends the test, because the next line dereferences the first entry.
    ASSERT_EQ(EmitterOf(entity).clips.size(), 1u);
    const BK::Asset::AudioClip* clip = EmitterOf(entity).clips.begin()->second.clip;
    EXPECT_TRUE(clip->loaded);
    EXPECT_NE(clip->sound, nullptr);
    EXPECT_EQ(audio->samples.size(), 1u);  // the clip played during play is released
    EXPECT_EQ(ChannelCount(entity), 0);
}

class AudioProfilesTest : public AudioSystemTest {
protected:
    void SetUp() override {
        AudioSystemTest::SetUp();
        Serializer::Instance().SetWorld(&world);
        path = files.folder + "/profiles.json";
    }
    void TearDown() override {
        // The serializer is a singleton that outlives the test, so its pointer to this test's
        // world is cleared before the fixture goes away.
        Serializer::Instance().SetWorld(nullptr);
        AudioSystemTest::TearDown();
    }
    std::string path;
};

TEST_F(AudioProfilesTest, ProfilesRoundTripWithTheirParameters) {
    ASSERT_EQ(audio->profiles.size(), 1u);
    EXPECT_EQ(audio->profiles.front().NameText(), "Default Profile");

    // This reference points into the system's own list and must not be used once LoadObject has
    // rebuilt it.
    BK::Audio::DSPProfile& profile = audio->profiles.emplace_back("Cave");
    EXPECT_EQ(profile.NameText(), "Cave");
    FMOD::DSP* lowpass = profile.AddDSP(FMOD_DSP_TYPE_LOWPASS, audio->system);
    FMOD::DSP* compressor = profile.AddDSP(FMOD_DSP_TYPE_COMPRESSOR, audio->system);  // data between floats
    FMOD::DSP* oscillator = profile.AddDSP(FMOD_DSP_TYPE_OSCILLATOR, audio->system);
    // A profile holds at most one DSP of a type: the second lowpass yields null and a message, and
    // the loaded profile below still has three entries.
    EXPECT_EQ(
        TestSupport::CaptureOutput([&] { EXPECT_EQ(profile.AddDSP(FMOD_DSP_TYPE_LOWPASS, audio->system), nullptr); }),
        "DSP Already exists in profile");
    // Float, bool and int parameters are all set, so each kind has to survive the round trip.
    lowpass->setParameterFloat(0, 1234.5f);
    compressor->setParameterFloat(4, 12.0f);
    compressor->setParameterBool(6, false);
    oscillator->setParameterInt(0, 3);
    ASSERT_TRUE(Serializer::Instance().SaveObject(path, audio.get()));

    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    EXPECT_NE(text.str().find("\"ProfileName\": \"Cave\""), std::string::npos);

    const Entity entity = Emitter({0, 0, 0});
    // The entry has no clip and exists only to hold a profile pointer across the load.
    EmitterOf(entity).clips["a.wav"] = EmitterClipEntry{nullptr, &profile};
    ASSERT_TRUE(Serializer::Instance().LoadObject(path, audio.get()));
    // Still two profiles after loading into a system that already had two, so loading replaces the
    // list instead of appending to it.
    ASSERT_EQ(audio->profiles.size(), 2u);
    const BK::Audio::DSPProfile& loaded = audio->profiles.back();
    EXPECT_EQ(loaded.NameText(), "Cave");
    // The emitter's entry follows its profile by name into the reloaded list.
    EXPECT_EQ(EmitterOf(entity).clips["a.wav"].profile, &loaded);
    ASSERT_EQ(loaded.dsps.size(), 3u);
    EXPECT_EQ(loaded.dsps[0].first, FMOD_DSP_TYPE_LOWPASS);
    float value = 0.0f;
    loaded.dsps[0].second->getParameterFloat(0, &value, nullptr, 0);
    EXPECT_FLOAT_EQ(value, 1234.5f);
    loaded.dsps[1].second->getParameterFloat(4, &value, nullptr, 0);
    EXPECT_FLOAT_EQ(value, 12.0f);
    // Starts as the opposite of the expected value, so a read that writes nothing fails the check.
    bool linked = true;
    loaded.dsps[1].second->getParameterBool(6, &linked, nullptr, 0);
    EXPECT_FALSE(linked);
    int type = 0;
    loaded.dsps[2].second->getParameterInt(0, &type, nullptr, 0);
    EXPECT_EQ(type, 3);
}

// An object with no profile data removes even the default profile, and emitter entries that used
// it are reset to null.
TEST_F(AudioProfilesTest, ASectionWithoutProfilesLeavesNone) {
    const Entity entity = Emitter({0, 0, 0});
    EmitterOf(entity).clips["a.wav"] = EmitterClipEntry{nullptr, &audio->profiles.front()};
    rapidjson::Document empty;
    empty.SetObject();
    audio->Deserialize(empty);
    EXPECT_TRUE(audio->profiles.empty());
    EXPECT_EQ(EmitterOf(entity).clips["a.wav"].profile, nullptr);  // not left pointing at the freed one
}

// A clip created with a null sound system exits with code 1. The death test runs the statement in
// a child process, so the test program itself carries on.
TEST(AudioSystemDeathTest, NoSoundSystemEndsTheProgram) {
    EXPECT_EXIT(BK::Asset::AudioClip("a.wav", 0, 0x100000, nullptr), testing::ExitedWithCode(1), "");
}

}  // namespace
