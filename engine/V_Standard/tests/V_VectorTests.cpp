/*
 * Pins down the vector maths by setting one form of an operation against another on random input,
 * and by setting fixed input against results worked out by hand. The tests share no state: those
 * that need random vectors build their own generator. The tolerances are part of the contract,
 * from 0 where a result must be exact to 2e-3 for the approximate normalization.
 */
#include "MathTestHelpers.h"

#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Vector.h"

#include <gtest/gtest.h>

#include <cmath>

using MathTest::Near;

namespace
{
}

TEST(V_Vector, ZeroVectorStaysZeroWhenNormalizedOrResized)
{
    // A plain division by the zero length would leave NaN components, so all three forms have to
    // avoid it.
    for (void (V_Vector::*normalize)() : {&V_Vector::Normalize, &V_Vector::NormalizeFast, &V_Vector::NormalizeSSE})
    {
        V_Vector v(0.0f, 0.0f, 0.0f);
        (v.*normalize)();
        EXPECT_TRUE(v.IsZero());
    }
    V_Vector v;
    // The zero vector has no direction to stretch, so asking for length 5 still has to give zero.
    v.SetMagnitude(5.0f);
    EXPECT_TRUE(v.IsZero());
}

TEST(V_Vector, NormalizationFormsAgreeWithTheExactLength)
{
    MathTest::Random random;
    for (int i = 0; i < 200; ++i)
    {
        const V_Vector v = random.Vector(100.0f);
        V_Vector exact = v * (1.0f / v.Magnitude());
        V_Vector a = v, b = v, c = v;
        a.Normalize();
        b.NormalizeFast();
        c.NormalizeSSE();
        EXPECT_TRUE(Near(a, exact, 1e-5f));
        // NormalizeFast is allowed 200 times the error of the other two.
        EXPECT_TRUE(Near(b, exact, 2e-3f));
        EXPECT_TRUE(Near(c, exact, 1e-5f));
    }
}

TEST(V_Vector, AnglesBetweenVectors)
{
    struct Case
    {
        V_Vector a, b;
        float unsignedAngle, signedAngle;
    };
    // Signed angles count clockwise as seen from +z and run from 0 up to a full turn: y to x is a
    // quarter turn, x to y is three quarters. A zero vector gives a right angle, as a dot product
    // of 0 would.
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, V_PI / 2, 3 * V_PI / 2},
        {{0, 1, 0}, {1, 0, 0}, V_PI / 2, V_PI / 2},
        {{1, 2, 3}, {1, 2, 3}, 0.0f, 0.0f},
        {{1, 2, 3}, {-1, -2, -3}, V_PI, V_PI},
        {{0, 0, 0}, {1, 0, 0}, V_PI / 2, V_PI / 2},
        {{1, 0, 0}, {0, 0, 0}, V_PI / 2, V_PI / 2},
        {{1, 1, 0}, {0, 1, 0}, V_PI / 4, 7 * V_PI / 4},
        {{-1, 1, 0}, {0, 1, 0}, V_PI / 4, V_PI / 4},
    };
    for (const Case& c : cases)
    {
        EXPECT_NEAR(c.a.GetAngleBetween(c.b), c.unsignedAngle, 1e-5f) << c.a.x << c.a.y << c.a.z;
        EXPECT_NEAR(c.a.GetSignedAngleBetween(c.b), c.signedAngle, 1e-5f) << c.a.x << c.a.y << c.a.z;
    }
    // Turning about -z reverses the sense of the turn about +z.
    const V_Vector x(1, 0, 0), y(0, 1, 0);
    EXPECT_NEAR(x.GetAngleAroundAxis(y, V_Vector(0, 0, -1)), V_PI / 2, 1e-5f);
    EXPECT_NEAR(x.GetAngleAroundAxis(y, V_Vector(0, 0, 1)), 3 * V_PI / 2, 1e-5f);
}

TEST(V_Vector, HeadingAndPitchOfDirections)
{
    float heading = -1.0f, pitch = -1.0f;
    V_Vector::GetHeadingAndPitch(V_Vector(0, 0, 0), heading, pitch);
    EXPECT_EQ(heading, -1.0f); // the zero vector leaves the outputs alone
    // Heading is measured from +y towards -x, so this direction lies an eighth of a turn round.
    V_Vector::GetHeadingAndPitch(V_Vector(-1, 1, 0), heading, pitch);
    EXPECT_NEAR(heading, V_PI / 4, 1e-5f);
    EXPECT_NEAR(pitch, 0.0f, 1e-5f);
}

TEST(V_Vector, SSETransformMatchesTransformCoord)
{
    MathTest::Random random;
    V_Matrix m;
    m.SetRotation(random.Vector(1.0f), 0.7f);
    m.SetTranslation(3.0f, -2.0f, 5.0f);
    for (int i = 0; i < 100; ++i)
    {
        V_Vector p = random.Vector();
        // An input w of 0 must not switch the translation off: the result has to match
        // TransformCoord.
        p.w = 0.0f;
        V_Vector scalar = p;
        scalar.TransformCoord(m);
        V_VectorSSE::Transform(p, m);
        EXPECT_TRUE(Near(p, scalar, 1e-4f));
        EXPECT_EQ(p.w, 1.0f); // row 3's w; the rotation rows' w are 0
        EXPECT_TRUE(Near(p * V_Matrix(), p, 0.0f));
    }
}

TEST(V_Vector, LerpClampsAndSphereCoordinatesRoundTrip)
{
    V_Vector out;
    V_Vector::Lerp(V_Vector(0, 0, 0), V_Vector(2, 4, 6), 0.5f, out);
    EXPECT_TRUE(Near(out, V_Vector(1, 2, 3), 0.0f));
    // A factor of 3 is cut to 1; without the clamp the result would be (6, 12, 18).
    V_Vector::Lerp(V_Vector(0, 0, 0), V_Vector(2, 4, 6), 3.0f, out);
    EXPECT_TRUE(Near(out, V_Vector(2, 4, 6), 0.0f));

    // The components differ in size and sign, so a swapped axis or lost sign would show.
    const V_Vector p(1.0f, -2.0f, 0.5f);
    V_SphereCoord s;
    s.SetFromVector(p);
    V_Vector back;
    back.SetFromSphereCoord(s);
    EXPECT_TRUE(Near(back, p, 1e-4f));

    V_Matrix2D rotation;
    rotation.SetRotationDegrees(90.0f);
    float x = 1.0f, y = 0.0f;
    rotation.Transform(x, y);
    EXPECT_NEAR(x, 0.0f, 1e-6f);
    EXPECT_NEAR(y, 1.0f, 1e-6f);
}
