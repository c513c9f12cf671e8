// Type ids, name normalisation, lookups by any spelling and the registered vocabulary: the
// 51 types with their keys and persistence modes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReflectionFixture.h"
#include "components/Components.h"
#include "reflection/Reflection.h"

using Reflection::Registry;
using Reflection::TypeIdOf;

namespace {

// Type ids are signed. The cast lets them be compared with hexadecimal constants above 0x7fffffff,
// and constexpr lets the static_assert below use it.
constexpr uint32_t Id(std::string_view name) {
    return static_cast<uint32_t>(TypeIdOf(name));
}

// Breaks the build, before any test runs, if the hash changes or can no longer be evaluated by the
// compiler.
static_assert(Id("bool") == 0xc894953du, "type ids are fixed at compile time");

// The id is a 32-bit FNV-1a hash of the normalised name, so spellings that share a last part share
// an id: "BK::Math::Vec3", "vec3" and "VEC3" all hash "vec3". An empty name feeds no byte into the
// hash and yields its start value 0x811c9dc5; "A::" has nothing after its colons and gives the
// same. No registration is needed to compute an id.
TEST(TypeId, MatchesTheKnownHashesForEverySpelling) {
    const std::vector<std::pair<std::string, uint32_t>> cases = {
        {"bool", 0xc894953d},
        {"char", 0xa84c031d},
        {"short", 0xba226bd5},
        {"int", 0x95e97e5e},
        {"long", 0xc2ecdf53},
        {"long long", 0x63bc72a7},
        {"unsigned char", 0x002ac4a6},
        {"unsigned short", 0xe280bb54},
        {"unsigned int", 0xf0981eeb},
        {"unsigned long", 0x3aa0f67c},
        {"unsigned long long", 0x4ccbc7e2},
        {"float", 0xa6c45d85},
        {"double", 0xa0eb0f08},
        {"long double", 0xe095c704},
        {"std::string", 0x17c16538},
        {"string", 0x17c16538},
        {"BK::Math::Vec2", 0x2c0f4275},
        {"BK::Math::Vec3", 0x2b0f40e2},
        {"vec3", 0x2b0f40e2},
        {"VEC3", 0x2b0f40e2},
        {"BK::Math::Vec4", 0x260f3903},
        {"BK::Math::Mat2", 0x2888f4dd},
        {"BK::Math::Mat3", 0x2788f34a},
        {"BK::Math::Mat4", 0x2288eb6b},
        {"BK::Math::Quat", 0x579b281e},
        {"TransformComponent", 0x190ac7b6},
        {"BK::Color", 0x3d7e6258},
        {"BK::Component::RendererComponent", 0xe1a5640d},
        {"", 0x811c9dc5},
        {"A::", 0x811c9dc5},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(Id(name), expected) << name;
}

// Each byte is widened as a signed char before the XOR, so a byte with its top bit set also flips
// the upper 24 bits of the hash. For 0xC0 the XOR gives 0x7EE36205, where an unsigned byte would
// give 0x811C9D05. ASCII names hash alike either way, so only names with other characters would
// get new ids if the widening changed.
TEST(TypeId, SignExtendsBytesFromOx80Up) {
    // One byte 0xC0: XORed as 0xFFFFFFC0, unlike standard FNV-1a.
    const uint32_t expected = (0x811c9dc5u ^ 0xFFFFFFC0u) * 0x01000193u;
    EXPECT_EQ(Id("\xC0"), expected);
    EXPECT_NE(Id("\xC0"), (0x811c9dc5u ^ 0xC0u) * 0x01000193u);
    // Bytes from 0x80 up are not lower-cased.
    EXPECT_NE(Id("\xC0"), Id("\xE0"));
}

// 0xc894953d has its top bit set and is therefore -929786563 as an int32_t. Code that compares or
// prints ids has to expect negative values.
TEST(TypeId, IsHeldAsASignedValue) {
    EXPECT_LT(TypeIdOf("bool"), 0);
    EXPECT_EQ(TypeIdOf("bool"), static_cast<int32_t>(0xc894953d));
}

// Only the prefix and the case of ASCII letters are changed: spaces and underscores stay, so
// "unsigned long long" remains a key of three words. In the last case the two UTF-8 bytes of a
// capital letter stay as they are while the B after them is lowered. That literal is split because
// "B" and "c" are hexadecimal digits and would be taken into the \x84 escape.
TEST(NormalizeTypeName, KeepsTheTextAfterTheLastColonInLowerCase) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"BK::Math::Vec3", "vec3"},
        {"std::string", "string"},
        {"Transform", "transform"},
        {"A::", ""},
        {"unsigned long long", "unsigned long long"},
        {"_x", "_x"},
        {"h_anchor", "h_anchor"},
        {"BK::Component::TransformComponent", "transformcomponent"},
        {"nearPlane", "nearplane"},
        {"\xC3\x84"
         "Bc",
         "\xC3\x84"
         "bc"},
    };
    for (const auto& [input, expected] : cases) {
        // NormalizeTypeName changes its argument in place, so it works on a copy; `input` is
        // needed afterwards.
        std::string name = input;
        Reflection::NormalizeTypeName(name);
        EXPECT_EQ(name, expected) << input;
        // TypeIdOf normalises by itself, so a raw name and its normalised form give one id.
        // Normalising twice is therefore harmless, and a registry key can be hashed in place of
        // the full name.
        EXPECT_EQ(TypeIdOf(input), TypeIdOf(expected)) << input;
    }
}

// The registry before and after start-up registration, in a fresh process of its own.
TEST(RegistryDeathTest, IsEmptyOfTheVocabularyUntilRegisterTypesRuns) {
    // In this style the child process runs the test program anew instead of continuing from a fork
    // of the current one. Types registered by tests that ran earlier are thus absent, and the
    // registry can be seen in its initial state.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code: 0 if the registry was empty before and holds 51
    // types after, otherwise 1. Classes() is examined after the two failed lookups, so it also
    // shows that they inserted nothing.
    EXPECT_EXIT(
        {
            Registry& registry = Registry::Instance();
            const bool emptyBefore = registry.GetClass("BK::Math::Vec3") == nullptr &&
                                     registry.GetClass("TransformComponent") == nullptr && registry.Classes().empty();
            Reflection::RegisterTypes();
            std::exit(emptyBefore && registry.Classes().size() == 51 ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Registration is ensured first because a test may run alone or in any order. The checks compare
// pointers: every spelling must lead to the same descriptor object, not to an equal one.
TEST(Registry, FindsADescriptorByAnySpellingOfItsName) {
    ReflectionTest::EnsureTypesRegistered();
    Registry& registry = Registry::Instance();
    Reflection::Base_Class* vec3 = registry.GetClass("BK::Math::Vec3");
    // Stops here on null, since the descriptor is dereferenced below.
    ASSERT_NE(vec3, nullptr);
    EXPECT_EQ(registry.GetClass("vec3"), vec3);
    EXPECT_EQ(registry.GetClass("Vec3"), vec3);
    EXPECT_EQ(vec3->typeId, TypeIdOf("vec3"));

    Reflection::Base_Class* transform = registry.GetClass("TransformComponent");
    ASSERT_NE(transform, nullptr);
    EXPECT_EQ(registry.GetClass("BK::Component::TransformComponent"), transform);
    EXPECT_EQ(registry.GetClass("transformcomponent"), transform);
    // The static Instance pointer is a second way to the descriptor, by C++ type instead of by
    // name. Both must give one object, or changes made through one would be missed through the
    // other.
    EXPECT_EQ(Reflection::Derived_Class<BK::Component::TransformComponent>::Instance, transform);

    Reflection::Base_Class* sprite = registry.GetClass("BK::Component::SpriteComponent");
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(registry.GetClass("SpriteComponent"), sprite);
    EXPECT_EQ(sprite->mode, Reflection::Mode::Own);
    ASSERT_NE(registry.GetClass("BK::Color"), nullptr);
    EXPECT_EQ(registry.GetClass("BK::Color")->mode, Reflection::Mode::MemberWise);

    // Taken before the failed lookups, so that a lookup which inserts an empty entry would show as
    // a larger size.
    const std::size_t size = registry.Classes().size();
    EXPECT_EQ(registry.GetClass("NeverRegistered"), nullptr);
    // "long int" is the same C++ type as "long", but lookup goes by text, and only "long" is a
    // key.
    EXPECT_EQ(registry.GetClass("long int"), nullptr);
    EXPECT_EQ(registry.Classes().size(), size);
    EXPECT_TRUE(registry.GetMemberNames("NeverRegistered").empty());
}

// Checks the registry against a written-out list of each type's name, key and mode. The numbers
// are 0 for leaf values, 1 for member-wise objects, 2 for types with their own form (Mode::Own)
// and 3 for raw bytes. A type added to the vocabulary or moved to another mode needs its row and
// the totals below changed too.
TEST(Registry, HoldsTheStartUpVocabularyWithItsModes) {
    ReflectionTest::EnsureTypesRegistered();
    struct Expected {
        const char* literal;
        const char* key;
        int32_t mode;
    };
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
    // Counts the rows of the list, not the registry, which may hold more: the MemberWise tests add
    // Sample to it. The registry's exact size is checked in the death test's fresh process.
    ASSERT_EQ(types.size(), 51u);
    // Indexed by the mode found in the registry, which must therefore lie between 0 and 4.
    int perMode[5] = {};
    const auto& classes = Registry::Instance().Classes();
    for (const Expected& type : types) {
        // Searches the map directly, without the normalising that GetClass does, so the key has to
        // be in its final form: "string", not "std::string".
        const auto found = classes.find(type.key);
        ASSERT_NE(found, classes.end()) << type.literal;
        // The literal, once normalised, must lead to the entry stored under the key, which ties
        // the first two columns together.
        EXPECT_EQ(Registry::Instance().GetClass(type.literal), found->second.get()) << type.literal;
        EXPECT_EQ(found->second->mode, type.mode) << type.literal;
        EXPECT_EQ(found->second->typeId, TypeIdOf(type.key)) << type.literal;
        ++perMode[found->second->mode];
    }
    // 15 + 11 + 13 + 12 = 51, so the totals account for every row.
    EXPECT_EQ(perMode[0], 15);
    EXPECT_EQ(perMode[1], 11);
    EXPECT_EQ(perMode[2], 13);
    EXPECT_EQ(perMode[3], 12);
}

// Member names are normalised like type names, so nearPlane is listed as "nearplane". The order is
// that of the key text and not of declaration; a name comes before its longer forms, as "thumb"
// before "thumb_offset".
TEST(Registry, ListsMembersInAscendingKeyOrderWithTheirTypes) {
    ReflectionTest::EnsureTypesRegistered();
    Registry& registry = Registry::Instance();
    using Names = std::vector<std::string>;
    EXPECT_EQ(registry.GetMemberNames("BK::Color"), (Names{"alpha", "blue", "green", "red"}));
    EXPECT_EQ(registry.GetMemberNames("CameraComponent"), (Names{"farplane", "fov", "infinite", "nearplane"}));
    EXPECT_EQ(registry.GetMemberNames("uislidercomponent"),
              (Names{"edge_offset", "percentage", "thumb", "thumb_offset"}));
    EXPECT_EQ(registry.GetMemberNames("UITransformComponent"),
              (Names{"h_anchor", "layer", "position", "rotation", "scale", "v_anchor"}));
    // Having members does not make a type member-wise: VideoRendererComponent and PhysicsComponent
    // are in mode 2 and still list theirs. An empty list is also normal for a registered type, as
    // the next lines show, so it does not mean that the type is unknown.
    EXPECT_EQ(registry.GetMemberNames("VideoRendererComponent"), (Names{"_filepath"}));
    EXPECT_EQ(registry.GetMemberNames("PhysicsComponent").size(), 15u);
    EXPECT_TRUE(registry.GetMemberNames("MonoComponent").empty());
    EXPECT_TRUE(registry.GetMemberNames("BK::Math::Vec3").empty());

    // A member records the id of its type. The slider's thumb is a plain unsigned long long, while
    // the light's colour is a BK::Color, itself a type with members.
    const auto& slider = registry.GetClass("UISliderComponent")->members;
    EXPECT_EQ(slider.at("thumb")->typeId, TypeIdOf("unsigned long long"));
    EXPECT_EQ(slider.at("thumb_offset")->typeId, TypeIdOf("BK::Math::Vec3"));
    EXPECT_EQ(registry.GetClass("LightComponent")->members.at("color")->typeId, TypeIdOf("BK::Color"));

    // A member address reaches the field of an owner object.
    BK::Component::CameraComponent camera;
    // The descriptor holds no object, so the caller supplies the owner, which must be of the class
    // the member was registered for. The result is an untyped address; the member's typeId tells
    // what lies there.
    void* fov = registry.GetClass("CameraComponent")->members.at("fov")->GetAddress(&camera);
    EXPECT_EQ(fov, &camera.fov);
}

}  // namespace
