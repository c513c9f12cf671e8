// Component 5: a directional, point or spot light. Depends on core/MathTypes.h.
#pragma once

#include "core/MathTypes.h"
#include "core/TypeName.h"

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
