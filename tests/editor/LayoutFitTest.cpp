// Fields and labels fit at the default layout, on the null GUI back end: for every window drawn
// with a case's content (the windows at start-up, an entity with every scene component and one
// with every UI component with their sections unfolded, the global variables, popups with the
// editor's own messages), every recorded item lies inside its window across, and no row label
// reaches into the item it labels. Popups must show their whole content. The first layout at
// 1280 x 720 with content like the sample's shows every label or scrolls to it, keeps the
// outline's rows in view (under a tab bar too), thins the profiler's axis numbers and scrolls
// long log lines.
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "../rendering/RenderTestSupport.h"
#include "EditorGuiFixture.h"
#include "components/Components.h"
#include "editor/windows/Logger.h"
#include "engine/GameWindow.h"
#include "managers/GlobalVariableManager.h"

// Systems that stand in for the sample game's in the profiler, named "Probe00", "Probe01", ...
namespace LayoutFitProbe {
template <int N>
struct ProbeSystem : BKCS::System {
    static constexpr BKCS::SystemList List = BKCS::SystemList::Frame;
    void Init() override {}
    void Update(float) override {}
    void Exit() override {}
};
}  // namespace LayoutFitProbe

template <int N>
struct BK::TypeNameOf<LayoutFitProbe::ProbeSystem<N>> {
    static constexpr char value[] = {
        'P', 'r', 'o', 'b', 'e', static_cast<char>('0' + N / 10), static_cast<char>('0' + N % 10), '\0'};
};

namespace {

using namespace BK::Component;
using BK::Editor::DrawnItem;
namespace fs = std::filesystem;

class LayoutFit : public EditorTest::EditorGui {
protected:
    static void SetUpTestSuite() { EditorTest::RegisterTypesOnce(); }
    void BeforeInit() override {
        world = std::make_shared<BKCS::World>();
        RegisterAllComponents(*world);
    }
    void TearDown() override {
        BK::Engine::GameWindow::Instance()->globalVariableManager.reset();
        EditorGui::TearDown();
    }

    Entity Select(const std::function<void(Entity)>& add) {
        const Entity entity = world->CreateEntity();
        world->AddComponent(entity, ObjectComponent{"Probe"});
        add(entity);
        editor->selectedEntity = entity;
        Frame(3);
        return entity;
    }

    static bool InWindow(const DrawnItem& item, const std::string& window) {
        return item.window == window || item.window.rfind(window + "/", 0) == 0;
    }

    // Every item of the windows: inside across (and up and down with `whole`), clear of its label.
    // With `scrolls`, an item may also lie beyond the right edge as far as its window scrolls.
    void ExpectEverythingFits(const std::vector<std::string>& windows, bool whole, bool scrolls = false) {
        constexpr float slack = 0.5f;
        int checked = 0;
        for (const DrawnItem& item : BK::Editor::ItemRegistry::Items()) {
            bool listed = false;
            for (const std::string& window : windows)
                listed = listed || InWindow(item, window);
            if (!listed)
                continue;
            ++checked;
            std::ostringstream where;
            where << item.window << " / " << item.label << ": x " << item.min.x << ".." << item.max.x << ", y "
                  << item.min.y << ".." << item.max.y << " in x " << item.clipMin.x << ".." << item.clipMax.x << ", y "
                  << item.clipMin.y << ".." << item.clipMax.y;
            const ImGuiWindow* host = ImGui::FindWindowByName(item.window.c_str());
            const float reach = scrolls && host && host->ScrollbarX ? host->ScrollMax.x - host->Scroll.x : 0.0f;
            EXPECT_GE(item.min.x, item.clipMin.x - slack) << "starts left of its window: " << where.str();
            EXPECT_LE(item.max.x, item.clipMax.x + reach + slack) << "ends right of its window: " << where.str();
            if (whole) {
                EXPECT_GE(item.min.y, item.clipMin.y - slack) << "starts above its window: " << where.str();
                EXPECT_LE(item.max.y, item.clipMax.y + slack) << "ends below its window: " << where.str();
            }
            if (item.labelled) {
                where << ", label x " << item.labelMin.x << ".." << item.labelMax.x;
                EXPECT_LE(item.labelMax.x, item.min.x + slack) << "its label runs into it: " << where.str();
                EXPECT_GE(item.labelMin.x, item.clipMin.x - slack) << "label cut off: " << where.str();
                EXPECT_LE(item.labelMax.x, item.clipMax.x + reach + slack) << "label cut off: " << where.str();
            }
        }
        EXPECT_GT(checked, 0) << "nothing drawn";
    }

    // Unfolds the sections of a panel that show while their header is open.
    void Unfold(const std::vector<const char*>& sections) {
        for (const char* section : sections)
            Click("Inspector", section);
        Frame(2);
    }

    void GlobalVariables() {
        EditorTest::WriteFile("GlobalVariableFile.txt",
                              "lives int 3\nspeed float 2.5\ngreeting string hello\nhard bool 1\nodd vector 1\n");
        BK::Engine::GameWindow::Instance()->globalVariableManager =
            std::make_shared<BK::Manager::GlobalVariableManager>("GlobalVariableFile.txt");
        editor->FindWindow("GlobalVarWindow")->open = true;
        Frame(3);
    }
};

struct FitCase {
    const char* name;
    std::function<void()> show;
    std::vector<std::string> windows;
    bool whole = false;
};

TEST_F(LayoutFit, EveryItemFitsItsWindowAndNoLabelRunsIntoItsField) {
    const std::vector<FitCase> cases = {
        {"start-up",
         [] {},
         {"SceneEditor", "EditorSceneManager", "Hierarchy", "UIHierarchy", "Editor Game Window", "Inspector",
          "Profiler", "File Browser", "Graphics Settings", "Logger"}},
        {"an entity with every scene component",
         [this] {
             Select([this](Entity e) {
                 BKCS::World& w = *world;
                 w.AddComponent(e, TransformComponent{});
                 w.AddComponent(e, CameraComponent{});
                 w.AddComponent(e, CameraControllerComponent{});
                 w.AddComponent(e, RendererComponent{});
                 w.AddComponent(e, SpriteComponent{});
                 w.AddComponent(e, LightComponent{});
                 w.AddComponent(e, AudioEmitterComponent{});
                 w.AddComponent(e, AudioListenerComponent{});
                 w.AddComponent(e, PhysicsComponent{});
                 ParticleEmitterComponent particles;
                 particles.burstMode = true;
                 w.AddComponent(e, particles);
                 w.AddComponent(e, TrailRendererComponent{});
                 w.AddComponent(e, MonoComponent{});
                 w.AddComponent(e, PrefabComponent{});
                 w.AddComponent(e, VideoRendererComponent{});
             });
             Unfold(
                 {"Basic", "Color", "Rotation", "Scale", "Speed", "Force Over Time", "Life Time", "Emission Radius"});
         },
         {"Inspector"}},
        {"an entity with every UI component",
         [this] {
             Select([this](Entity e) {
                 BKCS::World& w = *world;
                 w.AddComponent(e, UITransformComponent{});
                 w.AddComponent(e, UIImageComponent{});
                 w.AddComponent(e, UIButtonComponent{});
                 w.AddComponent(e, UITextComponent{});
                 w.AddComponent(e, UISliderComponent{});
                 w.AddComponent(e, UISliderThumbComponent{});
                 w.AddComponent(e, UICheckboxComponent{});
             });
         },
         {"Inspector"}},
        {"the global variables", [this] { GlobalVariables(); }, {"GlobalVarWindow"}},
        {"a notification",
         [this] {
             editor->PushPopUpNotification("The scene is playing: stop it to save.");
             Frame(2);
         },
         {"PopUpWindow"},
         true},
        {"a question",
         [this] {
             editor->PushPopUpConfirmation("Overwrite the current scene?", [] {});
             Frame(2);
         },
         {"PopUpWindow"},
         true},
        {"a long notification",
         [this] {
             editor->PushPopUpNotification(
                 "The global variables were not saved whole: names and values need text without spaces.");
             Frame(2);
         },
         {"PopUpWindow"},
         true},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        Stop();
        fs::remove("imgui.ini");  // each case starts from the default layout
        world.reset();
        BeforeInit();
        Start();
        c.show();
        ExpectEverythingFits(c.windows, c.whole);
    }
}

// The layout a new user gets, at the sample game's 1280 x 720, with content like the sample's: a
// scene with a parent and its child, a few UI entities, the renderer's sky and fog, the bloom
// settings, the sample's number of systems in the profiler and log lines longer than their pane.
// Needs a GL context for the renderer and the framebuffers (skipped without an X display).
class FirstLayout : public LayoutFit {
protected:
    static constexpr int SystemCount = 26;

    template <int... N>
    void RegisterProbes(std::integer_sequence<int, N...>) {
        (world->RegisterSystem<LayoutFitProbe::ProbeSystem<N>>(), ...);
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_TRUE(RenderTest::HaveGLContext()) << "no GL context";
        LayoutFit::SetUp();
        if (HasFatalFailure())
            return;
        auto* logger = dynamic_cast<BK::Editor::Logger*>(editor->FindWindow("Logger"));
        ASSERT_NE(logger, nullptr);
        logger->Prepend("The scripts did not build; the script build tool reported errors in Player.cs.\n",
                        Platform::LogLevel::Error);
        logger->Prepend("Config.ini file loaded successfully from Resources/Config/config.ini\n");
        Frame(3);
    }

    void BeforeInit() override {
        const fs::path here = fs::current_path();
        fs::current_path(fs::path(BRASK_SOURCE_DIR) / "SampleGame");
        fbo = std::make_shared<BK::Manager::FBOManager>();
        world = std::make_shared<BKCS::World>();
        RegisterAllComponents(*world);
        renderer = world->AddSystem<BK::System::RendererSystem, TransformComponent, RendererComponent>();
        renderer->skybox.path = "Resources\\Textures\\defaultSkybox.bkt";
        fs::current_path(here);
        BK::Engine::GameWindow::Instance()->fboManager = fbo;
        RegisterProbes(std::make_integer_sequence<int, SystemCount>());

        for (int i = 0; i < 14; ++i) {
            const Entity entity = world->CreateEntity();
            world->AddComponent(entity, ObjectComponent{"Scene Object " + std::to_string(i)});
            world->AddComponent(entity, TransformComponent{});
            if (i == 1)
                world->SetParent(entity - 1, entity);
        }
        for (int i = 0; i < 4; ++i) {
            const Entity entity = world->CreateEntity();
            world->AddComponent(entity, ObjectComponent{"UI Object " + std::to_string(i)});
            world->AddComponent(entity, UITransformComponent{});
        }
    }

    void TearDown() override {
        LayoutFit::TearDown();
        BK::Engine::GameWindow::Instance()->fboManager.reset();
        renderer.reset();
        fbo.reset();
    }

    // The entity rows of an outline window wholly inside its list.
    int RowsShown(const std::string& window, const std::string& prefix) {
        int rows = 0;
        for (const DrawnItem& item : BK::Editor::ItemRegistry::Items()) {
            if (item.window.rfind(window + "/EntityList", 0) == 0 && item.label.rfind(prefix, 0) == 0 &&
                item.min.y >= item.clipMin.y - 0.5f && item.max.y <= item.clipMax.y + 0.5f)
                ++rows;
        }
        return rows;
    }

    std::shared_ptr<BK::Manager::FBOManager> fbo;
    std::shared_ptr<BK::System::RendererSystem> renderer;
};

TEST_F(FirstLayout, EveryWindowShowsItsContentAtTheSampleGamesSize) {
    ASSERT_EQ(ImGui::GetIO().DisplaySize.x, 1280.0f);
    ASSERT_EQ(ImGui::GetIO().DisplaySize.y, 720.0f);
    const std::vector<std::string> windows = {
        "SceneEditor", "EditorSceneManager", "Hierarchy",    "UIHierarchy",       "Editor Game Window",
        "Inspector",   "Profiler",           "File Browser", "Graphics Settings", "Logger"};
    {
        SCOPED_TRACE("labels and fields");
        ExpectEverythingFits(windows, false, true);
    }

    // The lists show their rows; the scene's keeps them under a tab bar too (the graph editor's
    // board list joins its pane).
    EXPECT_GE(RowsShown("Hierarchy", "Scene Object"), 8);
    EXPECT_GE(RowsShown("UIHierarchy", "UI Object"), 3);
    editor->FindWindow("BlackboardEditor")->open = true;
    Frame(3);
    ASSERT_NE(BK::Editor::ItemRegistry::Find("DockSpace", "Blackboard Data"), nullptr) << "no tab bar over the outline";
    Click("DockSpace", "Hierarchy");
    Frame(2);
    EXPECT_GE(RowsShown("Hierarchy", "Scene Object"), 8) << "under a tab bar";
    editor->FindWindow("BlackboardEditor")->open = false;
    Frame(3);

    // The profiler's axis numbers stand apart, each under the graph.
    const DrawnItem& graph = Item("Profiler", "Histogram");
    std::vector<const DrawnItem*> ticks;
    for (const DrawnItem& item : BK::Editor::ItemRegistry::Items()) {
        if (item.window == "Profiler" && item.label.rfind("Tick ", 0) == 0)
            ticks.push_back(&item);
    }
    ASSERT_GE(ticks.size(), 4u) << "too few axis numbers";
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        EXPECT_GE(ticks[i]->min.x, graph.min.x - 0.5f) << ticks[i]->label;
        EXPECT_LE(ticks[i]->max.x, graph.max.x + 0.5f) << ticks[i]->label;
        EXPECT_GE(ticks[i]->min.y, graph.max.y - 0.5f) << ticks[i]->label;
        if (i > 0) {
            EXPECT_GT(ticks[i]->min.x, ticks[i - 1]->max.x) << ticks[i - 1]->label << " and " << ticks[i]->label;
        }
    }
    EXPECT_EQ(ticks.front()->label, "Tick 0");

    // A log line longer than its pane is read by scrolling across.
    ImGuiWindow* log = ImGui::FindWindowByName("Logger");
    ASSERT_NE(log, nullptr);
    const DrawnItem& text = Item("Logger", "Text");
    ASSERT_GT(text.max.x, text.clipMax.x) << "the line fits: nothing to scroll";
    ImGui::SetScrollX(log, log->ScrollMax.x);
    Frame(2);
    const DrawnItem& scrolled = Item("Logger", "Text");
    EXPECT_LE(scrolled.max.x, scrolled.clipMax.x + 0.5f) << "the line's end stays out of reach";
}

}  // namespace
