#include "editor/terrain/PaintSlopeCmd.h"

#include "V_Terrain/V_Terrain.h"

#include <cmath>

namespace
{
constexpr uint32_t kPaintSlopeFixedSize = 162088;
constexpr float kRightAngle = 1.5707964f;
} // namespace

PaintSlopeCmd::PaintSlopeCmd() : TerrainHeightTool(u"Paint Slope", 2) {}

void PaintSlopeCmd::Init(CMedDoc* pDoc)
{
    if (!InitHeight(pDoc, true))
        return;
    m_SlopeAngle = pDoc->m_SlopeAngle;
    m_SlopeDirection = pDoc->m_SlopeDirection;
}

bool PaintSlopeCmd::BeginEdit(float)
{
    // At a right angle the plane stands upright and has no height to give.
    if (!(std::fabs(m_SlopeAngle) < kRightAngle))
        return false;
    m_Rise = std::tan(m_SlopeAngle);
    m_DirectionX = std::cos(m_SlopeDirection);
    m_DirectionY = std::sin(m_SlopeDirection);
    return true;
}

uint32_t PaintSlopeCmd::GetMemorySize() const
{
    return kPaintSlopeFixedSize + 4 * m_ChildCmds.GetSize() + BrushCmdListSize(m_LakeIDs, 12) + GetLakeCmdSize() +
           4 * m_Brush.GetNumWeights();
}
