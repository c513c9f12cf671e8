// The editor's own CPU time per frame in the running engine (editor mode, the sample scene, under
// Xvfb): one editor frame (GUI build, dock layout, every open window, draw-list submission to GL),
// timed apart from the engine frame that renders the scene the game view shows (finished with
// glFinish before the clock starts, since Mesa draws lazily and the game view's picture would
// otherwise bill the scene to the GUI's first draw). Target: under 2 ms.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "BenchReport.h"
#include "editor/EditorModule.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"

namespace {

namespace fs = std::filesystem;
using BK::Engine::GameWindow;

void BM_EditorFrame(benchmark::State& state) {
    if (!std::getenv("DISPLAY")) {
        state.SkipWithError("needs an X display");
        return;
    }
    const fs::path root = fs::temp_directory_path() / ("brask-bench-editor-" + std::to_string(getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fs::copy(fs::path(BRASK_SOURCE_DIR) / "SampleGame" / "Resources", root / "Resources", fs::copy_options::recursive);
    fs::copy(fs::path(BRASK_SOURCE_DIR) / "SampleGame" / "GlobalVariableFile.txt", root / "GlobalVariableFile.txt");
    std::ofstream(root / "Resources" / "Config" / "config.ini")
        << "WindowTitle EditorBench\nWidth 1280\nHeight 720\nTargetFPS 0\nEditorActive 1\nVSync 0\n"
        << "ResourceDir Resources\nStartingScene SampleScene\n";
    const fs::path previous = fs::current_path();
    fs::current_path(root);

    BK::Engine::ClearEngineModules();
    BK::Editor::RegisterEditorModule();
    GameWindow& engine = *GameWindow::Instance();
    engine.Init();
    auto editor = engine.editor;
    for (int i = 0; i < 10; ++i) {
        engine.PumpMessages();
        engine.Update();
        engine.SwapBuffers();
    }
    for (auto _ : state) {
        // The engine frame without its editor part, then the editor frame alone, timed.
        engine.editor = nullptr;
        engine.PumpMessages();
        engine.Update();
        engine.editor = editor;
        glFinish();  // the scene the engine frame queued is drawn before the clock starts
        const auto start = std::chrono::steady_clock::now();
        editor->Update();
        const auto end = std::chrono::steady_clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        glFinish();
        engine.SwapBuffers();
    }
    engine.Shutdown();
    engine.Quit();
    BK::Engine::ClearEngineModules();
    fs::current_path(previous);
    fs::remove_all(root);
}
BENCHMARK(BM_EditorFrame)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(300);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThe editor's own frame in the running engine, the sample scene in editor mode (ms per frame):");
    PrintTable({BudgetRow("editor frame, sample scene", "ms", {RunTime(reporter, "BM_EditorFrame")}, 2.0)});
    benchmark::Shutdown();
    return 0;
}
