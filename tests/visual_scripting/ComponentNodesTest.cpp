// Component access, copy and break nodes run through a board on the fixture world: the getters
// (fetched again on every run), copies of references, vector breaks, the transform read-outs,
// "LookAt BB", the string nodes and "InverseBool".
#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <functional>

#include "EntityNodeFixture.h"
#include "visual_scripting/FunctionNodes.h"

namespace {

using namespace BK::Component;
using BK::Math::Mat2;
using BK::Math::Mat3;
using BK::Math::Mat4;
using BK::Math::Quat;
using BK::Math::Vec2;
using BK::Math::Vec3;
using BK::Math::Vec4;
using BK::VisualScripting::CategoryOthers;
using NodeTest::NodePtr;

// Entity inputs on the nodes are plain ints, so that values such as -1 and 5000, which name no
// entity, can be fed the same way as a real id.
int Id(BKCS::Entity entity) {
    return static_cast<int>(entity);
}

// Test-only sources of references: a value the test owns, or nothing.
template <class T>
inline T sourceValue{};
// The address is that of a variable with static storage, one per type, so it stays valid after the
// call and between runs. A test picks what the node designates by writing sourceValue<T> before
// the run.
template <class T>
T* Source() {
    return &sourceValue<T>;
}
// It has the same signature as Source, so both register and link the same way and a test swaps one
// for the other by node name alone.
template <class T>
T* Nothing() {
    return nullptr;
}

class ComponentNodes : public NodeTest::EntityNodeFixture {
protected:
    // The base set-up comes first because RegisterSources needs its manager. Each type given to
    // RunOnReference must be in this list, since that helper places the source nodes by the names
    // registered here.
    void SetUp() override {
        EntityNodeFixture::SetUp();
        RegisterSources<int, long, float, double, bool, Vec2, Vec3, Vec4, Mat2, Mat3, Mat4>();
    }
    // The fold over the comma operator registers two nodes per type, for example "Test Source int"
    // and "Test Nothing int". RunOnReference builds the same strings, so the two spellings must
    // stay in step.
    template <class... T>
    void RegisterSources() {
        ((manager->RegisterFunctionNode(std::string("Test Source ") + BK::TypeLiteral<T>(), &Source<T>, 99, 0),
          manager->RegisterFunctionNode(std::string("Test Nothing ") + BK::TypeLiteral<T>(), &Nothing<T>, 99, 0)),
         ...);
    }
    // A chain that starts with the getter fed with the entity: each further node takes input 0
    // from the given output of the node before it and runs after it. The nodes, getter first.
    struct ChainLink {
        const char* node;
        int output;
    };
    // Running element 0 runs the whole chain through the flow links. With {{"Break Transform
    // Comp", 0}, {"Copy Vec3 Ref To Local", 0}}, N is 2 and three nodes come back. N is deduced
    // from the braced list, which lets callers unpack the result with a structured binding of
    // exactly N + 1 names.
    template <std::size_t N>
    std::array<NodePtr, N + 1> Chain(const char* getter, int entity, const ChainLink (&links)[N]) {
        std::array<NodePtr, N + 1> nodes{Place(getter)};
        Feed(nodes[0], 0, entity);
        for (std::size_t i = 0; i < N; ++i) {
            nodes[i + 1] = Place(links[i].node);
            // Each step needs both links: this one carries the value, while the flow link below
            // makes the next node run once the value is there.
            Link(nodes[i], links[i].output, nodes[i + 1], 0);
            Then(nodes[i], nodes[i + 1]);
        }
        return nodes;
    }
    // Runs `node` with input 0 fed by the test's reference source (or a null reference).
    template <class T>
    void RunOnReference(const NodePtr& node, bool designates) {
        // The type is part of the node name, so T must be given explicitly by the caller and match
        // the reference type that input 0 of the node takes.
        NodePtr source = Place(std::string(designates ? "Test Source " : "Test Nothing ") + BK::TypeLiteral<T>());
        Link(source, 0, node, 0);
        Then(source, node);
        // Only the source is started and the flow link carries the run on to the node, whose
        // outputs the caller then reads.
        RunNode(source);
    }
};

TEST_F(ComponentNodes, PaletteListsTheKindsInNameOrder) {
    using namespace BK::VisualScripting;
    // These three groups are compared whole, so a new string node in one of them must be added
    // here. In the last, '!' sorts before '=', which puts "!= String" first.
    EXPECT_EQ(Palette(CategoryOthers, SubSet), std::vector<std::string>{"Set String"});
    EXPECT_EQ(Palette(CategoryOthers, SubAdd), std::vector<std::string>{"Concantenate String"});
    EXPECT_EQ(Palette(CategoryOthers, SubComp), (std::vector<std::string>{"!= String", "== String"}));
    std::vector<std::string> kinds = {"Branch",
                                      "InverseBool",
                                      "Get Transform",
                                      "Get Object Comp",
                                      "Get Camera",
                                      "Get Renderer",
                                      "Get Camera Controller",
                                      "Get Physics",
                                      "Get Audio Emitter",
                                      "Get Particle Emitter",
                                      "Get UI Transform",
                                      "Get UI Image",
                                      "Get UI Button",
                                      "Get Light Component",
                                      "Copy int Ref To Local",
                                      "Copy long Ref To Local",
                                      "Copy float Ref To Local",
                                      "Copy double Ref To Local",
                                      "Copy bool Ref To Local",
                                      "Copy Vec3 Ref To Local",
                                      "Copy Vec4 Ref To Local",
                                      "Copy Mat2 Ref To Local",
                                      "Copy Mat3 Ref To Local",
                                      "Copy Mat4 Ref To Local",
                                      "Break Local Vec2",
                                      "Break Local Vec3",
                                      "Break Local Vec4",
                                      "Break Ref Vec2",
                                      "Break Ref Vec3",
                                      "Break Ref Vec4",
                                      "Get Local Position",
                                      "Get Global Position",
                                      "TransformDirection",
                                      "LookAt BB"};
    // The list above is grouped by topic, so it is sorted to match the name order expected from
    // the palette.
    std::sort(kinds.begin(), kinds.end());
    // The "Others" group holds the input, UI and game kinds too: these appear among them, in order.
    std::vector<std::string> listed;
    // Filtering keeps the palette's own order and ignores names not in the list. A missing kind
    // makes the result shorter, and a misplaced one changes its order, so the comparison below
    // catches both.
    for (const std::string& name : Palette(CategoryOthers, SubOthers)) {
        if (std::find(kinds.begin(), kinds.end(), name) != kinds.end())
            listed.push_back(name);
    }
    EXPECT_EQ(listed, kinds);
}

// Adds a default component of the type; each getter row names its node and type.
struct Getter {
    const char* node;
    std::function<void(BKCS::World&, BKCS::Entity)> add;
    // The component's address is returned as void*, which lets one loop compare it with the
    // pointer in any getter's output.
    std::function<void*(BKCS::World&, BKCS::Entity)> find;
    std::function<void(BKCS::World&, BKCS::Entity)> remove;
};
// The component type survives only inside the three lambdas, so getters for unrelated types fit in
// one array and share one test body.
template <class C>
Getter GetterOf(const char* node) {
    return {node, [](BKCS::World& w, BKCS::Entity e) { w.AddComponent(e, C{}); },
            [](BKCS::World& w, BKCS::Entity e) -> void* { return w.TryGetComponent<C>(e).first; },
            [](BKCS::World& w, BKCS::Entity e) { w.RemoveComponent<C>(e); }};
}
const Getter getters[] = {GetterOf<TransformComponent>("Get Transform"),
                          GetterOf<ObjectComponent>("Get Object Comp"),
                          GetterOf<CameraComponent>("Get Camera"),
                          GetterOf<RendererComponent>("Get Renderer"),
                          GetterOf<CameraControllerComponent>("Get Camera Controller"),
                          GetterOf<PhysicsComponent>("Get Physics"),
                          GetterOf<AudioEmitterComponent>("Get Audio Emitter"),
                          GetterOf<ParticleEmitterComponent>("Get Particle Emitter"),
                          GetterOf<UITransformComponent>("Get UI Transform"),
                          GetterOf<UIImageComponent>("Get UI Image"),
                          GetterOf<UIButtonComponent>("Get UI Button"),
                          GetterOf<LightComponent>("Get Light Component")};

// The same placed node is run again and again with only its id variable changed, so a pointer kept
// from an earlier run would show up as a wrong address.
TEST_F(ComponentNodes, GettersFetchTheComponentOnEveryRun) {
    for (const Getter& g : getters) {
        // Two carriers, so that removing the first moves the second's component into its slot.
        const BKCS::Entity first = world.CreateEntity(), second = world.CreateEntity(), bare = world.CreateEntity();
        g.add(world, first);
        g.add(world, second);
        NodePtr get = Place(g.node);
        // The variable's name is kept because later steps write a new id into the instance's copy
        // of it, instead of placing a new node.
        const std::string id = FeedVariable(get, 0, Id(first));
        RunNode(get);
        EXPECT_EQ(Ref<void>(get, 0), g.find(world, first)) << g.node;

        instance->FindVariable(id)->value->Set<int>(Id(second));
        RunNode(get);
        EXPECT_EQ(Ref<void>(get, 0), g.find(world, second)) << g.node;
        g.remove(world, first);  // second's component moves
        RunNode(get);
        // The expected address is looked up again after the removal, so the getter has to follow
        // the component to its new slot. The id variable still holds the second entity.
        EXPECT_EQ(Ref<void>(get, 0), g.find(world, second)) << g.node << " after a move";

        // This entity is still alive and only lacks the component, so the getter must give null
        // and not whatever now occupies the old slot.
        instance->FindVariable(id)->value->Set<int>(Id(first));
        RunNode(get);
        EXPECT_EQ(Ref<void>(get, 0), nullptr) << g.node << " after removal";
        instance->FindVariable(id)->value->Set<int>(Id(bare));
        testing::internal::CaptureStdout();
        RunNode(get);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << g.node;  // lacking one is no error
        EXPECT_EQ(Ref<void>(get, 0), nullptr) << g.node;

        // Ids that name no entity also give null, but unlike a live entity without the component
        // they must be reported under the node's name.
        for (const int bad : {-1, 5000}) {
            instance->FindVariable(id)->value->Set<int>(bad);
            testing::internal::CaptureStdout();
            RunNode(get);
            EXPECT_NE(testing::internal::GetCapturedStdout().find(std::string(g.node) + ": entity"), std::string::npos);
            EXPECT_EQ(Ref<void>(get, 0), nullptr) << g.node << " " << bad;
        }
        // Each row of the table starts without the entities and components of the row before it.
        world.DestroyAllEntities();
    }
}

// The first run leaves a real position in the copy, so the second run shows that null passes down
// the whole chain and replaces the old result.
TEST_F(ComponentNodes, ARemovedComponentIsNotReadOnTheNextRun) {
    const BKCS::Entity entity = world.CreateEntity();
    world.AddComponent(entity, TransformComponent{});
    world.TryGetComponent<TransformComponent>(entity).first->position = Vec3(1, 2, 3);
    const auto [get, breaker, copy] =
        Chain("Get Transform", Id(entity), {{"Break Transform Comp", 0}, {"Copy Vec3 Ref To Local", 0}});
    RunNode(get);
    EXPECT_EQ(Output<Vec3>(copy, 0), Vec3(1, 2, 3));
    world.RemoveComponent<TransformComponent>(entity);
    RunNode(get);
    // The break has three outputs, and a vector of three value-initialised pointers is three
    // nulls.
    EXPECT_EQ(Refs<void>(breaker), std::vector<void*>(3));
    // A copy that merely skipped a null reference would still hold (1, 2, 3) from the first run.
    EXPECT_EQ(Output<Vec3>(copy, 0), Vec3(0));
}

// Each copy node is tried with a reference to a value and with a null one, which must give zero.
// The second part feeds copies from component breaks instead of the test's own sources.
TEST_F(ComponentNodes, CopyRefToLocalCopiesOrGivesZero) {
    auto check = [this]<class T>(const char* node, const T& value) {
        sourceValue<T> = value;
        T zero;
        // Zero bytes are written instead of relying on the default constructor, so the expected
        // matrix is all zeros even where a default matrix would be the identity.
        std::memset(static_cast<void*>(&zero), 0, sizeof(T));
        for (const bool designates : {true, false}) {
            NodePtr copy = Place(node);
            RunOnReference<T>(copy, designates);
            EXPECT_TRUE(Output<T>(copy, 0) == (designates ? value : zero)) << node << (designates ? "" : " of nothing");
        }
    };
    // All the values in these calls differ from zero, so a node that ignored its reference and
    // gave zero would fail the first pass. T is deduced from the argument, hence the l and f
    // suffixes.
    check("Copy int Ref To Local", -7);
    check("Copy long Ref To Local", -5l);
    check("Copy float Ref To Local", 2.5f);
    check("Copy double Ref To Local", -1e300);
    check("Copy bool Ref To Local", true);
    check("Copy Vec3 Ref To Local", Vec3(1, -2, 3));
    check("Copy Vec4 Ref To Local", Vec4(1, 2, 3, 4));
    check("Copy Mat2 Ref To Local", Mat2(1, 2, 3, 4));
    check("Copy Mat3 Ref To Local", Mat3(2.0f));
    check("Copy Mat4 Ref To Local", Mat4(3.0f));

    // Through a component break: a camera's field, and the object break's null first output.
    const BKCS::Entity camera = world.CreateEntity();
    world.AddComponent(camera, CameraComponent{});
    world.TryGetComponent<CameraComponent>(camera).first->aspect = 1.25f;
    // The second entity is created in place and has no camera, so null travels from the getter
    // through the break and the copy gives 0. The element type comes from the first pair, which
    // the second braced list is converted to.
    for (const auto& [entity, expected] : {std::pair{Id(camera), 1.25f}, {Id(world.CreateEntity()), 0.0f}}) {
        const auto [get, breaker, copy] =
            Chain("Get Camera", entity, {{"Break Camera Comp", 0}, {"Copy float Ref To Local", 4}});
        RunNode(get);
        EXPECT_EQ(Output<float>(copy, 0), expected);
    }
    // The object component exists here, so the getter's reference is not null. The break still
    // hands out null as output 0, and the copy must turn that into false.
    const BKCS::Entity object = world.CreateEntity();
    world.AddComponent(object, ObjectComponent{"Named"});
    const auto [get, breaker, copy] =
        Chain("Get Object Comp", Id(object), {{"Break Object Comp", 0}, {"Copy bool Ref To Local", 0}});
    RunNode(get);
    EXPECT_FALSE(Output<bool>(copy, 0));
}

TEST_F(ComponentNodes, VectorBreaks) {
    struct Case {
        const char* node;
        // A function does the feeding because the three rows use different vector types, which one
        // data member could not hold.
        std::function<void(const NodePtr&)> feed;
        std::vector<float> expected;
    };
    const Case locals[] = {
        {"Break Local Vec2", [this](const NodePtr& n) { Feed(n, 0, Vec2(1, 2)); }, {1, 2}},
        {"Break Local Vec3", [this](const NodePtr& n) { Feed(n, 0, Vec3(1, 2, 3)); }, {1, 2, 3}},
        {"Break Local Vec4", [this](const NodePtr& n) { Feed(n, 0, Vec4(-1, 0, NAN, 4)); }, {-1, 0, NAN, 4}},
    };
    for (const Case& c : locals) {
        NodePtr node = Place(c.node);
        c.feed(node);
        RunNode(node);
        // The count is asserted first because the loop reads one output for each expected value.
        ASSERT_EQ(node->outputs.size(), c.expected.size()) << c.node;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // NaN compares unequal even to itself, so output 2 of the Vec4 row is checked with
            // isnan and not with EXPECT_EQ.
            if (std::isnan(c.expected[i]))
                EXPECT_TRUE(std::isnan(Output<float>(node, i))) << c.node << " " << i;
            else
                EXPECT_EQ(Output<float>(node, i), c.expected[i]) << c.node << " " << i;
        }
    }

    // References: to the vector's components, or nulls for a reference to nothing.
    auto refs = [this]<class V>(const char* node) {
        for (const bool designates : {true, false}) {
            NodePtr breaker = Place(node);
            RunOnReference<V>(breaker, designates);
            std::vector<void*> expected;
            for (int i = 0; i < V::length(); ++i)
                expected.push_back(designates ? &sourceValue<V>[i] : nullptr);
            // Addresses are compared, not values: output i must point at component i of the source
            // vector itself, and a pointer to a copy would fail.
            EXPECT_EQ(Refs<void>(breaker), expected) << node;
        }
    };
    // V appears only inside the lambda's body and cannot be deduced from the node name, so the
    // call operator is named with its type.
    refs.operator()<Vec2>("Break Ref Vec2");
    refs.operator()<Vec3>("Break Ref Vec3");
    refs.operator()<Vec4>("Break Ref Vec4");

    // Writing through a broken-out position component reaches the transform.
    const BKCS::Entity entity = world.CreateEntity();
    world.AddComponent(entity, TransformComponent{});
    const auto [get, transform, position] =
        Chain("Get Transform", Id(entity), {{"Break Transform Comp", 0}, {"Break Ref Vec3", 0}});
    // The outputs hold raw pointers into the component, so no transform may be added or removed
    // between this run and the write below. Output 1 is y.
    RunNode(get);
    *Ref<float>(position, 1) = 5.0f;
    EXPECT_EQ(world.TryGetComponent<TransformComponent>(entity).first->position.y, 5.0f);
}

TEST_F(ComponentNodes, TransformReadOuts) {
    const BKCS::Entity entity = world.CreateEntity(), bare = world.CreateEntity();
    world.AddComponent(entity, TransformComponent{});
    auto* t = world.TryGetComponent<TransformComponent>(entity).first;
    t->modelMatrix = glm::translate(Mat4(1.0f), Vec3(1, 2, 3));
    // The two matrices place the entity differently: (1, 2, 3) in the model matrix, and (10, 20,
    // 30) + (1, 2, 3) = (11, 22, 33) in the world matrix. A node that read the wrong one would
    // fail its row.
    t->worldMatrix = glm::translate(Mat4(1.0f), Vec3(10, 20, 30)) * t->modelMatrix;
    // Both non-zero parts are the cosine and sine of 45 degrees, half the turn. It takes +x to -z
    // and leaves +y alone, as the two TransformDirection rows expect.
    t->rotation = Quat(0.7071068f, 0.0f, 0.7071068f, 0.0f);  // a quarter turn about y (w first)

    struct Case {
        const char* node;
        BKCS::Entity entity;
        Vec3 direction;  // input 1 where the node has one
        Vec3 expected;
    };
    const Case cases[] = {
        {"Get Local Position", entity, {}, {1, 2, 3}},         {"Get Global Position", entity, {}, {11, 22, 33}},
        {"TransformDirection", entity, {1, 0, 0}, {0, 0, -1}}, {"TransformDirection", entity, {0, 1, 0}, {0, 1, 0}},
        {"Get Local Position", bare, {}, {0, 0, 0}},           {"Get Global Position", bare, {}, {0, 0, 0}},
        {"TransformDirection", bare, {1, 0, 0}, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto [get, node] = Chain("Get Transform", Id(c.entity), {{c.node, 0}});
        // Of the three nodes only TransformDirection takes a second input, so the direction of the
        // other rows is never fed.
        if (node->inputs.size() > 1)
            Feed(node, 1, c.direction);
        RunNode(get);
        const Vec3 result = Output<Vec3>(node, 0);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(result[i], c.expected[i], 1e-5f) << c.node << " " << i;
    }
}

// The rows fix the conventions: forward is +z, output 0 is an angle in degrees and output 1 the
// axis. For the target (10, 0, 0), z cross x is +y and the angle is 90. A target straight ahead
// gives angle 0 with the x axis, and a null transform gives 0 with a zero axis.
TEST_F(ComponentNodes, LookAtTurnsTheForwardAxisOntoTheTarget) {
    const BKCS::Entity entity = world.CreateEntity(), bare = world.CreateEntity();
    world.AddComponent(entity, TransformComponent{});
    struct Case {
        BKCS::Entity entity;
        Vec3 target;
        float angle;
        Vec3 axis;
    };
    const Case cases[] = {
        {entity, {0, 0, 10}, 0.0f, {1, 0, 0}},
        {entity, {10, 0, 0}, 90.0f, {0, 1, 0}},
        {entity, {0, 0, -3}, 180.0f, {0, 0, 0}},  // opposite: no defined axis (cross product zero)
        {bare, {10, 0, 0}, 0.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto [get, look] = Chain("Get Transform", Id(c.entity), {{"LookAt BB", 0}});
        Feed(look, 1, c.target);
        RunNode(get);
        EXPECT_NEAR(Output<float>(look, 0), c.angle, 1e-3f) << c.target.x << " " << c.target.z;
        // For the opposite target only the angle is checked, so the axis in that row is never
        // compared. The exact comparison works because the angle is the literal from the table.
        if (c.angle != 180.0f) {
            const Vec3 axis = Output<Vec3>(look, 1);
            for (int i = 0; i < 3; ++i)
                EXPECT_NEAR(axis[i], c.axis[i], 1e-5f) << c.target.x << " " << i;
        }
    }
}

TEST_F(ComponentNodes, StringNodes) {
    struct Case {
        std::string a, b;
        bool equal;
    };
    // The last pair is built with an explicit length so that the zero byte and what follows it
    // count. From plain literals both strings would end after "a" and compare equal.
    for (const Case& c : {Case{"abc", "abc", true}, Case{"abc", "ABC", false}, Case{"abc", "abc ", false},
                          Case{"", "", true}, Case{std::string("a\0b", 3), std::string("a\0c", 3), false}}) {
        NodePtr eq = Place("== String");
        NodePtr ne = Place("!= String");
        NodePtr cat = Place("Concantenate String");
        for (const NodePtr& node : {eq, ne, cat}) {
            Feed(node, 0, c.a);
            Feed(node, 1, c.b);
            RunNode(node);
        }
        EXPECT_EQ(Output<bool>(eq, 0), c.equal) << c.a << "|" << c.b;
        EXPECT_EQ(Output<bool>(ne, 0), !c.equal) << c.a << "|" << c.b;
        EXPECT_EQ(Output<std::string>(cat, 0), c.a + c.b);
    }

    // "Set String" leaves the target variable holding a copy of the source.
    NodePtr set = Place("Set String");
    // Input 0 is where this node writes, so the result is read from the variable that feeds it and
    // not from an output.
    const std::string target = FeedVariable(set, 0, std::string("old"));
    const std::string source = FeedVariable(set, 1, std::string("new"));
    RunNode(set);
    EXPECT_EQ(Variable<std::string>(target), "new");
    // Changing the source after the run shows that the target holds its own copy and does not
    // follow the source.
    instance->FindVariable(source)->value->Set<std::string>("later");
    EXPECT_EQ(Variable<std::string>(target), "new");
}

// The node writes its result back to the variable feeding it. The instance keeps that variable
// between runs, so the second run starts from true and returns it to false.
TEST_F(ComponentNodes, InverseBoolFlipsTheVariable) {
    NodePtr flip = Place("InverseBool");
    const std::string flag = FeedVariable(flip, 0, false);
    RunNode(flip);
    EXPECT_TRUE(Variable<bool>(flag));
    RunNode(flip);
    EXPECT_FALSE(Variable<bool>(flag));
}

}  // namespace
