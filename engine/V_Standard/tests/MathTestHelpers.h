/*
 * Gives the math tests comparisons that explain themselves and inputs that repeat. The comparisons
 * return an AssertionResult, so a failed EXPECT_TRUE prints the differing values and not just
 * false. Random draws its vectors, rotations and matrices from one seeded engine, so the values a
 * test sees depend on the seed and on the draws made before.
 */
#pragma once
// Small builders and comparisons shared by the math tests.

#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/math/V_Quat.h"
#include "V_Standard/math/V_Vector.h"

#include <gtest/gtest.h>

#include <random>

namespace MathTest
{
inline ::testing::AssertionResult Near(const V_Vector& a, const V_Vector& b, float tolerance)
{
    if (a.IsEqual(b, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.x << ", " << b.y
                                         << ", " << b.z << ")";
}

// The same rotation: q or -q.
inline ::testing::AssertionResult SameRotation(const V_Quat& a, const V_Quat& b, float tolerance)
{
    V_Quat negated = b;
    negated.Negate();
    if (a.IsEqual(b, tolerance) || a.IsEqual(negated, tolerance))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.w << ", " << a.x << ", " << a.y << ", " << a.z << ") vs (" << b.w
                                         << ", " << b.x << ", " << b.y << ", " << b.z << ")";
}

// Elements are compared one by one by absolute difference, which may equal the tolerance, and the
// first that exceeds it is reported by its index, 0 to 15.
inline ::testing::AssertionResult Near(const V_Matrix& a, const V_Matrix& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(a.m[i] - b.m[i]) > tolerance)
            return ::testing::AssertionFailure() << "element " << i << ": " << a.m[i] << " vs " << b.m[i];
    }
    return ::testing::AssertionSuccess();
}

class Random
{
public:
    explicit Random(uint32_t seed = 1234) : m_Engine(seed) {}
    float Uniform(float low, float high) { return std::uniform_real_distribution<float>(low, high)(m_Engine); }
    V_Vector Vector(float range = 10.0f)
    {
        return V_Vector(Uniform(-range, range), Uniform(-range, range), Uniform(-range, range));
    }
    V_Quat Rotation()
    {
        V_Quat q;
        // The axis comes from a cube of half side 1, so it is not unit length in general; the
        // angle stays just short of half a turn either way.
        q.SetAxisAngle(Vector(1.0f), Uniform(-3.1f, 3.1f));
        return q;
    }
    V_Matrix Matrix()
    {
        V_Matrix m;
        for (float& e : m.m)
            e = Uniform(-2.0f, 2.0f);
        return m;
    }

private:
    std::mt19937 m_Engine;
};
} // namespace MathTest

#include "RecordFile.h"

namespace MathTest
{
using VorneTest::ReadRecord;
using VorneTest::Record;
} // namespace MathTest
