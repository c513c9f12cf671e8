// Input, window, scene, UI and particle nodes through board runs: their palette; particle and UI
// nodes on the fixture world (the particle update system counting down what "Set Particle Spawn
// Rate" wrote); the engine-dependent nodes refusing with a message while no engine runs; and, in
// the engine started for real under Xvfb, window size, cursor, scene change requests, assets,
// the UI system's size and ending the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "../engine/EngineTestDriver.h"
#include "../support/GLTestWindow.h"
#include "IONodeSupport.h"
#include "NodeFixture.h"
#include "assets/AssetManager.h"
#include "components/ParticleEmitterComponent.h"
#include "components/TransformComponent.h"
#include "components/UIButtonComponent.h"
#include "components/UIImageComponent.h"
#include "components/UITransformComponent.h"
#include "core/EventBus.h"
#include "events/CameraEvents.h"
#include "events/WindowEvents.h"
#include "gameplay/ParticleUpdateSystem.h"
#include "gameplay/UITransformSystem.h"
#include "input/InputManager.h"
#include "managers/SceneManager.h"

namespace {

using namespace BK::Component;
using BK::Math::Vec3;
using BK::Math::Vec4;
using IONodeTest::BoardRun;
using IONodeTest::EngineRun;
using Node = std::shared_ptr<BK::FunctionNode>;
using TestSupport::CaptureOutput;

// The kinds in the order the family lists them.
const std::vector<std::string> family = {"Get MousePosition",
                                         "Get MouseScreenPosition",
                                         "Get MouseScreenValues",
                                         "Get WindowWidth",
                                         "Get WindowHeight",
                                         "Set Particle Emitter",
                                         "Set Particle Spawn Rate",
                                         "Set Particle Start Scale",
                                         "Set Particle End Scale",
                                         "Set Particle Start Speed",
                                         "Set Particle End Speed",
                                         "Set UI Position",
                                         "Set UI Alpha",
                                         "Set UI Tint",
                                         "Set UI Texture",
                                         "Is Button Pressed",
                                         "Load Scene",
                                         "Exit Engine"};

// Fixture for the nodes that need no running engine. NodeFixture supplies the manager, board and
// world, and every node is placed, fed and run through `run`.
class InputUINodes : public NodeTest::NodeFixture {
protected:
    void SetUp() override {
        NodeFixture::SetUp();
        // Designate finds its getter by name, so a getter must be registered here for each
        // component type the tests below designate.
        IONodeTest::RegisterGetters<ParticleEmitterComponent, UIImageComponent, UIButtonComponent>(*manager);
        run = std::make_unique<BoardRun>(*manager, board);
    }

    // Creates an entity and adds the components in argument order, one AddComponent per argument
    // through the fold. Passing ObjectComponent alone gives an entity for which the particle,
    // image and button getters return null.
    BKCS::Entity With(auto... components) {
        const BKCS::Entity entity = world.CreateEntity();
        (world.AddComponent(entity, components), ...);
        return entity;
    }

    // BoardRun has no default constructor and keeps a pointer to the manager, so it is built in
    // SetUp once the base fixture has made manager and board.
    std::unique_ptr<BoardRun> run;
};

TEST_F(InputUINodes, ThePaletteListsTheFamilyUnderOthersInNameOrder) {
    const std::set<std::string> names(family.begin(), family.end());
    // A name listed twice would shrink the set, so this also proves that the family list holds no
    // duplicates.
    ASSERT_EQ(names.size(), 18u);
    std::vector<std::string> listed;
    // The names are collected in the order the prototypes are iterated and compared with the
    // sorted family at the end. A missing kind and a wrong order therefore both fail the same
    // comparison.
    for (const auto& [name, prototype] : manager->FunctionPrototypes()) {
        if (!names.contains(name))
            continue;
        listed.push_back(name);
        EXPECT_EQ(prototype->category, 8) << name;
        EXPECT_EQ(prototype->subcategory, 8) << name;
        // Then and Designate link through flowPins[0], taking its id as the entry and id + 1 as
        // the exit, so one flow pin entry is all that a node of this family needs.
        EXPECT_EQ(prototype->flowPins.size(), 1u) << name;
    }
    std::vector<std::string> sorted = family;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(listed, sorted);
}

TEST_F(InputUINodes, EngineNodesDoNothingWithAMessageWhileNoEngineRuns) {
    // `feed` may be null, which makes an empty std::function; the loop tests it before calling.
    // `message` is the whole expected output, newline included.
    struct Case {
        const char* node;
        std::function<void(const Node&)> feed;
        const char* message;
    };
    const Case cases[] = {
        {"Get MousePosition", nullptr, "Get MousePosition: no engine is running\n"},
        {"Get MouseScreenPosition", nullptr, "Get MouseScreenPosition: no engine is running\n"},
        {"Get MouseScreenValues", nullptr, "Get MouseScreenValues: no engine is running\n"},
        {"Get WindowWidth", nullptr, "Get WindowWidth: no engine is running\n"},
        {"Get WindowHeight", nullptr, "Get WindowHeight: no engine is running\n"},
        {"Exit Engine", nullptr, "Exit Engine: no engine is running\n"},
        {"Load Scene",
         [&](const Node& node) {
             // A true flag with a nonempty name is the pair that does request a change in the
             // running engine, so only the lack of a scene manager can stop it here.
             run->Feed(node, 0, true);
             run->Feed(node, 1, std::string("Second"));
         },
         "Load Scene: no scene manager is running\n"},
    };
    for (const Case& c : cases) {
        const Node node = run->Place(c.node);
        if (c.feed)
            c.feed(node);
        // A witness for the flow: it is fed 0 and linked behind the tested node, so its output
        // reads 1 only if the run went on past the refusal.
        const Node after = run->Place("Increment Int");
        run->Feed(after, 0, 0);
        run->Then(node, after);
        // The capture is also what runs the flow, so the checks on outputs below must come after
        // it.
        EXPECT_EQ(CaptureOutput([&] { run->Run(node); }), c.message);
        EXPECT_EQ(run->Output<int>(after, 0), 1) << c.node << ": the flow goes on";
        // The outputs differ in type, so each cell is compared as raw bytes, `size` of them from
        // `data`. A node without outputs simply skips the loop.
        for (std::size_t i = 0; i < node->outputs.size(); ++i) {
            const BK::TypeObject& cell = *node->outputs[i].value;
            EXPECT_TRUE(std::all_of(static_cast<const char*>(cell.data),
                                    static_cast<const char*>(cell.data) + cell.size,
                                    [](char byte) { return byte == 0; }))
                << c.node << ": output " << i << " stays zero";
        }
    }
}

// Each case feeds one node kind, runs it on a fresh emitter, then checks the written fields and
// some neighbours that must keep their defaults. Feeding starts at input 1 because input 0 is the
// component reference that Designate links.
TEST_F(InputUINodes, ParticleNodesWriteTheirFieldsOnly) {
    struct Case {
        const char* node;
        std::function<void(const Node&)> feed;
        std::function<void(const ParticleEmitterComponent&)> check;
    };
    // A default-built component is the yardstick for untouched fields, so the checks keep working
    // if a default changes.
    const ParticleEmitterComponent initial;
    const Case cases[] = {
        {"Set Particle Emitter",
         [&](const Node& node) {
             run->Feed(node, 1, Vec4(0.1f, 0.2f, 0.3f, 0.4f));
             run->Feed(node, 2, Vec4(0.5f, 0.6f, 0.7f, 0.8f));
             run->Feed(node, 3, Vec3(2, 3, 4));
             run->Feed(node, 4, Vec3(5, 6, 7));
             // Inputs 5 to 9 get 8, 9, 10, 11 and 12, consecutive values that the check can
             // compute as 8 + i. Two swapped inputs would show up as a wrong number.
             run->Feed(node, 5, 8.0f);
             run->Feed(node, 6, 9.0f);
             run->Feed(node, 7, 10.0f);
             run->Feed(node, 8, 11.0f);
             run->Feed(node, 9, 12.0f);
             run->Feed(node, 10, 0.5f);
             run->Feed(node, 11, 70000);  // low 16 bits: 4464
             run->Feed(node, 12, true);
             run->Feed(node, 13, -1);  // low 16 bits: 65535
             run->Feed(node, 14, true);
         },
         [&](const ParticleEmitterComponent& e) {
             EXPECT_FLOAT_EQ(e.startColorMin.red, 0.1f);
             EXPECT_FLOAT_EQ(e.startColorMin.alpha, 0.4f);
             EXPECT_FLOAT_EQ(e.endColorMin.green, 0.6f);
             EXPECT_FLOAT_EQ(e.endColorMin.blue, 0.7f);
             // The node is fed only one colour, scale or number for each min/max pair. The
             // expected upper bounds are 1 in every colour channel, and 0 for the scales and the
             // five float ranges.
             for (const BK::Color& max : {e.startColorMax, e.endColorMax})
                 EXPECT_TRUE(max.red == 1 && max.green == 1 && max.blue == 1 && max.alpha == 1);
             EXPECT_EQ(e.startScaleMin, Vec3(2, 3, 4));
             EXPECT_EQ(e.endScaleMin, Vec3(5, 6, 7));
             EXPECT_EQ(e.startScaleMax, Vec3(0.0f));
             EXPECT_EQ(e.endScaleMax, Vec3(0.0f));
             // Both arrays follow the input order, from start speed at input 5 to end radius at
             // input 9. Keep the order when adding a field, as the loop derives the expected value
             // from the index.
             const float mins[] = {e.startSpeedMin, e.endSpeedMin, e.lifetimeMin, e.startRadiusMin, e.endRadiusMin};
             const float maxes[] = {e.startSpeedMax, e.endSpeedMax, e.lifetimeMax, e.startRadiusMax, e.endRadiusMax};
             for (int i = 0; i < 5; ++i) {
                 EXPECT_EQ(mins[i], 8.0f + static_cast<float>(i));
                 EXPECT_EQ(maxes[i], 0.0f);
             }
             EXPECT_EQ(e.spawnRate, 0.5f);
             EXPECT_EQ(e.spawnTimer, initial.spawnTimer) << "the countdown runs on";
             // The int input is cut to 16 bits: 70000 - 65536 = 4464. In the same way -1, with all
             // its bits set, gives 65535 burst cycles below.
             EXPECT_EQ(e.count, 4464);
             EXPECT_TRUE(e.burstMode);
             EXPECT_EQ(e.burstCycles, 65535);
             EXPECT_TRUE(e.destroyOnBurst);
             EXPECT_EQ(e.forceOverTimeMin, initial.forceOverTimeMin);
             EXPECT_EQ(e.texturePath, initial.texturePath);
         }},
        {"Set Particle Spawn Rate", [&](const Node& node) { run->Feed(node, 1, 2.0f); },
         [&](const ParticleEmitterComponent& e) {
             // Despite the node's name, the value lands in the countdown and not in spawnRate. The
             // next test shows what this means over time.
             EXPECT_EQ(e.spawnTimer, 2.0f);
             EXPECT_EQ(e.spawnRate, initial.spawnRate) << "the saved rate stays";
         }},
        {"Set Particle Start Scale",
         [&](const Node& node) {
             run->Feed(node, 1, Vec3(1, 2, 3));
             run->Feed(node, 2, Vec3(4, 5, 6));
         },
         [&](const ParticleEmitterComponent& e) {
             EXPECT_EQ(e.startScaleMin, Vec3(1, 2, 3));
             EXPECT_EQ(e.startScaleMax, Vec3(4, 5, 6));
             EXPECT_EQ(e.endScaleMin, initial.endScaleMin);
             EXPECT_EQ(e.endScaleMax, initial.endScaleMax);
         }},
        {"Set Particle End Scale",
         [&](const Node& node) {
             run->Feed(node, 1, Vec3(1, 2, 3));
             run->Feed(node, 2, Vec3(4, 5, 6));
         },
         [&](const ParticleEmitterComponent& e) {
             EXPECT_EQ(e.endScaleMin, Vec3(1, 2, 3));
             EXPECT_EQ(e.endScaleMax, Vec3(4, 5, 6));
             EXPECT_EQ(e.startScaleMin, initial.startScaleMin);
         }},
        {"Set Particle Start Speed",
         [&](const Node& node) {
             run->Feed(node, 1, 3.0f);
             run->Feed(node, 2, 4.0f);
         },
         [&](const ParticleEmitterComponent& e) {
             EXPECT_EQ(e.startSpeedMin, 3.0f);
             EXPECT_EQ(e.startSpeedMax, 4.0f);
             // Start and end speed are separate nodes with the same input layout, so checking the
             // other pair catches a node that writes to the wrong one.
             EXPECT_EQ(e.endSpeedMin, initial.endSpeedMin);
         }},
        {"Set Particle End Speed",
         [&](const Node& node) {
             run->Feed(node, 1, 3.0f);
             run->Feed(node, 2, 4.0f);
         },
         [&](const ParticleEmitterComponent& e) {
             EXPECT_EQ(e.endSpeedMin, 3.0f);
             EXPECT_EQ(e.endSpeedMax, 4.0f);
             EXPECT_EQ(e.startSpeedMax, initial.startSpeedMax);
         }},
    };
    for (const Case& c : cases) {
        // The check lambdas do not know their case, so the trace adds the node's name to any
        // failure inside them.
        SCOPED_TRACE(c.node);
        const BKCS::Entity emitter = With(ParticleEmitterComponent{});
        // This entity has an ObjectComponent but no emitter, so its getter hands null to the node.
        const BKCS::Entity without = With(ObjectComponent{});
        const Node node = run->Place(c.node);
        c.feed(node);
        // Running the returned getter runs the node next in the same flow, so the component
        // pointer is used right after it was looked up.
        run->Run(run->Designate<ParticleEmitterComponent>(node, emitter));
        c.check(world.GetComponent<ParticleEmitterComponent>(emitter));
        // The same node gets a second getter on input 0, and only the new getter is started. Its
        // null must pass silently, without even a message.
        EXPECT_EQ(CaptureOutput([&] { run->Run(run->Designate<ParticleEmitterComponent>(node, without)); }), "")
            << "a reference to nothing writes nothing";
    }
}

// The particle update system counts down what the node wrote, then spawns at the saved rate.
TEST_F(InputUINodes, SpawnRateDelaysTheNextSpawnOnly) {
    // The system is registered for all three component types, which is why the entity below is
    // given each of them.
    auto particles = world.AddSystem<BK::System::ParticleUpdateSystem, ObjectComponent, TransformComponent,
                                     ParticleEmitterComponent>();
    particles->playing = true;
    ParticleEmitterComponent settings;
    settings.spawnRate = 0.25f;
    // The test simulates 2.75 seconds in all, far less than this lifetime. No particle expires, so
    // the live count changes only by spawning.
    settings.lifetimeMin = settings.lifetimeMax = 100.0f;
    const BKCS::Entity entity = With(ObjectComponent{}, TransformComponent{}, settings);
    // Looks the component up again on every call instead of holding a reference across updates.
    const auto live = [&] { return world.GetComponent<ParticleEmitterComponent>(entity).liveSlots.size(); };
    // One step as long as the spawn rate brings out the first particle, so the node is tried on an
    // emitter that is already spawning.
    particles->Update(0.25f);
    ASSERT_EQ(live(), 1u);

    const Node node = run->Place("Set Particle Spawn Rate");
    run->Feed(node, 1, 2.0f);
    run->Run(run->Designate<ParticleEmitterComponent>(node, entity));
    std::vector<std::size_t> counts;
    for (int step = 0; step < 10; ++step) {
        particles->Update(0.25f);
        counts.push_back(live());
    }
    // The node set the countdown to 2.0, and 8 steps of 0.25 use it up, so the count rises from 1
    // to 2 at the eighth step. Steps 9 and 10 add one each, back at the saved rate of 0.25. These
    // values are exact in binary, so no rounding shifts the step.
    EXPECT_EQ(counts, (std::vector<std::size_t>{1, 1, 1, 1, 1, 1, 1, 2, 3, 4}));
}

TEST_F(InputUINodes, ImageAndButtonNodesWorkOnTheDesignatedComponent) {
    const BKCS::Entity image = With(UIImageComponent{});
    const BKCS::Entity none = With(ObjectComponent{});

    const Node tint = run->Place("Set UI Tint");
    // The tint brings alpha 0.5 and the alpha node then writes 1.0. The expected (1, 0, 0, 1)
    // shows that the second node replaces alpha and leaves the colour alone.
    run->Feed(tint, 1, Vec4(1.0f, 0.0f, 0.0f, 0.5f));
    run->Run(run->Designate<UIImageComponent>(tint, image));
    const Node alpha = run->Place("Set UI Alpha");
    run->Feed(alpha, 1, 1.0f);
    run->Run(run->Designate<UIImageComponent>(alpha, image));
    const BK::Color& color = world.GetComponent<UIImageComponent>(image).tintColor;
    EXPECT_TRUE(color.red == 1.0f && color.green == 0.0f && color.blue == 0.0f && color.alpha == 1.0f)
        << color.red << " " << color.green << " " << color.blue << " " << color.alpha;

    // Textures need the asset manager of the running engine.
    const Node texture = run->Place("Set UI Texture");
    run->Feed(texture, 1, std::string("Resources\\Textures\\ui_button_idle.png"));
    EXPECT_EQ(CaptureOutput([&] { run->Run(run->Designate<UIImageComponent>(texture, image)); }),
              "Set UI Texture: no asset manager is running\n");
    EXPECT_FALSE(run->Output<bool>(texture, 0));
    EXPECT_EQ(world.GetComponent<UIImageComponent>(image).sprite, UIImageComponent{}.sprite);
    // The texture node is silent here too, although no asset manager is running: a null reference
    // ends its work before the manager is asked for.
    for (const Node& node : {tint, alpha, texture})
        EXPECT_EQ(CaptureOutput([&] { run->Run(run->Designate<UIImageComponent>(node, none)); }), "");
    EXPECT_FALSE(run->Output<bool>(texture, 0));

    const Node pressed = run->Place("Is Button Pressed");
    // Only state 2 counts as pressed; the neighbouring values 1 and 3 must read false.
    for (const int state : {0, 1, 2, 3}) {
        UIButtonComponent button;
        button.state = state;
        run->Run(run->Designate<UIButtonComponent>(pressed, With(button)));
        EXPECT_EQ(run->Output<bool>(pressed, 0), state == 2) << "state " << state;
    }
    run->Run(run->Designate<UIButtonComponent>(pressed, With(UIButtonComponent{})));
    ASSERT_FALSE(run->Output<bool>(pressed, 0));
    // Sets the output to true just before the run without a button. Otherwise a node that left its
    // old output in place would pass the last check as well.
    UIButtonComponent clicked;
    clicked.state = 2;
    run->Run(run->Designate<UIButtonComponent>(pressed, With(clicked)));
    ASSERT_TRUE(run->Output<bool>(pressed, 0));
    run->Run(run->Designate<UIButtonComponent>(pressed, none));
    EXPECT_FALSE(run->Output<bool>(pressed, 0)) << "no button: false";
}

// Positions come in pixels of the image the UI fills and are kept in the 1920 x 1080 frame.
TEST_F(InputUINodes, UIPositionConvertsFromTheUISizeAndChecksTheEntity) {
    // The z of 7 differs from every z given below, so the checks can tell that the node replaces x
    // and y and keeps the stored z.
    UITransformComponent placed;
    placed.position = Vec3(1, 2, 7);
    const BKCS::Entity element = With(placed);
    const BKCS::Entity bare = With(ObjectComponent{});
    const BKCS::Entity dead = With(ObjectComponent{});
    // Destroyed right away to leave an id that was once valid, for the refusals further down.
    world.DestroyEntity(dead);
    // Each call places a new node with its own variables, so no input is left over from an earlier
    // call. It returns what the run printed, which is empty on success.
    const auto setPosition = [&](int entity, Vec3 position) {
        const Node node = run->Place("Set UI Position");
        run->Feed(node, 0, entity);
        run->Feed(node, 1, position);
        return CaptureOutput([&] { run->Run(node); });
    };
    const auto position = [&] { return world.GetComponent<UITransformComponent>(element).position; };

    EXPECT_EQ(setPosition(static_cast<int>(element), Vec3(960, 540, 0)), "Set UI Position: the UI has no size yet\n");
    auto ui = world.AddSystem<BK::System::UITransformSystem, ObjectComponent, UITransformComponent>();
    ui->Init();
    ui->fullWindow = true;
    // The message is the same with no UI system and with one that has not been told its size, and
    // in both cases the position stays as it was.
    EXPECT_EQ(setPosition(static_cast<int>(element), Vec3(960, 540, 0)), "Set UI Position: the UI has no size yet\n");
    EXPECT_EQ(position(), Vec3(1, 2, 7));

    struct Case {
        int width, height;
        Vec3 given, kept;
    };
    // x is scaled by 1920 / width and y by 1080 / height. At 480 x 270 both factors are 4, so
    // (-64, 32) becomes (-256, 128). Negative positions are accepted, and the given z is dropped
    // for the stored 7.
    for (const Case& c : {Case{1920, 1080, Vec3(960, 540, 3), Vec3(960, 540, 7)},
                          Case{960, 540, Vec3(960, 540, 3), Vec3(1920, 1080, 7)},
                          Case{480, 270, Vec3(-64, 32, 0), Vec3(-256, 128, 7)}}) {
        WindowsResizeEvent resize;
        resize.width = resize.windowWidth = c.width;
        resize.height = resize.windowHeight = c.height;
        // The UI system learns its size from this event, so it has to be published before the node
        // runs.
        EventBus::Publish(resize);
        EXPECT_EQ(setPosition(static_cast<int>(element), c.given), "");
        EXPECT_EQ(position(), c.kept) << c.width << " x " << c.height;
    }

    struct Refusal {
        int entity;
        std::string message;
    };
    // The UI has a size by now, so each refusal is about the entity: a negative id, one never
    // created, a destroyed one, and a live one without a UI transform.
    for (const Refusal& r :
         {Refusal{-1, "Set UI Position: no entity -1\n"}, Refusal{5000, "Set UI Position: no entity 5000\n"},
          Refusal{static_cast<int>(dead), "Set UI Position: no entity " + std::to_string(dead) + "\n"},
          Refusal{static_cast<int>(bare),
                  "Set UI Position: entity " + std::to_string(bare) + " has no UI transform\n"}}) {
        EXPECT_EQ(setPosition(r.entity, Vec3(5, 5, 5)), r.message);
        // This is the position left by the last resize case above; reordering those cases changes
        // the value expected here.
        EXPECT_EQ(position(), Vec3(-256, 128, 7)) << r.entity;
    }
    // Pairs with the Init call above, while the system's world still exists.
    ui->Exit();
}

// [SECTION] In the running engine ------------------------------------------------------------------

class InputUINodesInEngine : public ::testing::Test {
protected:
    // Starts one engine for the whole suite, so window size, scene and world carry over from test
    // to test. The lambda must stay without captures, because Start takes a plain function
    // pointer.
    static void SetUpTestSuite() {
        started = EngineRun::Start("InputUINodes", [](const std::filesystem::path& resources) {
            // Written before the engine lists its resources, so the scene can be loaded by name.
            // LoadSceneRequestsTheChangeAndEndsTheRun looks for entity 0 and its name.
            std::ofstream(resources / "Scenes" / "Second.scene")
                << R"({"Entities": [{"id": 0, "tag": "", "componentActive": 1, "objectcomponent": {"name": "From Second"}}]})";
        });
        if (started)
            IONodeTest::RegisterGetters<UIImageComponent>(*BK::Manager::BlackboardManager::Current());
    }
    // Also correct when Start returned false for want of a display, since Stop checks both the
    // engine pointer and the root path before using them.
    static void TearDownTestSuite() { EngineRun::Stop(); }

    void SetUp() override {
        if (!started)
            GTEST_SKIP() << "needs an X display";
        BK::Manager::BlackboardManager& manager = *BK::Manager::BlackboardManager::Current();
        auto board = manager.CreateBoard("InputUI", false);
        // RunOverInstances runs a node once per instance of its board, so a board without an
        // instance would run nothing. The member keeps this one held for the length of the test.
        instance = manager.CreateBlackboardData(board, 0);
        run = std::make_unique<BoardRun>(manager, board);
    }
    // Runs after a skipped SetUp as well, and after the scene test has already let go of both;
    // resetting an empty pointer does nothing.
    void TearDown() override {
        run.reset();
        instance.reset();
    }

    // Dereferences the engine pointer, so it may be used only after Start has succeeded; SetUp
    // skips the tests otherwise.
    static BK::Engine::GameWindow& Engine() { return *EngineRun::engine; }
    static BKCS::World& World() { return *Engine().GetWorld(); }

    static bool FramesUntil(const std::function<bool()>& condition) {
        return EngineTest::FramesUntil(condition, [] { EngineRun::Frames(1); });
    }

    static inline bool started = false;
    std::shared_ptr<BK::BlackBoardNS::BlackBoardData> instance;
    std::unique_ptr<BoardRun> run;
};

TEST_F(InputUINodesInEngine, WindowSizeNodesFollowTheClientArea) {
    const Node width = run->Place("Get WindowWidth");
    const Node height = run->Place("Get WindowHeight");
    const auto size = [&] {
        run->Run(width);
        run->Run(height);
        return std::make_pair(run->Output<float>(width, 0), run->Output<float>(height, 0));
    };
    // This is the Width and Height that EngineRun::Start writes to config.ini, so no earlier test
    // of the suite may resize the window.
    EXPECT_EQ(size(), std::make_pair(320.0f, 180.0f));
    Engine().GetPlatformWindow().SetWindowed(1280, 720);
    // The new size reaches the engine through window messages, so frames are pumped until it shows
    // up. The window stays at 1280 x 720 for the tests that follow.
    ASSERT_TRUE(FramesUntil([] { return Engine().clientWidth == 1280 && Engine().clientHeight == 720; }));
    EXPECT_EQ(size(), std::make_pair(1280.0f, 720.0f));
}

TEST_F(InputUINodesInEngine, MouseNodesReadTheInputManagersCursor) {
    BK::Manager::InputManager& input = *Engine().inputManager;
    const Node screen = run->Place("Get MouseScreenPosition");
    const Node values = run->Place("Get MouseScreenValues");
    const Node world = run->Place("Get MousePosition");
    struct Case {
        int x, y;  // from the centre, y up
        float angle, distance;
        Vec3 direction;
    };
    // The angle is measured from the up axis towards the right: atan2(100, 50) = 1.10715, and
    // straight left gives -pi/2. The distance is sqrt(100² + 50²) = 111.8034, and the direction is
    // the offset divided by it.
    for (const Case& c : {Case{100, 50, 1.10715f, 111.80340f, Vec3(0.89443f, 0.44721f, 0.0f)},
                          Case{-100, 0, -1.5707964f, 100.0f, Vec3(-1.0f, 0.0f, 0.0f)}}) {
        // Turns the centred, y-up offset into client pixels with y down. In a 1280 x 720 client
        // area, (100, 50) becomes (740, 310). ClientToScreen then converts both values in place.
        int32_t x = Engine().clientWidth / 2 + c.x;
        int32_t y = Engine().clientHeight / 2 - c.y;
        Engine().GetPlatformWindow().ClientToScreen(x, y);
        Engine().GetPlatformWindow().SetCursorScreenPosition(x, y);
        // The input manager picks up the cursor while frames run, so the nodes must wait until it
        // reports the new point.
        ASSERT_TRUE(FramesUntil([&] { return input.cursorPoint.x == c.x && input.cursorPoint.y == c.y; }))
            << "cursor at " << input.cursorPoint.x << ", " << input.cursorPoint.y;
        run->Run(screen);
        run->Run(values);
        EXPECT_EQ(run->Output<Vec3>(screen, 0), Vec3(static_cast<float>(c.x), static_cast<float>(c.y), 0.0f));
        EXPECT_NEAR(run->Output<float>(values, 0), c.angle, 1e-5f);
        EXPECT_NEAR(run->Output<float>(values, 1), c.distance, 1e-4f);
        const Vec3 direction = run->Output<Vec3>(values, 2);
        EXPECT_NEAR(glm::distance(direction, c.direction), 0.0f, 1e-5f);

        // The world point: a unit step from the camera along the ray through the cursor.
        CameraDataEvent camera;
        camera.position = Vec3(0, 0, 5);
        camera.view = glm::lookAt(camera.position, Vec3(0.0f), Vec3(0, 1, 0));
        camera.projection = glm::perspective(glm::radians(60.0f), 16.0f / 9.0f, 0.1f, 100.0f);
        // No frame may run between this event and the node, or the engine could replace the test
        // camera with its own.
        EventBus::Publish(camera);
        run->Run(world);
        const Vec3 point = run->Output<Vec3>(world, 0);
        EXPECT_EQ(point, input.GetMouseInWorld());
        EXPECT_NEAR(glm::distance(point, camera.position), 1.0f, 1e-4f);
        // The camera sits at z = 5 and looks at the origin with y up, so its right side is +x and
        // the sign of x must follow the cursor.
        EXPECT_EQ(point.x > 0.0f, c.x > 0) << "the ray leans to the cursor's side";
    }
}

TEST_F(InputUINodesInEngine, LoadSceneRequestsTheChangeAndEndsTheRun) {
    BK::Manager::SceneManager& scenes = *Engine().GetSceneManager();
    struct Case {
        bool load;
        const char* name;
        bool requested;
    };
    // A false flag or an empty name requests nothing. The requesting case has to come last,
    // because changeRequested stays set until a frame carries the change out.
    for (const Case& c : {Case{false, "Second", false}, Case{true, "", false}, Case{true, "Second", true}}) {
        const Node load = run->Place("Load Scene");
        run->Feed(load, 0, c.load);
        run->Feed(load, 1, std::string(c.name));
        const Node after = run->Place("Increment Int");
        run->Feed(after, 0, 0);
        run->Then(load, after);
        EXPECT_EQ(CaptureOutput([&] { run->Run(load); }), "");
        EXPECT_EQ(scenes.changeRequested, c.requested) << c.load << " \"" << c.name << "\"";
        // Once a change is requested the flow stops at the node, so the counter behind it keeps
        // its zero output; otherwise it goes from 0 to 1.
        EXPECT_EQ(run->Output<int>(after, 0), c.requested ? 0 : 1) << "a change ends the run";
    }
    // The name is already the new one before any frame has run; the entities arrive with the frame
    // below.
    EXPECT_EQ(scenes.currentName, "Second");
    run.reset();  // the change resets the boards
    instance.reset();
    EngineRun::Frames(1);
    EXPECT_FALSE(scenes.changeRequested);
    ASSERT_TRUE(World().IsAlive(0));
    EXPECT_EQ(World().GetComponent<ObjectComponent>(0).name, "From Second");
}

// Runs the two nodes that refused in the fixture tests, now with the engine's asset manager and UI
// system behind them.
TEST_F(InputUINodesInEngine, UINodesUseTheEnginesAssetsAndUISize) {
    const BKCS::Entity image = World().CreateEntity();
    World().AddComponent(image, ObjectComponent{});
    World().AddComponent(image, UITransformComponent{});
    World().AddComponent(image, UIImageComponent{});

    const std::string path = "Resources\\Textures\\ui_button_idle.png";
    const Node texture = run->Place("Set UI Texture");
    run->Feed(texture, 1, path);
    run->Run(run->Designate<UIImageComponent>(texture, image));
    EXPECT_TRUE(run->Output<bool>(texture, 0));
    BK::Asset::Sprite* sprite = World().GetComponent<UIImageComponent>(image).sprite;
    ASSERT_NE(sprite, nullptr);
    // The node must store the very sprite the asset manager returns for this path, not a second
    // copy of it.
    EXPECT_EQ(sprite, Engine().assetManager->GetSprite(path));

    // The UI system's 16:9 image, from the window it was last given: its centre is the centre
    // of the reference frame.
    const BK::System::UITransformSystem& ui = *Engine().uiTransformSystem;
    ASSERT_TRUE(ui.fullWindow) << "the game plays";
    ASSERT_EQ(ui.windowWidth, static_cast<float>(Engine().clientWidth));
    const Node position = run->Place("Set UI Position");
    run->Feed(position, 0, static_cast<int>(image));
    // Half of the UI size maps to half of the frame: at 1280 x 720, 640 * 1920 / 1280 = 960 and
    // 360 * 1080 / 720 = 540. The z of 4 is ignored, so the element keeps its 0.
    run->Feed(position, 1, Vec3(ui.windowWidth / 2, ui.windowHeight / 2, 4));
    run->Run(position);
    const Vec3 kept = World().GetComponent<UITransformComponent>(image).position;
    EXPECT_NEAR(kept.x, 960.0f, 1e-3f);
    EXPECT_NEAR(kept.y, 540.0f, 1e-3f);
    EXPECT_EQ(kept.z, 0.0f);
    // The world outlives this test, so the entity is removed by hand.
    World().DestroyEntity(image);
}

TEST_F(InputUINodesInEngine, ExitEngineAsksTheWindowToClose) {
    // Must hold beforehand, or the false below would not prove that the node cleared the flag.
    ASSERT_TRUE(Engine().running);
    run->Run(run->Place("Exit Engine"));
    EXPECT_FALSE(Engine().running);
    // The engine is shared by the suite, so the flag is put back for whatever uses it next. No
    // frame runs while it is false.
    Engine().running = true;
}

}  // namespace
