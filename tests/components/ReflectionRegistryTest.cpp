// The registry with the components registered: lookups by any spelling and the start-up
// vocabulary, the 51 types with their keys and persistence modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComponentReflectionFixture.h"
#include "components/Components.h"
#include "reflection/Reflection.h"

using Reflection::Registry;
using Reflection::TypeIdOf;

namespace {

// The registry before and after start-up registration, in a fresh process of its own.
TEST(RegistryDeathTest, IsEmptyOfTheVocabularyUntilRegisterTypesRuns) {
    // The threadsafe style starts the test binary again for the child, so the registry there is
    // empty. The fast style only forks, and the child would inherit whatever earlier tests had
    // registered.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // An expectation that failed in the child would not reach this process, so the verdict travels
    // in the exit code: 0 when both conditions held. The emptiness is sampled before the two
    // registration calls, and the map is checked after the two failed lookups, so a lookup that
    // inserted a blank entry would show up too. The empty pattern accepts any output on stderr.
    EXPECT_EXIT(
        {
            Registry& registry = Registry::Instance();
            const bool emptyBefore = registry.GetClass("BK::Math::Vec3") == nullptr &&
                                     registry.GetClass("TransformComponent") == nullptr && registry.Classes().empty();
            Reflection::RegisterTypes();
            BK::Component::RegisterComponentTypes();
            std::exit(emptyBefore && registry.Classes().size() == 51 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Descriptors are compared by address: two spellings are equal only when they lead to the same
// object, not to two objects with the same content.
TEST(Registry, FindsADescriptorByAnySpellingOfItsName) {
    ComponentReflectionTest::EnsureComponentTypesRegistered();
    Registry& registry = Registry::Instance();
    Reflection::Base_Class* vec3 = registry.GetClass("BK::Math::Vec3");
    ASSERT_NE(vec3, nullptr);
    EXPECT_EQ(registry.GetClass("vec3"), vec3);
    EXPECT_EQ(registry.GetClass("Vec3"), vec3);
    // The id was stored at registration and is compared with one computed from the short spelling,
    // so ids do not depend on the namespace or the letter case used.
    EXPECT_EQ(vec3->typeId, TypeIdOf("vec3"));

    Reflection::Base_Class* transform = registry.GetClass("TransformComponent");
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(registry.GetClass("BK::Component::TransformComponent"), transform);
    EXPECT_EQ(registry.GetClass("transformcomponent"), transform);
    // The typed static pointer and the lookup by name must lead to the same descriptor, otherwise
    // templated code and code working from names would see different data.
    EXPECT_EQ(Reflection::Derived_Class<BK::Component::TransformComponent>::Instance, transform);

    Reflection::Base_Class* sprite = registry.GetClass("BK::Component::SpriteComponent");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(registry.GetClass("SpriteComponent"), sprite);
    EXPECT_EQ(sprite->mode, Reflection::Mode::Own);
    ASSERT_NE(registry.GetClass("BK::Color"), nullptr);
    EXPECT_EQ(registry.GetClass("BK::Color")->mode, Reflection::Mode::MemberWise);

    // The size is taken before the misses and compared after them, so a lookup that added an entry
    // for an unknown name would fail here.
    const std::size_t size = registry.Classes().size();
    EXPECT_EQ(registry.GetClass("NeverRegistered"), nullptr);
    // "long" is registered, but its C++ synonym "long int" is not resolved to it; callers have to
    // use the registered form.
    EXPECT_EQ(registry.GetClass("long int"), nullptr);
    EXPECT_EQ(registry.Classes().size(), size);
    // An unknown type gives an empty list rather than an error, the same answer as a registered
    // type without listed members, so the list alone does not tell the two apart.
    EXPECT_TRUE(registry.GetMemberNames("NeverRegistered").empty());
}

TEST(Registry, HoldsTheStartUpVocabularyWithItsModes) {
    ComponentReflectionTest::EnsureComponentTypesRegistered();
    // One row holds the spelling passed to GetClass, the key under which the map stores the type,
    // and the numeric mode. By the lookups in the test above, SpriteComponent is Own and BK::Color
    // is MemberWise, which are rows 2 and 1 here.
    struct Expected {
        const char* literal;
        const char* key;
        int32_t mode;
    };
    // A key is the literal without its namespace and in lower case: "BK::Math::Vec2" becomes
    // "vec2" and "std::string" becomes "string". Spaces stay, as in "unsigned long long".
    const std::vector<Expected> types = {
        {"bool", "bool", 0},
        {"char", "char", 0},
        {"short", "short", 0},
        {"int", "int", 0},
        {"long", "long", 0},
        {"long long", "long long", 0},
        {"unsigned char", "unsigned char", 0},
        {"unsigned short", "unsigned short", 0},
        {"unsigned int", "unsigned int", 0},
        {"unsigned long", "unsigned long", 0},
        {"unsigned long long", "unsigned long long", 0},
        {"float", "float", 0},
        {"double", "double", 0},
        {"long double", "long double", 0},
        {"std::string", "string", 0},
        {"BK::Math::Vec2", "vec2", 3},
        {"BK::Math::Vec3", "vec3", 3},
        {"BK::Math::Vec4", "vec4", 3},
        {"BK::Math::Mat2", "mat2", 3},
        {"BK::Math::Mat3", "mat3", 3},
        {"BK::Math::Mat4", "mat4", 3},
        {"BK::Math::Quat", "quat", 3},
        {"physx::PxVec3", "pxvec3", 3},
        {"physx::PxQuat", "pxquat", 3},
        {"physx::PxBoxGeometry", "pxboxgeometry", 3},
        {"physx::PxSphereGeometry", "pxspheregeometry", 3},
        {"physx::PxTransform", "pxtransform", 3},
        {"BK::Color", "color", 1},
        {"ObjectComponent", "objectcomponent", 1},
        {"TransformComponent", "transformcomponent", 1},
        {"CameraComponent", "cameracomponent", 1},
        {"CameraControllerComponent", "cameracontrollercomponent", 1},
        {"LightComponent", "lightcomponent", 1},
        {"UITransformComponent", "uitransformcomponent", 1},
        {"UITextComponent", "uitextcomponent", 1},
        {"PrefabComponent", "prefabcomponent", 1},
        {"UISliderComponent", "uislidercomponent", 1},
        {"UISliderThumbComponent", "uisliderthumbcomponent", 1},
        {"RendererComponent", "renderercomponent", 2},
        {"ParticleEmitterComponent", "particleemittercomponent", 2},
        {"PhysicsComponent", "physicscomponent", 2},
        {"AudioEmitterComponent", "audioemittercomponent", 2},
        {"AudioListenerComponent", "audiolistenercomponent", 2},
        {"BlackboardComponent", "blackboardcomponent", 2},
        {"UIImageComponent", "uiimagecomponent", 2},
        {"UIButtonComponent", "uibuttoncomponent", 2},
        {"UICheckboxComponent", "uicheckboxcomponent", 2},
        {"MonoComponent", "monocomponent", 2},
        {"VideoRendererComponent", "videorenderercomponent", 2},
        {"SpriteComponent", "spritecomponent", 2},
        {"TrailRendererComponent", "trailrenderercomponent", 2},
    };
    // This guards the table against a lost or doubled row. An additional type in the registry is
    // caught by the count in the death test, not here.
    ASSERT_EQ(types.size(), 51u);
    // Indexed by mode number; the table uses 0 to 3, and a mode above 4 would need a larger array.
    int perMode[5] = {};
    const auto& classes = Registry::Instance().Classes();
    for (const Expected& type : types) {
        const auto found = classes.find(type.key);
        // An assertion rather than an expectation, because the iterator is dereferenced below.
        ASSERT_NE(found, classes.end()) << type.literal;
        EXPECT_EQ(Registry::Instance().GetClass(type.literal), found->second.get()) << type.literal;
        EXPECT_EQ(found->second->mode, type.mode) << type.literal;
        EXPECT_EQ(found->second->typeId, TypeIdOf(type.key)) << type.literal;
        ++perMode[found->second->mode];
    }
    // The tallies add up to the table: 15 + 11 + 13 + 12 = 51. The 23 components are split between
    // modes 1 and 2, with BK::Color as the eleventh entry of mode 1.
    EXPECT_EQ(perMode[0], 15);
    EXPECT_EQ(perMode[1], 11);
    EXPECT_EQ(perMode[2], 13);
    EXPECT_EQ(perMode[3], 12);
}

TEST(Registry, ListsMembersInAscendingKeyOrderWithTheirTypes) {
    ComponentReflectionTest::EnsureComponentTypesRegistered();
    Registry& registry = Registry::Instance();
    using Names = std::vector<std::string>;
    // Names come back in lower case and sorted by key, not in the order of the fields in the
    // struct, so adding a member can shift the positions of others.
    EXPECT_EQ(registry.GetMemberNames("BK::Color"), (Names{"alpha", "blue", "green", "red"}));
    EXPECT_EQ(registry.GetMemberNames("CameraComponent"), (Names{"farplane", "fov", "infinite", "nearplane"}));
    EXPECT_EQ(registry.GetMemberNames("uislidercomponent"),
              (Names{"edge_offset", "percentage", "thumb", "thumb_offset"}));
    EXPECT_EQ(registry.GetMemberNames("UITransformComponent"),
              (Names{"h_anchor", "layer", "position", "rotation", "scale", "v_anchor"}));
    EXPECT_EQ(registry.GetMemberNames("VideoRendererComponent"), (Names{"_filepath"}));
    EXPECT_EQ(registry.GetMemberNames("PhysicsComponent").size(), 15u);
    // Both types are registered, yet list no members; a caller must not take an empty list to mean
    // that the type is unknown.
    EXPECT_TRUE(registry.GetMemberNames("MonoComponent").empty());
    EXPECT_TRUE(registry.GetMemberNames("BK::Math::Vec3").empty());

    const auto& slider = registry.GetClass("UISliderComponent")->members;
    // Each member carries the id of its own type, here a plain integer, a math type and a nested
    // registered type.
    EXPECT_EQ(slider.at("thumb")->typeId, TypeIdOf("unsigned long long"));
    EXPECT_EQ(slider.at("thumb_offset")->typeId, TypeIdOf("BK::Math::Vec3"));
    EXPECT_EQ(registry.GetClass("LightComponent")->members.at("color")->typeId, TypeIdOf("BK::Color"));

    // A member address reaches the field of an owner object.
    BK::Component::CameraComponent camera;
    // The descriptor holds no object of its own: it turns the address of an owner into the address
    // of the field, so the caller must pass an object of the matching type.
    void* fov = registry.GetClass("CameraComponent")->members.at("fov")->GetAddress(&camera);
    EXPECT_EQ(fov, &camera.fov);
}

}  // namespace
