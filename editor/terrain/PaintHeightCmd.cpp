#include "editor/terrain/PaintHeightCmd.h"

namespace
{
constexpr uint32_t kPaintHeightFixedSize = 162073;
} // namespace

PaintHeightCmd::PaintHeightCmd() : TerrainHeightTool(u"Paint Height", 2) {}

void PaintHeightCmd::Init(CMedDoc* pDoc, bool raise)
{
    if (InitHeight(pDoc, true))
        m_Raise = raise;
}

uint32_t PaintHeightCmd::GetMemorySize() const
{
    return kPaintHeightFixedSize + 4 * m_ChildCmds.GetSize() + GetLakeCmdSize() + BrushCmdListSize(m_LakeIDs, 12) +
           BrushCmdListSize(m_Selection.m_SelectedVertices, 28) + 4 * BrushCmdBitWords(m_Selection.m_SelectedVertexBits) +
           4 * m_Brush.GetNumWeights();
}
