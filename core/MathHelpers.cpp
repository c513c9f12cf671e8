// BK::Math helpers, single precision throughout.
#include "core/MathHelpers.h"

#include <cmath>

namespace BK::Math {

// The strict test keeps a zero vector away from the division while max is not negative; (3, 4, 0)
// with max 2 has length 5 and becomes (1.2, 1.6, 0).
Vec3 ClampMagnitude(const Vec3& v, float max) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (length > max) {
        return v * (1.0f / length) * max;
    }
    return v;
}

Quat AngleAxis(float angle, const Vec3& axis) {
    const Vec3 unit = axis * (1.0f / std::sqrt(glm::dot(axis, axis)));
    const float half = angle * 0.5f;
    const float s = std::sin(half);
    // The constructor takes w first, although the components are stored x, y, z, w.
    return Quat(std::cos(half), unit.x * s, unit.y * s, unit.z * s);
}

void DecomposeTransform(const Mat4& m, Vec3& translation, Mat3& rotation, Vec3& scale) {
    translation = Vec3(m[3]);
    for (int i = 0; i < 3; ++i) {
        const Vec4& column = m[i];
        // A length is never negative, so a mirroring matrix keeps its flip in rotation.
        scale[i] = std::sqrt(column.x * column.x + column.y * column.y + column.z * column.z + column.w * column.w);
    }
    for (int i = 0; i < 3; ++i) {
        const Vec3 column(m[i]);
        rotation[i] = std::fabs(scale[i]) < 0.00001f ? column : column / scale[i];
    }
}

Quat RotationBetween(const Vec3& from, const Vec3& to) {
    const Vec3 u = glm::normalize(from);
    const Vec3 v = glm::normalize(to);
    const float c = glm::dot(u, v);

    // Near a half turn 1 + c approaches zero, and the general formula below would divide by almost
    // nothing.
    if (c < -0.999f) {
        Vec3 axis = glm::cross(Vec3(0.0f, 0.0f, 1.0f), u);
        // Here u lies within about 6 degrees of the Z axis, so the cross product is too short; X
        // is then nearly perpendicular to u.
        if (static_cast<double>(glm::dot(axis, axis)) < 0.01) {
            axis = glm::cross(Vec3(1.0f, 0.0f, 0.0f), u);
        }
        axis = glm::normalize(axis);
        // A half turn: half of 1.5707964 * 2, so w is cos(1.5707964f), about -4.4e-8.
        const float half = 1.5707964f;
        const float s = std::sin(half);
        return Quat(std::cos(half), axis.x * s, axis.y * s, axis.z * s);
    }

    // For an angle t, s is 2cos(t/2), and the cross product of length sin t divided by s has
    // length sin(t/2); at 90 degrees s is 1.414 and w is 0.707.
    const float s = std::sqrt((1.0f + c) * 2.0f);
    const float invS = 1.0f / s;
    const Vec3 axis = glm::cross(u, v) * invS;
    return Quat(s * 0.5f, axis.x, axis.y, axis.z);
}

}  // namespace BK::Math

namespace BK {

void FitSixteenByNine(int32_t clientWidth, int32_t clientHeight, int32_t& width, int32_t& height) {
    if (clientHeight == 0) {  // minimised: no area to fit into
        width = height = 0;
        return;
    }
    const float w = static_cast<float>(clientWidth);
    const float h = static_cast<float>(clientHeight);
    // 2560x1080 is wider than 16:9 and gives 1920x1080; 1920x1200 is narrower and also gives
    // 1920x1080.
    if (w / h > SixteenByNine) {
        width = static_cast<int32_t>(h * SixteenByNine);
        height = clientHeight;
    } else {
        width = clientWidth;
        height = static_cast<int32_t>(w / SixteenByNine);
    }
}

}  // namespace BK
