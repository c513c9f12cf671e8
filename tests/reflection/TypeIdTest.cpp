// Type ids and name normalisation, and what the reflection layer registers on its own: its
// 28 types, and no component hooks.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ReflectionFixture.h"
#include "ecs/ComponentIO.h"
#include "reflection/Reflection.h"

using Reflection::Registry;
using Reflection::TypeIdOf;

namespace {

// Casts the signed id to unsigned, so results compare directly with the hex constants below, many
// of which have the top bit set.
constexpr uint32_t Id(std::string_view name) {
    return static_cast<uint32_t>(TypeIdOf(name));
}

// A hash that can no longer be evaluated in a constant expression breaks the build here, before
// any test runs.
static_assert(Id("bool") == 0xc894953du, "type ids are fixed at compile time");

TEST(TypeId, MatchesTheKnownHashesForEverySpelling) {
    // Spellings that differ only in qualifier or case share an id: "std::string" and "string", or
    // "BK::Math::Vec3" and "VEC3". "" and "A::" both leave nothing to hash and give the bare
    // starting value, the one the next test XORs with its byte.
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

TEST(TypeId, SignExtendsBytesFromOx80Up) {
    // One byte 0xC0: XORed as 0xFFFFFFC0, unlike standard FNV-1a.
    const uint32_t expected = (0x811c9dc5u ^ 0xFFFFFFC0u) * 0x01000193u;
    // The XOR gives 0x7EE36205 here but 0x811C9D05 without sign extension. The odd multiplier
    // keeps the two apart modulo 2^32.
    EXPECT_EQ(Id("\xC0"), expected);
    EXPECT_NE(Id("\xC0"), (0x811c9dc5u ^ 0xC0u) * 0x01000193u);
    // Bytes from 0x80 up are not lower-cased.
    EXPECT_NE(Id("\xC0"), Id("\xE0"));
}

TEST(TypeId, IsHeldAsASignedValue) {
    // 0xc894953d has its top bit set, so as an int32_t it is -929786563.
    EXPECT_LT(TypeIdOf("bool"), 0);
    EXPECT_EQ(TypeIdOf("bool"), static_cast<int32_t>(0xc894953d));
}

TEST(NormalizeTypeName, KeepsTheTextAfterTheLastColonInLowerCase) {
    // In the last row the literals are split because a hex escape takes every hex digit that
    // follows: "\x84Bc" would read B and c as part of the escape.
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
        // NormalizeTypeName rewrites its argument in place, so it gets a copy and the const table
        // entry stays intact.
        std::string name = input;
        Reflection::NormalizeTypeName(name);
        EXPECT_EQ(name, expected) << input;
        // TypeIdOf must normalise by the same rules, so a raw name and its normalised form are
        // interchangeable as keys.
        EXPECT_EQ(TypeIdOf(input), TypeIdOf(expected)) << input;
    }
}

// The components register on top of these in a layer above; until they do, no component
// array reaches the registry.
TEST(RegistryDeathTest, HoldsOnlyTheReflectionLayersTypesAfterRegisterTypes) {
    // The threadsafe style starts the test binary afresh for the child, so types registered by
    // earlier tests in this process cannot alter the count.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, 0 only if every condition holds. RegisterTypes runs
    // only there, leaving the parent's registry untouched.
    EXPECT_EXIT(
        {
            Reflection::RegisterTypes();
            Registry& registry = Registry::Instance();
            const bool layerOnly = registry.Classes().size() == 28 && registry.GetClass("BK::Color") != nullptr &&
                                   registry.GetClass("physx::PxTransform") != nullptr &&
                                   registry.GetClass("TransformComponent") == nullptr;
            const BKCS::ComponentIO& io = BKCS::GetComponentIO();
            std::exit(layerOnly && !io.serialize && !io.deserialize ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
