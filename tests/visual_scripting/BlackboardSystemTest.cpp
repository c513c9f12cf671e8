// The board system over a real world: instances per entity through the board component and its
// hooks, the entity stamp, play events running "OnPlay" and "OnUpdate" once per instance, and the
// reset.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "InGameFolder.h"
#include "components/BlackboardComponent.h"
#include "components/ComponentReflection.h"
#include "components/Components.h"
#include "components/ObjectComponent.h"
#include "core/EventBus.h"
#include "ecs/World.h"
#include "events/Events.h"
#include "serialization/Serializer.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/BlackboardSystem.h"
#include "visual_scripting/EventNodeCatalogue.h"
#include "visual_scripting/EventNodes.h"
#include "visual_scripting/VisualScriptingModule.h"

using namespace BK;
using BK::Component::BlackboardComponent;
using BK::Component::ObjectComponent;
using BK::Manager::BlackboardManager;

namespace {

// Gives each test its own world, manager and system. The id manager, type names, event bus and
// installed hooks are process-wide and outlive the fixture object, so SetUp and TearDown must
// reset or withdraw what they put there, or one test would leak into the next.
class BlackboardSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Restarts the ids first, so that nothing created below continues from numbers used by an
        // earlier test.
        IdManager::Instance().Reset();
        Component::RegisterAllComponents(world);
        manager = std::make_unique<BlackboardManager>(&world);
        // Only a raw pointer is handed over; the fixture keeps ownership through its unique_ptr.
        BlackboardManager::Install(manager.get());
        // This becomes board 0, "DefaultBB", the one board present before a test adds its own. The
        // tests that expect Boards().size() to be 1 count on it.
        manager->CreateDefaultBoard();
        manager->RegisterFunctionNodes();
        // The contact nodes registered next have pins of this type, which hold entity ids.
        TypeNameRegistry::Instance().Register(CellType<unsigned long long>::id, "unsigned long long");
        VisualScripting::RegisterEventNodes(*manager);
        VisualScripting::InstallBoardHooks();
        system = world.RegisterSystem<System::BlackboardSystem>();
        // The system takes entities that have both components, which is why MakeCarrier adds the
        // two of them. The signature is set before the systems are initialised and before any
        // entity exists.
        Signature signature;
        signature.set(world.GetComponentType<ObjectComponent>());
        signature.set(world.GetComponentType<BlackboardComponent>());
        world.SetSystemSignature<System::BlackboardSystem>(signature);
        world.InitSystems();
    }
    void TearDown() override {
        // Entities go first, while the hooks and the manager still exist, because removing a board
        // component releases its instances through them. The hooks are cleared before the manager
        // is destroyed so that none can reach a dead one.
        world.DestroyAllEntities();
        world.ExitSystems();
        VisualScripting::ClearBoardHooks();
        manager.reset();
        IdManager::Instance().Reset();
    }

    // Makes an entity with both components and asks for a board through the event, not through a
    // direct manager call. Publishing runs the handlers before it returns, so callers can use
    // InstanceOf at once. For an unknown board id the entity is still returned, with an empty
    // boardDatas.
    Entity MakeCarrier(uint16_t boardId) {
        const Entity entity = world.CreateEntity();
        world.AddComponent(entity, ObjectComponent{});
        world.AddComponent(entity, BlackboardComponent{});
        AddBlackboardToComponentEvent add;
        add.entity = entity;
        add.boardId = boardId;
        EventBus::Publish(add);
        return entity;
    }

    // The component holds weak references while the manager owns the instances. An index with no
    // instance throws from at(), but an expired reference must not be passed here, since the
    // locked pointer is dereferenced unchecked. The returned reference is good only as long as the
    // manager keeps the instance.
    BlackBoardNS::BlackBoardData& InstanceOf(Entity entity, std::size_t index = 0) {
        auto& component = world.GetComponent<BlackboardComponent>(entity);
        return *component.boardDatas.at(index).lock();
    }

    // Declared before the manager, which keeps its address, so the world is destroyed after it.
    BKCS::World world;
    std::unique_ptr<BlackboardManager> manager;
    std::shared_ptr<System::BlackboardSystem> system;
};

}  // namespace

TEST_F(BlackboardSystemTest, TwoCarriersRunTheBoardOncePerInstance) {
    const auto board = manager->CreateBoard("Counter", false);
    const uint16_t id = board->boardId;
    // The returned nodes belong to the board's prototype instance. Carriers get values of their
    // own, so these two are used for wiring and, at the end, to show that the prototype was left
    // alone.
    auto count = manager->AddVariable(id, "Count", 0);
    auto seen = manager->AddVariable(id, "Seen", 0);
    // The board's EntityID, on the canvas through a node of its own as the graph editor puts it.
    const auto entityId =
        manager->CreateVariableReference(manager->Instances(id)->front()->variables.front().second, false, 0, -1);
    // EntityID is the first variable of a new board, which is how front() found it above.
    board->nodes.Place(entityId);
    const auto onUpdate = manager->CreateEventNode(id, "OnUpdate");
    const auto increment = manager->CreateFunctionNode(id, "Increment Int");
    const auto copyId = manager->CreateFunctionNode(id, "Set Int");
    ASSERT_TRUE(onUpdate && increment && copyId);
    // Data wiring: Count is what the increment changes. Set Int takes its target, Seen, on input 0
    // and its source, EntityID, on input 1.
    ASSERT_TRUE(manager->CreateLink(id, count->outputs[0].id, increment->inputs[0].id));
    // Flow wiring: OnUpdate leads to the increment and that leads to Set Int. On a function node
    // flowPins[0] is the way in, and the pin whose id is one higher is the way out, hence the + 1
    // in the last link.
    ASSERT_TRUE(manager->CreateLink(id, onUpdate->flowPins[0].id, increment->flowPins[0].id));
    ASSERT_TRUE(manager->CreateLink(id, seen->outputs[0].id, copyId->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, entityId->outputs[0].id, copyId->inputs[1].id));
    ASSERT_TRUE(manager->CreateLink(id, increment->flowPins[0].id + 1, copyId->flowPins[0].id));

    const Entity first = MakeCarrier(id);
    const Entity second = MakeCarrier(id);
    // The prototype instance plus one for each carrier.
    ASSERT_EQ(manager->Instances(id)->size(), 3u);

    // Stopped: the binding is inactive, the update event is not published.
    system->Update(0.016f);
    // Stamping does not wait for play: one update while stopped already writes each entity's id
    // into its instance, while Count stays 0 because no graph ran.
    EXPECT_EQ(InstanceOf(first).FindVariable("EntityID")->value->Get<int>(), static_cast<int>(first));
    EXPECT_EQ(InstanceOf(second).FindVariable("EntityID")->value->Get<int>(), static_cast<int>(second));
    EXPECT_EQ(InstanceOf(first).FindVariable("Count")->value->Get<int>(), 0);

    ScenePlayEvent play;
    // Play switches the bindings on, so the two updates that follow each publish an update event.
    EventBus::Publish(play);
    system->Update(0.5f);
    system->Update(0.5f);
    for (const Entity entity : {first, second}) {
        // Two updates give 2 in each instance. If the carriers shared one cell, it would read 4.
        EXPECT_EQ(InstanceOf(entity).FindVariable("Count")->value->Get<int>(), 2);
        // Seen was copied from EntityID by the graph, so a match proves that the run used this
        // instance's cells and not the prototype's or the other carrier's.
        EXPECT_EQ(InstanceOf(entity).FindVariable("Seen")->value->Get<int>(), static_cast<int>(entity));
        EXPECT_EQ(InstanceOf(entity).owner, entity);
    }
    EXPECT_EQ(count->value->Get<int>(), 0);                        // the prototype instance is never run
    EXPECT_EQ(onUpdate->outputs.at(0).value->Get<float>(), 0.5f);  // the event's member

    // Destroying a carrier removes its instance from the manager.
    world.DestroyEntity(first);
    // Three instances less the destroyed carrier's one.
    EXPECT_EQ(manager->Instances(id)->size(), 2u);
}

TEST_F(BlackboardSystemTest, CopiedComponentGetsItsOwnInstancesStampedAgain) {
    const uint16_t id = manager->CreateBoard("Copy", false)->boardId;
    manager->AddVariable(id, "Value", 1.5f);
    const Entity source = MakeCarrier(id);
    // Stamps the source before it is copied, so a copy that merely kept the old value would hold
    // the source's id and fail the last check.
    system->Update(0.0f);
    const Entity copy = world.DuplicateEntity(source);
    ASSERT_NE(copy, NoEntity);
    system->Update(0.0f);
    // Prototype, source and copy; a copy that shared the source's instance would leave 2.
    EXPECT_EQ(manager->Instances(id)->size(), 3u);
    // A write through the copy must not show in the source, which keeps the board's 1.5.
    InstanceOf(copy).FindVariable("Value")->value->Set(9.0f);
    EXPECT_EQ(InstanceOf(source).FindVariable("Value")->value->Get<float>(), 1.5f);
    EXPECT_EQ(InstanceOf(copy).FindVariable("EntityID")->value->Get<int>(), static_cast<int>(copy));
}

TEST_F(BlackboardSystemTest, OnPlayRunsOncePerInstanceAndPauseStopsUpdates) {
    const uint16_t id = manager->CreateBoard("Play", false)->boardId;
    auto plays = manager->AddVariable(id, "Plays", 0);
    const auto onPlay = manager->CreateEventNode(id, "OnPlay");
    const auto increment = manager->CreateFunctionNode(id, "Increment Int");
    ASSERT_TRUE(manager->CreateLink(id, plays->outputs[0].id, increment->inputs[0].id));
    // The increment's pin is given first here, the reverse of the other tests; the counts below
    // show that a link made in this order still runs from OnPlay to the increment.
    ASSERT_TRUE(manager->CreateLink(id, increment->flowPins[0].id, onPlay->flowPins[0].id));
    const Entity a = MakeCarrier(id);
    const Entity b = MakeCarrier(id);
    InstanceOf(b).active = false;  // "OnPlay" runs inactive instances too

    ScenePlayEvent play;
    EventBus::Publish(play);
    // No Update has been called: publishing the play event is enough to run the graph, before
    // Publish returns.
    EXPECT_EQ(InstanceOf(a).FindVariable("Plays")->value->Get<int>(), 1);
    EXPECT_EQ(InstanceOf(b).FindVariable("Plays")->value->Get<int>(), 1);

    ScenePauseEvent pause;
    EventBus::Publish(pause);
    EXPECT_FALSE(system->running);
    BlackboardStartEvent start;  // the game keeps its bindings: only the update stops
    EventBus::Publish(start);
    // One run from play and one from the start event sent during the pause.
    EXPECT_EQ(InstanceOf(a).FindVariable("Plays")->value->Get<int>(), 2);
}

TEST_F(BlackboardSystemTest, SceneResetLeavesOnlyTheDefaultBoard) {
    const uint16_t id = manager->CreateBoard("Gone", false)->boardId;
    const Entity carrier = MakeCarrier(id);
    SceneResetBBEvent reset;
    EventBus::Publish(reset);
    // Board 0 is the survivor; "Gone" and its instances are removed.
    ASSERT_EQ(manager->Boards().size(), 1u);
    EXPECT_EQ(manager->GetBoard(0)->name, "DefaultBB");
    // The component keeps its entry after the reset, but the entry no longer leads to an instance.
    EXPECT_TRUE(world.GetComponent<BlackboardComponent>(carrier).boardDatas.at(0).expired());
    system->Update(0.0f);  // expired references are skipped
}

TEST_F(BlackboardSystemTest, RequestsForUnknownBoardsOrEntitiesAddNothing) {
    const Entity plain = world.CreateEntity();
    // Board 0 exists, so the missing BlackboardComponent is the one reason this request can fail.
    // It passes if the publish simply returns.
    world.AddComponent(plain, ObjectComponent{});
    AddBlackboardToComponentEvent add;
    add.entity = plain;
    add.boardId = 0;
    EventBus::Publish(add);
    // The opposite case: the component is there but board 55 is not. The request neither adds an
    // instance nor creates the board.
    const Entity carrier = MakeCarrier(55);
    EXPECT_TRUE(world.GetComponent<BlackboardComponent>(carrier).boardDatas.empty());
    EXPECT_EQ(manager->Boards().size(), 1u);
}

// A scene keeps each entity's board data: the instance is re-made from the board it names, with
// the saved values, and the "BB" section brings back "DefaultBB" after a reset.
TEST_F(BlackboardSystemTest, PerEntityBoardDataIsSavedWithTheSceneAndRestored) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path dir = fs::temp_directory_path() / ("brask-board-scene-" + std::to_string(getpid()));
    fs::create_directories(dir);
    Serializer& serializer = Serializer::Instance();
    // The serializer is a singleton, so the pointers to this fixture's world and manager given to
    // it here have to be withdrawn at the end of the test.
    serializer.SetWorld(&world);
    serializer.RegisterObject("BB", manager.get());
    Reflection::RegisterTypes();
    Component::RegisterComponentTypes();

    const auto board = manager->CreateBoard("Scene Board", false);
    manager->AddVariable(board->boardId, "Speed", 1.0f);
    manager->AddVariable(board->boardId, "Where", Math::Vec3(0));
    TestSupport::InGameFolder game(dir);  // the board path the scene stores is relative to it
    ASSERT_TRUE(manager->SaveBoard(board->boardId, "Scene.board"));
    const Entity carrier = MakeCarrier(board->boardId);
    // Both values differ from the board's defaults, 1.0 and a zero vector, so an instance re-made
    // without its saved data cannot pass.
    InstanceOf(carrier).FindVariable("Speed")->value->Set(4.5f);
    InstanceOf(carrier).FindVariable("Where")->value->Set(Math::Vec3(1, 2, 3));

    serializer.SetFile("Board.scene");
    ASSERT_TRUE(serializer.SaveScene());
    // Changed after saving: 1.0 would mean the default, 0.0 the live value, and only 4.5 the value
    // from the scene.
    InstanceOf(carrier).FindVariable("Speed")->value->Set(0.0f);
    manager->ResetBoards();  // as a scene load does: the board is read again from its file
    ASSERT_TRUE(serializer.LoadScene());

    // The entity must come back under the same id, since the old handle is used for the lookups
    // below.
    ASSERT_TRUE(world.IsAlive(carrier));
    auto& component = world.GetComponent<BlackboardComponent>(carrier);
    ASSERT_EQ(component.boardDatas.size(), 1u);
    const auto data = component.boardDatas[0].lock();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->FindVariable("Speed")->value->Get<float>(), 4.5f);
    EXPECT_EQ(data->FindVariable("Where")->value->Get<Math::Vec3>(), Math::Vec3(1, 2, 3));
    EXPECT_EQ(data->board.lock()->name, "Scene Board");
    EXPECT_EQ(manager->GetBoard(0)->name, "DefaultBB");

    // Withdraws both pointers before TearDown destroys the manager and the fixture destroys the
    // world.
    serializer.UnregisterObject("BB");
    serializer.SetWorld(nullptr);
    fs::remove_all(dir);
}

TEST_F(BlackboardSystemTest, EventNodeCopiesAndTheListenerChecksItsPins) {
    const uint16_t id = manager->CreateBoard("Events", false)->boardId;
    const auto& prototype = manager->EventPrototypes().at("OnUpdate");
    ASSERT_EQ(prototype->outputs.size(), 1u);
    // The model is the node's binding to its event; IsActive tells whether it reacts when the
    // event is published.
    EXPECT_FALSE(prototype->model->IsActive());
    const auto node = manager->CreateEventNode(id, "OnUpdate");
    ASSERT_EQ(node->outputs.size(), 1u);
    EXPECT_EQ(node->outputs[0].name, "");
    // Compares the pointers, not the numbers: the node must have a cell of its own, or an event
    // would write into the prototype.
    EXPECT_NE(node->outputs[0].value, prototype->outputs[0].value);
    EXPECT_FALSE(node->model->IsActive());  // placed inactive while the boards do not run

    // Switches on this one node's binding directly, without starting play.
    node->SetActive(true);
    BlackboardUpdateEvent update;
    update.deltaTime = 0.25f;
    EventBus::Publish(update);
    EXPECT_EQ(node->outputs[0].value->Get<float>(), 0.25f);
    EXPECT_EQ(prototype->outputs[0].value->Get<float>(), 0.0f);  // prototypes never react

    // A pin of another type is not written; no pin is indexed past the list.
    node->outputs[0].value->SetType<int>();
    node->outputs[0].value->Set<int>(5);
    EventBus::Publish(update);
    // The event still carries 0.25; the listener sees that the pin is no longer a float and leaves
    // the 5 in place.
    EXPECT_EQ(node->outputs[0].value->Get<int>(), 5);
    node->outputs.clear();
    EventBus::Publish(update);
}

// One contact runs each bound contact node once per instance of its board, also when both
// entities carry the board; a node whose binding is off does not run, whatever its own flag.
TEST_F(BlackboardSystemTest, TriggerContactRunsEachBoundNodeOncePerInstance) {
    const uint16_t id = manager->CreateBoard("Contact", false)->boardId;
    auto hits = manager->AddVariable(id, "Hits", 0);
    const auto contact = manager->CreateEventNode(id, "Blackboard OnCollisionEnter");
    const auto increment = manager->CreateFunctionNode(id, "Increment Int");
    ASSERT_TRUE(contact && increment);
    ASSERT_TRUE(manager->CreateLink(id, hits->outputs[0].id, increment->inputs[0].id));
    ASSERT_TRUE(manager->CreateLink(id, contact->flowPins[0].id, increment->flowPins[0].id));
    const Entity first = MakeCarrier(id);
    const Entity second = MakeCarrier(id);
    const Entity bare = world.CreateEntity();
    // Looks the instance up again on each call, so it returns the current count.
    const auto hitsOf = [&](Entity entity) { return InstanceOf(entity).FindVariable("Hits")->value->Get<int>(); };

    OnEnter enter;
    // The second entity has no board component, so just one side of the contact carries the board.
    enter._entity1 = first;
    enter._entity2 = bare;
    EventBus::Publish(enter);
    EXPECT_EQ(hitsOf(first), 0) << "placed while the boards do not run: its binding is off";

    contact->SetActive(true);
    EventBus::Publish(enter);
    // The node's output pins receive the two entity ids in the event's order.
    EXPECT_EQ(contact->outputs.at(0).value->Get<unsigned long long>(), first);
    EXPECT_EQ(contact->outputs.at(1).value->Get<unsigned long long>(), bare);
    EXPECT_EQ(hitsOf(first), 1);
    // The second carrier took no part in the contact, yet its instance runs too: the node belongs
    // to the board, and the board runs for all its instances.
    EXPECT_EQ(hitsOf(second), 1);

    enter._entity2 = second;
    EventBus::Publish(enter);
    // 1 + 1 = 2. Running the board once for each touching carrier would give 3.
    EXPECT_EQ(hitsOf(first), 2) << "both entities hold the board: still one run per instance";
    EXPECT_EQ(hitsOf(second), 2);

    // The node's own flag does not gate it; its binding does.
    contact->active = false;
    EventBus::Publish(enter);
    // The third run happens although the flag is false.
    EXPECT_EQ(hitsOf(first), 3);
    contact->SetActive(false);
    EventBus::Publish(enter);
    OnExit exit;  // no exit node on the board
    exit._entity1 = first;
    EventBus::Publish(exit);
    // Neither event adds to the 3: the enter node's binding is off, and the exit event has no node
    // to run.
    EXPECT_EQ(hitsOf(first), 3);
}

// The event-node catalogue against its rows written out here, names, groups and the event each
// is bound to: each kind's place and pins, and that a node made from it on a board has its own
// binding, off until switched on, which then runs the board once per published event.
namespace {

// Groups the node kinds by the set of output pins they share; PinTypes turns each value into the
// expected type ids.
enum class Pins { None, Modifiers, Wheel, Step, Entities, Stick, Trigger };

// Turns an event type into a plain function without arguments, so that tables can hold different
// events behind one pointer type.
template <class T>
void PublishDefault() {
    EventBus::Publish(T{});
}

// One expected node kind: its name, its place in the palette, and a function that fires the event
// it must be bound to.
struct CatalogueRow {
    std::string name;
    int32_t group;
    int32_t subgroup;
    void (*publish)();
};

// The order of the rows matters in these tables: the test compares them with the catalogue index
// by index.
const CatalogueRow mouseRows[] = {
    {"Left Mouse Down", 0, 3, &PublishDefault<LMouseDownEvent>},
    {"Left Mouse Released", 0, 3, &PublishDefault<LMouseReleasedEvent>},
    {"Left Mouse Triggered", 0, 3, &PublishDefault<LMousePressedEvent>},
    {"Right Mouse Down", 0, 3, &PublishDefault<RMouseDownEvent>},
    {"Right Mouse Released", 0, 3, &PublishDefault<RMouseReleasedEvent>},
    {"Right Mouse Triggered", 0, 3, &PublishDefault<RMousePressedEvent>},
    {"Mouse Scrolled Event", 0, 3, &PublishDefault<MouseScrolledEvent>},
    {"Left Mouse Double Click Event", 0, 3, &PublishDefault<LMouseDoubleClickEvent>},
    {"Right Mouse Double Click Event", 0, 3, &PublishDefault<RMouseDoubleClickEvent>},
};

// OnPlay is bound to the blackboard start event and not to ScenePlayEvent itself.
const CatalogueRow otherRows[] = {
    {"OnUpdate", 2, 3, &PublishDefault<BlackboardUpdateEvent>},
    {"OnFixedUpdate", 2, 3, &PublishDefault<BlackboardFixedUpdateEvent>},
    {"OnPlay", 2, 3, &PublishDefault<BlackboardStartEvent>},
    {"Blackboard OnCollisionEnter", 2, 3, &PublishDefault<OnEnter>},
    {"Blackboard OnCollisionExit", 2, 3, &PublishDefault<OnExit>},
    {"Blackboard OnCollisionWithin", 2, 3, &PublishDefault<Within>},
    {"LJoyStick", 2, 3, &PublishDefault<LJoystickEvent>},
    {"LJoyStickRelease", 2, 3, &PublishDefault<LJoystickReleasedEvent>},
    {"RJoyStick", 2, 3, &PublishDefault<RJoystickEvent>},
    {"RJoyStickRelease", 2, 3, &PublishDefault<RJoystickReleasedEvent>},
    {"LJoyStickTrigger", 2, 3, &PublishDefault<LTriggerEvent>},
    {"LTriggerRelease", 2, 3, &PublishDefault<LTriggerReleasedEvent>},
    {"RJoyStickTrigger", 2, 3, &PublishDefault<RTriggerEvent>},
    {"RTriggerRelease", 2, 3, &PublishDefault<RTriggerReleasedEvent>},
    {"Gamepad Connect", 2, 3, &PublishDefault<GamepadConnect>},
    {"Gamepad Disconnect", 2, 3, &PublishDefault<GamepadDisconnect>},
};

// The 42 keys in their order (no I), each with its three events.
struct KeyRow {
    const char* stem;
    void (*down)();
    void (*triggered)();
    void (*released)();
};
// Builds a row from the bare key name: A becomes "A", ADown, ATriggered and AReleased. Operands of
// # and ## are not macro-expanded, so a name that is also a macro keeps its spelling.
#define BK_TEST_KEY(K) \
    KeyRow{#K, &PublishDefault<K##Down>, &PublishDefault<K##Triggered>, &PublishDefault<K##Released>},
// clang-format off
const KeyRow keyRows[] = {
    BK_TEST_KEY(A) BK_TEST_KEY(B) BK_TEST_KEY(C) BK_TEST_KEY(D) BK_TEST_KEY(E) BK_TEST_KEY(F)
    BK_TEST_KEY(G) BK_TEST_KEY(H) BK_TEST_KEY(J) BK_TEST_KEY(K) BK_TEST_KEY(L) BK_TEST_KEY(M)
    BK_TEST_KEY(N) BK_TEST_KEY(O) BK_TEST_KEY(P) BK_TEST_KEY(Q) BK_TEST_KEY(R) BK_TEST_KEY(S)
    BK_TEST_KEY(T) BK_TEST_KEY(U) BK_TEST_KEY(V) BK_TEST_KEY(W) BK_TEST_KEY(X) BK_TEST_KEY(Y)
    BK_TEST_KEY(Z)
    BK_TEST_KEY(_1) BK_TEST_KEY(_2) BK_TEST_KEY(_3) BK_TEST_KEY(_4) BK_TEST_KEY(_5)
    BK_TEST_KEY(_6) BK_TEST_KEY(_7) BK_TEST_KEY(_8) BK_TEST_KEY(_9) BK_TEST_KEY(_0)
    BK_TEST_KEY(ESCAPE) BK_TEST_KEY(ANY)
    BK_TEST_KEY(VK_PAD_A) BK_TEST_KEY(VK_PAD_B) BK_TEST_KEY(VK_PAD_X) BK_TEST_KEY(VK_PAD_Y)
    BK_TEST_KEY(VK_PAD_START)
};
// clang-format on
#undef BK_TEST_KEY

// Every row in registration order: mouse, others, then "Down", "Triggered", "Released" per key.
std::vector<CatalogueRow> CatalogueRows() {
    std::vector<CatalogueRow> rows(std::begin(mouseRows), std::end(mouseRows));
    rows.insert(rows.end(), std::begin(otherRows), std::end(otherRows));
    for (const KeyRow& key : keyRows) {
        // A std::string is needed for the + below, as two character pointers cannot be added.
        const std::string stem = key.stem;
        // The subgroup numbers do not follow the registration order: Down is 2, Triggered 0 and
        // Released 1.
        rows.push_back({"Input " + stem + " Down", 1, 2, key.down});
        rows.push_back({"Input " + stem + " Triggered", 1, 0, key.triggered});
        rows.push_back({"Input " + stem + " Released", 1, 1, key.released});
    }
    return rows;
}

// Kinds that are absent from the map have no pins: the keys, OnPlay, the stick and trigger
// releases, and the gamepad connect and disconnect events.
Pins PinsOf(const std::string& name) {
    static const std::map<std::string, Pins> pins = {
        {"Left Mouse Down", Pins::Modifiers},
        {"Left Mouse Released", Pins::Modifiers},
        {"Left Mouse Triggered", Pins::Modifiers},
        {"Right Mouse Down", Pins::Modifiers},
        {"Right Mouse Released", Pins::Modifiers},
        {"Right Mouse Triggered", Pins::Modifiers},
        {"Left Mouse Double Click Event", Pins::Modifiers},
        {"Right Mouse Double Click Event", Pins::Modifiers},
        {"Mouse Scrolled Event", Pins::Wheel},
        {"OnUpdate", Pins::Step},
        {"OnFixedUpdate", Pins::Step},
        {"Blackboard OnCollisionEnter", Pins::Entities},
        {"Blackboard OnCollisionExit", Pins::Entities},
        {"Blackboard OnCollisionWithin", Pins::Entities},
        {"LJoyStick", Pins::Stick},
        {"RJoyStick", Pins::Stick},
        {"LJoyStickTrigger", Pins::Trigger},
        {"RJoyStickTrigger", Pins::Trigger},
    };
    const auto found = pins.find(name);
    return found == pins.end() ? Pins::None : found->second;
}

// The type ids of the pins a kind must have, in order.
std::vector<TypeId> PinTypes(Pins pins) {
    const TypeId b = CellType<bool>::id, f = CellType<float>::id, e = CellType<unsigned long long>::id;
    switch (pins) {
        case Pins::Modifiers:
            return {b, b, b};  // alt, ctrl, shift: the members' name order
        case Pins::Wheel:
            return {f, f};
        case Pins::Step:
            return {f};
        case Pins::Entities:
            return {e, e};
        case Pins::Stick:
            return {f, f};
        case Pins::Trigger:
            return {f};
        case Pins::None:
            return {};
    }
    // None of the listed values gets here; it gives the function a return on every path.
    return {};
}

}  // namespace

TEST_F(BlackboardSystemTest, EveryCatalogueKindHasItsPlacePinsAndItsOwnBindingOnABoard) {
    const auto catalogue = VisualScripting::EventNodeCatalogue();
    const std::vector<CatalogueRow> rows = CatalogueRows();
    // 9 + 16 + 42 * 3 = 151. These are assertions because the loop below indexes rows with the
    // catalogue's positions.
    ASSERT_EQ(std::size(mouseRows), 9u);
    ASSERT_EQ(std::size(otherRows), 16u);
    ASSERT_EQ(std::size(keyRows), 42u);
    ASSERT_EQ(catalogue.size(), 151u);
    ASSERT_EQ(rows.size(), catalogue.size());
    // The prototypes are keyed by name, so a repeated name would make this smaller than 151.
    EXPECT_EQ(manager->EventPrototypes().size(), catalogue.size()) << "every name is distinct";
    EXPECT_EQ(manager->EventPrototypes().count("Input I Down"), 0u) << "there is no I key";

    // The palette's submenus: group then subgroup.
    std::map<std::pair<int32_t, int32_t>, int> palette;
    for (const auto& [name, prototype] : manager->EventPrototypes())
        ++palette[{prototype->group, prototype->subgroup}];
    const std::map<std::pair<int32_t, int32_t>, int> expectedPalette = {
        {{0, 3}, 9}, {{2, 3}, 16}, {{1, 0}, 42}, {{1, 1}, 42}, {{1, 2}, 42}};
    EXPECT_EQ(palette, expectedPalette);

    const uint16_t id = manager->CreateBoard("Catalogue", false)->boardId;
    auto runs = manager->AddVariable(id, "Runs", 0);
    // The carrier exists before any node is placed, so the loop also shows that nodes added to the
    // board later run on an existing instance.
    const Entity carrier = MakeCarrier(id);
    const auto runsNow = [&] { return InstanceOf(carrier).FindVariable("Runs")->value->Get<int>(); };

    for (std::size_t k = 0; k < catalogue.size(); ++k) {
        const CatalogueRow& row = rows[k];
        SCOPED_TRACE(row.name);
        EXPECT_EQ(catalogue[k].name, row.name) << "registration order";
        const auto prototype = manager->EventPrototypes().find(row.name);
        ASSERT_NE(prototype, manager->EventPrototypes().end());
        EXPECT_EQ(prototype->second->group, row.group);
        EXPECT_EQ(prototype->second->subgroup, row.subgroup);
        EXPECT_FALSE(prototype->second->model->IsActive()) << "prototypes never run";

        const auto node = manager->CreateEventNode(id, row.name);
        ASSERT_TRUE(node);
        const std::vector<TypeId> types = PinTypes(PinsOf(row.name));
        // Has to stop the test on a mismatch, as the loop below indexes both pin lists up to this
        // size.
        ASSERT_EQ(node->outputs.size(), types.size());
        for (std::size_t pin = 0; pin < types.size(); ++pin) {
            EXPECT_EQ(node->outputs[pin].value->typeId, types[pin]) << "pin " << pin;
            EXPECT_NE(node->outputs[pin].value, prototype->second->outputs[pin].value) << "own cells";
        }
        ASSERT_NE(node->model.get(), prototype->second->model.get());
        EXPECT_FALSE(node->model->IsActive()) << "placed off while the boards do not run";

        const auto increment = manager->CreateFunctionNode(id, "Increment Int");
        // Every round gets a new increment node, all of them raising the same Runs variable.
        ASSERT_TRUE(manager->CreateLink(id, runs->outputs[0].id, increment->inputs[0].id));
        ASSERT_TRUE(manager->CreateLink(id, node->flowPins[0].id, increment->flowPins[0].id));
        // Taken anew each round because Runs keeps growing: when all earlier kinds passed, it
        // equals k here.
        const int before = runsNow();
        row.publish();
        EXPECT_EQ(runsNow(), before) << "its binding is off";
        // Only the binding decides: the node's own flag (stored in board files) does not.
        node->active = false;
        node->SetActive(true);
        row.publish();
        EXPECT_EQ(runsNow(), before + 1) << "one run per published event";
        // The node stays on the board for the remaining rounds, so it is switched off to keep
        // later events from running it and raising Runs by more than 1.
        node->SetActive(false);
    }
}
