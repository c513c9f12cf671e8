// Video component on a real decoder and GL context (Xvfb, Mesa): opening a file and uploading
// its first frame, setting paths, copies with decoders of their own, release, and the removal
// swap. The fixture clips are 32 x 24 pixels of red, 10 frames at 10 frames per second, in
// H.264 and in MPEG-4 part 2; tone.wav has no video stream. A clip that names other files
// (playlists, subtitle indexes, image sequences) opens none of them.
#include <gtest/gtest.h>

#include <epoxy/gl.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "HostileFiles.h"
#include "InGameFolder.h"
#include "components/VideoRendererComponent.h"
#include "ecs/ComponentArray.h"
#include "platform/Log.h"
#include "platform/Window.h"
#include "video/VideoResourceManager.h"

namespace fs = std::filesystem;

using BK::Component::VideoRendererComponent;
using BK::Manager::VideoResourceManager;

namespace {

const std::string RedClip = std::string(BRASK_SOURCE_DIR) + "/tests/components/data/red32x24.mp4";
const std::string RedMpeg4Clip = std::string(BRASK_SOURCE_DIR) + "/tests/components/data/red32x24-mpeg4.mp4";
const std::string AudioOnly = std::string(BRASK_SOURCE_DIR) + "/tests/components/data/tone.wav";
const std::string Missing = std::string(BRASK_BINARY_DIR) + "/no-such-video.mp4";

struct Pixel {
    int r, g, b;
};

Pixel CentrePixel(const BK::Asset::Texture& texture) {
    std::vector<unsigned char> pixels(static_cast<size_t>(texture.width) * texture.height * 4);
    glBindTexture(GL_TEXTURE_2D, texture.id);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    const size_t centre = (static_cast<size_t>(texture.height / 2) * texture.width + texture.width / 2) * 4;
    return {pixels[centre], pixels[centre + 1], pixels[centre + 2]};
}

// One window and GL context for the suite: a test process connects to the X server once
// (and retries once, since Xvfb drops a few connections).
class VideoComponent : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY"))
            return;
        window_ = new Platform::Window();
        created_ =
            window_->Create("BraskEngine video test", 64, 64) || window_->Create("BraskEngine video test", 64, 64);
    }

    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(created_) << window_->LastError();
        VideoResourceManager::Install(&videos);
    }

    static Platform::Window* window_;
    static bool created_;
    VideoResourceManager videos;
};

Platform::Window* VideoComponent::window_ = nullptr;
bool VideoComponent::created_ = false;

struct CountingTexture : BK::Asset::Texture {
    static inline int deleted = 0;
    CountingTexture() : Texture("marker") {}
    ~CountingTexture() override { ++deleted; }
};

}  // namespace

TEST_F(VideoComponent, SetVideoOpensTheFileAndUploadsItsFirstFrame) {
    VideoRendererComponent video;
    video.SetVideo(RedClip);
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video._filepath, RedClip);
    EXPECT_FALSE(video.ended);
    ASSERT_NE(video.frameTexture, nullptr);
    EXPECT_EQ(video.frameTexture->width, 32);
    EXPECT_EQ(video.frameTexture->height, 24);
    ASSERT_NE(video.frameTexture->id, 0u);
    const Pixel pixel = CentrePixel(*video.frameTexture);
    EXPECT_GT(pixel.r, 200);
    EXPECT_LT(pixel.g, 60);
    EXPECT_LT(pixel.b, 60);

    // The same path again does nothing.
    BK::Asset::Texture* texture = video.frameTexture;
    video.SetVideo(RedClip);
    EXPECT_EQ(video.frameTexture, texture);
    EXPECT_TRUE(video.opened);
    video.Release();
}

TEST_F(VideoComponent, AStoredPathInWindowsSpellingOpens) {
    // Scene files and the asset browser give paths with backslashes.
    std::string stored = RedClip;
    std::replace(stored.begin(), stored.end(), '/', '\\');
    VideoRendererComponent video;
    video.SetVideo(stored);
    EXPECT_TRUE(video.opened);
    EXPECT_EQ(video._filepath, stored);
}

TEST_F(VideoComponent, AFileThatDoesNotOpenLeavesTheComponentClosed) {
    VideoRendererComponent video;
    video.play = true;
    video.loop = true;
    video.SetVideo(RedClip);
    video.SetVideo(Missing);
    EXPECT_FALSE(video.opened);
    EXPECT_EQ(video.frameTexture, nullptr);
    EXPECT_FALSE(video.stream.IsOpen());
    EXPECT_EQ(video._filepath, Missing);
    EXPECT_TRUE(video.play);
    EXPECT_TRUE(video.loop);

    // Setting the failed path again is not tried: the component is left exactly as it is.
    CountingTexture::deleted = 0;
    video.frameTexture = new CountingTexture;
    video.SetVideo(Missing);
    EXPECT_EQ(CountingTexture::deleted, 0);
    video.Release();
    EXPECT_EQ(CountingTexture::deleted, 1);

    // A file without a video stream does not open either.
    video.SetVideo(AudioOnly);
    EXPECT_FALSE(video.opened);
    EXPECT_EQ(video.frameTexture, nullptr);
}

TEST_F(VideoComponent, ReleaseFreesTheDecoderAndTextureOnce) {
    VideoRendererComponent video;
    video.SetVideo(RedClip);
    ASSERT_TRUE(video.opened);
    video.Release();
    EXPECT_EQ(video.frameTexture, nullptr);
    EXPECT_FALSE(video.stream.IsOpen());
    EXPECT_EQ(video.stream.frame, nullptr);
    EXPECT_EQ(video.stream.buffer, nullptr);
    video.Release();
    EXPECT_EQ(video.frameTexture, nullptr);
}

TEST_F(VideoComponent, CopiesOpenTheirOwnDecoderOnTheSameFile) {
    VideoRendererComponent original;
    original.play = true;
    original.SetVideo(RedClip);
    ASSERT_TRUE(original.opened);

    VideoRendererComponent copy(original);
    EXPECT_TRUE(copy.opened);
    EXPECT_TRUE(copy.play);
    EXPECT_EQ(copy.owner, BKCS::NoEntity);
    EXPECT_EQ(copy._filepath, RedClip);
    ASSERT_NE(copy.frameTexture, nullptr);
    EXPECT_NE(copy.frameTexture, original.frameTexture);
    EXPECT_NE(copy.frameTexture->id, original.frameTexture->id);
    EXPECT_NE(copy.stream.formatContext, original.stream.formatContext);

    // Releasing one leaves the other playing.
    original.Release();
    EXPECT_TRUE(videos.UpdateTexture(copy.stream, copy.frameTexture));

    // Assigning over an opened component closes its own video first.
    VideoRendererComponent closedSource;
    closedSource._filepath = Missing;
    copy.ended = true;
    copy = closedSource;
    EXPECT_FALSE(copy.opened);
    EXPECT_FALSE(copy.ended);
    EXPECT_EQ(copy.frameTexture, nullptr);
    EXPECT_FALSE(copy.stream.IsOpen());
    EXPECT_EQ(copy._filepath, Missing);
}

TEST_F(VideoComponent, RemovalSwapKeepsTheMovedComponentPlaying) {
    BKCS::ComponentArray<VideoRendererComponent> array;
    VideoRendererComponent source;
    source.SetVideo(RedClip);
    ASSERT_TRUE(array.Insert(1, source));
    ASSERT_TRUE(array.Insert(2, source));
    source.Release();

    BK::Asset::Texture* texture = array.GetUnchecked(2).frameTexture;
    AVFormatContext* decoder = array.GetUnchecked(2).stream.formatContext;
    array.Remove(1);
    auto& moved = array.GetUnchecked(2);
    EXPECT_EQ(array.SlotOf(2), 0u);
    EXPECT_EQ(moved.frameTexture, texture);
    EXPECT_EQ(moved.stream.formatContext, decoder);
    EXPECT_TRUE(moved.opened);
    EXPECT_EQ(moved.owner, 2u);
    EXPECT_TRUE(videos.UpdateTexture(moved.stream, moved.frameTexture));
    array.Clear();
}

TEST_F(VideoComponent, DecodingRunsToTheEndOfTheFile) {
    // H.264 keeps the frame size in the container header; MPEG-4 part 2 leaves it to the codec.
    for (const std::string& clip : {RedClip, RedMpeg4Clip}) {
        SCOPED_TRACE(clip);
        BK::Video::VideoStream stream;
        BK::Asset::Texture* texture = nullptr;
        ASSERT_TRUE(videos.Open(stream, clip, texture));
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->id, 0u);  // no GL texture before the first upload
        EXPECT_EQ(texture->width, 32);
        EXPECT_EQ(stream.width, 32);
        EXPECT_EQ(stream.height, 24);
        int frames = 0;
        while (videos.DecodeNextFrame(stream))
            ++frames;
        EXPECT_TRUE(stream.endOfFile);
        EXPECT_GE(frames, 9);
        EXPECT_NEAR(stream.currentTime, 0.1 * (frames - 1), 1e-3);
        videos.Close(stream);
        videos.Close(stream);
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_FALSE(videos.DecodeNextFrame(stream));
        delete texture;
    }

    BK::Video::VideoStream stream;

    // A failed open leaves the stream and the texture slot as they were.
    BK::Asset::Texture* untouched = nullptr;
    EXPECT_FALSE(videos.Open(stream, Missing, untouched));
    EXPECT_EQ(untouched, nullptr);
    EXPECT_FALSE(stream.IsOpen());
}

namespace {

void WriteText(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

std::string LoggedText() {
    std::string text;
    for (const Platform::LogEntry& entry : Platform::TakeLog())
        text += entry.text;
    return text;
}

// A game folder beside a folder outside it that holds a real clip, with a FIFO inside that no
// one writes: a demuxer that follows a name to it blocks until the test writes its other end.
class ClipNamingOtherFiles : public VideoComponent {
protected:
    void SetUp() override {
        VideoComponent::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        root = fs::temp_directory_path() / ("brask-video-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root / "game" / "Resources");
        fs::create_directories(root / "outside");
        fs::copy_file(RedClip, root / "outside" / "red.mp4");
        ASSERT_TRUE(TestSupport::MakeFifo(root / "game" / "Resources" / "segment.ts"));
        game = std::make_unique<TestSupport::InGameFolder>(root / "game");
        Platform::TakeLog();
    }

    void TearDown() override {
        game.reset();
        std::error_code ignored;
        fs::remove_all(root, ignored);
    }

    // Opens `path` on a thread of its own, so that a blocked demuxer fails the test rather than
    // hanging it; it is released by opening the FIFO's writing end, as often as it is reopened.
    bool OpenWithinDeadline(const std::string& path, BK::Video::VideoStream& stream, BK::Asset::Texture*& texture) {
        std::packaged_task<bool()> open([&] { return videos.Open(stream, path, texture); });
        std::future<bool> opened = open.get_future();
        std::thread worker(std::move(open));
        if (opened.wait_for(std::chrono::seconds(10)) == std::future_status::timeout) {
            ADD_FAILURE() << path << " blocked on a file it names";
            do {
                const int writer = ::open("Resources/segment.ts", O_WRONLY | O_NONBLOCK);
                if (writer >= 0)
                    ::close(writer);
            } while (opened.wait_for(std::chrono::milliseconds(100)) == std::future_status::timeout);
        }
        worker.join();
        return opened.get();
    }

    fs::path root;
    std::unique_ptr<TestSupport::InGameFolder> game;
};

}  // namespace

TEST_F(ClipNamingOtherFiles, IsRefusedBeforeAnyFileItNamesIsOpened) {
    const std::string outside = (root / "outside" / "red.mp4").string();
    const std::string playlist = "is a playlist of other files; it does not play.";
    const std::string notOpened = "could not be opened as a video; it does not play.";
    fs::create_symlink("segment.ts", "Resources/subtitles.sub");
    fs::create_symlink("segment.ts", "Resources/frame0.jpg");
    const struct {
        const char* clip;
        std::string text;
        const std::string& message;
    } cases[] = {
        // HLS whatever the extension: a segment outside the folder, and the FIFO.
        {"Resources/outside.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\n" + outside + "\n#EXT-X-ENDLIST\n",
         playlist},
        {"Resources/intro.mp4", "#EXTM3U\n#EXT-X-TARGETDURATION:1\n#EXTINF:1,\nsegment.ts\n#EXT-X-ENDLIST\n", playlist},
        {"Resources/intro.avi", "ffconcat version 1.0\nfile segment.ts\n", playlist},
        {"Resources/intro.webm",
         "<?xml version=\"1.0\"?>\n<MPD xmlns=\"urn:mpeg:dash:schema:mpd:2011\" type=\"static\" "
         "mediaPresentationDuration=\"PT1S\" minBufferTime=\"PT1S\" "
         "profiles=\"urn:mpeg:dash:profile:isoff-on-demand:2011\"><Period><AdaptationSet><Representation id=\"1\" "
         "bandwidth=\"1000\" mimeType=\"video/mp4\"><BaseURL>segment.ts</BaseURL></Representation></AdaptationSet>"
         "</Period></MPD>\n",
         playlist},
        // Demuxers that name a file beside the clip: a subtitle index opens its .sub, an image
        // pattern its numbered images.
        {"Resources/subtitles.idx",
         "# VobSub index file, v7 (do not modify this line!)\nsize: 720x480\nid: en, index: 0\n"
         "timestamp: 00:00:01:000, filepos: 000000000\n",
         notOpened},
        {"Resources/frame%d.jpg", "not an image\n", notOpened},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.clip);
        WriteText(each.clip, each.text);
        BK::Video::VideoStream stream;
        BK::Asset::Texture* texture = nullptr;
        EXPECT_FALSE(OpenWithinDeadline(each.clip, stream, texture));
        EXPECT_FALSE(stream.IsOpen());
        EXPECT_EQ(texture, nullptr);
        EXPECT_EQ(LoggedText(), "Video: \"" + std::string(each.clip) + "\" " + each.message + "\n");
        videos.Close(stream);
        delete texture;
    }

    // The component goes on without the clip, with the one message.
    VideoRendererComponent video;
    video.SetVideo("Resources/outside.mp4");
    EXPECT_FALSE(video.opened);
    EXPECT_EQ(video.frameTexture, nullptr);
    EXPECT_EQ(LoggedText(), "Video: \"Resources/outside.mp4\" " + playlist + "\n");
}

TEST_F(ClipNamingOtherFiles, AClipNamedLikeAProtocolIsTheFileOfThatName) {
    // FFmpeg would read "concat:..." as a list of files to join; the clip is the file itself.
    fs::copy_file(RedClip, "concat:Resources|segment.ts");
    VideoRendererComponent video;
    video.SetVideo("concat:Resources|segment.ts");
    ASSERT_TRUE(video.opened);
    EXPECT_EQ(video.frameTexture->width, 32);
    EXPECT_TRUE(LoggedText().empty());
    video.Release();
}
