// The active camera's matrices and its eye (its world position), for unprojecting the cursor.
// Depends on core/Event.h and core/MathTypes.h (glm).
#pragma once

#include "core/Event.h"
#include "core/MathTypes.h"

struct CameraDataEvent : Event {
    BK_EVENT_NAME(CameraDataEvent)
    BK::Math::Mat4 view{0.0f};
    BK::Math::Mat4 projection{0.0f};
    BK::Math::Vec3 position{0.0f};
};
