// The explicit table of registry names of the leaf and value types, and the three board value
// types whose widths are fixed on every platform: "long" and "unsigned long" hold 4 bytes and
// "long double" 8, whatever the compiler's own long and long double are. The C++ types long,
// unsigned long and long double themselves have no registry name, so they cannot reach a
// typed front end by accident. Depends on core/TypeName.h, core/MathTypes.h, platform/PhysicsTypes.h.
#pragma once

#include <cstdint>
#include <string>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "platform/PhysicsTypes.h"

namespace Reflection {

struct Long {
    int32_t value = 0;
};

struct UnsignedLong {
    uint32_t value = 0;
};

struct LongDouble {
    double value = 0.0;
};

static_assert(sizeof(Long) == 4 && sizeof(UnsignedLong) == 4 && sizeof(LongDouble) == 8,
              "board value widths are fixed");

}  // namespace Reflection

BK_TYPE_NAME(bool)
BK_TYPE_NAME(char)
BK_TYPE_NAME(short)
BK_TYPE_NAME(int)
BK_TYPE_NAME(long long)
BK_TYPE_NAME(unsigned char)
BK_TYPE_NAME(unsigned short)
BK_TYPE_NAME(unsigned int)
BK_TYPE_NAME(unsigned long long)
BK_TYPE_NAME(float)
BK_TYPE_NAME(double)
BK_TYPE_NAME(std::string)

template <>
struct BK::TypeNameOf<Reflection::Long> {
    static constexpr const char* value = "long";
};
template <>
struct BK::TypeNameOf<Reflection::UnsignedLong> {
    static constexpr const char* value = "unsigned long";
};
template <>
struct BK::TypeNameOf<Reflection::LongDouble> {
    static constexpr const char* value = "long double";
};

BK_TYPE_NAME(BK::Math::Vec2)
BK_TYPE_NAME(BK::Math::Vec3)
BK_TYPE_NAME(BK::Math::Vec4)
BK_TYPE_NAME(BK::Math::Mat2)
BK_TYPE_NAME(BK::Math::Mat3)
BK_TYPE_NAME(BK::Math::Mat4)
BK_TYPE_NAME(BK::Math::Quat)
BK_TYPE_NAME(physx::PxVec3)
BK_TYPE_NAME(physx::PxQuat)
BK_TYPE_NAME(physx::PxBoxGeometry)
BK_TYPE_NAME(physx::PxSphereGeometry)
BK_TYPE_NAME(physx::PxTransform)
BK_TYPE_NAME(BK::Color)
