/*
 * Scatters the heights under the brush at random, a run of vertices at a time. Init fixes the seed
 * and the amount, BeginEdit restarts the generator from that seed, and EditHeightRun uses up the
 * draws in order, so the same runs in the same order give the same heights.
 */
#include "editor/terrain/RoughenTerrainCmd.h"

#include "win32/Win32Time.h"

#include <algorithm>

RoughenTerrainCmd::RoughenTerrainCmd() : TerrainHeightTool(u"Roughen Terrain", 5) {}

void RoughenTerrainCmd::Init(CMedDoc* pDoc, float amount)
{
    if (!InitHeight(pDoc, true))
        return;
    m_Seed = timeGetTime();
    m_Amount = amount;
}

bool RoughenTerrainCmd::BeginEdit(float)
{
    m_Random.Seed(m_Seed);
    // Marks the batch as used up, so the first height takes fresh draws instead of leftovers from
    // an earlier run.
    m_NextDraw = kDrawBatch;
    return true;
}

void RoughenTerrainCmd::EditHeightRun(const V_Terrain&, const BrushFootprintEntry*, uint32_t count,
                                      const float* pOldHeights, float* pNewHeights, float)
{
    float lows[kDrawBatch], highs[kDrawBatch];
    // In a local, which the stores cannot change.
    const float amount = m_Amount;
    for (uint32_t done = 0; done < count;)
    {
        if (m_NextDraw == kDrawBatch)
            TakeDraws();
        // Stops at the end of the run or of the batch, whichever is nearer. With count 300 and
        // m_NextDraw 200 the rounds handle 56 and then 244 heights.
        const uint32_t n = std::min(count - done, kDrawBatch - m_NextDraw);
        const float* const pOld = pOldHeights + done;
        float* const pHeights = pNewHeights + done;
        for (uint32_t k = 0; k < n; ++k)
        {
            lows[k] = pOld[k] - amount;
            highs[k] = pOld[k] + amount;
        }
        V_Random::ScaleDrawRun(m_Draws + m_NextDraw, lows, highs, pHeights, n);
        for (uint32_t k = 0; k < n; ++k)
            pHeights[k] = LimitStoredHeight(pHeights[k]);
        m_NextDraw += n;
        done += n;
    }
}
