// Scripted entities moving themselves, in whole frames, beside Godot 3 doing the same: 4999
// entities (the world's every id but the camera's) with one C# script each, whose Update reads
// its local position (BK.Transform::GetLocalPosition) and writes it back moved
// (BK.Transform::SetPosition, which refreshes the local and world matrices); the peer is the
// project in bench/godot/scripts/, as many Spatial nodes whose own _process reads and writes
// their translation. Both sides run game frames without vertical sync or frame cap: here the
// engine context started in game mode on a copy of the sample game's resources (message pump,
// frame, buffer swap), there Godot 3 as a child process that times its own frames after a
// warm-up ("godot3" in a window, or the headless "godot3-server"; `make bench` installs godot3).
// Both draw the same empty scene, one camera looking at nothing and no post-processing effects
// (the engine's scene turns bloom off, the peer's has no environment), into a 64 x 36 window
// with Mesa's software rasteriser on the drawing thread (LP_NUM_THREADS=0), so that the frame is
// the scripts and the frame loop, as in the headless peer, and not the rasteriser's threads
// waiting for a loaded machine; the engine's frame without scripted entities is printed beside
// it. A camera on both sides rather than none: without one the peer draws nothing, while the
// engine still post-processes and presents its image, as it must for a video, which is drawn
// without a camera. The sides take turns, round after round, each round in the other order
// than the one before, so the machine's load reaches both alike; each round gives one ratio
// engine / peer, printed as min / median / max against the goal. Without Godot 3 the peer is
// not run and the engine's frames are printed alone. Needs an X display (Xvfb).
#include <benchmark/benchmark.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BenchReport.h"
#include "components/MonoComponent.h"
#include "components/ObjectComponent.h"
#include "components/TransformComponent.h"
#include "ecs/World.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "managers/TimeManager.h"
#include "scripting/MonoSystem.h"
#include "scripting/ScriptProject.h"
#include "scripting/ScriptingModule.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using BK::Component::TransformComponent;

constexpr int Rounds = 5;
constexpr int WarmUpFrames = 120;  // each round, on each side
constexpr int Frames = 600;        // timed, each round, on each side
constexpr double Goal = 0.6;       // engine / Godot 3, whole frames, at most
constexpr double Aim = 0.6;
constexpr const char* Resolution = "64x36";
constexpr uint32_t Scripted = MaxEntities - 1;  // the world's every id but the camera's

constexpr const char* MoverScript = R"(namespace BK
{
    public class Mover : BraskBehaviour
    {
        void Update()
        {
            Vector3 p = Transform.GetLocalPosition(entity);
            p.x += 0.01f;
            Transform.SetPosition(entity, p);
        }
    }
}
)";

// [SECTION] The engine side

struct ScriptedGame {
    fs::path root;
    bool started = false;  // the engine context ran its start-up
    bool ready = false;    // and the scripts loaded
    bool spawned = false;
    Entity first = 0;
    std::string error;

    BK::Engine::GameWindow& Engine() { return *BK::Engine::GameWindow::Instance(); }

    // The script project with the mover, its assembly built into the game folder, the engine
    // context started on it in game mode and the entities made.
    bool Open() {
        if (!std::getenv("DISPLAY")) {
            error = "needs an X display";
            return false;
        }
        root = fs::temp_directory_path() / ("brask_bench_scripted_" + std::to_string(::getpid()));
        fs::remove_all(root);
        const fs::path project = root / "Mono" / "Mono";
        fs::create_directories(project);
        for (const auto& entry : fs::directory_iterator(fs::path(BRASK_SOURCE_DIR) / "Mono" / "Mono")) {
            const std::string name = entry.path().filename().string();
            if (name != "bin" && name != "obj" && name != "Pulse.cs")
                fs::copy(entry.path(), project / name, fs::copy_options::recursive);
        }
        std::ofstream(project / "Mover.cs") << MoverScript;
        const fs::path game = root / "Game";
        fs::create_directories(game);
        fs::copy(fs::path(BRASK_SOURCE_DIR) / "SampleGame" / "Resources", game / "Resources",
                 fs::copy_options::recursive);
        fs::copy_file(fs::path(BRASK_SOURCE_DIR) / "SampleGame" / "GlobalVariableFile.txt",
                      game / "GlobalVariableFile.txt");
        const std::string size = Resolution;
        std::ofstream(game / "Resources" / "Config" / "config.ini")
            << "WindowTitle BraskEngine scripts benchmark\nWidth " << size.substr(0, size.find('x')) << "\nHeight "
            << size.substr(size.find('x') + 1)
            << "\nTargetFPS 0\nDebugConsole 0\nFullscreen 0\nResourceDir Resources\nEditorActive 0\nVSync 0\n"
               "StartingScene Empty\n";
        // No post-processing effects: the peer's scene has no environment, so no glow either.
        std::ofstream(game / "Resources" / "Scenes" / "Empty.scene")
            << "{\n    \"Entities\": [],\n    \"PostProcessing\": {\n        \"Bloom\": false\n    }\n}\n";
        fs::current_path(game);
        BK::Scripting::RegenerateProject(BK::Scripting::ProjectFolder);
        if (!BK::Scripting::BuildProject(BK::Scripting::ProjectFolder)) {
            error = "the benchmark's script did not build";
            return false;
        }

        BK::Engine::RegisterEngineModule(BK::Scripting::ScriptingModule());
        Engine().Init();
        started = true;
        // The default camera of a new scene, as the peer's scene has its one camera: without a
        // camera the peer draws nothing at all while the engine still runs its image passes.
        Engine().OnGenerateCameras();
        BK::System::MonoSystem* host = BK::System::MonoSystem::Current();
        if (!host || !host->image) {
            error = "the benchmark's script did not load";
            return false;
        }
        ready = true;
        return true;
    }

    // The scripted entities, once.
    void Spawn() {
        if (spawned)
            return;
        spawned = true;
        BK::System::MonoSystem* host = BK::System::MonoSystem::Current();
        BKCS::World& world = *Engine().GetWorld();
        for (uint32_t i = 0; i < Scripted; ++i) {
            const Entity entity = world.CreateEntity();
            if (i == 0)
                first = entity;
            world.AddComponent(entity, BK::Component::ObjectComponent{});
            world.AddComponent(entity, TransformComponent{});
            BK::Component::MonoComponent scripts;
            scripts.scripts["Mover"] = host->CreateScriptObject("Mover");
            scripts.enabled["Mover"] = true;
            world.AddComponent(entity, scripts);
        }
    }

    void Frame() {
        BK::Engine::GameWindow& engine = Engine();
        engine.PumpMessages();
        engine.Update();
        engine.SwapBuffers();
    }

    // The frames of one round: measured from a fresh clock (the peer's turn is no frame step).
    void StartRound() {
        Engine().timeManager->resetClock = true;
        for (int i = 0; i < WarmUpFrames; ++i)
            Frame();
    }

    float FirstX() {
        return spawned ? Engine().GetWorld()->GetComponent<TransformComponent>(first).worldMatrix[3].x : 0.0f;
    }

    void Close() {
        if (started) {
            Engine().Shutdown();
            Engine().Quit();
        }
        BK::Engine::ClearEngineModules();
        if (!root.empty()) {
            fs::current_path(fs::temp_directory_path());
            std::error_code ignored;
            fs::remove_all(root, ignored);
        }
    }
};

ScriptedGame game;

// [SECTION] The peer

struct GodotRun {
    double msPerFrame = 0;  // 0: not run
    double firstX = 0;
    std::string output;
};

// "godot3" draws into a window of the X display; the headless "godot3-server" needs none.
std::string FindGodot() {
    const char* path = std::getenv("PATH");
    const bool display = std::getenv("DISPLAY") != nullptr;
    for (const char* name : {"godot3", "godot3-server"}) {
        if (!display && std::strcmp(name, "godot3") == 0)
            continue;
        const std::string folders = path ? path : "/usr/bin";
        for (std::size_t start = 0; start <= folders.size();) {
            const std::size_t end = std::min(folders.find(':', start), folders.size());
            const fs::path candidate = fs::path(folders.substr(start, end - start)) / name;
            if (::access(candidate.c_str(), X_OK) == 0)
                return candidate.string();
            start = end + 1;
        }
    }
    return {};
}

// Runs the Godot project once (its own warm-up and timed frames) and reads what it printed;
// a run that takes more than two minutes is ended.
GodotRun RunGodot(const std::string& godot, const fs::path& project) {
    GodotRun run;
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], 2);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    std::vector<std::string> arguments = {godot,
                                          "--path",
                                          project.string(),
                                          "--resolution",
                                          Resolution,
                                          "--audio-driver",
                                          "Dummy",
                                          "--count=" + std::to_string(Scripted),
                                          "--warmup=" + std::to_string(WarmUpFrames),
                                          "--frames=" + std::to_string(Frames)};
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(argument.data());
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, godot.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        run.output = "could not start " + godot;
        return run;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    pollfd reading{pipeEnds[0], POLLIN, 0};
    char buffer[4096];
    for (;;) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            run.output += "\n(ended after two minutes)";
            break;
        }
        if (::poll(&reading, 1, 1000) <= 0)
            continue;
        const ssize_t got = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        run.output.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (const std::size_t at = run.output.find("frame_ms "); at != std::string::npos)
        run.msPerFrame = std::atof(run.output.c_str() + at + 9);
    if (const std::size_t at = run.output.find("first_x "); at != std::string::npos)
        run.firstX = std::atof(run.output.c_str() + at + 8);
    return run;
}

std::string godot;
fs::path godotProject;
std::string peerProblem;  // why the peer was not run
double godotFirstX = 0;

// [SECTION] The rounds

// The engine's frame as it is without scripted entities: what the frame loop and the drawing of
// an empty scene cost.
void EngineEmpty(benchmark::State& state) {
    if (!game.ready) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    game.StartRound();
    for (auto _ : state)
        game.Frame();
}

void EngineRound(benchmark::State& state) {
    if (!game.ready) {
        state.SkipWithError(game.error.c_str());
        return;
    }
    game.Spawn();
    game.StartRound();
    for (auto _ : state)
        game.Frame();
}

void PeerRound(benchmark::State& state) {
    if (godot.empty()) {
        state.SkipWithError(peerProblem.c_str());
        return;
    }
    for (auto _ : state) {
        const GodotRun run = RunGodot(godot, godotProject);
        if (run.msPerFrame <= 0) {
            peerProblem = "peer not run: Godot 3 printed no frame time: " + run.output;
            state.SkipWithError("peer not run");
            break;
        }
        godotFirstX = run.firstX;
        state.SetIterationTime(run.msPerFrame / 1000.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    ::setenv("LP_NUM_THREADS", "0", 1);  // before the first GL context; the peer inherits it
    godot = FindGodot();
    if (godot.empty())
        peerProblem = "peer not run: no godot3 on the path (make bench installs it) or no X display for it";
    const fs::path previous = fs::current_path();
    game.Open();
    if (game.root.empty()) {
        godot.clear();  // the engine side did not start: nothing to compare with
    } else if (!godot.empty()) {
        // A copy: Godot writes its import cache beside the project.
        godotProject = game.root / "godot";
        fs::copy(fs::path(BRASK_SOURCE_DIR) / "bench" / "godot" / "scripts", godotProject, fs::copy_options::recursive);
    }
    benchmark::RegisterBenchmark("BM_ScriptedFrame/engine/no-entities", EngineEmpty)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(Frames)
        ->UseRealTime();
    RegisterAlternating("BM_ScriptedFrame", Rounds, EngineRound, PeerRound,
                        [](benchmark::internal::Benchmark* run, bool engineSide) {
                            run->Unit(benchmark::kMillisecond);
                            if (engineSide)
                                run->Iterations(Frames)->UseRealTime();
                            else
                                run->Iterations(1)->UseManualTime();
                        });
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf(
        "\nScripted entities, %u each reading and writing its position every frame, whole frames at %s "
        "(ms per frame, medians of %d rounds of %d frames):",
        static_cast<unsigned>(Scripted), Resolution, Rounds, Frames);
    TableRow row = CompareRow(std::to_string(Scripted) + " scripted entities, frame / Godot 3", "ms",
                              CollectRounds(reporter, "BM_ScriptedFrame", Rounds), Goal);
    if (row.engine <= 0)
        row.missing = "engine not run";
    else if (row.peer <= 0)
        row.missing = "peer not run";
    PrintTable({row});
    if (row.engine <= 0)
        std::printf("The engine did not run: %s\n", game.error.c_str());
    else if (row.peer <= 0)
        std::printf("Godot 3: %s\n", peerProblem.empty() ? "peer not run" : peerProblem.c_str());
    if (row.engine > 0)
        std::printf("The engine's frame without the entities: %.3f ms; the first entity ends at x = %.2f.\n",
                    RunTime(reporter, "BM_ScriptedFrame/engine/no-entities"), game.FirstX());
    if (row.rounds > 0)
        std::printf("Godot 3 (%s): the first node ends at x = %.2f. Aim %.1fx: %s.\n", godot.c_str(), godotFirstX, Aim,
                    row.median <= Aim ? "met" : "not met");
    game.Close();
    fs::current_path(previous);
    benchmark::Shutdown();
    return game.ready ? 0 : 1;
}
