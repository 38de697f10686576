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

uint32_t SmoothTerrainCmd::GetMemorySize() const
{
    return kSmoothTerrainFixedSize + 4 * m_ChildCmds.GetSize() + GetLakeCmdSize() + 4 * m_LakeIDs.GetSize() +
           m_Selection.GetMemorySize() + 4 * m_Brush.GetNumWeights();
}
