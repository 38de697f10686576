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
    return true;
}

float RoughenTerrainCmd::EditHeight(const V_Terrain&, const BrushFootprintEntry&, float storedHeight, float)
{
    return m_Random.GetFloat(storedHeight - m_Amount, storedHeight + m_Amount);
}
