// Fields and labels fit at the default layout, on the null GUI back end: for every window drawn
// with a case's content (the windows at start-up, an entity with every scene component and one
// with every UI component with their sections unfolded, the global variables, popups with the
// editor's own messages), every recorded item lies inside its window across, and no row label
// reaches into the item it labels. Popups must show their whole content.
#include <filesystem>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "EditorGuiFixture.h"
#include "components/Components.h"
#include "engine/GameWindow.h"
#include "managers/GlobalVariableManager.h"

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
    void ExpectEverythingFits(const std::vector<std::string>& windows, bool whole) {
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
            EXPECT_GE(item.min.x, item.clipMin.x - slack) << "starts left of its window: " << where.str();
            EXPECT_LE(item.max.x, item.clipMax.x + slack) << "ends right of its window: " << where.str();
            if (whole) {
                EXPECT_GE(item.min.y, item.clipMin.y - slack) << "starts above its window: " << where.str();
                EXPECT_LE(item.max.y, item.clipMax.y + slack) << "ends below its window: " << where.str();
            }
            if (item.labelled) {
                where << ", label x " << item.labelMin.x << ".." << item.labelMax.x;
                EXPECT_LE(item.labelMax.x, item.min.x + slack) << "its label runs into it: " << where.str();
                EXPECT_GE(item.labelMin.x, item.clipMin.x - slack) << "label cut off: " << where.str();
                EXPECT_LE(item.labelMax.x, item.clipMax.x + slack) << "label cut off: " << where.str();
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

}  // namespace
