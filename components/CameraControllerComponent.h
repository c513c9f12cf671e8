// Component 6: speeds of the camera control system. Depends on core/TypeName.h and
// reflection/Reflection.h.
#pragma once

#include "core/TypeName.h"
#include "reflection/Reflection.h"

namespace BK::Component {

struct CameraControllerComponent {
    float panningSpeed = 5.0f;
    float rotationalSpeed = 0.1f;
    float zoomSpeed = 0.1f;
    float mouseMoveSensitivity = 0.3f;
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::CameraControllerComponent)

// The reflected members, written and read member-wise (mode 1): the keys are part of the scene
// and prefab file formats.
template <>
struct Reflection::Members<BK::Component::CameraControllerComponent> {
    static void Register() {
        using BK::Component::CameraControllerComponent;
        BK_MEMBER(CameraControllerComponent, panningSpeed, "panningSpeed", float);
        BK_MEMBER(CameraControllerComponent, rotationalSpeed, "rotationalSpeed", float);
        BK_MEMBER(CameraControllerComponent, zoomSpeed, "zoomSpeed", float);
        BK_MEMBER(CameraControllerComponent, mouseMoveSensitivity, "mouseMoveSensitivity", float);
    }
};
