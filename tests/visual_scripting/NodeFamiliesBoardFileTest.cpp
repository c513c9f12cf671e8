// A board using a node of each function-node family (basic value, vector, matrix, entity,
// component, input and window, game) saves and loads back computing the same outputs: the kinds
// are re-created by name with their pin types (Long pins included) and their links to the
// variables hold.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "ecs/World.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/EventNodes.h"

using namespace BK;
using BK::Manager::BlackboardManager;
namespace fs = std::filesystem;

namespace {

// Runs one board twice, first as built and then as read back from its file, and compares what its
// nodes computed. BuildBoard strings seven function nodes on a single flow from one event node,
// RunOnce fires that event and collects the outputs by node name, and the test saves and loads
// between the two runs. The fixture changes process-wide state: the working directory, the
// serializer's world, the id tables and the installed manager. SetUp therefore has to finish
// before a board is built, and TearDown puts back the directory, clears the world and resets the
// ids.
class NodeFamiliesBoardFile : public ::testing::Test {
protected:
    void SetUp() override {
        previous = fs::current_path();
        // The process id keeps test processes running at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("brask-node-families-" + std::to_string(getpid()));
        fs::create_directories(dir / "Resources" / "Imnodes");
        // Relative names such as "Maths.board" now resolve inside the temporary directory;
        // previous has to be read before this.
        fs::current_path(dir);
        Serializer::Instance().SetWorld(&world);
        IdManager::Instance().Reset();
        manager = std::make_unique<BlackboardManager>(&world);
        BlackboardManager::Install(manager.get());
        // Nodes are created by kind name later on, so the catalogue and the event nodes are
        // registered before BuildBoard or LoadBoard needs them.
        manager->CreateDefaultBoard();
        manager->RegisterFunctionNodes();
        VisualScripting::RegisterEventNodes(*manager);
        live = world.CreateEntity();
    }
    void TearDown() override {
        // The manager holds a pointer to world, so it goes first, while the world still exists.
        manager.reset();
        IdManager::Instance().Reset();
        Serializer::Instance().SetWorld(nullptr);
        // Leaves the temporary directory before deleting it, so the process is not left in a
        // directory that no longer exists.
        fs::current_path(previous);
        fs::remove_all(dir);
    }

    // "OnUpdate" -> "Addition Long" -> "Cross Product" -> "Multiply Matrix2x2" -> "Is EntityID
    // Valid" -> "Concantenate String" -> "Get WindowWidth" -> "Roll Movement", fed by variables.
    std::shared_ptr<Blackboard> BuildBoard() {
        auto board = manager->CreateBoard("Maths", false);
        const uint16_t id = board->boardId;
        // The cast makes this a Long variable to match the node's pins. INT32_MAX + 2 is chosen to
        // pass the 32-bit limit.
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
        // The event node's flow output is flowPins[0].id itself, while a function node has its
        // flow input there and its output at id + 1.
        EXPECT_TRUE(manager->CreateLink(id, onUpdate->flowPins[0].id, add->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, add->flowPins[0].id + 1, cross->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, cross->flowPins[0].id + 1, product->flowPins[0].id));
        EXPECT_TRUE(manager->CreateLink(id, count->outputs[0].id, add->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, step->outputs[0].id, add->inputs[1].id));
        EXPECT_TRUE(manager->CreateLink(id, axis->outputs[0].id, cross->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, other->outputs[0].id, cross->inputs[1].id));
        EXPECT_TRUE(manager->CreateLink(id, left->outputs[0].id, product->inputs[0].id));
        EXPECT_TRUE(manager->CreateLink(id, right->outputs[0].id, product->inputs[1].id));

        // The id of the entity made in SetUp travels as an Int variable; because that entity is
        // alive, the validity node has to answer true.
        auto who = manager->AddVariable(id, "Who", static_cast<int>(live));
        auto first = manager->AddVariable(id, "First", std::string("brask"));
        auto second = manager->AddVariable(id, "Second", std::string("engine"));
        auto rate = manager->AddVariable(id, "Rate", 1.5f);
        auto scale = manager->AddVariable(id, "Scale", -4.0f);
        auto valid = manager->CreateFunctionNode(id, "Is EntityID Valid");
        auto joined = manager->CreateFunctionNode(id, "Concantenate String");
        auto width = manager->CreateFunctionNode(id, "Get WindowWidth");
        auto roll = manager->CreateFunctionNode(id, "Roll Movement");
        // EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in
        // a function that returns a board.
        EXPECT_TRUE(valid && joined && width && roll);
        // Continues the chain from the matrix product, so one firing of the event reaches all
        // seven nodes.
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

    // Each default differs from the value the test expects, so a node that is not found cannot
    // pass unnoticed. Width starts at -1 because 0 is its expected result.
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
        // The count checked above makes begin() the "OnUpdate" node; running it sends the flow
        // down the whole chain.
        board->eventNodes.begin()->second->Run();
        Outputs outputs;
        // Matching by name works whatever ids the loaded nodes have and in whatever order the map
        // yields them. It relies on each kind being placed once.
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

    fs::path previous;
    fs::path dir;
    // Declared before manager, so it is also destroyed after it.
    BKCS::World world;
    std::unique_ptr<BlackboardManager> manager;
    Entity live = NoEntity;
};

TEST_F(NodeFamiliesBoardFile, SavedBoardLoadsBackWithTheSameOutputs) {
    auto original = BuildBoard();
    // The board gets its instance before its event is fired; the loaded board gets one of its own
    // below.
    manager->CreateBlackboardData(original, 1);
    const Outputs before = RunOnce(original);
    // 2147483647 + 2 = 2147483649, which wraps at 32 bits to -2147483647, although the pins are
    // Long.
    EXPECT_EQ(before.sum, static_cast<long>(INT32_MIN) + 1);  // wrapped
    // (1, 0, 0) x (0, 2, 0) = (0, 0, 2); swapped inputs would give -2.
    EXPECT_EQ(before.cross, Math::Vec3(0, 0, 2));
    EXPECT_EQ(before.product, Math::Mat2(Math::Vec2(23, 34), Math::Vec2(31, 46)));
    EXPECT_TRUE(before.valid);
    EXPECT_EQ(before.joined, "braskengine");
    EXPECT_EQ(before.width, 0.0f);  // no engine window in this test
    // Rate times Scale: 1.5 * -4 = -6.
    EXPECT_EQ(before.roll, -6.0f);

    // Keeps whatever saving prints out of the test log; the captured text is dropped.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(manager->SaveBoard(original->boardId, "Maths.board"));
    testing::internal::GetCapturedStdout();
    auto loaded = manager->LoadBoard("Maths.board");
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->functionNodes.size(), 7u);
    // BuildBoard makes 18 links, 7 for flow and 11 for data. The original board is still held by
    // the manager, so both counts can be read side by side.
    EXPECT_EQ(manager->Links(loaded->boardId).size(), manager->Links(original->boardId).size());
    manager->CreateBlackboardData(loaded, 2);
    const Outputs after = RunOnce(loaded);
    // Exact equality is right even for the floats, since both runs do the same arithmetic on the
    // same stored values.
    EXPECT_EQ(after.sum, before.sum);
    EXPECT_EQ(after.cross, before.cross);
    EXPECT_EQ(after.product, before.product);
    EXPECT_EQ(after.valid, before.valid);
    EXPECT_EQ(after.joined, before.joined);
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.roll, before.roll);
}

}  // namespace
