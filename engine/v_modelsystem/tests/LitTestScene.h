#pragma once
// The lit scene of the model and mesh drawing tests, with the drawing utilities' buffers ready.

#include "V_Rasterizer/rut/V_RUT.h"
#include "V_Rasterizer/tests/LitTestScene.h"

#include <gtest/gtest.h>

namespace ModelTest
{
// The sun, for the caller to destroy after the frame.
inline V_LightHandle BeginLitTestScene(const V_Vector& eye, const V_Vector& target)
{
    EXPECT_TRUE(V_RUT::CreateBuffers());
    V_RUT::ResetCaches();
    return V_RasterizerTest::BeginLitTestScene(eye, target);
}
} // namespace ModelTest
