// The game nodes run through a board on the fixture world, with the engine's time manager
// installed so the cadences follow its time scale, a resource tree holding a bullet prefab and
// the shot sounds, an input manager and a camera system.
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "NodeFixture.h"
#include "components/AudioEmitterComponent.h"
#include "components/CameraComponent.h"
#include "components/ComponentReflection.h"
#include "components/TransformComponent.h"
#include "engine/GameWindow.h"
#include "events/AudioEvents.h"
#include "input/InputManager.h"
#include "managers/FileManager.h"
#include "managers/TimeManager.h"
#include "reflection/Reflection.h"
#include "rendering/CameraSystem.h"
#include "serialization/Serializer.h"

namespace {

namespace fs = std::filesystem;
using BK::Component::AudioEmitterComponent;
using BK::Component::CameraComponent;
using BK::Component::ObjectComponent;
using BK::Component::TransformComponent;
using BK::Math::Quat;
using BK::Math::Vec3;
using FunctionNodePtr = std::shared_ptr<BK::FunctionNode>;

// One step of 1/60 second as a float. The expected values below are worked out from it: at time
// scale 1 a value easing from 0 to 10 moves 10 * Dt = 0.16666668 in one run.
constexpr float Dt = 0.016666668f;

// A reference output for tests: the entity's transform, or null.
TransformComponent* TransformOf(int* id) {
    // The id arrives as an int because the boards carry entity ids that way. A null result is a
    // case the tests use on purpose: it is how a node with a transform input meets a ship without
    // one.
    BKCS::World* world = BK::Manager::BlackboardManager::Current()->GetWorld();
    auto [component, found] = world->TryGetComponent<TransformComponent>(static_cast<Entity>(*id));
    return found ? component : nullptr;
}

// Base of the fixtures here. It points the engine singleton, the serializer, the event bus and the
// working directory at this test's world and scratch folder, and TearDown has to undo each of
// these because they outlive the test.
class GameNodes : public NodeTest::NodeFixture {
protected:
    void SetUp() override {
        NodeFixture::SetUp();
        // SetUp runs for each test while the reflection registry belongs to the process, so the
        // static initialiser registers the types on the first test and is skipped afterwards.
        static const bool typesRegistered = [] {
            Reflection::RegisterTypes();
            BK::Component::RegisterComponentTypes();
            return true;
        }();
        (void)typesRegistered;
        // Makes the helper above a node like any other, so that FeedTransform can place it on the
        // board and link its output to a transform input.
        manager->RegisterFunctionNode("Test Transform Of", &TransformOf, 99, 8);

        previousDirectory = fs::current_path();
        // The test's name is part of the path, so tests with different names don't write into each
        // other's folder when they run at the same time.
        directory = fs::temp_directory_path() /
                    ("brask-game-nodes-" + std::string(testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what a run that stopped before TearDown may have left behind.
        fs::remove_all(directory);
        fs::create_directories(directory / "Resources" / "Prefabs");
        fs::create_directories(directory / "Resources" / "Audio");
        // The working directory has to move before the prefab is saved, since that path is
        // relative, and before the file manager below is built from the current path.
        fs::current_path(directory);
        // The two sound files hold just four characters. The tests look at the event that asks for
        // a sound and at its path, not at decoded audio.
        std::ofstream(directory / "Resources" / "Audio" / "RB.wav") << "RIFF";
        std::ofstream(directory / "Resources" / "Audio" / "RG.wav") << "RIFF";

        // The serializer is a singleton and must be given this world before it can save an entity
        // from it.
        Serializer::Instance().SetWorld(&world);
        // The prefab is made by saving a live entity and destroying it again. After that no entity
        // named "Bullet" is left, so the ones Named finds later come from the test itself.
        const Entity prefab = world.CreateEntity();
        world.AddComponent(prefab, TransformComponent{});
        world.AddComponent(prefab, ObjectComponent{"Bullet"});
        Serializer::Instance().SetFile("Resources/Prefabs/Bullet.prefab");
        // A fatal failure here leaves SetUp at once; the test body is then skipped, but TearDown
        // still runs.
        ASSERT_TRUE(Serializer::Instance().SavePrefab(prefab));
        world.DestroyEntity(prefab);

        engine.timeManager = std::make_shared<BK::Manager::TimeManager>();
        engine.inputManager = std::make_shared<BK::Manager::InputManager>();
        engine.fileManager = std::make_shared<BK::Manager::FileManager>(fs::current_path().string() + "\\Resources");
        cameras = world.RegisterSystem<BK::System::CameraSystem>();

        EventBus::Subscribe<PlaySoundEvent>(this, [this](const PlaySoundEvent* event) {
            // The event is copied, because the handler gets just a pointer and the tests read the
            // fields after the node has run.
            sounds.push_back(*event);
            return false;
        });
    }

    void TearDown() override {
        // The handler captures this fixture, so it must be gone from the bus before the fixture is
        // destroyed.
        EventBus::Unsubscribe(this);
        engine.timeManager.reset();
        engine.inputManager.reset();
        engine.fileManager.reset();
        // The mouse steering test sets the client size on the shared engine object; zeroing it
        // keeps that size out of the next test.
        engine.clientWidth = engine.clientHeight = 0;
        cameras.reset();
        NodeFixture::TearDown();
        // Without this the serializer would keep a pointer to a world that dies with the fixture.
        Serializer::Instance().SetWorld(nullptr);
        // Step out of the scratch folder before deleting it: Windows refuses to remove a directory
        // that is the current one of a process.
        fs::current_path(previousDirectory);
        fs::remove_all(directory);
    }

    // Feeds the input from a new variable and returns the variable's name, so the value the node
    // writes through the input can be read back from the instance.
    template <class T>
    std::string In(const FunctionNodePtr& node, std::size_t index, const T& value) {
        // Feed must come first and nothing may be fed in between: the name is rebuilt from the
        // counter as it stands after this variable was added.
        Feed(node, index, value);
        return "in" + std::to_string(variables);
    }

    template <class T>
    T Var(const std::string& name) {
        BK::VariableNode* variable = instance->FindVariable(name);
        // A non-fatal check, because the ASSERT macros can't be used in a function that returns a
        // value. A missing variable fails the test and yields T{}, so the null pointer isn't
        // followed.
        EXPECT_TRUE(variable) << name;
        return variable ? variable->value->Get<T>() : T{};
    }

    // Links the input to the transform of the entity, looked up on every run.
    void FeedTransform(const FunctionNodePtr& node, std::size_t index, Entity entity) {
        // Places a lookup node, feeds it the id and links its output to the input. The lookup is
        // kept in a list so that Run can run it ahead of the node; a test that wires several nodes
        // in a loop clears the list after each, or the old lookups would keep running.
        auto lookup = Place("Test Transform Of");
        Feed(lookup, 0, static_cast<int>(entity));
        ASSERT_TRUE(manager->CreateLink(board->boardId, lookup->outputs[0].id, node->inputs[index].id));
        lookups.push_back(lookup);
    }

    void Run(const FunctionNodePtr& node, int times = 1) {
        // The lookups run again before each pass, so the node works with a pointer fetched for
        // that pass and not one from before entities were added or changed.
        for (int i = 0; i < times; ++i) {
            for (const auto& lookup : lookups)
                RunNode(lookup);
            RunNode(node);
        }
    }

    // Makes an entity with a transform. The default rotation is the identity, as glm's constructor
    // takes w first.
    Entity Body(const Vec3& position, const Quat& rotation = Quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        const Entity entity = world.CreateEntity();
        TransformComponent transform;
        transform.position = position;
        transform.rotation = rotation;
        // The world matrix is filled in by hand, since nothing in these tests derives it from
        // position and rotation. Translation times rotation puts the position in the last column,
        // where the tests read it back. Changing the position later leaves the matrix as it was,
        // which the controller shooting test relies on.
        transform.worldMatrix = glm::translate(BK::Math::Mat4(1.0f), position) * glm::mat4_cast(rotation);
        transform.modelMatrix = transform.worldMatrix;
        world.AddComponent(entity, transform);
        return entity;
    }

    TransformComponent& Transform(Entity entity) { return world.GetComponent<TransformComponent>(entity); }

    // Collects live entities whose object name matches exactly, in the order the world lists them.
    // Entities without an ObjectComponent are passed over. A template with the same name is found
    // too, so a test that has one can't take the count as the number of shots.
    std::vector<Entity> Named(const std::string& name) {
        std::vector<Entity> found;
        for (Entity entity : world.LiveEntities()) {
            auto [object, has] = world.TryGetComponent<ObjectComponent>(entity);
            if (has && object->name == name)
                found.push_back(entity);
        }
        return found;
    }

    // A reference to the singleton: what a test changes through it stays changed until TearDown
    // puts it back.
    BK::Engine::GameWindow& engine = *BK::Engine::GameWindow::Instance();
    std::shared_ptr<BK::System::CameraSystem> cameras;
    // Lookup nodes that Run has to run before the node under test, in the order they were wired.
    std::vector<FunctionNodePtr> lookups;
    std::vector<PlaySoundEvent> sounds;
    fs::path directory, previousDirectory;
};

// Compares axis by axis, so a failure shows which component is off. Each axis may differ by the
// tolerance.
void ExpectVec3(const Vec3& actual, const Vec3& expected, float tolerance = 1e-5f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// [SECTION] Palette ----------------------------------------------------------------------------

TEST_F(GameNodes, PaletteListsTheFamilyUnderOthersInNameOrder) {
    const std::vector<std::string> family = {"Forward",
                                             "Backward",
                                             "Boost",
                                             "PlayerShoot",
                                             "RailShoot",
                                             "BulletLife",
                                             "ControllerShoot",
                                             "ControllerShipInput",
                                             "ControllerShipUpdate",
                                             "Roll Movement",
                                             "Ship Movement",
                                             "Update VFX",
                                             "Camera Clip",
                                             "Player Damage",
                                             "Bullet Damage",
                                             "Vorn_Pursuit",
                                             "Log Zelm"};
    // Sorted as std::string compares, by character code, so a space comes before a letter: "Bullet
    // Damage" stands before "BulletLife".
    std::vector<std::string> expected = family;
    std::sort(expected.begin(), expected.end());
    std::vector<std::string> shown;
    // The names are gathered in the order the prototypes are iterated. The final comparison thus
    // checks two things at once: a name that isn't registered makes the list shorter, and a wrong
    // order makes it differ. Prototypes outside the family, such as the test's own lookup node,
    // are skipped.
    for (const auto& [name, prototype] : manager->FunctionPrototypes()) {
        if (std::find(family.begin(), family.end(), name) == family.end())
            continue;
        EXPECT_EQ(prototype->category, 8) << name;
        EXPECT_EQ(prototype->subcategory, 8) << name;
        EXPECT_EQ(prototype->flowPins.size(), 1u) << name;
        shown.push_back(name);
    }
    EXPECT_EQ(shown, expected);
}

// The other tests feed pins by position, so a pin added or removed in a node has to be carried
// over to this table and to the code that wires that node.
TEST_F(GameNodes, EachKindHasThePinsOfItsBody) {
    struct Case {
        const char* name;
        std::size_t inputs, outputs;
    };
    const Case cases[] = {
        {"Forward", 2, 0},
        {"Backward", 2, 0},
        {"Boost", 3, 0},
        {"Ship Movement", 4, 0},
        {"Roll Movement", 2, 1},
        {"ControllerShipInput", 11, 0},
        {"ControllerShipUpdate", 14, 0},
        {"PlayerShoot", 11, 0},
        {"RailShoot", 8, 0},
        {"ControllerShoot", 7, 1},
        {"BulletLife", 4, 1},
        {"Bullet Damage", 5, 0},
        {"Player Damage", 5, 0},
        {"Camera Clip", 4, 0},
        {"Vorn_Pursuit", 8, 0},
        {"Update VFX", 16, 0},
        {"Log Zelm", 1, 0},
    };
    for (const Case& c : cases) {
        const auto& prototypes = manager->FunctionPrototypes();
        const auto found = prototypes.find(c.name);
        // Fatal, because the next lines dereference the iterator and must not do so at the end of
        // the map.
        ASSERT_NE(found, prototypes.end()) << c.name;
        EXPECT_EQ(found->second->inputs.size(), c.inputs) << c.name;
        EXPECT_EQ(found->second->outputs.size(), c.outputs) << c.name;
    }
    // These are the inputs that take a transform. They are wired with FeedTransform through a
    // link, while the plain values come from variables.
    EXPECT_TRUE(manager->FunctionPrototypes().at("Log Zelm")->inputs[0].isReference);
    EXPECT_TRUE(manager->FunctionPrototypes().at("ControllerShipUpdate")->inputs[0].isReference);
    EXPECT_TRUE(manager->FunctionPrototypes().at("Vorn_Pursuit")->inputs[2].isReference);
}

// [SECTION] Smoothing ----------------------------------------------------------------------------

TEST_F(GameNodes, SmoothingNodesApproachTheirTargetByTheScaledStep) {
    // A row lists the inputs in pin order; written is the index of the input the node writes its
    // result back to. The rule is value += (target - value) * timeScale * Dt. For the third row
    // that is 4 + 6 * 2 * Dt = 4.2, and a time scale of 0 leaves the value where it was.
    struct Case {
        const char* node;
        std::vector<float> inputs;
        std::size_t written;
        float timeScale;
        float expected;
    };
    // A NaN axis compares false with either threshold, so it has to act like a stick at rest. The
    // Boost and Ship Movement rows sit on and just past 0.2 to show that the limit itself doesn't
    // count: 0.2 leaves the speed at 0, while 0.21 moves it toward 10 and -0.21 toward -10.
    const float nan = std::nanf("");
    const Case cases[] = {
        {"Forward", {0.0f, 10.0f}, 0, 1.0f, 0.16666668f},
        {"Forward", {0.0f, 10.0f}, 0, 0.0f, 0.0f},
        {"Forward", {4.0f, 10.0f}, 0, 2.0f, 4.0f + 6.0f * 2.0f * Dt},
        {"Backward", {0.0f, -10.0f}, 0, 1.0f, -0.16666668f},
        {"Boost", {0.0f, 10.0f, 0.2f}, 0, 1.0f, 0.0f},
        {"Boost", {0.0f, 10.0f, 0.3f}, 0, 1.0f, 0.16666668f},
        {"Ship Movement", {0.2f, 0.0f, 10.0f, -10.0f}, 1, 1.0f, 0.0f},
        {"Ship Movement", {-0.2f, 0.0f, 10.0f, -10.0f}, 1, 1.0f, 0.0f},
        {"Ship Movement", {0.21f, 0.0f, 10.0f, -10.0f}, 1, 1.0f, 0.16666668f},
        {"Ship Movement", {-0.21f, 0.0f, 10.0f, -10.0f}, 1, 1.0f, -0.16666668f},
        {"Ship Movement", {nan, 0.0f, 10.0f, -10.0f}, 1, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        // Set anew for each row, because the time manager is shared by the rows and would keep the
        // scale of the one before.
        engine.timeManager->timeScale = c.timeScale;
        auto node = Place(c.node);
        std::vector<std::string> names;
        for (std::size_t i = 0; i < c.inputs.size(); ++i)
            names.push_back(In(node, i, c.inputs[i]));
        Run(node);
        EXPECT_FLOAT_EQ(Var<float>(names[c.written]), c.expected) << c.node << " input " << c.inputs[0];
    }
}

TEST_F(GameNodes, RollMovementMultiplies) {
    // A plain product with no time step in it: 3 * -2.5 = -7.5, read from the output pin and not
    // from an input variable.
    auto node = Place("Roll Movement");
    Feed(node, 0, 3.0f);
    Feed(node, 1, -2.5f);
    Run(node);
    EXPECT_FLOAT_EQ(Output<float>(node, 0), -7.5f);
}

TEST_F(GameNodes, WithoutATimeManagerTheTimedNodesDoNothingAndSaySo) {
    // Takes away the manager that SetUp installed. The node then has no step to work with and must
    // leave its value at 1 and not ease it toward 10.
    engine.timeManager.reset();
    auto node = Place("Forward");
    const std::string value = In(node, 0, 1.0f);
    Feed(node, 1, 10.0f);
    testing::internal::CaptureStdout();
    Run(node);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("Forward: no time manager"), std::string::npos);
    EXPECT_FLOAT_EQ(Var<float>(value), 1.0f);
}

// [SECTION] Steering -----------------------------------------------------------------------------

struct ShipInput {
    // Neutral defaults, so a test sets just the fields it is about. With axes, throttle and boost
    // at 0 the speeds have nothing to move toward, and stick mode reads x and y from their pins
    // and not from the cursor.
    bool hold = false;
    float vertical = 0.0f, horizontal = 0.0f, deadZone = 0.0f, maxSpeed = 10.0f, rate = 1.0f;
    float x = 0.0f, y = 0.0f, throttle = 0.0f, boost = 0.0f;
    bool stick = true;
};

// Names of the variables behind the inputs that the node writes back, for reading them after a
// run.
struct ShipInputPins {
    std::string vertical, horizontal, x, y;
};

class ShipInputNode : public GameNodes {
protected:
    // The numbers are pin positions, so their order has to match the node's parameters. Inputs 1,
    // 2, 6 and 7 go through In because their values are read back; the others are just fed.
    ShipInputPins Wire(const FunctionNodePtr& node, const ShipInput& in) {
        ShipInputPins pins;
        Feed(node, 0, in.hold);
        pins.vertical = In(node, 1, in.vertical);
        pins.horizontal = In(node, 2, in.horizontal);
        Feed(node, 3, in.deadZone);
        Feed(node, 4, in.maxSpeed);
        Feed(node, 5, in.rate);
        pins.x = In(node, 6, in.x);
        pins.y = In(node, 7, in.y);
        Feed(node, 8, in.throttle);
        Feed(node, 9, in.boost);
        Feed(node, 10, in.stick);
        return pins;
    }

    // Makes a camera with the given field of view and puts it in use. A later call replaces the
    // active camera, so in a loop each row works on a lens of its own.
    Entity Camera(float fov) {
        const Entity camera = Body(Vec3(0.0f));
        CameraComponent lens;
        lens.fov = fov;
        world.AddComponent(camera, lens);
        cameras->activeCamera = camera;
        return camera;
    }
};

TEST_F(ShipInputNode, MouseModeScalesTheCursorByTheShorterSide) {
    // The expected 0.5 for a cursor at 81 fits full deflection at 162, which is 15 percent of the
    // shorter side (1080). Scaled by the width of 1920 the same cursor would give about 0.28. The
    // speed then eases from 0 toward 0.5 * 10 by one step: 5 * Dt = 0.0833. In the second row 0.5
    // lies inside the dead zone of 0.6, so x becomes 0 and the speed stays at 3.
    engine.clientWidth = 1920;
    engine.clientHeight = 1080;
    engine.inputManager->cursorPoint = {81, 0};
    Camera(50.0f);
    struct Case {
        float deadZone;
        float x, startHorizontal, horizontal;
    };
    // With both axes dead the speeds are left alone.
    for (const Case& c : {Case{0.0f, 0.5f, 0.0f, 0.5f * 10.0f * Dt}, Case{0.6f, 0.0f, 3.0f, 3.0f}}) {
        ShipInput in;
        in.stick = false;
        in.deadZone = c.deadZone;
        in.horizontal = c.startHorizontal;
        auto node = Place("ControllerShipInput");
        const ShipInputPins pins = Wire(node, in);
        Run(node);
        EXPECT_FLOAT_EQ(Var<float>(pins.x), c.x) << c.deadZone;
        EXPECT_FLOAT_EQ(Var<float>(pins.y), 0.0f);
        EXPECT_FLOAT_EQ(Var<float>(pins.horizontal), c.horizontal) << c.deadZone;
        EXPECT_FLOAT_EQ(Var<float>(pins.vertical), 0.0f);
    }
}

TEST_F(ShipInputNode, StickModeClampsTheAxesAndHoldKeepsTheSpeeds) {
    struct Case {
        bool hold;
        float deadZone, x, y;
        float clampedX, clampedY, horizontal, vertical;
    };
    // The rate is 2 in all rows. In the first, x = 2 is clamped to 1 and the speed moves toward 10
    // by 2 * Dt, giving 0.3333. Hold still clamps the axes but leaves both speeds at 0. In the
    // third, 0.05 falls inside the dead zone of 0.1 and becomes 0. In the last, x keeps its 0.8,
    // but the speed carries an extra factor of 0.5, which equals 1 minus the dead zone.
    const Case cases[] = {
        {false, 0.0f, 2.0f, -0.5f, 1.0f, -0.5f, 10.0f * 2.0f * Dt, -0.5f * 10.0f * 2.0f * Dt},
        {true, 0.0f, 2.0f, -0.5f, 1.0f, -0.5f, 0.0f, 0.0f},
        {false, 0.1f, 0.05f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {false, 0.5f, 0.8f, 0.0f, 0.8f, 0.0f, 0.5f * 0.8f * 10.0f * 2.0f * Dt, 0.0f},
    };
    for (const Case& c : cases) {
        ShipInput in;
        in.hold = c.hold;
        in.x = c.x;
        in.y = c.y;
        in.rate = 2.0f;
        in.deadZone = c.deadZone;
        auto node = Place("ControllerShipInput");
        const ShipInputPins pins = Wire(node, in);
        Run(node);
        EXPECT_FLOAT_EQ(Var<float>(pins.x), c.clampedX) << c.hold << " " << c.x;
        EXPECT_FLOAT_EQ(Var<float>(pins.y), c.clampedY);
        EXPECT_FLOAT_EQ(Var<float>(pins.horizontal), c.horizontal) << c.hold << " " << c.x;
        EXPECT_FLOAT_EQ(Var<float>(pins.vertical), c.vertical);
    }
}

TEST_F(ShipInputNode, FieldOfViewFollowsThrottleAndBoostWithinItsBounds) {
    // The most the field of view may change in one run, 20 * Dt = 0.3333. A row closer to its goal
    // than this must land on the goal and not pass it.
    const float s = 20.0f * Dt;
    struct Case {
        float throttle, boost, fov, expected;
    };
    // Forward throttle alone heads for 45 from either side; with boost it heads for 55. Reverse
    // throttle heads for 30 even when boost is on (44 goes down). With no throttle, boost still
    // widens and no boost leaves the view alone. A result outside 30 to 55 is clamped, so 20 jumps
    // to 30 and 60 to 55. NaN throttle matches neither sign and behaves like none.
    const Case cases[] = {
        {1.0f, 0.0f, 50.0f, 50.0f - s},  {1.0f, 0.0f, 45.1f, 45.0f},
        {1.0f, 0.0f, 40.0f, 40.0f + s},  {1.0f, 0.0f, 44.9f, 45.0f},
        {1.0f, 0.0f, 20.0f, 30.0f},      {1.0f, 1.0f, 50.0f, 50.0f + s},
        {1.0f, 1.0f, 54.9f, 55.0f},      {-1.0f, 0.0f, 50.0f, 50.0f - s},
        {-1.0f, 0.0f, 30.1f, 30.0f},     {-1.0f, 0.0f, 60.0f, 55.0f},
        {-1.0f, 1.0f, 44.0f, 44.0f - s}, {0.0f, 0.0f, 50.0f, 50.0f},
        {0.0f, 1.0f, 54.9f, 55.0f},      {std::nanf(""), 0.3f, 40.0f, 40.0f + s},
    };
    for (const Case& c : cases) {
        const Entity camera = Camera(c.fov);
        ShipInput in;
        in.throttle = c.throttle;
        in.boost = c.boost;
        auto node = Place("ControllerShipInput");
        Wire(node, in);
        Run(node);
        EXPECT_FLOAT_EQ(world.GetComponent<CameraComponent>(camera).fov, c.expected)
            << "throttle " << c.throttle << " boost " << c.boost << " fov " << c.fov;
    }
}

TEST_F(ShipInputNode, FieldOfViewSettlesAtFortyFiveWhenCruising) {
    const Entity camera = Camera(50.0f);
    ShipInput in;
    in.throttle = 1.0f;
    auto node = Place("ControllerShipInput");
    Wire(node, in);
    // From 50 to 45 at 0.3333 a run takes about 15 runs. The runs left over check that the view
    // rests on 45 and doesn't swing around it.
    Run(node, 40);
    EXPECT_FLOAT_EQ(world.GetComponent<CameraComponent>(camera).fov, 45.0f);
}

struct ShipUpdate {
    // Both activities default to 1, which keeps the axes as fed; an activity of 0 makes the node
    // clear its axis. Tests change just the fields they need.
    Vec3 currentRotation = Vec3(0.0f);
    float x = 0.0f, y = 0.0f, forwardSpeed = 0.0f, throttle = 0.0f, roll = 0.0f, rollRate = 1.0f;
    float pitchLevel = 0.0f, yawLevel = 0.0f, yActivity = 1.0f, xActivity = 1.0f;
    bool inverted = false;
};

// Variables behind the inputs that the node writes: the motion, the axes, the roll and the two
// levels.
struct ShipUpdatePins {
    std::string motion, x, y, roll, pitchLevel, yawLevel;
};

class ShipUpdateNode : public GameNodes {
protected:
    // Wires the node by pin position and links the ship's transform to input 0 through a lookup. A
    // caller that wires again in a loop must clear the lookups first.
    ShipUpdatePins Wire(const FunctionNodePtr& node, Entity ship, const ShipUpdate& in) {
        ShipUpdatePins pins;
        FeedTransform(node, 0, ship);
        Feed(node, 1, in.currentRotation);
        // Starts at 9 on each axis, a value no case computes, so a motion the node left alone can
        // be told from one it wrote as 0.
        pins.motion = In(node, 2, Vec3(9.0f));
        pins.x = In(node, 3, in.x);
        pins.y = In(node, 4, in.y);
        Feed(node, 5, in.forwardSpeed);
        Feed(node, 6, in.throttle);
        pins.roll = In(node, 7, in.roll);
        Feed(node, 8, in.rollRate);
        pins.pitchLevel = In(node, 9, in.pitchLevel);
        pins.yawLevel = In(node, 10, in.yawLevel);
        Feed(node, 11, in.yActivity);
        Feed(node, 12, in.xActivity);
        Feed(node, 13, in.inverted);
        return pins;
    }
};

TEST_F(ShipUpdateNode, MotionFollowsTheAxesAndTheForwardSpeed) {
    // The factor the motion is expected to carry, 50 * Dt = 0.8333. With y = 0.6 the vertical part
    // is -0.5, and with a forward speed of 2 the last part is 1.6667.
    const float scale = 50.0f * Dt;
    struct Case {
        float x, y, xActivity, yActivity;
        bool inverted;
        Vec3 motion;
        float leftX, leftY;
    };
    // An activity of 0 drops that axis from the motion and also writes 0 back to its input, which
    // leftX and leftY check. Inverted turns the sign of the x part and leaves the y part as it is.
    const Case cases[] = {
        {0.5f, 0.6f, 0.0f, 1.0f, false, Vec3(0.0f, -0.6f * scale, 2.0f * scale), 0.0f, 0.6f},
        {0.5f, 0.6f, 1.0f, 0.0f, false, Vec3(-0.5f * scale, 0.0f, 2.0f * scale), 0.5f, 0.0f},
        {0.5f, 0.6f, 1.0f, 1.0f, true, Vec3(0.5f * scale, -0.6f * scale, 2.0f * scale), 0.5f, 0.6f},
    };
    for (const Case& c : cases) {
        const Entity ship = Body(Vec3(0.0f));
        ShipUpdate in;
        in.x = c.x;
        in.y = c.y;
        in.xActivity = c.xActivity;
        in.yActivity = c.yActivity;
        in.inverted = c.inverted;
        in.forwardSpeed = 2.0f;
        in.throttle = 1.0f;
        auto node = Place("ControllerShipUpdate");
        const ShipUpdatePins pins = Wire(node, ship, in);
        Run(node);
        ExpectVec3(Var<Vec3>(pins.motion), c.motion);
        EXPECT_FLOAT_EQ(Var<float>(pins.x), c.leftX);
        EXPECT_FLOAT_EQ(Var<float>(pins.y), c.leftY);
        lookups.clear();
    }
}

TEST_F(ShipUpdateNode, LevelsDecayOnALevelShipAndLeanAgainstATurnedOne) {
    struct Case {
        Quat rotation;
        float pitch, yaw;
        float expectedPitch, expectedYaw;
    };
    const Quat level(1.0f, 0.0f, 0.0f, 0.0f);
    const Quat yawed = glm::angleAxis(glm::radians(30.0f), Vec3(0.0f, 1.0f, 0.0f));
    const Quat yawedBack = glm::angleAxis(glm::radians(-30.0f), Vec3(0.0f, 1.0f, 0.0f));
    // On a level ship each level eases toward 0 by one step, so 0.5 becomes about 0.4917. A very
    // small one snaps to 0: 0.004 does, while 0.006 just decays. On the ship turned by 30 degrees
    // the yaw level eases toward -1, hence -Dt. The last row starts at -1, where a decay would
    // show as -0.9833.
    const Case cases[] = {
        {level, 0.5f, -0.5f, 0.5f * (1.0f - Dt), -0.5f * (1.0f - Dt)},
        {level, 0.004f, 0.006f, 0.0f, 0.006f * (1.0f - Dt)},
        {yawed, 0.0f, 0.0f, 0.0f, -Dt},
        {yawedBack, 0.0f, -1.0f, 0.0f, -1.0f},  // -30 < 180: toward -1, already there
    };
    for (const Case& c : cases) {
        const Entity ship = Body(Vec3(0.0f), c.rotation);
        ShipUpdate in;
        in.pitchLevel = c.pitch;
        in.yawLevel = c.yaw;
        auto node = Place("ControllerShipUpdate");
        const ShipUpdatePins pins = Wire(node, ship, in);
        Run(node);
        // The tolerance is far below one step of 0.0167, so a level that moved when it should have
        // stayed can't slip through.
        EXPECT_NEAR(Var<float>(pins.pitchLevel), c.expectedPitch, 1e-6f) << c.pitch;
        EXPECT_NEAR(Var<float>(pins.yawLevel), c.expectedYaw, 1e-6f) << c.yaw;
        lookups.clear();
    }
}

TEST_F(ShipUpdateNode, RollEasesFromTheCurrentRollTowardTheClampedTarget) {
    struct Case {
        float roll, y, z, rate, expected;
    };
    // The target is the roll less y, clamped to 45 either way, and the easing starts from the z of
    // the current rotation and not from the old roll. In the second row 50 is cut to 45 and the
    // result is 10 + 35 * 2 * Dt = 11.1667. In the third a rate of 60 makes the step 1, so the
    // roll lands on the clamped target of -45.
    const Case cases[] = {
        {0.0f, 0.6f, 0.0f, 1.0f, -0.6f * Dt},
        {50.0f, 0.0f, 10.0f, 2.0f, 10.0f + 35.0f * 2.0f * Dt},  // target clamped to 45
        {-60.0f, 0.0f, 0.0f, 60.0f, -45.0f},
    };
    for (const Case& c : cases) {
        const Entity ship = Body(Vec3(0.0f));
        ShipUpdate in;
        in.roll = c.roll;
        in.y = c.y;
        in.currentRotation = Vec3(0.0f, 0.0f, c.z);
        in.rollRate = c.rate;
        auto node = Place("ControllerShipUpdate");
        const ShipUpdatePins pins = Wire(node, ship, in);
        Run(node);
        EXPECT_NEAR(Var<float>(pins.roll), c.expected, 1e-4f) << c.roll;
        lookups.clear();
    }
}

TEST_F(ShipUpdateNode, AShipWithoutATransformChangesNothing) {
    const Entity ship = world.CreateEntity();
    ShipUpdate in;
    in.x = 0.5f;
    // With an activity of 0 a normal run would clear x. That x is still 0.5 afterwards shows the
    // node checks the transform before it writes anything.
    in.xActivity = 0.0f;
    auto node = Place("ControllerShipUpdate");
    const ShipUpdatePins pins = Wire(node, ship, in);
    testing::internal::CaptureStdout();
    Run(node);
    EXPECT_NE(testing::internal::GetCapturedStdout().find("ControllerShipUpdate:"), std::string::npos);
    EXPECT_FLOAT_EQ(Var<float>(pins.x), 0.5f);
    ExpectVec3(Var<Vec3>(pins.motion), Vec3(9.0f));
}

// [SECTION] Shooting -----------------------------------------------------------------------------

class Shooting : public GameNodes {
protected:
    // Builds the ship, two muzzles and two flashes. The base SetUp must run first, since it
    // installs the managers and stores the prefab that the shooting nodes spawn.
    void SetUp() override {
        GameNodes::SetUp();
        // The ship is turned while the muzzles keep the identity rotation, so a bullet that took
        // its rotation from the muzzle would be noticed.
        ship = Body(Vec3(0.0f, 0.0f, -2.0f), glm::angleAxis(glm::radians(90.0f), Vec3(0.0f, 1.0f, 0.0f)));
        // The sound event has to name this emitter as its source.
        world.AddComponent(ship, AudioEmitterComponent{});
        leftMuzzle = Body(Vec3(-1.0f, 0.5f, 3.0f));
        rightMuzzle = Body(Vec3(1.0f, 0.5f, 3.0f));
        leftFlash = Body(Vec3(0.0f));
        rightFlash = Body(Vec3(0.0f));
    }

    // The runs (1-based) after which the bullet count grew, and by how much each time.
    std::vector<int> FiringRuns(const FunctionNodePtr& node, int runs, std::size_t perShot) {
        std::vector<int> firing;
        for (int run = 1; run <= runs; ++run) {
            // Counting before and after each run tells which run fired, whatever number of bullets
            // earlier shots left in the world. A run that adds a number other than perShot fails
            // but is still listed.
            const std::size_t before = Named("Bullet").size();
            Run(node);
            const std::size_t added = Named("Bullet").size() - before;
            if (added > 0) {
                EXPECT_EQ(added, perShot) << "run " << run;
                firing.push_back(run);
            }
        }
        return firing;
    }

    // Wires the node by pin position and hands back the name of the cooldown variable when asked.
    // Input 6 is what the cooldown is set back by: after a shot it reads -0.5.
    FunctionNodePtr PlayerShoot(float cooldown, const std::string& prefab, std::string* cooldownName = nullptr) {
        auto node = Place("PlayerShoot");
        Feed(node, 0, static_cast<int>(leftMuzzle));
        Feed(node, 1, static_cast<int>(rightMuzzle));
        Feed(node, 2, static_cast<int>(leftFlash));
        Feed(node, 3, static_cast<int>(rightFlash));
        Feed(node, 4, static_cast<int>(ship));
        const std::string name = In(node, 5, cooldown);
        if (cooldownName)
            *cooldownName = name;
        Feed(node, 6, 0.5f);
        Feed(node, 7, 0.0f);
        Feed(node, 8, prefab);
        Feed(node, 9, 0.0f);
        Feed(node, 10, 0.0f);
        return node;
    }

    // Wires the node by pin position. The marker defaults to -1, meaning no marker entity, and the
    // name of the timer variable is handed back when asked.
    FunctionNodePtr RailShoot(float timer, const std::string& prefab, std::string* timerName = nullptr,
                              int marker = -1) {
        auto node = Place("RailShoot");
        Feed(node, 0, static_cast<int>(leftMuzzle));
        Feed(node, 1, marker);
        Feed(node, 2, static_cast<int>(ship));
        const std::string name = In(node, 3, timer);
        if (timerName)
            *timerName = name;
        Feed(node, 4, 0.0f);
        Feed(node, 5, 0.0f);
        Feed(node, 6, prefab);
        Feed(node, 7, 0.0f);
        return node;
    }

    Entity ship = NoEntity, leftMuzzle = NoEntity, rightMuzzle = NoEntity, leftFlash = NoEntity, rightFlash = NoEntity;
};

TEST_F(Shooting, PlayerShootFiresOnItsSecondRunThenEveryThirtyFirst) {
    auto node = PlayerShoot(0.0f, "Bullet.prefab");
    // The cooldown must be above 0 to fire, and it is checked before the step is added. Run 1
    // finds 0 and just adds Dt; run 2 fires and sets it to -0.5. Thirty runs bring it back to
    // about 0 and the one after fires, which gives 2, 33 and 64. A pair of bullets makes one
    // sound, so three shots give three sounds.
    EXPECT_EQ(FiringRuns(node, 70, 2), (std::vector<int>{2, 33, 64}));
    EXPECT_EQ(sounds.size(), 3u);
}

TEST_F(Shooting, PlayerShootPlacesBulletsAndFlashesAtTheMuzzlesAndPlaysItsSound) {
    std::string cooldown;
    // A cooldown that is already positive lets the very first run fire.
    auto node = PlayerShoot(0.1f, "Bullet.prefab", &cooldown);
    Run(node);
    EXPECT_FLOAT_EQ(Var<float>(cooldown), -0.5f);
    const std::vector<Entity> bullets = Named("Bullet");
    ASSERT_EQ(bullets.size(), 2u);
    const Quat shipRotation = Transform(ship).rotation;
    // Pairs the first bullet with the left muzzle and the second with the right, so it counts on
    // the left one being listed first by the world.
    for (auto [bullet, flash, muzzle] :
         {std::tuple{bullets[0], leftFlash, leftMuzzle}, std::tuple{bullets[1], rightFlash, rightMuzzle}}) {
        for (Entity placed : {bullet, flash}) {
            // Column 3 of the world matrix is its translation, so this is the muzzle's place in
            // the world and not its local position.
            ExpectVec3(Transform(placed).position, Vec3(Transform(muzzle).worldMatrix[3]));
            EXPECT_EQ(Transform(placed).rotation, shipRotation);
        }
    }
    ASSERT_EQ(sounds.size(), 1u);
    // Compares addresses: the event must point at the ship's own component, not at a copy of it.
    EXPECT_EQ(sounds[0].emitter, &world.GetComponent<AudioEmitterComponent>(ship));
    EXPECT_EQ(sounds[0].loadType, 0);
    EXPECT_EQ(sounds[0].settingType, 0);
    EXPECT_EQ(sounds[0].modeTags, 0x00100000);
    // The path the audio system keys clips by, shared with the audio nodes and the scripts.
    EXPECT_EQ(sounds[0].clipPath, "Resources\\Audio\\RB.wav");
}

TEST_F(Shooting, AFailedSpawnKeepsTheCooldownAndTimerSoTheNextRunTriesAgain) {
    std::string cooldown, timer;
    auto player = PlayerShoot(1.0f, "Missing.prefab", &cooldown);
    // Both nodes are ready to fire from the start, the player with a cooldown above 0 and the rail
    // with its timer past 0.5, so each run attempts a spawn and fails on a prefab that doesn't
    // exist.
    auto rail = RailShoot(0.6f, "Missing.prefab", &timer);
    Run(player, 3);
    RunNode(rail);
    EXPECT_TRUE(Named("Bullet").empty());
    EXPECT_FLOAT_EQ(Var<float>(cooldown), 1.0f);
    // Checked as a lower bound: what counts is that the timer still stands at or above the value
    // that lets the next run fire.
    EXPECT_GE(Var<float>(timer), 0.5f);
    EXPECT_TRUE(sounds.empty());
}

TEST_F(Shooting, RailShootFiresOnTheThirtiethRunThenEverySixty) {
    auto node = RailShoot(0.0f, "Bullet.prefab");
    // Thirty steps of Dt take the timer from 0 to the 0.5 at which it fires, on that same run.
    // From then on sixty steps, one second, lie between shots.
    EXPECT_EQ(FiringRuns(node, 160, 1), (std::vector<int>{30, 90, 150}));
    ASSERT_EQ(sounds.size(), 3u);
    EXPECT_NE(sounds[0].clipPath.find("RG.wav"), std::string::npos);
}

TEST_F(Shooting, RailShootPlacesItsBulletOrElseItsMarkerAtTheMuzzle) {
    const Entity marker = Body(Vec3(7.0f));
    auto node = RailShoot(0.0f, "Bullet.prefab", nullptr, static_cast<int>(marker));
    // One step leaves the timer far below 0.5, so this run doesn't fire and the marker is moved to
    // the muzzle instead.
    Run(node);
    ExpectVec3(Transform(marker).position, Vec3(Transform(leftMuzzle).worldMatrix[3]));
    EXPECT_EQ(Transform(marker).rotation, Transform(ship).rotation);
    // Together with the run above this makes thirty, the first one that fires.
    Run(node, 29);
    const std::vector<Entity> bullets = Named("Bullet");
    ASSERT_EQ(bullets.size(), 1u);
    ExpectVec3(Transform(bullets[0]).position, Vec3(Transform(leftMuzzle).worldMatrix[3]));
    EXPECT_EQ(Transform(bullets[0]).rotation, Transform(ship).rotation);
}

TEST_F(Shooting, TimeScaleZeroNeverFires) {
    // With a scale of 0 the step added each run is 0. The cooldown stays at 0, which isn't above
    // 0, and the timer stays short of 0.5, however often the nodes run.
    engine.timeManager->timeScale = 0.0f;
    auto player = PlayerShoot(0.0f, "Bullet.prefab");
    auto rail = RailShoot(0.0f, "Bullet.prefab");
    Run(player, 100);
    Run(rail, 100);
    EXPECT_TRUE(Named("Bullet").empty());
}

TEST_F(Shooting, ControllerShootClonesTheTemplateWhileTheTriggerIsHeld) {
    // The template carries the name the other tests count by, so this test spots a shot by the id
    // the node writes to input 2 and not by the number of bullets.
    const Entity bulletTemplate = Body(Vec3(0.0f));
    world.AddComponent(bulletTemplate, ObjectComponent{"Bullet"});
    const Quat turn = glm::angleAxis(glm::radians(90.0f), Vec3(0.0f, 1.0f, 0.0f));
    Transform(leftMuzzle).rotation = turn;
    // This node takes the muzzle's own position and rotation, unlike PlayerShoot, which reads the
    // world matrix. The matrix still holds (-1, 0.5, 3), so the check on the clone tells the two
    // apart.
    Transform(leftMuzzle).position = Vec3(4.0f, 5.0f, 6.0f);  // differs from its world position

    struct Case {
        float trigger;
        std::vector<int> firing;
    };
    // A held trigger gives the same rhythm as PlayerShoot with a cooldown set back by 0.5. A NaN
    // trigger counts as released.
    for (const Case& c : {Case{1.0f, {2, 33, 64}}, Case{0.0f, {}}, Case{std::nanf(""), {}}}) {
        auto node = Place("ControllerShoot");
        Feed(node, 0, static_cast<int>(leftMuzzle));
        Feed(node, 1, static_cast<int>(bulletTemplate));
        const std::string bullet = In(node, 2, -1);
        Feed(node, 3, 3.0f);
        const std::string cooldown = In(node, 4, 0.0f);
        Feed(node, 5, 0.5f);
        Feed(node, 6, c.trigger);
        std::vector<int> firing;
        for (int run = 1; run <= 70; ++run) {
            const int before = Var<int>(bullet);
            Run(node);
            const Vec3 velocity = Output<Vec3>(node, 0);
            // An unchanged id means no shot, and then the velocity output must be zero and not the
            // one left from the last shot.
            if (Var<int>(bullet) == before) {
                ExpectVec3(velocity, Vec3(0.0f));
                continue;
            }
            firing.push_back(run);
            const Entity clone = static_cast<Entity>(Var<int>(bullet));
            ExpectVec3(Transform(clone).position, Vec3(4.0f, 5.0f, 6.0f));
            EXPECT_EQ(Transform(clone).rotation, turn);
            // The speed of 3 on input 3 points along the muzzle's forward axis. A quarter turn
            // about Y carries (0, 0, 3) to (3, 0, 0).
            ExpectVec3(velocity, turn * Vec3(0.0f, 0.0f, 3.0f));
            EXPECT_FLOAT_EQ(Var<float>(cooldown), -0.5f);
        }
        EXPECT_EQ(firing, c.firing) << "trigger " << c.trigger;
    }
}

// [SECTION] Bullets ------------------------------------------------------------------------------

TEST_F(GameNodes, BulletLifeDecaysThenDestroysTheBulletOnTheFollowingRun) {
    const Entity bullet = Body(Vec3(0.0f));
    world.AddComponent(bullet, ObjectComponent{"Shell"});
    auto node = Place("BulletLife");
    Feed(node, 0, static_cast<int>(bullet));
    Feed(node, 1, 0.1f);
    // The life is shorter than one decay of 0.1. The first run takes it to -0.05 without a time
    // step in the sum, and doesn't yet destroy the bullet, since it was above 0 when the run
    // began.
    const std::string life = In(node, 2, 0.05f);
    const std::string destroyed = In(node, 3, false);

    testing::internal::CaptureStdout();
    Run(node);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FLOAT_EQ(Output<float>(node, 0), 0.05f - 0.1f);
    EXPECT_FALSE(Var<bool>(destroyed));

    testing::internal::CaptureStdout();
    Run(node);
    // Compared as a whole and not searched, so an extra or repeated line fails as well.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "Destroyed Bullet ID: " + std::to_string(bullet) + "\nDeleting Entity : Shell\n");
    EXPECT_FLOAT_EQ(Output<float>(node, 0), 0.0f);
    EXPECT_TRUE(Var<bool>(destroyed));
    EXPECT_TRUE(world.DestructionQueue().contains(bullet));
    EXPECT_TRUE(world.IsAlive(bullet));  // until the frame destroys the queue

    testing::internal::CaptureStdout();
    // Once the destroyed flag is set the node must do nothing more: no second message, and the
    // life stays at -0.05.
    Run(node, 2);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FLOAT_EQ(Output<float>(node, 0), 0.0f);
    EXPECT_FLOAT_EQ(Var<float>(life), 0.05f - 0.1f);
}

TEST_F(GameNodes, BulletDamageCountsOnlyHitsByEntitiesTaggedBullet) {
    struct Case {
        const char* tag;
        float health, damage;
        bool dead;
        float expectedHealth;
        bool expectedDead;
    };
    // The tag has to match in case too, so "bullet" doesn't count. A hit takes 10 - 10 = 0 and
    // sets dead, or 20 - 5 = 15 and doesn't. When dead is already set the health is left at 10.
    const Case cases[] = {
        {"Bullet", 10.0f, 10.0f, false, 0.0f, true},   {"Bullet", 20.0f, 5.0f, false, 15.0f, false},
        {"bullet", 10.0f, 10.0f, false, 10.0f, false}, {"Bullet", 10.0f, 10.0f, true, 10.0f, true},
        {"", 10.0f, 10.0f, false, 10.0f, false},
    };
    // Both nodes get the same rows. Player Damage has the same pins but is expected to leave
    // health and dead as they were in each case.
    for (const char* node : {"Bullet Damage", "Player Damage"}) {
        for (const Case& c : cases) {
            const Entity other = world.CreateEntity();
            world.SetTag(other, c.tag);
            auto damage = Place(node);
            Feed(damage, 0, static_cast<int>(other));
            Feed(damage, 1, 0);
            const std::string health = In(damage, 2, c.health);
            Feed(damage, 3, c.damage);
            const std::string dead = In(damage, 4, c.dead);
            Run(damage);
            const bool counts = std::string(node) == "Bullet Damage";
            EXPECT_FLOAT_EQ(Var<float>(health), counts ? c.expectedHealth : c.health) << node << " " << c.tag;
            EXPECT_EQ(Var<bool>(dead), counts ? c.expectedDead : c.dead) << node << " " << c.tag;
        }
    }
}

// [SECTION] Camera and pursuit -------------------------------------------------------------------

TEST_F(GameNodes, CameraClipEasesTheCameraOntoTheTargetsWorldPose) {
    const Quat turn = glm::angleAxis(glm::radians(90.0f), Vec3(0.0f, 1.0f, 0.0f));
    struct Case {
        float positionRate, rotationRate;
        Vec3 position;
        Quat rotation;
    };
    const Quat identity(1.0f, 0.0f, 0.0f, 0.0f);
    // The share of the way covered in a run is the rate times Dt: 60 gives 1 and reaches the
    // target, 30 gives a half, 0 stays put. The rotation is blended component by component, so the
    // half-way result has w = 0.8536 and y = 0.3536, a length of about 0.92, and is compared as it
    // is.
    const Case cases[] = {
        {60.0f, 60.0f, Vec3(3.0f, 4.0f, 5.0f), turn},
        {30.0f, 0.0f, Vec3(1.5f, 2.0f, 2.5f), identity},
        {0.0f, 30.0f, Vec3(0.0f), turn * 0.5f + identity * 0.5f},  // not normalised
    };
    for (const Case& c : cases) {
        const Entity target = Body(Vec3(3.0f, 4.0f, 5.0f), turn);
        // A scale of 2 in the world matrix must not find its way into the camera's rotation.
        // Multiplied on the right, it leaves the translation as it was.
        Transform(target).worldMatrix = Transform(target).worldMatrix * glm::scale(BK::Math::Mat4(1.0f), Vec3(2.0f));
        const Entity camera = Body(Vec3(0.0f));
        auto node = Place("Camera Clip");
        Feed(node, 0, static_cast<int>(target));
        Feed(node, 1, static_cast<int>(camera));
        Feed(node, 2, c.positionRate);
        Feed(node, 3, c.rotationRate);
        Run(node);
        ExpectVec3(Transform(camera).position, c.position, 1e-4f);
        const Quat rotation = Transform(camera).rotation;
        EXPECT_NEAR(rotation.x, c.rotation.x, 1e-4f);
        EXPECT_NEAR(rotation.y, c.rotation.y, 1e-4f);
        EXPECT_NEAR(rotation.z, c.rotation.z, 1e-4f);
        EXPECT_NEAR(rotation.w, c.rotation.w, 1e-4f);
    }
}

TEST_F(GameNodes, VornPursuitSteersTowardAFarGoalAtMostAtMaximumSpeed) {
    struct Case {
        float targetDistance;
        Vec3 goal;
        float maxSpeed;
        Vec3 expected;
    };
    // The starting velocity, which no moving row expects, so a node that didn't steer shows it
    // unchanged.
    const Vec3 untouched(7.0f, 7.0f, 7.0f);
    // The pursuer stands at the origin, so the goal is also the offset to it. The velocity is that
    // offset, cut to the maximum speed: 30 becomes 4, while 12 under a limit of 100 stays 12. With
    // the target 5 away and the goal 3 away nothing is written; the same goal with the target at
    // 25 does steer.
    const Case cases[] = {
        {5.0f, Vec3(3.0f, 0.0f, 0.0f), 4.0f, untouched},
        {5.0f, Vec3(30.0f, 0.0f, 0.0f), 4.0f, Vec3(4.0f, 0.0f, 0.0f)},
        {5.0f, Vec3(0.0f, 12.0f, 0.0f), 100.0f, Vec3(0.0f, 12.0f, 0.0f)},
        {25.0f, Vec3(3.0f, 0.0f, 0.0f), 4.0f, Vec3(3.0f, 0.0f, 0.0f)},
        {20.0f, Vec3(0.0f, 0.0f, 8.0f), 2.0f, Vec3(0.0f, 0.0f, 2.0f)},
    };
    for (const Case& c : cases) {
        const Entity pursuer = Body(Vec3(0.0f));
        const Entity target = Body(Vec3(0.0f, 0.0f, c.targetDistance));
        auto node = Place("Vorn_Pursuit");
        Feed(node, 0, static_cast<int>(pursuer));
        Feed(node, 1, static_cast<int>(target));
        FeedTransform(node, 2, pursuer);
        Feed(node, 3, 1);
        const std::string velocity = In(node, 4, untouched);
        Feed(node, 5, c.maxSpeed);
        Feed(node, 6, 0.0f);
        Feed(node, 7, c.goal);
        Run(node);
        ExpectVec3(Var<Vec3>(velocity), c.expected);
        lookups.clear();
    }
}

// [SECTION] Nodes without effect ---------------------------------------------------------------

TEST_F(GameNodes, LogZelmPrintsItsLineAndUpdateVfxChangesNothing) {
    const Entity entity = Body(Vec3(1.0f));
    auto log = Place("Log Zelm");
    FeedTransform(log, 0, entity);
    testing::internal::CaptureStdout();
    // The board has no lookup but this one, which has to run first to give the node its transform.
    Run(log);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "LOGGING THINGS \n");

    auto vfx = Place("Update VFX");
    std::vector<std::string> names;
    // The first four inputs take numbers and the other twelve take entity ids, so the two loops
    // feed different types.
    for (std::size_t i = 0; i < 4; ++i)
        names.push_back(In(vfx, i, 1.5f));
    for (std::size_t i = 4; i < 16; ++i)
        names.push_back(In(vfx, i, static_cast<int>(entity)));
    const std::size_t alive = world.LiveEntities().size();
    testing::internal::CaptureStdout();
    // RunNode and not Run, as the log node's lookup is still in the list and has no part here.
    RunNode(vfx);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(Var<float>(names[i]), 1.5f);
    for (std::size_t i = 4; i < 16; ++i)
        EXPECT_EQ(Var<int>(names[i]), static_cast<int>(entity));
    EXPECT_EQ(world.LiveEntities().size(), alive);
}

// [SECTION] Bad ids and missing components -------------------------------------------------------

// Each node is fed good entities except one input, which gets a bad id or an entity lacking the
// component the node needs; it reports a line naming itself and leaves its written value alone.
TEST_F(GameNodes, BadIdsAndMissingComponentsAreReportedAndChangeNothing) {
    const Entity good = Body(Vec3(0.0f));
    const Entity bare = world.CreateEntity();  // no transform
    const Entity dead = world.CreateEntity();
    // Destroyed at once, unlike a bullet put in the destruction queue, so its id is no longer
    // alive when the nodes see it. No entity is created after this that could take the id over.
    world.DestroyEntity(dead);
    struct Case {
        const char* node;
        int badInput;
        int id;
        const char* message;
    };
    const int outOfRange = 7000;
    // The four kinds of bad id covered are one past the range, a negative one, a destroyed entity
    // and a live one without a transform.
    const Case cases[] = {
        {"Camera Clip", 0, outOfRange, "out of range"},
        {"Camera Clip", 1, static_cast<int>(dead), "not alive"},
        {"Camera Clip", 1, static_cast<int>(bare), "has no"},
        {"Vorn_Pursuit", 0, -5, "out of range"},
        {"Vorn_Pursuit", 1, static_cast<int>(bare), "has no"},
        {"Bullet Damage", 0, static_cast<int>(dead), "not alive"},
        {"BulletLife", 0, outOfRange, "out of range"},
    };
    for (const Case& c : cases) {
        auto node = Place(c.node);
        std::vector<std::string> names;
        const std::string name = c.node;
        if (name == "Camera Clip") {
            Feed(node, 0, c.badInput == 0 ? c.id : static_cast<int>(good));
            Feed(node, 1, c.badInput == 1 ? c.id : static_cast<int>(good));
            Feed(node, 2, 60.0f);
            Feed(node, 3, 60.0f);
        } else if (name == "Vorn_Pursuit") {
            Feed(node, 0, c.badInput == 0 ? c.id : static_cast<int>(good));
            Feed(node, 1, c.badInput == 1 ? c.id : static_cast<int>(good));
            FeedTransform(node, 2, good);
            Feed(node, 3, 1);
            // The goal of 50 is far enough to make the node steer, so a velocity still at 7 shows
            // that the bad id stopped it.
            names.push_back(In(node, 4, Vec3(7.0f)));
            Feed(node, 5, 4.0f);
            Feed(node, 6, 0.0f);
            Feed(node, 7, Vec3(50.0f, 0.0f, 0.0f));
        } else if (name == "Bullet Damage") {
            Feed(node, 0, c.id);
            Feed(node, 1, 0);
            names.push_back(In(node, 2, 10.0f));
            Feed(node, 3, 10.0f);
            names.push_back(In(node, 4, false));
        } else {
            Feed(node, 0, c.id);
            Feed(node, 1, 0.1f);
            // The life is already spent, so with a valid bullet this very run would destroy it and
            // set the flag.
            names.push_back(In(node, 2, -1.0f));
            names.push_back(In(node, 3, false));
        }
        // The good entity serves as camera or target, and its position must be the same after the
        // run.
        const Vec3 cameraPosition = Transform(good).position;
        testing::internal::CaptureStdout();
        Run(node);
        const std::string printed = testing::internal::GetCapturedStdout();
        EXPECT_NE(printed.find(name + ": "), std::string::npos) << name << " " << c.id << ": " << printed;
        EXPECT_NE(printed.find(c.message), std::string::npos) << name << " " << c.id << ": " << printed;
        ExpectVec3(Transform(good).position, cameraPosition);
        if (name == "Vorn_Pursuit")
            ExpectVec3(Var<Vec3>(names[0]), Vec3(7.0f));
        if (name == "Bullet Damage") {
            EXPECT_FLOAT_EQ(Var<float>(names[0]), 10.0f);
            EXPECT_FALSE(Var<bool>(names[1]));
        }
        if (name == "BulletLife") {
            EXPECT_FALSE(Var<bool>(names[1]));
        }
        // The pursuit rows add a lookup, which must not run along with the next node.
        lookups.clear();
    }
}

TEST_F(Shooting, ShootingWithABadShipOrMuzzleSpawnsNothing) {
    struct Case {
        int muzzle, ship;
    };
    // One bad id at a time: first the left muzzle with a good ship, then a ship id beyond the
    // range with good muzzles.
    for (const Case& c : {Case{-1, static_cast<int>(ship)}, Case{static_cast<int>(leftMuzzle), 6000}}) {
        auto player = Place("PlayerShoot");
        Feed(player, 0, c.muzzle);
        Feed(player, 1, static_cast<int>(rightMuzzle));
        Feed(player, 2, -1);
        Feed(player, 3, -1);
        Feed(player, 4, c.ship);
        // Above 0, so the node tries to fire on this run. It must still be 1 afterwards, as with a
        // failed spawn.
        const std::string cooldown = In(player, 5, 1.0f);
        // Input 8 takes the prefab's name as a string and the others here take numbers. The prefab
        // exists, so a missing file can't be the reason that nothing spawns.
        for (std::size_t i = 6; i < 11; ++i) {
            if (i == 8)
                Feed(player, i, std::string("Bullet.prefab"));
            else
                Feed(player, i, 0.5f);
        }
        testing::internal::CaptureStdout();
        Run(player);
        EXPECT_NE(testing::internal::GetCapturedStdout().find("PlayerShoot: entity"), std::string::npos);
        EXPECT_FLOAT_EQ(Var<float>(cooldown), 1.0f);
        EXPECT_TRUE(Named("Bullet").empty());
        EXPECT_TRUE(sounds.empty());
    }
}

TEST_F(ShipInputNode, AMissingCameraIsReportedAndTheSteeringStillWorks) {
    struct Case {
        Entity camera;
        const char* message;
    };
    // An entity that is alive but has no camera component, which gives a different message from
    // having no active camera at all.
    const Entity lensless = world.CreateEntity();
    for (const Case& c : {Case{NoEntity, "ControllerShipInput: there is no active camera"},
                          Case{lensless, "ControllerShipInput: entity"}}) {
        ShipInput in;
        in.x = 0.5f;
        // Forward throttle gives the node a field of view to change, and so a need for the camera.
        in.throttle = 1.0f;
        auto node = Place("ControllerShipInput");
        const ShipInputPins pins = Wire(node, in);
        cameras->activeCamera = c.camera;
        testing::internal::CaptureStdout();
        Run(node);
        EXPECT_NE(testing::internal::GetCapturedStdout().find(c.message), std::string::npos) << c.message;
        // The steering result, 0.5 * 10 * Dt = 0.0833, must be written although the camera part
        // failed.
        EXPECT_FLOAT_EQ(Var<float>(pins.horizontal), 0.5f * 10.0f * Dt);
    }
}

}  // namespace
