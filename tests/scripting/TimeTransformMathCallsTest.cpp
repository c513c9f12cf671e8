// BK.TimeManager, BK.Transform and BK.BKMath through real C# scripts on the running engine:
// time steps under a scale, transforms read back and refreshed down the tree within the call,
// direction vectors, the maths against reference values, random ranges, and the casts against
// real bodies of the playing physics scene. Scripts log "name value value ..." lines; numbers
// are compared with a relative tolerance.
#include <gmock/gmock.h>

#include <cmath>
#include <map>
#include <set>
#include <sstream>

#include "ScriptFixture.h"
#include "components/PhysicsComponent.h"
#include "components/TransformComponent.h"
#include "gameplay/TransformSystems.h"
#include "managers/TimeManager.h"
#include "physics/PhysicsSystem.h"

namespace {

using BK::Component::TransformComponent;
using ::testing::HasSubstr;
using Vec3 = BK::Math::Vec3;

// C# source compiled into the engine for the whole suite. The V overloads of Out flatten a value
// into floats, matrices column by column and quaternions as x, y, z, w, so the expected lists
// below follow that order. L writes round-trip numbers in the invariant culture, which keeps the
// decimal point independent of the machine's locale. Hits writes "name null" for a null array;
// otherwise it writes "name.count" and then one line per hit, "name.0", "name.1" and so on, with
// entity, distance, point and normal.
const char* const Scripts = R"cs(using System;
using System.Globalization;

namespace BK
{
    public class Out
    {
        public static float[] V(Vector2 v) { return new float[] { v.x, v.y }; }
        public static float[] V(Vector3 v) { return new float[] { v.x, v.y, v.z }; }
        public static float[] V(Quaternion q) { return new float[] { q.x, q.y, q.z, q.w }; }
        public static float[] V(Matrix2 m) { return new float[] { m.c0.x, m.c0.y, m.c1.x, m.c1.y }; }
        public static float[] V(Matrix3 m)
        {
            return new float[] { m.c0.x, m.c0.y, m.c0.z, m.c1.x, m.c1.y, m.c1.z, m.c2.x, m.c2.y, m.c2.z };
        }
        public static float[] V(Matrix4 m)
        {
            return new float[] { m.c0.x, m.c0.y, m.c0.z, m.c0.w, m.c1.x, m.c1.y, m.c1.z, m.c1.w,
                                 m.c2.x, m.c2.y, m.c2.z, m.c2.w, m.c3.x, m.c3.y, m.c3.z, m.c3.w };
        }
        public static void L(string name, params float[] values)
        {
            string line = name;
            foreach (float v in values)
                line += " " + v.ToString("R", CultureInfo.InvariantCulture);
            Log.Add(line);
        }
        public static void Hits(string name, collisionPoint[] hits)
        {
            if (hits == null) { Log.Add(name + " null"); return; }
            L(name + ".count", hits.Length);
            for (int i = 0; i < hits.Length; ++i)
                L(name + "." + i, hits[i].entity, hits[i].distance, hits[i].point.x, hits[i].point.y, hits[i].point.z,
                  hits[i].normal.x, hits[i].normal.y, hits[i].normal.z);
        }
    }

    public class TimeScript : BraskBehaviour
    {
        void Run()
        {
            Out.L("start", TimeManager.GetFixedDT(), TimeManager.GetUnscaledFixedDT());
            TimeManager.SetTimeScale(0.5f);
            Out.L("half", TimeManager.GetFixedDT(), TimeManager.GetUnscaledFixedDT(), TimeManager.GetDeltaTime(),
                  TimeManager.GetUnscaledDeltaTime());
            TimeManager.SetTimeScale(float.NaN);
            TimeManager.SetTimeScale(float.PositiveInfinity);
            Out.L("refused", TimeManager.GetFixedDT());
            TimeManager.SetTimeScale(0);
            Out.L("zero", TimeManager.GetFixedDT(), TimeManager.GetDeltaTime(), TimeManager.GetUnscaledDeltaTime());
            TimeManager.SetTimeScale(-2);
            Out.L("negative", TimeManager.GetFixedDT());
        }
    }

    public class TransformScript : BraskBehaviour
    {
        void Run(int child, int bare)
        {
            float s = (float)Math.Sqrt(0.5);
            Out.L("child.global", Out.V(Transform.GetGlobalPosition(child)));
            Out.L("child.globalScale", Out.V(Transform.GetGlobalScale(child)));
            Transform.SetPosition(entity, new Vector3(10, 0, 0));
            Out.L("moved.local", Out.V(Transform.GetLocalPosition(entity)));
            Out.L("moved.global", Out.V(Transform.GetGlobalPosition(entity)));
            Out.L("moved.child", Out.V(Transform.GetGlobalPosition(child)));
            Transform.SetRotation(entity, new Quaternion(0, s, 0, s));
            Out.L("turned.child", Out.V(Transform.GetGlobalPosition(child)));
            Out.L("turned.childRotation", Out.V(Transform.GetGlobalRotation(child)));
            Out.L("turned.childLocalRotation", Out.V(Transform.GetLocalRotation(child)));
            Transform.SetScale(entity, new Vector3(1, 1, 1));
            Out.L("unscaled.child", Out.V(Transform.GetGlobalPosition(child)));
            Out.L("unscaled.childScale", Out.V(Transform.GetGlobalScale(child)));
            Out.L("unscaled.local", Out.V(Transform.GetLocalScale(entity)));
            Transform.SetRotation(child, new Quaternion(0, 0, 0, 2));
            Out.L("unnormalised", Out.V(Transform.GetLocalRotation(child)));
            Transform.SetRotation(child, Quaternion.Identity);

            Out.L("bad.position", Out.V(Transform.GetLocalPosition(-1)));
            Out.L("bad.global", Out.V(Transform.GetGlobalPosition(4999)));
            Out.L("bad.rotation", Out.V(Transform.GetLocalRotation(bare)));
            Out.L("bad.globalRotation", Out.V(Transform.GetGlobalRotation(100000)));
            Out.L("bad.scale", Out.V(Transform.GetLocalScale(bare)));
            Out.L("bad.globalScale", Out.V(Transform.GetGlobalScale(-7)));
            Transform.SetPosition(-1, new Vector3(1, 1, 1));
            Transform.SetRotation(bare, Quaternion.Identity);
            Transform.SetScale(4999, new Vector3(1, 1, 1));
        }
    }

    // Moves its entity while another thread collects and the loop itself makes garbage: the
    // transform calls run without GC state changes, so collections stop the thread inside them.
    public class CollectedMover : BraskBehaviour
    {
        void Run()
        {
            bool done = false;
            var collector = new System.Threading.Thread(() => { while (!System.Threading.Volatile.Read(ref done)) GC.Collect(); });
            collector.Start();
            object[] garbage = new object[64];
            for (int i = 0; i < 20000; ++i)
            {
                garbage[i % 64] = new float[16];
                Vector3 p = Transform.GetLocalPosition(entity);
                p.x += 1;
                Transform.SetPosition(entity, p);
                if (i % 1000 == 0)
                    GC.Collect();
            }
            System.Threading.Volatile.Write(ref done, true);
            collector.Join();
            Out.L("moved", Out.V(Transform.GetGlobalPosition(entity)));
        }
    }

    public class DirectionScript : BraskBehaviour
    {
        void Run(int child, int bare)
        {
            Out.L("transformDirection", Out.V(BKMath.TransformDirection(child, new Vector3(0, 0, 2))));
            Out.L("side", Out.V(BKMath.GetSide(child)));
            Out.L("up", Out.V(BKMath.GetUp(child)));
            Out.L("forward", Out.V(BKMath.GetForward(child)));
            Out.L("localSide", Out.V(BKMath.GetLocalSide(child)));
            Out.L("localUp", Out.V(BKMath.GetLocalUp(child)));
            Out.L("localForward", Out.V(BKMath.GetLocalForward(child)));
            Out.L("bad.transformDirection", Out.V(BKMath.TransformDirection(bare, new Vector3(0, 0, 1))));
            Out.L("bad.forward", Out.V(BKMath.GetForward(-1)));
            Out.L("bad.localUp", Out.V(BKMath.GetLocalUp(bare)));
        }
    }

    public class MathScript : BraskBehaviour
    {
        static Matrix3 M3(Vector3 c0, Vector3 c1, Vector3 c2) { Matrix3 m = new Matrix3(); m.c0 = c0; m.c1 = c1; m.c2 = c2; return m; }

        void Run()
        {
            float s = (float)Math.Sqrt(0.5);
            float pi = (float)Math.PI;
            Quaternion id = Quaternion.Identity;
            Quaternion rx = new Quaternion(s, 0, 0, s), ry = new Quaternion(0, s, 0, s), rz = new Quaternion(0, 0, s, s);
            Quaternion minusRy = new Quaternion(0, -s, 0, -s);
            Vector3 x = new Vector3(1, 0, 0), y = new Vector3(0, 1, 0), z = new Vector3(0, 0, 1);

            Out.L("Cross", Out.V(BKMath.Cross(x, y)));
            Out.L("Distance", BKMath.Distance(new Vector3(1, 2, 3), new Vector3(4, 6, 3)));
            Out.L("Dot", BKMath.Dot(new Vector3(1, 2, 3), new Vector3(4, 5, 6)));
            Out.L("Length", BKMath.Length(new Vector3(3, 4, 12)));
            Out.L("Normalize", Out.V(BKMath.NormalizeVector3(new Vector3(0, 3, 4))));
            Out.L("Normalize.zero", Out.V(BKMath.NormalizeVector3(new Vector3(0, 0, 0))));
            Out.L("Reflection", Out.V(BKMath.ReflectionVector3(new Vector3(1, -1, 0), y)));
            Out.L("Angle.right", BKMath.Angle(x, new Vector3(0, 2, 0)));
            Out.L("Angle.parallel", BKMath.Angle(new Vector3(1, 1, 1), new Vector3(3, 3, 3)));
            Out.L("Angle.opposite", BKMath.Angle(new Vector3(1, 1, 1), new Vector3(-3, -3, -3)));
            Out.L("ClampMagnitude.long", Out.V(BKMath.ClampMagnitude(new Vector3(3, 4, 0), 2.5f)));
            Out.L("ClampMagnitude.short", Out.V(BKMath.ClampMagnitude(new Vector3(3, 4, 0), 10)));
            Out.L("DegToRad", Out.V(BKMath.DegToRad(new Vector3(180, 90, -45))));
            Out.L("RadToDeg", Out.V(BKMath.RadToDeg(new Vector3(pi, 0, 1))));
            Out.L("LerpFloat", BKMath.LerpFloat(2, 4, 1.5f));
            Out.L("LerpVector", Out.V(BKMath.LerpVector(new Vector2(0, 0), new Vector2(2, 4), 0.25f)));
            Out.L("LerpVector3", Out.V(BKMath.LerpVector3(new Vector3(1, 1, 1), new Vector3(3, 5, 7), 0.5f)));
            Out.L("SlerpVector3", Out.V(BKMath.SlerpVector3(x, y, 0.5f)));
            Out.L("SlerpVector3.opposite", Out.V(BKMath.SlerpVector3(x, new Vector3(-1, 0, 0), 0.5f)));
            Out.L("SlerpVector3.still", Out.V(BKMath.SlerpVector3(x, y, 0)));
            Out.L("Floor", BKMath.FloorFloat(-1.5f), (float)BKMath.FloorDouble(2.7), BKMath.CeilFloat(-1.5f),
                  (float)BKMath.CeilDouble(2.1));
            Log.Add("FloorDouble.exact " + BKMath.FloorDouble(1099511627776.5).ToString("R", CultureInfo.InvariantCulture));
            Out.L("clampInt", BKMath.clampInt(5, 10, 0), BKMath.clampInt(-3, 0, 10), BKMath.clampInt(11, 0, 10),
                  BKMath.clampInt(7, 0, 10));
            Out.L("clampFloat", BKMath.clampFloat(5, 10, 0), BKMath.clampFloat(0.5f, 0, 1), BKMath.clampFloat(2, 0, 1));

            Out.L("LookAt.back", Out.V(BKMath.LookAt(new Vector3(0, 0, 5), new Vector3(0, 0, 0), y)));
            Out.L("LookAt.side", Out.V(BKMath.LookAt(new Vector3(2, 0, 0), new Vector3(3, 0, 0), y)));
            Out.L("Rotate", Out.V(BKMath.Rotate(pi / 2, new Vector3(0, 0, 2))));
            Out.L("Scale", Out.V(BKMath.Scale(new Vector3(2, 3, 4))));
            Out.L("Translate", Out.V(BKMath.Translate(new Vector3(1, 2, 3))));
            Out.L("Mat4Multiply.ts", Out.V(BKMath.Mat4Multiply(BKMath.Translate(new Vector3(1, 2, 3)), BKMath.Scale(new Vector3(2, 3, 4)))));
            Out.L("Mat4Multiply.st", Out.V(BKMath.Mat4Multiply(BKMath.Scale(new Vector3(2, 3, 4)), BKMath.Translate(new Vector3(1, 2, 3)))));
            Matrix2 m2 = new Matrix2(); m2.c0 = new Vector2(1, 2); m2.c1 = new Vector2(3, 4);
            Matrix3 m3 = M3(new Vector3(2, 0, 1), new Vector3(1, 3, 2), new Vector3(1, 1, 4));
            Matrix4 m4 = new Matrix4();
            m4.c0 = new Vector4(1, 2, 0, 1); m4.c1 = new Vector4(0, 1, 3, 0);
            m4.c2 = new Vector4(2, 0, 1, 1); m4.c3 = new Vector4(1, 1, 0, 2);
            Out.L("Determinant", BKMath.Determinant2x2(m2), BKMath.Determinant3x3(m3), BKMath.Determinant4x4(m4));
            Out.L("Transpose2x2", Out.V(BKMath.Transpose2x2(m2)));
            Out.L("Transpose3x3", Out.V(BKMath.Transpose3x3(m3)));
            Out.L("Transpose4x4", Out.V(BKMath.Transpose4x4(m4)));

            Out.L("Conjugate", Out.V(BKMath.Conjugate(new Quaternion(1, 2, 3, 4))));
            Out.L("Inverse", Out.V(BKMath.Inverse(new Quaternion(1, 2, 3, 4))));
            Out.L("QuatMultiply.zx", Out.V(BKMath.QuatMultiply(rz, rx)));
            Out.L("QuatMultiply.xz", Out.V(BKMath.QuatMultiply(rx, rz)));
            Out.L("QuatxMat4", Out.V(BKMath.QuatxMat4(ry, BKMath.Rotate(pi / 2, z))));
            Out.L("QuatxMat3", Out.V(BKMath.QuatxMat3(rx, M3(y, new Vector3(-1, 0, 0), z))));
            Out.L("Mat4ToQuat", Out.V(BKMath.Mat4ToQuat(BKMath.Rotate(pi / 2, z))));
            Out.L("QuatToMat4", Out.V(BKMath.QuatToMat4(rz)));
            Out.L("AxisAngleToQuat", Out.V(BKMath.AxisAngleToQuat(pi, new Vector3(0, 2, 0))));
            Out.L("Vec3xQuat", Out.V(BKMath.Vec3xQuat(rz, x)));
            Out.L("Vec3xQuat.tiny", Out.V(BKMath.Vec3xQuat(new Quaternion(0, 0, 0, 2), new Vector3(1e-6f, 0, -1e-6f))));
            Out.L("QuatToEuler", Out.V(BKMath.QuatToEuler(rx)));
            Out.L("EulerToQuat", Out.V(BKMath.EulerToQuat(new Vector3(0, pi / 2, 0))));
            Out.L("Euler.roundTrip", Out.V(BKMath.QuatToEuler(BKMath.EulerToQuat(new Vector3(0.1f, 0.2f, 0.3f)))));
            Out.L("QuatLerp", Out.V(BKMath.QuatLerp(id, new Quaternion(0, 1, 0, 0), 0.25f)));
            Out.L("QuatSlerp", Out.V(BKMath.QuatSlerp(id, ry, 0.5f)));
            Out.L("QuatSlerp.shorterArc", Out.V(BKMath.QuatSlerp(id, minusRy, 0.5f)));
            Out.L("QuatSlerp.same", Out.V(BKMath.QuatSlerp(rx, rx, 0.3f)));
            Out.L("QuatEquality", BKMath.QuatEquality(ry, ry) ? 1 : 0, BKMath.QuatEquality(ry, minusRy) ? 1 : 0,
                  BKMath.QuatEquality(id, BKMath.AxisAngleToQuat(1e-3f, y)) ? 1 : 0,
                  BKMath.QuatEquality(id, BKMath.AxisAngleToQuat(0.1f, y)) ? 1 : 0);
            Out.L("RotationBetween", Out.V(BKMath.RotationBetweenVectors(x, new Vector3(0, 3, 0))));
            Out.L("RotationBetween.opposite", Out.V(BKMath.RotationBetweenVectors(x, new Vector3(-1, 0, 0))));
            Out.L("LookRotation", Out.V(BKMath.LookRotation(new Vector3(1, 1, 1), new Vector3(4, 1, 1), new Vector3(0, 5, 0))));
            Out.L("LookRotation.tiltedUp", Out.V(BKMath.LookRotation(new Vector3(0, 0, 0), new Vector3(0, 0, 2), new Vector3(0, 1, 1))));
            Out.L("LookRotation.roll", Out.V(BKMath.LookRotation(new Vector3(0, 0, 0), new Vector3(0, 0, 1), x)));
            Out.L("LookRotation.same", Out.V(BKMath.LookRotation(new Vector3(1, 1, 1), new Vector3(1, 1, 1.001f), y)));
            Out.L("RotateTowards.reached", Out.V(BKMath.RotateTowards(id, ry, 10)));
            Out.L("RotateTowards.zero", Out.V(BKMath.RotateTowards(id, ry, 0)));
            Out.L("RotateTowards.half", Out.V(BKMath.RotateTowards(id, ry, pi / 8)));
            Out.L("RotateTowards.negated", Out.V(BKMath.RotateTowards(id, minusRy, pi / 8)));
            Out.L("RotateTowards.close", Out.V(BKMath.RotateTowards(id, new Quaternion(0, 0.005f, 0, 1), 0.001f)));
        }
    }

    public class RandomScript : BraskBehaviour
    {
        void Run()
        {
            int low = 100, high = -100;
            bool[] seen = new bool[8];
            for (int i = 0; i < 600; ++i)
            {
                int v = BKMath.RandomRangeInt(1, 6);
                low = Math.Min(low, v); high = Math.Max(high, v);
                if (v >= 0 && v < 8) seen[v] = true;
            }
            int faces = 0;
            foreach (bool b in seen) if (b) ++faces;
            Out.L("int.dice", low, high, faces);
            Out.L("int.degenerate", BKMath.RandomRangeInt(3, 3), BKMath.RandomRangeInt(5, 3));
            BKMath.RandomRangeInt(int.MinValue, int.MaxValue);  // the whole range draws without overflow
            Out.L("int.full", 1);
            float flow = 100, fhigh = -100;
            for (int i = 0; i < 300; ++i)
            {
                float v = BKMath.RandomRangeFloat(5, 1);
                flow = Math.Min(flow, v); fhigh = Math.Max(fhigh, v);
            }
            Out.L("float.reversed", flow < 1 ? 0 : 1, fhigh > 5 ? 0 : 1, flow < 2 ? 1 : 0, fhigh > 4 ? 1 : 0);
            Out.L("float.degenerate", BKMath.RandomRangeFloat(2, 2), BKMath.RandomRangeFloat(2, 2.000001f));
        }
    }

    public class CastScript : BraskBehaviour
    {
        void Empty()
        {
            Out.Hits("empty", BKMath.RayCastShoot(new Vector3(0, 0, 0), new Vector3(1, 0, 0), 100, 4));
        }

        void Run()
        {
            Vector3 o = new Vector3(0, 0, 0), x = new Vector3(1, 0, 0);
            float r5 = (float)Math.Sqrt(5);
            Out.Hits("ray", BKMath.RayCastShoot(o, x, 100, 1));
            Out.Hits("ray.short", BKMath.RayCastShoot(o, x, 4, 1));
            Out.Hits("ray.miss", BKMath.RayCastShoot(o, new Vector3(0, 1, 0), 100, 1));
            Out.Hits("ray.noHits", BKMath.RayCastShoot(o, x, 100, 0));
            Out.Hits("ray.sphere", BKMath.RayCastShoot(o, new Vector3(0, 0, 1), 100, 1));
            Out.Hits("ray.both", BKMath.RayCastShoot(new Vector3(7.5f, 0, -5), new Vector3(-1 / r5, 0, 2 / r5), 100, 8));
            Out.Hits("ray.notUnit", BKMath.RayCastShoot(o, new Vector3(2, 0, 0), 100, 1));
            Out.Hits("sphere", BKMath.SphereCast(o, 0.5f, x, 100, 0));
            Out.Hits("sphere.short", BKMath.SphereCast(o, 0.5f, x, 3.5f, 0));
            Out.Hits("box", BKMath.BoxCast(o, Quaternion.Identity, new Vector3(1, 1, 1), x, 100, 0));
            Out.Hits("box.turned", BKMath.BoxCast(o, new Quaternion(0, (float)Math.Sin(Math.PI / 8), 0, (float)Math.Cos(Math.PI / 8)),
                                                  new Vector3(1, 1, 1), x, 100, 0));
            Out.Hits("box.short", BKMath.BoxCast(o, Quaternion.Identity, new Vector3(1, 1, 1), x, 3, 0));

            Out.Hits("bad.rayZero", BKMath.RayCastShoot(o, new Vector3(0, 0, 0), 100, 1));
            Out.Hits("bad.rayNaN", BKMath.RayCastShoot(o, new Vector3(float.NaN, 0, 0), 100, 1));
            Out.Hits("bad.rayOrigin", BKMath.RayCastShoot(new Vector3(0, float.PositiveInfinity, 0), x, 100, 1));
            Out.Hits("bad.rayDistance", BKMath.RayCastShoot(o, x, float.NaN, 1));
            Out.Hits("bad.sphereZero", BKMath.SphereCast(o, 0.5f, new Vector3(0, 0, 0), 100, 0));
            Out.Hits("bad.sphereRadius", BKMath.SphereCast(o, float.NaN, x, 100, 0));
            Out.Hits("bad.boxRotation", BKMath.BoxCast(o, new Quaternion(0, 0, 0, 0), new Vector3(1, 1, 1), x, 100, 0));
            Out.Hits("bad.boxNaN", BKMath.BoxCast(o, new Quaternion(0, 0, 0, float.NaN), new Vector3(1, 1, 1), x, 100, 0));
        }
    }
}
)cs";

// Parsed log: the numbers of each named line.
std::map<std::string, std::vector<float>> Numbers(const std::vector<std::string>& log) {
    // Keyed by the first word of a line, so the order of the log is lost here, and a name logged
    // twice keeps only its last numbers. Script lines therefore need distinct names.
    std::map<std::string, std::vector<float>> lines;
    for (const std::string& line : log) {
        std::istringstream in(line);
        std::string name, word;
        in >> name;
        std::vector<float> values;
        // "null" becomes a single NaN, so a cast that returned null parses to a list of one value
        // and can be expected as {NaN}. Other words go to std::stof, which also reads "NaN" but
        // throws on text that is no number.
        while (in >> word)
            values.push_back(word == "null" ? std::nanf("") : std::stof(word));
        lines[name] = values;
    }
    return lines;
}

// One expected log line. With the default tolerance an expected 0.5 may be off by 2e-6 and an
// expected 20000 by 0.04; a tolerance of 0 demands the exact float. Setting whole to false leaves
// numbers after the listed ones unchecked, for results whose tail is not determined by the setup.
struct Case {
    const char* name;
    std::vector<float> expected;
    float tolerance = 2e-6f;  // relative to the larger of 1 and the value
    bool whole = true;        // false: the line's first numbers only
};

// Checks each case against the parsed log. Only the listed names are looked up, so a line that a
// script logs without a case here passes unnoticed.
void ExpectLines(const std::map<std::string, std::vector<float>>& lines, const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        const auto found = lines.find(c.name);
        // A missing line is recorded as a failure and the loop goes on, so one run reports each
        // name that a script did not reach, for instance after it threw halfway.
        if (found == lines.end()) {
            ADD_FAILURE() << c.name << " was not logged";
            continue;
        }
        const std::vector<float>& got = found->second;
        // The size is checked before the numbers are indexed, since got[i] past the end would be
        // undefined. A failed ASSERT returns from this function, so the remaining cases are not
        // compared after a size mismatch.
        if (c.whole)
            ASSERT_EQ(got.size(), c.expected.size()) << c.name;
        else
            ASSERT_GE(got.size(), c.expected.size()) << c.name;
        for (std::size_t i = 0; i < c.expected.size(); ++i) {
            // NaN is unequal to everything, itself included, so EXPECT_NEAR could not pass for it.
            // An expected NaN is tested by kind and matches both a NaN result and the NaN that
            // Numbers puts in place of "null".
            if (std::isnan(c.expected[i])) {
                EXPECT_TRUE(std::isnan(got[i])) << c.name << " [" << i << "] = " << got[i];
                continue;
            }
            // The floor of 1 keeps the bound usable near zero: an expected 0 still allows the full
            // tolerance, where a purely relative bound would shrink to nothing and reject ordinary
            // rounding.
            const float bound = c.tolerance * std::max(1.0f, std::fabs(c.expected[i]));
            EXPECT_NEAR(got[i], c.expected[i], bound) << c.name << " [" << i << "]";
        }
    }
}

// Sine and cosine of 45 degrees. A quaternion holds half of its rotation angle, so a turn by 90
// degrees about y is x, y, z, w = 0, S, 0, S.
const float S = std::sqrt(0.5f);
// Expected value for a number that is NaN and, as the only entry of a list, for a call that
// returned null.
const float NaN = std::nanf("");

// One engine with the scripts above serves all tests of this class. A test builds its own
// entities, runs a script on one of them, and compares the lines the script logged; what a test
// changes in the engine itself stays for the next one unless TearDown puts it back.
class TimeTransformMathCalls : public ScriptTest::ScriptFixture {
protected:
    static void SetUpTestSuite() { StartEngine(Scripts); }
    static void TearDownTestSuite() { StopEngine(); }

    // The time scale belongs to the shared engine and outlives the test. TimeScript ends with a
    // scale of -2, which would otherwise still be in force for the tests that follow.
    void TearDown() override {
        // The engine is touched only when the fixture says it was started, so that a failed start
        // does not lead to a second failure here.
        if (started)
            Engine().timeManager->timeScale = 1.0f;
        // The override hides the fixture's own cleanup, so it has to be called explicitly. It
        // comes last, after the time scale is reset.
        ScriptFixture::TearDown();
    }

    // Runs the method with int arguments; false when it threw.
    static bool RunWith(BKCS::Entity entity, const std::string& className, const char* method,
                        std::vector<int32_t> arguments) {
        // The call takes an array of untyped pointers, one for each argument and in the order of
        // the method's parameters. Number and types are not checked here: the list must fit the C#
        // signature, such as two ints for Run(int child, int bare).
        std::vector<void*> pointers;
        // The loop variable is a reference so that the pointers lead into the vector. With a copy
        // they would point at a variable that is gone after its iteration. The vector is a
        // parameter of this function and lives until the call has returned.
        for (int32_t& argument : arguments)
            pointers.push_back(&argument);
        return Host().InvokeMethod(Object(entity, className), className.c_str(), method, pointers.data());
    }

    // Gives an entity a transform. The quaternion constructor takes w first, so the default 1, 0,
    // 0, 0 is no rotation, while the scripts' Quaternion takes w last. Mixing up the two orders
    // would turn the identity into half a turn about x.
    static TransformComponent& Place(BKCS::Entity entity, Vec3 position, Vec3 scale = Vec3(1.0f),
                                     BK::Math::Quat rotation = BK::Math::Quat(1.0f, 0.0f, 0.0f, 0.0f)) {
        // Only the three local values are set. The matrices are not computed here, so
        // RefreshMatrices has to follow before anything reads a global position or direction.
        TransformComponent transform;
        transform.position = position;
        transform.scale = scale;
        transform.rotation = rotation;
        World().AddComponent(entity, transform);
        // The reference is to the component held by the world, not to the local variable filled
        // above.
        return World().GetComponent<TransformComponent>(entity);
    }

    // Makes an entity with a name and no transform or script. Tests add a transform with Place
    // where they need one; the entity called "Bare" is left without, to show what calls do when
    // the component is missing.
    static BKCS::Entity Named(const std::string& name) {
        const BKCS::Entity entity = World().CreateEntity();
        World().AddComponent(entity, BK::Component::ObjectComponent{name});
        return entity;
    }

    // Brings the matrices in line with what Place wrote. Call it after the last Place and
    // SetParent and before the script runs, because scripts read global values before they call
    // any setter. The step of 0 is enough, as no time has to pass for this.
    static void RefreshMatrices() {
        Engine().transformSystem->Update(0.0f);
        Engine().parentChildTransformSystem->Update(0.0f);
    }
};

// The scale multiplies both the fixed step and the measured one, while the unscaled getters ignore
// it. Zero and negative scales are accepted; NaN and infinity leave the previous scale in place,
// which the script shows by reading the fixed step again after trying both.
TEST_F(TimeTransformMathCalls, StepsFollowTheTimeScaleAndOnlyFiniteScalesAreTaken) {
    // A known measured step in place of a real frame time. At scale 0.5 the script must then read
    // 0.125 scaled and 0.25 unscaled, values that a float holds exactly.
    Engine().timeManager->measuredStep = 0.25f;
    std::vector<std::string> log;
    const std::string printed = Printed([&] { log = RunScript("TimeScript"); });
    // The comparison is exact. 0.016666668f is the float for a step of 1/60, and multiplying it by
    // 0.5 or -2 changes only exponent and sign, so no rounding can come in. "refused" repeats the
    // half step because neither bad scale was taken.
    ExpectLines(Numbers(log), {
                                  {"start", {0.016666668f, 0.016666668f}, 0.0f},
                                  {"half", {0.5f * 0.016666668f, 0.016666668f, 0.125f, 0.25f}, 0.0f},
                                  {"refused", {0.5f * 0.016666668f}, 0.0f},
                                  {"zero", {0.0f, 0.0f, 0.25f}, 0.0f},
                                  {"negative", {-2.0f * 0.016666668f}, 0.0f},
                              });
    // Reads the manager directly, which shows that the last scale set by the script arrived in the
    // engine and not just in the values returned to C#.
    EXPECT_EQ(Engine().timeManager->timeScale, -2.0f);
    EXPECT_THAT(printed, HasSubstr("BK.TimeManager::SetTimeScale: the time scale must be a finite number"));
}

// Follows a child through changes to its parent. At the start the parent sits at x = 2 with scale
// 2 and the child at local x = 1 with scale 3, so the child is at 2 + 2 * 1 = 4 with global scale
// 6. Moving the parent to 10 puts it at 12; turning the parent 90 degrees about y swings the
// offset of 2 from +x to -z, giving (10, 0, -2); setting the parent's scale to 1 halves the offset
// to -1 and leaves the child's own scale of 3.
TEST_F(TimeTransformMathCalls, TransformsReadBackAndSettersRefreshTheTreeBeforeTheyReturn) {
    const BKCS::Entity parent = AddScripted("Parent", {"TransformScript"});
    Place(parent, Vec3(2, 0, 0), Vec3(2.0f));
    const BKCS::Entity child = Named("Child");
    Place(child, Vec3(1, 0, 0), Vec3(3.0f));
    // The parent is the first argument. The link has to exist before the matrices are refreshed,
    // otherwise the child's first global position would be its local one, 1 instead of 4.
    World().SetParent(parent, child);
    const BKCS::Entity bare = Named("Bare");
    RefreshMatrices();

    std::vector<std::string> log;
    // The log is fetched inside the captured section, while the captured text is checked
    // afterwards for the messages of the bad calls. RunWith must be true although the script makes
    // nine such calls: they report and return, and the script carries on to its last line.
    const std::string printed = Printed([&] {
        EXPECT_TRUE(RunWith(parent, "TransformScript", "Run", {int32_t(child), int32_t(bare)}));
        log = Calls();
    });
    // Apart from the values traced above, "unnormalised" shows that a rotation of length 2 is
    // stored as given. Failed getters return zero for positions and scales and the identity for
    // rotations, so a bad scale reads 0 and not 1.
    ExpectLines(Numbers(log), {
                                  {"child.global", {4, 0, 0}},
                                  {"child.globalScale", {6, 6, 6}},
                                  {"moved.local", {10, 0, 0}},
                                  {"moved.global", {10, 0, 0}},
                                  {"moved.child", {12, 0, 0}},
                                  {"turned.child", {10, 0, -2}},
                                  {"turned.childRotation", {0, S, 0, S}},
                                  {"turned.childLocalRotation", {0, 0, 0, 1}},
                                  {"unscaled.child", {10, 0, -1}},
                                  {"unscaled.childScale", {3, 3, 3}},
                                  {"unscaled.local", {1, 1, 1}},
                                  {"unnormalised", {0, 0, 0, 2}},
                                  {"bad.position", {0, 0, 0}},
                                  {"bad.global", {0, 0, 0}},
                                  {"bad.rotation", {0, 0, 0, 1}},
                                  {"bad.globalRotation", {0, 0, 0, 1}},
                                  {"bad.scale", {0, 0, 0}},
                                  {"bad.globalScale", {0, 0, 0}},
                              });
    // The components hold what the calls wrote, the matrices included.
    const TransformComponent& childTransform = World().GetComponent<TransformComponent>(child);
    // Column 3 of the world matrix is the translation. No system update runs between the script
    // and this read, so the value must have been written by the setters themselves, down to the
    // child of the entity they were called on.
    EXPECT_NEAR(glm::distance(BK::Math::Vec3(childTransform.worldMatrix[3]), Vec3(10, 0, -1)), 0.0f, 1e-5f);
    EXPECT_EQ(World().GetComponent<TransformComponent>(parent).position, Vec3(10, 0, 0));
    // The script called SetRotation on this entity. A setter that finds no transform must report
    // it and not add one.
    EXPECT_FALSE(World().HasComponent<TransformComponent>(bare));
    // The id is handed out at run time, so the messages that contain it are put together here
    // instead of being written out.
    const std::string bareId = std::to_string(bare);
    // One message for each bad call in TransformScript. The nine calls use nine different methods,
    // so no message can stand in for another. Some entries stop after the entity number and leave
    // the rest of the text open.
    const std::vector<std::string> messages = {
        "BK.Transform::GetLocalPosition: entity -1 is not alive",
        "BK.Transform::GetGlobalPosition: entity 4999",
        "BK.Transform::GetLocalRotation: entity " + bareId + " has no BK::Component::TransformComponent",
        "BK.Transform::GetGlobalRotation: entity 100000",
        "BK.Transform::GetGlobalScale: entity -7",
        "BK.Transform::GetLocalScale: entity " + bareId + " has no",
        "BK.Transform::SetPosition: entity -1",
        "BK.Transform::SetRotation: entity " + bareId + " has no",
        "BK.Transform::SetScale: entity 4999",
    };
    // Each message is searched for on its own in the whole captured text, so their order and any
    // text between them do not matter.
    for (const std::string& line : messages)
        EXPECT_THAT(printed, HasSubstr(line));
}

// Each of the 20000 rounds reads the position, adds 1 to x and writes it back, while a second
// thread collects without pause. A read or write disturbed by a collection would show up in the
// final sum. The script joins its collector thread before it logs, so no collection from that
// thread runs on into the next test.
TEST_F(TimeTransformMathCalls, TransformCallsHoldUnderCollectionsFromAnotherThread) {
    const BKCS::Entity mover = AddScripted("Mover", {"CollectedMover"});
    // Different values in y and z, which the script never changes, show whether whole vectors
    // survive the calls and not only the component being counted.
    Place(mover, Vec3(0, 1, 2));
    RefreshMatrices();
    EXPECT_TRUE(Run(mover, "CollectedMover", "Run"));
    // The default tolerance allows 0.04 at 20000, far less than the 1 by which a single lost move
    // would change the result.
    ExpectLines(Numbers(Calls()), {{"moved", {20000, 1, 2}}});
    // Exact equality is possible because floats represent whole numbers up to 2^24 without
    // rounding, so each added 1 is exact. The matrix is read without a refresh and so also shows
    // that the last setter updated it.
    EXPECT_EQ(World().GetComponent<TransformComponent>(mover).worldMatrix[3], BK::Math::Vec4(20000, 1, 2, 1));
}

// The parent's rotation separates the two sources: results from the world matrix include it,
// results from the local matrix and from TransformDirection do not.
TEST_F(TimeTransformMathCalls, DirectionsComeFromTheWorldOrLocalMatrixAndTransformDirectionFromTheOwnRotation) {
    const BKCS::Entity parent = AddScripted("Parent", {"DirectionScript"});
    Place(parent, Vec3(0), Vec3(1.0f), BK::Math::Quat(S, 0, 0, S));  // 90 degrees about z
    const BKCS::Entity child = Named("Child");
    // A scale of 3 makes it visible when a direction is not brought back to length 1. Without it,
    // a plain matrix column would pass as a unit vector.
    Place(child, Vec3(1, 2, 3), Vec3(3.0f), BK::Math::Quat(S, 0, S, 0));  // 90 degrees about y
    World().SetParent(parent, child);
    const BKCS::Entity bare = Named("Bare");
    RefreshMatrices();

    std::vector<std::string> log;
    const std::string printed = Printed([&] {
        EXPECT_TRUE(RunWith(parent, "DirectionScript", "Run", {int32_t(child), int32_t(bare)}));
        log = Calls();
    });
    // The child's turn about y takes z to x, so its local forward is (1, 0, 0); the parent's turn
    // about z then takes x to y, so the world forward is (0, 1, 0). TransformDirection applies
    // only the child's own rotation to (0, 0, 2) and gives (2, 0, 0): it keeps the length of 2 and
    // ignores both the parent and the scale of 3. Failed calls return the zero vector.
    ExpectLines(Numbers(log), {
                                  {"transformDirection", {2, 0, 0}},
                                  {"side", {0, 0, -1}},
                                  {"up", {-1, 0, 0}},
                                  {"forward", {0, 1, 0}},
                                  {"localSide", {0, 0, -1}},
                                  {"localUp", {0, 1, 0}},
                                  {"localForward", {1, 0, 0}},
                                  {"bad.transformDirection", {0, 0, 0}},
                                  {"bad.forward", {0, 0, 0}},
                                  {"bad.localUp", {0, 0, 0}},
                              });
    // The messages name the C# method that was called, which tells apart the two failures on the
    // same bare entity.
    EXPECT_THAT(printed, HasSubstr("BK.BKMath::TransformDirection: entity " + std::to_string(bare) + " has no"));
    EXPECT_THAT(printed, HasSubstr("BK.BKMath::GetForward: entity -1 is not alive"));
    EXPECT_THAT(printed, HasSubstr("BK.BKMath::GetLocalUp: entity " + std::to_string(bare) + " has no"));
}

// Compares BKMath with values worked out independently. Inputs are small whole numbers or right
// angles where possible, so a result can be checked by hand: the inverse of (1, 2, 3, 4) is its
// conjugate divided by 1 + 4 + 9 + 16 = 30.
TEST_F(TimeTransformMathCalls, MathMatchesReferenceValues) {
    const float pi = 3.14159265f;
    // Half of a 90 degree turn is 45 degrees, and a quaternion stores half of that again, pi / 8.
    // These are therefore the w and y parts of a turn by 45 degrees about y.
    const float c8 = std::cos(pi / 8), s8 = std::sin(pi / 8);
    std::vector<std::string> log;
    const std::string printed = Printed([&] { log = RunScript("MathScript"); });
    // Kept in a variable because the exact double is looked up in it once more after the table.
    const auto lines = Numbers(log);
    // Cases that fix conventions: LerpFloat extrapolates, 2 + 1.5 * 2 = 5. Clamping with reversed
    // bounds gives the first bound, 10. Mat4Multiply applies its right factor first, so scaling
    // after translating by (1, 2, 3) yields (2, 6, 12). QuatEquality tells q from -q although both
    // are the same rotation. QuatLerp does not normalise. The limit of RotateTowards is the angle
    // between quaternions, half the rotation: pi / 8 turns by 45 degrees. "RotateTowards.close"
    // returns a near target unchanged, even beyond the limit of 0.001.
    ExpectLines(lines, {
                           {"Cross", {0, 0, 1}},
                           {"Distance", {5}},
                           {"Dot", {32}},
                           {"Length", {13}},
                           {"Normalize", {0, 0.6f, 0.8f}},
                           {"Normalize.zero", {NaN, NaN, NaN}},
                           {"Reflection", {1, 1, 0}},
                           {"Angle.right", {pi / 2}},
                           {"Angle.parallel", {0}, 1e-3f},  // acos near 1 magnifies the rounding of the dot
                           {"Angle.opposite", {pi}, 1e-3f},
                           {"ClampMagnitude.long", {1.5f, 2, 0}},
                           {"ClampMagnitude.short", {3, 4, 0}},
                           {"DegToRad", {pi, pi / 2, -pi / 4}},
                           {"RadToDeg", {180, 0, 57.29578f}},
                           {"LerpFloat", {5}},
                           {"LerpVector", {0.5f, 1}},
                           {"LerpVector3", {2, 3, 4}},
                           {"SlerpVector3", {0.5f, 0.5f, 0}},
                           {"SlerpVector3.opposite", {1, 0, 0}},
                           {"SlerpVector3.still", {1, 0, 0}},
                           {"Floor", {-2, 2, -1, 3}},
                           {"clampInt", {10, 0, 10, 7}, 0.0f},
                           {"clampFloat", {10, 0.5f, 1}, 0.0f},
                           {"LookAt.back", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, -5, 1}},
                           {"LookAt.side", {0, 0, -1, 0, 0, 1, 0, 0, 1, 0, 0, 0, 0, 0, 2, 1}},
                           {"Rotate", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                           {"Scale", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 0, 0, 0, 1}},
                           {"Translate", {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1}},
                           {"Mat4Multiply.ts", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 1, 2, 3, 1}},
                           {"Mat4Multiply.st", {2, 0, 0, 0, 0, 3, 0, 0, 0, 0, 4, 0, 2, 6, 12, 1}},
                           {"Determinant", {-2, 18, 16}},
                           {"Transpose2x2", {1, 3, 2, 4}},
                           {"Transpose3x3", {2, 1, 1, 0, 3, 1, 1, 2, 4}},
                           {"Transpose4x4", {1, 0, 2, 1, 2, 1, 0, 1, 0, 3, 1, 0, 1, 0, 1, 2}},
                           {"Conjugate", {-1, -2, -3, 4}},
                           {"Inverse", {-1 / 30.0f, -2 / 30.0f, -3 / 30.0f, 4 / 30.0f}},
                           {"QuatMultiply.zx", {0.5f, 0.5f, 0.5f, 0.5f}},
                           {"QuatMultiply.xz", {0.5f, -0.5f, 0.5f, 0.5f}},
                           {"QuatxMat4", {0.5f, 0.5f, 0.5f, 0.5f}},
                           {"QuatxMat3", {0.5f, -0.5f, 0.5f, 0.5f}},
                           {"Mat4ToQuat", {0, 0, S, S}},
                           {"QuatToMat4", {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}},
                           {"AxisAngleToQuat", {0, 1, 0, 0}},
                           {"Vec3xQuat", {0, 1, 0}},
                           {"Vec3xQuat.tiny", {1e-6f, 0, -1e-6f}, 0.0f},
                           {"QuatToEuler", {pi / 2, 0, 0}},
                           {"EulerToQuat", {0, S, 0, S}},
                           {"Euler.roundTrip", {0.1f, 0.2f, 0.3f}},
                           {"QuatLerp", {0, 0.25f, 0, 0.75f}},
                           {"QuatSlerp", {0, s8, 0, c8}},
                           {"QuatSlerp.shorterArc", {0, s8, 0, c8}},
                           {"QuatSlerp.same", {S, 0, 0, S}},
                           {"QuatEquality", {1, 0, 1, 0}, 0.0f},
                           {"RotationBetween", {0, 0, S, S}},
                           {"RotationBetween.opposite", {0, 1, 0, 0}},
                           {"LookRotation", {0, S, 0, S}},
                           {"LookRotation.tiltedUp", {0, 0, 0, 1}},
                           {"LookRotation.roll", {0, 0, -S, S}},
                           {"LookRotation.same", {0, 0, 0, 0}, 0.0f},
                           {"RotateTowards.reached", {0, S, 0, S}, 0.0f},
                           {"RotateTowards.zero", {0, 0, 0, 1}, 0.0f},
                           {"RotateTowards.half", {0, s8, 0, c8}},
                           {"RotateTowards.negated", {0, -s8, 0, -c8}},
                           {"RotateTowards.close", {0, 0.005f, 0, 1}, 0.0f},
                       });
    // This name has no case in the table, so it is checked apart. The script writes it with
    // Log.Add because Out.L takes floats, and the comparison uses the raw log text, before Numbers
    // turns it into a float. The input ends in .5, which the floor removes.
    EXPECT_EQ(lines.count("FloorDouble.exact"), 1u);
    EXPECT_THAT(log, ::testing::Contains("FloorDouble.exact 1099511627776"));  // doubles cross as doubles
    EXPECT_EQ(printed, "");  // the maths prints nothing, even for degenerate input
}

// Random results cannot be compared with fixed values, so the script draws many times and logs
// only the lowest and highest value or yes-or-no flags, which can be expected exactly.
TEST_F(TimeTransformMathCalls, RandomRangesKeepTheirBoundsAndDegenerateRangesGiveTheMinimum) {
    const auto lines = Numbers(RunScript("RandomScript"));
    // "int.dice" means lowest 1, highest 6 and six different faces, so both bounds are included;
    // with 600 even draws the chance of missing a face is about 1 in 10^47. "float.reversed" draws
    // from 5 to 1 and wants four flags: nothing below 1, nothing above 5, something below 2 and
    // something above 4. Ranges that are empty, reversed integers or extremely narrow give the
    // first argument. "int.full" is logged only if the draw before it did not throw.
    ExpectLines(lines, {
                           {"int.dice", {1, 6, 6}, 0.0f},
                           {"int.degenerate", {3, 5}, 0.0f},
                           {"int.full", {1}, 0.0f},
                           {"float.reversed", {1, 1, 1, 1}, 0.0f},
                           {"float.degenerate", {2, 2}, 0.0f},
                       });
}

// Runs the casts twice, first in a scene to which this test has added no bodies and then against a
// sphere and a box. A cast without hits returns null and prints nothing; a cast with bad arguments
// also returns null but prints a message.
TEST_F(TimeTransformMathCalls, CastsReturnHitsOfRealBodiesInEntityOrderOrNull) {
    BK::System::PhysicsSystem& physics = *Engine().physicsSystem;
    ASSERT_TRUE(physics.playing) << "a game starts its first scene playing";
    const BKCS::Entity caster = AddScripted("Caster", {"CastScript"});
    // This part has to run before the bodies below are made, since its ray along +x would hit the
    // box at x = 5.
    std::vector<std::string> empty;
    const std::string quiet = Printed([&] {
        EXPECT_TRUE(Run(caster, "CastScript", "Empty"));
        empty = Calls();
    });
    // The complete log is compared, so the line must be exactly "empty null". An empty array would
    // have produced "empty.count 0" instead.
    EXPECT_THAT(empty, ::testing::ElementsAre("empty null"));
    EXPECT_EQ(quiet, "");

    // A sphere of radius 1 at (0, 0, 10), made first, and a cube of half size 0.5 at (5, 0, 0).
    auto body = [&](Vec3 at, bool sphere) {
        // The captured reference to the test allows calling its helpers; the lambda returns the
        // id, which the expected hit lines need later.
        const BKCS::Entity entity = Named(sphere ? "Sphere" : "Box");
        Place(entity, at);
        // Exactly one collider is put in, in the list that matches its shape. The component is
        // filled completely before it is added to the entity.
        BK::Component::PhysicsComponent component;
        component.colType = 1;  // static
        if (sphere) {
            BK::Component::SphereCollider collider;
            collider.geometry = physx::PxSphereGeometry(1.0f);
            component.m_spheres.push_back(collider);
        } else {
            BK::Component::BoxCollider collider;
            collider.geometry = physx::PxBoxGeometry(0.5f, 0.5f, 0.5f);
            component.m_boxes.push_back(collider);
        }
        World().AddComponent(entity, component);
        return entity;
    };
    // The order of these two calls matters for "ray.both": hits are listed by entity id, and the
    // case expects the sphere first.
    const BKCS::Entity sphere = body(Vec3(0, 0, 10), true);
    const BKCS::Entity box = body(Vec3(5, 0, 0), false);
    // The transforms must be in the matrices before the actors are created. The casts work on the
    // physics scene, so an entity with a collider but no actor would not be hit.
    RefreshMatrices();
    physics.CreateActor(sphere);
    physics.CreateActor(box);
    // Stops here if the box has no actor, because otherwise nearly all cast cases would fail with
    // a null that says nothing about the cause.
    ASSERT_NE(World().GetComponent<BK::Component::PhysicsComponent>(box).actor, nullptr);

    // The good and the bad casts run in one script call. That it returns true shows that bad
    // arguments do not throw, and the captured text then holds the messages of the bad casts.
    std::vector<std::string> log;
    const std::string printed = Printed([&] {
        EXPECT_TRUE(Run(caster, "CastScript", "Run"));
        log = Calls();
    });
    // The script logs the entity id as a float among the other numbers, so the ids are converted
    // the same way for the comparison.
    const float b = static_cast<float>(box), s = static_cast<float>(sphere);
    // The direction of "ray.both" is (-1, 0, 2) divided by this. From (7.5, 0, -5) the ray meets
    // the box face z = -0.5 after 2.25 * root5, at x = 5.25, and the sphere's centre after 7.5 *
    // root5, less the radius of 1 for its surface. The swept shapes stop earlier than a ray: the
    // box face at 4.5 less the radius 0.5 gives 4, less the half size 1 gives 3.5, and a box
    // turned by 45 degrees leads with its edge, 4.5 - sqrt(2). For sweeps only entity and distance
    // are compared.
    const float root5 = std::sqrt(5.0f);
    // entity, distance, point, normal
    ExpectLines(
        Numbers(log),
        {
            {"ray.count", {1}},
            {"ray.0", {b, 4.5f, 4.5f, 0, 0, -1, 0, 0}},
            {"ray.short", {NaN}},
            {"ray.miss", {NaN}},
            {"ray.noHits", {NaN}},
            {"ray.sphere.count", {1}},
            {"ray.sphere.0", {s, 9, 0, 0, 9, 0, 0, -1}},
            // By entity id, not by distance: the sphere is farther.
            {"ray.both.count", {2}},
            {"ray.both.0", {s, 7.5f * root5 - 1, 1 / root5, 0, 10 - 2 / root5, 1 / root5, 0, -2 / root5}, 1e-5f},
            {"ray.both.1", {b, 2.25f * root5, 5.25f, 0, -0.5f, 0, 0, -1}, 1e-5f},
            // The direction is not normalised: distances count its lengths.
            {"ray.notUnit.0", {b, 2.25f, 4.5f, 0, 0, -1, 0, 0}},
            {"sphere.count", {1}},
            {"sphere.0", {b, 4.0f}, 6e-4f, false},
            {"sphere.short", {NaN}},
            {"box.count", {1}},
            {"box.0", {b, 3.5f}, 6e-4f, false},
            {"box.turned.0", {b, 4.5f - std::sqrt(2.0f)}, 6e-4f, false},
            {"box.short", {NaN}},
            {"bad.rayZero", {NaN}},
            {"bad.rayNaN", {NaN}},
            {"bad.rayOrigin", {NaN}},
            {"bad.rayDistance", {NaN}},
            {"bad.sphereZero", {NaN}},
            {"bad.sphereRadius", {NaN}},
            {"bad.boxRotation", {NaN}},
            {"bad.boxNaN", {NaN}},
        });
    // Eight bad casts lead to seven messages, since the infinite origin and the NaN distance of a
    // ray share one text. A zero direction, a direction that is not finite and a zero rotation
    // have their own wording, so a check done in another order would show up here.
    for (const char* line : {"BK.BKMath::RayCastShoot: the direction must not be zero",
                             "BK.BKMath::RayCastShoot: the direction must be finite",
                             "BK.BKMath::RayCastShoot: the arguments must be finite numbers",
                             "BK.BKMath::SphereCast: the direction must not be zero",
                             "BK.BKMath::SphereCast: the arguments must be finite numbers",
                             "BK.BKMath::BoxCast: the rotation must not be the zero quaternion",
                             "BK.BKMath::BoxCast: the arguments must be finite numbers"})
        EXPECT_THAT(printed, HasSubstr(line));
}

}  // namespace
