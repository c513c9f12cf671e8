// Start-up registration of the 28 types of the reflection layer: 15 leaf types (mode 0), 12
// vector, matrix, quaternion and physics value types (mode 3) and BK::Color member by member
// (mode 1). BK::Color's member table is part of the scene and prefab file formats: the keys
// are the normalised member names. Depends on reflection/Reflection.h.
//
// Sections: member tables, RegisterTypes.
#include "reflection/Reflection.h"

using BK::Color;

// [SECTION] Member tables ---------------------------------------------------------------

template <>
struct Reflection::Members<Color> {
    static void Register() {
        BK_MEMBER(Color, red, "red", float);
        BK_MEMBER(Color, green, "green", float);
        BK_MEMBER(Color, blue, "blue", float);
        BK_MEMBER(Color, alpha, "alpha", float);
    }
};

namespace Reflection {

namespace {

// [SECTION] RegisterTypes ---------------------------------------------------------------

template <class... T>
void CreateLeaves() {
    ((CreateClass<T>(BK::TypeName<T>())->mode = Mode::Leaf), ...);
}

template <class... T>
void SetModes(int32_t mode) {
    (SetMode<T>(mode), ...);
}

}  // namespace

void RegisterTypes() {
    CreateLeaves<bool, char, short, int, Long, long long, unsigned char, unsigned short, unsigned int, UnsignedLong,
                 unsigned long long, float, double, LongDouble, std::string>();

    // The value types are created in mode 0 and switched to raw bytes once all twelve exist.
#define BK_VALUE_TYPES                                                                                              \
    BK::Math::Vec2, BK::Math::Vec3, BK::Math::Vec4, BK::Math::Mat2, BK::Math::Mat3, BK::Math::Mat4, BK::Math::Quat, \
        physx::PxVec3, physx::PxQuat, physx::PxBoxGeometry, physx::PxSphereGeometry, physx::PxTransform
    CreateLeaves<BK_VALUE_TYPES>();
    SetModes<BK_VALUE_TYPES>(Mode::RawBytes);
#undef BK_VALUE_TYPES

    Register<Color>("BK::Color");
}

}  // namespace Reflection
