#pragma once
// One step of the smooth vertex colour tool: each vertex under the brush takes the weighted mean colour of itself
// and its eight neighbours, fully opaque. Vertices read the live colours, as height smoothing reads heights.

#include "editor/terrain/TerrainColorCmd.h"

class SmoothVertexColorCmd : public TerrainColorTool<SmoothVertexColorCmd>
{
public:
    SmoothVertexColorCmd();
    // The 3D view passes (1 - the brush's rate) × 100, truncated.
    void Init(CMedDoc* pDoc, int32_t centreWeight);
    uint32_t GetMemorySize() const override;

    int32_t m_CentreWeight = 1;

protected:
    friend class TerrainColorTool<SmoothVertexColorCmd>;
    V_Color EditColor(const V_Terrain& terrain, const BrushFootprintEntry& entry, V_Color color);
};
