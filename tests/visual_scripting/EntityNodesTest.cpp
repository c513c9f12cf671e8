// Entity nodes run through a board on the fixture world: hierarchy and name searches, active
// flags, names and tags, destroying and cloning, board membership, component switches, the
// component breaks, and bad entity ids (reported, neutral result, nothing touched).
#include <algorithm>
#include <filesystem>
#include <functional>

#include "EntityNodeFixture.h"
#include "managers/FileManager.h"
#include "reflection/Reflection.h"
#include "serialization/Serializer.h"
#include "visual_scripting/FunctionNodes.h"

namespace {

using namespace BK::Component;
using BK::Math::Vec3;
using NodeTest::NodePtr;
using EntityNodes = NodeTest::EntityNodeFixture;

// Nodes pass entity ids as int, which leaves room for -1 as the answer for no entity and lets the
// tests feed ids no entity has.
int Id(BKCS::Entity entity) {
    return static_cast<int>(entity);
}

// Unlike the component nodes' palette test, this compares the whole group, so a node added to it
// must be listed here too.
TEST_F(EntityNodes, PaletteListsTheEntityKindsInNameOrder) {
    std::vector<std::string> kinds = {"Set Entity Global Pos",
                                      "Break Transform Comp",
                                      "Break UI Transform Comp",
                                      "Break Object Comp",
                                      "Break Camera Comp",
                                      "Break Camera Controller Comp",
                                      "Break Light Comp",
                                      "Destroy Object",
                                      "Contain Blackboard?",
                                      "Spawn Prefab",
                                      "Clone Entity",
                                      "Set Entity Active",
                                      "Set Recursive Entity Active",
                                      "Set Entity Name",
                                      "Search For Entity By Name",
                                      "Search For Child",
                                      "Get Top Parent",
                                      "Get TagID By EntityID",
                                      "Get TagName By EntityID",
                                      "Is EntityID Valid",
                                      "SetEnable AudioEmitter",
                                      "SetEnable AudioListener",
                                      "SetEnable Camera",
                                      "SetEnable Camera Controller",
                                      "SetEnable Light",
                                      "SetEnable Physics",
                                      "SetEnable Renderer"};
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(Palette(BK::VisualScripting::CategoryEntity, BK::VisualScripting::SubOthers), kinds);
    // Together with the check above, this means that SubOthers is not one of the values 0 to 7 and
    // that no entity node has strayed into those groups.
    for (int32_t sub = 0; sub < 8; ++sub)
        EXPECT_TRUE(Palette(BK::VisualScripting::CategoryEntity, sub).empty()) << "subcategory " << sub;
}

TEST_F(EntityNodes, HierarchyAndNameSearches) {
    // root -> a -> deep ("Target"), root -> b ("Target"); "Twin" twice at the top level.
    const BKCS::Entity root = Named("Root"), a = Named("A"), deep = Named("Target"), b = Named("Target");
    // The first twin is created first, and the name search below is expected to return it and not
    // the second.
    const BKCS::Entity twin1 = Named("Twin"), twin2 = Named("Twin");
    world.SetParent(root, a);
    world.SetParent(a, deep);
    world.SetParent(root, b);
    struct Case {
        const char* node;
        int entity;
        const char* name;
        int expected;
    };
    // From the root, pre-order visits a, then deep, then b. "Target" therefore gives deep,
    // although b is a direct child of the root and bears the same name. The "twin" row shows that
    // case matters, and a search that finds nothing gives -1.
    const Case cases[] = {
        {"Search For Child", Id(root), "Target", Id(deep)},  // depth first, pre-order
        {"Search For Child", Id(a), "Target", Id(deep)},
        {"Search For Child", Id(root), "Root", -1},  // the entity itself is not searched
        {"Search For Child", Id(root), "Nobody", -1},
        {"Search For Child", Id(twin1), "Twin", -1},  // no children
        {"Search For Entity By Name", 0, "Twin", Id(twin1)},
        {"Search For Entity By Name", 0, "Target", Id(deep)},
        {"Search For Entity By Name", 0, "Nobody", -1},
        {"Search For Entity By Name", 0, "twin", -1},
        {"Get Top Parent", Id(deep), nullptr, Id(root)},
        {"Get Top Parent", Id(b), nullptr, Id(root)},
        {"Get Top Parent", Id(root), nullptr, Id(root)},
    };
    for (const Case& c : cases) {
        NodePtr node = Place(c.node);
        // The search by name covers the whole world and has no entity input, so the 0 in its rows
        // is never fed.
        if (std::string(c.node) != "Search For Entity By Name")
            Feed(node, 0, c.entity);
        // The name is the last input of both searches: index 0 for the search by name, and index 1
        // for the child search, after the entity. "Get Top Parent" takes no name, which its rows
        // mark with null.
        if (c.name)
            Feed(node, node->inputs.size() - 1, std::string(c.name));
        RunNode(node);
        // The null name is replaced by an empty string because streaming a null char pointer is
        // undefined.
        EXPECT_EQ(Output<int>(node, 0), c.expected) << c.node << " " << c.entity << " " << (c.name ? c.name : "");
    }
    (void)twin2;
}

TEST_F(EntityNodes, IsEntityIdValidOnlyForLiveEntities) {
    const BKCS::Entity live = Named("Live");
    // The dead id is taken after the live entity is created, and nothing is created after it in
    // this test, so the id cannot come back to life.
    const int dead = DeadId();
    // The element type is deduced from the first pair alone, and the other braced rows are
    // converted to it.
    for (const auto& [id, valid] : {std::pair{Id(live), true},
                                    {-1, false},
                                    {dead, false},
                                    {5000, false},
                                    {INT32_MIN, false},
                                    {INT32_MAX, false}}) {
        NodePtr node = Place("Is EntityID Valid");
        Feed(node, 0, id);
        // Output is captured for each id so that a message for a bad one would fail the test. The
        // other entity nodes do report such ids.
        testing::internal::CaptureStdout();
        RunNode(node);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << id;  // a question, not an error
        EXPECT_EQ(Output<bool>(node, 0), valid) << id;
    }
    // A failed name search feeds a false validity test.
    NodePtr search = Place("Search For Entity By Name");
    NodePtr valid = Place("Is EntityID Valid");
    Feed(search, 0, std::string("Nobody"));
    // The search gives -1 for a name nobody has, and the validity node must accept that as an
    // ordinary input and answer false.
    Link(search, 0, valid, 0);
    Then(search, valid);
    // Only the search is started. The flow link runs the validity node after it, when the linked
    // input already has its value.
    RunNode(search);
    EXPECT_FALSE(Output<bool>(valid, 0));
}

// Each row starts with a new pair of active entities, switches the parent off through the node and
// compares both flags, then switches it on again with the same node.
TEST_F(EntityNodes, ActiveSettersTheEntityOrItsSubtree) {
    struct Case {
        const char* node;
        bool withChild;
        bool active;
        bool parentAfter, childAfter;
    };
    const Case cases[] = {
        {"Set Entity Active", true, false, false, true},  // the entity alone
        {"Set Entity Active", false, false, false, true},
        {"Set Recursive Entity Active", true, false, false, false},
        {"Set Recursive Entity Active", false, false, false, true},  // also without children
    };
    for (const Case& c : cases) {
        const BKCS::Entity parent = Named("Parent"), child = Named("Child");
        // Without this link the child is an unrelated entity, which even the recursive node must
        // leave active.
        if (c.withChild)
            world.SetParent(parent, child);
        NodePtr node = Place(c.node);
        Feed(node, 0, Id(parent));
        const std::string flag = FeedVariable(node, 1, c.active);
        RunNode(node);
        // In the first row the child stays active under an inactive parent, so IsActive must give
        // the entity's own flag and not one combined with its parents.
        EXPECT_EQ(world.Entities().IsActive(parent), c.parentAfter) << c.node << " child " << c.withChild;
        EXPECT_EQ(world.Entities().IsActive(child), c.childAfter) << c.node << " child " << c.withChild;
        // And back on.
        instance->FindVariable(flag)->value->Set<bool>(true);
        // The same node runs again with its flag variable now true. In the recursive row with a
        // child this run has to bring the child back as well.
        RunNode(node);
        EXPECT_TRUE(world.Entities().IsActive(parent)) << c.node;
        EXPECT_TRUE(world.Entities().IsActive(child)) << c.node;
    }
}

TEST_F(EntityNodes, NamesAndTags) {
    const BKCS::Entity named = Named("Before");
    const BKCS::Entity bare = world.CreateEntity();
    // Asserted because the tag rows below rest on it: without the tag, the named entity would give
    // the same answers as the untagged one.
    ASSERT_TRUE(world.SetTag(named, "Enemy"));

    NodePtr rename = Place("Set Entity Name");
    Feed(rename, 0, Id(named));
    Feed(rename, 1, std::string("After"));
    RunNode(rename);
    EXPECT_EQ(world.TryGetComponent<ObjectComponent>(named).first->name, "After");

    // The name lives in the object component, which this entity lacks. The node must report that
    // and must not add the component, and the name set before on the other entity must stay.
    NodePtr renameBare = Place("Set Entity Name");
    Feed(renameBare, 0, Id(bare));
    Feed(renameBare, 1, std::string("Nameless"));
    testing::internal::CaptureStdout();
    RunNode(renameBare);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Set Entity Name"), std::string::npos);
    EXPECT_FALSE(world.HasComponent<ObjectComponent>(bare));
    EXPECT_EQ(world.TryGetComponent<ObjectComponent>(named).first->name, "After");

    // The expected tag id is read from the world's own table, so the test does not depend on how
    // ids are assigned. An entity without a tag gives 255 and an empty name. The int conversion
    // gives both tuples the same type, which the list requires.
    for (const auto& [entity, tagId, tagName] :
         {std::tuple{named, int(world.Entities().tags[named]), std::string("Enemy")},
          std::tuple{bare, 255, std::string()}}) {
        NodePtr id = Place("Get TagID By EntityID");
        NodePtr name = Place("Get TagName By EntityID");
        Feed(id, 0, Id(entity));
        Feed(name, 0, Id(entity));
        RunNode(id);
        RunNode(name);
        EXPECT_EQ(Output<int>(id, 0), tagId);
        EXPECT_EQ(Output<std::string>(name, 0), tagName);
    }
}

// Destruction has two steps: the node only queues, and the world destroys the queue later. The
// search linked behind the node shows the state between the two within one run.
TEST_F(EntityNodes, DestroyObjectQueuesTheSubtreeAndSaysWhom) {
    const BKCS::Entity doomed = Named("Doomed"), child = Named("Child"), other = Named("Other");
    world.SetParent(doomed, child);
    NodePtr destroy = Place("Destroy Object");
    Feed(destroy, 0, Id(doomed));
    NodePtr search = Place("Search For Entity By Name");
    Feed(search, 0, std::string("Doomed"));
    Then(destroy, search);
    testing::internal::CaptureStdout();
    RunNode(destroy);
    // The text is compared whole, so neither the destroy node nor the search after it may print
    // anything else.
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "Deleting Entity : Doomed\n");
    EXPECT_EQ(Output<int>(search, 0), Id(doomed));  // alive until the frame destroys the queue
    // The child was never named to the node and goes with its parent, while the unrelated entity
    // stays.
    world.DestroyQueuedEntities();
    EXPECT_FALSE(world.IsAlive(doomed));
    EXPECT_FALSE(world.IsAlive(child));
    EXPECT_TRUE(world.IsAlive(other));
}

// Clones an entity that has a transform, a child and a board instance, then checks that each part
// was copied and not shared, and that the source is unchanged.
TEST_F(EntityNodes, CloneEntityCopiesTheSubtreeAndStampsTheCloneItsOwnId) {
    const BKCS::Entity source = Named("Source"), child = Named("Child");
    world.SetParent(source, child);
    world.AddComponent(source, TransformComponent{});
    world.TryGetComponent<TransformComponent>(source).first->position = Vec3(1, 2, 3);
    world.AddComponent(source, BlackboardComponent{});
    // On a board of its own: the node's board runs once per instance of its own.
    auto data = manager->CreateBlackboardData(manager->CreateBoard("Carried", false), source);
    // The 7 is a marker written by hand. It shows afterwards that the clone's instance was given
    // the clone's id and that the source's instance was not written to.
    data->FindVariable("EntityID")->value->Set<int>(7);
    // The component's list is read back with lock(), so its entries do not keep an instance alive.
    // The local data pointer does that for the source while the test runs.
    world.TryGetComponent<BlackboardComponent>(source).first->boardDatas.push_back(data);

    NodePtr clone = Place("Clone Entity");
    Feed(clone, 0, Id(source));
    RunNode(clone);
    const int copy = Output<int>(clone, 0);
    // Asserted before the id is used, because a clone that failed gives -1 and the lookups below
    // need a living entity.
    ASSERT_TRUE(world.IsAlive(static_cast<BKCS::Entity>(copy)));
    EXPECT_NE(copy, Id(source));
    EXPECT_EQ(world.TryGetComponent<TransformComponent>(copy).first->position, Vec3(1, 2, 3));
    EXPECT_EQ(world.TryGetComponent<ObjectComponent>(copy).first->name, "Source");
    const auto& children = world.Entities().GetChildren(copy);
    ASSERT_EQ(children.size(), 1u);
    // The clone's child must be a new entity with the same name. The source's own child attached
    // to a second parent would fail here.
    EXPECT_NE(children[0], child);
    EXPECT_EQ(world.TryGetComponent<ObjectComponent>(children[0]).first->name, "Child");

    const auto& copies = world.TryGetComponent<BlackboardComponent>(copy).first->boardDatas;
    ASSERT_EQ(copies.size(), 1u);
    // The locked pointer must not be null, so the clone's instance needs an owner other than the
    // component's list.
    ASSERT_TRUE(copies[0].lock());
    EXPECT_NE(copies[0].lock(), data);
    // The clone's variable holds neither the copied 7 nor the source's id but the id the node
    // returned, so the cloned board acts on the clone.
    EXPECT_EQ(copies[0].lock()->FindVariable("EntityID")->value->Get<int>(), copy);
    EXPECT_EQ(data->FindVariable("EntityID")->value->Get<int>(), 7);
}

// The node compares names exactly: "carried" does not match "Carried". An entity with no
// blackboard component at all gives false as well.
TEST_F(EntityNodes, ContainBlackboardMatchesTheBoardNameExactly) {
    const BKCS::Entity carrier = Named("Carrier"), plain = Named("Plain");
    world.AddComponent(carrier, BlackboardComponent{});
    world.TryGetComponent<BlackboardComponent>(carrier).first->boardDatas.push_back(
        manager->CreateBlackboardData(manager->CreateBoard("Carried", false), carrier));
    for (const auto& [entity, name, expected] : {std::tuple{carrier, "Carried", true},
                                                 {carrier, "carried", false},
                                                 {carrier, "Nodes", false},
                                                 {plain, "Carried", false}}) {
        NodePtr node = Place("Contain Blackboard?");
        Feed(node, 0, Id(entity));
        Feed(node, 1, std::string(name));
        RunNode(node);
        EXPECT_EQ(Output<bool>(node, 0), expected) << name;
    }
}

// Adds a default component of the type to the entity and names its node and active test.
struct Switch {
    const char* node;
    std::function<void(BKCS::World&, BKCS::Entity)> add;
    std::function<bool(const BKCS::World&, BKCS::Entity)> active;
    // Kept apart from the active test because a component that was removed would not be active
    // either, and only this check tells switching off from removing.
    std::function<bool(const BKCS::World&, BKCS::Entity)> present;
};
// The lambdas hold the component type, so one loop can drive switches for seven unrelated types.
// Both tests take a const world and so cannot change what they check.
template <class C>
Switch SwitchOf(const char* node) {
    return {node, [](BKCS::World& w, BKCS::Entity e) { w.AddComponent(e, C{}); },
            [](const BKCS::World& w, BKCS::Entity e) { return w.IsComponentActive<C>(e); },
            [](const BKCS::World& w, BKCS::Entity e) { return w.HasComponent<C>(e); }};
}

TEST_F(EntityNodes, SetEnableSwitchesTheComponentAndKeepsIt) {
    const Switch switches[] = {SwitchOf<AudioEmitterComponent>("SetEnable AudioEmitter"),
                               SwitchOf<AudioListenerComponent>("SetEnable AudioListener"),
                               SwitchOf<CameraComponent>("SetEnable Camera"),
                               SwitchOf<CameraControllerComponent>("SetEnable Camera Controller"),
                               SwitchOf<LightComponent>("SetEnable Light"),
                               SwitchOf<PhysicsComponent>("SetEnable Physics"),
                               SwitchOf<RendererComponent>("SetEnable Renderer")};
    for (const Switch& s : switches) {
        // Named also adds an object component, which serves below as the one the switch must not
        // touch.
        const BKCS::Entity entity = Named(s.node);
        s.add(world, entity);
        NodePtr node = Place(s.node);
        Feed(node, 0, Id(entity));
        // The variable's name is kept so that the same node can be run again with the flag set to
        // true.
        const std::string flag = FeedVariable(node, 1, false);
        RunNode(node);
        EXPECT_FALSE(s.active(world, entity)) << s.node;
        // Switching off must keep the component and so its data, which is why it can be switched
        // on again below without being added anew.
        EXPECT_TRUE(s.present(world, entity)) << s.node;
        EXPECT_TRUE(world.IsComponentActive<ObjectComponent>(entity)) << s.node << " touched another component";
        instance->FindVariable(flag)->value->Set<bool>(true);
        RunNode(node);
        EXPECT_TRUE(s.active(world, entity)) << s.node;
    }
}

// Each break is run behind its getter, once with an entity that has the component and once with
// one that does not. The outputs must point at the component's own fields, or all be null.
TEST_F(EntityNodes, BreaksHandOutTheComponentsFields) {
    const BKCS::Entity full = Named("Full"), empty = Named("Empty");
    world.AddComponent(full, TransformComponent{});
    world.AddComponent(full, UITransformComponent{});
    world.AddComponent(full, CameraComponent{});
    world.AddComponent(full, CameraControllerComponent{});
    world.AddComponent(full, LightComponent{});
    // The pointers are taken after all the components are added and the loop below adds none, so
    // the addresses in the table stay valid.
    auto* t = world.TryGetComponent<TransformComponent>(full).first;
    auto* ui = world.TryGetComponent<UITransformComponent>(full).first;
    auto* cam = world.TryGetComponent<CameraComponent>(full).first;
    auto* ctl = world.TryGetComponent<CameraControllerComponent>(full).first;
    auto* light = world.TryGetComponent<LightComponent>(full).first;
    struct Case {
        const char* getter;
        const char* breaker;
        // The addresses stand in output order, and other tests rely on that order: aspect is
        // output 4 of the camera break, which is the link the copy test uses.
        std::vector<void*> fields;
    };
    const Case cases[] = {
        {"Get Transform", "Break Transform Comp", {&t->position, &t->rotation, &t->scale}},
        {"Get UI Transform", "Break UI Transform Comp", {&ui->position, &ui->scale, &ui->rotation, &ui->layer}},
        {"Get Camera",
         "Break Camera Comp",
         {&cam->projection, &cam->orthoProjection, &cam->view, &cam->nearPlane, &cam->aspect, &cam->fov}},
        {"Get Camera Controller",
         "Break Camera Controller Comp",
         {&ctl->panningSpeed, &ctl->rotationalSpeed, &ctl->zoomSpeed, &ctl->mouseMoveSensitivity}},
        {"Get Light Component", "Break Light Comp", {&light->spotCutOff, &light->spotOuterCutOff}},
        {"Get Object Comp", "Break Object Comp", {nullptr, nullptr}},  // nothing behind either output
    };
    for (const Case& c : cases) {
        // Both entities have an object component through Named, so the object row runs twice with
        // a component present and must give nulls both times.
        for (const BKCS::Entity entity : {full, empty}) {
            NodePtr get = Place(c.getter);
            NodePtr breaker = Place(c.breaker);
            Feed(get, 0, Id(entity));
            Link(get, 0, breaker, 0);
            Then(get, breaker);
            RunNode(get);
            // A vector built from a count alone holds that many null pointers, so the number of
            // outputs is checked even where there is nothing to point at.
            const std::vector<void*> expected = entity == full ? c.fields : std::vector<void*>(c.fields.size());
            EXPECT_EQ(Refs<void>(breaker), expected) << c.breaker << (entity == full ? "" : " without component");
        }
    }
}

// The node takes a transform reference and not an entity id, so a getter has to run before it and
// feed input 0.
TEST_F(EntityNodes, SetEntityGlobalPosWritesThePositionOnly) {
    const BKCS::Entity entity = Named("Mover");
    world.AddComponent(entity, TransformComponent{});
    NodePtr get = Place("Get Transform");
    NodePtr set = Place("Set Entity Global Pos");
    Feed(get, 0, Id(entity));
    Link(get, 0, set, 0);
    Feed(set, 1, Vec3(4, 5, 6));
    Then(get, set);
    RunNode(get);
    const auto* transform = world.TryGetComponent<TransformComponent>(entity).first;
    EXPECT_EQ(transform->position, Vec3(4, 5, 6));
    // The model matrix still being the identity shows that the node does not update it, so code
    // that reads positions from the matrices does not see the new one yet.
    EXPECT_EQ(transform->modelMatrix, BK::Math::Mat4(1.0f));  // the transform systems follow later
}

// Every node that takes an entity id, with each kind of bad id: one line naming the node, its
// neutral result, and the world as it was.
TEST_F(EntityNodes, BadEntityIdsAreReportedAndChangeNothing) {
    // Says what input 1 of the node needs besides the entity id. The value is fed so that only the
    // id is wrong in each run.
    enum class Extra { None, Bool, String };
    // The neutral output expected for each kind of node: -1 for an entity, 255 and an empty string
    // for a tag, false for a question and null for a component reference.
    enum class Result { None, MinusOne, Untagged, Empty, False, Null };
    struct Case {
        const char* node;
        Extra extra;
        Result result;
    };
    // Column two must match the type of the node's second input and column three the type of its
    // output 0, because the loop feeds and reads them by those types.
    const Case cases[] = {
        {"Destroy Object", Extra::None, Result::None},
        {"Contain Blackboard?", Extra::String, Result::False},
        {"Clone Entity", Extra::None, Result::MinusOne},
        {"Set Entity Active", Extra::Bool, Result::None},
        {"Set Recursive Entity Active", Extra::Bool, Result::None},
        {"Set Entity Name", Extra::String, Result::None},
        {"Search For Child", Extra::String, Result::MinusOne},
        {"Get Top Parent", Extra::None, Result::MinusOne},
        {"Get TagID By EntityID", Extra::None, Result::Untagged},
        {"Get TagName By EntityID", Extra::None, Result::Empty},
        {"SetEnable AudioEmitter", Extra::Bool, Result::None},
        {"SetEnable AudioListener", Extra::Bool, Result::None},
        {"SetEnable Camera", Extra::Bool, Result::None},
        {"SetEnable Camera Controller", Extra::Bool, Result::None},
        {"SetEnable Light", Extra::Bool, Result::None},
        {"SetEnable Physics", Extra::Bool, Result::None},
        {"SetEnable Renderer", Extra::Bool, Result::None},
        {"Get Transform", Extra::None, Result::Null},
        {"Get Object Comp", Extra::None, Result::Null},
    };
    // One living entity stands by to show damage: it has a name, an active flag and a transform
    // that a node acting on the wrong entity could change.
    const BKCS::Entity bystander = Named("Bystander");
    world.AddComponent(bystander, TransformComponent{});
    // Taken after the bystander is created, so that no later creation can use the id again before
    // the loop feeds it.
    const int dead = DeadId();
    for (const Case& c : cases) {
        for (const int id : {-1, 5000, INT32_MIN, dead}) {
            NodePtr node = Place(c.node);
            Feed(node, 0, id);
            // False would switch something off if the node acted in spite of the bad id, which the
            // bystander's active flag would show for the two active setters.
            if (c.extra == Extra::Bool)
                Feed(node, 1, false);
            // The bystander's own name is fed, so a child search that ignored its bad entity and
            // looked through the whole world would find it and not give -1.
            if (c.extra == Extra::String)
                Feed(node, 1, std::string("Bystander"));
            // Counted before each run, so that a clone made or an entity destroyed in spite of the
            // bad id changes the number.
            const std::size_t live = world.LiveEntities().size();
            testing::internal::CaptureStdout();
            RunNode(node);
            const std::string said = testing::internal::GetCapturedStdout();
            EXPECT_NE(said.find(std::string(c.node) + ": entity"), std::string::npos) << c.node << " " << id << said;
            // One line per run: a node that reported the same id twice, or added a second message
            // of its own, would fail.
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
            EXPECT_EQ(world.LiveEntities().size(), live) << c.node;
            // Destroying is deferred, so the count of living entities alone would not show a
            // wrongly queued one.
            EXPECT_TRUE(world.DestructionQueue().empty()) << c.node;
            EXPECT_TRUE(world.Entities().IsActive(bystander)) << c.node;
            EXPECT_EQ(world.TryGetComponent<ObjectComponent>(bystander).first->name, "Bystander") << c.node;
            // Nodes without an output to check are covered by the message and by the unchanged
            // world alone.
            switch (c.result) {
                case Result::None:
                    break;
                case Result::MinusOne:
                    EXPECT_EQ(Output<int>(node, 0), -1) << c.node;
                    break;
                case Result::Untagged:
                    EXPECT_EQ(Output<int>(node, 0), 255) << c.node;
                    break;
                case Result::Empty:
                    EXPECT_EQ(Output<std::string>(node, 0), "") << c.node;
                    break;
                case Result::False:
                    EXPECT_FALSE(Output<bool>(node, 0)) << c.node;
                    break;
                case Result::Null:
                    EXPECT_EQ(Ref<void>(node, 0), nullptr) << c.node;
                    break;
            }
        }
    }
}

// Both failures give -1: first with no file manager at all, then with one whose folder does not
// hold the file. Only the first is also checked for its message.
TEST_F(EntityNodes, SpawnPrefabWithoutTheFileSpawnsNothing) {
    NodePtr spawn = Place("Spawn Prefab");
    Feed(spawn, 0, std::string("Missing.prefab"));
    // No file manager (no engine running): said so, nothing spawned.
    testing::internal::CaptureStdout();
    RunNode(spawn);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Spawn Prefab"), std::string::npos);
    EXPECT_EQ(Output<int>(spawn, 0), -1);
    // A resource tree without the file.
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "brask-spawn-prefab-test";
    std::filesystem::create_directories(root);
    BK::Engine::GameWindow::Instance()->fileManager = std::make_shared<BK::Manager::FileManager>(root.string());
    // The same node is run again, now with a file manager in place, so this time it is the lookup
    // of the name that fails.
    RunNode(spawn);
    EXPECT_EQ(Output<int>(spawn, 0), -1);
    // The test creates no entities itself, so the world must be completely empty. Adding one here
    // for any purpose would break this check.
    EXPECT_TRUE(world.LiveEntities().empty());
    std::filesystem::remove_all(root);
}

// Saves a parent with one child as a prefab, then spawns it by file name and compares the new pair
// with the saved one.
TEST_F(EntityNodes, SpawnPrefabLoadsTheFileFoundByName) {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "brask-spawn-prefab-found";
    // Clears what an earlier run may have left, because a failed assertion below returns before
    // the clean-up at the end.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "Prefabs");
    // Prefab files are written and read through the components' reflection.
    static const bool reflected = [] {
        // The initialiser of the static runs once per process, so the types are not registered
        // again if the test is repeated.
        Reflection::RegisterTypes();
        BK::Component::RegisterComponentTypes();
        return true;
    }();
    (void)reflected;
    Serializer& serializer = Serializer::Instance();
    // The serializer is a single shared object that keeps this pointer, while the world belongs to
    // the fixture of this one test.
    serializer.SetWorld(&world);
    struct Detach {
        Serializer& serializer;
        // A destructor does the reset so that it also happens when an ASSERT returns early.
        // Otherwise the serializer would still point at this test's world afterwards.
        ~Detach() { serializer.SetWorld(nullptr); }
    } detach{serializer};
    const BKCS::Entity ship = Named("Ship"), gun = Named("Gun");
    world.SetParent(ship, gun);
    // The path has to be set before SavePrefab, which is given only the entity.
    serializer.SetFile((root / "Prefabs" / "Ship.prefab").string());
    ASSERT_TRUE(serializer.SavePrefab(ship));
    // Created after the prefab is on disk, so the test does not depend on the manager noticing
    // files added later. The fixture's TearDown releases it.
    BK::Engine::GameWindow::Instance()->fileManager = std::make_shared<BK::Manager::FileManager>(root.string());

    NodePtr spawn = Place("Spawn Prefab");
    // Only the bare file name is given although the file lies in the Prefabs folder, so the node
    // has to find it below the root.
    Feed(spawn, 0, std::string("Ship.prefab"));
    RunNode(spawn);
    const int spawned = Output<int>(spawn, 0);
    ASSERT_TRUE(world.IsAlive(static_cast<BKCS::Entity>(spawned)));
    // The saved ship is still alive, so a spawn that returned the existing entity would also pass
    // the check above. A different id shows that a new one was made.
    EXPECT_NE(spawned, Id(ship));
    EXPECT_EQ(world.GetComponent<ObjectComponent>(spawned).name, "Ship");
    // Asserted before the first child is read below, since indexing an empty list is undefined.
    ASSERT_EQ(world.Entities().GetChildren(spawned).size(), 1u);
    EXPECT_EQ(world.GetComponent<ObjectComponent>(world.Entities().GetChildren(spawned)[0]).name, "Gun");
    std::filesystem::remove_all(root);
}

}  // namespace
