// Vector nodes through board runs: component-wise arithmetic with zero divisors, setters and
// references, comparisons with NaN and signed zeros, the geometric kinds and their degenerate
// inputs, matrices built from vectors, the rotation kinds on a transform, and the "Vector"
// palette.
#include <limits>

#include "BasicNodeFixture.h"
#include "visual_scripting/FunctionNodes.h"

namespace {

using BK::Math::Mat4;
using BK::Math::Quat;
using BK::Math::Vec2;
using BK::Math::Vec3;
using BK::Math::Vec4;
using NodeTest::BasicNodeFixture;
using NodeTest::SameFloat;

using VectorNodes = BasicNodeFixture;

// Runs vector nodes one at a time, or in short linked chains, and compares their results with
// values worked out by hand. Simple kinds go through Compute, which takes the input values and
// returns the result. Kinds that write to a target are placed, fed or linked input by input and
// run, after which the test reads an output, the fed variable or the component itself. The later
// tests cover null references, absent inputs and the palette listing.
constexpr float Inf = std::numeric_limits<float>::infinity();
const float NaN = std::numeric_limits<float>::quiet_NaN();

// Compares through SameFloat because many expected vectors hold NaN, which operator== never finds
// equal to itself.
template <class V>
bool SameVector(const V& a, const V& b) {
    for (int i = 0; i < V::length(); ++i) {
        if (!SameFloat(a[i], b[i]))
            return false;
    }
    return true;
}
template <class V>
bool Near(const V& a, const V& b, float tolerance = 1e-6f) {
    for (int i = 0; i < V::length(); ++i) {
        // Written as a negated <= so that NaN counts as a mismatch: each comparison with NaN is
        // false, and a plain > would let it pass. Two equal infinities fail as well, since their
        // difference is NaN.
        if (!(std::fabs(a[i] - b[i]) <= tolerance))
            return false;
    }
    return true;
}
template <class V>
std::string Show(const V& v) {
    std::string text = "(";
    for (int i = 0; i < V::length(); ++i)
        text += (i ? ", " : "") + std::to_string(v[i]);
    return text + ")";
}

TEST_F(VectorNodes, ComponentWiseArithmeticFollowsIeee) {
    struct Case {
        const char* kind;
        Vec3 a, b, expected;
    };
    const Case cases[] = {
        {"Addition Vector3", {1, 2, 3}, {0.5f, -2, 10}, {1.5f, 0, 13}},
        {"Subtract Vector3", {1, 2, 3}, {3, 2, 1}, {-2, 0, 2}},
        {"Multiply Vector3", {1, -2, 3}, {2, 3, 0}, {2, -6, 0}},
        {"Divide Vector3", {1, -1, 0}, {0, 0, 0}, {Inf, -Inf, NaN}},
        {"Divide Vector3", {6, 4, 1}, {3, -2, 4}, {2, -2, 0.25f}},
    };
    for (const Case& c : cases) {
        const Vec3 got = Compute<Vec3>(c.kind, c.a, c.b);
        EXPECT_TRUE(SameVector(got, c.expected)) << c.kind << " " << Show(got);
        // Turns "Addition Vector3" into "Addition Vector4" by replacing the last character, so
        // each kind in this table must end in the digit 3. The added w values, 1 and 2, go through
        // the node but are dropped before the comparison.
        const Vec4 wide = Compute<Vec4>(std::string(c.kind).replace(std::string(c.kind).size() - 1, 1, "4"),
                                        Vec4(c.a, 1.0f), Vec4(c.b, 2.0f));
        EXPECT_TRUE(SameVector(Vec3(wide), c.expected)) << c.kind << " Vector4 " << Show(wide);
    }
    struct ScalarCase {
        const char* kind;
        Vec3 a;
        float b;
        Vec3 expected;
    };
    // A zero scalar divides each component: 1/0 is Inf, -2/0 is -Inf and 0/0 is NaN.
    for (const ScalarCase& c : {ScalarCase{"Multiply Vec3xScalar", {1, 2, 3}, 2.0f, {2, 4, 6}},
                                ScalarCase{"Divide Vector3 by float", {1, -2, 0}, 0.0f, {Inf, -Inf, NaN}},
                                ScalarCase{"Divide Vector3 by float", {1, 2, 3}, 3.0f, {1.0f / 3, 2.0f / 3, 1}}}) {
        const Vec3 got = Compute<Vec3>(c.kind, c.a, c.b);
        EXPECT_TRUE(SameVector(got, c.expected)) << c.kind << " " << Show(got);
    }
    EXPECT_EQ(Compute<Vec2>("Multiply Vec2xScalar", Vec2(1, -2), -0.5f), Vec2(-0.5f, 1));
    EXPECT_EQ(Compute<Vec4>("Divide Vector4 by float", Vec4(2, 4, 6, 8), 2.0f), Vec4(1, 2, 3, 4));
}

// Input 0 of these kinds is the variable to write and the others carry the new value, so the tests
// read the variable back instead of an output.
TEST_F(VectorNodes, SettersWriteTheTarget) {
    auto byFloat = Place("Set Vec3 By Float");
    Feed(byFloat, 0, Vec3(9.0f));
    // Taken right after input 0 is fed, before the next feeds, so that it names the target.
    const std::string target = LastFed();
    Feed(byFloat, 1, 1.0f);
    Feed(byFloat, 2, -2.0f);
    Feed(byFloat, 3, 0.5f);
    RunNode(byFloat);
    EXPECT_EQ(Variable<Vec3>(target), Vec3(1, -2, 0.5f));

    auto two = Place("Set Vec2 By Float");
    Feed(two, 0, Vec2(0.0f));
    const std::string pair = LastFed();
    Feed(two, 1, 3.0f);
    Feed(two, 2, 4.0f);
    RunNode(two);
    EXPECT_EQ(Variable<Vec2>(pair), Vec2(3, 4));

    auto four = Place("Set Vec4 By Float");
    Feed(four, 0, Vec4(0.0f));
    const std::string quad = LastFed();
    // Input i gets the value i, so a swapped or skipped component shows in the result.
    for (std::size_t i = 1; i <= 4; ++i)
        Feed(four, i, static_cast<float>(i));
    RunNode(four);
    EXPECT_EQ(Variable<Vec4>(quad), Vec4(1, 2, 3, 4));

    auto set = Place("Set Vec4");
    Feed(set, 0, Vec4(0.0f));
    const std::string whole = LastFed();
    // NaN and -0.0 must arrive as they are, and the NaN is why the check below uses SameVector.
    Feed(set, 1, Vec4(1, NaN, -0.0f, 4));
    RunNode(set);
    EXPECT_TRUE(SameVector(Variable<Vec4>(whole), Vec4(1, NaN, -0.0f, 4)));
}

TEST_F(VectorNodes, ReferencesAreReadAndWrittenInPlace) {
    // "+= Vector3" then "SetByRef Vec3" through its output.
    auto add = Place("+= Vector3");
    Feed(add, 0, Vec3(1, 2, 3));
    const std::string a = LastFed();
    Feed(add, 1, Vec3(1, 1, 1));
    auto set = Place("SetByRef Vec3");
    // Output 0 of the addition refers to the variable it wrote, so the second node writes that
    // same variable and not a copy of the sum.
    Link(add, 0, set, 0);
    Feed(set, 1, Vec3(-1.0f));
    RunNode(add);
    EXPECT_EQ(Variable<Vec3>(a), Vec3(2, 3, 4));
    RunNode(set);
    EXPECT_EQ(Variable<Vec3>(a), Vec3(-1.0f));

    // Reads through the reference but gives the product as a new value, so the variable still
    // holds (1, 2, 3) afterwards.
    auto scale = Place("MultiplyRef Vec3xScalar");
    Link(RefTo("Vec3", Vec3(1, 2, 3)), 0, scale, 0);
    const std::string held = LastFed();
    Feed(scale, 1, 2.0f);
    RunNode(scale);
    EXPECT_EQ(Output<Vec3>(scale, 0), Vec3(2, 4, 6));
    EXPECT_EQ(Variable<Vec3>(held), Vec3(1, 2, 3));

    auto length = Place("Vector3 1Length");
    Link(RefTo("Vec3", Vec3(3, 4, 0)), 0, length, 0);
    RunNode(length);
    EXPECT_EQ(Output<float>(length, 0), 5.0f);

    auto setPair = Place("SetByRef Vec2");
    Link(RefTo("Vec2", Vec2(0.0f)), 0, setPair, 0);
    const std::string pair = LastFed();
    Feed(setPair, 1, Vec2(5, 6));
    RunNode(setPair);
    EXPECT_EQ(Variable<Vec2>(pair), Vec2(5, 6));

    // References that designate nothing give zero and write nothing.
    auto nullScale = Place("MultiplyRef Vec2xScalar");
    // A null reference acts as a zero vector: scaled by 2 it stays zero, and its length is 0.
    Link(NullRef("Vec2"), 0, nullScale, 0);
    Feed(nullScale, 1, 2.0f);
    RunNode(nullScale);
    EXPECT_EQ(Output<Vec2>(nullScale, 0), Vec2(0.0f));
    auto nullLength = Place("Vector3 1Length");
    Link(NullRef("Vec3"), 0, nullLength, 0);
    RunNode(nullLength);
    EXPECT_EQ(Output<float>(nullLength, 0), 0.0f);
    auto nullSet = Place("SetByRef Vec4");
    Link(NullRef("Vec4"), 0, nullSet, 0);
    Feed(nullSet, 1, Vec4(1.0f));
    // There is no variable to read back; the run has to finish without writing through the null
    // reference.
    RunNode(nullSet);
}

TEST_F(VectorNodes, ComparisonsAreComponentWiseIeee) {
    struct Case {
        Vec3 a, b;
        bool equal, notEqual;
    };
    // Equality needs each component to match, so a single NaN makes == false and != true even for
    // identical operands. Zeros of either sign are equal.
    for (const Case& c :
         {Case{{1, 2, 3}, {1, 2, 3}, true, false}, Case{{1, 2, 3}, {1, 2, 4}, false, true},
          Case{{NaN, 2, 3}, {NaN, 2, 3}, false, true}, Case{{0, -0.0f, 1}, {-0.0f, 0, 1}, true, false}}) {
        EXPECT_EQ(Compute<bool>("== Vec3", c.a, c.b), c.equal) << Show(c.a) << Show(c.b);
        EXPECT_EQ(Compute<bool>("!= Vec3", c.a, c.b), c.notEqual) << Show(c.a) << Show(c.b);
        // Both w components are 0, so x, y and z decide the result and the Vec3 expectation
        // carries over.
        EXPECT_EQ(Compute<bool>("== Vec4", Vec4(c.a, 0), Vec4(c.b, 0)), c.equal);
    }
    EXPECT_FALSE(Compute<bool>("== Vec2", Vec2(1, 0), Vec2(1, 1)));
    EXPECT_FALSE(Compute<bool>("!= Vec4", Vec4(1), Vec4(1)));
    EXPECT_TRUE(Compute<bool>("!= Vec2", Vec2(NaN, 0), Vec2(NaN, 0)));
    EXPECT_TRUE(Compute<bool>("== Vec2", Vec2(-0.0f, 1), Vec2(0, 1)));
}

TEST_F(VectorNodes, GeometryGivesGlmResultsAndNaNForDegenerateInput) {
    struct Case {
        const char* kind;
        Vec3 a, b, expected;
    };
    // Swapping the operands of the cross product flips its sign. The reflection is a - 2 * dot(a,
    // b) * b: the dot is -1, so (1, -1, 0) becomes (1, 1, 0). Projecting (1, 1, 1) onto (1, 2, 2)
    // scales the latter by 5/9.
    const Case cases[] = {
        {"Cross Product", {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {"Cross Product", {0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {"Vector3 Reflect", {1, -1, 0}, {0, 1, 0}, {1, 1, 0}},
        // The projection of b onto a: dot(a, b) / dot(a, a) * a.
        {"Vector3 Projection", {2, 0, 0}, {3, 4, 0}, {3, 0, 0}},
        {"Vector3 Projection", {1, 2, 2}, {1, 1, 1}, {5.0f / 9, 10.0f / 9, 10.0f / 9}},
        {"Vector3 Projection", {0, 0, 0}, {1, 1, 1}, {NaN, NaN, NaN}},
    };
    for (const Case& c : cases) {
        const Vec3 got = Compute<Vec3>(c.kind, c.a, c.b);
        // Two comparisons are needed: Near rejects the NaN row, and SameVector may reject
        // quotients such as 5/9 over a rounding difference.
        EXPECT_TRUE(SameVector(got, c.expected) || Near(got, c.expected)) << c.kind << " " << Show(got);
    }
    // A zero vector has no direction, and the result is NaN rather than zero. Graphs that
    // normalise must expect that.
    EXPECT_TRUE(SameVector(Compute<Vec3>("Vector3 Normalize", Vec3(0.0f)), Vec3(NaN)));
    EXPECT_TRUE(Near(Compute<Vec3>("Vector3 Normalize", Vec3(0, 3, 4)), Vec3(0, 0.6f, 0.8f)));
    EXPECT_EQ(Compute<float>("Distance", Vec3(1, 2, 3), Vec3(4, 6, 3)), 5.0f);
    EXPECT_EQ(Compute<float>("Vector3 Length", Vec3(3, 4, 0)), 5.0f);
    EXPECT_EQ(Compute<float>("Dot Product", Vec3(1, 2, 3), Vec3(4, -5, 6)), 12.0f);

    // The length is 5, so a limit of 2.5 halves the vector. A length exactly at the limit leaves
    // it unchanged.
    EXPECT_EQ(Compute<Vec3>("ClampByMagnitude", Vec3(3, 4, 0), 2.5f), Vec3(1.5f, 2, 0));
    EXPECT_EQ(Compute<Vec3>("ClampByMagnitude", Vec3(3, 4, 0), 5.0f), Vec3(3, 4, 0));
}

TEST_F(VectorNodes, InterpolationHitsItsEndsAndSlerpsDirections) {
    // Component by component: 0 + 0.25 * 10, 2 + 0.25 * 2 and 4 - 0.25 * 4. The next two checks
    // compare exactly, so t = 0 and t = 1 must give the end points without rounding.
    EXPECT_EQ(Compute<Vec3>("Lerp Vector3", Vec3(0, 2, 4), Vec3(10, 4, 0), 0.25f), Vec3(2.5f, 2.5f, 3));
    EXPECT_EQ(Compute<Vec3>("Lerp Vector3", Vec3(1, 2, 3), Vec3(7, 8, 9), 0.0f), Vec3(1, 2, 3));
    EXPECT_EQ(Compute<Vec3>("Lerp Vector3", Vec3(1, 2, 3), Vec3(7, 8, 9), 1.0f), Vec3(7, 8, 9));
    EXPECT_EQ(Compute<Vec2>("Lerp Vector2", Vec2(0, 1), Vec2(2, 3), 0.5f), Vec2(1, 2));
    EXPECT_TRUE(
        Near(Compute<Vec3>("SLerp Vector3", Vec3(1, 0, 0), Vec3(0, 1, 0), 0.5f), Vec3(0.7071068f, 0.7071068f, 0)));
    // Slerp weights divide by the sine of the angle between the directions. For equal directions
    // that is 0/0, so even this harmless-looking input gives NaN.
    EXPECT_TRUE(SameVector(Compute<Vec3>("SLerp Vector3", Vec3(1, 0, 0), Vec3(1, 0, 0), 0.5f), Vec3(NaN)));
}

TEST_F(VectorNodes, NegationAndAngleUnits) {
    // The expected zeros differ in sign between the kinds: +0 for Vec4, -0 for Vec3 and Vec2. In
    // IEEE arithmetic 0 - 0 gives +0, while negating 0 gives -0.
    EXPECT_TRUE(SameVector(Compute<Vec4>("Negate Vec4", Vec4(0, 1, 0, 0)), Vec4(0, -1, 0, 0)));
    EXPECT_TRUE(SameVector(Compute<Vec3>("Negate Vec3", Vec3(0, 1, 0)), Vec3(-0.0f, -1, -0.0f)));
    EXPECT_TRUE(SameVector(Compute<Vec2>("Negate Vec2", Vec2(0, -2)), Vec2(-0.0f, 2)));
    EXPECT_EQ(Compute<Vec3>("DEG to RAD", Vec3(180, 90, 0)), Vec3(3.1415927f, 1.5707964f, 0));
    // Neighbouring floats near 180 are about 1.5e-5 apart, so the default tolerance of 1e-6 would
    // demand an exact match.
    EXPECT_TRUE(Near(Compute<Vec3>("RAD to DEG", Vec3(3.1415927f, -1.5707964f, 0)), Vec3(180, -90, 0), 1e-4f));
    // The glm constructor takes w first: 4 is the scalar part and stays, while x, y and z change
    // sign.
    EXPECT_EQ(Compute<Quat>("Conjugate", Quat(4, 1, 2, 3)), Quat(4, -1, -2, -3));
}

TEST_F(VectorNodes, MatricesFromVectors) {
    const Mat4 moved = Compute<Mat4>("Vector3 Translate", Vec3(1, 2, 3));
    // With w = 1 the translation applies, adding (1, 2, 3) to the point (1, 1, 1).
    EXPECT_EQ(moved * Vec4(1, 1, 1, 1), Vec4(2, 3, 4, 1));
    const Mat4 scaled = Compute<Mat4>("Vector3 Scale", Vec3(2, 3, 0));
    EXPECT_EQ(scaled * Vec4(1, 1, 1, 1), Vec4(2, 3, 0, 1));
    // Radians about the axis, normalised inside.
    const Mat4 turned = Compute<Mat4>("Vector3 Rotate", 1.5707964f, Vec3(0, 0, 5));
    // A quarter turn about z takes the x axis to the y axis. The axis passed in is 5 long, and
    // without normalising the matrix would not be a pure rotation.
    EXPECT_TRUE(Near(turned * Vec4(1, 0, 0, 0), Vec4(0, 1, 0, 0)));
    // A zero axis cannot be normalised, so the rotation part turns into NaN. The last column,
    // checked below, does not depend on the axis.
    const Mat4 degenerate = Compute<Mat4>("Vector3 Rotate", 1.0f, Vec3(0.0f));
    EXPECT_TRUE(std::isnan(degenerate[0][0]));
    EXPECT_EQ(degenerate[3], Vec4(0, 0, 0, 1));
    // Right-handed view: the centre lies ahead on -z.
    const Mat4 view = Compute<Mat4>("Look At", Vec3(0, 0, 5), Vec3(0.0f), Vec3(0, 1, 0));
    // The eye is at z = 5 looking at the origin, so the origin ends up 5 units ahead, at z = -5 in
    // view space.
    EXPECT_TRUE(Near(view * Vec4(0, 0, 0, 1), Vec4(0, 0, -5, 1)));
}

TEST_F(VectorNodes, RotationKindsTurnTheTransformInDegrees) {
    const float h = 0.7071068f;
    BK::Component::TransformComponent transform;
    auto rotate = Place("Rotate Vector");
    Link(TransformRef(transform), 0, rotate, 0);
    // The axis is 2 long on purpose; the result must be the same as for a unit axis.
    Feed(rotate, 1, Vec3(0, 2, 0));
    Feed(rotate, 2, 90.0f);
    RunNode(rotate);
    // A quaternion holds half the angle: for 90 degrees about y, y is sin 45 and w is cos 45, both
    // 0.7071068.
    EXPECT_TRUE(Near(Vec4(transform.rotation.x, transform.rotation.y, transform.rotation.z, transform.rotation.w),
                     Vec4(0, h, 0, h)));

    // Turned about the world axis: left multiplication.
    transform.rotation = glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0));
    auto again = Place("Rotate Vector");
    Link(TransformRef(transform), 0, again, 0);
    Feed(again, 1, Vec3(0, 1, 0));
    Feed(again, 2, 90.0f);
    RunNode(again);
    // The order of the factors matters: this product has z = -0.5, while the reverse order would
    // give +0.5.
    const Quat expected =
        glm::angleAxis(glm::radians(90.0f), Vec3(0, 1, 0)) * glm::angleAxis(glm::radians(90.0f), Vec3(1, 0, 0));
    // Measures the distance between the components, so the negated quaternion would fail although
    // it describes the same rotation.
    EXPECT_LT(glm::length(Vec4(transform.rotation.x - expected.x, transform.rotation.y - expected.y,
                               transform.rotation.z - expected.z, transform.rotation.w - expected.w)),
              1e-6f);

    BK::Component::TransformComponent set;
    auto euler = Place("Set Rotation");
    Link(TransformRef(set), 0, euler, 0);
    Feed(euler, 1, 0.0f);
    // The second of the three angles turns about y, so 90 here must give the same quaternion as
    // the first rotation above.
    Feed(euler, 2, 90.0f);
    Feed(euler, 3, 0.0f);
    RunNode(euler);
    EXPECT_TRUE(Near(Vec4(set.rotation.x, set.rotation.y, set.rotation.z, set.rotation.w), Vec4(0, h, 0, h)));

    auto direction = Place("Transform Direction");
    // Uses the rotation that "Set Rotation" has just written: 90 degrees about y turns +x into -z.
    Link(TransformRef(set), 0, direction, 0);
    Feed(direction, 1, Vec3(1, 0, 0));
    RunNode(direction);
    EXPECT_TRUE(Near(Output<Vec3>(direction, 0), Vec3(0, 0, -1)));

    // Without a component: nothing written, zero direction, the run goes on.
    for (const char* kind : {"Rotate Vector", "Set Rotation", "Transform Direction"}) {
        auto node = Place(kind);
        Link(NullRef("Transform"), 0, node, 0);
        // Starts at 1 because input 0 is already linked to the null reference. Choosing the value
        // by type id lets one loop feed kinds with different inputs: an axis for Vec3, 45 for the
        // rest.
        for (std::size_t i = 1; i < node->inputs.size(); ++i) {
            if (node->inputs[i].typeId == BK::CellType<Vec3>::id)
                Feed(node, i, Vec3(0, 1, 0));
            else
                Feed(node, i, 45.0f);
        }
        RunNode(node);
        // Only a kind with an output has a direction to read; asking the others for output 0 would
        // go past the end.
        if (!node->outputs.empty()) {
            EXPECT_EQ(Output<Vec3>(node, 0), Vec3(0.0f)) << kind;
        }
    }
}

TEST_F(VectorNodes, AbsentInputsGiveTheNamedDefaults) {
    EXPECT_EQ(Unbound<Vec3>("Cross Product"), Vec3(0.0f));
    EXPECT_EQ(Unbound<float>("Dot Product"), 0.0f);
    EXPECT_EQ(Unbound<float>("Distance"), 0.0f);
    EXPECT_EQ(Unbound<float>("Vector3 Length"), 0.0f);
    EXPECT_EQ(Unbound<float>("Vector3 1Length"), 0.0f);
    // The absent input counts as a zero vector, so this is NaN just as with a zero that was fed.
    // The unbound rotation further down gets its NaN from a zero axis in the same way.
    EXPECT_TRUE(SameVector(Unbound<Vec3>("Vector3 Normalize"), Vec3(NaN)));
    EXPECT_EQ(Unbound<Vec3>("Vector3 Reflect"), Vec3(0.0f));
    EXPECT_EQ(Unbound<Vec4>("Negate Vec4"), Vec4(0.0f));
    EXPECT_EQ(Unbound<Mat4>("Vector3 Translate"), Mat4(1.0f));
    // Scaling by the default zero vector clears the diagonal except for the last element, unlike
    // the default translation, which is the identity.
    Mat4 lastOnly(0.0f);
    lastOnly[3][3] = 1.0f;
    EXPECT_EQ(Unbound<Mat4>("Vector3 Scale"), lastOnly);
    const Mat4 rotated = Unbound<Mat4>("Vector3 Rotate");
    EXPECT_TRUE(std::isnan(rotated[0][0]) && std::isnan(rotated[2][2]));
    EXPECT_EQ(rotated[3], Vec4(0, 0, 0, 1));
    const Quat conjugate = Unbound<Quat>("Conjugate");
    // The default quaternion is all zeros, not the identity, whose w would be 1. Conjugating it
    // negates x, y and z, hence the negative zeros.
    EXPECT_TRUE(SameVector(Vec4(conjugate.x, conjugate.y, conjugate.z, conjugate.w), Vec4(-0.0f, -0.0f, -0.0f, 0)));
    EXPECT_EQ(Unbound<Vec3>("Transform Direction"), Vec3(0.0f));
    // Without inputs both == and != give false, so here one is not the opposite of the other.
    EXPECT_FALSE(Unbound<bool>("== Vec3"));
    EXPECT_FALSE(Unbound<bool>("!= Vec4"));
    for (const char* kind :
         {"Set Vec3", "Set Vec3 By Float", "Set Vec4 By Float", "SetByRef Vec2", "Rotate Vector", "Set Rotation"})
        ExpectUnboundDoesNothing(kind);
    auto projection = Place("Vector3 Projection");
    // Projection has no default result: without inputs it aborts the flow. The function is invoked
    // directly so that the test can catch the exception itself.
    EXPECT_THROW(projection->function->Invoke(), BK::FlowAborted);
}

TEST_F(VectorNodes, PaletteListsTheVectorKindsInNameOrder) {
    using namespace BK::VisualScripting;
    // These are the same kind names that Place and Compute take, so renaming a kind means changing
    // it both here and in the tests above.
    ExpectPalette(
        CategoryVector,
        {
            {SubSet,
             {"Set Vec2", "Set Vec3", "Set Vec4", "Set Vec2 By Float", "Set Vec3 By Float", "Set Vec4 By Float",
              "SetByRef Vec2", "SetByRef Vec3", "SetByRef Vec4"}},
            {SubAdd, {"Addition Vector3", "Addition Vector4", "+= Vector3", "+= Vector4"}},
            {SubSub, {"Subtract Vector3", "Subtract Vector4"}},
            {SubMul,
             {"Multiply Vector3", "Multiply Vector4", "Multiply Vec2xScalar", "Multiply Vec3xScalar",
              "MultiplyRef Vec2xScalar", "MultiplyRef Vec3xScalar"}},
            {SubDiv, {"Divide Vector3", "Divide Vector4", "Divide Vector3 by float", "Divide Vector4 by float"}},
            {SubComp, {"== Vec2", "== Vec3", "== Vec4", "!= Vec2", "!= Vec3", "!= Vec4"}},
            {SubOthers,
             {"Cross Product",   "Distance",       "Dot Product",        "Lerp Vector2",    "Lerp Vector3",
              "SLerp Vector3",   "Vector3 Length", "Vector3 Projection", "Vector3 1Length", "Vector3 Normalize",
              "Vector3 Reflect", "Look At",        "Vector3 Rotate",     "Vector3 Scale",   "Vector3 Translate",
              "Conjugate",       "Negate Vec2",    "Negate Vec3",        "Negate Vec4",     "Transform Direction",
              "Rotate Vector",   "Set Rotation",   "DEG to RAD",         "RAD to DEG",      "ClampByMagnitude"}},
        });
}

}  // namespace
