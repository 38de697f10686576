#pragma once
// One step of the slope tool: every vertex under the brush goes onto the plane through the stroke's start point
// that rises at the slope angle toward the slope direction and is level across it. Angle and direction are those of
// the step's Init, and every step of a stroke is given the stroke's start point, so the stroke lays one plane and a
// redo lays it again.

#include "editor/terrain/TerrainHeightCmd.h"

#include "V_Standard/math/V_Vector.h"

class PaintSlopeCmd : public TerrainHeightTool<PaintSlopeCmd>
{
public:
    PaintSlopeCmd();
    void Init(CMedDoc* pDoc);
    void SetStartPoint(const V_Vector& point) { m_StartPoint = point; }
    uint32_t GetMemorySize() const override;

    V_Vector m_StartPoint;
    // Radians.
    float m_SlopeAngle = 0.0f;
    float m_SlopeDirection = 0.0f;

protected:
    // Refuses a plane that does not rise less than straight up.
    bool BeginEdit(float baseHeight) override;
    friend class TerrainHeightTool<PaintSlopeCmd>;
    float EditHeight(const V_Terrain& terrain, const BrushFootprintEntry& entry, float, float baseHeight)
    {
        // The plane's height straight from the angle: at angle 0 it is level through the start point.
        const V_Vector& origin = terrain.GetOrigin();
        const float x = origin.x + static_cast<float>(entry.m_Column) * terrain.GetGridResolution();
        const float y = origin.y + static_cast<float>(entry.m_Row) * terrain.GetGridResolution();
        const float along = (x - m_StartPoint.x) * m_DirectionX + (y - m_StartPoint.y) * m_DirectionY;
        return m_StartPoint.z + m_Rise * along - baseHeight;
    }
    // EditHeight along a row, the row's term worked out once and the plane's numbers held in locals, which the
    // stores cannot change: the loop then runs four columns at a time.
    void EditHeightRun(const V_Terrain& terrain, const BrushFootprintEntry* pEntries, uint32_t count, const float*,
                       float* pNewHeights, float baseHeight) const;

private:
    // The rise per unit along the slope direction, and that direction.
    float m_Rise = 0.0f;
    float m_DirectionX = 0.0f;
    float m_DirectionY = 0.0f;
};
