// Component 2: a perspective camera; the camera system recomputes the three matrices from the
// settings every update. Depends on core/MathTypes.h and reflection/Reflection.h.
#pragma once

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "reflection/Reflection.h"

namespace BK::Component {

struct CameraComponent {
    Math::Mat4 projection = Math::Mat4(0.0f);
    Math::Mat4 orthoProjection = Math::Mat4(0.0f);  // the view size centred on the origin
    Math::Mat4 view = Math::Mat4(0.0f);
    float nearPlane = 0.01f;
    float farPlane = 2000.0f;  // ignored when infinite
    float aspect = 16.0f / 9.0f;
    float fov = 70.0f;  // vertical, degrees
    bool infinite = false;
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::CameraComponent)

// The reflected members, written and read member-wise (mode 1): the keys are part of the scene
// and prefab file formats.
template <>
struct Reflection::Members<BK::Component::CameraComponent> {
    static void Register() {
        using BK::Component::CameraComponent;
        BK_MEMBER(CameraComponent, nearPlane, "nearPlane", float);
        BK_MEMBER(CameraComponent, farPlane, "farPlane", float);
        BK_MEMBER(CameraComponent, fov, "fov", float);
        BK_MEMBER(CameraComponent, infinite, "infinite", bool);
    }
};
