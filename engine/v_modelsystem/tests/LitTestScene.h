#pragma once
// The lit scene the drawing tests of models and meshes look at: cleared to a dark blue, depth on, a grey ambient
// light and a white sun from the upper left, seen from eye towards target.

#include "V_Rasterizer/V_LightManager.h"
#include "V_Rasterizer/V_RUT.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/V_Vector.h"

#include <gtest/gtest.h>

namespace ModelTest
{
// The sun, for the caller to destroy after the frame.
inline V_LightHandle BeginLitTestScene(const V_Vector& eye, const V_Vector& target)
{
    EXPECT_TRUE(V_RUT::CreateBuffers());
    V_RUT::ResetCaches();
    V_Rasterizer::SetClearColor(V_Color(0xFF203040u));
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    V_Rasterizer::EnableZBuffer(true);
    V_Rasterizer::EnableZWrites(true);
    V_Rasterizer::EnableLighting(true);
    V_Rasterizer::SetAmbientLightColor(V_Color(0xFF303030u));
    V_Rasterizer::SetAmbientLightIntensity(1.0f);
    const V_LightHandle hSun = V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
    V_Light* pSun = V_LightManager::GetLight(hSun);
    EXPECT_NE(pSun, nullptr);
    if (pSun)
    {
        V_Vector direction(1.0f, 0.5f, -1.0f);
        direction.Normalize();
        pSun->SetDirection(direction);
        pSun->SetDiffuse(1.0f, 1.0f, 1.0f);
        EXPECT_TRUE(V_LightManager::ActivateLight(hSun));
    }
    V_Rasterizer::SetViewMatrix(eye, target, V_Vector(0, 0, 1));
    return hSun;
}
} // namespace ModelTest
