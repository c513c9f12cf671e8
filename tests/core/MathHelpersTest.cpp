// BK::Math helpers: the clamp, axis-angle, decomposition and rotation-between results.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "core/MathHelpers.h"

namespace {

using BK::Math::Mat3;
using BK::Math::Mat4;
using BK::Math::Quat;
using BK::Math::Vec3;
using BK::Math::Vec4;

void ExpectVec3Near(const Vec3& actual, const Vec3& expected, float tolerance = 1e-6f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Takes the expected parts with w last, unlike Quat's constructor. Signs count: q and -q describe
// the same rotation but do not match here.
void ExpectQuatNear(const Quat& actual, float x, float y, float z, float w) {
    EXPECT_NEAR(actual.x, x, 1e-6f);
    EXPECT_NEAR(actual.y, y, 1e-6f);
    EXPECT_NEAR(actual.z, z, 1e-6f);
    EXPECT_NEAR(actual.w, w, 1e-6f);
}

TEST(MathTypesTest, QuaternionIsStoredXYZW) {
    const Quat q(4.0f, 1.0f, 2.0f, 3.0f);  // glm's constructor takes w first
    // Copying the raw bytes checks the memory layout itself, which reading the named members could
    // not show.
    float raw[4];
    std::memcpy(raw, &q, sizeof raw);
    EXPECT_EQ(raw[0], 1.0f);
    EXPECT_EQ(raw[1], 2.0f);
    EXPECT_EQ(raw[2], 3.0f);
    EXPECT_EQ(raw[3], 4.0f);
}

TEST(MathHelpersTest, ClampMagnitude) {
    struct Case {
        Vec3 v;
        float max;
        Vec3 expected;
    };
    // The vector (3, 4, 0) has length 5, so a max of 2.5 scales it by 2.5 / 5 = 0.5, and -2.5
    // scales it by -0.5. A max of 10 is above the length and leaves it alone.
    const Case cases[] = {
        {{3, 4, 0}, 5.0f, {3, 4, 0}},  // length equal to max: unchanged
        {{3, 4, 0}, 2.5f, {1.5f, 2, 0}},    {{3, 4, 0}, 10.0f, {3, 4, 0}},
        {{3, 4, 0}, -2.5f, {-1.5f, -2, 0}},  // negative max flips the direction
        {{0, 0, 0}, 1.0f, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.max);
        ExpectVec3Near(BK::Math::ClampMagnitude(c.v, c.max), c.expected);
    }

    // Length 0 is still greater than a max of -1, so the zero vector gets scaled and 0 / 0 makes
    // every component NaN. NaN compares unequal to everything, hence isnan instead of the near
    // check.
    const Vec3 zero = BK::Math::ClampMagnitude(Vec3(0.0f), -1.0f);
    EXPECT_TRUE(std::isnan(zero.x) && std::isnan(zero.y) && std::isnan(zero.z));
}

TEST(MathHelpersTest, AngleAxisNormalisesTheAxis) {
    // A quarter turn has a half angle of 45 degrees, whose sine and cosine are both 0.7071068. The
    // axis has length 2; used as given, it would double z to 1.4142136.
    ExpectQuatNear(BK::Math::AngleAxis(3.14159265f / 2.0f, Vec3(0, 0, 2)), 0, 0, 0.7071068f, 0.7071068f);
    ExpectQuatNear(BK::Math::AngleAxis(0.0f, Vec3(1, 0, 0)), 0, 0, 0, 1);
}

TEST(MathHelpersTest, DecomposeTransformSplitsTranslationRotationScale) {
    const Mat4 rotation = glm::rotate(Mat4(1.0f), 0.6f, glm::normalize(Vec3(1, 2, 3)));
    // Scale is applied first, then rotation, then translation. Each of the first three columns is
    // therefore a rotation column times its own factor, and the column lengths give back 2, 3 and
    // 0.5.
    const Mat4 m = glm::translate(Mat4(1.0f), Vec3(1, -2, 3)) * rotation * glm::scale(Mat4(1.0f), Vec3(2, 3, 0.5f));
    Vec3 translation, scale;
    Mat3 rot;
    BK::Math::DecomposeTransform(m, translation, rot, scale);
    ExpectVec3Near(translation, Vec3(1, -2, 3));
    ExpectVec3Near(scale, Vec3(2, 3, 0.5f), 1e-5f);
    // glm matrices are indexed by column, so rot[i] is compared with the upper three components of
    // rotation column i.
    for (int i = 0; i < 3; ++i) {
        ExpectVec3Near(rot[i], Vec3(rotation[i]), 1e-5f);
    }
}

TEST(MathHelpersTest, DecomposeTransformCountsTheFourthRowAndCopiesZeroScaleColumns) {
    Mat4 m(1.0f);
    // The length is sqrt(3*3 + 4*4) = 5, so x becomes 3 / 5 = 0.6. The fourth component affects
    // the scale although the 3x3 result has no place for it.
    m[0] = Vec4(3, 0, 0, 4);  // length over all four components: 5
    // Dividing this column by its length of 0 would give NaN; it has to come back as zeros with a
    // scale of 0.
    m[1] = Vec4(0.0f);
    m[2] = Vec4(0, 0, 2e-6f, 0);  // below 1e-5: copied undivided
    m[3] = Vec4(7, 8, 9, 1);
    Vec3 translation, scale;
    Mat3 rot;
    BK::Math::DecomposeTransform(m, translation, rot, scale);
    ExpectVec3Near(translation, Vec3(7, 8, 9));
    EXPECT_FLOAT_EQ(scale[0], 5.0f);
    EXPECT_EQ(scale[1], 0.0f);
    EXPECT_FLOAT_EQ(scale[2], 2e-6f);
    ExpectVec3Near(rot[0], Vec3(0.6f, 0, 0));
    EXPECT_EQ(rot[1], Vec3(0.0f));
    EXPECT_EQ(rot[2], Vec3(0, 0, 2e-6f));
}

TEST(MathHelpersTest, RotationBetween) {
    // A rotation by pi stores the cosine of pi / 2 in w. In float that is a tiny negative number,
    // so the expected values use the same computation.
    const float halfTurnW = std::cos(1.5707964f);
    struct Case {
        const char* name;
        Vec3 from, to;
        Quat expected;  // w first
    };
    // Inputs need not have unit length. For opposite directions any perpendicular axis would do,
    // so these rows pin the one chosen: +y for x, -y for z. The nearly opposite pair has a
    // normalised dot product of about -0.99995 and gets the same half turn, not a slightly smaller
    // one.
    const Case cases[] = {
        {"opposite x", {1, 0, 0}, {-1, 0, 0}, Quat(halfTurnW, 0, 1, 0)},
        {"nearly opposite x", {2, 0, 0}, {-1, 0.01f, 0}, Quat(halfTurnW, 0, 1, 0)},
        {"opposite z", {0, 0, 1}, {0, 0, -1}, Quat(halfTurnW, 0, -1, 0)},
        {"equal", {0, 3, 4}, {0, 3, 4}, Quat(1, 0, 0, 0)},
        {"x to y", {5, 0, 0}, {0, 2, 0}, Quat(0.7071068f, 0, 0, 0.7071068f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Quat q = BK::Math::RotationBetween(c.from, c.to);
        ExpectQuatNear(q, c.expected.x, c.expected.y, c.expected.z, c.expected.w);
    }

    // The half turn's w is the float cosine of the constant, slightly negative, not zero.
    const Quat q = BK::Math::RotationBetween(Vec3(1, 0, 0), Vec3(-1, 0, 0));
    // ExpectQuatNear allows 1e-6, which cannot tell this w from zero, so the value and its sign
    // are checked separately.
    EXPECT_FLOAT_EQ(q.w, halfTurnW);
    EXPECT_LT(q.w, 0.0f);
    EXPECT_NEAR(q.w, -4.37e-8f, 1e-10f);
}

}  // namespace

TEST(FitSixteenByNine, LargestRectangleInsideTheClientArea) {
    struct Case {
        int32_t w, h, fitW, fitH;
    };
    // The tighter side decides and fractions are cut off. 1000 wide gives 1000 * 9 / 16 = 562.5,
    // so 562; 768 high gives 768 * 16 / 9 = 1365.3, so 1365. An area with no height gives 0 by 0.
    const Case cases[] = {{1920, 1080, 1920, 1080},
                          {2560, 1080, 1920, 1080},
                          {1280, 1024, 1280, 720},
                          {1000, 1000, 1000, 562},
                          {1366, 768, 1365, 768},
                          {1920, 1200, 1920, 1080},
                          {0, 0, 0, 0},
                          {800, 0, 0, 0}};
    for (const auto& c : cases) {
        // Starting from -1 shows whether both outputs are written even for an empty area.
        int32_t w = -1, h = -1;
        BK::FitSixteenByNine(c.w, c.h, w, h);
        EXPECT_EQ(w, c.fitW) << c.w << "x" << c.h;
        EXPECT_EQ(h, c.fitH) << c.w << "x" << c.h;
    }
}
