// A board manager without a world, for the tests of boards and their runs: the default board
// and the function-node catalogue, with the id tables reset around each test.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <memory>

#include "visual_scripting/BlackboardManager.h"

namespace BoardTests {

class ManagerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        BK::IdManager::Instance().Reset();
        manager = std::make_unique<BK::Manager::BlackboardManager>(nullptr);
        BK::Manager::BlackboardManager::Install(manager.get());
        manager->CreateDefaultBoard();
        manager->RegisterFunctionNodes();
    }
    void TearDown() override {
        manager.reset();
        BK::IdManager& ids = BK::IdManager::Instance();
        ids.Reset();
        ids.ClearPinRemap();
        ids.ClearNodeRemap();
    }

    // The attribute id of flow output k of a function node, and of its flow input.
    static int32_t FlowOut(const BK::BBNode& node, std::size_t k = 0) { return node.flowPins[k].id + 1; }
    static int32_t FlowIn(const BK::BBNode& node) { return node.flowPins[0].id; }

    std::unique_ptr<BK::Manager::BlackboardManager> manager;
};

}  // namespace BoardTests
