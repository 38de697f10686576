/*
 * Works out the new height of a vertex for one tick of the raise or lower brush, from the
 * direction Init takes and the brush's rate and weight.
 */
#include "editor/terrain/PaintHeightCmd.h"

namespace
{
constexpr uint32_t kPaintHeightFixedSize = 162073;
} // namespace

PaintHeightCmd::PaintHeightCmd() : TerrainHeightTool(u"Paint Height", 2) {}

void PaintHeightCmd::Init(CMedDoc* pDoc, bool raise)
{
    // When InitHeight refuses, m_Raise keeps the value it had.
    if (InitHeight(pDoc, true))
        m_Raise = raise;
}

float PaintHeightCmd::EditHeight(const V_Terrain&, const BrushFootprintEntry& entry, float storedHeight, float)
{
    const float change = entry.m_Weight * m_Brush.m_Rate;
    return m_Raise ? storedHeight + change : storedHeight - change;
}

uint32_t PaintHeightCmd::GetMemorySize() const
{
    return kPaintHeightFixedSize + 4 * m_ChildCmds.GetSize() + GetLakeCmdSize() + BrushCmdListSize(m_LakeIDs, 12) +
           BrushCmdListSize(m_Selection.m_SelectedVertices, 28) + 4 * BrushCmdBitWords(m_Selection.m_SelectedVertexBits) +
           4 * m_Brush.GetNumWeights();
}
