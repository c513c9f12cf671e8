// Member-wise (mode 1) descriptors of the reflection layer's own types: BK::Color's object in
// key order, and the generic registration rules (members keyed by normalised name, replaced
// members, members of unregistered types).
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "ReflectionFixture.h"

using namespace ReflectionTest;

namespace {

struct Unregistered {
    int value = 0;
};

// Registered with the members "_y", "_x", "hidden" (of a type without descriptor) and "dup".
struct Sample {
    float _x = 0.0f;
    int _y = 0;
    Unregistered hidden;
};

}  // namespace

BK_TYPE_NAME(Unregistered)
BK_TYPE_NAME(Sample)

template <>
struct Reflection::Members<Sample> {
    static void Register() {
        RegisterMember<Sample, int>("_y", offsetof(Sample, _y));
        RegisterMember<Sample, float>("_x", offsetof(Sample, _x));
        RegisterMember<Sample, Unregistered>("hidden", offsetof(Sample, hidden));
        RegisterMember<Sample, int>("dup", offsetof(Sample, _y));
        RegisterMember<Sample, float>("DUP", offsetof(Sample, _x));  // replaces "dup"
    }
};

namespace {

class MemberWise : public SerializerFixture {
public:
    static void SetUpTestSuite() {
        SerializerFixture::SetUpTestSuite();
        Reflection::Register<Sample>("Test::Sample");
    }
};

using Keys = std::vector<std::string>;
const std::string White = R"({"alpha":1.0,"blue":1.0,"green":1.0,"red":1.0})";

TEST_F(MemberWise, ColorIsAnObjectInKeyOrderUnderTheNameAsPassed) {
    const BK::Color white{1.0f, 1.0f, 1.0f, 1.0f};
    EXPECT_EQ(Written([&] { Serialization::Serialize("Color", &white); }), R"({"Color":)" + White + "}");
    const BK::Color mixed{0.25f, 0.5f, 0.75f, 0.0f};
    EXPECT_EQ(Written([&] { Serialization::Serialize("tint", &mixed); }),
              R"({"tint":{"alpha":0.0,"blue":0.75,"green":0.5,"red":0.25}})");
}

TEST_F(MemberWise, MembersAreKeyedByNormalisedNameAndTheLastRegistrationWins) {
    EXPECT_EQ(Reflection::Registry::Instance().GetMemberNames("sample"), (Keys{"_x", "_y", "dup", "hidden"}));
    Reflection::Member_Data* dup = Reflection::Derived_Class<Sample>::Instance->members.at("dup").get();
    EXPECT_EQ(dup->typeId, Reflection::TypeIdOf("float"));
    Sample sample;
    EXPECT_EQ(dup->GetAddress(&sample), &sample._x);

    // "hidden" has no descriptor: left out of the object, and left alone when read.
    sample._x = 1.5f;
    sample._y = -3;
    EXPECT_EQ(Written([&] { Serialization::Serialize("s", &sample); }), R"({"s":{"_x":1.5,"_y":-3,"dup":1.5}})");
    Sample back;
    back.hidden.value = 4;
    ReadValue(R"({"_x": 2.5, "_y": 9, "hidden": {"value": 1}})", &back);
    EXPECT_EQ(back._x, 2.5f);
    EXPECT_EQ(back._y, 9);
    EXPECT_EQ(back.hidden.value, 4);
}

}  // namespace
