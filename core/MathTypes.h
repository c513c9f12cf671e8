// The engine's math value types: glm's single-precision vectors, column-major matrices and
// quaternion (stored x, y, z, w), and the colour. Depends on glm.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace BK {

namespace Math {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Mat2 = glm::mat2;
using Mat3 = glm::mat3;
using Mat4 = glm::mat4;
using Quat = glm::quat;

// Scenes store these as raw memory images, so their sizes are fixed.
static_assert(sizeof(Vec3) == 12 && sizeof(Vec4) == 16 && sizeof(Quat) == 16 && sizeof(Mat4) == 64,
              "math types are tightly packed floats");

}  // namespace Math

struct Color {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;
    float alpha = 0.0f;
};

static_assert(sizeof(Color) == 16, "Color is four floats");

}  // namespace BK
