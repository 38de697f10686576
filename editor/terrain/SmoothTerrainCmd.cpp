#include "editor/terrain/SmoothTerrainCmd.h"

#include "V_Terrain/V_Terrain.h"

namespace
{
constexpr uint32_t kSmoothTerrainFixedSize = 162076;
} // namespace

SmoothTerrainCmd::SmoothTerrainCmd() : TerrainHeightTool(u"Smooth Terrain", 3) {}

void SmoothTerrainCmd::Init(CMedDoc* pDoc, int32_t centreWeight)
{
    if (InitHeight(pDoc, true))
        m_CentreWeight = centreWeight;
}

float SmoothTerrainCmd::EditHeight(const V_Terrain& terrain, const BrushFootprintEntry& entry, float, float)
{
    const float centreWeight = static_cast<float>(m_CentreWeight);
    const float total = centreWeight + 8.0f;
    if (total == 0.0f)
        return 0.0f;
    float sum = 0.0f;
    ForEachSmoothingTap(entry.m_Column, entry.m_Row, terrain.GetNumVertsAcross(), terrain.GetNumVertsDeep(),
                        centreWeight,
                        [&](uint32_t column, uint32_t row, float weight)
                        {
                            const V_TerrainVertex* pOtherVertex =
                                terrain.GetVertex(row * terrain.GetNumVertsAcross() + column);
                            if (pOtherVertex != nullptr)
                                sum += weight * pOtherVertex->m_Height;
                        });
    return sum / total;
}

uint32_t SmoothTerrainCmd::GetMemorySize() const
{
    return kSmoothTerrainFixedSize + 4 * m_ChildCmds.GetSize() + GetLakeCmdSize() + 4 * m_LakeIDs.GetSize() +
           m_Selection.GetMemorySize() + 4 * m_Brush.GetNumWeights();
}
