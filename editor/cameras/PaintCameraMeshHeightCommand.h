#pragma once
// One tick of the camera mesh's raise or lower tool: each vertex under the brush moves by its weight times the
// brush's rate.

#include "editor/cameras/CameraMeshCmd.h"

class PaintCameraMeshHeightCommand : public CameraMeshCmd
{
public:
    PaintCameraMeshHeightCommand();
    void Init(CMedDoc* pDoc, bool raise);
    uint32_t GetMemorySize() const override;

protected:
    float NewHeight(const CameraMeshVertex* pMesh, uint32_t across, uint32_t deep, uint32_t column, uint32_t row,
                    float weight, float height) const override;

private:
    bool m_Raise = true;
};
