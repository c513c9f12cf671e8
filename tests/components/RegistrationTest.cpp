// Registration of the 23 component types: ids in registration order, the JSON key each array
// derives from its type name, empty arrays, and stores that cost nothing until slots are used.
#include <gtest/gtest.h>
#include <malloc.h>

#include <memory>
#include <string>
#include <vector>

#include "assets/AssetManager.h"
#include "components/Components.h"
#include "ecs/World.h"

using namespace BK::Component;

namespace {

// What one registered array looks like from outside, copied out so that the test can loop over
// types that have nothing else in common.
struct Registered {
    ComponentType id;
    std::string key;
    std::size_t size;
};

template <class T>
Registered Describe(BKCS::World& world) {
    auto array = world.Components().GetComponentArray<T>();
    return {world.GetComponentType<T>(), array->NormalisedName(), array->Size()};
}

// The pack expands inside a braced list, which C++ evaluates from left to right, so element i
// belongs to the i-th type argument.
template <class... T>
std::vector<Registered> DescribeAll(BKCS::World& world) {
    return {Describe<T>(world)...};
}

// The bytes in allocated blocks as glibc counts them. Only the difference between two readings
// means anything, since the test program has allocations of its own.
std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

}  // namespace

TEST(ComponentRegistration, TypesGetTheirIdsAndKeysInRegistrationOrder) {
    BKCS::World world;
    RegisterAllComponents(world);
    // Ids start at 0, so the next free one equals the number of registered types, and the last
    // type has id 22.
    EXPECT_EQ(world.Components().nextComponentType, 23);

    const std::vector<Registered> seen =
        DescribeAll<ObjectComponent, TransformComponent, CameraComponent, RendererComponent, BlackboardComponent,
                    LightComponent, CameraControllerComponent, AudioEmitterComponent, AudioListenerComponent,
                    PhysicsComponent, ParticleEmitterComponent, UITransformComponent, UIImageComponent,
                    UIButtonComponent, UITextComponent, MonoComponent, PrefabComponent, VideoRendererComponent,
                    SpriteComponent, TrailRendererComponent, UISliderComponent, UISliderThumbComponent,
                    UICheckboxComponent>(world);
    // Same order as the type list above, since the loop compares the two by index. Moving a
    // registration call changes the ids and must be followed in both lists.
    const std::vector<std::string> keys = {
        "objectcomponent",        "transformcomponent",     "cameracomponent",           "renderercomponent",
        "blackboardcomponent",    "lightcomponent",         "cameracontrollercomponent", "audioemittercomponent",
        "audiolistenercomponent", "physicscomponent",       "particleemittercomponent",  "uitransformcomponent",
        "uiimagecomponent",       "uibuttoncomponent",      "uitextcomponent",           "monocomponent",
        "prefabcomponent",        "videorenderercomponent", "spritecomponent",           "trailrenderercomponent",
        "uislidercomponent",      "uisliderthumbcomponent", "uicheckboxcomponent"};
    // Stops before the loop could index past the shorter list.
    ASSERT_EQ(seen.size(), keys.size());
    for (std::size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].id, i) << keys[i];
        EXPECT_EQ(seen[i].key, keys[i]);
        EXPECT_EQ(seen[i].size, 0u) << keys[i];
    }
    EXPECT_EQ(world.GetComponentType<ObjectComponent>(), 0);
    EXPECT_EQ(world.GetComponentType<MonoComponent>(), 15);
    EXPECT_EQ(world.GetComponentType<UICheckboxComponent>(), 22);
}

TEST(ComponentRegistration, AWorldWithoutEntitiesBuildsNoComponents) {
    BK::Manager::AssetManager assets;
    // Installed before registration, so that a component built too early would leave its default
    // assets in this manager and be noticed.
    BK::Manager::AssetManager::Install(&assets);
    // Built before the first heap reading, which keeps the world's own allocations out of the
    // measured cost. Declared after the manager, it is also destroyed before it.
    auto world = std::make_unique<BKCS::World>();
    const std::size_t before = HeapInUse();
    RegisterAllComponents(*world);
    // Compared with 4u << 20, that is 4194304 bytes.
    const std::size_t cost = HeapInUse() - before;

    // Built eagerly, the 5000 particle emitters alone would take about 350 MB.
    EXPECT_LT(cost, 4u << 20) << cost << " bytes";
    // No constructor ran, so no default asset was asked for.
    EXPECT_TRUE(assets.textures.empty());
    EXPECT_TRUE(assets.sprites.empty());
    EXPECT_TRUE(assets.meshes.empty());

    // The first component of a type builds its store's first page, asking for the assets once.
    const Entity entity = world->CreateEntity();
    EXPECT_TRUE(world->AddComponent<RendererComponent>(entity));
    EXPECT_EQ(assets.meshes.size(), 1u);
    EXPECT_EQ(assets.textures.size(), 3u);
    // The new component took its mesh from the manager installed above.
    EXPECT_NE(world->GetComponent<RendererComponent>(entity).mesh, nullptr);
}
