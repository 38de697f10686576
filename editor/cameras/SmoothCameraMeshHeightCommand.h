#pragma once
// One tick of the camera mesh's smooth tool: each vertex under the brush becomes the weighted mean of itself (the
// centre weight) and its eight neighbours (1 each), a neighbour off the mesh counting as the vertex itself.

#include "editor/cameras/CameraMeshCmd.h"

#include <cstdint>

class SmoothCameraMeshHeightCommand : public CameraMeshCmd
{
public:
    SmoothCameraMeshHeightCommand();
    void Init(CMedDoc* pDoc, int32_t centreWeight);
    uint32_t GetMemorySize() const override;

protected:
    float NewHeight(const CameraMeshVertex* pMesh, uint32_t across, uint32_t deep, uint32_t column, uint32_t row,
                    float weight, float height) const override;

private:
    int32_t m_CentreWeight = 1;
};
