#pragma once
// A started rasterizer, texture and terrain manager (the terrain tests' fixture) with both hyper-terrain managers
// on top, a flat terrain with its origin at (0, 0, 0), and a view from high above.

#include "TerrainDeviceFixture.h"
#include "TestFrame.h"
#include "TestPng.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_HyperTerrain/V_HyperTerrainManager.h"
#include "V_Rasterizer/scene/V_ViewingParameters.h"

#include <algorithm>
#include <vector>

namespace HyperTerrainTest
{
class HyperTerrainFixture : public TerrainTest::TerrainDeviceFixture
{
protected:
    void SetUp() override
    {
        TerrainDeviceFixture::SetUp();
        ASSERT_TRUE(V_HyperTerrain2Manager::Init());
        ASSERT_TRUE(V_HyperTerrainManager::Init());
        LookFrom(V_Vector(32.0f, 32.0f, 600.0f), V_Vector(32.0f, 32.0f, 0.0f));
    }

    void TearDown() override
    {
        V_HyperTerrainManager::Shutdown();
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

    // A first-generation grid of a vertices a tile edge over the terrain, heights 0 to 25.5, every vertex at the
    // given level, the grass texture everywhere, drawn from level 0 on (an object of the pool keeps the first level
    // of detail it was last given).
    static V_HyperTerrain* NewGrid(V_Terrain* pTerrain, uint32_t a = 7, uint8_t level = 0)
    {
        V_HyperTerrain* pGrid = V_HyperTerrainManager::GetGrid(
            V_HyperTerrainManager::Create(pTerrain, a, 25.5f, 0.0f, level, 3, 100, 77, TerrainTest::GRASS_TEXTURE));
        if (pGrid)
            pGrid->SetFirstLODLevel(0);
        return pGrid;
    }

    static std::ptrdiff_t Lit(const std::vector<DWORD>& frame)
    {
        return std::count_if(frame.begin(), frame.end(), [](DWORD pixel) { return (pixel & 0x00FFFFFFu) != 0; });
    }

    V_HyperTerrain2Layer* NewLayer(V_Terrain* pTerrain)
    {
        return V_HyperTerrain2Manager::GetLayer(V_HyperTerrain2Manager::CreateLayer(pTerrain));
    }
};
} // namespace HyperTerrainTest
