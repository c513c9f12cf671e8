// Audio nodes through board runs: their palette; on the fixture world the emitter's volume and
// the refusals while no audio system runs; in the engine started for real under Xvfb (the audio
// layer mixing into nothing with SDL_AUDIODRIVER=dummy) playing the sample game's clip on an
// emitter, and stopping and pausing its channels by name and all at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../support/GLTestWindow.h"
#include "IONodeSupport.h"
#include "NodeFixture.h"
#include "audio/AudioSystem.h"
#include "components/AudioEmitterComponent.h"
#include "components/TransformComponent.h"
#include "core/HashString.h"
#include "managers/FileManager.h"
#include "platform/Audio.h"

namespace {

using BK::Component::AudioEmitterComponent;
using BK::Component::ObjectComponent;
using BK::Component::TransformComponent;
using IONodeTest::BoardRun;
using IONodeTest::EngineRun;
using Node = std::shared_ptr<BK::FunctionNode>;
using TestSupport::CaptureOutput;

// The kinds in the order the family lists them.
const std::vector<std::string> family = {"Play Sound Event", "Play Music Event", "Stop Clip",         "Stop All Clips",
                                         "Pause Clip",       "Pause All Clips",  "Set Emitter Volume"};

// Feeds the inputs after the emitter: a name, then a flag, as far as the node has them.
void FeedRest(BoardRun& run, const Node& node, const std::string& name, bool flag) {
    // Starts at 1 because input 0 is the emitter, which the caller designates when it runs the
    // node. Inputs are told apart by type alone, so whatever is neither a string nor a bool gets
    // 0.25, the volume the tests look for later.
    for (std::size_t i = 1; i < node->inputs.size(); ++i) {
        if (node->inputs[i].typeId == BK::TypeIdOf<std::string>())
            run.Feed(node, i, name);
        else if (node->inputs[i].typeId == BK::TypeIdOf<bool>())
            run.Feed(node, i, flag);
        else
            run.Feed(node, i, 0.25f);
    }
}

class AudioNodes : public NodeTest::NodeFixture {
protected:
    // The base SetUp goes first, since the getters and the board run below need its manager and
    // board.
    void SetUp() override {
        NodeFixture::SetUp();
        IONodeTest::RegisterGetters<AudioEmitterComponent>(*manager);
        run = std::make_unique<BoardRun>(*manager, board);
    }
    std::unique_ptr<BoardRun> run;
};

TEST_F(AudioNodes, ThePaletteListsTheFamilyUnderAudioInNameOrder) {
    std::vector<std::string> listed;
    for (const auto& [name, prototype] : manager->FunctionPrototypes()) {
        if (prototype->category != 7)
            continue;
        // The names are kept in the order the manager iterates them and are not sorted here, so
        // the comparison at the end also checks that order.
        listed.push_back(name);
        EXPECT_EQ(prototype->subcategory, 8) << name;
        // These nodes act on the emitter and hand no value on.
        EXPECT_TRUE(prototype->outputs.empty()) << name;
        // Fatal, because the next line indexes input 0.
        ASSERT_FALSE(prototype->inputs.empty()) << name;
        EXPECT_TRUE(prototype->inputs[0].isReference) << name << ": the emitter comes by reference";
    }
    // The family is not in name order, so a sorted copy is the expected list: it begins with
    // "Pause All Clips" and ends with "Stop Clip".
    std::vector<std::string> sorted = family;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listed, sorted);
}

// Without an audio system the clip nodes report it and change nothing; the volume is the
// emitter's own and needs none. An emitter reference to nothing does nothing, silently.
TEST_F(AudioNodes, WithoutAnAudioSystemOnlyTheVolumeIsSet) {
    const BKCS::Entity emitter = world.CreateEntity();
    world.AddComponent(emitter, AudioEmitterComponent{});
    // Has an object component but no emitter component, so designating an emitter on it gives a
    // reference to nothing.
    const BKCS::Entity none = world.CreateEntity();
    world.AddComponent(none, ObjectComponent{});
    for (const std::string& name : family) {
        SCOPED_TRACE(name);
        const Node node = run->Place(name);
        // One call suits all seven kinds: those with a name or a flag take them, and the volume
        // node takes 0.25.
        FeedRest(*run, node, "start.wav", true);
        const std::string printed =
            CaptureOutput([&] { run->Run(run->Designate<AudioEmitterComponent>(node, emitter)); });
        // Read after the run, so the checks see what the node left on the emitter.
        const AudioEmitterComponent& component = world.GetComponent<AudioEmitterComponent>(emitter);
        if (name == "Set Emitter Volume") {
            EXPECT_EQ(printed, "");
            EXPECT_EQ(component.volume, 0.25f);
        } else {
            // The refusal begins with the node's own name, which ties each message to the kind
            // that printed it.
            EXPECT_EQ(printed, name + ": no audio system is running\n");
        }
        // Holds for the play nodes too: a refused play must not leave a channel group behind.
        EXPECT_EQ(component.channelGroup, nullptr);
        // The same node runs again, now with a reference to nothing. It has to stay silent,
        // without even the refusal, so the reference is looked at before the audio system.
        EXPECT_EQ(CaptureOutput([&] { run->Run(run->Designate<AudioEmitterComponent>(node, none)); }), "");
    }
}

// [SECTION] In the running engine ------------------------------------------------------------------

struct ChannelState {
    // Identifies the channel when several play a sound of the same name.
    FMOD::Channel* channel;
    std::string sound;
    bool paused;
    bool playing;
};

class AudioNodesInEngine : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A second clip under another name.
        started = EngineRun::Start("AudioNodes", [](const std::filesystem::path& resources) {
            // The same audio under a second name, so channels of the two clips differ in the name
            // that the clip nodes search for.
            std::filesystem::copy_file(resources / "Audio" / "start.wav", resources / "Audio" / "other.wav");
        });
        // The getters go to the engine's own manager, which is there to use only once the engine
        // has started.
        if (started)
            IONodeTest::RegisterGetters<AudioEmitterComponent>(*BK::Manager::BlackboardManager::Current());
    }
    static void TearDownTestSuite() { EngineRun::Stop(); }

    void SetUp() override {
        // The skip leaves SetUp at once, so the board, the run and the emitter are not made.
        if (!started)
            GTEST_SKIP() << "needs an X display";
        BK::Manager::BlackboardManager& manager = *BK::Manager::BlackboardManager::Current();
        auto board = manager.CreateBoard("Audio", false);
        instance = manager.CreateBlackboardData(board, 0);
        run = std::make_unique<BoardRun>(manager, board);
        BKCS::World& world = *EngineRun::engine->GetWorld();
        emitter = world.CreateEntity();
        world.AddComponent(emitter, ObjectComponent{});
        world.AddComponent(emitter, TransformComponent{});
        world.AddComponent(emitter, AudioEmitterComponent{});
    }
    void TearDown() override {
        // Googletest calls TearDown even after a skip in SetUp, when there is neither an engine
        // nor an emitter to clean up.
        if (!started)
            return;
        EngineRun::engine->GetWorld()->DestroyEntity(emitter);
        // The run goes before the board instance, the reverse of the order in which SetUp made
        // them.
        run.reset();
        instance.reset();
    }

    static BK::System::AudioSystem& Audio() { return *EngineRun::engine->audioSystem; }
    // Looked up anew on each call, so a caller sees the channel group as the latest run left it.
    AudioEmitterComponent& Emitter() {
        return EngineRun::engine->GetWorld()->GetComponent<AudioEmitterComponent>(emitter);
    }

    // Runs the node on the test's emitter with its other inputs fed; returns what it printed.
    std::string RunOnEmitter(const std::string& name, const std::string& clip = "", bool flag = false) {
        const Node node = run->Place(name);
        FeedRest(*run, node, clip, flag);
        return CaptureOutput([&] { run->Run(run->Designate<AudioEmitterComponent>(node, emitter)); });
    }

    // The emitter's channels in their group's order.
    std::vector<ChannelState> Channels() {
        std::vector<ChannelState> states;
        FMOD::ChannelGroup* group = Emitter().channelGroup;
        int count = 0;
        // An emitter that has not played yet has no group, and a group that FMOD no longer accepts
        // returns an error. Both count as no channels.
        if (!group || group->getNumChannels(&count) != FMOD_OK)
            return states;
        for (int i = 0; i < count; ++i) {
            ChannelState state{nullptr, "", false, false};
            group->getChannel(i, &state.channel);
            FMOD::Sound* sound = nullptr;
            state.channel->getCurrentSound(&sound);
            // Zeroed first, so a channel without a sound gets an empty name instead of leftover
            // bytes.
            char name[512] = {};
            if (sound)
                sound->getName(name, sizeof name);
            state.sound = name;
            state.channel->getPaused(&state.paused);
            state.channel->isPlaying(&state.playing);
            states.push_back(state);
        }
        return states;
    }

    // Names only, in group order, for comparing against a plain list.
    std::vector<std::string> Sounds() {
        std::vector<std::string> names;
        for (const ChannelState& state : Channels())
            names.push_back(state.sound);
        return names;
    }

    // Static because the engine is started once for the whole suite, and each test asks whether
    // that worked.
    static inline bool started = false;
    std::shared_ptr<BK::BlackBoardNS::BlackBoardData> instance;
    std::unique_ptr<BoardRun> run;
    BKCS::Entity emitter = 0;
};

TEST_F(AudioNodesInEngine, PlayNodesLoadTheClipOnceAndPlayItOnTheEmitter) {
    // The path under which the file manager knows the clip. Its hash is the key the loaded clip is
    // looked up by below.
    const std::string path = EngineRun::engine->fileManager->FindFile("start.wav").lock()->relativePath;
    struct Case {
        const char* node;
        // Points at the audio system's live map, so its size can be compared before and after a
        // run.
        std::map<uint64_t, BK::System::AudioClipRecord>* clips;
        int loadKind;
        uint32_t mode;
        const char* second;  // what playing it again prints
        std::size_t channels;
    };
    // A sound event may overlap itself, so playing it twice gives 2 channels and no message. A
    // music stream plays once at a time: the second request is refused with a message and the
    // count stays at 1.
    const Case cases[] = {
        {"Play Sound Event", &Audio().samples, 0, FMOD_3D_INVERSEROLLOFF, "", 2},
        {"Play Music Event", &Audio().streams, 2, FMOD_2D,
         "Unable to play clip as stream is already used by another emitter\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node);
        if (Emitter().channelGroup)
            Emitter().channelGroup->stop();  // the previous case's channels
        // Later checks count from here, so clips already in the map do not matter.
        const std::size_t known = c.clips->size();
        EXPECT_EQ(RunOnEmitter(c.node, "missing.wav"), "");
        EXPECT_EQ(c.clips->size(), known) << "no file of that name: no request";

        EXPECT_EQ(RunOnEmitter(c.node, "start.wav"), "");
        ASSERT_EQ(c.clips->size(), known + 1);
        // The node was given the bare name "start.wav", but the key is the hash of the resource
        // path.
        const auto found = c.clips->find(BK::HashString(path));
        ASSERT_NE(found, c.clips->end()) << "kept under the resource path";
        const BK::Asset::AudioClip& clip = found->second.clip;
        EXPECT_NE(clip.sound, nullptr);
        EXPECT_EQ(clip.loadKind, c.loadKind);
        // Masked, so only the wanted bits must be set and other mode flags may accompany them.
        EXPECT_EQ(clip.mode & c.mode, c.mode);
        EXPECT_EQ(clip.category.settingType, 0);
        EXPECT_EQ(Sounds(), std::vector<std::string>{"start.wav"});

        EXPECT_EQ(RunOnEmitter(c.node, "start.wav"), c.second);
        EXPECT_EQ(c.clips->size(), known + 1) << "loaded once";
        EXPECT_EQ(Channels().size(), c.channels);
    }
}

TEST_F(AudioNodesInEngine, ClipNodesFindTheFirstChannelOfTheExactName) {
    EXPECT_EQ(RunOnEmitter("Stop Clip", "start.wav") + RunOnEmitter("Pause Clip", "start.wav", true), "")
        << "an emitter that never played has nothing to stop";
    for (const char* clip : {"start.wav", "start.wav", "other.wav"})
        RunOnEmitter("Play Sound Event", clip);
    // Taken before anything stops, so the handles can later show which of the two equal names is
    // gone.
    const std::vector<ChannelState> before = Channels();
    ASSERT_EQ(Sounds(), (std::vector<std::string>{"start.wav", "start.wav", "other.wav"}));

    // Wrong case, a missing extension, a trailing space and an empty name: each must leave all
    // three channels alone.
    for (const char* near : {"START.WAV", "start", "start.wav ", ""})
        RunOnEmitter("Stop Clip", near);
    EXPECT_EQ(Channels().size(), 3u) << "names match exactly";

    RunOnEmitter("Stop Clip", "start.wav");
    ASSERT_EQ(Sounds(), (std::vector<std::string>{"start.wav", "other.wav"}));
    // Both channels are called "start.wav", so only the handle tells them apart: what was at index
    // 1 has moved to index 0.
    EXPECT_EQ(Channels()[0].channel, before[1].channel) << "the first of the two stopped";

    // The flag is the state to set, not a toggle: true pauses and false resumes. Index 0 must stay
    // untouched.
    RunOnEmitter("Pause Clip", "other.wav", true);
    EXPECT_FALSE(Channels()[0].paused);
    EXPECT_TRUE(Channels()[1].paused);
    RunOnEmitter("Pause Clip", "other.wav", false);
    EXPECT_FALSE(Channels()[1].paused);

    // One "start.wav" is left, and a second stop takes it without touching "other.wav".
    RunOnEmitter("Stop Clip", "start.wav");
    EXPECT_EQ(Sounds(), std::vector<std::string>{"other.wav"});
}

TEST_F(AudioNodesInEngine, AllClipNodesReachEveryChannel) {
    // Without any channels both nodes do nothing and print nothing.
    EXPECT_EQ(RunOnEmitter("Stop All Clips") + RunOnEmitter("Pause All Clips", "", true), "");
    for (const char* clip : {"start.wav", "other.wav", "start.wav", "other.wav"})
        RunOnEmitter("Play Sound Event", clip);
    ASSERT_EQ(Channels().size(), 4u);

    RunOnEmitter("Pause All Clips", "", true);
    for (const ChannelState& state : Channels())
        EXPECT_TRUE(state.paused);
    // Longer than the clip: paused channels hold their place.
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    // Runs frames instead of sleeping, so the engine keeps working while the time passes.
    while (std::chrono::steady_clock::now() < end)
        EngineRun::Frames(1);
    ASSERT_EQ(Channels().size(), 4u);

    RunOnEmitter("Pause All Clips", "", false);
    for (const ChannelState& state : Channels()) {
        EXPECT_FALSE(state.paused);
        EXPECT_TRUE(state.playing);
    }

    // Counting an index up while stopping would miss channels: of four, index 0 takes the first,
    // index 1 then hits the former third, and the second and fourth play on.
    RunOnEmitter("Stop All Clips");
    EXPECT_TRUE(Channels().empty()) << "stopping one channel moves the next down: each is stopped";
}

}  // namespace
