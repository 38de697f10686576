/*
 * Blends vertex colours toward the paint colour or white. Init fixes the colour and the alpha
 * choice for the step, and EditColor works out each vertex from them.
 */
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

V_Color PaintVertColorCmd::EditColor(const V_Terrain&, const BrushFootprintEntry& entry, V_Color color)
{
    // A paint colour of 0x00FF8040 gives red 0x40, green 0x80 and blue 0xFF.
    const V_Color target(V_Color::MakeColor(m_Color & 0xFF, (m_Color >> 8) & 0xFF, (m_Color >> 16) & 0xFF, 255));
    V_Color toward;
    toward.Lerp(color, target, entry.m_Weight);
    V_Color painted;
    // The two blends multiply: weight 0.5 at rate 0.5 goes about a quarter of the way.
    painted.Lerp(color, toward, m_Brush.m_Rate);
    // Set after the blends, which pull alpha toward 255.
    if (m_ClearAlpha)
        painted.SetAlpha(static_cast<uint8_t>(0));
    return painted;
}

void PaintVertColorCmd::GiveBackSettings()
{
    m_pDoc->m_PaintColor = m_Color;
}

uint32_t PaintVertColorCmd::GetMemorySize() const
{
    return kPaintVertColorFixedSize + 4 * m_ChildCmds.GetSize() + 4 * m_Brush.GetNumWeights() + 8 * m_ColorUndo.GetSize();
}
