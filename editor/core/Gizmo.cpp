// The transform gizmo: projection, hover tests, the three drags and the drawing.
#include "editor/core/Gizmo.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

namespace BK::Editor::Gizmo {

namespace {

struct State {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    ImDrawList* drawList = nullptr;  // the view's window, this frame; null while no view was given
    bool viewHovered = false;        // the cursor is over the view's window, nothing in front of it
    bool manipulated = false;        // Manipulate ran this frame
    bool overLastFrame = false;
    Handle hovered = Handle::None;
    Handle active = Handle::None;
    int activeOperation = Translate;
    Math::Mat4 start{1.0f};       // the matrix when the drag began
    Math::Vec3 startPoint{0.0f};  // where the ray met the handle's line or plane
    float startAlong = 0.0f;      // the same along an axis
    Math::Vec3 axes[3];           // the drag's axes (unit length, world space)
    float length = 1.0f;          // the arrows' world length at the gizmo
    ImVec2 startMouse{0.0f, 0.0f};
};

State& Current() {
    static State state;
    return state;
}

struct Ray {
    Math::Vec3 origin, direction;
};

Ray RayUnderCursor(const Math::Mat4& viewProjection) {
    const State& s = Current();
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const float nx = (mouse.x - s.x) / s.width * 2.0f - 1.0f;
    const float ny = 1.0f - (mouse.y - s.y) / s.height * 2.0f;
    const Math::Mat4 inverse = glm::inverse(viewProjection);
    Math::Vec4 nearPoint = inverse * Math::Vec4(nx, ny, -1.0f, 1.0f);
    Math::Vec4 farPoint = inverse * Math::Vec4(nx, ny, 1.0f, 1.0f);
    nearPoint /= nearPoint.w;
    farPoint /= farPoint.w;
    return {Math::Vec3(nearPoint), glm::normalize(Math::Vec3(farPoint - nearPoint))};
}

// The screen position of a world point; false behind the camera.
bool ToScreen(const Math::Mat4& viewProjection, const Math::Vec3& point, ImVec2& screen) {
    const Math::Vec4 clip = viewProjection * Math::Vec4(point, 1.0f);
    if (clip.w <= 1e-6f)
        return false;
    const State& s = Current();
    screen = ImVec2(s.x + (clip.x / clip.w * 0.5f + 0.5f) * s.width, s.y + (0.5f - clip.y / clip.w * 0.5f) * s.height);
    return true;
}

float DistanceToSegment(ImVec2 p, ImVec2 a, ImVec2 b) {
    const float dx = b.x - a.x, dy = b.y - a.y;
    const float lengthSquared = dx * dx + dy * dy;
    float t = lengthSquared > 0.0f ? ((p.x - a.x) * dx + (p.y - a.y) * dy) / lengthSquared : 0.0f;
    t = std::clamp(t, 0.0f, 1.0f);
    const float cx = a.x + t * dx - p.x, cy = a.y + t * dy - p.y;
    return std::sqrt(cx * cx + cy * cy);
}

// Where along the axis line (origin, unit direction) the ray passes closest.
float AlongAxis(const Ray& ray, const Math::Vec3& origin, const Math::Vec3& direction) {
    const Math::Vec3 w = origin - ray.origin;
    const float b = glm::dot(direction, ray.direction);
    const float d = glm::dot(direction, w);
    const float e = glm::dot(ray.direction, w);
    const float denominator = 1.0f - b * b;
    if (std::fabs(denominator) < 1e-6f)
        return 0.0f;
    return (b * e - d) / denominator;
}

bool HitPlane(const Ray& ray, const Math::Vec3& origin, const Math::Vec3& normal, Math::Vec3& hit) {
    const float facing = glm::dot(normal, ray.direction);
    if (std::fabs(facing) < 1e-6f)
        return false;
    const float t = glm::dot(origin - ray.origin, normal) / facing;
    hit = ray.origin + ray.direction * t;
    return true;
}

int AxisOf(Handle handle) {
    switch (handle) {
        case Handle::AxisX:
        case Handle::PlaneYZ:
            return 0;
        case Handle::AxisY:
        case Handle::PlaneZX:
            return 1;
        case Handle::AxisZ:
        case Handle::PlaneXY:
            return 2;
        default:
            return -1;
    }
}

bool IsPlane(Handle handle) {
    return handle == Handle::PlaneYZ || handle == Handle::PlaneZX || handle == Handle::PlaneXY;
}

// The ring of an axis as screen points.
void RingPoints(const Math::Mat4& viewProjection, const Math::Vec3& origin, const Math::Vec3 axes[3], int axis,
                float radius, ImVec2 points[48], bool visible[48]) {
    const Math::Vec3& u = axes[(axis + 1) % 3];
    const Math::Vec3& v = axes[(axis + 2) % 3];
    for (int i = 0; i < 48; ++i) {
        const float angle = static_cast<float>(i) / 48.0f * 6.2831853f;
        visible[i] = ToScreen(viewProjection, origin + (u * std::cos(angle) + v * std::sin(angle)) * radius, points[i]);
    }
}

Handle FindHovered(const Math::Mat4& viewProjection, int operation, const Math::Vec3& origin, const Math::Vec3 axes[3],
                   float length) {
    ImVec2 centre;
    if (!ToScreen(viewProjection, origin, centre))
        return Handle::None;
    const ImVec2 mouse = ImGui::GetIO().MousePos;
    const Handle axisHandles[3] = {Handle::AxisX, Handle::AxisY, Handle::AxisZ};
    if (operation == Rotate) {
        float best = GrabPixels;
        Handle found = Handle::None;
        for (int axis = 0; axis < 3; ++axis) {
            ImVec2 points[48];
            bool visible[48];
            RingPoints(viewProjection, origin, axes, axis, length, points, visible);
            for (int i = 0; i < 48; ++i) {
                const int next = (i + 1) % 48;
                if (!visible[i] || !visible[next])
                    continue;
                const float distance = DistanceToSegment(mouse, points[i], points[next]);
                if (distance < best) {
                    best = distance;
                    found = axisHandles[axis];
                }
            }
        }
        return found;
    }
    const float dx = mouse.x - centre.x, dy = mouse.y - centre.y;
    if (operation == Scale && dx * dx + dy * dy < GrabPixels * GrabPixels * 2.0f)
        return Handle::Centre;
    for (int axis = 0; axis < 3; ++axis) {
        ImVec2 end;
        if (ToScreen(viewProjection, origin + axes[axis] * length, end) &&
            DistanceToSegment(mouse, centre, end) < GrabPixels)
            return axisHandles[axis];
    }
    if (operation == Translate) {
        // The small square between two axes, from 0.25 to 0.45 of the arrows' length.
        const Handle planes[3] = {Handle::PlaneYZ, Handle::PlaneZX, Handle::PlaneXY};
        const Ray ray = RayUnderCursor(viewProjection);
        for (int axis = 0; axis < 3; ++axis) {
            Math::Vec3 hit;
            if (!HitPlane(ray, origin, axes[axis], hit))
                continue;
            const float a = glm::dot(hit - origin, axes[(axis + 1) % 3]) / length;
            const float b = glm::dot(hit - origin, axes[(axis + 2) % 3]) / length;
            if (a > 0.25f && a < 0.45f && b > 0.25f && b < 0.45f)
                return planes[axis];
        }
    }
    return Handle::None;
}

ImU32 AxisColour(int axis, bool highlighted) {
    if (highlighted)
        return IM_COL32(255, 210, 40, 255);
    const ImU32 colours[3] = {IM_COL32(220, 50, 50, 255), IM_COL32(60, 200, 60, 255), IM_COL32(60, 90, 230, 255)};
    return colours[axis];
}

void DrawHandles(ImDrawList* drawList, const Math::Mat4& viewProjection, int operation, const Math::Vec3& origin,
                 const Math::Vec3 axes[3], float length, Handle highlighted) {
    ImVec2 centre;
    if (!ToScreen(viewProjection, origin, centre))
        return;
    const Handle axisHandles[3] = {Handle::AxisX, Handle::AxisY, Handle::AxisZ};
    for (int axis = 0; axis < 3; ++axis) {
        const bool lit = highlighted == axisHandles[axis];
        if (operation == Rotate) {
            ImVec2 points[48];
            bool visible[48];
            RingPoints(viewProjection, origin, axes, axis, length, points, visible);
            for (int i = 0; i < 48; ++i) {
                const int next = (i + 1) % 48;
                if (visible[i] && visible[next])
                    drawList->AddLine(points[i], points[next], AxisColour(axis, lit), 2.0f);
            }
            continue;
        }
        ImVec2 end;
        if (!ToScreen(viewProjection, origin + axes[axis] * length, end))
            continue;
        drawList->AddLine(centre, end, AxisColour(axis, lit), 3.0f);
        if (operation == Translate)
            drawList->AddCircleFilled(end, 5.0f, AxisColour(axis, lit));
        else
            drawList->AddRectFilled(ImVec2(end.x - 4, end.y - 4), ImVec2(end.x + 4, end.y + 4), AxisColour(axis, lit));
    }
    if (operation == Translate) {
        const Handle planes[3] = {Handle::PlaneYZ, Handle::PlaneZX, Handle::PlaneXY};
        for (int axis = 0; axis < 3; ++axis) {
            const Math::Vec3& u = axes[(axis + 1) % 3];
            const Math::Vec3& v = axes[(axis + 2) % 3];
            ImVec2 corners[4];
            bool shown = true;
            const float a = 0.25f * length, b = 0.45f * length;
            shown &= ToScreen(viewProjection, origin + u * a + v * a, corners[0]);
            shown &= ToScreen(viewProjection, origin + u * b + v * a, corners[1]);
            shown &= ToScreen(viewProjection, origin + u * b + v * b, corners[2]);
            shown &= ToScreen(viewProjection, origin + u * a + v * b, corners[3]);
            if (shown) {
                const ImU32 colour = (AxisColour(axis, highlighted == planes[axis]) & 0x00FFFFFFu) | 0x90000000u;
                drawList->AddQuadFilled(corners[0], corners[1], corners[2], corners[3], colour);
            }
        }
    }
    if (operation == Scale)
        drawList->AddCircleFilled(
            centre, 6.0f, highlighted == Handle::Centre ? IM_COL32(255, 210, 40, 255) : IM_COL32(230, 230, 230, 255));
}

// Into the view's own window, clipped to the view: windows in front of it (popups, menus, other
// windows) cover the handles. The window has ended by now, so the clip rectangle and the font
// texture (whose white pixel the lines use) are set here.
void Draw(const Math::Mat4& viewProjection, int operation, const Math::Vec3& origin, const Math::Vec3 axes[3],
          float length, Handle highlighted) {
    const State& s = Current();
    ImDrawList* drawList = s.drawList;
    drawList->PushClipRect(ImVec2(s.x, s.y), ImVec2(s.x + s.width, s.y + s.height), false);
    drawList->PushTextureID(ImGui::GetIO().Fonts->TexID);
    DrawHandles(drawList, viewProjection, operation, origin, axes, length, highlighted);
    drawList->PopTextureID();
    drawList->PopClipRect();
}

// The handles' axes: the world's, or the entity's own in local mode. Scaling always follows the
// entity's own axes.
void GizmoAxes(const Math::Mat4& matrix, int operation, int mode, Math::Vec3 axes[3]) {
    axes[0] = {1, 0, 0};
    axes[1] = {0, 1, 0};
    axes[2] = {0, 0, 1};
    if (mode != Local && operation != Scale)
        return;
    for (int axis = 0; axis < 3; ++axis) {
        const Math::Vec3 column(matrix[axis]);
        if (glm::length(column) > 1e-6f)
            axes[axis] = glm::normalize(column);
    }
}

// Takes hold of the handle under the cursor: the drag measures from here.
void BeginDrag(State& s, const Math::Mat4& viewProjection, int operation, const Math::Mat4& matrix,
               const Math::Vec3 axes[3], float length) {
    const Math::Vec3 origin(matrix[3]);
    s.active = s.hovered;
    s.activeOperation = operation;
    s.start = matrix;
    s.length = length;
    s.startMouse = ImGui::GetIO().MousePos;
    std::copy(axes, axes + 3, s.axes);
    const Ray ray = RayUnderCursor(viewProjection);
    const int axis = AxisOf(s.active);
    if (operation == Rotate || IsPlane(s.active)) {
        HitPlane(ray, origin, axes[axis], s.startPoint);
    } else if (axis >= 0) {
        s.startAlong = AlongAxis(ray, origin, axes[axis]);
    }
}

Math::Mat4 Translated(const State& s, const Ray& ray, int axis) {
    const Math::Vec3 startOrigin(s.start[3]);
    Math::Vec3 offset(0.0f);
    Math::Vec3 hit;
    if (IsPlane(s.active)) {
        if (HitPlane(ray, startOrigin, s.axes[axis], hit))
            offset = hit - s.startPoint;
    } else {
        offset = s.axes[axis] * (AlongAxis(ray, startOrigin, s.axes[axis]) - s.startAlong);
    }
    Math::Mat4 result = s.start;
    result[3] = s.start[3] + Math::Vec4(offset, 0.0f);
    return result;
}

// About the axis through the start position, by the angle the cursor swept round it.
Math::Mat4 Rotated(const State& s, const Ray& ray, int axis) {
    const Math::Vec3 startOrigin(s.start[3]);
    Math::Vec3 hit;
    if (!HitPlane(ray, startOrigin, s.axes[axis], hit))
        return s.start;
    const Math::Vec3 from = s.startPoint - startOrigin, to = hit - startOrigin;
    if (!(glm::length(from) > 1e-6f && glm::length(to) > 1e-6f))
        return s.start;
    const Math::Vec3 a = glm::normalize(from), b = glm::normalize(to);
    const float angle = std::atan2(glm::dot(glm::cross(a, b), s.axes[axis]), glm::dot(a, b));
    return glm::translate(Math::Mat4(1.0f), startOrigin) * glm::rotate(Math::Mat4(1.0f), angle, s.axes[axis]) *
           glm::translate(Math::Mat4(1.0f), -startOrigin) * s.start;
}

// The centre scales all axes by the cursor's horizontal travel; an axis by the ratio along it.
Math::Mat4 Scaled(const State& s, const Ray& ray, int axis) {
    const Math::Vec3 startOrigin(s.start[3]);
    Math::Vec3 factors(1.0f);
    if (s.active == Handle::Centre) {
        factors = Math::Vec3(std::max(0.001f, 1.0f + (ImGui::GetIO().MousePos.x - s.startMouse.x) / 100.0f));
    } else if (std::fabs(s.startAlong) > 1e-6f) {
        factors[axis] = AlongAxis(ray, startOrigin, s.axes[axis]) / s.startAlong;
    }
    return s.start * glm::scale(Math::Mat4(1.0f), factors);
}

// The matrix the held handle makes of the start matrix, the cursor being where it is now.
Math::Mat4 Dragged(const State& s, const Math::Mat4& viewProjection, int operation) {
    const Ray ray = RayUnderCursor(viewProjection);
    const int axis = AxisOf(s.active);
    if (operation == Translate)
        return Translated(s, ray, axis);
    if (operation == Rotate)
        return Rotated(s, ray, axis);
    return Scaled(s, ray, axis);
}

}  // namespace

void BeginFrame() {
    State& s = Current();
    s.overLastFrame = s.hovered != Handle::None || s.active != Handle::None;
    if (!s.manipulated) {
        // No gizmo was drawn last frame: nothing can be under the cursor or held.
        s.hovered = Handle::None;
        s.active = Handle::None;
        s.overLastFrame = false;
    }
    s.manipulated = false;
    s.drawList = nullptr;
    s.viewHovered = false;
}

void SetRect(float x, float y, float width, float height) {
    State& s = Current();
    s.x = x;
    s.y = y;
    s.width = width;
    s.height = height;
    s.drawList = ImGui::GetWindowDrawList();
    s.viewHovered = ImGui::IsWindowHovered();
}

bool IsUsing() {
    return Current().active != Handle::None;
}

bool IsOver() {
    const State& s = Current();
    return s.hovered != Handle::None || s.active != Handle::None;
}

Handle HoveredHandle() {
    return Current().hovered;
}

bool Manipulate(const Math::Mat4& view, const Math::Mat4& projection, int operation, int mode, Math::Mat4& matrix) {
    State& s = Current();
    s.manipulated = true;
    // Without a view this frame (closed, or behind another tab) there is nothing to show or hold.
    if (!s.drawList || s.width < 1.0f || s.height < 1.0f) {
        s.hovered = Handle::None;
        s.active = Handle::None;
        return false;
    }
    const Math::Mat4 viewProjection = projection * view;
    const Math::Vec3 origin(matrix[3]);
    const Math::Vec4 clip = viewProjection * Math::Vec4(origin, 1.0f);
    if (clip.w <= 1e-6f) {
        s.hovered = Handle::None;
        return false;
    }
    // The arrows keep their size on screen: a share of the view's height at the gizmo's depth.
    const float length = SizeShare * 2.0f * clip.w / std::fabs(projection[1][1]);
    Math::Vec3 axes[3];
    GizmoAxes(matrix, operation, mode, axes);

    const ImGuiIO& io = ImGui::GetIO();
    bool changed = false;
    if (s.active == Handle::None) {
        // A handle under a window in front of the view (or under an open popup) is not hovered.
        s.hovered = s.viewHovered ? FindHovered(viewProjection, operation, origin, axes, length) : Handle::None;
        if (s.hovered != Handle::None && io.MouseClicked[0])
            BeginDrag(s, viewProjection, operation, matrix, axes, length);
    } else if (!io.MouseDown[0] || s.activeOperation != operation) {
        s.active = Handle::None;
    } else {
        const Math::Mat4 result = Dragged(s, viewProjection, operation);
        changed = result != matrix;
        matrix = result;
    }
    Draw(viewProjection, operation, Math::Vec3(matrix[3]), axes, length,
         s.active != Handle::None ? s.active : s.hovered);
    return changed;
}

}  // namespace BK::Editor::Gizmo
