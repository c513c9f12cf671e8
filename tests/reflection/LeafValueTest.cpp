// Leaf values (mode 0) and raw-byte values (mode 3): their exact JSON forms, what reading
// gives for stored integers of other widths, and that values of the wrong kind, short or long
// byte arrays and calls outside a save or load leave the target as it was.
#include <gtest/gtest.h>

#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "ReflectionFixture.h"
#include "platform/PhysicsTypes.h"

using namespace ReflectionTest;
using BK::Math::Mat4;
using BK::Math::Quat;
using BK::Math::Vec2;
using BK::Math::Vec3;

namespace {

class LeafValues : public SerializerFixture {};

// Wraps one save of `value` under the key "v" for Written to run later. The lambda captures by
// copy, so the address given to Serialize still points at a live object after WriteOne's own
// parameter has gone. T picks the descriptor: where a constant has another type than the one under
// test, T must be spelled out, as in WriteOne<short>(SHRT_MIN), which would otherwise be deduced
// as int.
template <class T>
std::function<void()> WriteOne(T value) {
    return [value] { Serialization::Serialize<T>("v", &value); };
}

TEST_F(LeafValues, WriteTheirExactJsonForms) {
    struct Case {
        const char* what;
        std::function<void()> write;
        std::string json;
    };
    // Integers appear as decimal numbers, char included, so 'A' gives 65 and not a string. A float
    // is widened to double before printing: 0.1f is not exactly 0.1, hence 0.10000000149011612,
    // while the double 0.1 prints as 0.1. A whole float keeps its ".0". The last string is built
    // with an explicit length of 5, so it really holds the NUL and "cd"; the output stops at the
    // NUL.
    const std::vector<Case> cases = {
        {"bool true", WriteOne(true), R"({"v":true})"},
        {"bool false", WriteOne(false), R"({"v":false})"},
        {"char -1", WriteOne(static_cast<char>(-1)), R"({"v":-1})"},
        {"char 'A'", WriteOne('A'), R"({"v":65})"},
        {"short min", WriteOne<short>(SHRT_MIN), R"({"v":-32768})"},
        {"unsigned char max", WriteOne<unsigned char>(255), R"({"v":255})"},
        {"unsigned short max", WriteOne<unsigned short>(65535), R"({"v":65535})"},
        {"int min", WriteOne<int>(INT_MIN), R"({"v":-2147483648})"},
        {"unsigned int max", WriteOne<unsigned int>(UINT_MAX), R"({"v":4294967295})"},
        {"long long min", WriteOne<long long>(LLONG_MIN), R"({"v":-9223372036854775808})"},
        {"unsigned long long max", WriteOne<unsigned long long>(ULLONG_MAX), R"({"v":18446744073709551615})"},
        {"float 0.1", WriteOne(0.1f), R"({"v":0.10000000149011612})"},
        {"float 1", WriteOne(1.0f), R"({"v":1.0})"},
        {"double 0.1", WriteOne(0.1), R"({"v":0.1})"},
        {"string", WriteOne(std::string("Object")), R"({"v":"Object"})"},
        {"string with NUL", WriteOne(std::string("ab\0cd", 5)), R"({"v":"ab"})"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written(c.write), c.json) << c.what;
}

// These three wrapper types have descriptors but no JSON form. Saving one prints a message naming
// the key and must leave the document as if the call had not been made.
TEST_F(LeafValues, WithoutAJsonFormReportAndAddNothing) {
    const std::vector<std::function<void()>> writes = {
        WriteOne(Reflection::Long{5}), WriteOne(Reflection::UnsignedLong{5}), WriteOne(Reflection::LongDouble{2.5})};
    for (const auto& write : writes) {
        ::testing::internal::CaptureStdout();
        // The int written after the failed value shows that the save can go on. A key left without
        // its value would pair up wrongly with "after", so the exact text {"after":1} also rules
        // out a half-written member.
        const std::string json = Written([&] {
            write();
            const int after = 1;
            Serialization::Serialize<int>("after", &after);
        });
        EXPECT_EQ(::testing::internal::GetCapturedStdout(), "v is an error.\n");
        EXPECT_EQ(json, R"({"after":1})");
    }

    // Reading fails with a different message, which does not name the key. 42 differs from the
    // stored 7, so an assignment made in spite of the message would show.
    Reflection::Long target{42};
    ::testing::internal::CaptureStdout();
    ReadValue("7", &target);
    EXPECT_EQ(::testing::internal::GetCapturedStdout(), "Loading error, please break point.\n");
    EXPECT_EQ(target.value, 42);
}

// Reads `json` into a T that holds `initial`.
template <class T>
T ReadInto(SerializerFixture& fixture, const std::string& json, T initial) {
    // The result is either what was read or, if the read did nothing, `initial`. Callers that
    // expect a successful read therefore pass an initial value unlike the expected one, and
    // callers that expect no change pass one that a reset to zero would alter.
    T target = initial;
    fixture.ReadValue(json, &target);
    return target;
}

class LeafReads : public SerializerFixture {};

// Out-of-range integers are neither rejected nor clamped: they wrap to the width of the target.
// 200 is 0xC8, which is -56 as a signed char; 70000 - 65536 = 4464; 4294967297 is 2^32 + 1 and
// leaves 1; 3000000000 - 4294967296 = -1294967296.
TEST_F(LeafReads, KeepTheLowBitsOfTheStoredInteger) {
    EXPECT_EQ(ReadInto<char>(*this, "200", 0), static_cast<char>(-56));
    EXPECT_EQ(ReadInto<char>(*this, "-1", 0), static_cast<char>(-1));
    EXPECT_EQ(ReadInto<unsigned char>(*this, "200", 0), 200);
    EXPECT_EQ(ReadInto<unsigned char>(*this, "-1", 0), 255);
    EXPECT_EQ(ReadInto<short>(*this, "70000", 0), 4464);
    EXPECT_EQ(ReadInto<unsigned short>(*this, "70000", 0), 4464);
    EXPECT_EQ(ReadInto<int>(*this, "4294967297", 0), 1);
    EXPECT_EQ(ReadInto<int>(*this, "3000000000", 0), -1294967296);
    EXPECT_EQ(ReadInto<unsigned int>(*this, "-1", 0), 4294967295u);
    // The extremes of both 64-bit types must come through exactly. A detour through double, with
    // its 53 bits of precision, would lose the low bits of ULLONG_MAX.
    EXPECT_EQ(ReadInto<long long>(*this, "-9223372036854775808", 0), LLONG_MIN);
    EXPECT_EQ(ReadInto<unsigned long long>(*this, "18446744073709551615", 0), ULLONG_MAX);
    EXPECT_EQ(ReadInto<unsigned long long>(*this, "-1", 0), ULLONG_MAX);
}

// Floating-point targets accept JSON integers as well as fractions. Narrowing 0.10000000149011612
// gives back exactly 0.1f, so the longer text written for floats loses nothing.
// 18446744073709551615 has no exact double; the stored number and the literal both round to 2^64
// and so compare equal.
TEST_F(LeafReads, ReadNumbersStringsAndBools) {
    EXPECT_EQ(ReadInto<float>(*this, "2", 0.0f), 2.0f);
    EXPECT_EQ(ReadInto<float>(*this, "0.10000000149011612", 0.0f), 0.1f);
    EXPECT_EQ(ReadInto<double>(*this, "18446744073709551615", 0.0), 18446744073709551615.0);
    EXPECT_EQ(ReadInto<double>(*this, "-3", 0.0), -3.0);
    EXPECT_EQ(ReadInto<std::string>(*this, R"("Object")", ""), "Object");
    // Reading stops at an embedded NUL just as writing does, so "cd" is dropped here too.
    EXPECT_EQ(ReadInto<std::string>(*this, R"("ab\u0000cd")", ""), "ab");
    EXPECT_TRUE(ReadInto<bool>(*this, "true", false));
    // Starts from true, so the false that comes back must have been assigned by the read.
    EXPECT_FALSE(ReadInto<bool>(*this, "false", true));
    // Only JSON true is true.
    EXPECT_FALSE(ReadInto<bool>(*this, "1", false));
    EXPECT_FALSE(ReadInto<bool>(*this, R"("true")", false));
}

// No conversion is tried between kinds: 2.5 is not truncated for an int, and the string "5" is not
// parsed as a number. The non-zero start values show that a mismatch does not reset the target
// either.
TEST_F(LeafReads, OfTheWrongKindLeaveTheTargetUnchanged) {
    EXPECT_EQ(ReadInto<int>(*this, "2.5", 7), 7);
    EXPECT_EQ(ReadInto<int>(*this, R"("5")", 7), 7);
    EXPECT_EQ(ReadInto<unsigned char>(*this, "[1]", 7), 7);
    EXPECT_EQ(ReadInto<unsigned long long>(*this, "null", 7), 7u);
    EXPECT_EQ(ReadInto<float>(*this, R"("1.5")", 7.0f), 7.0f);
    EXPECT_EQ(ReadInto<double>(*this, "{}", 7.0), 7.0);
    EXPECT_EQ(ReadInto<std::string>(*this, "5", "kept"), "kept");
}

// Saves six values in one object and reads them back by name. The reads sit in the callback
// because Deserialize changes its target only while a load is active, as
// DoNothingOutsideASaveOrLoad shows.
TEST_F(LeafReads, RoundTripEveryWrittenValue) {
    const long long small = LLONG_MIN;
    const unsigned long long large = ULLONG_MAX;
    const short negative = -12345;
    const char c = -128;
    const float f = 0.1f;
    const std::string s = "name";
    Read(Written([&] {
             Serialization::Serialize("ll", &small);
             Serialization::Serialize("ull", &large);
             Serialization::Serialize("short", &negative);
             Serialization::Serialize("char", &c);
             Serialization::Serialize("float", &f);
             Serialization::Serialize("string", &s);
         }),
         [&](const rapidjson::Value& object) {
             long long ll = 0;
             unsigned long long ull = 0;
             short sh = 0;
             char ch = 0;
             float fl = 0;
             std::string st;
             EXPECT_TRUE(Serialization::Deserialize(object, "ll", &ll));
             EXPECT_TRUE(Serialization::Deserialize(object, "ull", &ull));
             EXPECT_TRUE(Serialization::Deserialize(object, "short", &sh));
             EXPECT_TRUE(Serialization::Deserialize(object, "char", &ch));
             EXPECT_TRUE(Serialization::Deserialize(object, "float", &fl));
             EXPECT_TRUE(Serialization::Deserialize(object, "string", &st));
             EXPECT_EQ(ll, small);
             EXPECT_EQ(ull, large);
             EXPECT_EQ(sh, negative);
             EXPECT_EQ(ch, c);
             EXPECT_EQ(fl, f);
             EXPECT_EQ(st, s);

             // Deserialize returns false for a name the object lacks and leaves the target alone,
             // so a default set beforehand survives.
             int absent = 9;
             EXPECT_FALSE(Serialization::Deserialize(object, "missing", &absent));
             EXPECT_EQ(absent, 9);
         });
}

// Serialize and Deserialize act only between the start and end of a save or load. The two
// assertions come first because the rest of the test means nothing if the shared Serializer is
// still busy from an earlier test.
TEST_F(LeafValues, DoNothingOutsideASaveOrLoad) {
    Serializer& serializer = Serializer::Instance();
    ASSERT_FALSE(serializer.IsWriting());
    ASSERT_FALSE(serializer.IsReading());
    // Comparing the document's text before and after catches any member added by the two calls, a
    // leaf value and a raw-byte one.
    const std::string before = Compact(serializer.GetDocument());
    const int value = 5;
    const Vec3 vector(1, 2, 3);
    Serialization::Serialize("v", &value);
    Serialization::Serialize("vec", &vector);
    EXPECT_EQ(Compact(serializer.GetDocument()), before);

    // Parsed directly and not through Read, so no load is active. With one active, "i" would set
    // the target to 3, and the bytes 0, 0, 0, 64 would set the vector's x to 2.
    rapidjson::Document json;
    json.Parse(R"({"i": 3, "vec": [0, 0, 0, 64]})");
    int target = 1;
    Vec3 vectorTarget(1, 2, 3);
    // The result is true although nothing is read: it tells whether the name exists in the object,
    // not whether the target was changed.
    EXPECT_TRUE(Serialization::Deserialize(json, "i", &target));
    Serialization::DeserializeValue(json["vec"], &vectorTarget);
    EXPECT_EQ(target, 1);
    EXPECT_EQ(vectorTarget, Vec3(1, 2, 3));
}

// Raw bytes ---------------------------------------------------------------------------------

class RawBytes : public SerializerFixture {};

// Each float gives four bytes, lowest first, printed as signed numbers. 1.0f is 0x3F800000, so its
// bytes 00 00 80 3F become 0, 0, -128, 63. -2.0f is 0xC0000000 and ends in -64. The expected
// arrays hold for little-endian machines.
TEST_F(RawBytes, WriteTheMemoryImageAsSignedBytes) {
    EXPECT_EQ(Written(WriteOne(Vec3(1, 2, 3))), R"({"v":[0,0,-128,63,0,0,0,64,0,0,64,64]})");
    EXPECT_EQ(Written(WriteOne(Vec3(1, 0, -2))), R"({"v":[0,0,-128,63,0,0,0,0,0,0,0,-64]})");
    EXPECT_EQ(Written(WriteOne(Vec3(0.5f, -2.0f, 10.0f))), R"({"v":[0,0,0,63,0,0,0,-64,0,0,32,65]})");
    EXPECT_EQ(Written(WriteOne(Vec2(0.5f, -1.0f))), R"({"v":[0,0,0,63,0,0,-128,-65]})");
    // The constructor takes w first but memory holds it last, so the bytes of 1.0 come at the end.
    // The transform below starts with its rotation, also ending in w = 1, followed by twelve zero
    // bytes of position.
    EXPECT_EQ(Written(WriteOne(Quat(1, 0, 0, 0))), R"({"v":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,-128,63]})");
    EXPECT_EQ(Written(WriteOne(physx::PxTransform(physx::PxIdentity))),
              R"({"v":[0,0,0,0,0,0,0,0,0,0,0,0,0,0,-128,63,0,0,0,0,0,0,0,0,0,0,0,0]})");
    // A geometry begins with a four-byte type number, 0 for a sphere and 3 for a box, and its
    // dimensions follow. That number is part of the stored image.
    EXPECT_EQ(Written(WriteOne(physx::PxSphereGeometry(1.0f))), R"({"v":[0,0,0,0,0,0,-128,63]})");
    EXPECT_EQ(Written(WriteOne(physx::PxBoxGeometry())), R"({"v":[3,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0]})");

    // A matrix is stored column after column: the translation takes bytes 48 to 59.
    Mat4 translation(1.0f);
    // Index 3 is the fourth column. Three columns of four floats come before it, 3 * 16 = 48
    // bytes.
    translation[3] = BK::Math::Vec4(1, 2, 3, 1);
    rapidjson::Document json;
    json.Parse(Written(WriteOne(translation)).c_str());
    const auto& bytes = json["v"];
    // Must stop the test on a mismatch, since the loop below indexes up to element 59.
    ASSERT_EQ(bytes.Size(), 64u);
    const std::vector<int> expected = {0, 0, -128, 63, 0, 0, 0, 64, 0, 0, 64, 64};
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(bytes[48 + i].GetInt(), expected[i]) << i;
}

TEST_F(RawBytes, RoundTripVectorsMatricesQuaternionsAndTransforms) {
    const Vec3 vector(1.5f, -2.25f, 1e-20f);
    Mat4 matrix;
    // Gives the 16 elements distinct values from -7.5 to 7.5, so swapped rows and columns would
    // not go unnoticed.
    for (int column = 0; column < 4; ++column)
        for (int row = 0; row < 4; ++row)
            matrix[column][row] = static_cast<float>(column * 4 + row) - 7.5f;
    const Quat rotation(0.5f, -0.5f, 0.5f, -0.5f);
    const physx::PxTransform pose(physx::PxVec3(1, 2, 3), physx::PxQuat(0, 0.7071f, 0, 0.7071f));

    Read(Written([&] {
             Serialization::Serialize("vector", &vector);
             Serialization::Serialize("matrix", &matrix);
             Serialization::Serialize("rotation", &rotation);
             Serialization::Serialize("pose", &pose);
         }),
         [&](const rapidjson::Value& object) {
             Vec3 v(0.0f);
             Mat4 m(0.0f);
             Quat q(0, 0, 0, 0);
             physx::PxTransform p;
             // DeserializeValue takes the JSON value itself, while Deserialize, used for the pose,
             // looks it up by name. Both routes must restore the bytes.
             Serialization::DeserializeValue(object["vector"], &v);
             Serialization::DeserializeValue(object["matrix"], &m);
             Serialization::DeserializeValue(object["rotation"], &q);
             EXPECT_TRUE(Serialization::Deserialize(object, "pose", &p));
             // Compares bit for bit, which is stricter than == on floats: it would also tell 0.0
             // from -0.0.
             EXPECT_EQ(std::memcmp(&v, &vector, sizeof v), 0);
             EXPECT_EQ(std::memcmp(&m, &matrix, sizeof m), 0);
             EXPECT_EQ(std::memcmp(&q, &rotation, sizeof q), 0);
             EXPECT_EQ(std::memcmp(&p, &pose, sizeof p), 0);
         });
}

// A value with guard floats on both sides, to see any write outside it.
struct Guarded {
    // The guards lie next to the vector's first and last float, so a write just outside it alters
    // a 99.
    float before = 99.0f;
    Vec3 value = Vec3(1, 2, 3);
    float after = 99.0f;
};

// The array's length need not match the type's size. Bytes are copied from the start until either
// the array or the target ends.
TEST_F(RawBytes, ChangeOnlyWhatTheArrayHoldsAndNeverOverrun) {
    Guarded shortArray;
    // Four bytes cover x alone: 0, 0, 0, 64 is 0x40000000, or 2.0f. y and z keep 2 and 3.
    ReadValue("[0, 0, 0, 64]", &shortArray.value);
    EXPECT_EQ(shortArray.value, Vec3(2, 2, 3));

    Guarded longArray;
    // Twenty elements for a twelve-byte vector. Without a limit, 1, 2, 3, 4 would land in `after`
    // and the last four beyond the struct.
    ReadValue("[0,0,0,64, 0,0,0,64, 0,0,0,64, 1,2,3,4, 5,6,7,8]", &longArray.value);
    EXPECT_EQ(longArray.value, Vec3(2, 2, 2));
    EXPECT_EQ(longArray.after, 99.0f);
    EXPECT_EQ(longArray.before, 99.0f);

    // Elements keep their low 8 bits: 256 + 64 and -192 are both the byte 0x40.
    Guarded wide;
    // Eight elements reach x and y, so z stays 3.
    ReadValue("[0, 0, 0, 320, 0, 0, 0, -192]", &wide.value);
    EXPECT_EQ(wide.value, Vec3(2, 2, 3));

    // Not an array of integers: the value is left as it was.
    for (const char* json : {R"({"x": 1})", "5", R"("bytes")", "[0, 0, 0, 64.5]", R"([0, "0", 0, 64])"}) {
        // A fresh target for each input. The two arrays with one bad element show that the whole
        // array is checked before copying: had the three zeros before 64.5 been copied, 1.0f's
        // bytes 0, 0, -128, 63 would have become 0, 0, 0, 63, which is 0.5.
        Guarded target;
        ReadValue(json, &target.value);
        EXPECT_EQ(target.value, Vec3(1, 2, 3)) << json;
    }
}

}  // namespace
