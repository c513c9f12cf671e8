// Scene files pinned byte for byte: the sample game's scene loaded and saved again, and a world
// holding all 23 component types with values that differ from their defaults (and once more
// with the defaults), each compared with its golden file in tests/persistence/data/; a file
// read back and saved again is the same file.
#include <gtest/gtest.h>

#include <string>

#include "ComponentCases.h"

using namespace PersistenceTest;

namespace {

std::string Golden(const std::string& name) {
    return std::string(BRASK_SOURCE_DIR) + "/tests/persistence/data/" + name;
}

template <class T>
void AddFilled(BKCS::World& world, Entity entity) {
    ASSERT_TRUE(world.AddComponent<T>(entity));
    Case<T>::Fill(world.GetComponent<T>(entity));
}

template <class... T>
void AddFilledAll(BKCS::World& world, Entity entity) {
    (AddFilled<T>(world, entity), ...);
}

template <class... T>
void AddDefaultAll(BKCS::World& world, Entity entity) {
    (world.AddComponent<T>(entity), ...);
}

template <class... T>
void AddFilledAll(BKCS::World& world, Entity entity, ::testing::Types<T...>) {
    AddFilledAll<T...>(world, entity);
}

template <class... T>
void AddDefaultAll(BKCS::World& world, Entity entity, ::testing::Types<T...>) {
    AddDefaultAll<T...>(world, entity);
}

// The ten components the reflection layer writes member by member, every field changed.
void AddMemberWise(BKCS::World& world, Entity entity, Entity thumb) {
    world.AddComponent(entity, ObjectComponent{"Every Component"});
    TransformComponent transform;
    transform.position = {1.5f, -2.25f, 8.0f};
    transform.rotation = BK::Math::Quat(0.7071068f, 0.0f, 0.7071068f, 0.0f);
    transform.scale = {2.0f, 0.5f, 3.0f};
    world.AddComponent(entity, transform);
    CameraComponent camera;
    camera.nearPlane = 0.5f;
    camera.farPlane = 900.0f;
    camera.aspect = 4.0f / 3.0f;
    camera.fov = 55.0f;
    camera.infinite = true;
    world.AddComponent(entity, camera);
    world.AddComponent(entity, LightComponent{{0.9f, 0.8f, 0.1f, 0.75f}, 3.5f, 20.0f, 30.0f, 2});
    world.AddComponent(entity, CameraControllerComponent{9.0f, 0.25f, 0.5f, 0.75f});
    UITransformComponent ui;
    ui.position = {100.0f, -40.0f, 0.5f};
    ui.scale = {2.0f, 1.5f, 1.0f};
    ui.rotation = 45.0f;
    ui.layer = 3;
    ui.h_anchor = 2;
    ui.v_anchor = 0;
    world.AddComponent(entity, ui);
    UITextComponent text;
    text.fontKey = 4;
    text.text = "Score: \"100\"\n";
    text.text_color = {1.0f, 0.0f, 0.5f, 1.0f};
    text.outline_color = {0.25f, 0.25f, 0.25f, 0.5f};
    text.outline_width = 2;
    text.font_path = "Resources\\Fonts\\arial.ttf";
    world.AddComponent(entity, text);
    world.AddComponent(entity, PrefabComponent{"Resources\\Prefabs\\Crate.prefab", 6});
    UISliderComponent slider;
    slider.thumb = thumb;
    slider.thumb_offset = {0.0f, 4.0f, 0.0f};
    slider.edge_offset = 12.0f;
    slider.percentage = 0.3f;
    slider.percentageSet = true;
    world.AddComponent(entity, slider);
    world.AddComponent(entity, UISliderThumbComponent{thumb, true});
}

class GoldenScene : public PersistenceFixture {
protected:
    // Saves the world, compares the file with the golden one, then loads it and saves again.
    void ExpectGolden(const std::string& name) {
        const std::string golden = ReadText(Golden(name));
        ASSERT_FALSE(golden.empty()) << "no golden file " << Golden(name);
        const std::string first = Save("first.scene");
        EXPECT_EQ(first, golden) << name;
        ASSERT_TRUE(Load("first.scene"));
        EXPECT_EQ(Save("second.scene"), golden) << name << " after a load";
    }
};

}  // namespace

TEST_F(GoldenScene, SampleSceneLoadedAndSavedIsTheGoldenFile) {
    Serializer::Instance().SetFile(std::string(BRASK_SOURCE_DIR) + "/SampleGame/Resources/Scenes/SampleScene.scene");
    ASSERT_TRUE(Serializer::Instance().LoadScene());
    ExpectGolden("SampleScene.scene");
}

TEST_F(GoldenScene, EveryComponentWithValuesAndWithDefaultsIsTheGoldenFile) {
    const Entity filled = world->CreateEntity();
    const Entity defaults = world->CreateEntity();
    AddMemberWise(*world, filled, defaults);
    AddFilledAll(*world, filled, SelfPersisting{});
    AddDefaultAll<ObjectComponent, TransformComponent, CameraComponent, LightComponent, CameraControllerComponent,
                  UITransformComponent, UITextComponent, PrefabComponent, UISliderComponent, UISliderThumbComponent>(
        *world, defaults);
    AddDefaultAll(*world, defaults, SelfPersisting{});
    world->SetParent(filled, defaults);
    ExpectGolden("AllComponents.scene");
}
