// Component 5: a directional, point or spot light. Depends on core/MathTypes.h and
// reflection/Reflection.h.
#pragma once

#include "core/MathTypes.h"
#include "core/TypeName.h"
#include "reflection/Reflection.h"

namespace BK::Component {

struct LightComponent {
    Color color{1.0f, 1.0f, 1.0f, 1.0f};
    float intensity = 1.0f;
    float spotCutOff = 12.5f;       // inner cone angle, degrees
    float spotOuterCutOff = 17.5f;  // outer cone angle, degrees
    int lightType = 1;              // 0 directional, 1 point, 2 spot
};

}  // namespace BK::Component

BK_TYPE_NAME(BK::Component::LightComponent)

// The reflected members, written and read member-wise (mode 1): the keys are part of the scene
// and prefab file formats.
template <>
struct Reflection::Members<BK::Component::LightComponent> {
    static void Register() {
        using BK::Component::LightComponent;
        BK_MEMBER(LightComponent, color, "color", BK::Color);
        BK_MEMBER(LightComponent, lightType, "lightType", int);
        BK_MEMBER(LightComponent, intensity, "intensity", float);
        BK_MEMBER(LightComponent, spotCutOff, "spotCutOff", float);
        BK_MEMBER(LightComponent, spotOuterCutOff, "spotOuterCutOff", float);
    }
};
