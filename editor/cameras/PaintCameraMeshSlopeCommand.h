#pragma once
// One tick of the camera mesh's slope tool: every vertex under the brush goes onto the plane through the stroke's
// origin that rises at the document's slope angle towards its slope direction and is level across it, whatever the
// weights. Angle and direction are read each time the tick runs.

#include "editor/cameras/CameraMeshCmd.h"

#include "V_Standard/math/V_Vector.h"

class PaintCameraMeshSlopeCommand : public CameraMeshCmd
{
public:
    PaintCameraMeshSlopeCommand();
    void Init(CMedDoc* pDoc);
    uint32_t GetMemorySize() const override;

    // Set by the caller after Init: x and y from the terrain's origin, and the mesh's height there.
    V_Vector m_SlopeOrigin;

protected:
    bool BeginTick() override;
    float NewHeight(const CameraMeshVertex* pMesh, uint32_t across, uint32_t deep, uint32_t column, uint32_t row,
                    float weight, float height) const override;

private:
    // The rise per unit along the slope direction, and that direction.
    float m_Rise = 0.0f;
    float m_DirectionX = 0.0f;
    float m_DirectionY = 0.0f;
    // World units between neighbouring mesh vertices.
    float m_Spacing = 2.0f;
};
