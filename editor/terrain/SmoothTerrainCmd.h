#pragma once
// One step of the smooth tool: each vertex under the brush takes the weighted mean of itself and its eight
// neighbours, the centre weighing more the lower the brush's rate. Vertices are taken in footprint order and read
// the live terrain, so each sees the neighbours already smoothed before it in the same step.

#include "editor/terrain/TerrainHeightCmd.h"

class SmoothTerrainCmd : public TerrainHeightCmd
{
public:
    SmoothTerrainCmd();
    // The 3D view passes (1 - the brush's rate) × 100, truncated.
    void Init(CMedDoc* pDoc, int32_t centreWeight);
    uint32_t GetMemorySize() const override;

    int32_t m_CentreWeight = 1;

protected:
    // Rows of runs away from the grid's edges are smoothed in a window of their heights; the rest vertex by vertex
    // on the live terrain.
    void EditFootprint(V_Terrain& terrain, float baseHeight) override;

private:
    // The new stored height of one vertex from what the terrain holds now, before the limits.
    float SmoothedHeight(const V_Terrain& terrain, const BrushFootprintEntry& entry) const
    {
        const float centreWeight = static_cast<float>(m_CentreWeight);
        const float total = centreWeight + 8.0f;
        if (total == 0.0f)
            return 0.0f;
        return SumTerrainSmoothingTaps<float>(terrain, entry, centreWeight,
                                              [](const V_TerrainVertex& vertex) { return vertex.m_Height; }) /
               total;
    }
    // The footprint entries first to first + count - 1 in footprint order, rows side by side.
    void EditOnTerrain(V_Terrain& terrain, uint32_t first, uint32_t count);
};
