// Value types cross the internal-call boundary by value with this platform's layout and calling
// convention: echo calls registered here receive each type from a C# script between an int and
// a float (so a wrong register assignment shows), record its bytes and return it scaled; the
// script logs the returned floats exactly.
#include <mono/metadata/loader.h>

#include <cstring>
#include <string>

#include "ScriptFixture.h"
#include "scripting/calls/CallSupport.h"

namespace {

using namespace BK::Scripting::Calls;

// The extern signatures have to keep the order int, value, float, because EchoValue is registered
// by name alone and takes its arguments in that order. Run fills each value with 1, 2, 3 and so on
// in memory order, matrices column by column, and passes tags 2 to 9, so both the order of the
// calls and the place of a float can be read from the numbers.
const char* const Scripts = R"(using System;
using System.Runtime.CompilerServices;

namespace BK
{
    public class Echo
    {
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static Vector2 Vec2(int tag, Vector2 v, float scale);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static Vector3 Vec3(int tag, Vector3 v, float scale);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static Vector4 Vec4(int tag, Vector4 v, float scale);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static Quaternion Quat(int tag, Quaternion v, float scale);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static Color Colour(int tag, Color v, float scale);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static Matrix2 Mat2(int tag, Matrix2 v, float scale);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static Matrix3 Mat3(int tag, Matrix3 v, float scale);
        [MethodImpl(MethodImplOptions.InternalCall)] public extern static Matrix4 Mat4(int tag, Matrix4 v, float scale);
    }

    public class Layouts : BraskBehaviour
    {
        static string R(float f) { return f.ToString("R"); }
        static string V(Vector4 v) { return R(v.x) + " " + R(v.y) + " " + R(v.z) + " " + R(v.w); }

        void Run()
        {
            Vector2 a = Echo.Vec2(2, new Vector2(1, 2), 2);
            Log.Add(R(a.x) + " " + R(a.y));
            Vector3 b = Echo.Vec3(3, new Vector3(1, 2, 3), 2);
            Log.Add(R(b.x) + " " + R(b.y) + " " + R(b.z));
            Log.Add(V(Echo.Vec4(4, new Vector4(1, 2, 3, 4), 2)));
            Quaternion q = Echo.Quat(5, new Quaternion(1, 2, 3, 4), 2);
            Log.Add(R(q.x) + " " + R(q.y) + " " + R(q.z) + " " + R(q.w));
            Color c = Echo.Colour(6, new Color(1, 2, 3, 4), 2);
            Log.Add(R(c.r) + " " + R(c.g) + " " + R(c.b) + " " + R(c.a));
            Matrix2 m2 = new Matrix2();
            m2.c0 = new Vector2(1, 2); m2.c1 = new Vector2(3, 4);
            m2 = Echo.Mat2(7, m2, 2);
            Log.Add(R(m2.c0.x) + " " + R(m2.c0.y) + " " + R(m2.c1.x) + " " + R(m2.c1.y));
            Matrix3 m3 = new Matrix3();
            m3.c0 = new Vector3(1, 2, 3); m3.c1 = new Vector3(4, 5, 6); m3.c2 = new Vector3(7, 8, 9);
            m3 = Echo.Mat3(8, m3, 2);
            Log.Add(R(m3.c0.x) + " " + R(m3.c1.y) + " " + R(m3.c2.z) + " " + R(m3.c2.x));
            Matrix4 m4 = new Matrix4();
            m4.c0 = new Vector4(1, 2, 3, 4); m4.c1 = new Vector4(5, 6, 7, 8);
            m4.c2 = new Vector4(9, 10, 11, 12); m4.c3 = new Vector4(13, 14, 15, 16);
            m4 = Echo.Mat4(9, m4, 2);
            Log.Add(V(m4.c0) + " " + V(m4.c1) + " " + V(m4.c2) + " " + V(m4.c3));
        }
    }
}
)";

// What the engine side received, per call: the tag, the value's floats and the scale.
struct Received {
    int32_t tag = 0;
    std::vector<float> floats;
    float scale = 0.0f;
};
// Kept at file level because a registered call is a bare function pointer, with no context
// argument that could lead it to the running test.
std::vector<Received> received;

// T is taken and returned by value on purpose: each instantiation then uses the compiler's own
// convention for a struct of that size, which is what the runtime has to match.
template <class T>
T EchoValue(int32_t tag, T value, float scale) {
    // The parentheses give a vector of n zeroed floats, where braces would give a list holding the
    // number n. For Vector3, n is 12 / 4 = 3.
    Received record{tag, std::vector<float>(sizeof(T) / sizeof(float)), scale};
    // The copy is taken before the scaling below, so the record holds what arrived and not what
    // goes back.
    std::memcpy(record.floats.data(), &value, sizeof(T));
    received.push_back(record);
    float* floats = reinterpret_cast<float*>(&value);
    for (std::size_t i = 0; i < sizeof(T) / sizeof(float); ++i)
        floats[i] *= scale;
    return value;
}

class ValueLayout : public ScriptTest::ScriptFixture {
protected:
    static void SetUpTestSuite() {
        // The echo calls are registered after the engine is up and before a script runs, since
        // Mono has to find the function by the time the script first calls it.
        StartEngine(Scripts);
        mono_add_internal_call("BK.Echo::Vec2", reinterpret_cast<const void*>(&EchoValue<Vector2>));
        mono_add_internal_call("BK.Echo::Vec3", reinterpret_cast<const void*>(&EchoValue<Vector3>));
        mono_add_internal_call("BK.Echo::Vec4", reinterpret_cast<const void*>(&EchoValue<Vector4>));
        mono_add_internal_call("BK.Echo::Quat", reinterpret_cast<const void*>(&EchoValue<Quaternion>));
        // The string must match the C# method name Colour; the value type is called Color in the
        // script and Colour here, and only its layout has to agree.
        mono_add_internal_call("BK.Echo::Colour", reinterpret_cast<const void*>(&EchoValue<Colour>));
        mono_add_internal_call("BK.Echo::Mat2", reinterpret_cast<const void*>(&EchoValue<Matrix2>));
        mono_add_internal_call("BK.Echo::Mat3", reinterpret_cast<const void*>(&EchoValue<Matrix3>));
        mono_add_internal_call("BK.Echo::Mat4", reinterpret_cast<const void*>(&EchoValue<Matrix4>));
    }
    static void TearDownTestSuite() { StopEngine(); }
};

TEST_F(ValueLayout, VectorsQuaternionsColoursAndMatricesCrossByValueBothWays) {
    // The list outlives a single test run, so records from a repeated run would otherwise be
    // counted too.
    received.clear();
    const std::vector<std::string> log = RunScript("Layouts");

    // Floats per value in the order Run makes its calls; Matrix3 is 9 and Matrix4 is 16.
    const std::size_t sizes[] = {2, 3, 4, 4, 4, 4, 9, 16};
    // Stops the test on a mismatch, because the loop indexes sizes by the record number.
    ASSERT_EQ(received.size(), std::size(sizes));
    for (std::size_t call = 0; call < received.size(); ++call) {
        // The first call carries tag 2 and the eighth, at index 7, carries tag 9.
        EXPECT_EQ(received[call].tag, static_cast<int32_t>(call) + 2) << "call " << call;
        EXPECT_EQ(received[call].scale, 2.0f) << "call " << call;
        // Also fatal, as the inner loop reads exactly this many floats.
        ASSERT_EQ(received[call].floats.size(), sizes[call]);
        for (std::size_t i = 0; i < sizes[call]; ++i)
            EXPECT_EQ(received[call].floats[i], static_cast<float>(i + 1)) << "call " << call << " float " << i;
    }
    // The quaternion's x, y, z, w are the engine's memory order.
    EXPECT_EQ(received[3].floats[3], 4.0f);
    // Each float comes back doubled. The Matrix3 entry logs only c0.x, c1.y, c2.z and c2.x, so 1,
    // 5, 9 and 7 become "2 10 18 14".
    const std::vector<std::string> expected = {
        "2 4",     "2 4 6",   "2 4 6 8",    "2 4 6 8",
        "2 4 6 8", "2 4 6 8", "2 10 18 14", "2 4 6 8 10 12 14 16 18 20 22 24 26 28 30 32"};
    EXPECT_EQ(log, expected);
}

}  // namespace
