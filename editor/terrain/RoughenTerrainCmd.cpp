#include "editor/terrain/RoughenTerrainCmd.h"

#include "win32/Win32Time.h"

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
    m_NextDraw = kDrawBatch;
    return true;
}
