#pragma once
// One step of the smooth tool: each vertex under the brush takes the weighted mean of itself and its eight
// neighbours, the centre weighing more the lower the brush's rate. Vertices are taken in footprint order and read
// the live terrain, so each sees the neighbours already smoothed before it in the same step.

#include "editor/terrain/TerrainHeightCmd.h"

class SmoothTerrainCmd : public TerrainHeightTool<SmoothTerrainCmd>
{
public:
    SmoothTerrainCmd();
    // The 3D view passes (1 - the brush's rate) × 100, truncated.
    void Init(CMedDoc* pDoc, int32_t centreWeight);
    uint32_t GetMemorySize() const override;

    int32_t m_CentreWeight = 1;

protected:
    // Each vertex reads its smoothed left neighbour: rows side by side keep several such chains going.
    static constexpr uint32_t kWaveRows = 4;
    friend class TerrainHeightTool<SmoothTerrainCmd>;
    float EditHeight(const V_Terrain& terrain, const BrushFootprintEntry& entry, float, float)
    {
        const float centreWeight = static_cast<float>(m_CentreWeight);
        const float total = centreWeight + 8.0f;
        if (total == 0.0f)
            return 0.0f;
        return SumTerrainSmoothingTaps<float>(terrain, entry, centreWeight,
                                              [](const V_TerrainVertex& vertex) { return vertex.m_Height; }) /
               total;
    }
};
