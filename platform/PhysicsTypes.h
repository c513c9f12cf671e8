// The physics value types that components hold and scenes store as raw memory images. They
// keep PhysX 4.1's names and byte layouts (the physics back end is Bullet behind our own
// layer), so saved shapes and offsets read back byte for byte:
//
//   PxVec3            12 bytes  x, y, z (float)
//   PxQuat            16 bytes  x, y, z, w (float)
//   PxTransform       28 bytes  q (PxQuat) at 0, p (PxVec3) at 16
//   PxGeometry         4 bytes  geometry type (32-bit enum)
//   PxBoxGeometry     16 bytes  type (eBOX = 3) at 0, halfExtents (PxVec3) at 4
//   PxSphereGeometry   8 bytes  type (eSPHERE = 0) at 0, radius (float) at 4
//   PxContactPairPoint 48 bytes position, separation, normal, face 0, impulse, face 1
//
// Default construction gives defined values: zero vectors, the identity rotation and transform,
// and zero-sized geometry of the right type. No dependencies.
#pragma once

#include <cstddef>
#include <cstdint>

namespace physx {

enum PxIDENTITY { PxIdentity };

struct PxVec3 {
    PxVec3() = default;
    constexpr PxVec3(float x, float y, float z) : x(x), y(y), z(z) {}

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct PxQuat {
    constexpr PxQuat() = default;
    constexpr explicit PxQuat(PxIDENTITY) {}
    constexpr PxQuat(float x, float y, float z, float w) : x(x), y(y), z(z), w(w) {}

    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;
};

struct PxTransform {
    constexpr PxTransform() = default;
    constexpr explicit PxTransform(PxIDENTITY) {}
    constexpr explicit PxTransform(const PxVec3& position) : p(position) {}
    constexpr PxTransform(const PxVec3& position, const PxQuat& rotation) : q(rotation), p(position) {}

    PxQuat q;
    PxVec3 p;
};

struct PxGeometryType {
    enum Enum : int32_t {
        eSPHERE = 0,
        ePLANE = 1,
        eCAPSULE = 2,
        eBOX = 3,
        eCONVEXMESH = 4,
        eTRIANGLEMESH = 5,
        eHEIGHTFIELD = 6,
        eGEOMETRY_COUNT = 7,
        eINVALID = -1,
    };
};

class PxGeometry {
public:
    PxGeometryType::Enum getType() const { return mType; }

protected:
    constexpr explicit PxGeometry(PxGeometryType::Enum type) : mType(type) {}
    PxGeometryType::Enum mType;
};

class PxBoxGeometry : public PxGeometry {
public:
    constexpr PxBoxGeometry() : PxGeometry(PxGeometryType::eBOX) {}
    constexpr PxBoxGeometry(float hx, float hy, float hz) : PxGeometry(PxGeometryType::eBOX), halfExtents(hx, hy, hz) {}
    constexpr explicit PxBoxGeometry(const PxVec3& halfExtents)
        : PxGeometry(PxGeometryType::eBOX), halfExtents(halfExtents) {}

    PxVec3 halfExtents;
};

class PxSphereGeometry : public PxGeometry {
public:
    constexpr PxSphereGeometry() : PxGeometry(PxGeometryType::eSPHERE) {}
    constexpr explicit PxSphereGeometry(float radius) : PxGeometry(PxGeometryType::eSPHERE), radius(radius) {}

    float radius = 0.0f;
};

// One contact point of a reported pair, with PhysX 4.1's layout (48 bytes): the contact
// events carry these.
struct PxContactPairPoint {
    PxVec3 position;
    float separation = 0.0f;
    PxVec3 normal;
    uint32_t internalFaceIndex0 = 0;
    PxVec3 impulse;
    uint32_t internalFaceIndex1 = 0;
};

static_assert(sizeof(PxContactPairPoint) == 48, "PhysX contact point layout");
static_assert(sizeof(PxVec3) == 12 && sizeof(PxQuat) == 16, "PhysX vector layouts");
static_assert(sizeof(PxTransform) == 28 && offsetof(PxTransform, p) == 16, "PhysX transform layout: q then p");
static_assert(sizeof(PxGeometry) == 4, "PhysX geometry type is a 32-bit enum");
static_assert(sizeof(PxBoxGeometry) == 16 && sizeof(PxSphereGeometry) == 8, "PhysX geometry layouts");

}  // namespace physx
