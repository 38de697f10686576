#pragma once
// One step of the smooth vertex colour tool: each vertex under the brush takes the weighted mean colour of itself
// and its eight neighbours, fully opaque. Vertices read the live colours, as height smoothing reads heights.

#include "editor/terrain/TerrainColorCmd.h"

#include "V_Standard/math/V_Clamp.h"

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
    V_Color EditColor(const V_Terrain& terrain, const BrushFootprintEntry& entry, V_Color)
    {
        const float centreWeight = static_cast<float>(m_CentreWeight);
        const float total = centreWeight + 8.0f;
        float red = 0.0f, green = 0.0f, blue = 0.0f;
        const auto add = [&](const V_TerrainVertex& vertex, float weight)
        {
            red += weight * vertex.m_DiffuseColor.GetRedFloat();
            green += weight * vertex.m_DiffuseColor.GetGreenFloat();
            blue += weight * vertex.m_DiffuseColor.GetBlueFloat();
        };
        ForEachTerrainSmoothingTap(terrain, entry, centreWeight, add);
        if (total == 0.0f)
            red = green = blue = 0.0f;
        else
        {
            red = V_Clamp01(red / total);
            green = V_Clamp01(green / total);
            blue = V_Clamp01(blue / total);
        }
        return V_Color(red, green, blue, 1.0f);
    }
};
