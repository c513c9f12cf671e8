// A board over a real world for function-node tests: every component registered, the board
// manager with the whole catalogue, the board hooks, and one board with an instance of its own.
// A test places a node, feeds each input from a board variable holding a value, runs the node
// through the board (as a flow reaching it would) and reads its outputs.
//   auto node = Place("Addition Int");
//   Feed(node, 0, 2); Feed(node, 1, 3);
//   RunNode(node);
//   EXPECT_EQ(Output<int>(node, 0), 5);
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "components/BlackboardComponent.h"
#include "components/ComponentReflection.h"
#include "components/Components.h"
#include "components/ObjectComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/Events.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/EventNodes.h"
#include "visual_scripting/VisualScriptingModule.h"

namespace NodeTest {

class NodeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        BK::IdManager::Instance().Reset();
        BK::Component::RegisterAllComponents(world);
        manager = std::make_unique<BK::Manager::BlackboardManager>(&world);
        BK::Manager::BlackboardManager::Install(manager.get());
        manager->CreateDefaultBoard();
        manager->RegisterFunctionNodes();
        BK::VisualScripting::RegisterEventNodes(*manager);
        BK::VisualScripting::InstallBoardHooks();
        board = manager->CreateBoard("Nodes", false);
        instance = manager->CreateBlackboardData(board, 0);
    }

    void TearDown() override {
        world.DestroyAllEntities();
        BK::VisualScripting::ClearBoardHooks();
        instance.reset();
        board.reset();
        manager.reset();
        BK::IdManager::Instance().Reset();
    }

    // A node of the kind on the board; fails the test when the catalogue has no such kind.
    std::shared_ptr<BK::FunctionNode> Place(const std::string& name) {
        auto node = manager->CreateFunctionNode(board->boardId, name);
        EXPECT_TRUE(node) << "no function node \"" << name << "\"";
        return node;
    }

    // Input `index` of the node reads a new board variable holding the value.
    template <class T>
    void Feed(const std::shared_ptr<BK::FunctionNode>& node, std::size_t index, const T& value) {
        auto variable = manager->AddVariable(board->boardId, "in" + std::to_string(++variables), value);
        ASSERT_TRUE(variable);
        ASSERT_LT(index, node->inputs.size());
        ASSERT_TRUE(manager->CreateLink(board->boardId, variable->outputs[0].id, node->inputs[index].id))
            << "input " << index << " does not take this type";
    }

    // Runs the node once, as a flow reaching it would, for the board's instance.
    void RunNode(const std::shared_ptr<BK::FunctionNode>& node) {
        manager->RunOverInstances(board->boardId, node.get(), false);
    }

    template <class T>
    T Output(const std::shared_ptr<BK::FunctionNode>& node, std::size_t index) {
        EXPECT_LT(index, node->outputs.size());
        return node->outputs.at(index).value->Get<T>();
    }

    BKCS::World world;
    std::unique_ptr<BK::Manager::BlackboardManager> manager;
    std::shared_ptr<BK::Blackboard> board;
    std::shared_ptr<BK::BlackBoardNS::BlackBoardData> instance;
    int variables = 0;
};

}  // namespace NodeTest
