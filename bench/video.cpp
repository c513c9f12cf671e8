// Video decoding plus upload per frame of a 1280 x 720 H.264 clip (made by the ffmpeg command,
// 120 frames of its test pattern at 30 fps): VideoResourceManager::UpdateTexture, rewinding by
// seeking at the end as the video update does, each frame ending with glFinish; beside ffmpeg's
// own decode of the same clip (`ffmpeg -benchmark -i clip -f null -`), whose user and system
// time is divided by the frame count. Prints the CPU time per frame of both and their ratio.
// Needs an X display (Xvfb) for the GL texture and the ffmpeg command.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "BenchReport.h"
#include "assets/Texture.h"
#include "platform/Window.h"
#include "video/VideoResourceManager.h"

namespace {

namespace fs = std::filesystem;
constexpr int Frames = 120;

struct Clip {
    Platform::Window window;
    fs::path file;
    bool ready = false;
};

Clip& TheClip() {
    static Clip* clip = [] {
        auto* c = new Clip();
        c->file = fs::temp_directory_path() / ("brask-bench-video-" + std::to_string(getpid()) + ".mp4");
        const std::string command =
            "ffmpeg -nostdin -hide_banner -loglevel error -y -f lavfi -i testsrc=s=1280x720:r=30 -frames:v " +
            std::to_string(Frames) + " -c:v libx264 -pix_fmt yuv420p '" + c->file.string() + "'";
        if (!std::getenv("DISPLAY") || std::system(command.c_str()) != 0)
            return c;
        c->ready = c->window.Create("BraskEngine video benchmark", 64, 64) ||
                   c->window.Create("BraskEngine video benchmark", 64, 64);
        return c;
    }();
    return *clip;
}

void BM_EngineDecodeAndUpload(benchmark::State& state) {
    Clip& clip = TheClip();
    if (!clip.ready) {
        state.SkipWithError("needs an X display with GL and the ffmpeg command");
        return;
    }
    BK::Manager::VideoResourceManager videos;
    BK::Video::VideoStream stream;
    BK::Asset::Texture* texture = nullptr;
    if (!videos.Open(stream, clip.file.string(), texture)) {
        state.SkipWithError("the clip does not open");
        return;
    }
    for (auto _ : state) {
        if (!videos.UpdateTexture(stream, texture) && stream.endOfFile) {
            av_seek_frame(stream.formatContext, stream.streamIndex, 0, AVSEEK_FLAG_BACKWARD);
            avcodec_flush_buffers(stream.codecContext);
            stream.endOfFile = false;
            videos.UpdateTexture(stream, texture);
        }
        glFinish();
    }
    videos.Close(stream);
    delete texture;
}
BENCHMARK(BM_EngineDecodeAndUpload)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// ffmpeg's "bench: utime=...s stime=...s rtime=...s" line, in CPU ms per frame; 0 when absent.
double FfmpegCpuPerFrame(const fs::path& file, double& wallPerFrame) {
    const std::string command = "ffmpeg -nostdin -hide_banner -benchmark -i '" + file.string() + "' -f null - 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return 0.0;
    double user = 0, system = 0, real = 0;
    char line[512];
    while (std::fgets(line, sizeof(line), pipe))
        if (std::sscanf(line, "bench: utime=%lfs stime=%lfs rtime=%lfs", &user, &system, &real) == 3)
            break;
    pclose(pipe);
    wallPerFrame = real * 1000.0 / Frames;
    return (user + system) * 1000.0 / Frames;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const char* name = "BM_EngineDecodeAndUpload/min_time:2.000";
    const double engine = reporter.cpu[name], engineWall = reporter.real[name];
    Clip& clip = TheClip();
    double ffmpegWall = 0.0;
    const double ffmpeg = clip.ready ? FfmpegCpuPerFrame(clip.file, ffmpegWall) : 0.0;
    std::printf(
        "\n1280 x 720 H.264, %d frames (CPU ms per frame; engine: decode, RGB and upload; peer: ffmpeg "
        "-benchmark decoding):",
        Frames);
    PrintTable({CompareRow("video 720p decode + upload / ffmpeg", "ms", engine, ffmpeg, 1.3)});
    std::printf("Wall time per frame: engine %.3f ms, ffmpeg %.3f ms\n", engineWall, ffmpegWall);
    std::error_code ignored;
    fs::remove(clip.file, ignored);
    benchmark::Shutdown();
    return 0;
}
