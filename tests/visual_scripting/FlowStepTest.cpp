// Flows run node after node: the depth limit along a straight chain, and arguments a function
// node keeps from its last run never outliving a change of what its inputs read (another
// instance, a new or deleted link, an unlinked source, an instance made where a removed one was,
// a method called with other arguments).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ManagerFixture.h"
#include "visual_scripting/BlackboardManager.h"

using namespace BK;
using BK::Manager::BlackboardManager;

namespace {

class FlowStepTest : public BoardTests::ManagerFixture {
protected:
    void SetUp() override {
        ManagerFixture::SetUp();
        board = manager->CreateBoard("Flow", false);
        id = board->boardId;
    }

    // `count` "Addition Float" nodes in one flow, each adding `step` to the sum before it.
    std::vector<std::shared_ptr<FunctionNode>> Chain(int count, const VariableNode& start, const VariableNode& step) {
        std::vector<std::shared_ptr<FunctionNode>> chain;
        for (int i = 0; i < count; ++i) {
            auto node = manager->CreateFunctionNode(id, "Addition Float");
            const int32_t source = chain.empty() ? start.outputs[0].id : chain.back()->outputs[0].id;
            EXPECT_TRUE(manager->CreateLink(id, source, node->inputs[0].id));
            EXPECT_TRUE(manager->CreateLink(id, step.outputs[0].id, node->inputs[1].id));
            if (!chain.empty()) {
                EXPECT_TRUE(manager->CreateLink(id, FlowOut(*chain.back()), FlowIn(*node)));
            }
            chain.push_back(node);
        }
        return chain;
    }
    static float Result(const FunctionNode& node) { return node.outputs[0].value->Get<float>(); }

    std::shared_ptr<Blackboard> board;
    uint16_t id = 0;
};

}  // namespace

TEST_F(FlowStepTest, AStraightChainStopsAtTheDepthLimit) {
    auto start = manager->AddVariable(id, "Start", 0.0f);
    auto step = manager->AddVariable(id, "Step", 1.0f);
    const auto chain = Chain(MaxRunDepth + 10, *start, *step);
    manager->CreateBlackboardData(board, 1);
    testing::internal::CaptureStdout();
    manager->RunOverInstances(id, chain.front().get(), false);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("more than 256 nodes deep"), std::string::npos);
    EXPECT_EQ(Result(*chain[MaxRunDepth - 1]), static_cast<float>(MaxRunDepth));
    EXPECT_EQ(Result(*chain[MaxRunDepth]), 0.0f) << "the node past the limit never ran";
    EXPECT_EQ(BBNode::RunDepth(), 0);

    // A chain of exactly the limit runs to its end.
    const auto shorter = Chain(MaxRunDepth, *start, *step);
    manager->RunOverInstances(id, shorter.front().get(), false);
    EXPECT_EQ(Result(*shorter.back()), static_cast<float>(MaxRunDepth));
}

TEST_F(FlowStepTest, KeptArgumentsFollowInstancesLinksAndNewInstances) {
    auto start = manager->AddVariable(id, "Start", 1.0f);
    auto step = manager->AddVariable(id, "Step", 0.5f);
    auto other = manager->AddVariable(id, "Other", 100.0f);
    const auto chain = Chain(3, *start, *step);
    const auto a = manager->CreateBlackboardData(board, 1);
    const auto b = manager->CreateBlackboardData(board, 2);
    a->FindVariable("Step")->value->Set(1.0f);
    b->FindVariable("Step")->value->Set(2.0f);
    const auto runOnly = [&](const std::shared_ptr<BlackBoardNS::BlackBoardData>& instance) {
        a->active = instance == a;
        b->active = instance == b;
        manager->RunOverInstances(id, chain.front().get(), false);
        return Result(*chain.back());
    };
    for (int round = 0; round < 2; ++round) {
        EXPECT_EQ(runOnly(a), 4.0f) << round;
        EXPECT_EQ(runOnly(b), 7.0f) << round;
    }
    // A value changed between runs is read again; so is a source linked anew.
    a->FindVariable("Step")->value->Set(3.0f);
    EXPECT_EQ(runOnly(a), 10.0f);
    ASSERT_TRUE(manager->CreateLink(id, other->outputs[0].id, chain[2]->inputs[1].id));
    EXPECT_EQ(runOnly(a), 107.0f);

    // An instance made where a removed one was reads its own cells.
    ASSERT_TRUE(manager->RemoveBlackboardData(id, b->dataId));
    const auto c = manager->CreateBlackboardData(board, 3);
    c->FindVariable("Step")->value->Set(4.0f);
    c->FindVariable("Other")->value->Set(1000.0f);
    a->active = false;
    manager->RunOverInstances(id, chain.front().get(), false);
    EXPECT_EQ(Result(*chain.back()), 1009.0f);
}

TEST_F(FlowStepTest, KeptArgumentsEndWithTheirLinks) {
    auto start = manager->AddVariable(id, "Start", 1.0f);
    auto step = manager->AddVariable(id, "Step", 0.5f);
    manager->CreateBlackboardData(board, 1);
    // Each cuts what input 1 or input 0 of the second node reads; the pins stay alive.
    const std::vector<std::pair<const char*, void (*)(BlackboardManager&, uint16_t, FunctionNode&, FunctionNode&)>>
        cuts = {{"its link deleted",
                 [](BlackboardManager& boards, uint16_t board, FunctionNode&, FunctionNode& second) {
                     auto& list = boards.Links(board);
                     for (std::size_t i = 0; i < list.size(); ++i) {
                         if (list[i].end == second.inputs[1].id) {
                             boards.DeleteLink(board, i);
                             list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
                             return;
                         }
                     }
                     ADD_FAILURE() << "no link into the second node's input 1";
                 }},
                {"its source node unlinked", [](BlackboardManager& boards, uint16_t board, FunctionNode& first,
                                                FunctionNode&) { boards.UnlinkNode(board, first); }}};
    for (const auto& [what, cut] : cuts) {
        const auto chain = Chain(3, *start, *step);
        manager->RunOverInstances(id, chain.front().get(), false);
        ASSERT_EQ(Result(*chain.back()), 2.5f) << what;
        cut(*manager, id, *chain[0], *chain[1]);
        chain[1]->outputs[0].value->Set(-1.0f);
        manager->RunOverInstances(id, chain[1].get(), false);
        EXPECT_EQ(Result(*chain[1]), -1.0f) << what << ": the node ran on a kept argument";
    }
}

TEST_F(FlowStepTest, AMethodNodeReadsTheArgumentsOfEachCall) {
    auto first = manager->AddVariable(id, "First", 2.0f);
    auto second = manager->AddVariable(id, "Second", 5.0f);
    auto one = manager->AddVariable(id, "One", 1.0f);
    const auto method = manager->CreateMethod("AddOne");
    manager->AddMethodInput<float>(*method, "value");
    const auto callFirst = manager->CreateTriggerNode(id, "AddOne");
    const auto callSecond = manager->CreateTriggerNode(id, "AddOne");
    const auto entry = manager->CreateMethodNode(id, "AddOne");
    const auto add = manager->CreateFunctionNode(id, "Addition Float");
    ASSERT_TRUE(manager->CreateLink(id, first->outputs[0].id, callFirst->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, second->outputs[0].id, callSecond->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, entry->outputs[0].id, add->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, one->outputs[0].id, add->inputs[1].id));
    ASSERT_TRUE(manager->CreateLink(id, entry->flowPins[0].id, add->flowPins[0].id));
    const auto instance = manager->CreateBlackboardData(board, 1);

    // The method's input pin stays the same; the cell it lends changes with the caller.
    const float expected[] = {3.0f, 6.0f, 3.0f, 3.0f, 6.0f};
    const TriggerNode* callers[] = {callFirst.get(), callSecond.get(), callFirst.get(), callFirst.get(),
                                    callSecond.get()};
    for (std::size_t call = 0; call < std::size(expected); ++call) {
        manager->RunOverInstances(id, const_cast<TriggerNode*>(callers[call]), false);
        EXPECT_EQ(Result(*add), expected[call]) << call;
    }
    // A value changed in the lent cell is read by the next call.
    instance->FindVariable("Second")->value->Set(10.0f);
    manager->RunOverInstances(id, callSecond.get(), false);
    EXPECT_EQ(Result(*add), 11.0f);
}
