#pragma once
// One tick of the Smooth Surface Alpha brush: each translucency under the brush becomes the weighted mean of the
// 5 × 5 vertices round it, the centre weighing as the brush's rate says. The bytes are written in footprint order,
// so a later entry reads the smoothed values of earlier ones.

#include "editor/document/MedBrush.h"
#include "editor/lakes/LakeAlphaCmd.h"

#include <cstdint>

class SmoothLakeAlphaCmd : public LakeAlphaCmd
{
public:
    SmoothLakeAlphaCmd();

    void Init(CMedDoc* pDoc, int32_t centreWeight);
    uint32_t GetMemorySize() const override;

    int32_t m_CentreWeight = 0;
    MedBrush m_Brush;

protected:
    float NewValue(const V_Terrain& terrain, const BrushFootprintEntry& entry, float a) override;
    void PutBrushBack() const override;
};
