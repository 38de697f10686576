/*
 * Works out a blurred colour for one vertex per call: red, green and blue are summed separately
 * over the weighted taps, divided by the total weight and clamped. Init stores the centre weight
 * that those sums use.
 */
#include "editor/terrain/SmoothVertexColorCmd.h"

#include "V_Standard/math/V_Clamp.h"
#include "V_Terrain/V_Terrain.h"

namespace
{
constexpr uint32_t kSmoothVertexColorFixedSize = 162076;
} // namespace

SmoothVertexColorCmd::SmoothVertexColorCmd() : TerrainColorTool(u"Smooth Vertex Color", true) {}

void SmoothVertexColorCmd::Init(CMedDoc* pDoc, int32_t centreWeight)
{
    // If InitColor fails, the weight keeps its former value, 1 in a new command.
    if (InitColor(pDoc))
        m_CentreWeight = centreWeight;
}

V_Color SmoothVertexColorCmd::EditColor(const V_Terrain& terrain, const BrushFootprintEntry& entry, V_Color)
{
    const float centreWeight = static_cast<float>(m_CentreWeight);
    // The 8 stands for the eight neighbours. With centre weight 50 the divisor is 58, so a white
    // vertex among black ones comes out at 50 / 58, about 0.86.
    const float total = centreWeight + 8.0f;
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    ForEachSmoothingTap(entry.m_Column, entry.m_Row, terrain.GetNumVertsAcross(), terrain.GetNumVertsDeep(),
                        centreWeight,
                        [&](uint32_t column, uint32_t row, float weight)
                        {
                            const V_TerrainVertex* pOtherVertex =
                                terrain.GetVertex(row * terrain.GetNumVertsAcross() + column);
                            if (pOtherVertex == nullptr)
                                return;
                            red += weight * pOtherVertex->m_DiffuseColor.GetRedFloat();
                            green += weight * pOtherVertex->m_DiffuseColor.GetGreenFloat();
                            blue += weight * pOtherVertex->m_DiffuseColor.GetBlueFloat();
                        });
    // Only a centre weight of -8 gets here; black avoids the division by zero.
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

uint32_t SmoothVertexColorCmd::GetMemorySize() const
{
    return kSmoothVertexColorFixedSize + 4 * m_ChildCmds.GetSize() + m_Selection.GetMemorySize() +
           4 * m_Brush.GetNumWeights();
}
