// Our transform gizmo over Dear ImGui's draw lists and mouse state: arrows and planes for
// translating, three rings for rotating, axis handles and a centre for scaling, in local or world
// axes. A handle is grabbed with the left button and dragged in world space along the ray under
// the cursor (an axis line, a plane, a ring's plane), so a handle stays under the cursor.
// One gizmo per editor frame: BeginFrame, SetRect, then at most one Manipulate.
// Depends on Dear ImGui and core/MathTypes.h (glm).
#pragma once

#include "core/MathTypes.h"

namespace BK::Editor::Gizmo {

enum Operation { Translate = 0, Rotate = 1, Scale = 2 };
enum Mode { Local = 0, World = 1 };

// The handle under the cursor or in use; None when neither.
enum class Handle { None, AxisX, AxisY, AxisZ, PlaneYZ, PlaneZX, PlaneXY, Centre };

void BeginFrame();
// The screen rectangle of the view the camera matrices project into, called inside the view's
// window: the gizmo draws into that window, clipped to the rectangle, and takes the cursor only
// while that window is hovered. Without a call in a frame the gizmo is neither drawn nor held.
void SetRect(float x, float y, float width, float height);
// Draws the handles for matrix (a world matrix) and applies a drag to it; true when it changed.
bool Manipulate(const Math::Mat4& view, const Math::Mat4& projection, int operation, int mode, Math::Mat4& matrix);
// A handle is being dragged.
bool IsUsing();
// A handle is under the cursor or being dragged (clicks then belong to the gizmo).
bool IsOver();
Handle HoveredHandle();

// Handle sizes: the arrows' length as a share of the view's height, the grab distance in pixels.
inline constexpr float SizeShare = 0.12f;
inline constexpr float GrabPixels = 7.0f;

}  // namespace BK::Editor::Gizmo
