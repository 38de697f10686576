#pragma once
// A started rasterizer, texture and terrain manager (the terrain tests' fixture) with the hyper-terrain manager on
// top, a flat terrain with its origin at (0, 0, 0), and a view from high above.

#include "TerrainDeviceFixture.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/V_ViewingParameters.h"

namespace HyperTerrainTest
{
class HyperTerrainFixture : public TerrainTest::TerrainDeviceFixture
{
protected:
    void SetUp() override
    {
        TerrainDeviceFixture::SetUp();
        ASSERT_TRUE(V_HyperTerrain2Manager::Init());
        LookFrom(V_Vector(32.0f, 32.0f, 600.0f), V_Vector(32.0f, 32.0f, 0.0f));
    }

    void TearDown() override
    {
        V_HyperTerrain2Manager::Shutdown();
        TerrainDeviceFixture::TearDown();
    }

    static void LookFrom(const V_Vector& eye, const V_Vector& target)
    {
        V_Rasterizer::SetProjectionMatrix(V_ProjectionParameters());
        V_Rasterizer::SetViewMatrix(eye, target, V_Vector(0.0f, 1.0f, 0.0f));
    }

    V_Terrain* FlatTerrain(float width = 64.0f, float depth = 64.0f)
    {
        V_TerrainInitParams params;
        DefaultParams(params, width, depth);
        params.m_Origin.Set(0.0f, 0.0f, 0.0f);
        return V_TerrainManager::GetTerrainObject(V_TerrainManager::CreateTerrain(params));
    }

    V_HyperTerrain2Layer* NewLayer(V_Terrain* pTerrain)
    {
        return V_HyperTerrain2Manager::GetLayer(V_HyperTerrain2Manager::CreateLayer(pTerrain));
    }
};
} // namespace HyperTerrainTest
