// Video playback for real: clips made by the ffmpeg command in the test (H.264 and MPEG-4 part 2,
// one with an attached cover picture, one whose first stream is audio), decoded by the video
// update system at the clip's frame rate against the fixed step, drained at the end of the file,
// looped by seeking; missing, empty and corrupt files, pipes and devices; and the video
// renderer's full-image quad, read back from the scene framebuffer under Mesa.
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "RenderTestSupport.h"
#include "events/SceneEvents.h"
#include "gameplay/VideoUpdateSystem.h"
#include "rendering/VideoRendererSystem.h"
#include "video/VideoResourceManager.h"

using namespace RenderTest;
using BK::Component::TransformComponent;
using BK::Component::VideoRendererComponent;
using BK::System::VideoRendererSystem;
using BK::System::VideoUpdateSystem;

namespace {

constexpr float Step = 1.0f / 60.0f;

fs::path ClipFolder() {
    return fs::temp_directory_path() / ("brask-video-" + std::to_string(getpid()));
}

// ffmpeg quietly, from a lavfi source; true when the file was written.
bool Make(const std::string& arguments, const fs::path& output) {
    const std::string command =
        "ffmpeg -nostdin -hide_banner -loglevel error -y " + arguments + " '" + output.string() + "' > /dev/null 2>&1";
    return std::system(command.c_str()) == 0 && fs::exists(output);
}

struct Clips {
    fs::path red30;       // H.264, 64 x 48, 30 fps, 10 frames, solid red
    fs::path blue60;      // MPEG-4 part 2, 64 x 48, 60 fps, 30 frames, solid blue
    fs::path covered;     // the red clip with an attached PNG cover picture
    fs::path audioFirst;  // a tone as stream 0, the red clip's video as stream 1
    fs::path empty;
    fs::path corrupt;
    bool made = false;
};

const Clips& TheClips() {
    static Clips clips = [] {
        Clips c;
        const fs::path folder = ClipFolder();
        fs::create_directories(folder);
        c.red30 = folder / "red30.mp4";
        c.blue60 = folder / "blue60.mp4";
        c.covered = folder / "covered.mp4";
        c.audioFirst = folder / "audio-first.mp4";
        c.empty = folder / "empty.mp4";
        c.corrupt = folder / "corrupt.mp4";
        const fs::path cover = folder / "cover.png";
        c.made = Make("-f lavfi -i color=c=red:s=64x48:r=30 -frames:v 10 -c:v libx264 -pix_fmt yuv420p", c.red30) &&
                 Make("-f lavfi -i color=c=blue:s=64x48:r=60 -frames:v 30 -c:v mpeg4", c.blue60) &&
                 Make("-f lavfi -i color=c=green:s=16x16 -frames:v 1", cover) &&
                 Make("-i '" + cover.string() + "' -i '" + c.red30.string() +
                          "' -map 0 -map 1 -c copy -disposition:0 attached_pic",
                      c.covered) &&
                 Make("-f lavfi -i sine=d=1 -i '" + c.red30.string() + "' -map 0:a -map 1:v -c:v copy -c:a aac",
                      c.audioFirst);
        std::ofstream(c.empty).flush();
        std::ofstream corrupt(c.corrupt, std::ios::binary);
        corrupt << "\x00\x00\x00\x18"
                << "ftypmp42 this is no video at all";
        return c;
    }();
    return clips;
}

class VideoPlaybackTest : public RenderFixture {
protected:
    static void TearDownTestSuite() { fs::remove_all(ClipFolder()); }

    void SetUp() override {
        RenderFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(TheClips().made) << "ffmpeg could not make the clips";
        BK::Manager::VideoResourceManager::Install(&videos);
        updates = world->RegisterSystem<VideoUpdateSystem>();
        world->SetSystemSignature<VideoUpdateSystem>(SignatureOf<TransformComponent, VideoRendererComponent>());
        drawing = world->RegisterSystem<VideoRendererSystem>();
        world->SetSystemSignature<VideoRendererSystem>(SignatureOf<TransformComponent, VideoRendererComponent>());
        updates->Init();
        drawing->Init();
        EventBus::Publish(ScenePlayEvent{});
    }
    void TearDown() override {
        if (updates)
            updates->Exit();
        if (world)
            world->DestroyAllEntities();  // releases the decoders while the manager is installed
        RenderFixture::TearDown();
    }

    Entity Video(const fs::path& file, bool play = true, bool loop = false) {
        const Entity e = world->CreateEntity();
        world->AddComponent(e, TransformComponent{});
        VideoRendererComponent video;
        video.play = play;
        video.loop = loop;
        world->AddComponent(e, video);
        world->GetComponent<VideoRendererComponent>(e).SetVideo(file.string());
        return e;
    }
    VideoRendererComponent& Of(Entity e) { return world->GetComponent<VideoRendererComponent>(e); }

    BK::Manager::VideoResourceManager videos;
    std::shared_ptr<VideoUpdateSystem> updates;
    std::shared_ptr<VideoRendererSystem> drawing;
};

TEST_F(VideoPlaybackTest, FramesAdvanceAtTheClipRateAgainstTheFixedStep) {
    struct Case {
        fs::path file;
        float step;
        double framesPerStep;
    };
    const Case cases[] = {
        {TheClips().red30, Step, 0.5},       // one frame every second step
        {TheClips().blue60, Step, 1.0},      // one frame per step
        {TheClips().blue60, 2 * Step, 2.0},  // time scale 2: two frames per step
    };
    for (const Case& c : cases) {
        const Entity e = Video(c.file);
        ASSERT_TRUE(Of(e).opened) << c.file;
        const double period = 1.0 / (c.file == TheClips().red30 ? 30.0 : 60.0);
        for (int step = 1; step <= 8; ++step) {
            updates->Update(c.step);
            // The newest frame is the first whose time is not yet passed by the clock.
            const double frames = Of(e).stream.currentTime / period;
            EXPECT_NEAR(frames, std::floor(step * c.framesPerStep) + 1, 1e-6) << c.file << " step " << step;
        }
        world->DestroyEntity(e);
    }
}

TEST_F(VideoPlaybackTest, TheEndShowsTheLastFramesThenStopsOrLoops) {
    // H.264 from libx264 holds frames back in the decoder: they come out when it is drained.
    const Entity once = Video(TheClips().red30);
    double latest = 0.0;
    int steps = 0;
    while (Of(once).play && steps++ < 100) {
        updates->Update(Step);
        latest = std::max(latest, Of(once).stream.currentTime);
    }
    EXPECT_NEAR(latest, 9.0 / 30.0, 1e-6);  // the tenth frame was shown
    EXPECT_TRUE(Of(once).ended);
    EXPECT_FALSE(Of(once).play);
    EXPECT_EQ(Of(once).stream.currentTime, 0.0);  // rewound, waiting for a new play
    ASSERT_NE(Of(once).frameTexture, nullptr);
    EXPECT_NE(Of(once).frameTexture->id, 0u);

    const Entity looping = Video(TheClips().red30, true, true);
    bool wrapped = false;
    double previous = 0.0;
    for (int step = 0; step < 60; ++step) {
        updates->Update(Step);
        wrapped = wrapped || Of(looping).stream.currentTime < previous;
        previous = Of(looping).stream.currentTime;
    }
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(Of(looping).play);
    EXPECT_TRUE(Of(looping).ended);
}

TEST_F(VideoPlaybackTest, TheFirstRealVideoStreamIsChosen) {
    for (const fs::path& file : {TheClips().covered, TheClips().audioFirst, TheClips().blue60}) {
        const Entity e = Video(file);
        ASSERT_TRUE(Of(e).opened) << file;
        EXPECT_EQ(Of(e).stream.width, 64) << file;
        EXPECT_EQ(Of(e).stream.height, 48) << file;
        for (int step = 0; step < 6; ++step)
            updates->Update(Step);
        EXPECT_GT(Of(e).stream.currentTime, 0.0) << file;
        world->DestroyEntity(e);
    }
}

TEST_F(VideoPlaybackTest, AFileThatIsNoVideoPrintsAMessageAndPlaysNothing) {
    // A pipe would block the demuxer's open and a device feed it for ever: neither is opened.
    const fs::path pipe = ClipFolder() / "pipe.mp4", zero = ClipFolder() / "zero.mp4";
    if (!fs::exists(pipe)) {
        ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    }
    if (!fs::is_symlink(zero))
        fs::create_symlink("/dev/zero", zero);
    for (const fs::path& file : {ClipFolder() / "missing.mp4", TheClips().empty, TheClips().corrupt, pipe, zero}) {
        Entity e = NoEntity;
        const std::string output = CaptureOutput([&] { e = Video(file); });
        EXPECT_NE(output.find(file.string()), std::string::npos) << output;
        EXPECT_FALSE(Of(e).opened);
        EXPECT_EQ(Of(e).frameTexture, nullptr);
        updates->Update(Step);
        drawing->Update(0.0f);
        world->DestroyEntity(e);
    }
}

TEST_F(VideoPlaybackTest, NothingAdvancesWhileStoppedOrPaused) {
    const Entity e = Video(TheClips().blue60);
    auto advances = [&] {
        const double before = Of(e).stream.currentTime;
        updates->Update(Step);
        updates->Update(Step);
        return Of(e).stream.currentTime != before;
    };
    EventBus::Publish(ScenePauseEvent{});
    EXPECT_FALSE(advances());
    EventBus::Publish(SceneUnpauseEvent{});
    EXPECT_TRUE(advances());
    EventBus::Publish(SceneStopEvent{});
    EXPECT_FALSE(advances());
    EventBus::Publish(ScenePlayEvent{});
    Of(e).play = false;
    EXPECT_FALSE(advances());
}

TEST_F(VideoPlaybackTest, AFrameIsNotCopiedIntoATextureOfAnotherSize) {
    const Entity e = Video(TheClips().blue60);
    ASSERT_NE(Of(e).frameTexture, nullptr);
    Of(e).frameTexture->width = 128;
    EXPECT_FALSE(videos.UpdateTexture(Of(e).stream, Of(e).frameTexture));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    Of(e).frameTexture->width = 64;
    EXPECT_TRUE(videos.UpdateTexture(Of(e).stream, Of(e).frameTexture));
}

TEST_F(VideoPlaybackTest, ASolidClipFillsTheImageAndTheHighestIdEndsOnTop) {
    Fill(*fbo->GetFramebuffer(0), 0, 0.5f, 0, 1);
    const Entity closed = Video(ClipFolder() / "missing.mp4");
    drawing->Update(0.0f);
    EXPECT_EQ(ReadPixel(*fbo->GetFramebuffer(0), 160, 90).g, 128);  // nothing open: left as it was

    const Entity red = Video(TheClips().red30);
    drawing->Update(0.0f);
    for (auto [x, y] : {std::pair{1, 1}, std::pair{160, 90}, std::pair{318, 178}}) {
        const Rgba c = ReadPixel(*fbo->GetFramebuffer(0), x, y);
        EXPECT_NEAR(c.r, 254, 3) << x << "," << y;
        EXPECT_NEAR(c.g, 0, 3);
        EXPECT_NEAR(c.b, 0, 3);
    }
    const Entity blue = Video(TheClips().blue60);
    drawing->Update(0.0f);
    Rgba c = ReadPixel(*fbo->GetFramebuffer(0), 160, 90);
    EXPECT_LT(c.r, 10);
    EXPECT_GT(c.b, 240);

    // An inactive video is not drawn, even with a frame.
    world->SetEntityActive(blue, false);
    drawing->Update(0.0f);
    c = ReadPixel(*fbo->GetFramebuffer(0), 160, 90);
    EXPECT_GT(c.r, 240);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    (void)closed;
    (void)red;
}

}  // namespace
