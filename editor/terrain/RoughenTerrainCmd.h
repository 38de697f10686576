#pragma once
// One step of the roughen tool: each vertex under the brush moves to a random height within the amount of where it
// was. The numbers come from the command's own seed, so a redo draws the same ones.

#include "editor/terrain/TerrainHeightCmd.h"

#include "V_Standard/math/V_Random.h"

class RoughenTerrainCmd : public TerrainHeightTool<RoughenTerrainCmd>
{
public:
    RoughenTerrainCmd();
    // The seed is the millisecond clock: steps made at different times scatter differently.
    void Init(CMedDoc* pDoc, float amount);

    float m_Amount = 0.0f;
    uint32_t m_Seed = 0;

protected:
    bool BeginEdit(float baseHeight) override;
    friend class TerrainHeightTool<RoughenTerrainCmd>;
    // GetFloat of the command's generator, its draws taken a batch at a time.
    float EditHeight(const V_Terrain&, const BrushFootprintEntry&, float storedHeight, float)
    {
        if (m_NextDraw == kDrawBatch)
            TakeDraws();
        return V_Random::ScaleDraw(m_Draws[m_NextDraw++], storedHeight - m_Amount, storedHeight + m_Amount);
    }
    // EditHeight along a row, the draws scaled as many at a time as the batch holds.
    void EditHeightRun(const V_Terrain&, const BrushFootprintEntry*, uint32_t count, const float* pOldHeights,
                       float* pNewHeights, float);

private:
    static constexpr uint32_t kDrawBatch = 256;

    void TakeDraws()
    {
        m_Random.GetUnsignedRun(m_Draws, kDrawBatch);
        m_NextDraw = 0;
    }

    V_Random m_Random;
    // The draws not yet used, from m_NextDraw on; those left at the end of a step are never used.
    uint32_t m_Draws[kDrawBatch];
    uint32_t m_NextDraw = kDrawBatch;
};
