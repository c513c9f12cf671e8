// The editor's CPU time per frame with a full world: 5000 entities in the hierarchy (4999 named
// scene entities and one that carries every component type, selected, so that the inspector shows
// all its panels), on the null GUI back end (GUI build, dock layout, every open window; no GL).
// More runs draw the hierarchy, the inspector and the dock layout alone. Target: under 3 ms per
// editor frame.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "BenchReport.h"
#include "components/Components.h"
#include "core/EditorHooks.h"
#include "ecs/World.h"
#include "editor/core/Editor.h"
#include "editor/core/EditorWidgets.h"
#include "editor/core/GuiBackend.h"
#include "editor/core/ImGuiWindows.h"

namespace {

namespace fs = std::filesystem;

constexpr int Entities = 5000;
constexpr double TargetMs = 3.0;

// The world of the benchmark: every entity alive, the last one with all 23 components.
std::shared_ptr<BKCS::World> FullWorld(Entity& everything) {
    auto world = std::make_shared<BKCS::World>();
    BK::Component::RegisterAllComponents(*world);
    for (int i = 0; i + 1 < Entities; ++i) {
        const Entity entity = world->CreateEntity();
        world->AddComponent(entity, BK::Component::ObjectComponent{"Entity " + std::to_string(i)});
        world->AddComponent(entity, BK::Component::TransformComponent{});
    }
    everything = world->CreateEntity();
#define BK_ADD_COMPONENT(Type, ...) world->AddComponent(everything, BK::Component::Type{});
    BK_COMPONENT_TABLE(BK_ADD_COMPONENT)
#undef BK_ADD_COMPONENT
    world->GetComponent<BK::Component::ObjectComponent>(everything).name = "Everything";
    return world;
}

// The editor in a folder of its own (it reads and writes its layout and colour files there).
class EditorRun {
public:
    EditorRun() {
        folder_ = fs::temp_directory_path() / ("brask-bench-hierarchy-" + std::to_string(getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        previous_ = fs::current_path();
        fs::current_path(folder_);
        world = FullWorld(everything);
        editor = std::make_shared<BK::Editor::Editor>(std::make_unique<BK::Editor::NullGuiBackend>());
        editor->Init(world);
        BK::Editor::CurrentEditor() = editor;
        editor->selectedEntity = everything;
        ImGui::GetIO().MousePos = ImVec2(640.0f, 360.0f);
        for (int i = 0; i < 3; ++i)
            Frame();
    }
    ~EditorRun() {
        editor->Shutdown();
        BK::Editor::CurrentEditor().reset();
        editor.reset();
        world.reset();
        BK::Editor::WidgetFrame() = {};
        fs::current_path(previous_);
        fs::remove_all(folder_);
    }

    // One editor frame, with the per-frame widget values reset as the engine frame does.
    void Frame() {
        editor->Update();
        BK::Editor::WidgetFrameValues& widgets = BK::Editor::WidgetFrame();
        widgets.widgetId = 0;
        widgets.committedEdit = false;
        widgets.column = 0;
        widgets.textEntered = false;
    }

    std::shared_ptr<BKCS::World> world;
    std::shared_ptr<BK::Editor::Editor> editor;
    Entity everything = NoEntity;

private:
    fs::path folder_;
    fs::path previous_;
};

void BM_EditorFrameFullWorld(benchmark::State& state) {
    EditorRun run;
    if (run.world->LiveEntities().size() != static_cast<std::size_t>(Entities)) {
        state.SkipWithError("the world did not take 5000 entities");
        return;
    }
    for (auto _ : state)
        run.Frame();
    state.counters["entities"] = static_cast<double>(run.world->LiveEntities().size());
}
BENCHMARK(BM_EditorFrameFullWorld)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// One tool window alone (the hierarchy draws its two windows), in the same world, inside the
// editor's GUI context: where the frame's time goes.
void WindowAlone(benchmark::State& state, const char* name) {
    EditorRun run;
    BK::Editor::ImGuiWindows* window = nullptr;
    for (const auto& candidate : run.editor->windows) {
        if (candidate->GetName() == name)
            window = candidate.get();
    }
    if (!window) {
        state.SkipWithError("no such window");
        return;
    }
    BK::Editor::NullGuiBackend backend;
    for (auto _ : state) {
        backend.NewFrame();
        ImGui::NewFrame();
        window->Update(run.world);
        ImGui::Render();
    }
}
void BM_HierarchyFullWorld(benchmark::State& state) {
    WindowAlone(state, "Hierarchy");
}
void BM_InspectorEveryComponent(benchmark::State& state) {
    WindowAlone(state, "Inspector");
}
BENCHMARK(BM_HierarchyFullWorld)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_InspectorEveryComponent)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The dock layout alone (regions, splitters, panes), with the graph editor open so that five
// panes draw tab bars.
void BM_DockLayoutWithTabs(benchmark::State& state) {
    EditorRun run;
    run.editor->FindWindow("BlackboardEditor")->open = true;
    run.Frame();
    BK::Editor::NullGuiBackend backend;
    for (auto _ : state) {
        backend.NewFrame();
        ImGui::NewFrame();
        run.editor->DrawDockSpace();
        ImGui::Render();
    }
}
BENCHMARK(BM_DockLayoutWithTabs)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    TimesReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double frame = reporter.cpu["BM_EditorFrameFullWorld/min_time:2.000"];
    const double hierarchy = reporter.cpu["BM_HierarchyFullWorld/min_time:2.000"];
    const double inspector = reporter.cpu["BM_InspectorEveryComponent/min_time:2.000"];
    const double dock = reporter.cpu["BM_DockLayoutWithTabs/min_time:2.000"];
    std::printf("\n%d entities in the hierarchy, one with all 23 components selected (CPU ms per frame):", Entities);
    PrintTable({BudgetRow("editor frame, " + std::to_string(Entities) + " entities", "ms", {frame}, TargetMs)});
    std::printf("Drawn alone: hierarchy windows %.3f ms, inspector %.3f ms, dock layout with tabs %.3f ms\n", hierarchy,
                inspector, dock);
    benchmark::Shutdown();
    return 0;
}
