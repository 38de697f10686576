#include "editor/terrain/PaintVertColorCmd.h"

namespace
{
constexpr uint32_t kPaintVertColorFixedSize = 162077;
} // namespace

PaintVertColorCmd::PaintVertColorCmd() : TerrainColorTool(u"Paint Vertex Color", false) {}

void PaintVertColorCmd::Init(CMedDoc* pDoc, bool paintWhite, bool clearAlpha)
{
    if (!InitColor(pDoc))
        return;
    m_Color = paintWhite ? kWhite : pDoc->m_PaintColor;
    m_ClearAlpha = clearAlpha;
}

void PaintVertColorCmd::GiveBackSettings()
{
    m_pDoc->m_PaintColor = m_Color;
}

uint32_t PaintVertColorCmd::GetMemorySize() const
{
    return kPaintVertColorFixedSize + 4 * m_ChildCmds.GetSize() + 4 * m_Brush.GetNumWeights() + 8 * m_ColorUndo.GetSize();
}
