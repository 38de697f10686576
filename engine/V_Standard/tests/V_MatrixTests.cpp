/*
 * Checks matrix products, inverses, decompositions and interpolation against a plain
 * double-precision product, known identities and small hand-worked cases. Random matrices cover
 * the general behaviour, while fixed ones pin down limits such as the smallest scale that still
 * inverts. Vectors multiply from the left, so in a × b the transform a acts first. The choice
 * between the scalar and SSE product is state shared by the whole class, so a test that changes it
 * does so through a scope object that puts it back.
 */
#include "MathTestHelpers.h"

#include "V_Standard/math/V_Matrix.h"

#include <gtest/gtest.h>

#include <cstring>

using MathTest::Near;
using MathTest::SameRotation;

namespace
{
// Sets the product switch for a scope and restores what start-up chose.
class ProductSwitch
{
public:
    // m_Was is initialised before the body calls Set, so it holds the setting from before the
    // change.
    explicit ProductSwitch(bool sse) : m_Was(V_Matrix::IsSSEEnabled()) { Set(sse); }
    ~ProductSwitch() { Set(m_Was); }

private:
    static void Set(bool on) { on ? V_Matrix::EnableSSE() : V_Matrix::DisableSSE(); }
    bool m_Was;
};

// Sums in double and rounds once per element. The result is a separate matrix, so both arguments
// may be the same object, as in Reference(a, a).
V_Matrix Reference(const V_Matrix& a, const V_Matrix& b)
{
    V_Matrix r;
    for (int i = 0; i < 4; ++i)
    {
        for (int j = 0; j < 4; ++j)
        {
            double sum = 0.0;
            for (int k = 0; k < 4; ++k)
                sum += static_cast<double>(a(i, k)) * b(k, j);
            r(i, j) = static_cast<float>(sum);
        }
    }
    return r;
}

V_Matrix Rigid(const V_Quat& q, const V_Vector& t)
{
    return V_Matrix(t, q);
}
} // namespace

TEST(V_Matrix, ProductIsTrueWhenTheResultAliasesAnOperand)
{
    MathTest::Random random;
    for (bool sse : {false, true})
    {
        // Destroyed at the end of each pass, so the second pass also starts from the original
        // setting.
        ProductSwitch product(sse);
        for (int i = 0; i < 20; ++i)
        {
            const V_Matrix a = random.Matrix(), b = random.Matrix();
            const V_Matrix expectedAB = Reference(a, b), expectedAA = Reference(a, a);
            V_Matrix intoA = a;
            // The result is also the left operand here, the right one next, and then both. A
            // product that stored elements before it had finished reading its inputs would go
            // wrong in at least one of these.
            intoA.Multiply(intoA, b);
            V_Matrix intoB = b;
            intoB.Multiply(a, intoB);
            V_Matrix both = a;
            both.Multiply(both, both);
            V_Matrix inPlace = a;
            inPlace *= b;
            V_Matrix pre = b;
            // PreMultiply puts its argument on the left, so b becomes a × b and not b × a.
            pre.PreMultiply(a);
            EXPECT_TRUE(Near(intoA, expectedAB, 1e-5f)) << sse;
            EXPECT_TRUE(Near(intoB, expectedAB, 1e-5f)) << sse;
            EXPECT_TRUE(Near(both, expectedAA, 1e-5f)) << sse;
            EXPECT_TRUE(Near(inPlace, expectedAB, 1e-5f)) << sse;
            EXPECT_TRUE(Near(pre, expectedAB, 1e-5f)) << sse;
        }
    }
}

TEST(V_Matrix, SSEAndScalarFormsAgree)
{
    MathTest::Random random;
    for (int i = 0; i < 200; ++i)
    {
        const V_Matrix a = random.Matrix(), b = random.Matrix();
        V_Matrix scalar, sse;
        V_Matrix::MultiplyScalar(a, b, scalar);
        V_Matrix::MultiplySSE(a, b, sse);
        EXPECT_TRUE(Near(scalar, sse, 1e-5f));

        V_Matrix inverse = a, inverseSSE = a;
        const bool ok = inverse.Invert();
        // Both forms must accept or refuse the same matrices, even where their results are too
        // inexact to compare.
        EXPECT_EQ(inverseSSE.InvertSSE(), ok);
        // Close to singular, rounding errors are magnified by the inverse, so values are compared
        // only when the determinant is larger than 0.01 in size.
        if (ok && std::fabs(a.GetDeterminant()) > 1e-2f)
        {
            // The tolerance grows with the inverse: if its first element is 50, differences up to
            // about 0.05 pass.
            EXPECT_TRUE(Near(inverse, inverseSSE, 1e-3f * std::max(1.0f, std::fabs(inverse.m[0]))));
        }
    }
}

TEST(V_Matrix, InverseUndoesTheTransform)
{
    MathTest::Random random;
    for (int i = 0; i < 100; ++i)
    {
        const V_Matrix m = random.Matrix();
        if (std::fabs(m.GetDeterminant()) < 0.05f)
            continue;
        // Member pointers run the scalar and the SSE inverse through the same checks.
        for (bool (V_Matrix::*invert)() : {&V_Matrix::Invert, &V_Matrix::InvertSSE})
        {
            V_Matrix inverse = m;
            ASSERT_TRUE((inverse.*invert)());
            EXPECT_TRUE(Near(Reference(m, inverse), V_Matrix(), 2e-4f));
        }

        const V_Matrix rigid = Rigid(random.Rotation(), random.Vector());
        V_Matrix orthonormal = rigid, general = rigid;
        // This shortcut holds only for a rotation plus a translation, so it gets a rigid matrix
        // and is compared with the general inverse.
        orthonormal.InvertOrthonormal();
        ASSERT_TRUE(general.Invert());
        // The rotation is unit only to the precision of the table trigonometry.
        EXPECT_TRUE(Near(orthonormal, general, 1e-3f));
    }
}

TEST(V_Matrix, NearSingularMatricesAreRefusedAndLeftAlone)
{
    struct Case
    {
        float scale;
        bool inverts;
    };
    // With the other diagonal elements at 1 the determinant equals the scale. So 1e-8 must invert
    // and 1e-9 must not, whatever the sign of the latter.
    for (const Case& c : {Case{1e-9f, false}, Case{1e-8f, true}, Case{0.0f, false}, Case{-1e-9f, false}})
    {
        for (bool (V_Matrix::*invert)() : {&V_Matrix::Invert, &V_Matrix::InvertSSE})
        {
            V_Matrix m;
            m.m[0] = c.scale;
            // The translation doesn't alter the determinant, but gives a refused inverse more
            // nonzero elements to preserve.
            m.SetTranslation(1, 2, 3);
            const V_Matrix before = m;
            EXPECT_EQ((m.*invert)(), c.inverts) << c.scale;
            if (!c.inverts)
                EXPECT_FALSE(m != before);
            else
                EXPECT_NEAR(m.m[0] * c.scale, 1.0f, 1e-4f);
        }
    }
}

TEST(V_Matrix, AdjointAndDeterminant)
{
    MathTest::Random random;
    for (int i = 0; i < 20; ++i)
    {
        const V_Matrix m = random.Matrix();
        V_Matrix adjoint = m;
        // Replaces the matrix with its adjoint, which satisfies m × adjoint = determinant ×
        // identity.
        adjoint.GetAdjoint();
        const float d = m.GetDeterminant();
        V_Matrix scaled;
        // The indices divisible by 5 are 0, 5, 10 and 15, the diagonal.
        for (int k = 0; k < 16; ++k)
            scaled.m[k] = k % 5 == 0 ? d : 0.0f;
        EXPECT_TRUE(Near(Reference(m, adjoint), scaled, 1e-3f));
    }
    V_Matrix diagonal;
    diagonal.Scale(2, 3, 4);
    EXPECT_FLOAT_EQ(diagonal.GetDeterminant(), 24.0f);
}

TEST(V_Matrix, DecompositionGivesBackTranslationRotationAndAxisAngle)
{
    MathTest::Random random;
    for (int i = 0; i < 50; ++i)
    {
        const V_Vector axis = [&]
        {
            V_Vector a = random.Vector(1.0f);
            a.Normalize();
            return a;
        }();
        // Staying away from 0 and π keeps the axis well defined: at 0 any axis fits, and at π both
        // directions do.
        const float angle = random.Uniform(0.1f, 3.0f);
        V_Quat q;
        q.SetAxisAngle(axis, angle);
        const V_Vector t = random.Vector();
        const V_Matrix m(t, q);

        V_Vector translation;
        m.GetTranslation(translation);
        EXPECT_TRUE(Near(translation, t, 0.0f));
        V_Quat rotation;
        m.GetRotation(rotation);
        EXPECT_TRUE(SameRotation(rotation, q, 5e-5f));
        V_Vector gotAxis;
        float gotAngle;
        m.GetAxisAngle(gotAxis, gotAngle);
        // A turn by more than π equals the remaining turn about the opposite axis: 4.0 about a is
        // about 2.283 about -a.
        if (gotAngle > V_PI)
        {
            gotAngle = 2 * V_PI - gotAngle;
            gotAxis = -gotAxis;
        }
        EXPECT_NEAR(gotAngle, angle, 2e-3f);
        EXPECT_TRUE(Near(gotAxis, axis, 2e-3f));

        V_Matrix axisForm;
        axisForm.SetRotation(axis, angle);
        EXPECT_TRUE(Near(axisForm, V_Matrix(q), 1e-4f));
        V_Matrix rotationOnly;
        m.GetRotationMatrix(rotationOnly);
        rotationOnly.SetTranslation(t);
        EXPECT_TRUE(Near(rotationOnly, m, 0.0f));
    }

    V_Matrix halfTurn;
    // A half turn about x has a scalar part of 0, so the extraction can't get the axis by dividing
    // by it. The expected x of -1 denotes the same rotation as +1.
    halfTurn.m[5] = halfTurn.m[10] = -1.0f;
    V_Quat q;
    halfTurn.GetRotation(q);
    EXPECT_TRUE(q.IsEqual(V_Quat::FromComponents(0, -1, 0, 0), 1e-5f));
}

TEST(V_Matrix, AxisRotationsWriteOnlyTheirElements)
{
    struct Case
    {
        void (V_Matrix::*set)(float);
        int elements[4];
    };
    const Case cases[] = {{&V_Matrix::SetRotationX, {5, 6, 9, 10}},
                          {&V_Matrix::SetRotationY, {0, 2, 8, 10}},
                          {&V_Matrix::SetRotationZ, {0, 1, 4, 5}}};
    for (const Case& c : cases)
    {
        V_Matrix m;
        // Sines and cosines lie between -1 and 1, so an element that gets written is sure to
        // differ from its filler of 100 or more.
        for (int i = 0; i < 16; ++i)
            m.m[i] = 100.0f + i;
        const V_Matrix before = m;
        (m.*c.set)(0.3f);
        for (int i = 0; i < 16; ++i)
        {
            const bool written = std::find(std::begin(c.elements), std::end(c.elements), i) != std::end(c.elements);
            EXPECT_EQ(m.m[i] != before.m[i], written) << i;
        }
    }
    V_Matrix z;
    z.SetRotationZDegrees(90.0f);
    // A row vector along x picks out the first row, which must point along y after a quarter turn.
    EXPECT_TRUE(Near(V_Vector(1, 0, 0) * z, V_Vector(0, 1, 0), 1e-6f));
}

TEST(V_Matrix, LeftStepsActInTheLocalFrame)
{
    V_Matrix scaled;
    scaled.SetTranslation(1, 2, 3);
    // Scaling acts before the existing transform, so the translation stays (1, 2, 3) rather than
    // doubling.
    scaled.Scale(2, 2, 2);
    V_Vector t;
    scaled.GetTranslation(t);
    EXPECT_TRUE(Near(t, V_Vector(1, 2, 3), 0.0f));
    EXPECT_EQ(scaled.m[0], 2.0f);

    V_Matrix moved;
    // The local x axis points along world y, so a local step of (1, 0, 0) moves (5, 5, 5) to (5,
    // 6, 5).
    moved.SetAxes(V_Vector(0, 1, 0), V_Vector(-1, 0, 0), V_Vector(0, 0, 1));
    moved.SetTranslation(5, 5, 5);
    moved.Translate(1, 0, 0);
    moved.GetTranslation(t);
    EXPECT_TRUE(Near(t, V_Vector(5, 6, 5), 0.0f));

    // Rotate is R × this; PostRotate is this × R with the translation kept.
    MathTest::Random random;
    const V_Quat q = random.Rotation(), r = random.Rotation();
    V_Matrix left(V_Vector(1, 2, 3), q);
    left.Rotate(r);
    EXPECT_TRUE(Near(left, Reference(V_Matrix(r), V_Matrix(V_Vector(1, 2, 3), q)), 1e-5f));
    V_Matrix post(V_Vector(1, 2, 3), q);
    post.PostRotate(V_Vector(0, 0, 1), 0.5f);
    V_Matrix turn;
    turn.SetRotation(V_Vector(0, 0, 1), 0.5f);
    // A full product would turn the translation as well, so the expected matrix is built from
    // rotations alone and given its translation afterwards.
    V_Matrix expected = Reference(V_Matrix(q), turn);
    expected.SetTranslation(1, 2, 3);
    EXPECT_TRUE(Near(post, expected, 1e-5f));
}

TEST(V_Matrix, ComparisonIsBitwise)
{
    V_Matrix a, b;
    // Negative zero equals zero as a number but differs in the sign bit, so a numeric comparison
    // would miss it.
    b.m[12] = -0.0f;
    EXPECT_TRUE(a != b);
    EXPECT_FALSE(a == b);
    b.m[12] = 0.0f;
    EXPECT_TRUE(a == b);
}

TEST(V_Matrix, InterpolationClampsAndBlendsRigidTransforms)
{
    const V_Matrix from(V_Vector(0, 0, 0), V_Quat(0, 0, 1, 0.2f));
    const V_Matrix to(V_Vector(4, 0, 2), V_Quat(0, 0, 1, 1.0f));
    struct Case
    {
        float t;
        V_Matrix expected;
    };
    // Factors -1 and 2 must give the end points. At 0.5 the translation is (2, 0, 1) and the last
    // rotation argument is 0.6, halfway from 0.2 to 1.0.
    for (const Case& c : {Case{-1.0f, from}, Case{0.0f, from}, Case{2.0f, to}, Case{1.0f, to},
                          Case{0.5f, V_Matrix(V_Vector(2, 0, 1), V_Quat(0, 0, 1, 0.6f))}})
    {
        V_Matrix out;
        V_Matrix::Interpolate(from, to, out, c.t);
        EXPECT_TRUE(Near(out, c.expected, 1e-4f)) << c.t;
    }
}

TEST(V_Matrix, HeapMatricesAndVectorsAreAligned)
{
    V_Matrix* matrix = new V_Matrix;
    V_Vector* vectors = new V_Vector[3];
    // The form of new that takes a name must give the same alignment and is paired with an
    // ordinary delete.
    V_Matrix* named = new (u"bone") V_Matrix;
    EXPECT_EQ(reinterpret_cast<uintptr_t>(matrix) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(vectors) % 16, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(named) % 16, 0u);
    EXPECT_TRUE(*matrix == V_Matrix());
    delete matrix;
    delete[] vectors;
    delete named;
}
