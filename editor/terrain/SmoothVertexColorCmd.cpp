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
    if (InitColor(pDoc))
        m_CentreWeight = centreWeight;
}

uint32_t SmoothVertexColorCmd::GetMemorySize() const
{
    return kSmoothVertexColorFixedSize + 4 * m_ChildCmds.GetSize() + m_Selection.GetMemorySize() +
           4 * m_Brush.GetNumWeights();
}
