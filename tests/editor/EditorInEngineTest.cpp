// The editor in the running engine (Xvfb, editor mode, the sample scene): start-up shows the
// menu bar, the docked windows and the game view with the scene's picture; F5, F6, F7 and F11
// pressed for real (xdotool to the engine's window) change the scene state and hide and restore
// the windows; the same keys and Ctrl+S typed between two frames act as well; clicks in the game
// view select the objects under them, never through a popup over it; duplicate and delete are
// undone and redone by Ctrl+Z and Ctrl+Y; a name typed into the inspector survives a click
// elsewhere; the engine's messages reach the log window; the borders between regions and panes
// move when dragged and imgui.ini keeps them; a window over the game view is opaque unless the
// scene plays. A screenshot of the start-up goes to the build folder. Skipped without an X display.
#include <SDL.h>
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>
#include <stb/stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "../engine/EngineTestDriver.h"
#include "EditorGameFolder.h"
#include "components/CameraComponent.h"
#include "components/ObjectComponent.h"
#include "components/RendererComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "editor/EditorModule.h"
#include "editor/core/Editor.h"
#include "editor/core/ItemRegistry.h"
#include "editor/windows/EditorGameWindow.h"
#include "editor/windows/Logger.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "events/EditorEvents.h"
#include "events/KeyEvents.h"
#include "events/SceneEvents.h"
#include "input/InputManager.h"
#include "managers/SceneManager.h"
#include "platform/Log.h"
#include "rendering/CameraSystem.h"
#include "rendering/DebugRendererSystem.h"
#include "rendering/FBOManager.h"

namespace {

namespace fs = std::filesystem;
using BK::Editor::Editor;
using BK::Editor::ItemRegistry::Find;
using BK::Engine::GameWindow;

struct Pixel {
    int r = 0, g = 0, b = 0;
};

class EditorInEngine : public ::testing::Test {
protected:
    static inline fs::path root;
    static inline GameWindow* engine = nullptr;
    static inline std::string windowId;

    static void SetUpTestSuite() {
        if (!std::getenv("DISPLAY"))
            return;
        root = fs::temp_directory_path() / ("brask-editor-" + std::to_string(getpid()));
        const std::string title = "EditorInEngine" + std::to_string(getpid());
        if (!EditorTest::PrepareEditorGame(root, title))
            return;
        fs::current_path(root);

        BK::Engine::ClearEngineModules();
        BK::Editor::RegisterEditorModule();
        BK::Editor::ItemRegistry::Enable(true);
        engine = GameWindow::Instance();
        engine->Init();
        Frames(10);
        windowId = EngineTest::RunCommand("xdotool search --name '^" + title + "$' | head -n 1");
    }

    static void TearDownTestSuite() {
        EngineTest::StopEngine(engine, root);
        BK::Editor::ItemRegistry::Enable(false);
    }

    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        ASSERT_NE(Editor::Current(), nullptr) << "editor mode made no editor";
        ASSERT_FALSE(windowId.empty());
    }

    static void ToWindow(const std::string& command, const std::string& argument) {
        ASSERT_TRUE(EngineTest::ToWindow(windowId, command, argument)) << command;
    }

    static void Frames(int count) { EditorTest::RunFrames(*engine, count); }

    // Until the GUI has seen the pointer there. A warped pointer makes no raw motion, which the
    // window's cached pointer state waits for: a step there and back makes some.
    static void MoveTo(float atX, float atY) {
        const int x = static_cast<int>(atX), y = static_cast<int>(atY);
        ToWindow("mousemove", std::to_string(x) + " " + std::to_string(y));
        ASSERT_EQ(std::system("xdotool mousemove_relative -- 1 0 mousemove_relative -- -1 0"), 0);
        EXPECT_TRUE(FramesUntil([x, y] { return ImGui::GetIO().MousePos.x == x && ImGui::GetIO().MousePos.y == y; }))
            << "the pointer did not reach " << x << ", " << y;
        Frames(2);
    }

    static bool FramesUntil(const std::function<bool()>& condition) {
        return EngineTest::FramesUntil(condition, [] { Frames(1); });
    }

    // A key held over a few frames, so that the fixed steps' poll sees it go down and come up.
    static void Press(const std::string& key, const std::function<bool()>& until) {
        ToWindow("keydown", key);
        EXPECT_TRUE(FramesUntil(until)) << key;
        ToWindow("keyup", key);
        Frames(3);
    }

    // A key (or a combination, "ctrl+s") pressed and released by xdotool while no frame runs:
    // the next frame finds both in the window's queue.
    static void Tap(const std::string& keys) {
        ToWindow("key", keys);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        SDL_Event event;
        while (SDL_PumpEvents(), SDL_PeepEvents(&event, 1, SDL_PEEKEVENT, SDL_KEYUP, SDL_KEYUP) < 1) {
            ASSERT_LT(std::chrono::steady_clock::now(), end) << "no key-up of " << keys << " arrived";
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

    // Ctrl held in a step before S goes down, as a hand presses it.
    static void CtrlS() {
        ToWindow("keydown", "ctrl");
        Frames(5);
        Press("s", [] { return !Editor::Current()->popUps->empty(); });
        ToWindow("keyup", "ctrl");
        Frames(3);
    }

    // The back buffer of the window, bottom row first.
    static std::vector<unsigned char> ReadWindow(int width, int height) {
        std::vector<unsigned char> pixels(static_cast<std::size_t>(width) * height * 3);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
};

TEST_F(EditorInEngine, StartUpShowsTheMenuTheDockedWindowsAndTheSceneInTheGameView) {
    Editor& editor = *Editor::Current();
    ASSERT_EQ(editor.windows.size(), 14u);
    EXPECT_NE(Find("##MainMenuBar", "File"), nullptr);
    EXPECT_NE(Find("##MainMenuBar", "Windows"), nullptr);
    EXPECT_NE(Find("##MainMenuBar", "Options"), nullptr);
    EXPECT_NE(Find("SceneEditor", "Play"), nullptr);
    EXPECT_NE(Find("Logger", "Clear"), nullptr);

    // The docked windows fill their regions.
    for (const char* name : {"SceneEditor", "Profiler", "Logger"}) {
        ImVec2 min, max;
        ASSERT_TRUE(editor.dock.WindowRect(name, min, max)) << name;
        const ImGuiWindow* window = ImGui::FindWindowByName(name);
        ASSERT_NE(window, nullptr) << name;
        EXPECT_NEAR(window->Pos.x, min.x, 1.0f) << name;
        EXPECT_NEAR(window->Pos.y, min.y, 1.0f) << name;
        EXPECT_NEAR(window->Size.x, max.x - min.x, 1.0f) << name;
        EXPECT_NEAR(window->Size.y, max.y - min.y, 1.0f) << name;
    }

    const BK::Editor::DrawnItem* picture = Find("Editor Game Window/Render_", "Picture");
    if (!picture) {
        for (const auto& item : BK::Editor::ItemRegistry::Items()) {
            if (item.label == "Picture")
                picture = &item;
        }
    }
    ASSERT_NE(picture, nullptr);
    const int width = engine->clientWidth, height = engine->clientHeight;
    const std::vector<unsigned char> screen = ReadWindow(width, height);
    const fs::path shot = fs::path(BRASK_BINARY_DIR) / "editor-screenshot.png";
    std::vector<unsigned char> flipped(screen.size());
    for (int y = 0; y < height; ++y)
        std::copy_n(&screen[static_cast<std::size_t>(height - 1 - y) * width * 3], width * 3,
                    &flipped[static_cast<std::size_t>(y) * width * 3]);
    EXPECT_TRUE(stbi_write_png(shot.string().c_str(), width, height, 3, flipped.data(), width * 3));

    // The picture is the final framebuffer, upright and at its own size.
    auto& final = *engine->fboManager->GetFramebuffer(1);
    const float pictureWidth = picture->max.x - picture->min.x;
    const float pictureHeight = picture->max.y - picture->min.y;
    EXPECT_NEAR(final.width, pictureWidth, 1.0f);
    EXPECT_NEAR(final.height, pictureHeight, 1.0f);
    std::vector<unsigned char> image(static_cast<std::size_t>(final.width) * final.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, final.fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glReadPixels(0, 0, final.width, final.height, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    int compared = 0, distinct = 0;
    Pixel first;
    for (float v : {0.3f, 0.5f, 0.7f}) {
        for (float u : {0.3f, 0.5f, 0.7f}) {
            const int sx = static_cast<int>(picture->min.x + u * pictureWidth);
            const int sy = static_cast<int>(picture->min.y + v * pictureHeight);
            const unsigned char* s = &screen[(static_cast<std::size_t>(height - 1 - sy) * width + sx) * 3];
            const int tx = static_cast<int>(u * final.width);
            const int ty = static_cast<int>((1.0f - v) * final.height);
            const unsigned char* t = &image[(static_cast<std::size_t>(ty) * final.width + tx) * 4];
            for (int c = 0; c < 3; ++c)
                EXPECT_NEAR(s[c], t[c], 24) << "at " << u << ", " << v;
            const Pixel p{s[0], s[1], s[2]};
            if (compared++ == 0)
                first = p;
            else if (std::abs(p.r - first.r) + std::abs(p.g - first.g) + std::abs(p.b - first.b) > 12)
                ++distinct;
        }
    }
    EXPECT_GT(distinct, 0) << "the game view shows a flat colour, not the scene";
}

TEST_F(EditorInEngine, PlayPauseStepAndStopKeysChangeTheSceneStateAndTheWindows) {
    Editor& editor = *Editor::Current();
    BK::Editor::ImGuiWindows* logger = editor.FindWindow("Logger");
    BK::Editor::ImGuiWindows* controls = editor.FindWindow("SceneEditor");
    ASSERT_TRUE(logger && controls);
    ASSERT_EQ(BK::SceneState(), 0);

    Press("F5", [] { return BK::SceneState() == 1; });
    EXPECT_TRUE(editor.playing);
    EXPECT_FALSE(logger->open) << "play hides the windows";
    EXPECT_TRUE(controls->open) << "the scene controls stay";
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 0.1f);

    Press("F6", [] { return BK::SceneState() == 2; });
    EXPECT_TRUE(editor.paused);
    EXPECT_TRUE(logger->open) << "pause restores the windows";
    EXPECT_FLOAT_EQ(ImGui::GetStyle().Alpha, 1.0f);
    EXPECT_NE(Find("SceneEditor", "Step"), nullptr) << "Step is drawn while paused";

    int steps = 0;
    EventBus::Subscribe<SceneStepOutEvent>(&steps, [&steps](const SceneStepOutEvent*) {
        ++steps;
        return false;
    });
    Press("F11", [&steps] { return steps == 1; });
    EventBus::Unsubscribe(&steps);
    EXPECT_EQ(BK::SceneState(), 2) << "one step, then paused again";
    EXPECT_TRUE(editor.paused);

    Press("F7", [] { return true; });
    EXPECT_EQ(BK::SceneState(), 2) << "F7 does not stop a paused scene";

    Press("F5", [] { return BK::SceneState() == 3; });
    EXPECT_TRUE(editor.playing);
    Press("F7", [] { return BK::SceneState() == 0; });
    EXPECT_FALSE(editor.playing);
    EXPECT_FALSE(editor.paused);
    EXPECT_TRUE(logger->open);
}

}  // namespace

namespace {

std::string FrontMessage() {
    const Editor& editor = *Editor::Current();
    return editor.popUps->empty() ? "" : editor.popUps->front()->GetMessage();
}

TEST_F(EditorInEngine, KeysPressedAndReleasedBetweenTwoFramesStillAct) {
    ASSERT_EQ(BK::SceneState(), 0);
    Tap("F5");
    EXPECT_TRUE(FramesUntil([] { return BK::SceneState() == 1; })) << "F5";
    Tap("F6");
    EXPECT_TRUE(FramesUntil([] { return BK::SceneState() == 2; })) << "F6";
    Tap("F5");
    EXPECT_TRUE(FramesUntil([] { return BK::SceneState() == 3; })) << "F5 again";
    Tap("F7");
    EXPECT_TRUE(FramesUntil([] { return BK::SceneState() == 0; })) << "F7";
    Tap("ctrl+s");
    EXPECT_TRUE(FramesUntil([] { return FrontMessage() == "Overwrite the current scene?"; })) << "Ctrl+S";
    Frames(2);
    Tap("Escape");
    EXPECT_TRUE(FramesUntil([] { return FrontMessage().empty(); })) << "Escape";
}

TEST_F(EditorInEngine, CtrlSAsksBeforeOverwritingSavesOnReturnAndRefusesWhilePlaying) {
    const fs::path scene = root / "Resources" / "Scenes" / "SampleScene.scene";
    const auto before = fs::last_write_time(scene);
    CtrlS();
    EXPECT_EQ(FrontMessage(), "Overwrite the current scene?");
    EXPECT_EQ(fs::last_write_time(scene), before) << "nothing written before the answer";
    Frames(2);  // drawn: the keys answer it now
    Press("Return", [] { return FrontMessage() != "Overwrite the current scene?"; });
    EXPECT_EQ(FrontMessage(), "File saved.");
    EXPECT_NE(fs::last_write_time(scene), before);
    Frames(2);
    Press("Escape", [] { return FrontMessage().empty(); });

    Press("F5", [] { return BK::SceneState() == 1; });
    const auto saved = fs::last_write_time(scene);
    CtrlS();
    EXPECT_EQ(FrontMessage(), "The scene is playing: stop it to save.");
    EXPECT_EQ(fs::last_write_time(scene), saved);
    Frames(2);
    Press("Return", [] { return FrontMessage().empty(); });
    Press("F7", [] { return BK::SceneState() == 0; });
}

}  // namespace

namespace {

// Where a world point appears in the window, through the active camera and the game view.
bool OnScreen(const BK::Math::Vec3& point, const BK::Editor::DrawnItem& picture, int& x, int& y) {
    BKCS::World& world = *GameWindow::Instance()->GetWorld();
    const auto cameras = world.GetSystem<BK::System::CameraSystem>();
    const auto& camera = world.GetComponent<BK::Component::CameraComponent>(cameras->activeCamera);
    const BK::Math::Vec4 clip = camera.projection * camera.view * BK::Math::Vec4(point, 1.0f);
    if (clip.w <= 0.0f)
        return false;
    const float u = (clip.x / clip.w + 1.0f) * 0.5f, v = (1.0f - clip.y / clip.w) * 0.5f;
    x = static_cast<int>(picture.min.x + u * (picture.max.x - picture.min.x));
    y = static_cast<int>(picture.min.y + v * (picture.max.y - picture.min.y));
    return u > 0.05f && u < 0.95f && v > 0.05f && v < 0.95f;
}

TEST_F(EditorInEngine, AClickInTheGameViewSelectsTheEntityUnderTheCursor) {
    using namespace BK::Component;
    Editor& editor = *Editor::Current();
    // A copy: the registry is refilled every frame.
    std::optional<BK::Editor::DrawnItem> picture;
    for (const auto& item : BK::Editor::ItemRegistry::Items())
        if (item.label == "Picture")
            picture = item;
    ASSERT_TRUE(picture.has_value());
    BKCS::World& world = *engine->GetWorld();
    Entity target = NoEntity;
    int x = 0, y = 0;
    for (const Entity entity : world.LiveEntities()) {
        if (world.HasComponent<RendererComponent>(entity) && !world.HasComponent<CameraComponent>(entity) &&
            OnScreen(BK::Math::Vec3(world.GetComponent<TransformComponent>(entity).worldMatrix[3]), *picture, x, y)) {
            target = entity;
            break;
        }
    }
    ASSERT_NE(target, NoEntity) << "no entity in view";

    // The GUI judges the click, at the pointer as it has seen it.
    auto click = [&](int atX, int atY) {
        MoveTo(static_cast<float>(atX), static_cast<float>(atY));
        ToWindow("click", "1");
        Frames(5);
    };
    click(x, y);
    ASSERT_NE(editor.selectedEntity, NoEntity) << "the click at " << x << ", " << y << " met nothing";
    EXPECT_TRUE(world.HasComponent<RendererComponent>(editor.selectedEntity));
    // The nearest sphere on the line of sight: the target or one in front of it.
    const auto& input = *engine->inputManager;
    const auto cameras = world.GetSystem<BK::System::CameraSystem>();
    const BK::Math::Vec3 eye(world.GetComponent<TransformComponent>(cameras->activeCamera).worldMatrix[3]);
    EXPECT_EQ(BK::Editor::PickEntity(world, eye, input.GetMouseInWorld() - eye), editor.selectedEntity);

    // Outside the picture the view does not pick: the selection stays.
    const Entity selected = editor.selectedEntity;
    click(static_cast<int>(picture->min.x) - 40, static_cast<int>(picture->min.y) + 40);
    EXPECT_EQ(editor.selectedEntity, selected);
}

Entity Named(BKCS::World& world, const std::string& name) {
    for (const Entity entity : world.LiveEntities()) {
        const auto [object, found] = world.TryGetComponent<BK::Component::ObjectComponent>(entity);
        if (found && object->name == name)
            return entity;
    }
    return NoEntity;
}

// Clicks on objects of the sample scene at the points the editor camera shows them: the ground's
// sphere holds the camera and must not cover them. A click that answers a popup over the view
// picks nothing.
TEST_F(EditorInEngine, ClicksInTheGameViewSelectTheObjectsClickedAndNotThroughAPopUp) {
    using namespace BK::Component;
    Editor& editor = *Editor::Current();
    BKCS::World& world = *engine->GetWorld();
    const auto cameras = world.GetSystem<BK::System::CameraSystem>();
    ASSERT_EQ(cameras->activeCamera, cameras->editorCamera);
    std::optional<BK::Editor::DrawnItem> drawn;  // a copy: the registry is refilled every frame
    for (const auto& item : BK::Editor::ItemRegistry::Items())
        if (item.label == "Picture")
            drawn = item;
    ASSERT_TRUE(drawn.has_value());
    const BK::Editor::DrawnItem picture = *drawn;
    auto clickAt = [&](float x, float y) {
        MoveTo(x, y);
        ToWindow("click", "1");
    };

    struct Target {
        const char* name;
        float up;  // the point clicked, above the centre by this share of the height
    };
    // The pillar near its top, where the ray meets no sphere but its own and the ground's.
    for (const Target target : {Target{"Pillar", 0.45f}, Target{"Box", 0.0f}, Target{"Crate", 0.0f}}) {
        const Entity entity = Named(world, target.name);
        ASSERT_NE(entity, NoEntity) << target.name;
        const auto& transform = world.GetComponent<TransformComponent>(entity);
        const BK::Math::Vec3 point =
            BK::Math::Vec3(transform.worldMatrix[3]) + BK::Math::Vec3(0.0f, target.up * transform.scale.y, 0.0f);
        int x = 0, y = 0;
        ASSERT_TRUE(OnScreen(point, picture, x, y)) << target.name;
        editor.selectedEntity = NoEntity;
        clickAt(static_cast<float>(x), static_cast<float>(y));
        EXPECT_TRUE(FramesUntil([&] { return editor.selectedEntity == entity; }))
            << "the click at " << x << ", " << y << " on " << target.name << " selected "
            << (world.IsAlive(editor.selectedEntity) ? world.GetComponent<ObjectComponent>(editor.selectedEntity).name
                                                     : "nothing");
    }

    const Entity box = Named(world, "Box");
    editor.selectedEntity = box;
    editor.PushPopUpNotification("Over the view");
    ASSERT_TRUE(FramesUntil([] { return Find("PopUpWindow", "Okay") != nullptr; }));
    Frames(2);
    const BK::Editor::DrawnItem okay = *Find("PopUpWindow", "Okay");
    const ImVec2 at((okay.min.x + okay.max.x) * 0.5f, (okay.min.y + okay.max.y) * 0.5f);
    ASSERT_TRUE(ImRect(picture.min, picture.max).Contains(at)) << "the popup is over the view";
    clickAt(at.x, at.y);
    ASSERT_TRUE(FramesUntil([&editor] { return editor.popUps->empty(); })) << "Okay closed nothing";
    Frames(10);
    EXPECT_EQ(editor.selectedEntity, box) << "the click through the popup picked";
    // The same click without the popup picks what lies there.
    clickAt(at.x + 1.0f, at.y);
    EXPECT_TRUE(FramesUntil([&] { return editor.selectedEntity != box; }));
}

}  // namespace

namespace {

template <class T>
struct Count {
    Count() {
        EventBus::Subscribe<T>(this, [this](const T*) {
            ++value;
            return false;
        });
    }
    ~Count() { EventBus::Unsubscribe(this); }
    int value = 0;
};

TEST_F(EditorInEngine, EditingShortcutsByRealKeysActOnTheSelection) {
    using namespace BK::Component;
    Editor& editor = *Editor::Current();
    BKCS::World& world = *engine->GetWorld();
    Entity selected = NoEntity;
    for (const Entity entity : world.LiveEntities()) {
        if (world.HasComponent<RendererComponent>(entity) && !world.Entities().HasChildren(entity)) {
            selected = entity;
            break;
        }
    }
    ASSERT_NE(selected, NoEntity);
    editor.selectedEntity = selected;

    Count<FocusOnEntity> focus;
    Press("f", [&focus] { return focus.value == 1; });

    const std::size_t live = world.LiveEntities().size();
    ToWindow("keydown", "ctrl");
    Frames(5);
    Press("d", [&] { return world.LiveEntities().size() == live + 1; });
    ToWindow("keyup", "ctrl");
    Frames(3);
    const Entity copy = editor.selectedEntity;
    EXPECT_NE(copy, selected) << "the copy is selected";
    EXPECT_TRUE(world.HasComponent<RendererComponent>(copy));

    Press("Delete", [&] { return !world.IsAlive(copy); });
    EXPECT_EQ(editor.selectedEntity, NoEntity);

    BK::Editor::ImGuiWindows* graph = editor.FindWindow("BlackboardEditor");
    const bool wasOpen = graph->open;
    ToWindow("keydown", "ctrl");
    Frames(5);
    ToWindow("keydown", "b");
    Frames(5);
    ToWindow("keyup", "b");
    Frames(5);
    ToWindow("keyup", "ctrl");
    Frames(3);
    EXPECT_NE(graph->open, wasOpen) << "Ctrl+B toggles the graph editor on release";

    Count<ForceRecompile> recompiles;
    Press("F10", [&recompiles] { return recompiles.value == 1; });

    // Undo reads snapshots of the authored scene: while a scene plays Ctrl+Z does nothing.
    Count<SceneResetBBEvent> undos;
    Press("F5", [] { return BK::SceneState() == 1; });
    ToWindow("keydown", "ctrl");
    Frames(5);
    ToWindow("keydown", "z");
    Frames(5);
    ToWindow("keyup", "z");
    ToWindow("keyup", "ctrl");
    Frames(3);
    EXPECT_EQ(undos.value, 0);
    Press("F7", [] { return BK::SceneState() == 0; });
    const int afterStop = undos.value;  // the stop reads the play copy back, which resets too
    ToWindow("keydown", "ctrl");
    Frames(5);
    Press("z", [&] { return undos.value > afterStop; });
    ToWindow("keyup", "ctrl");
    Frames(3);
}

// Ctrl+D and Delete each leave one undo step: Ctrl+Z takes the copy away and brings the deleted
// crate back with its lid, Ctrl+Y does either again. Counted by name: a snapshot read back makes
// the entities anew.
TEST_F(EditorInEngine, DuplicateAndDeleteAreUndoneAndRedoneByTheirKeys) {
    using BK::Component::ObjectComponent;
    Editor& editor = *Editor::Current();
    BKCS::World& world = *engine->GetWorld();
    struct Crates {
        int crates = 0, lids = 0, lidded = 0;  // lidded: crates with a lid as their child
        bool operator==(const Crates&) const = default;
    };
    auto name = [&world](Entity entity) {
        const auto [object, found] = world.TryGetComponent<ObjectComponent>(entity);
        return found ? object->name : std::string();
    };
    auto count = [&] {
        Crates counted;
        for (const Entity entity : world.LiveEntities()) {
            counted.lids += name(entity) == "Lid";
            if (name(entity) != "Crate")
                continue;
            ++counted.crates;
            if (world.Entities().HasChildren(entity)) {
                const auto& children = world.Entities().GetChildren(entity);
                counted.lidded +=
                    std::any_of(children.begin(), children.end(), [&](Entity child) { return name(child) == "Lid"; });
            }
        }
        return counted;
    };
    auto withCtrl = [&](const std::string& key, const Crates& expected) {
        ToWindow("keydown", "ctrl");
        Frames(5);
        Press(key, [&] { return count() == expected; });
        ToWindow("keyup", "ctrl");
        Frames(3);
    };
    const Crates before = count();
    ASSERT_GE(before.lidded, 1);
    const Crates copied{before.crates + 1, before.lids + 1, before.lidded + 1};
    const Crates deleted{before.crates - 1, before.lids - 1, before.lidded - 1};

    editor.selectedEntity = Named(world, "Crate");
    withCtrl("d", copied);
    EXPECT_EQ(name(editor.selectedEntity), "Crate") << "the copy is selected";
    withCtrl("z", before);
    withCtrl("y", copied);
    withCtrl("z", before);

    editor.selectedEntity = Named(world, "Crate");
    Press("Delete", [&] { return count() == deleted; });
    withCtrl("z", before);
    withCtrl("y", deleted);
    withCtrl("z", before);
}

}  // namespace

namespace {

using BK::Editor::DockDrop;
using BK::Editor::DockRegion;

TEST_F(EditorInEngine, AWindowDraggedByItsTitleBarOntoAPaneBecomesATabThere) {
    Editor& editor = *Editor::Current();
    editor.FindWindow("BlackboardEditor")->open = false;  // its panels would cover the profiler
    Frames(3);
    const ImGuiWindow* profiler = ImGui::FindWindowByName("Profiler");
    ASSERT_TRUE(profiler && profiler->Active);
    // Pressed on the title bar, clear of its collapse arrow and close box, and pulled down.
    const float x = profiler->Pos.x + profiler->Size.x * 0.5f;
    const float y = profiler->Pos.y + profiler->TitleBarHeight() * 0.5f;
    MoveTo(x, y);
    ToWindow("mousedown", "1");
    Frames(5);
    for (int i = 1; i <= 4; ++i)
        MoveTo(x - 10.0f * i, y - 15.0f * i);
    ASSERT_TRUE(FramesUntil([&editor] { return editor.dock.Dragged() == "Profiler"; })) << "the drag did not start";
    std::optional<DockDrop> target;
    for (const DockDrop& drop : editor.dock.DropZones()) {
        if (drop.region == DockRegion::Left && drop.pane == 2 && drop.kind == DockDrop::Tab)
            target = drop;
    }
    ASSERT_TRUE(target.has_value()) << "no zone over the hierarchy";
    const float toX = (target->min.x + target->max.x) * 0.5f, toY = (target->min.y + target->max.y) * 0.5f;
    const ImVec2 from = ImGui::GetIO().MousePos;
    for (int i = 1; i <= 4; ++i)
        MoveTo(from.x + (toX - from.x) * i / 4.0f, from.y + (toY - from.y) * i / 4.0f);
    ToWindow("mouseup", "1");
    ASSERT_TRUE(FramesUntil([&editor] { return editor.dock.Dragged().empty(); }));
    Frames(3);

    const auto& pane = editor.dock.Panes(DockRegion::Left)[2];
    EXPECT_EQ(pane.windows.back(), "Profiler");
    EXPECT_EQ(pane.selected, "Profiler");
    ImVec2 min, max;
    ASSERT_TRUE(editor.dock.WindowRect("Profiler", min, max));
    EXPECT_NEAR(profiler->Pos.x, min.x, 1.0f);
    EXPECT_NEAR(profiler->Pos.y, min.y, 1.0f);
    EXPECT_NEAR(profiler->Size.x, max.x - min.x, 1.0f);
    EXPECT_NE(Find("DockSpace", "Hierarchy"), nullptr) << "a tab bar over the pane";
    EXPECT_TRUE(editor.FindWindow("Hierarchy")->open);
    EXPECT_FALSE(ImGui::FindWindowByName("Hierarchy")->Active) << "behind the profiler's tab";

    // Back below the inspector.
    DockDrop back;
    back.region = DockRegion::Right;
    back.pane = 0;
    back.kind = DockDrop::After;
    editor.dock.Dock("Profiler", back);
    Frames(3);
    EXPECT_TRUE(ImGui::FindWindowByName("Hierarchy")->Active);
}

}  // namespace

namespace {

// A name typed into the inspector and left by a click elsewhere is kept, as one undo step.
TEST_F(EditorInEngine, ANameTypedIntoTheInspectorIsKeptWhenAClickGoesElsewhere) {
    using namespace BK::Component;
    Editor& editor = *Editor::Current();
    BKCS::World& world = *engine->GetWorld();
    Entity target = NoEntity;
    for (const Entity entity : world.LiveEntities()) {
        if (world.HasComponent<RendererComponent>(entity) && !world.HasComponent<CameraComponent>(entity)) {
            target = entity;
            break;
        }
    }
    ASSERT_NE(target, NoEntity);
    auto& object = world.GetComponent<ObjectComponent>(target);
    const std::string original = object.name;
    editor.selectedEntity = target;
    ASSERT_TRUE(FramesUntil([] { return Find("Inspector", "Name") != nullptr; }));
    Frames(3);
    const BK::Editor::DrawnItem field = *Find("Inspector", "Name");  // a copy: refilled every frame
    const ImGuiWindow* logger = ImGui::FindWindowByName("Logger");
    ASSERT_TRUE(logger && logger->Active);

    MoveTo((field.min.x + field.max.x) * 0.5f, (field.min.y + field.max.y) * 0.5f);
    ToWindow("click", "1");
    ASSERT_TRUE(FramesUntil([&editor] { return editor.keyCapture; })) << "the field took no focus";
    ToWindow("key", "End");
    Frames(3);
    ToWindow("type", "Box");
    ASSERT_TRUE(FramesUntil([] {
        const ImGuiInputTextState& state = ImGui::GetCurrentContext()->InputTextState;
        return state.TextA.Data && std::string(state.TextA.Data).find("Box") != std::string::npos;
    })) << "the typing did not arrive";
    EXPECT_EQ(object.name, original) << "nothing applied while typing";

    // A click into the log window: the field is left without Enter.
    MoveTo(logger->Pos.x + logger->Size.x * 0.5f, logger->Pos.y + logger->Size.y * 0.7f);
    ToWindow("click", "1");
    EXPECT_TRUE(FramesUntil([&] { return world.GetComponent<ObjectComponent>(target).name == original + "Box"; }))
        << "the typed name was dropped: " << world.GetComponent<ObjectComponent>(target).name;
    EXPECT_TRUE(FramesUntil([&editor] { return !editor.keyCapture; }));
    world.GetComponent<ObjectComponent>(target).name = original;
}

// The engine's messages in the log window, each with its level: the start-up's, printed before the
// editor existed, and those of a scene that does not load, as stdout got them, the newest first.
TEST_F(EditorInEngine, TheLogWindowShowsTheEnginesMessagesWithTheirLevels) {
    using Platform::LogLevel;
    auto& logger = dynamic_cast<BK::Editor::Logger&>(*Editor::Current()->FindWindow("Logger"));
    const auto& messages = logger.Messages();
    const auto startUp = std::find_if(messages.begin(), messages.end(), [](const auto& message) {
        return message.text == "Config.ini file loaded successfully.\n";
    });
    ASSERT_NE(startUp, messages.end()) << "the start-up's messages reach the window";
    EXPECT_EQ(startUp->level, LogLevel::Info);

    std::ofstream(root / "Resources" / "Scenes" / "Broken.scene") << "{\"Entities\": [";
    std::string name = "Broken";
    testing::internal::CaptureStdout();
    EXPECT_FALSE(engine->GetSceneManager()->Load(name));
    std::fflush(stdout);
    const std::string printed = testing::internal::GetCapturedStdout();
    ASSERT_NE(printed.find("Could not load"), std::string::npos) << printed;
    const std::size_t before = messages.size();
    Frames(2);
    ASSERT_GT(messages.size(), before);
    std::string shown;
    for (std::size_t i = messages.size() - before; i-- > 0;) {
        shown += messages[i].text;
        EXPECT_EQ(messages[i].level, LogLevel::Error) << messages[i].text;
    }
    EXPECT_EQ(shown, printed) << "the same texts, the newest in front";
    EXPECT_EQ(logger.WindowText().rfind(messages.front().text, 0), 0u);
    const BK::Editor::DrawnItem* text = Find("Logger", "Text");
    ASSERT_NE(text, nullptr);
    EXPECT_GT(text->max.y - text->min.y, ImGui::GetTextLineHeight() * 3) << "the lines are drawn";
}

}  // namespace

namespace {

// The final picture's pixels in the debug outline colour (pure green).
int OutlinePixels(GameWindow& engine) {
    auto& final = *engine.fboManager->GetFramebuffer(1);
    std::vector<unsigned char> image(static_cast<std::size_t>(final.width) * final.height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, final.fbo);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, final.width, final.height, GL_RGBA, GL_UNSIGNED_BYTE, image.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    int count = 0;
    for (std::size_t i = 0; i + 3 < image.size(); i += 4)
        count += image[i + 1] > 180 && image[i] < 100 && image[i + 2] < 100;
    return count;
}

// The collider outlines of the selected entity's scene, right after Ctrl+Z undid a move of it.
TEST_F(EditorInEngine, CollidersStayOutlinedRightAfterAnUndo) {
    using BK::Component::TransformComponent;
    Editor& editor = *Editor::Current();
    BKCS::World& world = *engine->GetWorld();
    auto& debug = *engine->debugRendererSystem;
    ASSERT_TRUE(debug.enabled);
    const Entity box = Named(world, "Physics Box");
    editor.selectedEntity = box;
    Frames(5);
    const int outlined = OutlinePixels(*engine);
    debug.enabled = false;
    Frames(2);
    const int plain = OutlinePixels(*engine);
    debug.enabled = true;
    ASSERT_GT(outlined - plain, 100) << "no outlines to start with";

    const float x = world.GetComponent<TransformComponent>(box).position.x;
    world.GetComponent<TransformComponent>(box).position.x = x + 0.5f;
    engine->sceneManager->TakeSnapshot(false);
    Frames(3);
    ToWindow("keydown", "ctrl");
    Frames(5);
    ToWindow("keydown", "z");
    EXPECT_TRUE(FramesUntil([&] { return world.GetComponent<TransformComponent>(box).position.x == x; }));
    ToWindow("keyup", "z");
    ToWindow("keyup", "ctrl");
    ASSERT_EQ(editor.selectedEntity, box);
    Frames(1);
    EXPECT_NEAR(OutlinePixels(*engine), outlined, (outlined - plain) / 10) << "the outlines are gone after the undo";
}

using BK::Editor::DockLayout;
using BK::Editor::DockRegion;

ImRect RegionOf(const DockLayout& dock, DockRegion region) {
    ImRect rect;
    dock.RegionRect(region, rect.Min, rect.Max);
    return rect;
}

ImRect PlaceOf(const DockLayout& dock, const std::string& unit) {
    ImRect rect;
    EXPECT_TRUE(dock.WindowRect(unit, rect.Min, rect.Max)) << unit;
    return rect;
}

// The three borders of the first layout's regions and one between two panes, dragged with the
// pointer, move by the drag's distance (the windows' own resize edges took the press before and
// the border snapped back); a drag in a window's content moves none. The moved sizes reach
// imgui.ini, from which a layout starting anew takes them.
TEST_F(EditorInEngine, BordersDraggedWithThePointerMoveAndImGuiIniKeepsThem) {
    DockLayout& dock = Editor::Current()->dock;
    auto drag = [](ImVec2 from, ImVec2 by) {
        MoveTo(from.x, from.y);
        ToWindow("mousedown", "1");
        Frames(3);
        for (int i = 1; i <= 4; ++i)
            MoveTo(from.x + by.x * i / 4.0f, from.y + by.y * i / 4.0f);
        ToWindow("mouseup", "1");
        Frames(3);
    };
    const float half = DockLayout::SplitterThickness * 0.5f;
    const float y = RegionOf(dock, DockRegion::Left).GetCenter().y;

    float before = dock.leftWidth;
    drag(ImVec2(RegionOf(dock, DockRegion::Left).Max.x + half, y), ImVec2(40, 0));
    EXPECT_NEAR(dock.leftWidth, before + 40.0f, 1.0f) << "left and centre";
    before = dock.rightWidth;
    drag(ImVec2(RegionOf(dock, DockRegion::Right).Min.x - half, y), ImVec2(-30, 0));
    EXPECT_NEAR(dock.rightWidth, before + 30.0f, 1.0f) << "centre and right";
    before = dock.bottomHeight;
    drag(ImVec2(RegionOf(dock, DockRegion::Centre).GetCenter().x, RegionOf(dock, DockRegion::Bottom).Min.y - half),
         ImVec2(0, -25));
    EXPECT_NEAR(dock.bottomHeight, before + 25.0f, 1.0f) << "centre and bottom";
    const ImRect controls = PlaceOf(dock, "SceneEditor");
    drag(ImVec2(controls.GetCenter().x, controls.Max.y + half), ImVec2(0, 20));
    EXPECT_NEAR(PlaceOf(dock, "SceneEditor").Max.y, controls.Max.y + 20.0f, 1.0f) << "two left panes";
    EXPECT_NEAR(PlaceOf(dock, "EditorSceneManager").Min.y, controls.Max.y + 20.0f + 2.0f * half, 1.0f);

    const float left = dock.leftWidth, right = dock.rightWidth, bottom = dock.bottomHeight;
    const float weight = dock.Panes(DockRegion::Left)[0].weight;
    const ImRect logger = PlaceOf(dock, "Logger");
    drag(logger.GetCenter(), ImVec2(-40, -30));
    EXPECT_EQ(dock.leftWidth, left);
    EXPECT_EQ(dock.rightWidth, right);
    EXPECT_EQ(dock.bottomHeight, bottom);
    EXPECT_EQ(dock.Panes(DockRegion::Left)[0].weight, weight);
    const ImGuiWindow* window = ImGui::FindWindowByName("Logger");
    ASSERT_NE(window, nullptr);
    EXPECT_NEAR(window->Pos.x, logger.Min.x, 1.0f) << "the window stays";
    EXPECT_NEAR(window->Pos.y, logger.Min.y, 1.0f);
    EXPECT_NEAR(window->Size.x, logger.GetWidth(), 1.0f);
    EXPECT_NEAR(window->Size.y, logger.GetHeight(), 1.0f);

    // Dear ImGui saves a few seconds after a change.
    char weightText[32];
    std::snprintf(weightText, sizeof weightText, "Pane=Left,%g,", static_cast<double>(weight));
    std::vector<std::string> lines{weightText};
    for (const auto& [name, size] : {std::pair{"Left", left}, {"Right", right}, {"Bottom", bottom}})
        lines.push_back(name + ("=" + std::to_string(std::lround(size))) + "\n");
    std::string text;
    EXPECT_TRUE(FramesUntil([&] {
        std::ifstream file("imgui.ini");
        text.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
        return std::all_of(lines.begin(), lines.end(),
                           [&text](const std::string& line) { return text.find(line) != std::string::npos; });
    })) << text;
    ImGuiContext* running = ImGui::GetCurrentContext();
    ImGuiContext* fresh = ImGui::CreateContext(running->IO.Fonts);
    ImGui::SetCurrentContext(fresh);
    ImGui::GetIO().IniFilename = nullptr;
    DockLayout restarted;
    restarted.InstallSettingsHandler();
    BK::Editor::LoadSettings(text);
    ImGui::DestroyContext(fresh);
    ImGui::SetCurrentContext(running);
    EXPECT_NEAR(restarted.leftWidth, left, 1.0f);
    EXPECT_NEAR(restarted.rightWidth, right, 1.0f);
    EXPECT_NEAR(restarted.bottomHeight, bottom, 1.0f);
    EXPECT_NEAR(restarted.Panes(DockRegion::Left)[0].weight, weight, weight * 1e-4f);
}

// Outside play a window over the game view hides the picture under its background, whose pixels
// are the style's window background colour; while playing it fades and the picture shows.
TEST_F(EditorInEngine, AWindowOverTheGameViewIsOpaqueUnlessPlaying) {
    Editor& editor = *Editor::Current();
    editor.PushPopUpNotification("Over the view");
    ASSERT_TRUE(FramesUntil([] { return Find("PopUpWindow", "Okay") != nullptr; }));
    Frames(3);
    // The share of points on a grid over the window's inside that show the opaque background.
    auto opaque = [] {
        const ImGuiWindow* window = ImGui::FindWindowByName("PopUpWindow");
        EXPECT_TRUE(window && window->Active);
        if (!window)
            return 0.0;
        const int width = engine->clientWidth, height = engine->clientHeight;
        const std::vector<unsigned char> screen = ReadWindow(width, height);
        const ImVec4 colour = ImGui::GetStyle().Colors[ImGuiCol_WindowBg];
        const int expected[3] = {static_cast<int>(std::lround(colour.x * 255.0f)),
                                 static_cast<int>(std::lround(colour.y * 255.0f)),
                                 static_cast<int>(std::lround(colour.z * 255.0f))};
        const ImRect inside = window->InnerRect;
        int points = 0, matching = 0;
        for (int j = 1; j < 10; ++j) {
            for (int i = 1; i < 16; ++i) {
                const int x = static_cast<int>(inside.Min.x + inside.GetWidth() * i / 16.0f);
                const int y = static_cast<int>(inside.Min.y + inside.GetHeight() * j / 10.0f);
                const unsigned char* p = &screen[(static_cast<std::size_t>(height - 1 - y) * width + x) * 3];
                ++points;
                matching += std::abs(p[0] - expected[0]) <= 2 && std::abs(p[1] - expected[1]) <= 2 &&
                            std::abs(p[2] - expected[2]) <= 2;
            }
        }
        return static_cast<double>(matching) / points;
    };
    EXPECT_GT(opaque(), 0.7) << "stopped";
    Press("F5", [] { return BK::SceneState() == 1; });
    Frames(3);
    EXPECT_LT(opaque(), 0.1) << "playing";
    Press("Return", [] { return FrontMessage().empty(); });
    Press("F7", [] { return BK::SceneState() == 0; });
}

}  // namespace
