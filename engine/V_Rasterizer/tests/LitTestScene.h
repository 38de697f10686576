#pragma once
// The lit scene the drawing tests look at: cleared, depth on, an ambient light and a white sun, seen from eye
// towards target with z up.

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/scene/V_LightManager.h"
#include "V_Standard/math/V_Vector.h"

#include <gtest/gtest.h>

namespace V_RasterizerTest
{
struct LitTestSceneLook
{
    V_Color clear{0xFF203040u};
    V_Color ambient{0xFF303030u};
    // From the upper left by default.
    V_Vector sunDirection{1.0f, 0.5f, -1.0f};
};

// The sun, for the caller to destroy after the frame.
inline V_LightHandle BeginLitTestScene(const V_Vector& eye, const V_Vector& target,
                                       const LitTestSceneLook& look = {})
{
    V_Rasterizer::SetClearColor(look.clear);
    V_Rasterizer::ClearBuffers(D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER);
    V_Rasterizer::EnableZBuffer(true);
    V_Rasterizer::EnableZWrites(true);
    V_Rasterizer::EnableLighting(true);
    V_Rasterizer::SetAmbientLightColor(look.ambient);
    V_Rasterizer::SetAmbientLightIntensity(1.0f);
    const V_LightHandle hSun = V_LightManager::CreateLight(V_LIGHT_TYPE_DIRECTIONAL);
    V_Light* pSun = V_LightManager::GetLight(hSun);
    EXPECT_NE(pSun, nullptr);
    if (pSun)
    {
        V_Vector direction = look.sunDirection;
        direction.Normalize();
        pSun->SetDirection(direction);
        pSun->SetDiffuse(1.0f, 1.0f, 1.0f);
        EXPECT_TRUE(V_LightManager::ActivateLight(hSun));
    }
    V_Rasterizer::SetViewMatrix(eye, target, V_Vector(0, 0, 1));
    return hSun;
}
} // namespace V_RasterizerTest
