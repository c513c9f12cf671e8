// The default cameras: editor mode creates "Editor Camera" before "Game Camera"; game mode only the latter.
#include <gtest/gtest.h>

#include "components/Components.h"
#include "core/EngineConfig.h"
#include "ecs/World.h"
#include "engine/GameWindow.h"

using namespace BK::Component;

namespace {
// Lists the names of the live entities in the order the world returns them, which is how the test
// checks both the set of cameras and their order. The test builds a fresh world for each mode,
// generates the cameras without starting the engine, and reads their components back.
std::vector<std::string> CameraNames(BKCS::World& world) {
    std::vector<std::string> names;
    for (Entity e : world.LiveEntities())
        names.push_back(world.GetComponent<ObjectComponent>(e).name);
    return names;
}
}  // namespace

TEST(GenerateCameras, CreatesTheCamerasOfTheMode) {
    for (bool editor : {true, false}) {
        BK::EngineConfig() = {};
        BK::EngineConfig().EditorActive = editor;
        BK::Engine::GameWindow engine;
        engine.world = std::make_shared<BKCS::World>();
        // The component types must be known to the world before the cameras are created with them.
        RegisterAllComponents(*engine.world);
        engine.OnGenerateCameras();
        BKCS::World& world = *engine.world;
        if (editor) {
            ASSERT_EQ(CameraNames(world), (std::vector<std::string>{"Editor Camera", "Game Camera"}));
            EXPECT_EQ(world.GetComponent<TransformComponent>(0).position.z, 5.0f);
            EXPECT_EQ(world.GetComponent<TransformComponent>(1).position.z, 0.0f);
        } else {
            ASSERT_EQ(CameraNames(world), std::vector<std::string>{"Game Camera"});
        }
        // The game camera is created last in both modes: entity 1 beside the editor camera, entity
        // 0 on its own.
        const Entity game = world.LiveEntities().back();
        EXPECT_FLOAT_EQ(world.GetComponent<CameraComponent>(game).fov, 70.0f);
        // 16 / 9 as a float.
        EXPECT_FLOAT_EQ(world.GetComponent<CameraComponent>(game).aspect, 1.7777778f);
        EXPECT_FLOAT_EQ(world.GetComponent<CameraControllerComponent>(game).panningSpeed, 5.0f);
        EXPECT_FLOAT_EQ(world.GetComponent<TransformComponent>(game).scale.y, 1.0f);
        EXPECT_EQ(world.GetComponent<TransformComponent>(game).rotation.w, 1.0f);
    }
    BK::EngineConfig() = {};
}
