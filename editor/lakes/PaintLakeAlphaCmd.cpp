/*
 * Works out the alpha that one brush tick gives a water vertex. Init copies the panel's settings
 * and the brush out of the document, and NewValue and PutBrushBack work from those copies alone.
 */
#include "editor/lakes/PaintLakeAlphaCmd.h"

#include <algorithm>

namespace
{
// Sizes of the 32-bit layout that the history's memory rule counts.
constexpr uint32_t kPaintLakeAlphaFixedSize = 162078;
constexpr float kLeastPaintedTranslucency = 0.01f;
} // namespace

PaintLakeAlphaCmd::PaintLakeAlphaCmd() : LakeAlphaCmd(u"Paint Water Translucency") {}

void PaintLakeAlphaCmd::Init(CMedDoc* pDoc, bool decrease)
{
    if (!InitFrame(pDoc, true))
        return;
    m_Decrease = decrease;
    m_UseFixedValue = pDoc->m_UseFixedLakeAlpha;
    m_FixedValue = pDoc->m_FixedLakeAlpha;
    m_Brush = pDoc->m_CurrentBrush;
}

float PaintLakeAlphaCmd::NewValue(const V_Terrain&, const BrushFootprintEntry& entry, float a)
{
    float x = m_FixedValue;
    if (!m_UseFixedValue)
    {
        const float target = m_Decrease ? 0.0f : 1.0f;
        // Part of the way to the target: alpha 0.5 with weight 0.5 and rate 0.2 gives 0.55, or
        // 0.45 when decreasing.
        x = a + (target - a) * entry.m_Weight * m_Brush.m_Rate;
    }
    // The fixed value is clamped too, so 0 becomes 0.01.
    return std::clamp(x, kLeastPaintedTranslucency, 1.0f);
}

void PaintLakeAlphaCmd::PutBrushBack() const
{
    m_pDoc->m_CurrentBrush = m_Brush;
}

uint32_t PaintLakeAlphaCmd::GetMemorySize() const
{
    return kPaintLakeAlphaFixedSize +
           4 * (m_Brush.m_Width * m_Brush.m_Height + GetListEntries() + m_ChildCmds.GetSize());
}
