#pragma once
// A vector compared with the one expected, each component within a tolerance: what comes out of transforms and
// projections carries float rounding.

#include "V_Standard/math/V_Vector.h"

#include <gtest/gtest.h>

namespace VorneTest
{
inline void ExpectVector(const V_Vector& actual, const V_Vector& expected, float tolerance = 1e-4f)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace VorneTest
