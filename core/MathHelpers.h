// Geometric helpers glm lacks in the form the engine needs: magnitude clamp, axis-angle
// quaternion, transform decomposition, the shortest rotation between two directions and the
// 16:9 fit of the presented image.
// Depends on core/MathTypes.h (glm). Zero-length directions give NaN components.
#pragma once

#include <cstdint>

#include "core/MathTypes.h"

namespace BK::Math {

// v scaled to length max when it is longer than max (strictly); otherwise v. A negative max
// always applies and flips the direction.
Vec3 ClampMagnitude(const Vec3& v, float max);

// Rotation of `angle` radians about `axis`; the axis is normalised here.
Quat AngleAxis(float angle, const Vec3& axis);

// Splits m into translation (column 3), per-axis scale (length of each full column) and
// rotation (columns divided by their scale; a column of scale below 1e-5 is copied as it is).
void DecomposeTransform(const Mat4& m, Vec3& translation, Mat3& rotation, Vec3& scale);

// Rotation taking the direction of `from` onto the direction of `to`; nearly opposite vectors
// give a half turn about an axis perpendicular to `from`. Not normalised again.
Quat RotationBetween(const Vec3& from, const Vec3& to);

}  // namespace BK::Math

namespace BK {

inline constexpr float SixteenByNine = 1.7777778f;

// The largest 16:9 rectangle inside a client area (single precision, truncated toward zero).
void FitSixteenByNine(int32_t clientWidth, int32_t clientHeight, int32_t& width, int32_t& height);

}  // namespace BK
