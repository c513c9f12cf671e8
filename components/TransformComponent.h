// Component 1: local position, rotation and scale, with the local and world matrices that the
// transform systems derive from them. Depends on core/MathTypes.h and reflection/Reflection.h.
#pragma once

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "reflection/Reflection.h"

namespace BK::Component {

struct TransformComponent {
    Math::Quat rotation = Math::Quat(1.0f, 0.0f, 0.0f, 0.0f);  // identity (w first in glm's constructor)
    Math::Vec3 position = Math::Vec3(0.0f);
    Math::Mat4 modelMatrix = Math::Mat4(1.0f);  // from position, rotation and scale
    Math::Mat4 worldMatrix = Math::Mat4(1.0f);  // parent's world matrix times modelMatrix
    Math::Vec3 scale = Math::Vec3(1.0f);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::TransformComponent)

// The reflected members, written and read member-wise (mode 1): the keys are part of the scene
// and prefab file formats.
template <>
struct Reflection::Members<BK::Component::TransformComponent> {
    static void Register() {
        using BK::Component::TransformComponent;
        BK_MEMBER(TransformComponent, position, "position", BK::Math::Vec3);
        BK_MEMBER(TransformComponent, rotation, "rotation", BK::Math::Quat);
        BK_MEMBER(TransformComponent, scale, "scale", BK::Math::Vec3);
    }
};
