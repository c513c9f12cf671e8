// Bodies shared by board function nodes and C# internal calls: one function serves both, so a
// node and a script asking the same question get the same answer. Depends on core/MathTypes.h.
#pragma once

#include "core/MathTypes.h"

namespace BK::Engine::Calls {

// The window's client size in pixels; 0 without an engine.
float GetWindowWidth();
float GetWindowHeight();
// The input manager's cursor (x, y, 0) and its screen-to-world point; zero without an engine.
Math::Vec3 GetMouseOnScreen();
Math::Vec3 GetMouseInWorld();
// Each component converted.
Math::Vec3 DegToRad(Math::Vec3 degrees);
Math::Vec3 RadToDeg(Math::Vec3 radians);
// first * second, column-major.
Math::Mat4 Mat4Multiply(Math::Mat4 first, Math::Mat4 second);

}  // namespace BK::Engine::Calls
