#pragma once
// One tick of the Paint Surface Alpha brush: the water under the brush toward opaque (or, with Ctrl, toward clear)
// by each vertex's weight and the brush's rate, or to the fixed value the lake panel sets. It never becomes fully
// clear.

#include "editor/document/MedBrush.h"
#include "editor/lakes/LakeAlphaCmd.h"

class PaintLakeAlphaCmd : public LakeAlphaCmd
{
public:
    PaintLakeAlphaCmd();

    void Init(CMedDoc* pDoc, bool decrease);
    uint32_t GetMemorySize() const override;

    bool m_Decrease = false;
    bool m_UseFixedValue = false;
    float m_FixedValue = 0.0f;
    MedBrush m_Brush;

protected:
    float NewValue(const V_Terrain& terrain, const BrushFootprintEntry& entry, float a) override;
    void PutBrushBack() const override;
};
