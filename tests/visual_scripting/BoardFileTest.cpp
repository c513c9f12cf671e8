// Board files and node-layout files: save, load back with renumbered ids and intact links, the
// layout rewrite, files that are refused, and board files pinned byte for byte by the golden
// files in tests/visual_scripting/data/.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
            for (const auto& [id, node] : board.functionNodes)
                text += "\n[node." + std::to_string(id) + "]\norigin=1,2\n";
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
        EXPECT_EQ(board->eventNodes.size(), 1u);
        board->eventNodes.begin()->second->Run();
        return manager->Instances(board->boardId)->at(1)->FindVariable("Score")->value->Get<float>();
    }

    static std::string Golden(const std::string& name) {
        return ReadText(fs::path(BRASK_SOURCE_DIR) / "tests" / "visual_scripting" / "data" / name);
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
        EXPECT_EQ(board->eventNodes.size(), 1u);
        board->eventNodes.begin()->second->Run();
        Outputs outputs;
        for (const auto& [id, node] : board->functionNodes) {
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
    EXPECT_EQ(loaded->functionNodes.size(), 3u);
    for (const auto& [id, node] : loaded->functionNodes) {
        EXPECT_FALSE(original->functionNodes.contains(id)) << node->name;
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
    for (const auto& [id, node] : loaded->functionNodes)
        EXPECT_NE(text.find("[node." + std::to_string(id) + "]"), std::string::npos) << text;
    EXPECT_TRUE(IdManager::Instance().GetNodeRemap().empty());
}

TEST_F(BoardFileTest, FreeIdsAreKeptAndTheLayoutIsLeftAlone) {
    auto original = BuildBoard("Keep");
    ASSERT_TRUE(manager->SaveBoard(original->boardId, "Keep.board"));
    std::map<int32_t, std::string> stored;
    for (const auto& [id, node] : original->functionNodes)
        stored[id] = node->name;
    const fs::path layout = dir / "Resources" / "Imnodes" / "imnodes-savefileKeep.txt";
    const std::string before = ReadText(layout);

    // A fresh process: nothing holds the ids.
    manager->ResetBoards();
    auto loaded = manager->LoadBoard("Keep.board");
    ASSERT_TRUE(loaded);
    for (const auto& [id, name] : stored) {
        ASSERT_TRUE(loaded->functionNodes.contains(id));
        EXPECT_EQ(loaded->functionNodes.at(id)->name, name);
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
    const auto board = manager->LoadBoard("Hostile.board");
    ASSERT_TRUE(board);
    EXPECT_LT(IdManager::Instance().PinTable().size(), 1000u);  // far ids never grew the table
    bool shortVector = false;
    for (const auto& [id, node] : board->variableNodes) {
        EXPECT_NE(node->name, "Far");
        if (node->name == "Short")
            shortVector = node->value->Get<Math::Vec3>() == Math::Vec3(0);  // wrong byte count refused
        if (node->name == "Wrong") {
            EXPECT_EQ(node->value->Get<float>(), 0.0f);
        }
    }
    EXPECT_TRUE(shortVector);
    EXPECT_EQ(board->functionNodes.size(), 1u);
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
    ASSERT_EQ(loaded->triggerNodes.size(), 1u);
    ASSERT_EQ(loaded->methodNodes.size(), 1u);
    EXPECT_EQ(manager->Links(loaded->boardId).size(), 4u);

    const auto data = manager->CreateBlackboardData(loaded, 3);
    manager->RunOverInstances(loaded->boardId, loaded->triggerNodes.begin()->second.get(), false);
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
    ASSERT_EQ(loaded->functionNodes.size(), 7u);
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
// the golden ones (the second lists the nodes in the order the load placed them).
TEST_F(BoardFileTest, EveryRecordKindIsTheGoldenFile) {
    const std::string path = "Resources/Boards/Every.board";
    auto board = BuildEveryRecordKind(*manager);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager->SaveBoard(board->boardId, path));
    testing::internal::GetCapturedStdout();
    const std::string golden = Golden("Every.board");
    ASSERT_FALSE(golden.empty());
    EXPECT_EQ(ReadText(path), golden);

    Restart();
    testing::internal::CaptureStdout();
    auto loaded = manager->LoadBoard(path);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(loaded);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager->SaveBoard(loaded->boardId, path));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadText(path), Golden("Every.loaded.board"));
}

// A file with missing members, members of the wrong kind, unknown node kinds and value types,
// pin lists with gaps and links to nothing loads what it can; saving the board shows what was
// made of each entry.
TEST_F(BoardFileTest, ToleratedFileLoadsAsTheGoldenFileShows) {
    fs::copy_file(fs::path(BRASK_SOURCE_DIR) / "tests" / "visual_scripting" / "data" / "Tolerated.board",
                  "Tolerated.board");
    testing::internal::CaptureStdout();
    auto loaded = manager->LoadBoard("Tolerated.board");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_TRUE(loaded);
    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager->SaveBoard(loaded->boardId, "Tolerated.board"));
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(ReadText("Tolerated.board"), Golden("Tolerated.saved.board"));
}
