// The sample scene's frame as the game draws it: the engine context started in a window of
// 1280 x 720 on a copy of the sample game (game mode, no frame limit, no vertical sync), then a
// fixed number of frames (message pump, frame, buffer swap). Prints frames per second, then the
// GPU time of each pass in milliseconds per frame (shadow, colour, skybox, ray mask, the other
// renderers, bright pass, each blur pass, ray bright pass, composite, present), measured with GL
// timestamp queries issued through the renderers' pass timer (rendering/GpuPassTimer.h) and read
// back after the frames so that they never stall one, and the resident memory with the shadow
// map's share. The frames per second come from frames without queries: on llvmpipe a query
// costs time of its own (most after the shadow map's clear), so the timed frames are slower and
// the passes' sum exceeds the plain frame. The
// sky is drawn into the colour pass' framebuffer, whose commands llvmpipe runs as one batch: the
// split between the two is not measurable there. The engine's clock advances exactly 1/60 s per
// frame, so every run does the same work per frame and draws the same images.
//
// `--image=PATH` writes the last final image (framebuffer 1) as a binary PPM; the environment
// variable BRASK_SAMPLE_GAME names another game folder to copy (to compare shaders). Needs an X
// display (Xvfb). Depends on the engine context and the renderers.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "engine/GameWindow.h"
#include "rendering/FBOManager.h"
#include "rendering/GpuPassTimer.h"
#include "rendering/RendererSystem.h"

namespace {

namespace fs = std::filesystem;

constexpr int WarmUpFrames = 20;
constexpr int Frames = 200;
constexpr int64_t FrameNanoseconds = 16'666'667;

// The engine's clock: one frame step per frame, whatever the frame really took.
int64_t engineNow = 1'000'000'000;
int64_t EngineClock() {
    return engineNow;
}

// One timestamp query at the start of every timed frame and one at the end of each of its
// passes; the results are read once the frames are over. A pass takes the time from the mark
// before it.
class QueryPassTimer : public BK::Rendering::GpuPassTimer {
public:
    ~QueryPassTimer() override {
        if (!queries.empty())
            glDeleteQueries(static_cast<GLsizei>(queries.size()), queries.data());
    }
    void BeginFrame() override { marks.push_back({nullptr, 0, Stamp()}); }
    void EndPass(const char* pass, int repeat) override {
        if (!marks.empty())
            marks.push_back({pass, repeat, Stamp()});
    }

    struct Row {
        std::string name;
        double milliseconds = 0.0;  // over all frames
    };
    // The passes in the order they first ran, their times summed.
    std::vector<Row> Rows() const {
        std::vector<Row> rows;
        GLuint64 previous = 0;
        for (const Mark& mark : marks) {
            GLuint64 now = 0;
            glGetQueryObjectui64v(mark.query, GL_QUERY_RESULT, &now);
            const GLuint64 start = previous;
            previous = now;
            if (!mark.pass)
                continue;
            std::string name = mark.pass;
            if (mark.repeat > 0)
                name += " " + std::to_string(mark.repeat);
            Row* row = nullptr;
            for (Row& existing : rows)
                row = existing.name == name ? &existing : row;
            if (!row)
                row = &rows.emplace_back(Row{name});
            row->milliseconds += static_cast<double>(now - start) * 1e-6;
        }
        return rows;
    }

private:
    struct Mark {
        const char* pass;  // null for a frame's start
        int repeat;
        GLuint query;
    };
    GLuint Stamp() {
        if (used == queries.size()) {
            queries.resize(queries.size() + 4096);
            glGenQueries(4096, queries.data() + used);
        }
        const GLuint query = queries[used++];
        glQueryCounter(query, GL_TIMESTAMP);
        return query;
    }
    std::vector<GLuint> queries;
    size_t used = 0;
    std::vector<Mark> marks;
};

// The engine on a copy of the sample game in a temporary folder.
struct SampleGame {
    fs::path previous;
    fs::path dir;
    std::unique_ptr<BK::Engine::GameWindow> engine;
    bool ready = false;

    bool Open() {
        if (!std::getenv("DISPLAY"))
            return false;
        previous = fs::current_path();
        dir = fs::temp_directory_path() / ("brask-frame-bench-" + std::to_string(getpid()));
        fs::remove_all(dir);
        const char* sample = std::getenv("BRASK_SAMPLE_GAME");
        fs::copy(sample ? fs::path(sample) : fs::path(BRASK_SOURCE_DIR) / "SampleGame", dir,
                 fs::copy_options::recursive);
        std::ofstream(dir / "Resources" / "Config" / "config.ini")
            << "WindowTitle BraskEngine frame benchmark\nWidth 1280\nHeight 720\nTargetFPS 0\nDebugConsole 0\n"
               "Fullscreen 0\nResourceDir Resources\nEditorActive 0\nVSync 0\nStartingScene SampleScene\n";
        fs::current_path(dir);
        BK::Clock::SetSource(&EngineClock);
        engine = std::make_unique<BK::Engine::GameWindow>();
        engine->Init();
        ready = engine->rendererSystem && engine->fboManager;
        for (int i = 0; ready && i < WarmUpFrames; ++i)
            Frame();
        glFinish();
        return ready;
    }
    void Frame() {
        engineNow += FrameNanoseconds;
        engine->PumpMessages();
        engine->Update();
        engine->SwapBuffers();
    }
    void Close() {
        if (engine) {
            engine->Shutdown();
            engine->Quit();
            engine.reset();
        }
        BK::Clock::SetSource(nullptr);
        if (previous.empty())
            return;  // never opened
        fs::current_path(previous);
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

SampleGame& Game() {
    static SampleGame* game = [] {
        auto* g = new SampleGame();
        g->Open();
        return g;
    }();
    return *game;
}

std::vector<QueryPassTimer::Row> passRows;
double framesPerSecond = 0.0;

void BM_SampleScene(benchmark::State& state) {
    SampleGame& game = Game();
    if (!game.ready) {
        state.SkipWithError("needs an X display with GL");
        return;
    }
    for (auto _ : state)
        game.Frame();
    glFinish();
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_SampleScene)->Unit(benchmark::kMillisecond)->Iterations(Frames)->UseRealTime();

void BM_SampleSceneTimedPasses(benchmark::State& state) {
    SampleGame& game = Game();
    if (!game.ready) {
        state.SkipWithError("needs an X display with GL");
        return;
    }
    QueryPassTimer timer;
    BK::Rendering::GpuPassTimer::Install(&timer);
    for (auto _ : state)
        game.Frame();
    glFinish();
    BK::Rendering::GpuPassTimer::Install(nullptr);
    passRows = timer.Rows();
    for (auto& row : passRows)
        row.milliseconds /= static_cast<double>(state.iterations());
}
BENCHMARK(BM_SampleSceneTimedPasses)->Unit(benchmark::kMillisecond)->Iterations(Frames)->UseRealTime();

class FrameReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& run : runs) {
            if (run.benchmark_name().rfind("BM_SampleScene/", 0) == 0 && run.GetAdjustedRealTime() > 0)
                framesPerSecond = 1000.0 / run.GetAdjustedRealTime();
        }
    }
};

// Kilobytes of a "/proc/self/status" line ("VmRSS", "VmHWM"), 0 when absent.
long StatusKilobytes(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const size_t length = std::strlen(key);
    while (std::getline(status, line)) {
        if (line.compare(0, length, key) == 0 && line.size() > length && line[length] == ':')
            return std::atol(line.c_str() + length + 1);
    }
    return 0;
}

void WriteImage(const std::string& path, BK::Framebuffer<1>& image) {
    std::vector<unsigned char> pixels(static_cast<size_t>(image.width) * image.height * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, image.fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << image.width << " " << image.height << "\n255\n";
    const size_t row = static_cast<size_t>(image.width) * 3;
    for (int y = image.height - 1; y >= 0; --y)  // PPM rows run top-down
        file.write(reinterpret_cast<const char*>(pixels.data() + row * y), static_cast<std::streamsize>(row));
    std::printf("Final image written to %s\n", path.c_str());
}

void PrintSummary(SampleGame& game) {
    std::printf("\nSample scene at 1280 x 720, %d frames: %.2f frames per second (%.2f ms per frame)\n", Frames,
                framesPerSecond, framesPerSecond > 0 ? 1000.0 / framesPerSecond : 0.0);
    std::printf("  %-18s %8s\n", "pass", "ms");
    double total = 0.0;
    for (const auto& row : passRows) {
        std::printf("  %-18s %8.2f\n", row.name.c_str(), row.milliseconds);
        total += row.milliseconds;
    }
    std::printf("  %-18s %8.2f\n", "sum of the passes", total);

    GLint depthBits = 0;
    glBindTexture(GL_TEXTURE_2D, game.engine->rendererSystem->shadowFramebuffer.textures[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_DEPTH_SIZE, &depthBits);
    glBindTexture(GL_TEXTURE_2D, 0);
    const double mib = 1024.0 * 1024.0;
    // 24-bit depth is stored in 32-bit texels.
    const int texelBytes = depthBits <= 16 ? 2 : 4;
    const double shadowBytes = static_cast<double>(BK::System::RendererSystem::ShadowMapSize) *
                               BK::System::RendererSystem::ShadowMapSize * texelBytes;
    const double resident = static_cast<double>(StatusKilobytes("VmRSS")) * 1024.0;
    std::printf(
        "\nResident memory: %.1f MiB (peak %.1f MiB); the shadow map, %d x %d of %d-bit depth in %d bytes "
        "a texel: %.1f MiB (%.0f%%)\n",
        resident / mib, static_cast<double>(StatusKilobytes("VmHWM")) * 1024.0 / mib,
        BK::System::RendererSystem::ShadowMapSize, BK::System::RendererSystem::ShadowMapSize, depthBits, texelBytes,
        shadowBytes / mib, resident > 0 ? 100.0 * shadowBytes / resident : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string imagePath;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--image=", 8) == 0)
            imagePath = argv[i] + 8;
    }
    FrameReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    SampleGame& game = Game();
    if (game.ready) {
        PrintSummary(game);
        if (!imagePath.empty())
            WriteImage(imagePath, *game.engine->fboManager->GetFramebuffer(1));
    }
    game.Close();
    benchmark::Shutdown();
    return 0;
}
