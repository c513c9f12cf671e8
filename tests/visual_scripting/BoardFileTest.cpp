// Board files and node-layout files: save, load back with renumbered ids and intact links, the
// layout rewrite, files that are refused, and board files pinned byte for byte by the golden
// files in tests/visual_scripting/data/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "HostileFiles.h"
#include "ecs/World.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/EventNodes.h"

using namespace BK;
using BK::Manager::BlackboardManager;
namespace fs = std::filesystem;

namespace {

class BoardFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        dir = fs::temp_directory_path() / ("brask-board-file-" + std::to_string(getpid()));
        fs::create_directories(dir / "Resources" / "Imnodes");
        fs::create_directories(dir / "Resources" / "Boards");
        fs::current_path(dir);
        Serializer::Instance().SetWorld(&world);
        IdManager::Instance().Reset();
        StartManager();
        Blackboard::layoutSource = [](const Blackboard& board) {
            std::string text = "[editor]\npanning=0,0\n";
            for (const auto& node : board.nodes.Of<FunctionNode>())
                text += "\n[node." + std::to_string(node->id) + "]\norigin=1,2\n";
            return text;
        };
    }
    // A new manager with the default board and every node kind, as at start-up.
    void StartManager() {
        manager = std::make_unique<BlackboardManager>(&world);
        BlackboardManager::Install(manager.get());
        manager->CreateDefaultBoard();
        manager->RegisterFunctionNodes();
        VisualScripting::RegisterEventNodes(*manager);
    }
    // Another run of the program: nothing declared, no ids taken.
    void Restart() {
        manager.reset();
        IdManager::Instance().Reset();
        StartManager();
    }

    void TearDown() override {
        Blackboard::layoutSource = nullptr;
        manager.reset();
        IdManager::Instance().Reset();
        Serializer::Instance().SetWorld(nullptr);
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    // A board: Score += Step on each "OnUpdate" when Enabled, with a Vec3 and a string to keep.
    std::shared_ptr<Blackboard> BuildBoard(const std::string& name) {
        auto board = manager->CreateBoard(name, false);
        const uint16_t id = board->boardId;
        auto enabled = manager->AddVariable(id, "Enabled", true);
        auto score = manager->AddVariable(id, "Score", 1.0f);
        auto step = manager->AddVariable(id, "Step", 2.5f);
        manager->AddVariable(id, "Where", Math::Vec3(1, 0, -2));
        manager->AddVariable(id, "Label", std::string("hello"));
        manager->AddVariable(id, "Wide", 7L);
        auto onUpdate = manager->CreateEventNode(id, "OnUpdate");
        auto branch = manager->CreateFunctionNode(id, "Branch");
        auto add = manager->CreateFunctionNode(id, "Addition Float");
        auto set = manager->CreateFunctionNode(id, "Set Float");
        EXPECT_TRUE(manager->CreateLink(id, enabled->outputs[0].id, branch->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, onUpdate->flowPins[0].id, branch->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, branch->flowPins[1].id + 1, add->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, score->outputs[0].id, add->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, step->outputs[0].id, add->inputs[1].id));
        EXPECT_TRUE(manager->CreateLink(id, add->flowPins[0].id + 1, set->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, score->outputs[0].id, set->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, add->outputs[0].id, set->inputs[1].id));
        return board;
    }

    // Runs the board's "OnUpdate" node for its instances; the Score of the first entity's.
    float RunOnce(const std::shared_ptr<Blackboard>& board) {
        EXPECT_EQ(board->nodes.Of<EventNode>().size(), 1u);
        board->nodes.Of<EventNode>().front()->Run();
        return manager->Instances(board->boardId)->at(1)->FindVariable("Score")->value->Get<float>();
    }

    static std::string Golden(const std::string& name) {
        return ReadText(fs::path(BRASK_SOURCE_DIR) / "tests" / "visual_scripting" / "data" / name);
    }

    // A board file of the body's members under the path, loaded; what the load printed.
    std::shared_ptr<Blackboard> LoadText(const std::string& path, const std::string& name, const std::string& body,
                                         std::string* printed = nullptr) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            << "{ \"" << path << "\": { \"name\": \"" << name << "\", \"path\": \"" << path << "\", " << body << " } }";
        testing::internal::CaptureStdout();
        auto board = manager->LoadBoard(path);
        const std::string out = testing::internal::GetCapturedStdout();
        if (printed)
            *printed = out;
        return board;
    }

    // Saves the board under its path, quietly; the file's text.
    std::string SaveQuietly(const Blackboard& board) {
        testing::internal::CaptureStdout();
        EXPECT_TRUE(manager->SaveBoard(board.boardId, board.path));
        testing::internal::GetCapturedStdout();
        return ReadText(board.path);
    }

    static void WriteText(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
    }

    static std::string ReadText(const fs::path& path) {
        std::ifstream in(path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path previous;
    fs::path dir;
    BKCS::World world;
    std::unique_ptr<BlackboardManager> manager;
};

// A board using a node of each function-node family (basic value, vector, matrix, entity,
// component, input and window, game) saves and loads back computing the same outputs: the kinds
// are re-created by name with their pin types (Long pins included) and their links to the
// variables hold.
class NodeFamiliesBoardFile : public BoardFileTest {
protected:
    void SetUp() override {
        BoardFileTest::SetUp();
        live = world.CreateEntity();
    }

    // "OnUpdate" -> "Addition Long" -> "Cross Product" -> "Multiply Matrix2x2" -> "Is EntityID
    // Valid" -> "Concantenate String" -> "Get WindowWidth" -> "Roll Movement", fed by variables.
    std::shared_ptr<Blackboard> BuildBoard() {
        auto board = manager->CreateBoard("Maths", false);
        const uint16_t id = board->boardId;
        auto count = manager->AddVariable(id, "Count", static_cast<long>(INT32_MAX));
        auto step = manager->AddVariable(id, "Step", 2L);
        auto axis = manager->AddVariable(id, "Axis", Math::Vec3(1, 0, 0));
        auto other = manager->AddVariable(id, "Other", Math::Vec3(0, 2, 0));
        auto left = manager->AddVariable(id, "Left", Math::Mat2(Math::Vec2(1, 2), Math::Vec2(3, 4)));
        auto right = manager->AddVariable(id, "Right", Math::Mat2(Math::Vec2(5, 6), Math::Vec2(7, 8)));
        auto onUpdate = manager->CreateEventNode(id, "OnUpdate");
        auto add = manager->CreateFunctionNode(id, "Addition Long");
        auto cross = manager->CreateFunctionNode(id, "Cross Product");
        auto product = manager->CreateFunctionNode(id, "Multiply Matrix2x2");
        EXPECT_TRUE(manager->CreateLink(id, onUpdate->flowPins[0].id, add->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, add->flowPins[0].id + 1, cross->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, cross->flowPins[0].id + 1, product->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, count->outputs[0].id, add->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, step->outputs[0].id, add->inputs[1].id));
        EXPECT_TRUE(manager->CreateLink(id, axis->outputs[0].id, cross->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, other->outputs[0].id, cross->inputs[1].id));
        EXPECT_TRUE(manager->CreateLink(id, left->outputs[0].id, product->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, right->outputs[0].id, product->inputs[1].id));

        auto who = manager->AddVariable(id, "Who", static_cast<int>(live));
        auto first = manager->AddVariable(id, "First", std::string("brask"));
        auto second = manager->AddVariable(id, "Second", std::string("engine"));
        auto rate = manager->AddVariable(id, "Rate", 1.5f);
        auto scale = manager->AddVariable(id, "Scale", -4.0f);
        auto valid = manager->CreateFunctionNode(id, "Is EntityID Valid");
        auto joined = manager->CreateFunctionNode(id, "Concantenate String");
        auto width = manager->CreateFunctionNode(id, "Get WindowWidth");
        auto roll = manager->CreateFunctionNode(id, "Roll Movement");
        EXPECT_TRUE(valid && joined && width && roll);
        EXPECT_TRUE(manager->CreateLink(id, product->flowPins[0].id + 1, valid->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, valid->flowPins[0].id + 1, joined->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, joined->flowPins[0].id + 1, width->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, width->flowPins[0].id + 1, roll->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, who->outputs[0].id, valid->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, first->outputs[0].id, joined->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, second->outputs[0].id, joined->inputs[1].id));
        EXPECT_TRUE(manager->CreateLink(id, rate->outputs[0].id, roll->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, scale->outputs[0].id, roll->inputs[1].id));
        return board;
    }

    struct Outputs {
        long sum = 0;
        Math::Vec3 cross{0.0f};
        Math::Mat2 product{0.0f};
        bool valid = false;
        std::string joined;
        float width = -1.0f;
        float roll = 0.0f;
    };
    Outputs RunOnce(const std::shared_ptr<Blackboard>& board) {
        EXPECT_EQ(board->nodes.Of<EventNode>().size(), 1u);
        board->nodes.Of<EventNode>().front()->Run();
        Outputs outputs;
        for (const auto& node : board->nodes.Of<FunctionNode>()) {
            if (node->name == "Addition Long")
                outputs.sum = node->outputs[0].value->Get<long>();
            else if (node->name == "Cross Product")
                outputs.cross = node->outputs[0].value->Get<Math::Vec3>();
            else if (node->name == "Multiply Matrix2x2")
                outputs.product = node->outputs[0].value->Get<Math::Mat2>();
            else if (node->name == "Is EntityID Valid")
                outputs.valid = node->outputs[0].value->Get<bool>();
            else if (node->name == "Concantenate String")
                outputs.joined = node->outputs[0].value->Get<std::string>();
            else if (node->name == "Get WindowWidth")
                outputs.width = node->outputs[0].value->Get<float>();
            else if (node->name == "Roll Movement")
                outputs.roll = node->outputs[0].value->Get<float>();
        }
        return outputs;
    }

    Entity live = NoEntity;
};

}  // namespace

TEST_F(BoardFileTest, SavedBoardLoadsBackWithRenumberedIdsAndWorkingLinks) {
    auto original = BuildBoard("Mover");
    manager->CreateBlackboardData(original, 4);
    EXPECT_FLOAT_EQ(RunOnce(original), 3.5f);

    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager->SaveBoard(original->boardId, "Mover.board"));
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Saved Board"), std::string::npos);
    const fs::path layout = dir / "Resources" / "Imnodes" / "imnodes-savefileMover.txt";
    ASSERT_TRUE(fs::exists(layout));

    // Every stored id is taken by the original: all of them are renumbered.
    auto loaded = manager->LoadBoard("Mover.board");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->name, "Mover");
    EXPECT_EQ(loaded->nodes.Of<FunctionNode>().size(), 3u);
    for (const auto& node : loaded->nodes.Of<FunctionNode>()) {
        EXPECT_FALSE(original->nodes.Find<FunctionNode>(node->id)) << node->name;
        if (node->name == "Branch") {
            EXPECT_EQ(node->flowPins[1].id, node->flowPins[0].id + 1);  // one block
        }
    }
    EXPECT_EQ(manager->Links(loaded->boardId).size(), manager->Links(original->boardId).size());

    const auto zero = manager->Instances(loaded->boardId)->front();
    EXPECT_EQ(zero->FindVariable("Where")->value->Get<Math::Vec3>(), Math::Vec3(1, 0, -2));
    EXPECT_EQ(zero->FindVariable("Label")->value->Get<std::string>(), "hello");
    EXPECT_EQ(zero->FindVariable("Wide")->value->Get<long>(), 7L);  // long values are written
    EXPECT_TRUE(zero->FindVariable("EntityID"));

    manager->CreateBlackboardData(loaded, 9);
    EXPECT_FLOAT_EQ(RunOnce(loaded), 3.5f);
    EXPECT_FLOAT_EQ(RunOnce(loaded), 6.0f);

    // The layout names the new node ids.
    const std::string text = ReadText(layout);
    for (const auto& node : loaded->nodes.Of<FunctionNode>())
        EXPECT_NE(text.find("[node." + std::to_string(node->id) + "]"), std::string::npos) << text;
    EXPECT_TRUE(IdManager::Instance().GetNodeRemap().empty());
}

TEST_F(BoardFileTest, FreeIdsAreKeptAndTheLayoutIsLeftAlone) {
    auto original = BuildBoard("Keep");
    ASSERT_TRUE(manager->SaveBoard(original->boardId, "Keep.board"));
    std::map<int32_t, std::string> stored;
    for (const auto& node : original->nodes.Of<FunctionNode>())
        stored[node->id] = node->name;
    const fs::path layout = dir / "Resources" / "Imnodes" / "imnodes-savefileKeep.txt";
    const std::string before = ReadText(layout);

    // A fresh process: nothing holds the ids.
    manager->ResetBoards();
    auto loaded = manager->LoadBoard("Keep.board");
    ASSERT_TRUE(loaded);
    for (const auto& [id, name] : stored) {
        ASSERT_TRUE(loaded->nodes.Find<FunctionNode>(id));
        EXPECT_EQ(loaded->nodes.Find<FunctionNode>(id)->name, name);
    }
    EXPECT_EQ(ReadText(layout), before);
}

TEST_F(BoardFileTest, BadFilesAreRefusedAndChangeNothing) {
    const struct {
        const char* name;
        const char* text;
    } cases[] = {
        {"unparsable", "{ \"Bad.board\": { "},
        {"wrong root", "{ \"Other.board\": { \"name\": \"X\" } }"},
        {"root not an object", "{ \"Bad.board\": [1, 2] }"},
    };
    for (const auto& c : cases) {
        std::ofstream("Bad.board") << c.text;
        const std::size_t boards = manager->Boards().size();
        testing::internal::CaptureStdout();
        EXPECT_FALSE(manager->LoadBoard("Bad.board")) << c.name;
        EXPECT_FALSE(testing::internal::GetCapturedStdout().empty()) << c.name;
        EXPECT_EQ(manager->Boards().size(), boards) << c.name;
    }
    EXPECT_FALSE(manager->LoadBoard("Missing.board"));
}

TEST_F(BoardFileTest, HostileValuesAreBoundedOrRefused) {
    std::ofstream("Hostile.board") << R"({ "Hostile.board": {
        "name": "../escape", "path": "Hostile.board",
        "Variable Nodes": [
            { "Name": "Far", "ID": 2000000000, "Active": true, "type": "int", "var": 1, "Output Link": 2000000000 },
            { "Name": "Short", "ID": 40, "Active": true, "type": "Vec3", "var": [1, 2, 3], "Output Link": 41 },
            { "Name": "Wrong", "ID": 42, "Active": true, "type": "float", "var": "text", "Output Link": 43 } ],
        "Function Nodes": [ { "Name": "No Such Node", "ID": 50 },
            { "Name": "Branch", "ID": 51, "Active": true, "Flow links": [ { "Flow Link 0": 1999999999 } ] } ],
        "Links": [ { "Start Link": 2000000000, "End Link": 43 }, { "Start Link": "x" } ] } })";
    testing::internal::CaptureStdout();
    const auto board = manager->LoadBoard("Hostile.board");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(board);
    EXPECT_LT(IdManager::Instance().PinTable().size(), 1000u);  // far ids never grew the table
    bool shortVector = false, far = false;
    for (const auto& node : board->nodes.Of<VariableNode>()) {
        if (node->name == "Far") {
            far = true;  // renumbered
            EXPECT_LT(node->id, 1000);
            EXPECT_LT(node->outputs[0].id, 1000);
        }
        if (node->name == "Short")
            shortVector = node->value->Get<Math::Vec3>() == Math::Vec3(0);  // wrong byte count refused
        if (node->name == "Wrong") {
            EXPECT_EQ(node->value->Get<float>(), 0.0f);
        }
    }
    EXPECT_TRUE(shortVector);
    EXPECT_TRUE(far);
    EXPECT_EQ(board->nodes.Of<FunctionNode>().size(), 1u);
    EXPECT_TRUE(board->LayoutPath().empty());  // the name is no file name
    EXPECT_TRUE(manager->Links(board->boardId).empty());
    EXPECT_FALSE(manager->SaveBoard(board->boardId, ""));
}

TEST_F(BoardFileTest, MethodsTriggersAndMethodNodesRoundTrip) {
    auto board = manager->CreateBoard("Calls", false);
    const uint16_t id = board->boardId;
    auto amount = manager->AddVariable(id, "Amount", 5);
    auto total = manager->AddVariable(id, "Total", 0);
    auto method = manager->CreateMethod("Store");
    manager->AddMethodInput<int>(*method, "value");
    auto trigger = manager->CreateTriggerNode(id, "Store");
    auto entry = manager->CreateMethodNode(id, "Store");
    auto set = manager->CreateFunctionNode(id, "Set Int");
    ASSERT_TRUE(manager->CreateLink(id, amount->outputs[0].id, trigger->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, total->outputs[0].id, set->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, entry->outputs[0].id, set->inputs[1].id));
    ASSERT_TRUE(manager->CreateLink(id, entry->flowPins[0].id, set->flowPins[0].id));
    ASSERT_TRUE(manager->SaveBoard(id, "Calls.board"));

    Restart();
    auto loaded = manager->LoadBoard("Calls.board");
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(manager->MethodPrototypes().contains("Store"));
    const auto& inputs = manager->MethodPrototypes().at("Store")->inputs;
    ASSERT_EQ(inputs.size(), 1u);
    EXPECT_EQ(inputs[0].name, "value (int)");
    EXPECT_EQ(inputs[0].typeId, CellType<int>::id);
    ASSERT_EQ(loaded->nodes.Of<TriggerNode>().size(), 1u);
    ASSERT_EQ(loaded->nodes.Of<MethodNode>().size(), 1u);
    EXPECT_EQ(manager->Links(loaded->boardId).size(), 4u);

    const auto data = manager->CreateBlackboardData(loaded, 3);
    manager->RunOverInstances(loaded->boardId, loaded->nodes.Of<TriggerNode>().front().get(), false);
    EXPECT_EQ(data->FindVariable("Total")->value->Get<int>(), 5);

    // Saving and loading again keeps the plain input name.
    ASSERT_TRUE(manager->SaveBoard(loaded->boardId, "Calls.board"));
    EXPECT_NE(ReadText(dir / "Calls.board").find("\"MethodInputName\": \"value\""), std::string::npos);
}

TEST_F(NodeFamiliesBoardFile, SavedBoardLoadsBackWithTheSameOutputs) {
    auto original = BuildBoard();
    manager->CreateBlackboardData(original, 1);
    const Outputs before = RunOnce(original);
    EXPECT_EQ(before.sum, static_cast<long>(INT32_MIN) + 1);  // wrapped
    EXPECT_EQ(before.cross, Math::Vec3(0, 0, 2));
    EXPECT_EQ(before.product, Math::Mat2(Math::Vec2(23, 34), Math::Vec2(31, 46)));
    EXPECT_TRUE(before.valid);
    EXPECT_EQ(before.joined, "braskengine");
    EXPECT_EQ(before.width, 0.0f);  // no engine window in this test
    EXPECT_EQ(before.roll, -6.0f);

    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager->SaveBoard(original->boardId, "Maths.board"));
    testing::internal::GetCapturedStdout();
    auto loaded = manager->LoadBoard("Maths.board");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->nodes.Of<FunctionNode>().size(), 7u);
    EXPECT_EQ(manager->Links(loaded->boardId).size(), manager->Links(original->boardId).size());
    manager->CreateBlackboardData(loaded, 2);
    const Outputs after = RunOnce(loaded);
    EXPECT_EQ(after.sum, before.sum);
    EXPECT_EQ(after.cross, before.cross);
    EXPECT_EQ(after.product, before.product);
    EXPECT_EQ(after.valid, before.valid);
    EXPECT_EQ(after.joined, before.joined);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.roll, before.roll);
}

namespace {

// A board holding a record of every kind: variables of several value types (one shown twice on
// the canvas), event nodes, function nodes with one and two flow pins, methods with and without
// inputs, a trigger and a method node of one of them, and links between all of them.
std::shared_ptr<Blackboard> BuildEveryRecordKind(BlackboardManager& manager) {
    auto board = manager.CreateBoard("Every", false);
    const uint16_t id = board->boardId;
    auto speed = manager.AddVariable(id, "Speed", 3);
    auto rate = manager.AddVariable(id, "Rate", 2.5f);
    auto on = manager.AddVariable(id, "On", true);
    manager.AddVariable(id, "Where", Math::Vec2(1, 0));
    manager.AddVariable(id, "Label", std::string("brask"));
    manager.AddVariable(id, "Wide", 7L);
    manager.AddVariable(id, "Precise", 0.125);
    speed->active = true;
    rate->active = true;
    const auto speedAgain = std::dynamic_pointer_cast<VariableNode>(manager.CloneNode(id, speed->id));
    EXPECT_TRUE(speedAgain);

    auto jump = manager.CreateMethod("Jump");
    manager.AddMethodInput<float>(*jump, "speed");
    auto store = manager.CreateMethod("Store");
    manager.AddMethodInput<int>(*store, "value");
    manager.AddMethodInput<Math::Mat3>(*store, "frame");
    manager.CreateMethod("Idle");

    auto onPlay = manager.CreateEventNode(id, "OnPlay");
    auto onUpdate = manager.CreateEventNode(id, "OnUpdate");
    auto branch = manager.CreateFunctionNode(id, "Branch");
    auto add = manager.CreateFunctionNode(id, "Addition Float");
    auto set = manager.CreateFunctionNode(id, "Set Float");
    auto call = manager.CreateTriggerNode(id, "Store");
    auto entry = manager.CreateMethodNode(id, "Store");
    auto keep = manager.CreateFunctionNode(id, "Set Int");
    set->active = false;
    EXPECT_TRUE(manager.CreateLink(id, onPlay->flowPins[0].id, call->flowPins[0].id));
    EXPECT_TRUE(manager.CreateLink(id, speedAgain->outputs[0].id, call->inputs[0].id));
    EXPECT_TRUE(manager.CreateLink(id, onUpdate->flowPins[0].id, branch->flowPins[0].id));
    EXPECT_TRUE(manager.CreateLink(id, on->outputs[0].id, branch->inputs[0].id));
    EXPECT_TRUE(manager.CreateLink(id, branch->flowPins[1].id + 1, add->flowPins[0].id));
    EXPECT_TRUE(manager.CreateLink(id, rate->outputs[0].id, add->inputs[0].id));
    EXPECT_TRUE(manager.CreateLink(id, onUpdate->outputs[0].id, add->inputs[1].id));
    EXPECT_TRUE(manager.CreateLink(id, add->flowPins[0].id + 1, set->flowPins[0].id));
    EXPECT_TRUE(manager.CreateLink(id, rate->outputs[0].id, set->inputs[0].id));
    EXPECT_TRUE(manager.CreateLink(id, add->outputs[0].id, set->inputs[1].id));
    EXPECT_TRUE(manager.CreateLink(id, entry->flowPins[0].id, keep->flowPins[0].id));
    EXPECT_TRUE(manager.CreateLink(id, speed->outputs[0].id, keep->inputs[0].id));
    EXPECT_TRUE(manager.CreateLink(id, entry->outputs[0].id, keep->inputs[1].id));
    return board;
}

}  // namespace

// Every record kind written, then read back in another run and written again: both files are
// the golden one, which lists only the board's own canvas nodes (not the "EntityID" variable the
// board makes for itself). A file that still lists that variable, as boards were saved before,
// loads to the same board.
TEST_F(BoardFileTest, EveryRecordKindIsTheGoldenFile) {
    const std::string path = "Resources/Boards/Every.board";
    auto board = BuildEveryRecordKind(*manager);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager->SaveBoard(board->boardId, path));
    testing::internal::GetCapturedStdout();
    const std::string golden = Golden("Every.board");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadText(path), golden);

    for (const char* source : {"Every.board", "Every.entity-id.board"}) {
        SCOPED_TRACE(source);
        Restart();
        std::ofstream(path, std::ios::binary | std::ios::trunc) << Golden(source);
        testing::internal::CaptureStdout();
        auto loaded = manager->LoadBoard(path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(loaded);
        testing::internal::CaptureStdout();
        ASSERT_TRUE(manager->SaveBoard(loaded->boardId, path));
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(ReadText(path), golden);
        EXPECT_TRUE(IdManager::Instance().GetNodeRemap().empty());
    }
}

// A file with missing members, members of the wrong kind, unknown node kinds and value types,
// pin lists with gaps, repeated pin ids and links to nothing loads what it can, naming what it
// skips or renumbers; saving the board shows what was made of each entry.
TEST_F(BoardFileTest, ToleratedFileLoadsAsTheGoldenFileShows) {
    fs::copy_file(fs::path(BRASK_SOURCE_DIR) / "tests" / "visual_scripting" / "data" / "Tolerated.board",
                  "Tolerated.board");
    testing::internal::CaptureStdout();
    auto loaded = manager->LoadBoard("Tolerated.board");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Board \"New Board\": no node kind is named \"OnNothing\"; node 40 is skipped.\n"
              "Board \"New Board\": no node kind is named \"No Such Node\"; node 50 is skipped.\n"
              // "Set Float" stored flow pin 1, so its flow output is 2, the pin of "Label".
              "Board \"New Board\": pin id 2 is stored more than once (again by node 63); that pin gets id 64.\n"
              "Board \"New Board\": pin id 66 is stored more than once (again by node 63); that pin gets id 4.\n");
    ASSERT_TRUE(loaded);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager->SaveBoard(loaded->boardId, "Tolerated.board"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadText("Tolerated.board"), Golden("Tolerated.saved.board"));
}

// The sample game's boards are files as the writer writes them: loaded in a new run and saved,
// each comes out byte for byte as it is stored.
TEST_F(BoardFileTest, SampleBoardsSaveAsTheyAreStored) {
    for (const std::string name : {"KeyCounter", "Spin"}) {
        SCOPED_TRACE(name);
        Restart();
        const std::string path = "Resources/Boards/" + name + ".board";
        const std::string stored =
            ReadText(fs::path(BRASK_SOURCE_DIR) / "SampleGame" / "Resources" / "Boards" / (name + ".board"));
        ASSERT_FALSE(stored.empty());
        WriteText(path, stored);
        testing::internal::CaptureStdout();
        const auto board = manager->LoadBoard(path);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(board);
        EXPECT_EQ(SaveQuietly(*board), stored);
    }
}

// A board's "EntityID" variable lives in its prototype instance only; put on the canvas, it is a
// node of its own showing that variable, saved and loaded with its links like any other. An
// inactive entry of it, as boards were saved before, keeps its links too.
TEST_F(BoardFileTest, TheBoardsEntityIdIsOnTheCanvasOnlyWhenPlacedThere) {
    EXPECT_TRUE(manager->CreateBoard("Fresh", false)->nodes.Of<VariableNode>().empty());

    const struct {
        const char* entry;
        bool active;
    } cases[] = {
        {R"({ "Name": "EntityID", "ID": 30, "Active": true, "type": "int", "var": -1, "Output Link": 31 })", true},
        // The ids the board's own variable took when it was made: taken again now.
        {R"({ "Name": "EntityID", "ID": 3, "Active": false, "type": "int", "var": -1, "Output Link": 1 })", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.entry);
        Restart();
        const std::string link = c.active ? "31" : "1";
        const auto board = LoadText("Placed.board", "Placed",
                                    std::string(R"(
        "Variable Nodes": [ )") + c.entry +
                                        R"(,
            { "Name": "Count", "ID": 37, "Active": true, "type": "int", "var": 0, "Output Link": 38 } ],
        "Function Nodes": [ { "Name": "Set Int", "ID": 32, "Active": true, "Flow links": [ { "Flow Link 0": 33 } ],
                              "Outputs": [], "Inputs": [ { "Input Link 0": 35 }, { "Input Link 1": 36 } ] } ],
        "Board VarMap": [ { "Name": "EntityID", "Type": "int", "var": -1 }, { "Name": "Count", "Type": "int", "var": 0 } ],
        "Links": [ { "Start Link": 38, "End Link": 35 }, { "Start Link": )" +
                                        link + R"(, "End Link": 36 } ])");
        ASSERT_TRUE(board);
        ASSERT_EQ(manager->Links(board->boardId).size(), 2u);
        const auto zero = manager->Instances(board->boardId)->front();
        std::shared_ptr<VariableNode> shown;
        for (const auto& node : board->nodes.Of<VariableNode>()) {
            if (node->name == "EntityID")
                shown = node;
        }
        ASSERT_TRUE(shown);
        EXPECT_EQ(shown->active, c.active);
        EXPECT_EQ(shown->value, zero->FindVariable("EntityID")->value);
        EXPECT_NE(shown.get(), zero->FindVariable("EntityID"));

        // Each entity's run reads its own EntityID through the link.
        const auto data = manager->CreateBlackboardData(board, 7);
        manager->RunOverInstances(board->boardId, board->nodes.Find<FunctionNode>(32).get(), false);
        EXPECT_EQ(data->FindVariable("Count")->value->Get<int>(), 7);

        const std::string saved = SaveQuietly(*board);
        EXPECT_NE(saved.find("\"Name\": \"EntityID\",\n                \"ID\": " + std::to_string(shown->id)),
                  std::string::npos)
            << saved;
    }
}

// An older file's inactive "EntityID" entry whose only link names a pin that does not exist: the
// link goes, and the entry is not written either, since the next load would pass over it; a save,
// load and save writes the same file.
TEST_F(BoardFileTest, AStandInEntityIdLeftWithoutItsLinkIsNotWritten) {
    const auto board = LoadText("StandIn.board", "StandIn", R"(
        "Variable Nodes": [ { "Name": "EntityID", "ID": 3, "Active": false, "type": "int", "var": -1, "Output Link": 1 } ],
        "Board VarMap": [ { "Name": "EntityID", "Type": "int", "var": -1 } ],
        "Links": [ { "Start Link": 1, "End Link": 13 } ])");
    ASSERT_TRUE(board);
    EXPECT_TRUE(manager->Links(board->boardId).empty());
    const std::string first = SaveQuietly(*board);
    EXPECT_EQ(first.find("\"Variable Nodes\": [\n            {"), std::string::npos) << first;
    Restart();
    WriteText("StandIn.board", first);
    testing::internal::CaptureStdout();
    const auto again = manager->LoadBoard("StandIn.board");
    testing::internal::GetCapturedStdout();
    ASSERT_TRUE(again);
    EXPECT_EQ(SaveQuietly(*again), first);
}

// Event nodes read their "Active" as stored, and as active where the entry has none (a
// hand-written or older file); nodes of a kind no one registered are named and skipped.
TEST_F(BoardFileTest, EventNodesKeepTheirActiveFlagAndUnknownKindsAreNamed) {
    std::string printed;
    const auto board = LoadText("Events.board", "Events", R"(
        "Event Nodes": [
            { "Name": "OnUpdate", "ID": 10, "Active": false, "Flow links": [ { "Flow Link 0": 11 } ],
              "Outputs": [ { "Output Link 0": 12 } ] },
            { "Name": "OnUpdate", "ID": 13, "Flow links": [ { "Flow Link 0": 14 } ], "Outputs": [ { "Output Link 0": 15 } ] },
            { "Name": "OnPlay", "ID": 16, "Flow links": [ { "Flow Link 0": 17 } ] },
            { "Name": "OnTeleport", "ID": 18, "Flow links": [ { "Flow Link 0": 19 } ] } ],
        "Function Nodes": [ { "Name": "Set Teleport", "ID": 20 } ])",
                                &printed);
    ASSERT_TRUE(board);
    ASSERT_EQ(board->nodes.Of<EventNode>().size(), 3u);
    ASSERT_TRUE(board->nodes.Find<EventNode>(10) && board->nodes.Find<EventNode>(13) &&
                board->nodes.Find<EventNode>(16));
    EXPECT_FALSE(board->nodes.Find<EventNode>(10)->active);
    EXPECT_TRUE(board->nodes.Find<EventNode>(13)->active);
    EXPECT_TRUE(board->nodes.Find<EventNode>(16)->active);
    EXPECT_EQ(printed,
              "Board \"Events\": no node kind is named \"OnTeleport\"; node 18 is skipped.\n"
              "Board \"Events\": no node kind is named \"Set Teleport\"; node 20 is skipped.\n");
    const std::string saved = SaveQuietly(*board);
    EXPECT_NE(saved.find("\"ID\": 13,\n                \"Active\": true"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"ID\": 10,\n                \"Active\": false"), std::string::npos) << saved;
}

// A pin id a file gives two pins of one node (its flow pin, its flow output or another data pin)
// is renumbered with a message, and every link naming it still joins the pin whose kind fits:
// saved and loaded again, the board keeps all its links and loads without a word.
TEST_F(BoardFileTest, PinIdsSharedWithinANodeKeepEveryLink) {
    const std::string intType = std::to_string(static_cast<int32_t>(CellType<int>::id));
    const std::string rate =
        R"({ "Name": "Rate", "ID": 50, "Active": true, "type": "float", "var": 1.5, "Output Link": 51 })";
    const std::string setFloat =
        R"({ "Name": "Set Float", "ID": 45, "Active": true, "Flow links": [ { "Flow Link 0": 46 } ],
        "Outputs": [], "Inputs": [ { "Input Link 0": 48 }, { "Input Link 1": 49 } ] })";
    const struct {
        const char* what;
        std::string body;
        const char* message;
        std::size_t links;
        std::function<void(BlackboardManager&, Blackboard&)> linked;
    } cases[] = {
        {"a method node's output on its flow pin's id",
         R"("Variable Nodes": [ { "Name": "Total", "ID": 22, "Active": true, "type": "int", "var": 0, "Output Link": 35 } ],
            "Function Nodes": [ { "Name": "Set Int", "ID": 21, "Active": true, "Flow links": [ { "Flow Link 0": 30 } ],
                                  "Outputs": [], "Inputs": [ { "Input Link 0": 33 }, { "Input Link 1": 34 } ] } ],
            "Method Prototype": [ { "Method Name": "Store",
                                    "MethodInput": [ { "MethodInputType": )" +
             intType + R"(, "MethodInputName": "value" } ] } ],
            "Method Nodes": [ { "Name": "Store", "ID": 20, "Active": true, "Flow links": [ { "Flow Link 0": 72 } ],
                                "Outputs": [ { "Output Link 0": 72 } ], "Inputs": [] } ],
            "Board VarMap": [ { "Name": "Total", "Type": "int", "var": 0 } ],
            "Links": [ { "Start Link": 72, "End Link": 30 }, { "Start Link": 35, "End Link": 33 },
                       { "Start Link": 72, "End Link": 34 } ])",
         "pin id 72 is stored more than once (again by node 20)", 3,
         [](BlackboardManager&, Blackboard& board) {
             const auto entry = board.nodes.Find<MethodNode>(20);
             const auto set = board.nodes.Find<FunctionNode>(21);
             ASSERT_TRUE(entry && set);
             EXPECT_EQ(entry->flowPins[0].target, set.get());
             EXPECT_EQ(set->inputs[1].linkedPin, &entry->outputs[0]);
         }},
        {"a function node's output on its own flow output", R"("Variable Nodes": [ )" + rate + R"( ],
            "Event Nodes": [ { "Name": "OnUpdate", "ID": 52, "Active": true, "Flow links": [ { "Flow Link 0": 53 } ],
                               "Outputs": [ { "Output Link 0": 54 } ] } ],
            "Function Nodes": [ { "Name": "Addition Float", "ID": 40, "Active": true, "Flow links": [ { "Flow Link 0": 41 } ],
                                  "Outputs": [ { "Output Link 0": 42 } ], "Inputs": [ { "Input Link 0": 43 }, { "Input Link 1": 44 } ] },
                                )" + setFloat + R"( ],
            "Board VarMap": [ { "Name": "Rate", "Type": "float", "var": 1.5 } ],
            "Links": [ { "Start Link": 53, "End Link": 41 }, { "Start Link": 42, "End Link": 46 },
                       { "Start Link": 51, "End Link": 43 }, { "Start Link": 51, "End Link": 44 },
                       { "Start Link": 51, "End Link": 48 }, { "Start Link": 42, "End Link": 49 } ])",
         "pin id 42 is stored more than once (again by node 40)", 6,
         [](BlackboardManager&, Blackboard& board) {
             const auto add = board.nodes.Find<FunctionNode>(40);
             const auto set = board.nodes.Find<FunctionNode>(45);
             ASSERT_TRUE(add && set);
             EXPECT_EQ(add->flowPins[0].target, set.get());
             EXPECT_EQ(set->inputs[1].linkedPin, &add->outputs[0]);
         }},
        {"an input on an output of the same node", R"("Variable Nodes": [ )" + rate + R"( ],
            "Function Nodes": [ { "Name": "Addition Float", "ID": 40, "Active": true, "Flow links": [ { "Flow Link 0": 41 } ],
                                  "Outputs": [ { "Output Link 0": 43 } ], "Inputs": [ { "Input Link 0": 43 }, { "Input Link 1": 44 } ] },
                                )" + setFloat + R"( ],
            "Board VarMap": [ { "Name": "Rate", "Type": "float", "var": 1.5 } ],
            "Links": [ { "Start Link": 51, "End Link": 43 }, { "Start Link": 51, "End Link": 44 },
                       { "Start Link": 51, "End Link": 48 }, { "Start Link": 43, "End Link": 49 } ])",
         "pin id 43 is stored more than once (again by node 40)", 4,
         [](BlackboardManager& manager, Blackboard& board) {
             const auto add = board.nodes.Find<FunctionNode>(40);
             const auto set = board.nodes.Find<FunctionNode>(45);
             ASSERT_TRUE(add && set);
             const auto zero = manager.Instances(board.boardId)->front();
             EXPECT_EQ(add->inputs[0].linkedPin, &zero->FindVariable("Rate")->outputs[0]);
             EXPECT_EQ(set->inputs[1].linkedPin, &add->outputs[0]);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        std::string printed;
        auto board = LoadText("Shared.board", "Shared", c.body, &printed);
        ASSERT_TRUE(board);
        EXPECT_NE(printed.find("Board \"Shared\": " + std::string(c.message)), std::string::npos) << printed;
        EXPECT_EQ(manager->Links(board->boardId).size(), c.links);
        c.linked(*manager, *board);

        const std::string saved = SaveQuietly(*board);
        Restart();
        testing::internal::CaptureStdout();
        board = manager->LoadBoard("Shared.board");
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
        ASSERT_TRUE(board);
        EXPECT_EQ(manager->Links(board->boardId).size(), c.links);
        c.linked(*manager, *board);
        EXPECT_EQ(SaveQuietly(*board), saved);
    }
}

// Many nodes on one stored pin id, with as many links naming it, load in time linear in the
// nodes: a flow output that has its target is not tried again, nor a pair of pin kinds that
// cannot link (an int variable into a float input), so each link tries a few pairs, not all.
TEST_F(BoardFileTest, PinIdsSharedByManyNodesLoadInLinearTime) {
    const auto load = [&](std::size_t nodes) {
        Restart();
        std::string events, functions, variables, links;
        for (std::size_t i = 0; i < nodes; ++i) {
            const std::string comma = i ? ", " : "";
            events += comma + R"({ "Name": "OnUpdate", "ID": 1, "Active": true, "Flow links": [ { "Flow Link 0": 5 } ],
                                   "Outputs": [ { "Output Link 0": 6 } ] })";
            functions +=
                comma + R"({ "Name": "Set Float", "ID": 2, "Active": true, "Flow links": [ { "Flow Link 0": 10 } ],
                                      "Outputs": [], "Inputs": [ { "Input Link 0": 11 }, { "Input Link 1": 12 } ] })";
            variables +=
                comma + R"({ "Name": "Count", "ID": 3, "Active": true, "type": "int", "var": 1, "Output Link": 20 })";
            links += comma + R"({ "Start Link": 5, "End Link": 10 }, { "Start Link": 20, "End Link": 12 })";
        }
        const auto started = std::chrono::steady_clock::now();
        auto board = LoadText("Many.board", "Many",
                              "\"Variable Nodes\": [ " + variables + " ], \"Event Nodes\": [ " + events +
                                  " ], \"Function Nodes\": [ " + functions +
                                  " ], \"Board VarMap\": [ { \"Name\": "
                                  "\"Count\", \"Type\": \"int\", \"var\": 1 } ], \"Links\": [ " +
                                  links + " ]");
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        EXPECT_TRUE(board);
        if (!board)
            return seconds;
        EXPECT_EQ(board->nodes.Of<EventNode>().size(), nodes);
        EXPECT_EQ(manager->Links(board->boardId).size(), nodes);  // one per event node, no int into float
        std::size_t targeted = 0;
        for (const auto& node : board->nodes.Of<EventNode>())
            targeted += node->flowPins[0].target != nullptr;
        EXPECT_EQ(targeted, nodes);
        return seconds;
    };
    const double small = load(400);
    // Trying every pair would take hours here (each link N x N pairs); a few per link take seconds.
    const double large = load(4000);
    EXPECT_LT(large, 30.0);
    EXPECT_LT(large, 40 * std::max(small, 0.05)) << small << " s for 400 nodes, " << large << " s for 4000";
}

// A node id a file gives twice: the later node gets a fresh id, reported, and the layout's
// section stays with the first node (the layout is not rewritten at all).
TEST_F(BoardFileTest, ARepeatedNodeIdLeavesTheLayoutWithTheFirstNode) {
    const std::string layout = "[editor]\r\npanning=0,0\r\n\r\n[node.12]\r\norigin=5,5\r\n";
    WriteText(dir / "Resources" / "Imnodes" / "imnodes-savefileTwice.txt", layout);
    std::string printed;
    const auto board = LoadText("Twice.board", "Twice", R"(
        "Variable Nodes": [ { "Name": "Count", "ID": 12, "Active": true, "type": "int", "var": 1, "Output Link": 20 } ],
        "Function Nodes": [
            { "Name": "Set Int", "ID": 12, "Active": true, "Flow links": [ { "Flow Link 0": 21 } ],
              "Inputs": [ { "Input Link 0": 23 }, { "Input Link 1": 24 } ] },
            { "Name": "Set Int", "ID": 12, "Active": true, "Flow links": [ { "Flow Link 0": 25 } ],
              "Inputs": [ { "Input Link 0": 27 }, { "Input Link 1": 28 } ] } ])",
                                &printed);
    ASSERT_TRUE(board);
    EXPECT_TRUE(board->nodes.Find<VariableNode>(12));
    EXPECT_EQ(board->nodes.Of<FunctionNode>().size(), 2u);
    EXPECT_FALSE(board->nodes.Find<FunctionNode>(12));
    std::size_t reports = 0;
    for (std::size_t at = 0; (at = printed.find("node id 12 is stored more than once", at)) != std::string::npos; ++at)
        ++reports;
    EXPECT_EQ(reports, 2u) << printed;
    EXPECT_EQ(ReadText(dir / "Resources" / "Imnodes" / "imnodes-savefileTwice.txt"), layout);
}

// Entries without an "ID", or with -1, take fresh ids without touching the layout; a variable
// without an "Output Link" gets a pin that can be linked and is saved with it.
TEST_F(BoardFileTest, MissingIdsNeitherRewriteTheLayoutNorLeaveAVariableUnlinkable) {
    const std::string layout = "[editor]\r\npanning=0,0\r\n\r\n[node.0]\r\norigin=5,5\r\n";
    WriteText(dir / "Resources" / "Imnodes" / "imnodes-savefileNoIds.txt", layout);
    const auto board = LoadText("NoIds.board", "NoIds", R"(
        "Variable Nodes": [ { "Name": "Count", "ID": 20, "Active": true, "type": "int", "var": 1 },
                            { "Name": "Step", "ID": -1, "Active": true, "type": "int", "var": 2, "Output Link": 22 } ],
        "Function Nodes": [ { "Name": "Set Int", "Active": true, "Flow links": [ { "Flow Link 0": 30 } ],
                              "Inputs": [ { "Input Link 0": 32 }, { "Input Link 1": 33 } ] } ],
        "Board VarMap": [ { "Name": "Count", "Type": "int", "var": 1 }, { "Name": "Step", "Type": "int", "var": 2 } ],
        "Links": [ { "Start Link": 22, "End Link": 33 } ])");
    ASSERT_TRUE(board);
    EXPECT_EQ(ReadText(dir / "Resources" / "Imnodes" / "imnodes-savefileNoIds.txt"), layout);
    ASSERT_TRUE(board->nodes.Find<VariableNode>(20));
    const int32_t pin = board->nodes.Find<VariableNode>(20)->outputs[0].id;
    ASSERT_GE(pin, 0);
    ASSERT_EQ(board->nodes.Of<FunctionNode>().size(), 1u);
    const auto& set = board->nodes.Of<FunctionNode>().front();
    EXPECT_TRUE(manager->CreateLink(board->boardId, pin, set->inputs[0].id));
    EXPECT_EQ(manager->Links(board->boardId).size(), 2u);
    EXPECT_NE(SaveQuietly(*board).find("\"Output Link\": " + std::to_string(pin)), std::string::npos);
}

// Ids above what a load claims (a board saved after a long session, or a foreign file) are
// renumbered without growing the pin table, and the links and the layout follow them.
TEST_F(BoardFileTest, IdsAboveTheClaimedRangeKeepTheirLinksAndLayout) {
    WriteText(dir / "Resources" / "Imnodes" / "imnodes-savefileFar.txt",
              "[editor]\npanning=0,0\n\n[node.1048580]\norigin=5,5\n");
    const auto board = LoadText("Far.board", "Far", R"(
        "Variable Nodes": [ { "Name": "Enabled", "ID": 1048576, "Active": true, "type": "bool", "var": true,
                              "Output Link": 1048577 } ],
        "Event Nodes": [ { "Name": "OnUpdate", "ID": 1048590, "Active": true, "Flow links": [ { "Flow Link 0": 1048591 } ],
                           "Outputs": [ { "Output Link 0": 1048592 } ] } ],
        "Function Nodes": [ { "Name": "Branch", "ID": 1048580, "Active": true,
                              "Flow links": [ { "Flow Link 0": 1048581 }, { "Flow Link 1": 1048582 } ],
                              "Inputs": [ { "Input Link 0": 1048584 } ] } ],
        "Board VarMap": [ { "Name": "Enabled", "Type": "bool", "var": true } ],
        "Links": [ { "Start Link": 1048577, "End Link": 1048584 }, { "Start Link": 1048591, "End Link": 1048581 } ])");
    ASSERT_TRUE(board);
    EXPECT_LT(IdManager::Instance().PinTable().size(), 100u);
    EXPECT_EQ(manager->Links(board->boardId).size(), 2u);
    ASSERT_EQ(board->nodes.Of<FunctionNode>().size(), 1u);
    const int32_t branch = board->nodes.Of<FunctionNode>().front()->id;
    EXPECT_LT(branch, 100);
    EXPECT_EQ(ReadText(dir / "Resources" / "Imnodes" / "imnodes-savefileFar.txt"),
              "[editor]\npanning=0,0\n\n[node." + std::to_string(branch) + "]\norigin=5,5\n");
}

// The rewrite renames whole section lines through the remap, each at most once, and leaves every
// other line as it is (line ends become LF).
TEST_F(BoardFileTest, TheLayoutRewriteRenamesWholeSectionLinesOnce) {
    const auto board = manager->CreateBoard("Remap", false);
    const fs::path layout = dir / "Resources" / "Imnodes" / "imnodes-savefileRemap.txt";
    WriteText(layout,
              "[editor]\r\npanning=1,2\r\n\r\n[node.5]\r\norigin=1,1\r\n[node.9]\norigin=2,2\n[node.05]\n[node.5] \n"
              "[node.7]\n[nodes.5]\nnode 5\n[node.99999999999]\n[node.9]x");
    IdManager& ids = IdManager::Instance();
    ids.ClearNodeRemap();
    ids.AddNodeRemap(5, 9);
    ids.AddNodeRemap(9, 12);
    board->RemapNodeLayout();
    EXPECT_EQ(ReadText(layout),
              "[editor]\npanning=1,2\n\n[node.9]\norigin=1,1\n[node.12]\norigin=2,2\n[node.05]\n[node.5] \n"
              "[node.7]\n[nodes.5]\nnode 5\n[node.99999999999]\n[node.9]x\n");
    EXPECT_TRUE(ids.GetNodeRemap().empty());
    EXPECT_FALSE(fs::exists(layout.string() + ".tmp"));
}

// A layout that cannot be rewritten stays as it was: one on a full disk, and a FIFO or a link to
// /dev/zero in its place, which the load neither waits on nor reads; the load itself goes on.
TEST_F(BoardFileTest, ALayoutThatCannotBeRewrittenStaysAsItWas) {
    auto original = BuildBoard("Mover");
    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager->SaveBoard(original->boardId, "Mover.board"));
    testing::internal::GetCapturedStdout();
    const fs::path layout = dir / "Resources" / "Imnodes" / "imnodes-savefileMover.txt";
    // Large enough that its copy cannot be written under the limit below.
    std::string text = ReadText(layout);
    for (int i = 0; i < 1000; ++i)
        text += "\n[node." + std::to_string(100000 + i) + "]\norigin=1,2\n";
    WriteText(layout, text);

    // Every load of the file renumbers its nodes: the original holds their ids.
    auto loadAgain = [&]() {
        testing::internal::CaptureStdout();
        const auto loaded = manager->LoadBoard("Mover.board");
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(loaded);
        EXPECT_EQ(loaded ? manager->Links(loaded->boardId).size() : 0u, manager->Links(original->boardId).size());
        EXPECT_TRUE(IdManager::Instance().GetNodeRemap().empty());
        return printed;
    };
    {
        TestSupport::FileSizeLimit fullDisk(4096);
        ASSERT_TRUE(fullDisk.Active());
        const std::string printed = loadAgain();
        EXPECT_NE(printed.find("Could not rewrite the node layout Resources/Imnodes/imnodes-savefileMover.txt"),
                  std::string::npos)
            << printed;
        EXPECT_NE(printed.find("File too large"), std::string::npos) << printed;
    }
    EXPECT_EQ(ReadText(layout), text);
    EXPECT_FALSE(fs::exists(layout.string() + ".tmp"));

    ASSERT_TRUE(TestSupport::MakeFifo(layout));
    EXPECT_NE(loadAgain().find("The node layout Resources/Imnodes/imnodes-savefileMover.txt is not rewritten: not a "
                               "regular file."),
              std::string::npos);
    EXPECT_TRUE(fs::is_fifo(layout));

    // A link to /dev/zero leads outside the game folder: it is neither read nor replaced.
    ASSERT_TRUE(TestSupport::MakeZeroLink(layout));
    EXPECT_NE(loadAgain().find("is not rewritten: it leads outside the game folder."), std::string::npos);
    EXPECT_TRUE(fs::is_symlink(layout));

    // With room to write, the rewrite goes through.
    fs::remove(layout);
    WriteText(layout, text);
    EXPECT_EQ(loadAgain(), "");
    EXPECT_NE(ReadText(layout), text);
}

// With the layout folder a link out of the game folder, neither saving a board nor a load that
// renumbers its nodes reads or writes the layout there: the files outside stay byte for byte.
TEST_F(BoardFileTest, ALayoutFolderLeadingOutsideIsNeitherReadNorWritten) {
    const fs::path outside = dir.string() + "-outside";
    fs::create_directories(outside);
    const std::string stored = "[editor]\npanning=7,7\n\n[node.1]\norigin=3,3\n";
    WriteText(outside / "imnodes-savefileMover.txt", stored);
    fs::remove_all(dir / "Resources" / "Imnodes");
    fs::create_directory_symlink(outside, dir / "Resources" / "Imnodes");
    const auto original = BuildBoard("Mover");

    testing::internal::CaptureStdout();
    EXPECT_TRUE(manager->SaveBoard(original->boardId, "Mover.board"));
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_NE(printed.find("Could not save the node layout Resources/Imnodes/imnodes-savefileMover.txt: it leads "
                           "outside the game folder. The previous layout is unchanged."),
              std::string::npos)
        << printed;

    // The original holds the stored ids: the load renumbers every node.
    testing::internal::CaptureStdout();
    const auto loaded = manager->LoadBoard("Mover.board");
    printed = testing::internal::GetCapturedStdout();
    ASSERT_TRUE(loaded);
    EXPECT_EQ(manager->Links(loaded->boardId).size(), manager->Links(original->boardId).size());
    EXPECT_NE(printed.find("The node layout Resources/Imnodes/imnodes-savefileMover.txt is not rewritten: it leads "
                           "outside the game folder."),
              std::string::npos)
        << printed;

    EXPECT_EQ(ReadText(outside / "imnodes-savefileMover.txt"), stored);
    EXPECT_EQ(std::distance(fs::directory_iterator(outside), fs::directory_iterator()), 1);
    fs::remove_all(outside);
}

// Saving writes the layout through a temporary that replaces it only when whole: on a full disk
// the old layout stays (the board file, small enough, is saved), and a FIFO in its place is
// replaced instead of waited on.
TEST_F(BoardFileTest, SavingALayoutReplacesItOnlyWhenWhole) {
    const auto board = manager->CreateBoard("Tiny", false);
    const fs::path layout = dir / "Resources" / "Imnodes" / "imnodes-savefileTiny.txt";
    WriteText(layout, "[editor]\npanning=1,1\n");
    const std::string large = "[editor]\npanning=0,0\n" + std::string(16384, '\n');
    Blackboard::layoutSource = [&](const Blackboard&) { return large; };
    std::string printed;
    {
        TestSupport::FileSizeLimit fullDisk(4096);
        ASSERT_TRUE(fullDisk.Active());
        testing::internal::CaptureStdout();
        EXPECT_TRUE(manager->SaveBoard(board->boardId, "Tiny.board"));
        printed = testing::internal::GetCapturedStdout();
    }
    EXPECT_NE(printed.find("Could not save the node layout Resources/Imnodes/imnodes-savefileTiny.txt"),
              std::string::npos)
        << printed;
    EXPECT_EQ(ReadText(layout), "[editor]\npanning=1,1\n");
    EXPECT_FALSE(fs::exists(layout.string() + ".tmp"));

    ASSERT_TRUE(TestSupport::MakeFifo(layout));
    testing::internal::CaptureStdout();
    EXPECT_TRUE(manager->SaveBoard(board->boardId, "Tiny.board"));
    testing::internal::GetCapturedStdout();
    EXPECT_TRUE(fs::is_regular_file(layout));
    EXPECT_EQ(ReadText(layout), large);
}
