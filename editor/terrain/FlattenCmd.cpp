/*
 * Clamps the target world height around the layer's base before an edit, then hands it out
 * relative to that base.
 */
#include "editor/terrain/FlattenCmd.h"

namespace
{
constexpr uint32_t kFlattenFixedSize = 162016;
} // namespace

FlattenCmd::FlattenCmd() : TerrainHeightTool(u"Flatten Terrain", 4) {}

void FlattenCmd::Init(CMedDoc* pDoc)
{
    InitHeight(pDoc, false);
}

bool FlattenCmd::BeginEdit(float baseHeight)
{
    const float lowest = baseHeight - kTerrainHeightLimit;
    const float highest = baseHeight + kTerrainHeightLimit;
    if (m_TargetHeight < lowest)
        m_TargetHeight = lowest;
    else if (m_TargetHeight > highest)
        m_TargetHeight = highest;
    return true;
}

float FlattenCmd::EditHeight(const V_Terrain&, const BrushFootprintEntry&, float, float baseHeight)
{
    // Stored heights are relative to the base: target -20 over base -30 gives 10.
    return m_TargetHeight - baseHeight;
}

uint32_t FlattenCmd::GetMemorySize() const
{
    // Child commands count as four bytes per list entry, without their own memory.
    return kFlattenFixedSize + 4 * m_ChildCmds.GetSize() + GetLakeCmdSize() + 4 * m_LakeIDs.GetSize() +
           m_Selection.GetMemorySize();
}
