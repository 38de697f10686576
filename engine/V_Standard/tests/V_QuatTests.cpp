/*
 * Checks quaternion rotation maths against worked answers, against matrices and by round trips
 * over random rotations. AxisAngle builds the inputs and Rotated applies a quaternion to a copy of
 * a vector, so a case can be read as "this vector ends up there". The conventions pinned here are
 * that a product applies its left operand first, that +y is forward, that heading turns about z,
 * and that components are listed as w, x, y, z. A quaternion and its negative are the same
 * rotation, so tests that compare components also pin the sign of the result.
 */
#include "MathTestHelpers.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/system/V_CPU.h"

#include <gtest/gtest.h>

#include <cmath>

using MathTest::Near;
using MathTest::SameRotation;

namespace
{
V_Quat AxisAngle(float x, float y, float z, float radians)
{
    return V_Quat(x, y, z, radians);
}

// The vector is taken by value because RotateVector works in place; the caller's input stays
// usable for the next check.
V_Vector Rotated(const V_Quat& q, V_Vector v)
{
    q.RotateVector(v);
    return v;
}
} // namespace

// In the first case the z turn takes x to y and the x turn then takes y to z. Swapping the
// operands, as the second case does, leaves x alone under the x turn and then takes it to y, so a
// reversed product cannot pass both.
TEST(V_Quat, CompositionAppliesTheFirstRotationFirst)
{
    struct Case
    {
        V_Quat a, b;
        V_Vector in, out;
    };
    const Case cases[] = {
        {AxisAngle(0, 0, 1, V_PI / 2), AxisAngle(1, 0, 0, V_PI / 2), {1, 0, 0}, {0, 0, 1}},
        {AxisAngle(1, 0, 0, V_PI / 2), AxisAngle(0, 0, 1, V_PI / 2), {1, 0, 0}, {0, 1, 0}},
        {AxisAngle(0, 0, 1, V_PI / 2), AxisAngle(0, 0, 1, V_PI / 2), {1, 0, 0}, {-1, 0, 0}},
        {AxisAngle(0, 1, 0, V_PI), AxisAngle(0, 0, 1, -V_PI / 2), {0, 0, 1}, {0, 0, -1}},
    };
    for (const Case& c : cases)
    {
        V_Quat ab;
        V_Quat::Multiply(c.a, c.b, ab);
        EXPECT_TRUE(Near(Rotated(ab, c.in), c.out, 1e-3f));
        // The product agrees with the matrix product A × B.
        V_Matrix product;
        product.Multiply(V_Matrix(c.a), V_Matrix(c.b));
        EXPECT_TRUE(Near(V_Matrix(ab), product, 1e-4f));
        // The second operand is input and output at once. Exact equality is asked for, so writing
        // the result must not disturb components that are still to be read.
        V_Quat into = c.b;
        V_Quat::MultiplyInto(c.a, into);
        EXPECT_EQ(into, ab);
    }
}

TEST(V_Quat, RotationsInvertThroughTheirConjugate)
{
    MathTest::Random random;
    for (int i = 0; i < 50; ++i)
    {
        const V_Quat first = random.Rotation();
        const V_Quat last = random.Rotation();
        V_Quat back;
        // For a unit quaternion the conjugate is the inverse, so the product must come back to the
        // identity.
        V_Quat::Multiply(first, first.Conjugate(), back);
        EXPECT_TRUE(SameRotation(back, V_Quat(), 1e-5f));

        V_Quat between, composed;
        // The rotation between two others is the one applied after the first to reach the last,
        // which is why it stands on the right of the product below.
        V_Quat::GetRotationBetween(first, last, between);
        V_Quat::Multiply(first, between, composed);
        EXPECT_TRUE(SameRotation(composed, last, 1e-5f));
    }
}

TEST(V_Quat, RotationBetweenAssertsOnNonUnitInput)
{
    // The expected text is set before the call that raises it. A w of 2 gives magnitude 2, which
    // is 1.0 away from unit length and far outside the 0.05 allowed.
    VorneTest::ExpectAssertion(u"V_FABS( qFirst.Magnitude() - 1.0f ) < 0.05f");
    V_Quat out;
    V_Quat::GetRotationBetween(V_Quat::FromComponents(2, 0, 0, 0), V_Quat(), out);
}

TEST(V_Quat, AxisAngleCases)
{
    struct Case
    {
        V_Vector axis;
        float radians;
        V_Quat expected;
    };
    // The cosine and the sine of 45 degrees, the half angle of a 90-degree turn, are both
    // sqrt(0.5).
    const float h = std::sqrt(0.5f);
    // The axis is squared before it is judged: 1e-5 gives 1e-10, below the limit, while 1e-3 gives
    // 1e-6 and still counts as a direction. An axis of length 5 with a half turn gives w = cos(90
    // degrees) = 0 and z = 1, so the length does not leak into the result.
    const Case cases[] = {
        {{0, 0, 0}, 1.0f, V_Quat()},
        {{1e-5f, 0, 0}, 1.0f, V_Quat()},                               // squared length below 1e-8: identity
        {{1e-3f, 0, 0}, V_PI / 2, V_Quat::FromComponents(h, h, 0, 0)}, // tiny but usable: normalised
        {{0, 0, 5}, V_PI, V_Quat::FromComponents(0, 0, 0, 1)},
    };
    for (const Case& c : cases)
    {
        V_Quat q;
        q.SetAxisAngle(c.axis, c.radians);
        EXPECT_TRUE(q.IsEqual(c.expected, 1e-4f)) << c.axis.x << " " << c.radians;
        EXPECT_FALSE(std::isnan(q.w) || std::isnan(q.x));
    }

    V_Vector axis;
    float angle;
    // An axis of length 3 comes back with length 1, since only its direction is kept in the
    // quaternion.
    AxisAngle(0, 3, 0, 1.2f).GetAxisAngle(axis, angle);
    EXPECT_TRUE(Near(axis, V_Vector(0, 1, 0), 1e-5f));
    EXPECT_NEAR(angle, 1.2f, 1e-3f);
    // The identity has no axis of its own, so a fixed one, +z with angle 0, is returned instead of
    // a division by zero. The comparison allows no tolerance.
    V_Quat().GetAxisAngle(axis, angle);
    EXPECT_TRUE(Near(axis, V_Vector(0, 0, 1), 0.0f));
    EXPECT_EQ(angle, 0.0f);

    // The three-float form in degrees: a 90-degree turn about -x.
    float ax, ay, az, degrees;
    AxisAngle(-2, 0, 0, V_PI / 2).GetAxisAngleDegrees(ax, ay, az, degrees);
    EXPECT_TRUE(Near(V_Vector(ax, ay, az), V_Vector(-1, 0, 0), 1e-5f));
    EXPECT_NEAR(degrees, 90.0f, 0.05f);
    V_Quat().GetAxisAngleDegrees(ax, ay, az, degrees);
    EXPECT_TRUE(Near(V_Vector(ax, ay, az), V_Vector(0, 0, 1), 0.0f));
    EXPECT_EQ(degrees, 0.0f);
}

// A zero quaternion has no direction to scale, so it becomes the identity. The second half guards
// the upper bound: a w even slightly above 1 would make an arc cosine return NaN.
TEST(V_Quat, NormalizeOfZeroIsIdentity)
{
    V_Quat q = V_Quat::FromComponents(0, 0, 0, 0);
    q.Normalize();
    EXPECT_EQ(q, V_Quat());
    q.Set(2, 0, 0, 0);
    q.Normalize();
    EXPECT_LE(q.w, 1.0f);
}

TEST(V_Quat, SlerpCases)
{
    const V_Quat from = AxisAngle(0, 0, 1, 0.2f);
    const V_Quat to = AxisAngle(0, 0, 1, 1.4f);
    V_Quat negatedTo = to;
    // Negating changes the components but not the rotation. Slerp has to flip such an end first,
    // or it would travel the long way round.
    negatedTo.Negate();
    // With almost no angle between the ends, the sine that slerp normally divides by goes to zero.
    // This end and the negated start both lead there, hence the NaN check below.
    V_Quat nearFrom = from;
    nearFrom.x += 1e-9f; // within float precision of from
    V_Quat negatedFrom = from;
    negatedFrom.Negate();
    struct Case
    {
        const char* name;
        V_Quat a, b;
        float t;
        V_Quat expected;
    };
    const Case cases[] = {
        {"start", from, to, 0.0f, from},
        {"end", from, to, 1.0f, to},
        {"middle", from, to, 0.5f, AxisAngle(0, 0, 1, 0.8f)},
        {"quarter", from, to, 0.25f, AxisAngle(0, 0, 1, 0.5f)},
        {"clamped below", from, to, -1.0f, from},
        {"clamped above", from, to, 2.0f, to},
        {"other hemisphere", from, negatedTo, 0.5f, AxisAngle(0, 0, 1, 0.8f)},
        {"other hemisphere end", from, negatedTo, 1.0f, to},
        {"near equal", from, nearFrom, 0.5f, from},
        {"opposite sign, same rotation", from, negatedFrom, 0.5f, from},
        {"far apart", V_Quat(), AxisAngle(1, 0, 0, 2.4f), 0.5f, AxisAngle(1, 0, 0, 1.2f)},
    };
    for (const Case& c : cases)
    {
        V_Quat out;
        V_Quat::Slerp(c.a, c.b, c.t, out);
        EXPECT_FALSE(std::isnan(out.w)) << c.name;
        EXPECT_NEAR(out.Magnitude(), 1.0f, 1e-5f) << c.name;
        // The result stays in the hemisphere of the start.
        EXPECT_TRUE(out.IsEqual(c.expected, 2e-4f))
            << c.name << ": " << out.w << " " << out.x << " " << out.y << " " << out.z;
    }
}

// Compares the quick form with the exact one on random pairs, within 3e-3 per component. IsEqual
// is used, not SameRotation, so both forms must also choose the same sign.
TEST(V_Quat, FastSlerpAgreesWithSlerp)
{
    // Start-up turned the fast-math switches on for this processor.
    EXPECT_TRUE(V_CPU::IsFastMathSSE2Enabled());
    MathTest::Random random;
    for (int i = 0; i < 200; ++i)
    {
        const V_Quat a = random.Rotation(), b = random.Rotation();
        const float t = random.Uniform(0.0f, 1.0f);
        V_Quat exact, fast;
        V_Quat::Slerp(a, b, t, exact);
        V_Quat::SlerpFast(a, b, t, fast);
        EXPECT_TRUE(fast.IsEqual(exact, 3e-3f));
    }
}

TEST(V_Quat, MatrixRoundTripsAndLargestDiagonalBranch)
{
    MathTest::Random random;
    for (int i = 0; i < 100; ++i)
    {
        const V_Quat q = random.Rotation();
        V_Matrix m;
        q.GetMatrix(m);
        V_Quat back;
        back.SetFromMatrix(m);
        EXPECT_TRUE(SameRotation(back, q, 1e-5f));
        V_Vector x, y, z;
        q.GetAxes(x, y, z);
        V_Quat fromAxes;
        fromAxes.SetFromAxes(x, y, z);
        EXPECT_TRUE(SameRotation(fromAxes, q, 1e-5f));
        V_Vector forward;
        q.GetForwardVector(forward);
        EXPECT_TRUE(Near(forward, y, 1e-5f));
    }
    // Starts from the identity and negates the second and third diagonal elements, which is a half
    // turn about x. The diagonal sums to -1, so w is 0 and cannot be the divisor; the x component
    // has to be found from the largest diagonal element. Both signs of x describe this turn, and
    // the expected -1 pins the one that is returned.
    V_Matrix halfTurnX;
    halfTurnX.m[5] = -1.0f;
    halfTurnX.m[10] = -1.0f;
    V_Quat q;
    q.SetFromMatrix(halfTurnX);
    EXPECT_TRUE(q.IsEqual(V_Quat::FromComponents(0, -1, 0, 0), 1e-5f));
    q.SetFromMatrix(V_Matrix());
    EXPECT_TRUE(q.IsEqual(V_Quat(), 1e-5f));
}

TEST(V_Quat, HeadingPitchAndRoll)
{
    const float heading = 0.6f, pitch = 0.3f;
    V_Quat q;
    q.SetHeadingPitch(heading, pitch);
    EXPECT_NEAR(q.GetHeading(), heading, 1e-3f);
    EXPECT_NEAR(q.GetPitch(), pitch, 1e-3f);
    float h, p;
    q.GetHeadingAndPitch(h, p);
    EXPECT_NEAR(h, heading, 1e-3f);
    EXPECT_NEAR(p, pitch, 1e-3f);

    // A downward pitch must keep its sign, which the positive angles above cannot show.
    V_Quat down;
    down.SetHeadingPitch(0.0f, -0.4f);
    EXPECT_NEAR(down.GetPitch(), -0.4f, 1e-3f);

    // Rolls by 0.5 about the forward axis y, then turns the result by 1.0 about the world's z. The
    // later heading turn must leave the roll as it was.
    V_Quat rolled = AxisAngle(0, 1, 0, 0.5f);
    V_Quat::RotateAboutAxis(rolled, V_Vector(0, 0, 1), 1.0f);
    EXPECT_NEAR(rolled.GetRoll(), 0.5f, 2e-3f);
    EXPECT_NEAR(rolled.GetHeading(), 1.0f, 1e-3f);
}

TEST(V_Quat, LocalAndWorldAxisTurns)
{
    // Facing +x after a quarter heading turn: a local pitch lifts the nose about the object's own x axis.
    V_Quat local = AxisAngle(0, 0, 1, -V_PI / 2);
    // The local turn acts before the heading: +y is first lifted to +z, and the heading about z
    // then leaves it there. Note that this call takes the axis first and the quaternion second,
    // unlike RotateAboutAxis.
    V_Quat::RotateAboutLocalAxis(V_Vector(1, 0, 0), local, V_PI / 2);
    EXPECT_TRUE(Near(Rotated(local, V_Vector(0, 1, 0)), V_Vector(0, 0, 1), 1e-3f));

    V_Quat world = AxisAngle(0, 0, 1, -V_PI / 2);
    // The world turn acts after the heading: +y has already become +x, and a turn about x leaves
    // it unchanged.
    V_Quat::RotateAboutAxis(world, V_Vector(1, 0, 0), V_PI / 2);
    EXPECT_TRUE(Near(Rotated(world, V_Vector(0, 1, 0)), V_Vector(1, 0, 0), 1e-3f));
    // The axis given as three floats, the angle in degrees: the same world turn.
    V_Quat degrees = AxisAngle(0, 0, 1, -V_PI / 2);
    V_Quat::RotateAboutAxisDegrees(degrees, 1, 0, 0, 90.0f);
    EXPECT_TRUE(degrees.IsEqual(world, 1e-4f));
}

TEST(V_Quat, DirectionsAndArcs)
{
    struct Case
    {
        V_Vector from, to;
    };
    // Opposite directions have a zero cross product, so the arc needs some other perpendicular
    // axis; several axes are tried because one fixed choice could be parallel to the input. The
    // {1, 2, 3} rows show that the inputs need not have unit length.
    const Case cases[] = {
        {{0, 1, 0}, {1, 0, 0}},  {{0, 1, 0}, {0, -1, 0}},   {{1, 0, 0}, {-1, 0, 0}},
        {{0, 0, 1}, {0, 0, -1}}, {{1, 2, 3}, {-1, -2, -3}}, {{1, 2, 3}, {3, -1, 0.5f}},
    };
    for (const Case& c : cases)
    {
        V_Quat arc;
        // The destination comes first and the start second.
        V_Quat::SetRotationArc(c.to, c.from, arc);
        V_Vector turned = Rotated(arc, c.from);
        turned.Normalize();
        V_Vector to = c.to;
        to.Normalize();
        EXPECT_TRUE(Near(turned, to, 1e-4f)) << c.from.x << c.from.y << c.from.z;

        V_Quat facing;
        // Only the forward axis is checked, since a direction alone does not fix the roll. The row
        // that ends at -z looks straight down, where heading has no meaning.
        V_Quat::SetFromDirection(c.to, facing);
        V_Vector forward;
        facing.GetForwardVector(forward);
        EXPECT_TRUE(Near(forward, to, 2e-3f)) << c.to.x << c.to.y << c.to.z;
    }
}
