#include "editor/cameras/PaintCameraMeshHeightCommand.h"

PaintCameraMeshHeightCommand::PaintCameraMeshHeightCommand()
    : CameraMeshCmd(u"Paint Camera Mesh Height", 2, true)
{
}

void PaintCameraMeshHeightCommand::Init(CMedDoc* pDoc, bool raise)
{
    InitTick(pDoc);
    m_Raise = raise;
}

float PaintCameraMeshHeightCommand::NewHeight(const CameraMeshVertex*, uint32_t, uint32_t, uint32_t, uint32_t,
                                              float weight, float height) const
{
    // Measured as the single-precision step the weight makes at this height, so high ground moves as far as the
    // float can carry it.
    const float raised = height + weight;
    const float change = (raised - height) * m_Brush.m_Rate;
    return m_Raise ? height + change : height - change;
}

uint32_t PaintCameraMeshHeightCommand::GetMemorySize() const
{
    // The raise flag, padded to a word, and the brush.
    return kCommonFieldsSize + 4 + kBrushSize + 4 * m_Brush.m_Width * m_Brush.m_Height + 8 * GetNumKeptHeights() +
           4 * m_ChildCmds.GetSize();
}
