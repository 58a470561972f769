/*
 * Checks the math types against values worked out by hand, mostly as tables of cases run through a
 * loop that prints the failing input. Near, SameRotation and NearMatrix compare with a tolerance
 * and report both values on failure; plain equality is used where the result should be exact or
 * where a type's own == is meant. Together the cases pin down shared conventions: a left-handed
 * basis, angles in degrees, Euler turns in the order z, x, y, and column-major matrices. Changing
 * one of these breaks tests in several groups at once.
 */
#include "zelto/Math.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <set>
#include <stdexcept>

using namespace zelto;

namespace {

constexpr float kTol = 1e-4f;

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tol = kTol) {
    // Bounds the length of the difference vector, not each component on its own.
    if ((actual - expected).length() <= tol) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << actual << " expected " << expected;
}

// Compares where the basis goes: Quaternion == is coarse (about 0.16 degrees) and treats -q as different.
::testing::AssertionResult SameRotation(Quaternion actual, Quaternion expected) {
    // Where the three basis vectors land fixes a rotation completely, and q and -q send them to
    // the same places.
    for (Vector3 v : {Vector3::right(), Vector3::up(), Vector3::forward()}) {
        if ((actual * v - expected * v).length() > kTol) {
            return ::testing::AssertionFailure() << actual << " expected " << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult NearMatrix(const Matrix4& actual, const Matrix4& expected, float tol = kTol) {
    // The tolerance applies to each of the 16 elements, so one bad entry fails the comparison.
    for (int i = 0; i < 16; ++i) {
        if (std::fabs(actual.m[i] - expected.m[i]) > tol) {
            return ::testing::AssertionFailure() << "\n" << actual << "\nexpected\n" << expected;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace

// ---- math ----

TEST(ScalarMathTest, RoundHalvesToEven) {
    struct Case { float in; int expected; };
    // 8388609 is 2^23 + 1, where neighbouring floats are 1 apart. Adding 0.5 there gives a tie
    // that rounds to the even 8388610, so that shortcut fails at the large end too.
    const Case cases[] = {
        {0.5f, 0}, {1.5f, 2}, {2.5f, 2}, {3.5f, 4}, {-0.5f, 0}, {-1.5f, -2}, {-2.5f, -2},
        // floor(x + 0.5) would give 1 here because the sum rounds up in float.
        {0.49999997f, 0}, {0.50000006f, 1}, {-3.7f, -4}, {2.4f, 2}, {8388609.0f, 8388609},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(math::NearestInt(c.in), c.expected) << c.in;
        EXPECT_EQ(math::Round(c.in), static_cast<float>(c.expected)) << c.in;
    }
    // EXPECT_EQ treats -0 and 0 as equal, so the sign that rounding keeps needs a check of its
    // own.
    EXPECT_TRUE(std::signbit(math::Round(-0.5f)));
    EXPECT_FALSE(std::signbit(math::Round(0.5f)));
}

TEST(ScalarMathTest, NearlyEqual) {
    struct Case { float a, b; bool expected; };
    // The tolerance grows with the operands: a gap of 0.5 passes at one million, while 0.00001
    // already fails at 1. Near zero it almost vanishes, so 1e-40 differs from 0 and only the
    // smallest subnormal still matches.
    const Case cases[] = {
        {1.0f, 1.0f + 1e-7f, true},  {1.0f, 1.00001f, false},    {-1.0f, -1.0000001f, true},
        {1.0f, -1.0f, false},        {1e6f, 1000000.5f, true},   {1e6f, 1000002.0f, false},
        {0.0f, 0.0f, true},          {0.0f, math::SMALLEST_POSITIVE, true}, {0.0f, 1e-40f, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(math::NearlyEqual(c.a, c.b), c.expected) << c.a << " vs " << c.b;
        // Swapped operands must give the same answer, so the tolerance may not depend on just one
        // of them.
        EXPECT_EQ(math::NearlyEqual(c.b, c.a), c.expected) << c.b << " vs " << c.a;
    }
    EXPECT_EQ(std::fpclassify(math::SMALLEST_POSITIVE), FP_SUBNORMAL);
    EXPECT_EQ(math::SMALLEST_POSITIVE, 1.401298e-45f);
}

// Covers the ends where such helpers tend to differ. Lerp clamps its fraction and LerpRaw does
// not, so a fraction of 2 gives 10 and 20. StepTowards stops at the target instead of passing it,
// FractionBetween on an empty range gives 0, and Sign counts 0 as positive.
TEST(ScalarMathTest, WrappingAndInterpolation) {
    struct Case { const char* expr; float actual, expected; };
    // Repeat wraps negatives upwards: -1 + 3 = 2. Bounce runs up and back, so 4 over a length of 3
    // is one past the end, 3 - 1 = 2. AngleDifference goes from the first angle to the second the
    // short way: 350 - 10 = 340, which is -20. LerpDegrees adds half of the +20 turn to 350 and
    // leaves 360 unwrapped. SmoothLerp at 0.25 uses 3 * 0.0625 - 2 * 0.015625 = 0.15625 of the
    // span.
    const Case cases[] = {
        {"Repeat(-1, 3)", math::Repeat(-1.0f, 3.0f), 2.0f},
        {"Repeat(7.5, 2.5)", math::Repeat(7.5f, 2.5f), 0.0f},
        {"Bounce(4, 3)", math::Bounce(4.0f, 3.0f), 2.0f},
        {"Bounce(-1, 3)", math::Bounce(-1.0f, 3.0f), 1.0f},
        {"AngleDifference(10, 350)", math::AngleDifference(10.0f, 350.0f), -20.0f},
        {"AngleDifference(1080, 90)", math::AngleDifference(1080.0f, 90.0f), 90.0f},
        {"LerpDegrees(350, 10, 0.5)", math::LerpDegrees(350.0f, 10.0f, 0.5f), 360.0f},
        {"Lerp(0, 10, 2)", math::Lerp(0.0f, 10.0f, 2.0f), 10.0f},
        {"LerpRaw(0, 10, 2)", math::LerpRaw(0.0f, 10.0f, 2.0f), 20.0f},
        {"FractionBetween(10, 20, 15)", math::FractionBetween(10.0f, 20.0f, 15.0f), 0.5f},
        {"FractionBetween(5, 5, 7)", math::FractionBetween(5.0f, 5.0f, 7.0f), 0.0f},
        {"SmoothLerp(0, 10, 0.25)", math::SmoothLerp(0.0f, 10.0f, 0.25f), 1.5625f},
        {"StepTowards(9, 10, 3)", math::StepTowards(9.0f, 10.0f, 3.0f), 10.0f},
        {"StepTowards(0, -10, 3)", math::StepTowards(0.0f, -10.0f, 3.0f), -3.0f},
        {"Sign(0)", math::Sign(0.0f), 1.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(c.actual, c.expected) << c.expr;
}

// ---- Vectors ----

TEST(MathVectorTest, Geometry) {
    // Left-handed basis.
    EXPECT_TRUE(Near(Vector3::Cross(Vector3::right(), Vector3::up()), Vector3::forward()));
    EXPECT_NEAR(Vector3::Angle(Vector3::right(), {1, 1, 0}), 45.0f, kTol);
    EXPECT_NEAR(Vector2::Angle(Vector2::right(), Vector2::down()), 90.0f, kTol);
    // A zero vector has no direction; the result is exactly 0 rather than NaN.
    EXPECT_EQ(Vector3::Angle(Vector3::zero(), Vector3::right()), 0.0f);
    // The angle is signed by the axis: about up, turning from forward to right is positive and to
    // left negative.
    EXPECT_NEAR(Vector3::AngleAbout(Vector3::forward(), Vector3::right(), Vector3::up()), 90.0f, kTol);
    EXPECT_NEAR(Vector3::AngleAbout(Vector3::forward(), Vector3::left(), Vector3::up()), -90.0f, kTol);

    // The length of the target does not matter: the dot product is 5, the squared length 25, and 5
    // / 25 * 5 gives 1.
    EXPECT_TRUE(Near(Vector3::Project({1, 1, 0}, {0, 5, 0}), {0, 1, 0}));
    // Projecting on a zero vector yields zero instead of dividing by its zero length.
    EXPECT_TRUE(Near(Vector3::Project({1, 1, 0}, Vector3::zero()), Vector3::zero()));
    EXPECT_TRUE(Near(Vector3::FlattenOnPlane({1, 1, 0}, {0, 3, 0}), {1, 0, 0}));
    // The input has length 5, so a limit of 2.5 halves each component.
    EXPECT_TRUE(Near(Vector3::ClampLength({3, 4, 0}, 2.5f), {1.5f, 2, 0}));
    EXPECT_TRUE(Near(Vector3::StepTowards(Vector3::zero(), {10, 0, 0}, 3), {3, 0, 0}));
    EXPECT_TRUE(Near(Vector3::StepTowards({9, 0, 0}, {10, 0, 0}, 3), {10, 0, 0}));
    EXPECT_TRUE(Near(Vector3::Lerp(Vector3::zero(), Vector3::one(), 2), Vector3::one()));
    // Too short to have a reliable direction, so it normalises to zero instead of being blown up
    // to unit length.
    EXPECT_TRUE(Near(Vector3{1e-6f, 0, 0}.normalized(), Vector3::zero()));
    EXPECT_TRUE(Near(Vector3{0, 0, 4}.normalized(), Vector3::forward()));

    // Equality tolerates float noise but not real differences.
    EXPECT_EQ((Vector3{1, 2, 3}), (Vector3{1, 2, 3.000001f}));
    // The limit of == lies between the two cases: a gap of 0.000001 passes and one of 0.0001 does
    // not.
    EXPECT_NE((Vector3{1, 2, 3}), (Vector3{1, 2, 3.0001f}));
    EXPECT_NE((Vector2{1, 2}), (Vector2{1.0001f, 2}));

    EXPECT_EQ(Vector3::From(Vector2{1, 2}, 3), (Vector3{1, 2, 3}));
    EXPECT_EQ(Vector2::From(Vector3{1, 2, 3}), (Vector2{1, 2}));
    EXPECT_EQ(Vector4::From(Vector3{1, 2, 3}, 4), (Vector4{1, 2, 3, 4}));
    Vector3 v{1, 2, 3};
    // The index operator returns a reference, so the write reaches z. Index 3 is one past the last
    // component and throws.
    v[2] = 7;
    EXPECT_EQ(v.z, 7);
    EXPECT_THROW(v[3], std::out_of_range);
}

// ---- Quaternion ----

TEST(MathQuaternionTest, EulerRotatesZThenXThenY) {
    struct Case { Vector3 euler, in, expected; };
    // Each case gives a different answer under any other axis order or sign convention.
    const Case cases[] = {
        {{0, 90, 0}, Vector3::forward(), Vector3::right()},
        {{90, 0, 0}, Vector3::forward(), Vector3::down()},
        {{0, 0, 90}, Vector3::right(), Vector3::up()},
        {{90, 90, 0}, Vector3::forward(), Vector3::down()},
        {{90, 90, 0}, Vector3::right(), Vector3::back()},
        {{90, 90, 0}, Vector3::up(), Vector3::right()},
        {{0, 90, 90}, Vector3::right(), Vector3::up()},
        {{90, 0, 90}, Vector3::right(), Vector3::forward()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::Euler(c.euler) * c.in, c.expected)) << "Euler" << c.euler << " * " << c.in;
    }

    // Angles that are not multiples of 90, with some beyond a quarter or half turn, so that all
    // three axes mix.
    const Vector3 angles[] = {{30, 45, 60}, {-20, 170, 10}, {120, -75, 200}};
    for (Vector3 e : angles) {
        // The rightmost factor acts first, so this product turns about z, then x, then y.
        const Quaternion composed = Quaternion::AroundAxis(e.y, Vector3::up()) *
                                    Quaternion::AroundAxis(e.x, Vector3::right()) *
                                    Quaternion::AroundAxis(e.z, Vector3::forward());
        EXPECT_TRUE(SameRotation(Quaternion::Euler(e.x, e.y, e.z), composed)) << e;
        for (Vector3 v : {Vector3::right(), Vector3::up(), Vector3::forward()}) {
            // Applies the turns to the vector one at a time. This checks that multiplying
            // quaternions means the same as rotating in sequence, which the composed form alone
            // takes for granted.
            const Vector3 stepwise = Quaternion::AroundAxis(e.y, Vector3::up()) *
                                     (Quaternion::AroundAxis(e.x, Vector3::right()) *
                                      (Quaternion::AroundAxis(e.z, Vector3::forward()) * v));
            EXPECT_TRUE(Near(Quaternion::Euler(e) * v, stepwise)) << e << " on " << v;
        }
    }
}

TEST(MathQuaternionTest, EulerAnglesRoundTrip) {
    struct Case { Vector3 in, expected; };
    // Results are reported in [0, 360): -10 comes back as 350, 400 as 40 and -720 as 0.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}},
        {{10, 20, 30}, {10, 20, 30}},
        {{-10, -20, -30}, {350, 340, 330}},
        {{45, 400, -720}, {45, 40, 0}},
        // Past the pole x folds back and y, z flip by half a turn.
        {{100, 0, 0}, {80, 180, 180}},
        // Straight up or down all yaw lands in y.
        {{90, 45, 0}, {90, 45, 0}},
        {{-90, 10, 0}, {270, 10, 0}},
    };
    for (const Case& c : cases) {
        const Vector3 out = Quaternion::Euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            // Compares through AngleDifference so that a result just below 360 counts as close to
            // 0.
            EXPECT_NEAR(math::AngleDifference(out[i], c.expected[i]), 0.0f, 1e-2f) << c.in << " gave " << out;
        }
    }

    // Every rotation, including the poles, must come back through Euler and stay in [0, 360).
    for (float x = -180; x <= 180; x += 30) {
        // The x steps of 30 land exactly on both poles, -90 and 90. With 13, 9 and 7 values the
        // grid covers 819 combinations.
        for (float y = -180; y <= 180; y += 45) {
            for (float z = -180; z <= 180; z += 60) {
                const Quaternion q = Quaternion::Euler(x, y, z);
                const Vector3 e = q.eulerAngles();
                for (int i = 0; i < 3; ++i) {
                    EXPECT_TRUE(e[i] >= 0.0f && e[i] < 360.0f) << e;
                }
                // Different angle triples can describe one rotation, so the rotation is compared
                // and not the input angles.
                EXPECT_TRUE(SameRotation(Quaternion::Euler(e), q)) << Vector3{x, y, z} << " gave " << e;
            }
        }
    }
}

TEST(MathQuaternionTest, AroundAxis) {
    struct Case { float angle; Vector3 axis, in, expected; };
    // The half turn about the diagonal (2, 2, 0) swaps x and y, which takes right to up. A zero
    // axis gives no rotation, whatever the angle.
    const Case cases[] = {
        {90, Vector3::up(), Vector3::forward(), Vector3::right()},
        {90, Vector3::right(), Vector3::forward(), Vector3::down()},
        {90, Vector3::forward(), Vector3::right(), Vector3::up()},
        {-90, Vector3::up(), Vector3::forward(), Vector3::left()},
        // The axis need not be normalised.
        {180, {2, 2, 0}, Vector3::right(), Vector3::up()},
        {90, Vector3::zero(), Vector3::right(), Vector3::right()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::AroundAxis(c.angle, c.axis) * c.in, c.expected))
            << c.angle << " about " << c.axis;
    }

    // For the way back the axes have unit length, since the returned axis is compared directly.
    // The 300 degree case must come back as 300 about the same axis, not as 60 about the opposite
    // one.
    struct Back { float angle; Vector3 axis; };
    const Back backs[] = {{37, Vector3{1, 2, 3}.normalized()}, {90, Vector3::up()}, {300, Vector3::back()}};
    for (const Back& b : backs) {
        float angle = 0;
        Vector3 axis;
        Quaternion::AroundAxis(b.angle, b.axis).GetAngleAndAxis(angle, axis);
        EXPECT_NEAR(angle, b.angle, 1e-3f);
        EXPECT_TRUE(Near(axis, b.axis));
    }
    // Starts at a value the call must overwrite, so the 0 below is known to come from
    // GetAngleAndAxis. Identity has no axis of its own, and right is what it reports.
    float angle = -1;
    Vector3 axis;
    Quaternion::identity().GetAngleAndAxis(angle, axis);
    EXPECT_EQ(angle, 0.0f);
    EXPECT_TRUE(Near(axis, Vector3::right()));
}

TEST(MathQuaternionTest, Facing) {
    struct Case { Vector3 forward, up, expectedUp; };
    // Forward may have any length. For forward (1, 1, 0), removing its share from up leaves (-0.5,
    // 0.5, 0), which normalises to the expected (-1, 1, 0) direction.
    const Case cases[] = {
        {Vector3::right(), Vector3::up(), Vector3::up()},
        {Vector3::forward(), Vector3::right(), Vector3::right()},
        {{0, 0, -2}, Vector3::down(), Vector3::down()},
        // Up that is not perpendicular to forward is projected onto the view plane.
        {{1, 1, 0}, Vector3::up(), Vector3{-1, 1, 0}.normalized()},
        {{0, 0, 3}, {1, 1, 1}, Vector3{1, 1, 0}.normalized()},
    };
    for (const Case& c : cases) {
        const Quaternion q = Quaternion::Facing(c.forward, c.up);
        EXPECT_TRUE(Near(q * Vector3::forward(), c.forward.normalized())) << c.forward << " up " << c.up;
        EXPECT_TRUE(Near(q * Vector3::up(), c.expectedUp)) << c.forward << " up " << c.up;
        // No mirroring: right = up x forward.
        EXPECT_TRUE(Near(q * Vector3::right(), Vector3::Cross(c.expectedUp, c.forward.normalized())));
    }
    // Leaves out the up argument, so this also covers its default.
    EXPECT_TRUE(SameRotation(Quaternion::Facing(Vector3::right()), Quaternion::Euler(0, 90, 0)));
    // With no direction to face the result is identity.
    EXPECT_TRUE(SameRotation(Quaternion::Facing(Vector3::zero()), Quaternion::identity()));
    // Forward parallel to up still faces forward.
    EXPECT_TRUE(Near(Quaternion::Facing(Vector3::up(), Vector3::up()) * Vector3::forward(), Vector3::up()));
}

TEST(MathQuaternionTest, FromToAndInterpolation) {
    struct Case { Vector3 from, to; };
    // For opposite vectors any perpendicular axis gives a valid half turn, so the loop checks only
    // where the start vector lands, not which rotation was chosen. Lengths are ignored, as (0, -2,
    // 0) shows.
    const Case cases[] = {
        {Vector3::forward(), Vector3::right()},
        {{1, 2, 3}, {-3, 0.5f, 2}},
        {Vector3::right(), Vector3::left()},
        {Vector3::up(), {0, -2, 0}},
        {Vector3::forward(), Vector3::forward()},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(Near(Quaternion::RotationBetween(c.from, c.to) * c.from.normalized(), c.to.normalized()))
            << c.from << " -> " << c.to;
    }

    const Quaternion yaw90 = Quaternion::Euler(0, 90, 0);
    EXPECT_NEAR(Quaternion::Angle(Quaternion::identity(), yaw90), 90.0f, 1e-3f);
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity(), yaw90, 0.5f), Quaternion::Euler(0, 45, 0)));
    // Slerp clamps the fraction to 1 and stops at the target; SlerpRaw continues to twice the
    // angle, 180 degrees.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity(), yaw90, 2.0f), yaw90));
    EXPECT_TRUE(SameRotation(Quaternion::SlerpRaw(Quaternion::identity(), yaw90, 2.0f),
                             Quaternion::Euler(0, 180, 0)));
    // The negated quaternion is the same rotation: interpolation must still take the short way.
    const Quaternion negYaw90{-yaw90.x, -yaw90.y, -yaw90.z, -yaw90.w};
    // Without a sign correction the path would run the long way round, 270 degrees, and its
    // midpoint would be a turn of -135 instead of 45.
    EXPECT_TRUE(SameRotation(Quaternion::Slerp(Quaternion::identity(), negYaw90, 0.5f), Quaternion::Euler(0, 45, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::Lerp(Quaternion::identity(), negYaw90, 0.5f), Quaternion::Euler(0, 45, 0)));
    // The last argument is the largest turn in degrees: 10 moves part of the way, and 200 stops at
    // the target without overshooting.
    EXPECT_TRUE(SameRotation(Quaternion::TurnTowards(Quaternion::identity(), yaw90, 10), Quaternion::Euler(0, 10, 0)));
    EXPECT_TRUE(SameRotation(Quaternion::TurnTowards(Quaternion::identity(), yaw90, 200), yaw90));

    const Quaternion q = Quaternion::Euler(12, -70, 33);
    EXPECT_TRUE(SameRotation(Quaternion::Inverse(q) * q, Quaternion::identity()));
    EXPECT_TRUE(Near(Quaternion::Inverse(q) * (q * Vector3{1, 2, 3}), {1, 2, 3}));
}

// ---- Matrix4 ----

TEST(MathMatrixTest, ComposeInverseAndMultiply) {
    const Matrix4 m = Matrix4::Compose({1, 2, 3}, Quaternion::Euler(0, 90, 0), {2, 2, 2});
    // Traced through: forward scales to (0, 0, 2), turns to (2, 0, 0) and moves to (3, 2, 3).
    EXPECT_TRUE(Near(m.ProjectPoint(Vector3::forward()), {3, 2, 3}));
    EXPECT_TRUE(Near(m.ApplyToPoint(Vector3::forward()), {3, 2, 3}));
    // A direction takes the scale and rotation but not the translation.
    EXPECT_TRUE(Near(m.ApplyToDirection(Vector3::forward()), {2, 0, 0}));
    // Compose is translate * rotate * scale.
    EXPECT_TRUE(NearMatrix(m, Matrix4::Translate({1, 2, 3}) * Matrix4::Rotate(Quaternion::Euler(0, 90, 0)) *
                                  Matrix4::Scale({2, 2, 2})));

    // Uneven scale with one negative factor, so that an inverse relying on uniform scale or on a
    // lack of mirroring would fail.
    const Matrix4 skewed = Matrix4::Compose({-4, 0.5f, 7}, Quaternion::Euler(30, -60, 15), {0.5f, 3, -1.5f});
    const Matrix4 projection = Matrix4::Perspective(60, 1.5f, 0.1f, 100);
    // The projection has a last row other than (0, 0, 0, 1), so the inverse must handle a full 4x4
    // matrix. It is checked from both sides.
    for (const Matrix4& a : {m, skewed, projection, projection * skewed}) {
        const Matrix4 inv = a.inverse();
        EXPECT_TRUE(NearMatrix(a * inv, Matrix4::identity())) << a;
        EXPECT_TRUE(NearMatrix(inv * a, Matrix4::identity())) << a;
    }
    const Vector3 p{0.3f, -2, 5};
    EXPECT_TRUE(Near(skewed.inverse().ProjectPoint(skewed.ProjectPoint(p)), p));
    // Rotation and translation leave the determinant alone, so it is the product of the three
    // scale factors, -2.25.
    EXPECT_NEAR(skewed.determinant(), 0.5f * 3 * -1.5f, kTol);
    // A matrix that flattens an axis has no inverse; the zero matrix is returned in its place.
    EXPECT_EQ(Matrix4::Scale({1, 0, 1}).inverse(), Matrix4::zero());

    // The projective divide is what separates ProjectPoint from ApplyToPoint.
    Matrix4 homogeneous = Matrix4::identity();
    // Makes w come out as 2 for any point, so ProjectPoint halves the result while ApplyToPoint
    // ignores w.
    homogeneous(3, 3) = 2;
    EXPECT_TRUE(Near(homogeneous.ProjectPoint({2, 4, 6}), {1, 2, 3}));
    EXPECT_TRUE(Near(homogeneous.ApplyToPoint({2, 4, 6}), {2, 4, 6}));
}

TEST(MathMatrixTest, LayoutAndDecomposition) {
    const Quaternion rot = Quaternion::Euler(20, 130, -45);
    const Matrix4 m = Matrix4::Compose({1, 2, 3}, rot, {2, 3, 4});
    // Column-major storage with translation in column 3.
    EXPECT_EQ(m.m[12], 1.0f);
    EXPECT_EQ(m(1, 3), 2.0f);
    EXPECT_EQ(m.ColumnAt(3), (Vector4{1, 2, 3, 1}));
    EXPECT_EQ(m.RowAt(3), (Vector4{0, 0, 0, 1}));
    // Arguments are row, then column: row 2 of column 1 is stored at index 1 * 4 + 2 = 6.
    EXPECT_EQ(m(2, 1), m.m[1 * 4 + 2]);
    EXPECT_EQ(m.transpose()(1, 2), m(2, 1));

    Matrix4 edited = Matrix4::identity();
    edited.ReplaceColumn(3, {5, 6, 7, 1});
    edited(0, 1) = 9;
    // Up has y = 1, so x becomes 9 + 5 = 14, y becomes 1 + 6 = 7 and z is the translation 7. Both
    // edits must have reached the stored elements.
    EXPECT_TRUE(Near(edited.ProjectPoint(Vector3::up()), {14, 7, 7}));
    EXPECT_THROW(edited(4, 0), std::out_of_range);

    struct Case { Vector3 pos; Quaternion rot; Vector3 scale; };
    // The last case mirrors. The matrix alone does not tell which axis was flipped, so its
    // expected scale relies on the negative sign being reported on x.
    const Case cases[] = {
        {{1, 2, 3}, rot, {2, 3, 4}},
        {{0, 0, 0}, Quaternion::Euler(90, 0, 0), {1, 1, 1}},
        {{-5, 0, 2}, Quaternion::Euler(0, 180, 10), {-2, 1, 0.5f}},
    };
    for (const Case& c : cases) {
        const Matrix4 trs = Matrix4::Compose(c.pos, c.rot, c.scale);
        EXPECT_TRUE(Near(trs.GetPosition(), c.pos));
        EXPECT_TRUE(Near(trs.approxScale(), c.scale));
        EXPECT_TRUE(SameRotation(trs.rotation(), c.rot)) << trs;
        // Putting the parts back together must give the same matrix, which also checks that
        // position, rotation and scale agree with one another.
        EXPECT_TRUE(NearMatrix(Matrix4::Compose(trs.GetPosition(), trs.rotation(), trs.approxScale()), trs));
    }
}

TEST(MathMatrixTest, PerspectiveMapsNearFarToClipRange) {
    struct Case { float fov, aspect, zNear, zFar; };
    // The middle case is easy to follow by hand: with 90 degrees and near plane 1 the half height
    // is tan(45) = 1, so the corner is (1, 1, -1).
    const Case cases[] = {{60, 16.0f / 9.0f, 0.3f, 1000}, {90, 1, 1, 10}, {45, 0.75f, 0.01f, 50}};
    for (const Case& c : cases) {
        const Matrix4 p = Matrix4::Perspective(c.fov, c.aspect, c.zNear, c.zFar);
        // The camera looks down -z.
        EXPECT_NEAR(p.ProjectPoint({0, 0, -c.zNear}).z, -1.0f, 1e-4f) << c.fov;
        EXPECT_NEAR(p.ProjectPoint({0, 0, -c.zFar}).z, 1.0f, 1e-3f) << c.fov;
        // The frustum corner on the near plane maps to the clip corner.
        const float halfHeight = c.zNear * std::tan(c.fov * math::DEG_TO_RAD / 2);
        // Only the horizontal extent is multiplied by the aspect, so the field of view is the
        // vertical one.
        const Vector3 corner = p.ProjectPoint({halfHeight * c.aspect, halfHeight, -c.zNear});
        EXPECT_TRUE(Near(corner, {1, 1, -1})) << c.fov;
    }

    // The arguments are left, right, bottom, top, near and far. Opposite corners of the box must
    // land on opposite clip corners, with depth measured along -z here as well.
    const Matrix4 o = Matrix4::Ortho(-2, 6, -1, 3, 0.5f, 10);
    EXPECT_TRUE(Near(o.ProjectPoint({-2, -1, -0.5f}), {-1, -1, -1}));
    EXPECT_TRUE(Near(o.ProjectPoint({6, 3, -10}), {1, 1, 1}));
}

TEST(MathMatrixTest, LookAtPlacesObjectFacingTarget) {
    // The offset is (3, 0, 4), of length 5, which is why five units along forward reach the target
    // exactly. It has no y part, so up stays up.
    const Vector3 from{1, 2, 3}, to{4, 2, 7};
    // The result places an object in the world and is not a view matrix: it takes the origin to
    // the eye point.
    const Matrix4 m = Matrix4::LookAt(from, to, Vector3::up());
    EXPECT_TRUE(Near(m.ProjectPoint(Vector3::zero()), from));
    EXPECT_TRUE(Near(m.ProjectPoint(Vector3::forward() * 5), to));
    EXPECT_TRUE(Near(m.ApplyToDirection(Vector3::up()), Vector3::up()));
}

// ---- Colours ----

TEST(MathColorTest, ColorBytesConversion) {
    struct Case { Color color; ColorBytes expected; };
    // Channels are scaled by 255: 0.998 gives 254.49 and rounds to 254, 0.5 gives 127.5 and rounds
    // to 128, and 0.002 gives 0.51 and rounds to 1.
    const Case cases[] = {
        {Color::white(), {255, 255, 255, 255}},
        {Color::clear(), {0, 0, 0, 0}},
        // Rounds rather than truncates, and clamps out-of-range channels.
        {{0.999f, 0.998f, 0.5f, 0.002f}, {255, 254, 128, 1}},
        {{1.5f, -0.2f, 0.25f, 1}, {255, 0, 64, 255}},
    };
    for (const Case& c : cases) EXPECT_EQ(ColorBytes::From(c.color), c.expected) << c.color;

    EXPECT_EQ(Color::From(ColorBytes{255, 0, 51, 255}), (Color{1, 0, 0.2f, 1}));
    // Goes through all 256 byte values, so converting to float and back must not shift a single
    // one.
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<uint8_t>(v);
        const ColorBytes c{b, b, b, b};
        EXPECT_EQ(ColorBytes::From(Color::From(c)), c);
    }
}

TEST(MathColorTest, Interpolation) {
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 0.25f), (Color{0.25f, 0.25f, 0.25f, 1}));
    EXPECT_EQ(Color::Lerp(Color::black(), Color::white(), 3), Color::white());
    // The raw form does not clamp: twice the way from 0 to 0.5 is 1, and alpha is 1 at both ends.
    EXPECT_EQ(Color::LerpRaw(Color::black(), Color::gray(), 2), Color::white());
    // The halfway red value is 127.5 and becomes 127, so the byte version truncates where
    // ColorBytes::From rounds.
    EXPECT_EQ(ColorBytes::Lerp({0, 0, 0, 255}, {255, 100, 10, 255}, 0.5f), (ColorBytes{127, 50, 5, 255}));
    EXPECT_EQ(ColorBytes::Lerp({0, 0, 0, 255}, {255, 100, 10, 255}, -1), (ColorBytes{0, 0, 0, 255}));
    EXPECT_EQ(Color::red() * Color::gray(), (Color{0.5f, 0, 0, 1}));
}

// ---- Rect ----

TEST(MathRectTest, ContainsIsInclusiveMinExclusiveMax) {
    const Rect r{0, 0, 10, 5};
    struct Case { Vector2 p; bool inside; };
    // With the maximum edges excluded, two rectangles that share an edge never both contain a
    // point on it.
    const Case cases[] = {
        {{0, 0}, true},      {{5, 2.5f}, true},  {{9.99f, 4.99f}, true}, {{10, 0}, false},
        {{0, 5}, false},     {{10, 5}, false},   {{-0.01f, 1}, false},   {{3, -0.01f}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(r.Contains(c.p), c.inside) << c.p;
}

TEST(MathRectTest, EdgesAndOverlap) {
    Rect r{1, 2, 10, 4};
    // Moves one edge and keeps the opposite one: the right edge stays at 11, so the width drops
    // from 10 to 8.
    r.SetLeftEdge(3);
    EXPECT_EQ(r, (Rect{3, 2, 8, 4}));
    // The top edge is the larger y here: y stays at 2 and the height becomes 10 - 2 = 8.
    r.SetTopEdge(10);
    EXPECT_EQ(r, (Rect{3, 2, 8, 8}));
    // The maximum corner stays at (11, 10), so the size grows to 11 by 10. SetCenter below keeps
    // that size and moves the whole rectangle.
    r.SetMinCorner({0, 0});
    EXPECT_EQ(r.max(), (Vector2{11, 10}));
    r.SetCenter({0, 0});
    EXPECT_EQ(r, (Rect{-5.5f, -5, 11, 10}));
    // Takes minimum x and y, then maximum x and y, so the size is 4 - 1 by 8 - 2.
    EXPECT_EQ(Rect::FromEdges(1, 2, 4, 8), (Rect{1, 2, 3, 6}));

    const Rect a{0, 0, 2, 2};
    EXPECT_TRUE(a.Overlaps({1, 1, 2, 2}));
    EXPECT_FALSE(a.Overlaps({2, 0, 2, 2}));  // touching edges only
    EXPECT_FALSE(a.Overlaps({0, 3, 2, 2}));
}

// ---- Random ----

TEST(MathRandomTest, SameSeedSameSequence) {
    Random a(42), b(42), c(43);
    bool differs = false;
    for (int i = 0; i < 100; ++i) {
        const float va = a.value();
        EXPECT_EQ(va, b.value());
        EXPECT_EQ(a.Range(0, 1000), b.Range(0, 1000));
        // A single differing draw out of the hundred is enough, since two seeds may give equal
        // values now and then.
        differs |= va != c.value();
    }
    EXPECT_TRUE(differs);

    // By now both generators have advanced; the same new seed must bring them back to equal
    // states.
    a.Reseed(7);
    b.Reseed(7);
    EXPECT_EQ(a.Range(-5.0f, 5.0f), b.Range(-5.0f, 5.0f));
    EXPECT_EQ(a.PointOnSphere(), b.PointOnSphere());
}

TEST(MathRandomTest, RangeEnds) {
    Random rng(1);
    std::set<int> seen;
    // For integers the upper end is excluded, so 3 must be missing from the set. A thousand draws
    // over five values make it very unlikely that one is missed.
    for (int i = 0; i < 1000; ++i) seen.insert(rng.Range(-2, 3));
    EXPECT_EQ(seen, (std::set<int>{-2, -1, 0, 1, 2}));
    // An empty or reversed range returns the first argument instead of failing.
    EXPECT_EQ(rng.Range(5, 5), 5);
    EXPECT_EQ(rng.Range(5, 1), 5);
    for (int i = 0; i < 100; ++i) {
        // The width of this range does not fit in an int, so computing it with plain int
        // arithmetic would overflow.
        const int v = rng.Range(INT_MIN, INT_MAX);
        EXPECT_LT(v, INT_MAX);
    }

    // Both float ends must come up (about 11 million draws for this seed).
    bool sawMin = false, sawMax = false;
    // Unlike the integer form, the float form includes its upper end. The loop stops once both
    // ends have been seen; the limit only bounds a run in which one never appears.
    for (int i = 0; i < 40'000'000 && !(sawMin && sawMax); ++i) {
        const float v = rng.Range(2.0f, 4.0f);
        // An assertion, so the first value out of range ends the test instead of repeating the
        // failure millions of times.
        ASSERT_TRUE(v >= 2.0f && v <= 4.0f) << v;
        sawMin |= v == 2.0f;
        sawMax |= v == 4.0f;
    }
    EXPECT_TRUE(sawMin);
    EXPECT_TRUE(sawMax);
}

TEST(MathRandomTest, GeometricSamples) {
    Random rng(99);
    Vector3 sum;
    for (int i = 0; i < 2000; ++i) {
        const Vector3 on = rng.PointOnSphere();
        EXPECT_NEAR(on.length(), 1.0f, 1e-5f);
        // The mean of 2000 evenly spread unit vectors has a length of about 1 / sqrt(2000), or
        // 0.022, far below the 0.1 limit. Points from a single hemisphere would average about 0.5.
        sum += on;
        // The small margin allows for rounding in the length itself.
        EXPECT_LE(rng.PointInBall().length(), 1.0f + 1e-6f);
        EXPECT_LE(rng.PointInDisc().length(), 1.0f + 1e-6f);
        const Quaternion q = rng.rotation();
        // The dot product with itself is the squared length, so this checks that the random
        // rotation is a unit quaternion.
        EXPECT_NEAR(Quaternion::Dot(q, q), 1.0f, 1e-5f);
    }
    // A biased sampler (one hemisphere, one axis) would not average out.
    EXPECT_LT((sum / 2000.0f).length(), 0.1f);
}
