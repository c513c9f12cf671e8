// Component 2: a perspective camera; the camera system recomputes the three matrices from the
// settings every update. Depends on core/MathTypes.h.
#pragma once

#include "core/MathTypes.h"
#include "core/TypeName.h"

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
