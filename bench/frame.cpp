// The sample scene's frame as the game draws it, side by side with Godot 3 drawing the same scene
// (bench/godot/frame/) at 640 x 360, 1280 x 720 and 1920 x 1080.
//
// The engine runs on a copy of the sample game (game mode, no frame limit, no vertical sync) in a
// child process of this program, one per run, since a process holds one script runtime: warm-up
// frames, then a fixed number of frames (message pump, frame, buffer swap) timed up to a
// glFinish. The engine's clock advances exactly 1/60 s per frame, so every run does the same work
// per frame and draws the same images. Godot runs as a child too, under the same X display, with
// its clock fixed at 1/60 s a frame (--fixed-fps), no vertical sync and no frame limit, and prints
// its own frames per second over the same number of frames. The two sides run in turn, size by
// size, for several rounds, each round starting with the other side than the round before, so
// that drift in the machine's load reaches both alike; each round gives one
// ratio of frames per second, engine / Godot, and the summary prints their minimum, median and
// maximum against the goal (met by the median). Without godot3 (or when it fails) the rows say
// "peer not run".
//
// After the rounds, one more engine run at 1920 x 1080 times each pass on the GPU in milliseconds
// per frame (shadow, colour, skybox, the other renderers, bright pass, each blur pass,
// composite, present; a ray mask with a game's own lit or sky shaders, a ray bright pass with its own composite) with
// GL timestamp queries issued through the renderers' pass timer (rendering/GpuPassTimer.h) and read back after the
// frames so that they never stall one, and prints the resident memory with the shadow map's share. On llvmpipe a query
// costs time of its own (most after the shadow map's clear), so the timed frames are slower than plain ones and the
// passes' sum exceeds the plain frame. The sky is drawn into the colour pass' framebuffer, whose commands llvmpipe runs
// as one batch: the split between the two is not measurable there.
//
// Options: `--sizes=WxH,...` the sizes to compare; `--rounds=N`; `--engine=WxH` runs the engine
// side alone at that size and prints its frames per second, with `--image=PATH` writing the last
// final image (framebuffer 1) as a binary PPM and `--match=PATH` comparing it with such an image
// (the share of pixels within 2 levels in every channel); `--passes=WxH` prints the per-pass
// times alone. The environment variable BRASK_SAMPLE_GAME names another game folder to copy (to
// compare shaders). Needs an X display (Xvfb). Depends on the engine context and the renderers.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "core/Clock.h"
#include "engine/GameWindow.h"
#include "rendering/FBOManager.h"
#include "rendering/GpuPassTimer.h"
#include "rendering/RendererSystem.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr int WarmUpFrames = 20;
constexpr int Frames = 120;
constexpr int TimedPassFrames = 60;
constexpr int DefaultRounds = 3;
constexpr int64_t FrameNanoseconds = 16'666'667;
constexpr int ChildSeconds = 600;  // a side that takes longer is taken as failed

struct Size {
    int width = 0;
    int height = 0;
    std::string Text() const { return std::to_string(width) + "x" + std::to_string(height); }
};

std::optional<Size> ParseSize(const char* text) {
    Size size;
    if (std::sscanf(text, "%dx%d", &size.width, &size.height) != 2 || size.width <= 0 || size.height <= 0)
        return std::nullopt;
    return size;
}

// ---------------------------------------------------------------------------------------------
// The engine side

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

// What one side's run measured: frames per second (wall clock), and the processor time of all
// its threads per frame, which shows the work whatever else the machine runs.
struct Figures {
    double fps = 0.0;
    double cpuMilliseconds = 0.0;
};

double ProcessorSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) { return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The engine on a copy of the sample game in a temporary folder, in a window of the given size.
struct SampleGame {
    fs::path previous;
    fs::path dir;
    std::unique_ptr<BK::Engine::GameWindow> engine;
    bool ready = false;

    bool Open(const Size& size) {
        if (!std::getenv("DISPLAY"))
            return false;
        previous = fs::current_path();
        dir = fs::temp_directory_path() / ("brask-frame-bench-" + std::to_string(getpid()));
        fs::remove_all(dir);
        const char* sample = std::getenv("BRASK_SAMPLE_GAME");
        fs::copy(sample ? fs::path(sample) : fs::path(BRASK_SOURCE_DIR) / "SampleGame", dir,
                 fs::copy_options::recursive);
        std::ofstream(dir / "Resources" / "Config" / "config.ini")
            << "WindowTitle BraskEngine frame benchmark\nWidth " << size.width << "\nHeight " << size.height
            << "\nTargetFPS 0\nDebugConsole 0\nFullscreen 0\nResourceDir Resources\nEditorActive 0\nVSync 0\n"
               "StartingScene SampleScene\n";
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
    // Frames per second and processor time per frame over `frames` frames.
    Figures TimeFrames(int frames) {
        const double startCpu = ProcessorSeconds();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i)
            Frame();
        glFinish();
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        if (elapsed.count() <= 0)
            return {};
        return {frames / elapsed.count(), (ProcessorSeconds() - startCpu) * 1000.0 / frames};
    }
    BK::Framebuffer<1>& FinalImage() const { return *engine->fboManager->GetFramebuffer(1); }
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

// An RGB image, rows top-down as in a PPM file.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;
};

Image ReadFinalImage(BK::Framebuffer<1>& framebuffer) {
    Image image{framebuffer.width, framebuffer.height, {}};
    std::vector<unsigned char> pixels(static_cast<size_t>(image.width) * image.height * 3);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer.fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, image.width, image.height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    const size_t row = static_cast<size_t>(image.width) * 3;
    image.rgb.reserve(pixels.size());
    for (int y = image.height - 1; y >= 0; --y)  // GL rows run bottom-up
        image.rgb.insert(image.rgb.end(), pixels.begin() + row * y, pixels.begin() + row * (y + 1));
    return image;
}

bool WriteImage(const std::string& path, const Image& image) {
    std::ofstream file(path, std::ios::binary);
    file << "P6\n" << image.width << " " << image.height << "\n255\n";
    file.write(reinterpret_cast<const char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size()));
    return static_cast<bool>(file);
}

std::optional<Image> ReadImage(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string magic;
    Image image;
    int depth = 0;
    if (!(file >> magic >> image.width >> image.height >> depth) || magic != "P6" || depth != 255 || image.width <= 0 ||
        image.height <= 0)
        return std::nullopt;
    file.get();  // the one whitespace before the pixels
    image.rgb.resize(static_cast<size_t>(image.width) * image.height * 3);
    if (!file.read(reinterpret_cast<char*>(image.rgb.data()), static_cast<std::streamsize>(image.rgb.size())))
        return std::nullopt;
    return image;
}

// Share of pixels (0 to 1) whose three channels all lie within `levels` of the reference's, and
// the largest difference of any channel; -1 when the sizes differ.
struct Match {
    double share = -1.0;
    int largest = 0;
};
Match CompareImages(const Image& image, const Image& reference, int levels) {
    Match match;
    if (image.width != reference.width || image.height != reference.height)
        return match;
    size_t within = 0;
    const size_t pixels = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < pixels; ++i) {
        int worst = 0;
        for (size_t c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(image.rgb[i * 3 + c] - reference.rgb[i * 3 + c]));
        within += worst <= levels ? 1 : 0;
        match.largest = std::max(match.largest, worst);
    }
    match.share = static_cast<double>(within) / static_cast<double>(pixels);
    return match;
}

// The engine side alone: prints "fps <value>", then writes or compares the final image.
int RunEngineSide(const Size& size, const std::string& imagePath, const std::string& matchPath) {
    SampleGame game;
    if (!game.Open(size)) {
        std::fprintf(stderr, "The engine did not start (needs an X display with GL)\n");
        game.Close();
        return 1;
    }
    const Figures figures = game.TimeFrames(Frames);
    std::printf("fps %.3f\ncpu-ms-per-frame %.3f\n", figures.fps, figures.cpuMilliseconds);
    int status = 0;
    if (!imagePath.empty() || !matchPath.empty()) {
        const Image image = ReadFinalImage(game.FinalImage());
        if (!imagePath.empty()) {
            if (WriteImage(imagePath, image))
                std::printf("Final image written to %s\n", imagePath.c_str());
            else
                status = 1;
        }
        if (!matchPath.empty()) {
            const std::optional<Image> reference = ReadImage(matchPath);
            const Match match = reference ? CompareImages(image, *reference, 2) : Match{};
            if (match.share < 0) {
                std::printf("No reference image of %s at %s\n", size.Text().c_str(), matchPath.c_str());
                status = 1;
            } else {
                std::printf(
                    "Image match at %s: %.3f%% of pixels within 2 levels per channel (goal 99.9%%: %s), "
                    "largest difference %d\n",
                    size.Text().c_str(), match.share * 100.0, match.share >= 0.999 ? "met" : "missed", match.largest);
            }
        }
    }
    game.Close();
    return status;
}

// The per-pass GPU times and the memory at one size.
int RunPassesSide(const Size& size) {
    SampleGame game;
    if (!game.Open(size)) {
        std::fprintf(stderr, "The engine did not start (needs an X display with GL)\n");
        game.Close();
        return 1;
    }
    const double fps = game.TimeFrames(Frames).fps;
    std::vector<QueryPassTimer::Row> rows;
    {
        QueryPassTimer timer;  // its queries go before the context
        BK::Rendering::GpuPassTimer::Install(&timer);
        for (int i = 0; i < TimedPassFrames; ++i)
            game.Frame();
        glFinish();
        BK::Rendering::GpuPassTimer::Install(nullptr);
        rows = timer.Rows();
    }

    std::printf(
        "\nSample scene at %d x %d: %.2f frames per second (%.2f ms per frame) over %d frames; GPU time "
        "per pass over %d more frames with timestamp queries:\n",
        size.width, size.height, fps, fps > 0 ? 1000.0 / fps : 0.0, Frames, TimedPassFrames);
    std::printf("  %-18s %8s\n", "pass", "ms");
    double total = 0.0;
    for (const auto& row : rows) {
        const double ms = row.milliseconds / TimedPassFrames;
        std::printf("  %-18s %8.2f\n", row.name.c_str(), ms);
        total += ms;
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
    game.Close();
    return 0;
}

// ---------------------------------------------------------------------------------------------
// Child processes

struct ChildResult {
    bool ran = false;  // started and exited with status 0 in time
    std::string output;
};

// Runs `argv` with this environment plus `extra`, collecting its standard output and error.
// Ended after ChildSeconds.
ChildResult RunChild(const std::vector<std::string>& argv, const std::vector<std::string>& extra = {}) {
    ChildResult result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return result;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDERR_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    std::vector<char*> args;
    for (const auto& arg : argv)
        args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    std::vector<std::string> environment(extra);
    for (char** e = environ; *e; ++e)
        environment.emplace_back(*e);
    std::vector<char*> envp;
    for (auto& entry : environment)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (spawned != 0) {
        close(pipeEnds[0]);
        return result;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(ChildSeconds);
    bool timedOut = false;
    char buffer[4096];
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd entry{pipeEnds[0], POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(std::min<long>(left.count(), 1000))) <= 0)
            continue;
        const ssize_t got = read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        result.output.append(buffer, static_cast<size_t>(got));
    }
    close(pipeEnds[0]);
    if (timedOut)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    result.ran = !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return result;
}

// The value after the last line start `key` (with its space) in a side's output, 0 when there is none.
double ValueIn(const std::string& output, const std::string& key) {
    const std::string line = key + " ";
    size_t at = output.rfind("\n" + line);
    at = at == std::string::npos ? (output.rfind(line, 0) == 0 ? 0 : std::string::npos) : at + 1;
    return at == std::string::npos ? 0.0 : std::atof(output.c_str() + at + line.size());
}

std::string SelfPath() {
    std::error_code error;
    return fs::read_symlink("/proc/self/exe", error).string();
}

// The Godot 3 binary on the path, empty when there is none.
std::string GodotPath() {
    const char* path = std::getenv("PATH");
    std::string list = path ? path : "";
    size_t start = 0;
    while (start <= list.size()) {
        const size_t end = std::min(list.find(':', start), list.size());
        const fs::path candidate = fs::path(list.substr(start, end - start)) / "godot3";
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
        start = end + 1;
    }
    return {};
}

// A side's figures, frames per second 0 when it failed; then the end of its output is shown.
Figures FiguresOf(const ChildResult& child, const char* side) {
    Figures figures;
    if (child.ran)
        figures = {ValueIn(child.output, "fps"), ValueIn(child.output, "cpu-ms-per-frame")};
    if (figures.fps <= 0) {
        const size_t tail = child.output.size() > 2000 ? child.output.size() - 2000 : 0;
        std::printf("%s did not run; the end of its output:\n%s\n", side, child.output.c_str() + tail);
    }
    return figures;
}

Figures EngineFigures(const Size& size) {
    return FiguresOf(RunChild({SelfPath(), "--engine=" + size.Text()}), "The engine");
}

// Godot's figures, none when it did not run. Its user data (logs, shader cache) goes into a
// temporary home folder.
Figures GodotFigures(const std::string& godot, const Size& size) {
    if (godot.empty())
        return {};
    const fs::path home = fs::temp_directory_path() / ("brask-frame-godot-" + std::to_string(getpid()));
    for (const char* folder : {"data", "config", "cache"})
        fs::create_directories(home / folder);
    const ChildResult child =
        RunChild({godot, "--path", std::string(BRASK_SOURCE_DIR) + "/bench/godot/frame", "--resolution", size.Text(),
                  "--fixed-fps", "60", "--audio-driver", "Dummy"},
                 {"HOME=" + home.string(), "XDG_DATA_HOME=" + (home / "data").string(),
                  "XDG_CONFIG_HOME=" + (home / "config").string(), "XDG_CACHE_HOME=" + (home / "cache").string(),
                  "BRASK_WARM_UP_FRAMES=" + std::to_string(WarmUpFrames), "BRASK_FRAMES=" + std::to_string(Frames)});
    std::error_code ignored;
    fs::remove_all(home, ignored);
    return FiguresOf(child, "Godot 3");
}

// ---------------------------------------------------------------------------------------------
// The comparison

struct Rounds {
    Size size;
    std::vector<Figures> engine;  // one a round (0 frames per second for a failed run)
    std::vector<Figures> peer;
};

// One size's row of the table: frames per second of both sides, the ratio engine / Godot, where
// a larger ratio is better. At every size the engine must reach 1.2 times Godot's frame rate.
TableRow FrameRow(const Rounds& rounds) {
    RoundFigures figures;
    for (size_t i = 0; i < rounds.engine.size(); ++i) {
        figures.engine.push_back(rounds.engine[i].fps);
        figures.peer.push_back(i < rounds.peer.size() ? rounds.peer[i].fps : 0.0);
    }
    TableRow row = CompareRow("sample scene " + rounds.size.Text() + " / Godot 3", "fps", figures, 1.2, Bound::AtLeast);
    row.missing = row.engine > 0 ? "peer not run" : "engine not run";
    return row;
}

// The work behind the frame rates: on a busy machine the frame rate follows the share of the
// processors a side gets, its processor time per frame much less so.
void PrintProcessorTimes(const std::vector<Rounds>& results) {
    const auto cpu = [](const std::vector<Figures>& runs) {
        std::vector<double> values;
        for (const Figures& run : runs)
            if (run.fps > 0)
                values.push_back(run.cpuMilliseconds);
        return MedianOf(values);
    };
    std::printf("\nProcessor time per frame, all threads (ms, medians):\n");
    for (const Rounds& result : results) {
        const double engine = cpu(result.engine), peer = cpu(result.peer);
        if (peer > 0 && engine > 0)
            std::printf("  %-10s engine %8.1f  Godot 3 %8.1f  (Godot 3 / engine %.2f)\n", result.size.Text().c_str(),
                        engine, peer, peer / engine);
        else
            std::printf("  %-10s engine %8.1f  Godot 3 %8s\n", result.size.Text().c_str(), engine, "-");
    }
}

int RunComparison(const std::vector<Size>& sizes, int roundCount) {
    if (!std::getenv("DISPLAY")) {
        std::printf("bench_frame: needs an X display with GL (run under xvfb-run)\n");
        return 0;
    }
    const std::string godot = GodotPath();
    if (godot.empty())
        std::printf("godot3 not found on the path: peer not run (make bench installs it)\n");

    std::vector<Rounds> results;
    for (const Size& size : sizes)
        results.push_back({size, std::vector<Figures>(roundCount), std::vector<Figures>(roundCount)});
    // One benchmark per side, size and round, registered in the order they run: round by round,
    // size by size, the engine first in even rounds and Godot first in odd ones (as
    // RegisterAlternating orders them), so that a machine slowing down or speeding up over the
    // run favours neither. Each runs once; its time is the side's time per frame.
    for (int round = 0; round < roundCount; ++round) {
        for (Rounds& result : results) {
            const std::string name = "SampleScene/" + result.size.Text();
            const auto side = [&result, round, godot](benchmark::State& state, bool peer) {
                for (auto _ : state) {
                    const Figures figures = peer ? GodotFigures(godot, result.size) : EngineFigures(result.size);
                    (peer ? result.peer : result.engine)[round] = figures;
                    if (figures.fps <= 0) {
                        state.SkipWithError(peer ? "peer not run" : "the engine did not run");
                        break;
                    }
                    state.SetIterationTime(1.0 / figures.fps);
                    state.counters["fps"] = figures.fps;
                    state.counters["cpu_ms"] = figures.cpuMilliseconds;
                }
            };
            for (const bool peer : {round % 2 != 0, round % 2 == 0}) {
                benchmark::RegisterBenchmark(RoundName(name, peer ? "peer" : "engine", round).c_str(),
                                             [side, peer](benchmark::State& state) { side(state, peer); })
                    ->Iterations(1)
                    ->UseManualTime()
                    ->Unit(benchmark::kMillisecond);
            }
        }
    }
    benchmark::RunSpecifiedBenchmarks();

    std::printf(
        "\nThe sample scene, %d frames a run after %d warm-up frames, the engine and Godot 3 in turn, "
        "%d rounds (frames per second, medians; ratio = engine / Godot 3):",
        Frames, WarmUpFrames, roundCount);
    std::vector<TableRow> rows;
    for (const Rounds& result : results)
        rows.push_back(FrameRow(result));
    PrintTable(rows);
    PrintProcessorTimes(results);
    std::fflush(stdout);

    // The per-pass figures, without the engine's messages around them.
    const ChildResult passes = RunChild({SelfPath(), "--passes=1920x1080"});
    const size_t first = passes.output.find("\nSample scene at ");
    const size_t memory = passes.output.find("\nResident memory: ");
    if (first == std::string::npos || memory == std::string::npos)
        std::printf("The per-pass run failed:\n%s\n", passes.output.c_str());
    else
        std::printf("%s\n", passes.output.substr(first, passes.output.find('\n', memory + 1) - first).c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    std::string imagePath, matchPath;
    std::optional<Size> engineSize, passesSize;
    std::vector<Size> sizes = {{640, 360}, {1280, 720}, {1920, 1080}};
    int rounds = DefaultRounds;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg.rfind("--image=", 0) == 0) {
            imagePath = arg.substr(8);
        } else if (arg.rfind("--match=", 0) == 0) {
            matchPath = arg.substr(8);
        } else if (arg.rfind("--engine=", 0) == 0 && ParseSize(argv[i] + 9)) {
            engineSize = ParseSize(argv[i] + 9);
        } else if (arg.rfind("--passes=", 0) == 0 && ParseSize(argv[i] + 9)) {
            passesSize = ParseSize(argv[i] + 9);
        } else if (arg.rfind("--rounds=", 0) == 0) {
            rounds = std::max(1, std::atoi(argv[i] + 9));
        } else if (arg.rfind("--sizes=", 0) == 0) {
            sizes.clear();
            for (size_t start = 8; start < arg.size();) {
                const size_t end = std::min(arg.find(',', start), arg.size());
                if (const auto size = ParseSize(arg.substr(start, end - start).c_str()))
                    sizes.push_back(*size);
                start = end + 1;
            }
        } else {
            std::fprintf(stderr, "Unknown argument %s\n", argv[i]);
            return 2;
        }
    }
    int status = 0;
    if (engineSize)
        status = RunEngineSide(*engineSize, imagePath, matchPath);
    else if (passesSize)
        status = RunPassesSide(*passesSize);
    else
        status = RunComparison(sizes, rounds);
    benchmark::Shutdown();
    return status;
}
