// Component 11: placement of a UI element in a 1920 x 1080 reference space, with the screen
// values and model matrix the UI transform system derives from it. Depends on core/MathTypes.h
// and reflection/Reflection.h.
#pragma once

#include <cstdint>

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "reflection/Reflection.h"

namespace BK::Component {

struct UITransformComponent {
    Math::Vec3 position = Math::Vec3(0.0f);
    Math::Vec3 scale = Math::Vec3(1.0f);
    Math::Vec3 screenPosition = Math::Vec3(0.0f);
    Math::Vec3 screenScale = Math::Vec3(0.0f);
    float rotation = 0.0f;
    int layer = 0;          // draw order of UI images
    uint32_t h_anchor = 1;  // 0, 1 (centred) or 2
    uint32_t v_anchor = 1;  // 0, 1 (centred) or 2
    Math::Mat4 modelMatrix = Math::Mat4(0.0f);
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::UITransformComponent)

// The reflected members, written and read member-wise (mode 1): the keys are part of the scene
// and prefab file formats.
template <>
struct Reflection::Members<BK::Component::UITransformComponent> {
    static void Register() {
        using BK::Component::UITransformComponent;
        BK_MEMBER(UITransformComponent, position, "position", BK::Math::Vec3);
        BK_MEMBER(UITransformComponent, scale, "scale", BK::Math::Vec3);
        BK_MEMBER(UITransformComponent, rotation, "rotation", float);
        BK_MEMBER(UITransformComponent, layer, "layer", int);
        BK_MEMBER(UITransformComponent, h_anchor, "h_anchor", unsigned int);
        BK_MEMBER(UITransformComponent, v_anchor, "v_anchor", unsigned int);
    }
};
