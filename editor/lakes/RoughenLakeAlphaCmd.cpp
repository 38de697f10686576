/*
 * Each call of NewValue draws one number from the generator that BeginValues seeds, so a result
 * depends on the order of the calls as well as on the seed.
 */
#include "editor/lakes/RoughenLakeAlphaCmd.h"

#include "win32/Win32Time.h"

#include <algorithm>

namespace
{
// Sizes of the 32-bit layout that the history's memory rule counts.
constexpr uint32_t kRoughenLakeAlphaFixedSize = 24;
constexpr float kLeastRoughenedTranslucency = 0.01f;
} // namespace

RoughenLakeAlphaCmd::RoughenLakeAlphaCmd() : LakeAlphaCmd(u"Rougen Water Translucency")
{
    m_ShowsFootprint = true;
    m_NeedsFootprint = false;
}

void RoughenLakeAlphaCmd::Init(CMedDoc* pDoc, float range)
{
    if (!InitFrame(pDoc, false))
        return;
    m_Range = range;
    m_Seed = timeGetTime();
}

bool RoughenLakeAlphaCmd::BeginValues()
{
    m_Random.Seed(m_Seed);
    return true;
}

float RoughenLakeAlphaCmd::NewValue(const V_Terrain&, const BrushFootprintEntry&, float a)
{
    // With a = 0.95 and a range of 0.2 the draw lies between 0.75 and 1.15, and anything above 1
    // becomes 1.
    return std::clamp(m_Random.GetFloat(a - m_Range, a + m_Range), kLeastRoughenedTranslucency, 1.0f);
}

uint32_t RoughenLakeAlphaCmd::GetMemorySize() const
{
    return kRoughenLakeAlphaFixedSize + 4 * (5 * m_NumFootprintEntries + GetListEntries() + m_ChildCmds.GetSize());
}
