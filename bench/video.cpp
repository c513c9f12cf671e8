// Video decoding plus upload per frame of a 1280 x 720 H.264 clip (made by the ffmpeg command,
// 120 frames of its test pattern at 30 fps): VideoResourceManager::UpdateTexture, rewinding by
// seeking at the end as the video update does, each frame ending with glFinish; beside ffmpeg's
// own decode of the same clip (`ffmpeg -benchmark -i clip -f null -`), whose user and system
// time is divided by the frame count. The sides run in turn over five rounds; prints the CPU time
// per frame of both and the ratio of each round (min / median / max).
// Needs an X display (Xvfb) for the GL texture and the ffmpeg command.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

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

constexpr int Rounds = 5;

// ffmpeg's figures of each peer round: CPU and wall ms per frame.
std::vector<double> ffmpegCpu, ffmpegWall;

// One ffmpeg decode of the clip per round; its times come from ffmpeg's own report.
void BM_FfmpegDecode(benchmark::State& state) {
    Clip& clip = TheClip();
    double wall = 0.0, cpu = 0.0;
    for (auto _ : state)
        cpu = clip.ready ? FfmpegCpuPerFrame(clip.file, wall) : 0.0;
    if (cpu <= 0.0)
        state.SkipWithError("ffmpeg did not report its times");
    ffmpegCpu.push_back(cpu);
    ffmpegWall.push_back(wall);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RegisterAlternating("video", Rounds, BM_EngineDecodeAndUpload, BM_FfmpegDecode,
                        [](benchmark::internal::Benchmark* run, bool engine) {
                            // ffmpeg runs as a child: one decode of the clip is the peer's round.
                            run->Unit(benchmark::kMillisecond);
                            engine ? run->MinTime(1.0) : run->Iterations(1);
                        });
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    RoundFigures figures = CollectRounds(reporter, "video", Rounds, false, Clock::Cpu);
    figures.peer = ffmpegCpu;
    figures.peer.resize(figures.engine.size(), 0.0);
    const RoundFigures wall = CollectRounds(reporter, "video", Rounds, false);
    std::printf(
        "\n1280 x 720 H.264, %d frames, %d rounds (CPU ms per frame; engine: decode, RGB and upload; peer: ffmpeg "
        "-benchmark decoding):",
        Frames, Rounds);
    PrintTable({CompareRow("video 720p decode + upload / ffmpeg", "ms", figures, 1.3)});
    std::printf("Wall time per frame (medians): engine %.3f ms, ffmpeg %.3f ms\n", MedianOf(wall.engine),
                MedianOf(ffmpegWall));
    std::error_code ignored;
    fs::remove(TheClip().file, ignored);
    benchmark::Shutdown();
    return 0;
}
