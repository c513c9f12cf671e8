// A board made in the graph editor of the running engine (Xvfb, editor mode, the sample scene),
// driven by the real mouse (xdotool to the engine's window): a new board chosen from the board
// list, a Vec3 variable added, "OnPlay", "Get Transform" and "Set Entity Global Pos" dragged from
// the function search, the variables from their lists, the pins linked by dragging, the board
// saved and attached to an entity. The scene controls' "Play" then moves the entity: its
// transform and the game's picture show it; "Stop" brings the scene back and a second "Play"
// runs the board again as the scene read it from the board file. Skipped without an X display.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../engine/EngineTestDriver.h"
#include "EditorGameFolder.h"
#include "components/BlackboardComponent.h"
#include "components/CameraComponent.h"
#include "components/ObjectComponent.h"
#include "components/PhysicsComponent.h"
#include "components/RendererComponent.h"
#include "components/TransformComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "editor/EditorModule.h"
#include "editor/core/Editor.h"
#include "editor/core/ItemRegistry.h"
#include "editor/nodes/NodeCanvas.h"
#include "editor/windows/BlackboardEditor.h"
#include "engine/EngineModules.h"
#include "engine/GameWindow.h"
#include "events/BlackboardEvents.h"
#include "events/SceneEvents.h"
#include "rendering/CameraSystem.h"
#include "rendering/FBOManager.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/VisualScriptingModule.h"

namespace {

namespace fs = std::filesystem;
using BK::Editor::BlackboardEditor;
using BK::Editor::DrawnItem;
using BK::Editor::Editor;
using BK::Engine::GameWindow;
using BK::Manager::BlackboardManager;
using BK::Math::Vec3;
namespace Nodes = BK::Editor::Nodes;
namespace ItemRegistry = BK::Editor::ItemRegistry;

class BoardInEngine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!std::getenv("DISPLAY"))
            GTEST_SKIP() << "needs an X display";
        root = fs::temp_directory_path() / ("brask-board-engine-" + std::to_string(getpid()));
        const std::string title = "BoardInEngine" + std::to_string(getpid());
        ASSERT_TRUE(EditorTest::PrepareEditorGame(root, title));
        fs::current_path(root);

        BK::Engine::ClearEngineModules();
        BK::VisualScripting::RegisterVisualScriptingModule();
        BK::Editor::RegisterEditorModule();
        ItemRegistry::Enable(true);
        engine = GameWindow::Instance();
        engine->Init();
        Frames(10);
        windowId = EngineTest::RunCommand("xdotool search --name '^" + title + "$' | head -n 1");
        ASSERT_NE(Editor::Current(), nullptr);
        ASSERT_FALSE(windowId.empty());
    }

    void TearDown() override {
        if (!engine)
            return;
        EngineTest::StopEngine(engine, root);
        ItemRegistry::Enable(false);
    }

    void Frames(int count) { EditorTest::RunFrames(*engine, count); }

    void Mouse(const std::string& command, const std::string& argument) {
        ASSERT_TRUE(EngineTest::ToWindow(windowId, command, argument)) << command;
    }
    // Until the GUI has seen the pointer there.
    void MoveTo(ImVec2 at) {
        const int x = static_cast<int>(at.x), y = static_cast<int>(at.y);
        Mouse("mousemove", std::to_string(x) + " " + std::to_string(y));
        // A warped pointer makes no raw motion, which the window's cached pointer state waits
        // for: a step there and back makes some.
        ASSERT_EQ(std::system("xdotool mousemove_relative -- 1 0 mousemove_relative -- -1 0"), 0);
        EXPECT_TRUE(EngineTest::FramesUntil(
            [x, y] { return ImGui::GetIO().MousePos.x == x && ImGui::GetIO().MousePos.y == y; }, [this] { Frames(1); }))
            << "the pointer did not reach " << x << ", " << y;
        Frames(2);
    }

    // The item of that window and label as last drawn; a combo's list is a window "##Combo_..".
    std::optional<DrawnItem> Item(const std::string& window, const std::string& label) {
        for (const DrawnItem& item : ItemRegistry::Items()) {
            if (item.label == label &&
                (item.window == window || (window == "##Combo" && item.window.rfind("##Combo", 0) == 0)))
                return item;
        }
        return std::nullopt;
    }
    static ImVec2 Centre(const DrawnItem& item) {
        return ImVec2((item.min.x + item.max.x) * 0.5f, (item.min.y + item.max.y) * 0.5f);
    }

    void Click(const std::string& window, const std::string& label) {
        const auto item = Item(window, label);
        ASSERT_TRUE(item.has_value()) << window << " / " << label;
        MoveTo(Centre(*item));
        Mouse("click", "1");
        Frames(4);
    }

    // Held down, moved in steps, let go.
    void Drag(ImVec2 from, ImVec2 to) {
        MoveTo(from);
        Mouse("mousedown", "1");
        Frames(3);
        for (int step = 1; step <= 5; ++step)
            MoveTo(ImVec2(from.x + (to.x - from.x) * step / 5.0f, from.y + (to.y - from.y) * step / 5.0f));
        Mouse("mouseup", "1");
        Frames(4);
    }
    void DragItem(const std::string& window, const std::string& label, ImVec2 to) {
        const auto item = Item(window, label);
        ASSERT_TRUE(item.has_value()) << window << " / " << label;
        Drag(Centre(*item), to);
    }

    ImVec2 Pin(int attribute) {
        ImVec2 centre;
        ImU32 colour = 0;
        EXPECT_TRUE(Nodes::DrawnPin(attribute, &centre, &colour)) << "pin " << attribute << " not drawn";
        return centre;
    }

    void DismissPopUps() {
        Editor::Current()->popUps->clear();
        Frames(2);
    }

    // The final picture's colours around a world point seen by the active camera (a square of
    // 9 x 9 pixels); empty off screen.
    std::vector<unsigned char> ColoursAt(const Vec3& point) {
        BKCS::World& world = *engine->GetWorld();
        const auto cameras = world.GetSystem<BK::System::CameraSystem>();
        const auto& camera = world.GetComponent<BK::Component::CameraComponent>(cameras->activeCamera);
        const BK::Math::Vec4 clip = camera.projection * camera.view * BK::Math::Vec4(point, 1.0f);
        if (clip.w <= 0.0f)
            return {};
        const float u = (clip.x / clip.w + 1.0f) * 0.5f, v = (clip.y / clip.w + 1.0f) * 0.5f;
        if (u < 0.05f || u > 0.95f || v < 0.05f || v > 0.95f)
            return {};
        auto& final = *engine->fboManager->GetFramebuffer(1);
        const int x = static_cast<int>(u * final.width), y = static_cast<int>(v * final.height);
        std::vector<unsigned char> pixels(9 * 9 * 4);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, final.fbo);
        glReadBuffer(GL_COLOR_ATTACHMENT0);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x - 4, y - 4, 9, 9, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return pixels;
    }

    fs::path root;
    GameWindow* engine = nullptr;
    std::string windowId;
};

// The largest colour difference of one pixel between two squares.
int Difference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int largest = 0;
    for (std::size_t i = 0; i + 3 < std::min(a.size(), b.size()); i += 4)
        largest =
            std::max(largest, std::abs(a[i] - b[i]) + std::abs(a[i + 1] - b[i + 1]) + std::abs(a[i + 2] - b[i + 2]));
    return largest;
}

TEST_F(BoardInEngine, ABoardMadeInTheGraphEditorMovesItsEntityWhenPlayIsPressed) {
    using namespace BK::Component;
    Editor& editor = *Editor::Current();
    BlackboardManager& boards = *BlackboardManager::Current();
    BKCS::World& world = *engine->GetWorld();
    auto* graph = dynamic_cast<BlackboardEditor*>(editor.FindWindow("BlackboardEditor"));
    ASSERT_NE(graph, nullptr);

    // The entity to move: a drawn one in view with nothing else (physics, boards, a parent,
    // children) moving it. It goes in front of a second one, whose place in the picture then
    // shows it; a third one in view stays, to tell the move from a change of the picture.
    auto position = [&world](BKCS::Entity entity) {
        return Vec3(world.GetComponent<TransformComponent>(entity).worldMatrix[3]);
    };
    std::vector<BKCS::Entity> inView;
    std::vector<std::vector<unsigned char>> before;
    for (const BKCS::Entity entity : world.LiveEntities()) {
        if (!world.HasComponent<RendererComponent>(entity) || world.HasComponent<PhysicsComponent>(entity) ||
            world.HasComponent<BlackboardComponent>(entity) || world.Entities().HasChildren(entity) ||
            world.Entities().GetParent(entity) != BKCS::NoEntity ||
            world.GetComponent<ObjectComponent>(entity).name == "Ground")
            continue;
        if (auto colours = ColoursAt(position(entity)); !colours.empty() && inView.size() < 3) {
            inView.push_back(entity);
            before.push_back(std::move(colours));
        }
    }
    ASSERT_EQ(inView.size(), 3u) << "three entities in view";
    const BKCS::Entity mover = inView[0], covered = inView[1], still = inView[2];
    const auto cameras = world.GetSystem<BK::System::CameraSystem>();
    const Vec3 eye(world.GetComponent<TransformComponent>(cameras->activeCamera).worldMatrix[3]);
    const Vec3 start = world.GetComponent<TransformComponent>(mover).position;
    const Vec3 target = eye + (position(covered) - eye) * 0.6f;

    graph->open = true;
    Frames(5);

    // A new board from the board list, then chosen there.
    Click("Blackboard Data", "##BLACKBOARDLIST");
    Frames(2);  // a new popup takes its size first
    Click("##Combo", "New Blackboard");
    std::shared_ptr<BK::Blackboard> board;
    for (const auto& [id, each] : boards.Boards()) {
        if (each->name == "NEWBLACKBOARD")
            board = each;
    }
    ASSERT_NE(board, nullptr) << "New Blackboard made no board";
    EXPECT_NE(graph->currentBoardId, board->boardId) << "the new board is not chosen by making it";
    Click("Blackboard Data", "##BLACKBOARDLIST");
    Frames(2);
    Click("##Combo", "NEWBLACKBOARD");
    ASSERT_EQ(graph->currentBoardId, board->boardId);
    DismissPopUps();  // its layout file is not there yet

    // The variable Target, of type Vec3, from the add-variable panel.
    const auto vec3 = std::find(graph->typeNames.begin(), graph->typeNames.end(), "Vec3");
    ASSERT_NE(vec3, graph->typeNames.end());
    graph->typeIndex = static_cast<int>(vec3 - graph->typeNames.begin());
    graph->defaultValues.at(BK::TypeIdOf<Vec3>())->Set<Vec3>(target);
    graph->newVariableName = "Target";
    Frames(2);
    Click("Blackboard Data", "Add");
    ASSERT_NE(boards.Instances(board->boardId)->front()->FindVariable("Target"), nullptr);

    const auto canvas = Item("BlackboardEditor", "Node Canvas");
    ASSERT_TRUE(canvas.has_value());
    auto at = [&canvas](float u, float v) {
        return ImVec2(canvas->min.x + u * (canvas->max.x - canvas->min.x),
                      canvas->min.y + v * (canvas->max.y - canvas->min.y));
    };

    // The nodes, dragged from the function search.
    auto fromSearch = [&](const char* header, const char* name, ImVec2 to) {
        std::snprintf(graph->searchText, sizeof(graph->searchText), "%s", name);
        Frames(2);
        if (!Item("Function Search", name))
            Click("Function Search", header);
        DragItem("Function Search", name, to);
    };
    fromSearch("Events", "OnPlay", at(0.04f, 0.08f));
    fromSearch("Functions", "Get Transform", at(0.30f, 0.08f));
    fromSearch("Functions", "Set Entity Global Pos", at(0.58f, 0.08f));
    ASSERT_EQ(board->nodes.Of<BK::EventNode>().size(), 1u);
    ASSERT_EQ(board->nodes.Of<BK::FunctionNode>().size(), 2u);
    auto onPlay = board->nodes.Of<BK::EventNode>().front();
    std::shared_ptr<BK::FunctionNode> get, set;
    for (const auto& node : board->nodes.Of<BK::FunctionNode>())
        (node->name == "Get Transform" ? get : set) = node;
    ASSERT_TRUE(get && set);

    // The variables, dragged from their lists.
    Click("Blackboard Data", "ShowAvailable");
    Click("Blackboard Data", "int");
    Click("Blackboard Data", "Vec3");
    DragItem("Blackboard Data", "EntityID", at(0.04f, 0.45f));
    DragItem("Blackboard Data", "Target", at(0.30f, 0.55f));
    std::shared_ptr<BK::VariableNode> entityId, where;
    for (const auto& node : board->nodes.Of<BK::VariableNode>()) {
        if (node->name == "EntityID")
            entityId = node;
        else if (node->name == "Target")
            where = node;
    }
    ASSERT_TRUE(entityId && where);
    ASSERT_TRUE(entityId->active && where->active) << "both are on the canvas";
    Frames(2);

    // Linked by dragging between the pins: the flow, then the data.
    Drag(Pin(onPlay->flowPins[0].id), Pin(get->flowPins[0].id));
    Drag(Pin(get->flowPins[0].id + 1), Pin(set->flowPins[0].id));
    Drag(Pin(entityId->outputs[0].id), Pin(get->inputs[0].id));
    Drag(Pin(get->outputs[0].id), Pin(set->inputs[0].id));
    Drag(Pin(where->outputs[0].id), Pin(set->inputs[1].id));
    ASSERT_EQ(boards.Links(board->boardId).size(), 5u);
    ASSERT_TRUE(boards.IsBoardRunnable(board->boardId));

    graph->boardPath = "Resources/Boards/Mover.board";
    Frames(2);
    Click("Blackboard Data", "Save");
    ASSERT_TRUE(fs::exists("Resources/Boards/Mover.board"));
    EXPECT_TRUE(fs::exists("Resources/Imnodes/imnodes-savefileNEWBLACKBOARD.txt"));
    DismissPopUps();

    // Attached to the entity as the board system adds boards to a component.
    world.AddComponent<BlackboardComponent>(mover);
    AddBlackboardToComponentEvent attach;
    attach.entity = mover;
    attach.boardId = board->boardId;
    EventBus::Publish(attach);
    ASSERT_EQ(world.GetComponent<BlackboardComponent>(mover).boardDatas.size(), 1u);
    Frames(3);
    EXPECT_EQ(world.GetComponent<TransformComponent>(mover).position, start) << "nothing runs before play";

    // The graph editor's panels lie over the scene controls: closed first.
    graph->open = false;
    Frames(3);
    Click("SceneEditor", "Play");
    Frames(10);
    ASSERT_EQ(BK::SceneState(), 1);
    EXPECT_EQ(world.GetComponent<TransformComponent>(mover).position, target);
    const auto coveredAfter = ColoursAt(position(covered)), stillAfter = ColoursAt(position(still));
    ASSERT_FALSE(coveredAfter.empty() || stillAfter.empty());
    EXPECT_LT(Difference(before[2], stillAfter), 16) << "the picture itself stays";
    EXPECT_GT(Difference(before[1], coveredAfter), 60) << "the moved entity stands in front of the other";

    // The board's nodes are the manager's alone again: a node kept here would keep its binding.
    onPlay.reset();
    get.reset();
    set.reset();
    entityId.reset();
    where.reset();
    board.reset();

    // Stop reads the scene back (a new world); the entity's record names the board file, which
    // the scene reads back, and the next play runs it again.
    const std::string name = world.GetComponent<ObjectComponent>(mover).name;
    Click("SceneEditor", "Stop");
    Frames(5);
    ASSERT_EQ(BK::SceneState(), 0);
    BKCS::World& read = *engine->GetWorld();
    BKCS::Entity again = BKCS::NoEntity;
    for (const BKCS::Entity entity : read.LiveEntities()) {
        if (read.HasComponent<ObjectComponent>(entity) && read.GetComponent<ObjectComponent>(entity).name == name)
            again = entity;
    }
    ASSERT_NE(again, BKCS::NoEntity);
    ASSERT_TRUE(read.HasComponent<BlackboardComponent>(again));
    EXPECT_EQ(read.GetComponent<BlackboardComponent>(again).boardDatas.size(), 1u);
    EXPECT_EQ(read.GetComponent<TransformComponent>(again).position, start);
    Click("SceneEditor", "Play");
    Frames(10);
    EXPECT_EQ(read.GetComponent<TransformComponent>(again).position, target);
    Click("SceneEditor", "Stop");
    Frames(3);
}

}  // namespace
