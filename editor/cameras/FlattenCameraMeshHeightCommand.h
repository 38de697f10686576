#pragma once
// One tick of the camera mesh's flatten tool: every vertex under the brush takes the flatten height, whatever its
// weight. The caller sets the height after Init: the constrain height, or the mesh's height where the stroke began.

#include "editor/cameras/CameraMeshCmd.h"

class FlattenCameraMeshHeightCommand : public CameraMeshCmd
{
public:
    FlattenCameraMeshHeightCommand();
    void Init(CMedDoc* pDoc);
    uint32_t GetMemorySize() const override;

    float m_FlattenHeight = 0.0f;

protected:
    float NewHeight(const CameraMeshVertex* pMesh, uint32_t across, uint32_t deep, uint32_t column, uint32_t row,
                    float weight, float height) const override;
};
