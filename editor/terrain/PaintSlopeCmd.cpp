/*
 * Lays the vertices under the brush on a sloping plane. Init copies angle and direction from the
 * document, the caller then gives the stroke's start point, and BeginEdit turns the angles into a
 * rise and a direction. EditHeightRun reads those three numbers, so BeginEdit has to succeed
 * before it runs.
 */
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

// The negated comparison also refuses an angle that is not a number, which a plain test for too
// large would let through.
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

void PaintSlopeCmd::EditHeightRun(const V_Terrain& terrain, const BrushFootprintEntry* pEntries, uint32_t count,
                                  const float*, float* pNewHeights, float baseHeight) const
{
    const V_Vector& origin = terrain.GetOrigin();
    const float resolution = terrain.GetGridResolution();
    const float originX = origin.x, startX = m_StartPoint.x, startZ = m_StartPoint.z;
    const float directionX = m_DirectionX, rise = m_Rise;
    // The run must lie in one row with its columns following one another: row and first column are
    // read from the first entry alone.
    const float y = origin.y + static_cast<float>(pEntries[0].m_Row) * resolution;
    const float across = (y - m_StartPoint.y) * m_DirectionY;
    // Columns lie far below 2^31: as signed they convert to the same floats, in one instruction.
    const int32_t column = static_cast<int32_t>(pEntries[0].m_Column);
    for (uint32_t k = 0; k < count; ++k)
    {
        const float x = originX + static_cast<float>(column + static_cast<int32_t>(k)) * resolution;
        const float along = (x - startX) * directionX + across;
        // Stored heights are relative to the base height. With a start height of 12, a rise of
        // 0.5, 10 units along and a base of 4, the vertex stores 12 + 5 - 4 = 13.
        pNewHeights[k] = LimitStoredHeight(startZ + rise * along - baseHeight);
    }
}

uint32_t PaintSlopeCmd::GetMemorySize() const
{
    return kPaintSlopeFixedSize + 4 * m_ChildCmds.GetSize() + BrushCmdListSize(m_LakeIDs, 12) + GetLakeCmdSize() +
           4 * m_Brush.GetNumWeights();
}
