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

float PaintSlopeCmd::EditHeight(const V_Terrain& terrain, const BrushFootprintEntry& entry, float, float baseHeight)
{
    // The plane's height straight from the angle: at angle 0 it is level through the start point.
    const V_Vector& origin = terrain.GetOrigin();
    const float x = origin.x + static_cast<float>(entry.m_Column) * terrain.GetGridResolution();
    const float y = origin.y + static_cast<float>(entry.m_Row) * terrain.GetGridResolution();
    const float along = (x - m_StartPoint.x) * m_DirectionX + (y - m_StartPoint.y) * m_DirectionY;
    return m_StartPoint.z + m_Rise * along - baseHeight;
}

uint32_t PaintSlopeCmd::GetMemorySize() const
{
    return kPaintSlopeFixedSize + 4 * m_ChildCmds.GetSize() + BrushCmdListSize(m_LakeIDs, 12) + GetLakeCmdSize() +
           4 * m_Brush.GetNumWeights();
}
