// Matrix nodes through board runs: element-wise sums, products in glm's column convention,
// quotients with singular divisors, comparisons with NaN, determinants, transposes, signed-zero
// negation, the quaternion inverse, references, and the "Matrix" palette.
#include <limits>

#include "BasicNodeFixture.h"
#include "visual_scripting/FunctionNodes.h"

namespace {

using BK::Math::Mat2;
using BK::Math::Mat3;
using BK::Math::Mat4;
using BK::Math::Quat;
using BK::Math::Vec2;
using BK::Math::Vec3;
using BK::Math::Vec4;
using NodeTest::BasicNodeFixture;
using NodeTest::SameFloat;

using MatrixNodes = BasicNodeFixture;

// Quiet, so that it passes through arithmetic without trapping; it compares unequal to everything,
// itself included.
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Columns (1, 2), (3, 4).
const Mat2 OneToFour(Vec2(1, 2), Vec2(3, 4));

// Walks glm's column-major layout: M::length() counts the columns and col_type::length() the rows,
// so one template serves Mat2, Mat3 and Mat4. The test is a plain function pointer, which means
// only lambdas without captures can be passed.
template <class M>
bool AllElements(const M& m, bool (*test)(float)) {
    for (int c = 0; c < M::length(); ++c) {
        for (int r = 0; r < M::col_type::length(); ++r) {
            if (!test(m[c][r]))
                return false;
        }
    }
    return true;
}
// Compares with an absolute tolerance per element, for results that carry rounding error.
template <class M>
bool Near(const M& a, const M& b, float tolerance = 1e-5f) {
    for (int c = 0; c < M::length(); ++c) {
        for (int r = 0; r < M::col_type::length(); ++r) {
            // Written as a negated <= so that a NaN difference fails: NaN <= tolerance is false,
            // whereas a plain > test would let NaN through as near.
            if (!(std::fabs(a[c][r] - b[c][r]) <= tolerance))
                return false;
        }
    }
    return true;
}

// The right operand acts on the vector first. With the translation on the left, (1, 1, 1) is
// scaled to (2, 2, 2) and then moved to (3, 4, 5); with the operands swapped it is moved to (2, 3,
// 4) and then scaled to (4, 6, 8). Swapped inputs in a node would therefore show up here.
TEST_F(MatrixNodes, ProductsFollowTheColumnConvention) {
    const Mat4 translate = glm::translate(Mat4(1.0f), Vec3(1, 2, 3));
    const Mat4 scale = glm::scale(Mat4(1.0f), Vec3(2.0f));
    EXPECT_EQ(Compute<Mat4>("Multiply Matrix4x4", translate, scale) * Vec4(1, 1, 1, 1), Vec4(3, 4, 5, 1));
    EXPECT_EQ(Compute<Mat4>("Multiply Matrix4x4", scale, translate) * Vec4(1, 1, 1, 1), Vec4(4, 6, 8, 1));
    // Each result column combines the left matrix's columns: 5 * (1, 2) + 6 * (3, 4) = (23, 34)
    // and 7 * (1, 2) + 8 * (3, 4) = (31, 46).
    EXPECT_EQ(Compute<Mat2>("Multiply Matrix2x2", OneToFour, Mat2(Vec2(5, 6), Vec2(7, 8))),
              Mat2(Vec2(23, 34), Vec2(31, 46)));
    // The transpose of a rotation is its inverse, so the product is the identity up to rounding,
    // hence Near instead of ==.
    const Mat3 turn = glm::mat3_cast(glm::angleAxis(0.5f, Vec3(0, 0, 1)));
    EXPECT_TRUE(Near(Compute<Mat3>("Multiply Matrix3x3", turn, glm::transpose(turn)), Mat3(1.0f)));
}

TEST_F(MatrixNodes, ElementWiseSumsAndDifferences) {
    // The four elements of b differ, so an element taken from the wrong column or row changes the
    // result. The single-float constructors further down fill only the diagonal.
    const Mat2 b(Vec2(0.5f, -2), Vec2(10, 0));
    EXPECT_EQ(Compute<Mat2>("Addition Matrix2x2", OneToFour, b), Mat2(Vec2(1.5f, 0), Vec2(13, 4)));
    EXPECT_EQ(Compute<Mat2>("Subtract Matrix2x2", OneToFour, b), Mat2(Vec2(0.5f, 4), Vec2(-7, 4)));
    EXPECT_EQ(Compute<Mat3>("Addition Matrix3x3", Mat3(1.0f), Mat3(2.0f)), Mat3(3.0f));
    EXPECT_EQ(Compute<Mat3>("Subtract Matrix3x3", Mat3(1.0f), Mat3(1.0f)), Mat3(0.0f));
    EXPECT_EQ(Compute<Mat4>("Addition Matrix4x4", Mat4(1.0f), Mat4(1.0f)), Mat4(2.0f));
    EXPECT_EQ(Compute<Mat4>("Subtract Matrix4x4", Mat4(3.0f), Mat4(1.0f)), Mat4(2.0f));
}

TEST_F(MatrixNodes, QuotientsMultiplyByTheInverse) {
    // Reciprocals of 2 and 4 are exact in binary, so this quotient can be compared with ==.
    EXPECT_EQ(Compute<Mat2>("Divide Matrix2x2", Mat2(1.0f), Mat2(Vec2(2, 0), Vec2(0, 4))),
              Mat2(Vec2(0.5f, 0), Vec2(0, 0.25f)));
    // A zero determinant is not special-cased into a zero or identity result: dividing by it has
    // to leave every element NaN or infinite.
    const Mat2 singular = Compute<Mat2>("Divide Matrix2x2", Mat2(1.0f), Mat2(0.0f));
    EXPECT_TRUE(AllElements(singular, [](float v) { return std::isnan(v) || std::isinf(v); }));
    const Mat4 m = glm::translate(glm::rotate(Mat4(1.0f), 0.7f, Vec3(1, 2, 3)), Vec3(4, -1, 2));
    EXPECT_TRUE(Near(Compute<Mat4>("Divide Matrix4x4", m, m), Mat4(1.0f)));
    // The determinant is 25, so the matrix is invertible, but 1/25 is not exact in binary and the
    // check needs the tolerance.
    const Mat3 n(Vec3(2, 0, 1), Vec3(1, 3, 0), Vec3(0, 1, 4));
    EXPECT_TRUE(Near(Compute<Mat3>("Divide Matrix3x3", n, n), Mat3(1.0f)));
}

TEST_F(MatrixNodes, ComparisonsAreElementWiseIeee) {
    Mat4 withNaN(1.0f);
    // One NaN, in column 2, row 1, is enough: the matrix is then unequal to itself, so == gives
    // false and != gives true for identical inputs.
    withNaN[2][1] = NaN;
    EXPECT_FALSE(Compute<bool>("== Mat4", withNaN, withNaN));
    EXPECT_TRUE(Compute<bool>("!= Mat4", withNaN, withNaN));
    EXPECT_TRUE(Compute<bool>("== Mat4", Mat4(2.0f), Mat4(2.0f)));
    EXPECT_FALSE(Compute<bool>("!= Mat4", Mat4(2.0f), Mat4(2.0f)));
    // The diagonals hold 0.0 and -0.0, which IEEE comparison treats as equal; a bytewise
    // comparison would fail here.
    EXPECT_TRUE(Compute<bool>("== Mat2", Mat2(0.0f), Mat2(-0.0f)));
    EXPECT_FALSE(Compute<bool>("== Mat2", OneToFour, Mat2(1.0f)));
    EXPECT_TRUE(Compute<bool>("!= Mat3", Mat3(1.0f), Mat3(2.0f)));
    EXPECT_FALSE(Compute<bool>("!= Mat3", Mat3(1.0f), Mat3(1.0f)));
}

TEST_F(MatrixNodes, DeterminantTransposeAndNegation) {
    // 1 * 4 - 3 * 2 = -2. For Mat4(2.0f) below, the diagonal product is 2 * 2 * 2 * 2 = 16.
    EXPECT_EQ(Compute<float>("Determinant Matrix2x2", OneToFour), -2.0f);
    EXPECT_EQ(Compute<float>("Determinant Matrix3x3", Mat3(1.0f)), 1.0f);
    EXPECT_EQ(Compute<float>("Determinant Matrix4x4", Mat4(2.0f)), 16.0f);
    EXPECT_EQ(Compute<float>("Determinant Matrix3x3", Mat3(0.0f)), 0.0f);
    EXPECT_EQ(Compute<Mat2>("Transpose Matrix2x2", OneToFour), Mat2(Vec2(1, 3), Vec2(2, 4)));
    const Mat3 n(Vec3(1, 2, 3), Vec3(4, 5, 6), Vec3(7, 8, 9));
    EXPECT_EQ(Compute<Mat3>("Transpose Matrix3x3", n)[0], Vec3(1, 4, 7));
    // The translation sits in column 3 as (1, 2, 3, 1). Transposing moves it into the bottom row,
    // so column 3 becomes (0, 0, 0, 1) and column 0 ends in the x offset, 1.
    const Mat4 t = glm::translate(Mat4(1.0f), Vec3(1, 2, 3));
    EXPECT_EQ(Compute<Mat4>("Transpose Matrix4x4", t)[3], Vec4(0, 0, 0, 1));
    EXPECT_EQ(Compute<Mat4>("Transpose Matrix4x4", t)[0], Vec4(1, 0, 0, 1));

    // The sign of a negated zero depends on the size: Mat2 and Mat3 give -0.0 in every element,
    // Mat4 gives +0.0. Since -0.0f == 0.0f, EXPECT_EQ could not tell these apart.
    EXPECT_TRUE(AllElements(Compute<Mat2>("Negate Mat2", Mat2(0.0f)), [](float v) { return SameFloat(v, -0.0f); }));
    EXPECT_TRUE(AllElements(Compute<Mat3>("Negate Mat3", Mat3(0.0f)), [](float v) { return SameFloat(v, -0.0f); }));
    EXPECT_TRUE(AllElements(Compute<Mat4>("Negate Mat4", Mat4(0.0f)), [](float v) { return SameFloat(v, 0.0f); }));
    EXPECT_EQ(Compute<Mat2>("Negate Mat2", OneToFour), Mat2(Vec2(-1, -2), Vec2(-3, -4)));
}

TEST_F(MatrixNodes, InverseMatrixInvertsAQuaternion) {
    struct Case {
        Quat a, expected;
    };
    const float h = 0.7071068f;
    // Quat takes w first. The inverse is the conjugate divided by the squared length: (2, 0, 0, 0)
    // gives 2 / 4 = 0.5, and (h, 0, h, 0) has length 1, so only y changes sign. The zero x and z
    // parts are negated too, which is why their sign is checked exactly while w and y get a
    // tolerance.
    for (const Case& c :
         {Case{Quat(2, 0, 0, 0), Quat(0.5f, -0.0f, -0.0f, -0.0f)}, Case{Quat(h, 0, h, 0), Quat(h, -0.0f, -h, -0.0f)}}) {
        const Quat got = Compute<Quat>("Inverse Matrix", c.a);
        EXPECT_NEAR(got.w, c.expected.w, 1e-6f);
        EXPECT_NEAR(got.y, c.expected.y, 1e-6f);
        EXPECT_TRUE(SameFloat(got.x, c.expected.x));
        EXPECT_TRUE(SameFloat(got.z, c.expected.z));
    }
    // The squared length is 0, so each component is 0 / 0, which is NaN.
    const Quat zero = Compute<Quat>("Inverse Matrix", Quat(0, 0, 0, 0));
    EXPECT_TRUE(std::isnan(zero.w) && std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

TEST_F(MatrixNodes, SettersAndReferencesWriteInPlace) {
    // "+= Matrix3x3" changes all nine elements; "SetByRef Mat3" through its output overwrites them.
    auto add = Place("+= Matrix3x3");
    Feed(add, 0, Mat3(1.0f));
    // LastFed names the variable of the latest Feed, so it has to be read before the next Feed
    // replaces it.
    const std::string a = LastFed();
    // Three Vec3(1) columns give ones everywhere, unlike Mat3(1.0f); added to the identity they
    // make 2 on the diagonal and 1 elsewhere.
    Feed(add, 1, Mat3(Vec3(1), Vec3(1), Vec3(1)));
    auto set = Place("SetByRef Mat3");
    Link(add, 0, set, 0);
    Feed(set, 1, Mat3(5.0f));
    RunNode(add);
    EXPECT_EQ(Variable<Mat3>(a), Mat3(Vec3(2, 1, 1), Vec3(1, 2, 1), Vec3(1, 1, 2)));
    // The output carries the address of the variable's own storage, not a copy of the matrix. The
    // following run of set writes through that address, so add has to run first.
    EXPECT_EQ(*static_cast<void**>(add->outputs[0].value->data), instance->FindVariable(a)->value->data);
    RunNode(set);
    EXPECT_EQ(Variable<Mat3>(a), Mat3(5.0f));

    for (const char* kind : {"Set Mat2", "Set Mat4"}) {
        auto node = Place(kind);
        // The matrix type is a template argument of Feed and Variable, so it has to be picked by a
        // branch and not by the kind string.
        const bool two = std::string(kind) == "Set Mat2";
        if (two) {
            Feed(node, 0, Mat2(0.0f));
        } else {
            Feed(node, 0, Mat4(0.0f));
        }
        const std::string target = LastFed();
        if (two) {
            Feed(node, 1, OneToFour);
        } else {
            Feed(node, 1, Mat4(7.0f));
        }
        RunNode(node);
        if (two) {
            EXPECT_EQ(Variable<Mat2>(target), OneToFour);
        } else {
            EXPECT_EQ(Variable<Mat4>(target), Mat4(7.0f));
        }
    }

    auto setFour = Place("SetByRef Mat4");
    Link(RefTo("Mat4", Mat4(1.0f)), 0, setFour, 0);
    const std::string four = LastFed();
    Feed(setFour, 1, Mat4(3.0f));
    RunNode(setFour);
    EXPECT_EQ(Variable<Mat4>(four), Mat4(3.0f));

    // A reference designating nothing: nothing written, the run goes on.
    auto nullSet = Place("SetByRef Mat2");
    Link(NullRef("Mat2"), 0, nullSet, 0);
    Feed(nullSet, 1, OneToFour);
    auto count = Place("Increment Int");
    Feed(count, 0, 0);
    const std::string counter = LastFed();
    // A flow pin's id is the node's flow input and id + 1 its flow output. The counter goes from 0
    // to 1 only if the flow continues past the node with the null reference.
    ASSERT_TRUE(manager->CreateLink(board->boardId, nullSet->flowPins[0].id + 1, count->flowPins[0].id));
    RunNode(nullSet);
    EXPECT_EQ(Variable<int>(counter), 1);
}

TEST_F(MatrixNodes, AbsentInputsGiveTheNamedDefaults) {
    for (const char* kind : {"Determinant Matrix2x2", "Determinant Matrix3x3", "Determinant Matrix4x4"})
        EXPECT_EQ(Unbound<float>(kind), 0.0f) << kind;
    EXPECT_EQ(Unbound<Mat2>("Transpose Matrix2x2"), Mat2(0.0f));
    EXPECT_EQ(Unbound<Mat4>("Transpose Matrix4x4"), Mat4(0.0f));
    EXPECT_EQ(Unbound<Mat3>("Negate Mat3"), Mat3(0.0f));
    // An unlinked quaternion gives the same NaN result as the zero quaternion, not an identity.
    const Quat inverse = Unbound<Quat>("Inverse Matrix");
    EXPECT_TRUE(std::isnan(inverse.x) && std::isnan(inverse.w));
    // Unlinked comparisons give false for == and != alike, so here the two are not opposites.
    for (const char* kind : {"== Mat2", "== Mat4", "!= Mat3", "!= Mat4"})
        EXPECT_FALSE(Unbound<bool>(kind)) << kind;
    for (const char* kind : {"Set Mat2", "Set Mat4", "SetByRef Mat3"})
        ExpectUnboundDoesNothing(kind);
}

TEST_F(MatrixNodes, PaletteListsTheMatrixKindsInNameOrder) {
    using namespace BK::VisualScripting;
    // Some kinds, such as "Set Mat3", "+= Matrix2x2" and "== Mat3", are named in these tests only
    // here, so a change to their names shows up in this list alone.
    ExpectPalette(CategoryMatrix,
                  {
                      {SubSet, {"Set Mat2", "Set Mat3", "Set Mat4", "SetByRef Mat2", "SetByRef Mat3", "SetByRef Mat4"}},
                      {SubAdd,
                       {"Addition Matrix2x2", "Addition Matrix3x3", "Addition Matrix4x4", "+= Matrix2x2",
                        "+= Matrix3x3", "+= Matrix4x4"}},
                      {SubSub, {"Subtract Matrix2x2", "Subtract Matrix3x3", "Subtract Matrix4x4"}},
                      {SubMul, {"Multiply Matrix2x2", "Multiply Matrix3x3", "Multiply Matrix4x4"}},
                      {SubDiv, {"Divide Matrix2x2", "Divide Matrix3x3", "Divide Matrix4x4"}},
                      {SubComp, {"== Mat2", "== Mat3", "== Mat4", "!= Mat2", "!= Mat3", "!= Mat4"}},
                      {SubOthers,
                       {"Inverse Matrix", "Determinant Matrix2x2", "Determinant Matrix3x3", "Determinant Matrix4x4",
                        "Transpose Matrix2x2", "Transpose Matrix3x3", "Transpose Matrix4x4", "Negate Mat2",
                        "Negate Mat3", "Negate Mat4"}},
                  });
}

}  // namespace
