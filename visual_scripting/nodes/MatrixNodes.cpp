// Matrix nodes (palette "Matrix"): set, element-wise addition and subtraction, products and
// quotients in glm's column convention, comparison, determinant, transpose, negation, and the
// inverse of a quaternion. One row per kind; the bodies are the templates of
// BasicNodeTemplates.h or the one-line functions below. A singular divisor is not guarded: it
// gives infinite or NaN elements as glm does.
// Depends on visual_scripting/BlackboardManager.h and engine/EngineCalls.h.
#include "engine/EngineCalls.h"
#include "visual_scripting/BlackboardManager.h"
#include "visual_scripting/nodes/BasicNodeTemplates.h"
#include "visual_scripting/nodes/NodeFamilies.h"

namespace BK::VisualScripting::Nodes {

namespace {

using namespace Bodies;
using Math::Mat2;
using Math::Mat3;
using Math::Mat4;
using Math::Quat;

// Shared with the scripting API's BKMath.Mat4Multiply.
Mat4 MultiplyMat4(Mat4* a, Mat4* b) {
    return Present(a, b) ? Engine::Calls::Mat4Multiply(*a, *b) : Mat4(0.0f);
}
// The quaternion's inverse, despite the kind's name; the zero quaternion gives NaN.
Quat Inverse(Quat* a) {
    return glm::inverse(a ? *a : Quat(0.0f, 0.0f, 0.0f, 0.0f));
}
template <class M>
float Determinant(M* a) {
    return a ? glm::determinant(*a) : 0.0f;
}
template <class M>
M Transpose(M* a) {
    return a ? glm::transpose(*a) : M(0.0f);
}

}  // namespace

void RegisterMatrixNodes(Manager::BlackboardManager& manager) {
    auto row = [&](const std::string& name, auto body, int32_t subcategory) {
        manager.RegisterFunctionNode(name, body, CategoryMatrix, subcategory);
    };
    row("Set Mat2", &Set<Mat2>, SubSet);
    row("Set Mat3", &Set<Mat3>, SubSet);
    row("Set Mat4", &Set<Mat4>, SubSet);
    row("SetByRef Mat2", &SetByRef<Mat2>, SubSet);
    row("SetByRef Mat3", &SetByRef<Mat3>, SubSet);
    row("SetByRef Mat4", &SetByRef<Mat4>, SubSet);

    row("Addition Matrix2x2", &Add<Mat2>, SubAdd);
    row("Addition Matrix3x3", &Add<Mat3>, SubAdd);
    row("Addition Matrix4x4", &Add<Mat4>, SubAdd);
    row("+= Matrix2x2", &AddAssign<Mat2>, SubAdd);
    row("+= Matrix3x3", &AddAssign<Mat3>, SubAdd);
    row("+= Matrix4x4", &AddAssign<Mat4>, SubAdd);

    row("Subtract Matrix2x2", &Subtract<Mat2>, SubSub);
    row("Subtract Matrix3x3", &Subtract<Mat3>, SubSub);
    row("Subtract Matrix4x4", &Subtract<Mat4>, SubSub);

    row("Multiply Matrix2x2", &Multiply<Mat2>, SubMul);
    row("Multiply Matrix3x3", &Multiply<Mat3>, SubMul);
    row("Multiply Matrix4x4", &MultiplyMat4, SubMul);

    row("Divide Matrix2x2", &Divide<Mat2>, SubDiv);
    row("Divide Matrix3x3", &Divide<Mat3>, SubDiv);
    row("Divide Matrix4x4", &Divide<Mat4>, SubDiv);

    row("== Mat2", &Equal<Mat2>, SubComp);
    row("== Mat3", &Equal<Mat3>, SubComp);
    row("== Mat4", &Equal<Mat4>, SubComp);
    row("!= Mat2", &NotEqual<Mat2>, SubComp);
    row("!= Mat3", &NotEqual<Mat3>, SubComp);
    row("!= Mat4", &NotEqual<Mat4>, SubComp);

    row("Inverse Matrix", &Inverse, SubOthers);
    row("Determinant Matrix2x2", &Determinant<Mat2>, SubOthers);
    row("Determinant Matrix3x3", &Determinant<Mat3>, SubOthers);
    row("Determinant Matrix4x4", &Determinant<Mat4>, SubOthers);
    row("Transpose Matrix2x2", &Transpose<Mat2>, SubOthers);
    row("Transpose Matrix3x3", &Transpose<Mat3>, SubOthers);
    row("Transpose Matrix4x4", &Transpose<Mat4>, SubOthers);
    row("Negate Mat2", &Negate<Mat2>, SubOthers);
    row("Negate Mat3", &Negate<Mat3>, SubOthers);
    row("Negate Mat4", &Negate<Mat4>, SubOthers);
}

}  // namespace BK::VisualScripting::Nodes
