// Vector nodes (palette "Vector"): set and compose vectors, component-wise arithmetic and
// comparison, the geometric operations, matrices built from vectors, the quaternion conjugate,
// angle units and three kinds that read or turn an entity's rotation. One row per kind; the
// bodies are the templates of BasicNodeTemplates.h or the one-line functions below. Degenerate
// geometry (zero vectors, parallel directions) is not guarded: it gives NaN as glm does.
// Depends on visual_scripting/BlackboardManager.h, core/MathHelpers.h, engine/EngineCalls.h
// and components/TransformComponent.h.
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "components/TransformComponent.h"
#include "core/MathHelpers.h"
#include "engine/EngineCalls.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/BasicNodeTemplates.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting::Nodes {

namespace {

using namespace Bodies;
using Component::TransformComponent;
using Math::Mat4;
using Math::Quat;
using Math::Vec2;
using Math::Vec3;
using Math::Vec4;

constexpr float DegreesToRadians = 0.017453292f;

void SetVec2ByFloat(Vec2* a, float* x, float* y) {
    if (Present(a, x, y))
        *a = Vec2(*x, *y);
}
void SetVec3ByFloat(Vec3* a, float* x, float* y, float* z) {
    if (Present(a, x, y, z))
        *a = Vec3(*x, *y, *z);
}
void SetVec4ByFloat(Vec4* a, float* x, float* y, float* z, float* w) {
    if (Present(a, x, y, z, w))
        *a = Vec4(*x, *y, *z, *w);
}
// The designated vector times b; the vector itself is left as it is.
template <class V>
V MultiplyRef(V** a, float* b) {
    return a && *a && b ? **a * *b : Zero<V>();
}

Vec3 Cross(Vec3* a, Vec3* b) {
    return Present(a, b) ? glm::cross(*a, *b) : Vec3(0.0f);
}
float Dot(Vec3* a, Vec3* b) {
    return Present(a, b) ? glm::dot(*a, *b) : 0.0f;
}
float Distance(Vec3* a, Vec3* b) {
    return Present(a, b) ? glm::length(*b - *a) : 0.0f;
}
float Length(Vec3* a) {
    return a ? glm::length(*a) : 0.0f;
}
float LengthRef(Vec3** a) {
    return a && *a ? glm::length(**a) : 0.0f;
}
Vec3 Normalize(Vec3* a) {
    return glm::normalize(a ? *a : Vec3(0.0f));
}
Vec3 Reflect(Vec3* a, Vec3* b) {
    return Present(a, b) ? glm::reflect(*a, *b) : Vec3(0.0f);
}
// The projection of b onto a's direction.
Vec3 Projection(Vec3* a, Vec3* b) {
    if (!Present(a, b))
        Abort();
    return glm::dot(*a, *b) / glm::dot(*a, *a) * *a;
}
template <class V>
V Lerp(V* a, V* b, float* c) {
    return Present(a, b, c) ? (1.0f - *c) * *a + *c * *b : Zero<V>();
}
// Spherical interpolation of directions, unguarded: equal or opposite directions give NaN.
Vec3 Slerp(Vec3* a, Vec3* b, float* c) {
    if (!Present(a, b, c))
        return Vec3(0.0f);
    const float angle = std::acos(glm::dot(*a, *b));
    const float sine = std::sin(angle);
    return *a * (std::sin((1.0f - *c) * angle) / sine) + *b * (std::sin(*c * angle) / sine);
}
Vec3 ClampByMagnitude(Vec3* a, float* b) {
    return Present(a, b) ? Math::ClampMagnitude(*a, *b) : Vec3(0.0f);
}
Vec3 DegToRad(Vec3* a) {
    return a ? Engine::Calls::DegToRad(*a) : Vec3(0.0f);
}
Vec3 RadToDeg(Vec3* a) {
    return a ? Engine::Calls::RadToDeg(*a) : Vec3(0.0f);
}
Mat4 LookAt(Vec3* eye, Vec3* centre, Vec3* up) {
    if (!Present(eye, centre, up))
        return glm::lookAtRH(Vec3(0.0f), Vec3(0.0f), Vec3(0.0f));
    return glm::lookAtRH(*eye, *centre, *up);
}
// Angle in radians about the axis (normalised inside).
Mat4 Rotate(float* angle, Vec3* axis) {
    return Present(angle, axis) ? glm::rotate(Mat4(1.0f), *angle, *axis) : glm::rotate(Mat4(1.0f), 0.0f, Vec3(0.0f));
}
Mat4 Scale(Vec3* a) {
    return glm::scale(Mat4(1.0f), a ? *a : Vec3(0.0f));
}
Mat4 Translate(Vec3* a) {
    return a ? glm::translate(Mat4(1.0f), *a) : Mat4(1.0f);
}
Quat Conjugate(Quat* a) {
    return glm::conjugate(a ? *a : Quat(0.0f, 0.0f, 0.0f, 0.0f));
}
// Turns the rotation about the world axis b by c degrees (q multiplies on the left).
void RotateVector(TransformComponent** transform, Vec3* axis, float* degrees) {
    if (!transform || !*transform || !Present(axis, degrees))
        return;
    Quat& rotation = (*transform)->rotation;
    rotation = glm::angleAxis(*degrees * DegreesToRadians, glm::normalize(*axis)) * rotation;
}
// Euler angles in degrees: pitch x, yaw y, roll z.
void SetRotation(TransformComponent** transform, float* x, float* y, float* z) {
    if (transform && *transform && Present(x, y, z))
        (*transform)->rotation = Quat(Vec3(*x, *y, *z) * DegreesToRadians);
}

}  // namespace

Vec3 TransformDirection(TransformComponent** transform, Vec3* direction) {
    if (!transform || !*transform || !direction)
        return Vec3(0.0f);
    return glm::mat3_cast((*transform)->rotation) * *direction;
}

void RegisterVectorNodes(Manager::BlackboardManager& manager) {
    auto row = [&](const std::string& name, auto body, int32_t subcategory) {
        manager.RegisterFunctionNode(name, body, CategoryVector, subcategory);
    };
    row("Set Vec2", &Set<Vec2>, SubSet);
    row("Set Vec3", &Set<Vec3>, SubSet);
    row("Set Vec4", &Set<Vec4>, SubSet);
    row("Set Vec2 By Float", &SetVec2ByFloat, SubSet);
    row("Set Vec3 By Float", &SetVec3ByFloat, SubSet);
    row("Set Vec4 By Float", &SetVec4ByFloat, SubSet);
    row("SetByRef Vec2", &SetByRef<Vec2>, SubSet);
    row("SetByRef Vec3", &SetByRef<Vec3>, SubSet);
    row("SetByRef Vec4", &SetByRef<Vec4>, SubSet);

    row("Addition Vector3", &Add<Vec3>, SubAdd);
    row("Addition Vector4", &Add<Vec4>, SubAdd);
    row("+= Vector3", &AddAssign<Vec3>, SubAdd);
    row("+= Vector4", &AddAssign<Vec4>, SubAdd);

    row("Subtract Vector3", &Subtract<Vec3>, SubSub);
    row("Subtract Vector4", &Subtract<Vec4>, SubSub);

    row("Multiply Vector3", &Multiply<Vec3>, SubMul);
    row("Multiply Vector4", &Multiply<Vec4>, SubMul);
    row("Multiply Vec2xScalar", &Multiply<Vec2, float>, SubMul);
    row("Multiply Vec3xScalar", &Multiply<Vec3, float>, SubMul);
    row("MultiplyRef Vec2xScalar", &MultiplyRef<Vec2>, SubMul);
    row("MultiplyRef Vec3xScalar", &MultiplyRef<Vec3>, SubMul);

    row("Divide Vector3", &Divide<Vec3>, SubDiv);
    row("Divide Vector4", &Divide<Vec4>, SubDiv);
    row("Divide Vector3 by float", &Divide<Vec3, float>, SubDiv);
    row("Divide Vector4 by float", &Divide<Vec4, float>, SubDiv);

    row("== Vec2", &Equal<Vec2>, SubComp);
    row("== Vec3", &Equal<Vec3>, SubComp);
    row("== Vec4", &Equal<Vec4>, SubComp);
    row("!= Vec2", &NotEqual<Vec2>, SubComp);
    row("!= Vec3", &NotEqual<Vec3>, SubComp);
    row("!= Vec4", &NotEqual<Vec4>, SubComp);

    row("Cross Product", &Cross, SubOthers);
    row("Distance", &Distance, SubOthers);
    row("Dot Product", &Dot, SubOthers);
    row("Lerp Vector2", &Lerp<Vec2>, SubOthers);
    row("Lerp Vector3", &Lerp<Vec3>, SubOthers);
    row("SLerp Vector3", &Slerp, SubOthers);
    row("Vector3 Length", &Length, SubOthers);
    row("Vector3 Projection", &Projection, SubOthers);
    row("Vector3 1Length", &LengthRef, SubOthers);
    row("Vector3 Normalize", &Normalize, SubOthers);
    row("Vector3 Reflect", &Reflect, SubOthers);
    row("Look At", &LookAt, SubOthers);
    row("Vector3 Rotate", &Rotate, SubOthers);
    row("Vector3 Scale", &Scale, SubOthers);
    row("Vector3 Translate", &Translate, SubOthers);
    row("Conjugate", &Conjugate, SubOthers);
    row("Negate Vec2", &Negate<Vec2>, SubOthers);
    row("Negate Vec3", &Negate<Vec3>, SubOthers);
    row("Negate Vec4", &Negate<Vec4>, SubOthers);
    row("Transform Direction", &TransformDirection, SubOthers);
    row("Rotate Vector", &RotateVector, SubOthers);
    row("Set Rotation", &SetRotation, SubOthers);
    row("DEG to RAD", &DegToRad, SubOthers);
    row("RAD to DEG", &RadToDeg, SubOthers);
    row("ClampByMagnitude", &ClampByMagnitude, SubOthers);
}

}  // namespace BK::VisualScripting::Nodes
