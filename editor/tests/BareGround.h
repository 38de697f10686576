#pragma once
// Ground for document tests that need a terrain's grid but no rasterizer: bare terrain grids lent to the document's
// level and given editor terrains, and taken back before the grids go.

#include "MedDocTestFixture.h"

#include "V_Terrain/V_Terrain.h"

#include <functional>
#include <memory>

namespace MedTest
{
class GroundFixture : public DocumentFixture
{
protected:
    void TearDown() override
    {
        ReleaseGround();
        DocumentFixture::TearDown();
    }

    // The document lets go of the grids.
    void ReleaseGround()
    {
        if (!m_Doc)
            return;
        m_Doc->m_TerrainManager.Clear();
        for (TerrainObjectStruct& layer : m_Doc->m_LevelSystem.m_TerrainObjects)
            if (layer.m_hTerrainObject == V_INVALID_HANDLE)
                layer.m_pTerrainObject = nullptr;
    }

    // A grid of tiles x tiles of one unit at the origin, with the height the function gives at each vertex, as
    // the layer's terrain of the level and of the editor.
    V_Terrain& GiveGround(uint32_t layer, float tiles, const std::function<float(float x, float y)>& height,
                          const V_Vector& origin = V_Vector())
    {
        CMedDoc& doc = Doc();
        doc.m_TerrainManager.CreateTerrains(doc.m_LevelSystem, doc, V_TERRAIN_LAYER_TOTAL);
        m_Grids[layer] = std::make_unique<V_Terrain>();
        V_Terrain& grid = *m_Grids[layer];
        EXPECT_TRUE(grid.InitGrid(1.0f, tiles, tiles, origin));
        grid.SetLayerIndex(layer);
        const uint32_t across = grid.GetNumVertsAcross();
        for (uint32_t i = 0; i < across * grid.GetNumVertsDeep(); ++i)
            grid.GetVertex(i)->m_Height = height(static_cast<float>(i % across), static_cast<float>(i / across));
        grid.RebuildSurface();
        doc.m_LevelSystem.m_TerrainObjects[layer].m_pTerrainObject = &grid;
        EXPECT_NE(doc.m_TerrainManager.CreateEditorTerrain(layer, &grid, V_MAX_ULONG), nullptr);
        return grid;
    }

    std::unique_ptr<V_Terrain> m_Grids[V_TERRAIN_LAYER_TOTAL];
};
} // namespace MedTest
