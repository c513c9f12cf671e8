// The graph editor's CPU time per frame with a large board on its canvas: 500 nodes (function
// nodes in a grid) and 600 links, on the null GUI back end (GUI build, canvas, node drawing and
// mouse handling; no GL). Target: under 3 ms per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "BenchReport.h"
#include "ecs/World.h"
#include "editor/core/GuiBackend.h"
#include "editor/nodes/NodeCanvas.h"
#include "editor/windows/BlackboardEditor.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"

namespace {

using BK::Manager::BlackboardManager;

void BM_GraphEditorFrame(benchmark::State& state) {
    BKCS::World world;
    Serializer::Instance().SetWorld(&world);
    BK::IdManager::Instance().Reset();
    BlackboardManager manager(&world);
    BlackboardManager::Install(&manager);
    manager.CreateDefaultBoard();
    manager.RegisterFunctionNodes();

    ImGuiContext* gui = ImGui::CreateContext();
    ImGui::GetIO().IniFilename = nullptr;
    BK::Editor::NullGuiBackend backend(ImVec2(1920.0f, 1080.0f));
    backend.Init();
    auto window = std::make_unique<BK::Editor::BlackboardEditor>(true);
    std::shared_ptr<BKCS::World> none;
    auto frame = [&] {
        backend.NewFrame();
        ImGui::NewFrame();
        window->Update(none);
        ImGui::Render();
    };
    frame();

    // 500 "Addition Float" nodes in rows of 25; each links its result into the next node's two
    // inputs (600 links over the first 300 pairs), spread so that most of them are on screen.
    std::vector<std::shared_ptr<BK::FunctionNode>> nodes;
    for (int i = 0; i < 500; ++i) {
        nodes.push_back(manager.CreateFunctionNode(0, "Addition Float"));
        BK::Editor::Nodes::SetNodeGridSpacePos(nodes.back()->id,
                                               ImVec2(static_cast<float>(i % 25) * 80.0f, (i / 25) * 60.0f));
    }
    int links = 0;
    for (size_t i = 0; i + 1 < nodes.size() && links < 600; ++i) {
        for (int input = 0; input < 2 && links < 600; ++input)
            links += manager.CreateLink(0, nodes[i]->outputs[0].id, nodes[i + 1]->inputs[input].id) ? 1 : 0;
    }
    if (links != 600 || manager.Links(0).size() != 600u) {
        state.SkipWithError("the board did not take 600 links");
        return;
    }
    ImGui::GetIO().MousePos = ImVec2(900.0f, 500.0f);
    frame();
    frame();
    for (auto _ : state)
        frame();
    state.counters["nodes"] = 500;
    state.counters["links"] = static_cast<double>(manager.Links(0).size());

    window.reset();
    ImGui::DestroyContext(gui);
    BlackboardManager::Install(nullptr);
    BK::IdManager::Instance().Reset();
    Serializer::Instance().SetWorld(nullptr);
}
BENCHMARK(BM_GraphEditorFrame)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nThe graph editor with 500 nodes and 600 links on its canvas (CPU ms per frame):");
    PrintTable({BudgetRow("graph editor frame, 500 nodes", "ms", {reporter.cpu["BM_GraphEditorFrame"]}, 3.0)});
    benchmark::Shutdown();
    return 0;
}
