#include "editor/cameras/PaintCameraMeshSlopeCommand.h"

#include "editor/document/CMedDoc.h"
#include "game/Level.h"

#include "V_Terrain/V_Terrain.h"

#include <cmath>

namespace
{
constexpr float kCameraSlopeRightAngle = 1.5707964f;
} // namespace

PaintCameraMeshSlopeCommand::PaintCameraMeshSlopeCommand() : CameraMeshCmd(u"Paint Camera Mesh Slope", 2, true) {}

void PaintCameraMeshSlopeCommand::Init(CMedDoc* pDoc)
{
    InitTick(pDoc);
}

bool PaintCameraMeshSlopeCommand::BeginTick()
{
    const float angle = m_pDoc->m_CameraSlopeAngle;
    const float direction = m_pDoc->m_CameraSlopeDirection;
    // A plane that rises straight up (or an angle that is no number) gives no height over the ground: the level
    // plane through the origin stands instead, as it does for an angle of 0.
    m_Rise = std::fabs(angle) < kCameraSlopeRightAngle ? std::tan(angle) : 0.0f;
    m_DirectionX = std::isfinite(direction) ? std::cos(direction) : 1.0f;
    m_DirectionY = std::isfinite(direction) ? std::sin(direction) : 0.0f;
    // A mesh vertex stands on every second terrain vertex.
    const V_Terrain* pTerrain = m_pDoc->m_LevelSystem.GetTerrain(Layer());
    m_Spacing = 2.0f * (pTerrain != nullptr ? pTerrain->GetGridResolution() : 1.0f);
    return true;
}

float PaintCameraMeshSlopeCommand::NewHeight(const CameraMeshVertex*, uint32_t, uint32_t, uint32_t column,
                                             uint32_t row, float, float) const
{
    const float along = (m_Spacing * static_cast<float>(column) - m_SlopeOrigin.x) * m_DirectionX +
                        (m_Spacing * static_cast<float>(row) - m_SlopeOrigin.y) * m_DirectionY;
    return m_SlopeOrigin.z + m_Rise * along;
}

uint32_t PaintCameraMeshSlopeCommand::GetMemorySize() const
{
    // The origin and the brush.
    return kCommonFieldsSize + kVectorSize + kBrushSize + 4 * m_Brush.m_Width * m_Brush.m_Height +
           4 * m_ChildCmds.GetSize();
}
