#pragma once
// One step of the raise and lower tools: each vertex under the brush moves up or down by its brush weight times the
// brush's rate.

#include "editor/terrain/TerrainHeightCmd.h"

class PaintHeightCmd : public TerrainHeightTool<PaintHeightCmd>
{
public:
    PaintHeightCmd();
    void Init(CMedDoc* pDoc, bool raise);
    uint32_t GetMemorySize() const override;

    bool m_Raise = false;

protected:
    friend class TerrainHeightTool<PaintHeightCmd>;
    float EditHeight(const V_Terrain&, const BrushFootprintEntry& entry, float storedHeight, float)
    {
        const float change = entry.m_Weight * m_Brush.m_Rate;
        return m_Raise ? storedHeight + change : storedHeight - change;
    }
    // EditHeight along a row, the rate and direction held in locals, which the stores cannot change.
    void EditHeightRun(const V_Terrain&, const BrushFootprintEntry* pEntries, uint32_t count, const float* pOldHeights,
                       float* pNewHeights, float) const
    {
        const float rate = m_Brush.m_Rate;
        if (m_Raise)
            for (uint32_t k = 0; k < count; ++k)
                pNewHeights[k] = LimitStoredHeight(pOldHeights[k] + pEntries[k].m_Weight * rate);
        else
            for (uint32_t k = 0; k < count; ++k)
                pNewHeights[k] = LimitStoredHeight(pOldHeights[k] - pEntries[k].m_Weight * rate);
    }
};
