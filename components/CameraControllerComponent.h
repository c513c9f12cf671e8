// Component 6: speeds of the camera control system. Depends on core/TypeName.h.
#pragma once

#include "core/TypeName.h"

namespace BK::Component {

struct CameraControllerComponent {
    float panningSpeed = 5.0f;
    float rotationalSpeed = 0.1f;
    float zoomSpeed = 0.1f;
    float mouseMoveSensitivity = 0.3f;
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::CameraControllerComponent)
