// Variable nodes, boards and instances, links, function nodes and runs over instances.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <stdexcept>
#include <string>
#include <tuple>

#include "ManagerFixture.h"
#include "ecs/World.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"

using namespace BK;
using BK::Manager::BlackboardManager;

namespace {

class BoardTest : public BoardTests::ManagerFixture {};

float ThrowingBody(float* value) {
    if (*value < 0)
        throw std::runtime_error("negative");
    return *value;
}

}  // namespace

TEST(VariableNode, EveryValueTypeHasOneOutputSharingTheCell) {
    auto check = [](auto value) {
        VariableNode node(value, "V");
        EXPECT_EQ(node.name, "V");
        EXPECT_EQ(node.id, -1);
        EXPECT_TRUE(node.flowPins.empty());
        EXPECT_TRUE(node.inputs.empty());
        ASSERT_EQ(node.outputs.size(), 1u);
        EXPECT_EQ(node.outputs[0].value, node.value);
        EXPECT_TRUE(node.outputs[0].ownsValue);
        EXPECT_EQ(node.value->typeId, CellType<decltype(value)>::id);
    };
    check(true);
    check('c');
    check(short{2});
    check(3);
    check(4L);
    check(static_cast<unsigned char>(5));
    check(static_cast<unsigned short>(6));
    check(7u);
    check(8ul);
    check(9ll);
    check(10ull);
    check(1.5f);
    check(2.5);
    check(3.5L);
    check(std::string("text"));
    check(Math::Vec2(1));
    check(Math::Vec3(1, 2, 3));
    check(Math::Vec4(1));
    check(Math::Mat2(1));
    check(Math::Mat3(1));
    check(Math::Mat4(1));
    check(Math::Quat(1, 0, 0, 0));

    VariableNode pos(Math::Vec3(1, 2, 3), "Pos");
    EXPECT_EQ(pos.value->size, 12);
    pos.outputs[0].value->Set(Math::Vec3(4, 5, 6));
    EXPECT_EQ(pos.value->Get<Math::Vec3>(), Math::Vec3(4, 5, 6));
}

TEST(VariableNode, SharedCellStaysWithItsOwnerAndCopyIsPrivate) {
    auto owner = std::make_unique<VariableNode>(5, "A");
    {
        VariableNode shared(owner->value, "A", false);
        EXPECT_EQ(shared.value, owner->value);
        EXPECT_FALSE(shared.outputs[0].ownsValue);
        EXPECT_EQ(shared.flowPins.size(), 1u);
    }
    EXPECT_EQ(owner->value->Get<int>(), 5);  // still alive
    VariableNode copy(owner->value, "A", true);
    copy.value->Set(9);
    EXPECT_EQ(owner->value->Get<int>(), 5);
}

TEST(VariableNode, DestructionReturnsAssignedIdsOnly) {
    IdManager& ids = IdManager::Instance();
    ids.Reset();
    { VariableNode unassigned(1, "U"); }
    EXPECT_TRUE(ids.PinTable().empty());
    {
        VariableNode node(1, "N");
        node.id = ids.AllocateNodeId();
        node.outputs[0].id = ids.AllocatePinId(node.id);
    }
    EXPECT_FALSE(ids.GetPinIdState(1).used);
    EXPECT_EQ(ids.AllocateNodeId(), 2);  // the freed node id comes back
    ids.Reset();
}

TEST_F(BoardTest, DefaultBoardAndNewBoardsHaveTheirPrototypeInstances) {
    const auto defaultBoard = manager->GetBoard(0);
    ASSERT_TRUE(defaultBoard);
    EXPECT_EQ(defaultBoard->name, "DefaultBB");
    const auto* instances = manager->Instances(0);
    ASSERT_TRUE(instances);
    ASSERT_EQ(instances->size(), 1u);
    VariableNode* entityId = instances->front()->FindVariable("EntityID");
    ASSERT_TRUE(entityId);
    EXPECT_EQ(entityId->value->Get<int>(), -1);
    EXPECT_FALSE(entityId->active);
    EXPECT_EQ(manager->currentBoardId, 0);

    const auto a = manager->CreateBoard("A", false);
    const auto b = manager->CreateBoard("B", false);
    EXPECT_EQ(a->boardId, 1);
    EXPECT_EQ(b->boardId, 2);
    EXPECT_EQ(manager->Instances(1)->front()->dataId, 0);

    const auto five = manager->CreateBlackboardData(a, 5);
    const auto eight = manager->CreateBlackboardData(a, 8);
    EXPECT_EQ(five->dataId, 1);
    EXPECT_EQ(eight->dataId, 2);
    EXPECT_EQ(five->FindVariable("EntityID")->value->Get<int>(), 5);
    EXPECT_EQ(eight->FindVariable("EntityID")->value->Get<int>(), 8);
    EXPECT_EQ(a->currentData.lock(), eight);

    // A lookup never creates a board.
    const std::size_t count = manager->Boards().size();
    EXPECT_FALSE(manager->GetBoard(77));
    EXPECT_FALSE(manager->IsBoardRunnable(77));
    EXPECT_EQ(manager->Boards().size(), count);
}

TEST_F(BoardTest, BoardCounterNeverWrapsOntoTheDefaultBoard) {
    manager->boardCounter = UINT16_MAX;
    EXPECT_FALSE(manager->CreateBoard("Overflow", false));
    EXPECT_EQ(manager->GetBoard(0)->name, "DefaultBB");
}

TEST_F(BoardTest, InstanceCopiesHaveTheirOwnValues) {
    const auto board = manager->CreateBoard("Copies", false);
    manager->AddVariable<std::string>(board->boardId, "Text", "one");
    const auto first = manager->CreateBlackboardData(board, 3);
    const auto second = manager->CloneBlackboardData(first, 4);
    ASSERT_TRUE(second);
    EXPECT_EQ(second->dataId, 2);
    first->FindVariable("Text")->value->Set<std::string>("changed");
    EXPECT_EQ(second->FindVariable("Text")->value->Get<std::string>(), "one");
    EXPECT_NE(first->FindVariable("Text")->id, second->FindVariable("Text")->id);
    EXPECT_EQ(second->FindVariable("EntityID")->value->Get<int>(), 3);  // stamped by the system later

    EXPECT_TRUE(manager->RemoveBlackboardData(board->boardId, first->dataId));
    EXPECT_FALSE(manager->RemoveBlackboardData(board->boardId, first->dataId));
}

TEST_F(BoardTest, FunctionPrototypesHaveNoIdsAndBranchHasTwoFlowPins) {
    const auto& prototypes = manager->FunctionPrototypes();
    for (const auto& [name, prototype] : prototypes) {
        EXPECT_EQ(prototype->name, name);
        EXPECT_EQ(prototype->id, -1);
        EXPECT_EQ(prototype->flowPins.size(), name == "Branch" ? 2u : 1u) << name;
        for (const InputPin& pin : prototype->inputs)
            EXPECT_EQ(pin.id, -1);
    }
    // A second registration keeps the first.
    manager->RegisterFunctionNode("Branch", &ThrowingBody, 0, 0);
    EXPECT_EQ(prototypes.at("Branch")->flowPins.size(), 2u);
    EXPECT_FALSE(manager->CreateFunctionNode(0, "branch"));

    const auto branch = manager->CreateFunctionNode(0, "Branch");
    ASSERT_TRUE(branch);
    const int32_t first = branch->flowPins[0].id;
    EXPECT_EQ(branch->flowPins[1].id, first + 1);
    EXPECT_TRUE(IdManager::Instance().GetPinIdState(first + 2).used);  // reserved flow output
    EXPECT_EQ(branch->inputs[0].kind, static_cast<uint32_t>(KindBool));
    EXPECT_EQ(branch->outputs[0].value->kind, KindFlowReturn);
}

// A board with two entity instances: each run reads its own variables, "Branch" picks a path.
TEST_F(BoardTest, BoardRunsOncePerInstanceWithItsOwnVariables) {
    const auto board = manager->CreateBoard("Runs", false);
    const uint16_t id = board->boardId;
    auto flag = manager->AddVariable(id, "Flag", false);
    auto counter = manager->AddVariable(id, "Counter", 0);
    auto hits = manager->AddVariable(id, "Hits", 0);
    ASSERT_TRUE(flag && counter && hits);

    const auto branch = manager->CreateFunctionNode(id, "Branch");
    const auto onTrue = manager->CreateFunctionNode(id, "Increment Int");
    const auto onFalse = manager->CreateFunctionNode(id, "Increment Int");
    ASSERT_TRUE(manager->CreateLink(id, flag->outputs[0].id, branch->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, hits->outputs[0].id, onTrue->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, onFalse->inputs[0].id, counter->outputs[0].id));  // drawn in reverse
    ASSERT_TRUE(manager->CreateLink(id, FlowOut(*branch, 1), FlowIn(*onTrue)));
    ASSERT_TRUE(manager->CreateLink(id, FlowIn(*onFalse), FlowOut(*branch, 0)));
    EXPECT_EQ(manager->Links(id).back().start, FlowOut(*branch, 0));  // flow output recorded first
    EXPECT_TRUE(manager->IsBoardRunnable(id));

    const auto three = manager->CreateBlackboardData(board, 3);
    const auto seven = manager->CreateBlackboardData(board, 7);
    three->FindVariable("Flag")->value->Set(true);

    manager->RunOverInstances(id, branch.get(), false);
    EXPECT_EQ(three->FindVariable("Hits")->value->Get<int>(), 1);
    EXPECT_EQ(three->FindVariable("Counter")->value->Get<int>(), 0);
    EXPECT_EQ(seven->FindVariable("Hits")->value->Get<int>(), 0);
    EXPECT_EQ(seven->FindVariable("Counter")->value->Get<int>(), 1);
    // The prototype instance is untouched and current again.
    EXPECT_EQ(hits->value->Get<int>(), 0);
    EXPECT_EQ(counter->value->Get<int>(), 0);
    EXPECT_EQ(board->currentData.lock(), manager->Instances(id)->front());

    // An inactive instance is skipped.
    seven->active = false;
    manager->RunOverInstances(id, branch.get(), false);
    EXPECT_EQ(seven->FindVariable("Counter")->value->Get<int>(), 1);
    EXPECT_EQ(three->FindVariable("Hits")->value->Get<int>(), 2);
    manager->RunOverInstances(id, branch.get(), true);  // "OnPlay" runs it anyway
    EXPECT_EQ(seven->FindVariable("Counter")->value->Get<int>(), 2);
}

struct LinkCase {
    const char* name;
    bool linked;
};

TEST_F(BoardTest, LinkRulesAndRefusals) {
    const auto board = manager->CreateBoard("Links", false);
    const uint16_t id = board->boardId;
    auto intVar = manager->AddVariable(id, "I", 1);
    auto floatVar = manager->AddVariable(id, "F", 1.0f);
    auto vecVar = manager->AddVariable(id, "V", Math::Vec3(1));
    auto entityVar = manager->AddVariable(id, "E", 3ull);
    const auto addInt = manager->CreateFunctionNode(id, "Addition Int");
    const auto addFloat = manager->CreateFunctionNode(id, "Addition Float");
    const auto other = manager->CreateFunctionNode(id, "Addition Float");
    const auto& inInt = addInt->inputs;

    const struct {
        const char* name;
        int32_t start;
        int32_t end;
        bool linked;
    } cases[] = {
        {"int output to int input", intVar->outputs[0].id, inInt[0].id, true},
        {"the same drawn from the input", inInt[1].id, intVar->outputs[0].id, true},
        {"float output to int input", floatVar->outputs[0].id, inInt[0].id, false},
        {"vector to float input", vecVar->outputs[0].id, addFloat->inputs[0].id, false},
        {"entity id into an int input", entityVar->outputs[0].id, inInt[0].id, true},
        {"two inputs", addFloat->inputs[0].id, other->inputs[1].id, false},
        {"two outputs", addFloat->outputs[0].id, intVar->outputs[0].id, false},
        {"data pin to flow input", addInt->outputs[0].id, FlowIn(*addFloat), false},
        {"flow output to flow input", FlowOut(*addInt), FlowIn(*addFloat), true},
        {"second flow link from a linked output", FlowOut(*addInt), FlowIn(*other), false},
        {"pins of one node", addFloat->inputs[0].id, addFloat->outputs[0].id, false},
        {"unknown id", 9999, inInt[0].id, false},
        {"result to an input of the same type", addFloat->outputs[0].id, other->inputs[0].id, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager->CreateLink(id, c.start, c.end), c.linked) << c.name;
    EXPECT_EQ(addInt->flowPins[0].target, addFloat.get());

    // The entity id linked last replaced the first link into that input: one record each.
    EXPECT_EQ(inInt[0].linkedPin, &manager->Instances(id)->front()->FindVariable("E")->outputs[0]);
    int recordsOnInput = 0;
    for (const auto& link : manager->Links(id))
        recordsOnInput += link.start == inInt[0].id || link.end == inInt[0].id;
    EXPECT_EQ(recordsOnInput, 1);
    EXPECT_EQ(intVar->outputs[0].linkedPin, &inInt[1]);  // the replaced source no longer points at input 0

    // The run converts the entity id.
    entityVar->value->Set(40ull);
    addInt->flowPins[0].target = nullptr;
    manager->RunOverInstances(id, nullptr, false);
    addInt->Run();
    EXPECT_EQ(addInt->outputs[0].value->Get<int>(), 41);
}

TEST_F(BoardTest, LinksSurvivePinsAddedToTheirNodes) {
    const uint16_t id = manager->CreateBoard("Growth", false)->boardId;
    auto value = manager->AddVariable(id, "F", 2.0f);
    const auto add = manager->CreateFunctionNode(id, "Addition Float");
    ASSERT_TRUE(manager->CreateLink(id, value->outputs[0].id, add->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, value->outputs[0].id, add->inputs[1].id));
    const Pin* before = add->inputs[0].linkedPin;
    for (int i = 0; i < 100; ++i) {
        add->inputs.emplace_back();
        value->outputs.emplace_back(1.0f);
    }
    EXPECT_EQ(add->inputs[0].linkedPin, before);
    EXPECT_EQ(value->outputs[0].linkedPin, &add->inputs[1]);
    add->inputs.resize(2);
    add->flowPins[0].target = nullptr;
    add->Run();
    EXPECT_EQ(add->outputs[0].value->Get<float>(), 4.0f);
}

TEST_F(BoardTest, DeleteLinkUnlinksAndMakesTheBoardUnrunnable) {
    const uint16_t id = manager->CreateBoard("Delete", false)->boardId;
    auto value = manager->AddVariable(id, "B", true);
    const auto branch = manager->CreateFunctionNode(id, "Branch");
    const auto next = manager->CreateFunctionNode(id, "Increment Int");
    auto count = manager->AddVariable(id, "C", 0);
    ASSERT_TRUE(manager->CreateLink(id, value->outputs[0].id, branch->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, count->outputs[0].id, next->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, FlowOut(*branch, 1), FlowIn(*next)));
    EXPECT_TRUE(manager->IsBoardRunnable(id));

    manager->DeleteLink(id, 2);
    EXPECT_EQ(branch->flowPins[1].target, nullptr);
    manager->DeleteLink(id, 0);
    EXPECT_EQ(branch->inputs[0].linkedPin, nullptr);
    EXPECT_EQ(branch->inputs[0].linkedPinId, -1);
    EXPECT_FALSE(manager->IsBoardRunnable(id));
}

TEST_F(BoardTest, CyclesAndThrowingBodiesEndOnlyTheirInstanceRun) {
    const auto board = manager->CreateBoard("Cycle", false);
    const uint16_t id = board->boardId;
    auto count = manager->AddVariable(id, "C", 0);
    const auto a = manager->CreateFunctionNode(id, "Increment Int");
    const auto b = manager->CreateFunctionNode(id, "Increment Int");
    ASSERT_TRUE(manager->CreateLink(id, count->outputs[0].id, a->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, count->outputs[0].id, b->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, FlowOut(*a), FlowIn(*b)));
    ASSERT_TRUE(manager->CreateLink(id, FlowOut(*b), FlowIn(*a)));
    const auto first = manager->CreateBlackboardData(board, 1);
    const auto second = manager->CreateBlackboardData(board, 2);
    testing::internal::CaptureStdout();
    manager->RunOverInstances(id, a.get(), false);
    const std::string output = testing::internal::GetCapturedStdout();
    EXPECT_NE(output.find("256"), std::string::npos);
    EXPECT_EQ(first->FindVariable("C")->value->Get<int>(), MaxRunDepth);
    EXPECT_EQ(second->FindVariable("C")->value->Get<int>(), MaxRunDepth);

    manager->RegisterFunctionNode("Throwing", &ThrowingBody, 8, 8);
    auto input = manager->AddVariable(id, "F", -1.0f);
    const auto thrower = manager->CreateFunctionNode(id, "Throwing");
    ASSERT_TRUE(manager->CreateLink(id, input->outputs[0].id, thrower->inputs[0].id));
    second->FindVariable("F")->value->Set(2.0f);
    testing::internal::CaptureStdout();
    manager->RunOverInstances(id, thrower.get(), false);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Throwing"), std::string::npos);
    EXPECT_EQ(thrower->outputs[0].value->Get<float>(), 2.0f);  // the second instance still ran
}

TEST_F(BoardTest, ResetLeavesOnlyTheDefaultBoard) {
    manager->CreateBoard("A", false);
    manager->CreateBoard("B", false);
    manager->ResetBoards();
    ASSERT_EQ(manager->Boards().size(), 1u);
    EXPECT_EQ(manager->GetBoard(0)->name, "DefaultBB");
    EXPECT_EQ(manager->boardCounter, 0);
    EXPECT_FALSE(manager->FunctionPrototypes().empty());
    EXPECT_EQ(manager->CreateBoard("C", false)->boardId, 1);
}

// Inputs re-pointed to an entity's variables must not outlive the entity's instance.
TEST_F(BoardTest, RemovingTheCurrentInstanceLeavesNoInputPointingIntoIt) {
    const auto board = manager->CreateBoard("Removal", false);
    const uint16_t id = board->boardId;
    auto count = manager->AddVariable(id, "C", 0);
    const auto increment = manager->CreateFunctionNode(id, "Increment Int");
    ASSERT_TRUE(manager->CreateLink(id, count->outputs[0].id, increment->inputs[0].id));
    const auto kept = manager->CreateBlackboardData(board, 1);
    const auto removed = manager->CreateBlackboardData(board, 2);  // current now
    const uint16_t removedId = removed->dataId;
    ASSERT_EQ(board->currentData.lock(), removed);
    std::weak_ptr<BlackBoardNS::BlackBoardData> gone = removed;
    ASSERT_TRUE(manager->RemoveBlackboardData(id, removedId));
    ASSERT_TRUE(gone.expired() == false);  // the test still holds it
    EXPECT_NE(increment->inputs[0].linkedPin, &removed->FindVariable("C")->outputs[0]);
    EXPECT_EQ(increment->inputs[0].linkedPin, &count->outputs[0]);  // the first instance's
    manager->RunOverInstances(id, increment.get(), false);
    EXPECT_EQ(kept->FindVariable("C")->value->Get<int>(), 1);
}

TEST(FunctionObject, InvokeCloneAndUnboundModels) {
    using Model = FunctionObject::FunctionModel<std::tuple<float, float, Math::Vec3>>;
    Model tuple(+[]() { return std::tuple<float, float, Math::Vec3>(1.0f, 2.0f, Math::Vec3(3)); });
    const std::list<Pin> results = tuple.Invoke();
    ASSERT_EQ(results.size(), 3u);
    auto result = results.begin();
    EXPECT_EQ(result->value->kind, KindFloat);
    EXPECT_EQ((++result)->value->Get<float>(), 2.0f);
    EXPECT_EQ((++result)->value->size, 12);

    // Never bound: the body receives null pointers.
    FunctionObject::FunctionModel<bool, float*> isNull(+[](float* value) { return value == nullptr; });
    EXPECT_TRUE(isNull.Invoke().front().value->Get<bool>());
    auto clone = isNull.Clone();
    EXPECT_TRUE(clone->Invoke().front().value->Get<bool>());

    // A pointer result is the address itself; the string result outlives the body's string.
    FunctionObject::FunctionModel<std::string> text(+[]() { return std::string("kept text that is long enough"); });
    EXPECT_EQ(text.Invoke().front().value->Get<std::string>(), "kept text that is long enough");
    FunctionObject::FunctionModel<int*> pointer(+[]() { return static_cast<int*>(nullptr); });
    const Pin null = std::move(pointer.Invoke().front());
    EXPECT_EQ(null.value->kind, KindOther);
    EXPECT_EQ(null.value->size, 8);
    EXPECT_EQ(null.value->typeId, CellType<int>::id);
}

TEST_F(BoardTest, DeletedNodeLeavesNoLinkOrReferenceBehind) {
    const auto board = manager->CreateBoard("Deletion", false);
    const uint16_t id = board->boardId;
    auto value = manager->AddVariable(id, "F", 1.0f);
    const auto first = manager->CreateFunctionNode(id, "Addition Float");
    const auto middle = manager->CreateFunctionNode(id, "Addition Float");
    const auto last = manager->CreateFunctionNode(id, "Addition Float");
    ASSERT_TRUE(manager->CreateLink(id, value->outputs[0].id, middle->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, first->outputs[0].id, middle->inputs[1].id));
    ASSERT_TRUE(manager->CreateLink(id, middle->outputs[0].id, last->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, FlowOut(*first), FlowIn(*middle)));
    ASSERT_TRUE(manager->CreateLink(id, FlowOut(*middle), FlowIn(*last)));
    ASSERT_EQ(manager->Links(id).size(), 5u);
    const int32_t middleId = middle->id;

    manager->currentBoardId = id;
    manager->DeleteNode(middleId);
    EXPECT_EQ(manager->FindNode(middleId, id), nullptr);
    EXPECT_TRUE(manager->Links(id).empty());
    EXPECT_EQ(last->inputs[0].linkedPin, nullptr);
    EXPECT_EQ(first->flowPins[0].target, nullptr);
    EXPECT_EQ(first->outputs[0].linkedPin, nullptr);
    EXPECT_EQ(value->outputs[0].linkedPin, nullptr);
    EXPECT_EQ(manager->FindNode(last->id, id), last.get());

    // The canvas node that is the current instance's variable is only hidden.
    value->active = true;
    manager->DeleteNode(value->id);
    EXPECT_EQ(manager->FindNode(value->id, id), value.get());
    EXPECT_FALSE(value->active);
}

// A trigger lends the calling instance's variables to the method, runs the method over the
// method board's instances and points its inputs back at the prototype instance afterwards.
TEST_F(BoardTest, TriggersRepointPerInstanceAndMethodsRunOverTheirBoard) {
    const auto board = manager->CreateBoard("Methods", false);
    const uint16_t id = board->boardId;
    auto amount = manager->AddVariable(id, "Amount", 0);
    auto total = manager->AddVariable(id, "Total", 0);
    const auto method = manager->CreateMethod("Store");
    ASSERT_TRUE(method);
    EXPECT_FALSE(manager->CreateMethod("Store"));  // declared once
    const auto trigger = manager->CreateTriggerNode(id, "Store");
    const auto entry = manager->CreateMethodNode(id, "Store");
    manager->AddMethodInput<int>(*method, "value");
    ASSERT_EQ(trigger->inputs.size(), 1u);
    EXPECT_EQ(trigger->inputs[0].name, "value (int)");
    ASSERT_EQ(entry->outputs.size(), 1u);
    EXPECT_EQ(entry->outputs[0].expectedTypeId, CellType<int>::id);
    EXPECT_NE(entry->outputs[0].id, -1);

    const auto set = manager->CreateFunctionNode(id, "Set Int");
    ASSERT_TRUE(manager->CreateLink(id, amount->outputs[0].id, trigger->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, total->outputs[0].id, set->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, entry->outputs[0].id, set->inputs[1].id));
    ASSERT_TRUE(manager->CreateLink(id, entry->flowPins[0].id, set->flowPins[0].id));
    EXPECT_FALSE(
        manager->CreateLink(id, entry->outputs[0].id, manager->CreateFunctionNode(id, "Branch")->inputs[0].id));

    const auto a = manager->CreateBlackboardData(board, 1);
    const auto b = manager->CreateBlackboardData(board, 2);
    a->FindVariable("Amount")->value->Set(3);
    b->FindVariable("Amount")->value->Set(7);
    manager->RunOverInstances(id, trigger.get(), false);

    // Called from b last: every instance's Total holds b's Amount.
    EXPECT_EQ(a->FindVariable("Total")->value->Get<int>(), 7);
    EXPECT_EQ(b->FindVariable("Total")->value->Get<int>(), 7);
    EXPECT_EQ(total->value->Get<int>(), 0);
    EXPECT_EQ(entry->outputs[0].value, b->FindVariable("Amount")->value);
    EXPECT_FALSE(entry->outputs[0].ownsValue);
    EXPECT_EQ(trigger->inputs[0].linkedPin, &amount->outputs[0]);

    // A method node that is gone leaves the list at the next call.
    manager->currentBoardId = id;
    manager->DeleteNode(entry->id);
    manager->RunOverInstances(id, trigger.get(), false);
    EXPECT_EQ(a->FindVariable("Total")->value->Get<int>(), 7);
}

TEST_F(BoardTest, RecursiveMethodStopsAtTheDepthLimit) {
    const auto board = manager->CreateBoard("Recursion", false);
    const uint16_t id = board->boardId;
    auto count = manager->AddVariable(id, "N", 0);
    manager->CreateMethod("Again");
    const auto trigger = manager->CreateTriggerNode(id, "Again");
    const auto entry = manager->CreateMethodNode(id, "Again");
    const auto increment = manager->CreateFunctionNode(id, "Increment Int");
    const auto inner = manager->CreateTriggerNode(id, "Again");
    ASSERT_TRUE(manager->CreateLink(id, count->outputs[0].id, increment->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, entry->flowPins[0].id, increment->flowPins[0].id));
    ASSERT_TRUE(manager->CreateLink(id, increment->flowPins[0].id + 1, inner->flowPins[0].id));
    // Two instances: each level would run the method twice without the whole flow ending.
    const auto data = manager->CreateBlackboardData(board, 1);
    const auto other = manager->CreateBlackboardData(board, 2);
    testing::internal::CaptureStdout();
    manager->RunOverInstances(id, trigger.get(), false);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("deep"), std::string::npos);
    EXPECT_GT(data->FindVariable("N")->value->Get<int>(), 0);
    EXPECT_LE(data->FindVariable("N")->value->Get<int>() + other->FindVariable("N")->value->Get<int>(),
              2 * MaxRunDepth);
    EXPECT_EQ(BBNode::RunDepth(), 0);
    EXPECT_EQ(board->currentData.lock(), manager->Instances(id)->front());
}

TEST_F(BoardTest, VariablesLeaveTheCanvasAndThePrototypeInstanceAndNodesDumpTheirIds) {
    const auto board = manager->CreateBoard("Variables", false);
    const uint16_t id = board->boardId;
    const auto speed = manager->AddVariable(id, "Speed", 2.0f);
    ASSERT_TRUE(speed);
    // A canvas node of the same name without a board reference is removed without being reported.
    auto loose = std::make_shared<VariableNode>(1.0f, "Speed");
    loose->id = 999999;
    board->nodes.Place(loose);

    ASSERT_TRUE(speed->board.lock());
    EXPECT_EQ(manager->FindVariableNodes(id, "Speed"), std::vector<int32_t>{speed->outputs[0].id});
    for (const auto& node : board->nodes.Of<VariableNode>())
        EXPECT_NE(node->name, "Speed") << node->id;

    const auto prototype = manager->GetBlackboardData(id, 0).lock();
    ASSERT_TRUE(prototype);
    ASSERT_NE(prototype->FindVariable("Speed"), nullptr);
    manager->RemoveDataVariable(id, prototype->FindVariable("Speed")->id);
    EXPECT_EQ(prototype->FindVariable("Speed"), nullptr);
    EXPECT_NE(prototype->FindVariable("EntityID"), nullptr) << "the other variables stay";

    testing::internal::CaptureStdout();
    manager->RemoveDataVariable(4321, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Blackboard Data bbid#4321 bbdid#0 not found");

    testing::internal::CaptureStdout();
    BlackboardManager::DumpNode(*speed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "\nNode Name: Speed with id:" + std::to_string(speed->id) +
                                                          "\nOutput Link IDS: " + std::to_string(speed->outputs[0].id) +
                                                          "\n, -1\n");
}

// Deleting a variable takes it from every instance: the inputs linked to the variables before and
// after it read each instance's own cells afterwards, in a function node and through a trigger.
TEST_F(BoardTest, DeletingAVariableKeepsEveryInstanceOnItsOwnVariables) {
    const auto board = manager->CreateBoard("Deleting", false);
    const uint16_t id = board->boardId;
    auto before = manager->AddVariable(id, "Before", 0);
    auto gone = manager->AddVariable(id, "Gone", 0);
    auto after = manager->AddVariable(id, "After", 0);
    const auto countBefore = manager->CreateFunctionNode(id, "Increment Int");
    const auto countAfter = manager->CreateFunctionNode(id, "Increment Int");
    ASSERT_TRUE(manager->CreateLink(id, before->outputs[0].id, countBefore->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, after->outputs[0].id, countAfter->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, FlowOut(*countBefore), FlowIn(*countAfter)));
    // The trigger lends the calling instance's "After" to a method on a board of one entity.
    const auto method = manager->CreateMethod("Bump");
    manager->AddMethodInput<int>(*method, "value");
    const auto trigger = manager->CreateTriggerNode(id, "Bump");
    ASSERT_TRUE(manager->CreateLink(id, after->outputs[0].id, trigger->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, FlowOut(*countAfter), FlowIn(*trigger)));
    const auto callee = manager->CreateBoard("Callee", false);
    const auto entry = manager->CreateMethodNode(callee->boardId, "Bump");
    const auto bump = manager->CreateFunctionNode(callee->boardId, "Increment Int");
    ASSERT_TRUE(manager->CreateLink(callee->boardId, entry->outputs[0].id, bump->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(callee->boardId, entry->flowPins[0].id, FlowIn(*bump)));
    manager->CreateBlackboardData(callee, 9);

    const auto first = manager->CreateBlackboardData(board, 3);
    const auto second = manager->CreateBlackboardData(board, 7);
    manager->RunOverInstances(id, countBefore.get(), false);

    // As the editor deletes a variable: its canvas nodes, then the variable.
    manager->FindVariableNodes(id, "Gone");
    manager->RemoveDataVariable(id, gone->id);
    for (const auto& data : *manager->Instances(id))
        EXPECT_EQ(data->FindVariable("Gone"), nullptr) << "data id " << data->dataId;
    first->FindVariable("Before")->value->Set(10);
    second->FindVariable("Before")->value->Set(20);
    manager->RunOverInstances(id, countBefore.get(), false);

    // Each run adds one to "Before" and two to "After" (the node and the method) of each instance.
    EXPECT_EQ(first->FindVariable("Before")->value->Get<int>(), 11);
    EXPECT_EQ(second->FindVariable("Before")->value->Get<int>(), 21);
    EXPECT_EQ(first->FindVariable("After")->value->Get<int>(), 4);
    EXPECT_EQ(second->FindVariable("After")->value->Get<int>(), 4);
    EXPECT_EQ(before->value->Get<int>(), 0);
    EXPECT_EQ(after->value->Get<int>(), 0);
    EXPECT_EQ(trigger->inputs[0].linkedPin, &after->outputs[0]);
}

// Which variable an input reads is worked out once per instance; every change of the board or of
// its instances between two runs reaches the next run.
TEST_F(BoardTest, EveryChangeBetweenRunsReachesTheNextRun) {
    const auto board = manager->CreateBoard("Changes", false);
    const uint16_t id = board->boardId;
    auto p = manager->AddVariable(id, "P", 0);
    const auto first = manager->CreateFunctionNode(id, "Increment Int");
    ASSERT_TRUE(manager->CreateLink(id, p->outputs[0].id, first->inputs[0].id));
    const auto e = manager->CreateBlackboardData(board, 1);
    const auto run = [&] { manager->RunOverInstances(id, first.get(), false); };
    const auto value = [](const std::shared_ptr<BlackBoardNS::BlackBoardData>& data, const char* name) {
        return data->FindVariable(name)->value->Get<int>();
    };
    run();
    ASSERT_EQ(value(e, "P"), 1);

    // A variable and a node reading it, linked after the first one.
    auto q = manager->AddVariable(id, "Q", 0);
    const auto second = manager->CreateFunctionNode(id, "Increment Int");
    ASSERT_TRUE(manager->CreateLink(id, q->outputs[0].id, second->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, FlowOut(*first), FlowIn(*second)));
    run();
    EXPECT_EQ(value(e, "P"), 2);
    EXPECT_EQ(value(e, "Q"), 1);
    EXPECT_EQ(q->value->Get<int>(), 0);

    // Relinked: the second node reads P now.
    auto& links = manager->Links(id);
    const auto link =
        std::find_if(links.begin(), links.end(), [&](const Manager::Link& l) { return l.end == second->inputs[0].id; });
    ASSERT_NE(link, links.end());
    const auto index = static_cast<std::size_t>(link - links.begin());
    manager->DeleteLink(id, index);
    links.erase(links.begin() + static_cast<std::ptrdiff_t>(index));
    ASSERT_TRUE(manager->CreateLink(id, p->outputs[0].id, second->inputs[0].id));
    run();
    EXPECT_EQ(value(e, "P"), 4);
    EXPECT_EQ(value(e, "Q"), 1);

    // A node removed: its inputs are no longer written by a switch of instance.
    manager->currentBoardId = id;
    manager->DeleteNode(second->id);
    run();
    EXPECT_EQ(value(e, "P"), 5);

    // An instance made and one removed.
    const auto f = manager->CreateBlackboardData(board, 2);
    run();
    EXPECT_EQ(value(e, "P"), 6);
    EXPECT_EQ(value(f, "P"), 1);
    ASSERT_TRUE(manager->RemoveBlackboardData(id, e->dataId));
    run();
    EXPECT_EQ(value(e, "P"), 6);
    EXPECT_EQ(value(f, "P"), 2);
    EXPECT_EQ(p->value->Get<int>(), 0);
    EXPECT_EQ(first->inputs[0].linkedPin, &p->outputs[0]) << "the prototype instance is current after a run";
}

// A board read again from its file gets new nodes; instances made for it read their own cells.
TEST_F(BoardTest, AReloadedBoardRunsOverItsNewInstances) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / ("brask-board-reload-" + std::to_string(getpid()));
    fs::create_directories(dir);
    const std::string path = (dir / "Reload.board").string();
    BKCS::World world;
    Serializer::Instance().SetWorld(&world);
    struct Restore {
        ~Restore() { Serializer::Instance().SetWorld(nullptr); }
    } restore;
    {
        const auto board = manager->CreateBoard("Reload", false);
        auto p = manager->AddVariable(board->boardId, "P", 0);
        const auto increment = manager->CreateFunctionNode(board->boardId, "Increment Int");
        ASSERT_TRUE(manager->CreateLink(board->boardId, p->outputs[0].id, increment->inputs[0].id));
        const auto old = manager->CreateBlackboardData(board, 1);
        manager->RunOverInstances(board->boardId, increment.get(), false);
        ASSERT_EQ(old->FindVariable("P")->value->Get<int>(), 1);
        ASSERT_TRUE(manager->SaveBoard(board->boardId, path));
    }
    manager->ResetBoards();
    const auto loaded = manager->LoadBoard(path);
    ASSERT_TRUE(loaded);
    ASSERT_EQ(loaded->nodes.Of<FunctionNode>().size(), 1u);
    BBNode* increment = loaded->nodes.Of<FunctionNode>().front().get();
    const auto a = manager->CreateBlackboardData(loaded, 4);
    const auto b = manager->CreateBlackboardData(loaded, 5);
    b->FindVariable("P")->value->Set(10);
    manager->RunOverInstances(loaded->boardId, increment, false);
    EXPECT_EQ(a->FindVariable("P")->value->Get<int>(), 1);
    EXPECT_EQ(b->FindVariable("P")->value->Get<int>(), 11);
    EXPECT_EQ(manager->GetBlackboardData(loaded->boardId, 0).lock()->FindVariable("P")->value->Get<int>(), 0);
    fs::remove_all(dir);
}

// A flow cycle stops every run at the same node: it is reported once per board and node, and
// again once the board has changed.
TEST_F(BoardTest, AFlowCycleIsReportedOncePerNodeUntilItsBoardChanges) {
    const auto cycle = [&](const char* name) {
        const auto board = manager->CreateBoard(name, false);
        auto count = manager->AddVariable(board->boardId, "C", 0);
        const auto a = manager->CreateFunctionNode(board->boardId, "Increment Int");
        const auto b = manager->CreateFunctionNode(board->boardId, "Increment Int");
        manager->CreateLink(board->boardId, count->outputs[0].id, a->inputs[0].id);
        manager->CreateLink(board->boardId, count->outputs[0].id, b->inputs[0].id);
        manager->CreateLink(board->boardId, FlowOut(*a), FlowIn(*b));
        manager->CreateLink(board->boardId, FlowOut(*b), FlowIn(*a));
        manager->CreateBlackboardData(board, 1);
        manager->CreateBlackboardData(board, 2);
        return std::pair{board, a};
    };
    const auto [one, entryOne] = cycle("One");
    const auto [two, entryTwo] = cycle("Two");
    const auto reports = [&](int runs) {
        testing::internal::CaptureStdout();
        for (int i = 0; i < runs; ++i) {
            manager->RunOverInstances(one->boardId, entryOne.get(), false);
            manager->RunOverInstances(two->boardId, entryTwo.get(), false);
        }
        const std::string output = testing::internal::GetCapturedStdout();
        int lines = 0;
        for (std::size_t at = output.find("nodes deep"); at != std::string::npos;
             at = output.find("nodes deep", at + 1))
            ++lines;
        return lines;
    };
    EXPECT_EQ(reports(5), 2) << "one line per board";
    EXPECT_EQ(reports(5), 0);
    manager->AddVariable(one->boardId, "Other", 1.0f);
    EXPECT_EQ(reports(5), 1) << "the changed board only";
}
