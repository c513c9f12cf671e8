// BK.BKMath's pure functions, single precision as glm computes them. Degenerate inputs give the
// glm results (a zero vector normalises to NaN); nothing here prints. The arithmetic cannot throw,
// so those bodies are noexcept; the random draws, whose device can throw, are guarded.
//
// Sections: vectors and scalars, random numbers, matrices, quaternions; the rows are in
// MathCalls.def.
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>

#include <cmath>
#include <random>
#include <vector>

#include "components/ParticleEmitterComponent.h"
#include "core/MathHelpers.h"
#include "engine/EngineCalls.h"
#include "scripting/calls/CallFamilies.h"
#include "scripting/calls/CallRows.h"

namespace BK::Scripting::Calls {

namespace BKMath {

namespace {

// v × (1 / |v|), without a test for zero length.
Vector3 Normalize(const Vector3& v) noexcept {
    return v * (1.0f / std::sqrt(glm::dot(v, v)));
}

float Dot4(const Quaternion& a, const Quaternion& b) noexcept {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}

// (sin((1 − t) θ) a + sin(t θ) b) / sin θ, per component.
Quaternion Blend(const Quaternion& a, const Quaternion& b, float t, float theta) noexcept {
    const float wa = std::sin((1.0f - t) * theta), wb = std::sin(t * theta), s = std::sin(theta);
    return Quaternion((wa * a.w + wb * b.w) / s, (wa * a.x + wb * b.x) / s, (wa * a.y + wb * b.y) / s,
                      (wa * a.z + wb * b.z) / s);
}

}  // namespace

// [SECTION] Vectors and scalars

Vector3 Cross(Vector3 a, Vector3 b) noexcept {
    return glm::cross(a, b);
}

float Distance(Vector3 a, Vector3 b) noexcept {
    return glm::length(b - a);
}

float Dot(Vector3 a, Vector3 b) noexcept {
    return glm::dot(a, b);
}

float Length(Vector3 v) noexcept {
    return glm::length(v);
}

Vector3 NormalizeVector3(Vector3 v) noexcept {
    return Normalize(v);
}

Vector3 ReflectionVector3(Vector3 incident, Vector3 normal) noexcept {
    return glm::reflect(incident, normal);
}

float Angle(Vector3 a, Vector3 b) noexcept {
    return std::acos(glm::clamp(glm::dot(Normalize(a), Normalize(b)), -1.0f, 1.0f));
}

Vector3 ClampMagnitude(Vector3 v, float maximum) noexcept {
    return Math::ClampMagnitude(v, maximum);
}

float LerpFloat(float a, float b, float t) noexcept {
    return (b - a) * t + a;
}

Vector2 LerpVector(Vector2 a, Vector2 b, float t) noexcept {
    return (b - a) * t + a;
}

Vector3 LerpVector3(Vector3 a, Vector3 b, float t) noexcept {
    return (b - a) * t + a;
}

// Not a spherical blend: a for a zero step or (anti)parallel unit vectors, otherwise linear.
Vector3 SlerpVector3(Vector3 a, Vector3 b, float t) noexcept {
    if (std::fabs(t) < 1e-5f)
        return a;
    if (std::fabs(std::sin(std::acos(glm::dot(a, b)))) < 1e-5f)
        return a;
    return (b - a) * t + a;
}

float FloorFloat(float x) noexcept {
    return std::floor(x);
}

double FloorDouble(double x) noexcept {
    return std::floor(x);
}

float CeilFloat(float x) noexcept {
    return std::ceil(x);
}

double CeilDouble(double x) noexcept {
    return std::ceil(x);
}

// Crossed bounds: the minimum wins.
int32_t clampInt(int32_t value, int32_t minimum, int32_t maximum) noexcept {
    if (value < minimum)
        return minimum;
    return value > maximum ? maximum : value;
}

float clampFloat(float value, float minimum, float maximum) noexcept {
    if (value < minimum)
        return minimum;
    return value > maximum ? maximum : value;
}

// [SECTION] Random numbers

// The engine's one generator, shared with the particle spawns.
float RandomRangeFloat(const char* call, float minimum, float maximum) noexcept {
    return Guarded(call, minimum, [&] {
        const float range[2] = {minimum, maximum};
        return Component::RandomRange(range);
    });
}

// Both ends included; a fresh Mersenne twister from the system's random source on every call.
int32_t RandomRangeInt(const char* call, int32_t minimum, int32_t maximum) noexcept {
    if (minimum >= maximum)
        return minimum;
    return Guarded(call, minimum, [&] {
        std::random_device device;
        std::mt19937 generator(device());
        return std::uniform_int_distribution<int32_t>(minimum, maximum)(generator);
    });
}

// [SECTION] Matrices

Matrix4 LookAt(Vector3 eye, Vector3 centre, Vector3 up) noexcept {
    return glm::lookAtRH(eye, centre, up);
}

Matrix4 Rotate(float angle, Vector3 axis) noexcept {
    return glm::rotate(Matrix4(1.0f), angle, axis);
}

Matrix4 Scale(Vector3 s) noexcept {
    Matrix4 m(1.0f);
    m[0][0] = s.x;
    m[1][1] = s.y;
    m[2][2] = s.z;
    return m;
}

Matrix4 Translate(Vector3 t) noexcept {
    Matrix4 m(1.0f);
    m[3] = Vector4(t, 1.0f);
    return m;
}

// m[column][row] throughout.
float Determinant2x2(Matrix2 m) noexcept {
    return m[0][0] * m[1][1] - m[1][0] * m[0][1];
}

// Cofactor expansion along column 0.
float Determinant3x3(Matrix3 m) noexcept {
    return m[0][0] * (m[1][1] * m[2][2] - m[2][1] * m[1][2]) - m[0][1] * (m[1][0] * m[2][2] - m[2][0] * m[1][2]) +
           m[0][2] * (m[1][0] * m[2][1] - m[2][0] * m[1][1]);
}

float Determinant4x4(Matrix4 m) noexcept {
    return glm::determinant(m);
}

Matrix2 Transpose2x2(Matrix2 m) noexcept {
    return glm::transpose(m);
}

Matrix3 Transpose3x3(Matrix3 m) noexcept {
    return glm::transpose(m);
}

Matrix4 Transpose4x4(Matrix4 m) noexcept {
    return glm::transpose(m);
}

// [SECTION] Quaternions

Quaternion Conjugate(Quaternion q) noexcept {
    return glm::conjugate(q);
}

Quaternion Inverse(Quaternion q) noexcept {
    return glm::conjugate(q) / Dot4(q, q);
}

Quaternion QuatMultiply(Quaternion a, Quaternion b) noexcept {
    return a * b;
}

Quaternion QuatxMat4(Quaternion q, Matrix4 m) noexcept {
    return q * glm::quat_cast(m);
}

Quaternion QuatxMat3(Quaternion q, Matrix3 m) noexcept {
    return q * glm::quat_cast(m);
}

Quaternion Mat4ToQuat(Matrix4 m) noexcept {
    return glm::quat_cast(m);
}

Matrix4 QuatToMat4(Quaternion q) noexcept {
    return glm::mat4_cast(q);
}

Quaternion AxisAngleToQuat(float angle, Vector3 axis) noexcept {
    return Math::AngleAxis(angle, axis);
}

// A vector near zero is returned as it is rather than through the rotation's rounding.
Vector3 Vec3xQuat(Quaternion q, Vector3 v) noexcept {
    if (std::fabs(v.x) < 1e-5f && std::fabs(v.y) < 1e-5f && std::fabs(v.z) < 1e-5f)
        return v;
    return q * v;
}

// Pitch, yaw, roll in radians.
Vector3 QuatToEuler(Quaternion q) noexcept {
    return glm::eulerAngles(q);
}

Quaternion EulerToQuat(Vector3 e) noexcept {
    return Quaternion(e);
}

Quaternion QuatLerp(Quaternion a, Quaternion b, float t) noexcept {
    return Quaternion((1.0f - t) * a.w + t * b.w, (1.0f - t) * a.x + t * b.x, (1.0f - t) * a.y + t * b.y,
                      (1.0f - t) * a.z + t * b.z);
}

// Along the shorter arc; nearly equal rotations blend linearly.
Quaternion QuatSlerp(Quaternion a, Quaternion b, float t) noexcept {
    float k = Dot4(a, b);
    if (k < 0.0f) {
        b = -b;
        k = -k;
    }
    if (k > 1.0f - 1.1920929e-7f)
        return QuatLerp(a, b, t);
    return Blend(a, b, t, std::acos(k));
}

// q and −q turn alike but are not equal here.
Bool QuatEquality(Quaternion a, Quaternion b) noexcept {
    return ToBool(std::fabs(Dot4(a, b) - 1.0f) < 1e-5f);
}

Quaternion RotationBetweenVectors(Vector3 from, Vector3 to) noexcept {
    return Math::RotationBetween(from, to);
}

// Turns +z onto the direction to the target, then the turned +y onto up made perpendicular to
// it; coinciding points give the zero quaternion.
Quaternion LookRotation(Vector3 position, Vector3 target, Vector3 up) noexcept {
    const Vector3 d = target - position;
    if (glm::dot(d, d) < 1e-4f)
        return Quaternion(0.0f, 0.0f, 0.0f, 0.0f);
    const Vector3 w = glm::cross(glm::cross(d, up), d);
    const Quaternion q1 = Math::RotationBetween(Vector3(0.0f, 0.0f, 1.0f), d);
    const Vector3 n = q1 * Vector3(0.0f, 1.0f, 0.0f);
    const Quaternion q2 = Math::RotationBetween(n, w);
    return q2 * q1;
}

// The maximum angle is compared with the angle between the quaternions as four-vectors, half
// the turn between the two orientations.
Quaternion RotateTowards(Quaternion from, Quaternion to, float maximum) noexcept {
    if (maximum < 1e-5f)
        return from;
    float k = Dot4(from, to);
    if (k > 0.9999f)
        return to;
    if (k < 0.0f) {
        from = -from;
        k = -k;
    }
    const float theta = std::acos(k);
    if (maximum > theta)
        return to;
    const Quaternion r = Blend(from, to, maximum / theta, theta);
    return r / std::sqrt(Dot4(r, r));
}

// The function-node bodies that serve as calls of this class too.
using Engine::Calls::DegToRad;
using Engine::Calls::Mat4Multiply;
using Engine::Calls::RadToDeg;

}  // namespace BKMath

void AddMathCalls(std::vector<InternalCall>& table) {
#include "scripting/calls/MathCalls.def"
}

}  // namespace BK::Scripting::Calls
