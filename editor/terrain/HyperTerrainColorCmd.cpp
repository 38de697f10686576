/*
 * Changes the colours of the vertices under the brush for one tick of a stroke, and takes the
 * change back on undo. Init copies the footprint and brush settings into the command. Execute then
 * turns each footprint entry into a world point, records the colour there and writes what the
 * tool's EditColor returns. UnExecute writes the records back. The two tools differ only in their
 * settings and in EditColor. Child commands run after the command's own edits and are undone
 * before them.
 */
#include "editor/terrain/HyperTerrainColorCmd.h"

#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "editor/terrain/HyperTerrainHeightCmd.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Standard/math/V_Color.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>

namespace
{
constexpr uint32_t kHyperTerrainColorFixedSize = 162076;
// A reach of 1 gives 3 × 3 samples, 8 of them beside the centre. The smoothing divisor has that 8
// written out, so the two must change together.
constexpr int32_t kColorSmoothReach = 1;

// The shifts used here are 24 for alpha, 16 for red, 8 for green and 0 for blue: 0xFF208040
// shifted by 8 gives 0x80, or 128.
uint32_t Channel(uint32_t color, uint32_t shift)
{
    return (color >> shift) & 0xFFu;
}

// A channel value of 0 to 255 held to the range and rounded to a byte.
uint32_t ToByte(float value)
{
    // The cast cuts off the fraction, so adding 0.5 rounds to nearest. Clamping comes first, so
    // the largest sum is 255.5, which still becomes 255 and cannot spill into the next channel.
    return static_cast<uint32_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f);
}

// Per channel from one opaque colour toward another, t held to 0 … 1; worked on the bytes, so that t = 1 gives the
// target exactly.
uint32_t LerpColor(uint32_t from, uint32_t to, float t)
{
    // With t = 0.25 a channel going from 100 to 200 becomes 125. Holding t to the range keeps a
    // larger factor from overshooting the target.
    t = std::clamp(t, 0.0f, 1.0f);
    const auto lerp = [from, to, t](uint32_t shift)
    {
        const auto a = static_cast<float>(Channel(from, shift));
        return ToByte(a + (static_cast<float>(Channel(to, shift)) - a) * t);
    };
    return V_Color::MakeColor(lerp(16), lerp(8), lerp(0), lerp(24));
}
} // namespace

HyperTerrainColorCmd::HyperTerrainColorCmd(const char16_t* name) : TerrainBrushCmd(name, 12) {}

bool HyperTerrainColorCmd::InitColor(CMedDoc* pDoc)
{
    if (!InitFrame(pDoc, true))
        return false;
    // m_Brush belongs to the command, so a redo works with the rate the stroke had and not with
    // the document's current brush.
    m_Brush = pDoc->m_CurrentBrush;
    return true;
}

uint32_t HyperTerrainColorCmd::ColorAt(V_HyperTerrain2Layer& layer, float x, float y)
{
    return layer.GetPatchTypeAt(x, y) == -1 ? 0u : layer.GetVertexColorAt(x, y);
}

// The layer is looked up again for each run instead of being kept as a pointer, because a command
// can sit in the undo history while the terrain changes. Callers must handle null, which is also
// the answer for an empty footprint.
V_HyperTerrain2Layer* HyperTerrainColorCmd::FindLayer() const
{
    if (!CheckDocument(false) || m_NumFootprintEntries == 0)
        return nullptr;
    Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(Layer());
    if (pEditorTerrain == nullptr)
        return nullptr;
    V_HyperTerrain2Layer* pHyperTerrain = pEditorTerrain->GetHyperTerrainLayer();
    return Found(pHyperTerrain, u"pHyperTerrain") ? pHyperTerrain : nullptr;
}

bool HyperTerrainColorCmd::Execute()
{
    V_HyperTerrain2Layer* pHyperTerrain = FindLayer();
    if (pHyperTerrain == nullptr)
        return false;
    const V_Terrain* pTerrain = pHyperTerrain->GetTerrain();
    const V_Vector origin = pTerrain != nullptr ? pTerrain->GetOrigin() : V_Vector();
    // Execute also serves redo, so the records of an earlier run are dropped first and taken again
    // from the layer as it is now.
    m_OldColors.clear();
    m_OldColors.reserve(m_NumFootprintEntries);
    for (uint32_t i = 0; i < m_NumFootprintEntries; ++i)
    {
        const BrushFootprintEntry& entry = m_Footprint[i];
        // Column 12 lies 12 × 0.125 = 1.5 world units from the terrain's origin.
        const float x = static_cast<float>(entry.m_Column) * HYPERTERRAIN_FOOTPRINT_SPACING + origin.x;
        const float y = static_cast<float>(entry.m_Row) * HYPERTERRAIN_FOOTPRINT_SPACING + origin.y;
        const uint32_t color = ColorAt(*pHyperTerrain, x, y);
        // The record must be made before the write below, or undo would restore the new colour. A
        // point without a patch is recorded too, with colour 0.
        m_OldColors.push_back({x, y, color});
        // EditColor gets the layer itself, so a tool that samples neighbours can meet colours that
        // earlier entries of this same tick have already changed.
        pHyperTerrain->SetVertexColorAt(x, y, EditColor(*pHyperTerrain, x, y, entry, color));
    }
    pHyperTerrain->m_IsDirty = true;
    m_pDoc->SetModifiedFlag(TRUE);
    ExecuteChildren();
    return true;
}

bool HyperTerrainColorCmd::UnExecute()
{
    // Undo mirrors Execute: the children ran last, so they go back first, and they do so even when
    // the layer is not found.
    UnExecuteChildren();
    V_HyperTerrain2Layer* pHyperTerrain = FindLayer();
    if (pHyperTerrain == nullptr)
        return false;
    // Last to first: a vertex painted twice ends at its colour before the first.
    for (auto it = m_OldColors.rbegin(); it != m_OldColors.rend(); ++it)
        pHyperTerrain->SetVertexColorAt(it->x, it->y, it->color);
    pHyperTerrain->m_IsDirty = true;
    m_pDoc->SetModifiedFlag(TRUE);
    return true;
}

uint32_t HyperTerrainColorCmd::GetMemorySize() const
{
    // With 100 entries and no children this is 162076 + 4 × 100 = 162476.
    return kHyperTerrainColorFixedSize + 4 * (m_NumFootprintEntries + m_ChildCmds.GetSize());
}

PaintHyperTerrainVertexColorCommand::PaintHyperTerrainVertexColorCommand()
    : HyperTerrainColorCmd(u"Paint HyperTerrain Vertex Color")
{
}

void PaintHyperTerrainVertexColorCommand::Init(CMedDoc* pDoc, bool paintWhite)
{
    if (!InitColor(pDoc))
        return;
    // The document keeps a COLORREF, red in the lowest byte.
    const uint32_t paint = pDoc->m_PaintColor;
    // A document colour of 0x000080FF has red 255, green 128 and blue 0, and is stored as
    // 0xFFFF8000.
    m_PaintColor = paintWhite ? 0xFFFFFFFFu : V_Color::MakeColor(paint & 0xFFu, (paint >> 8) & 0xFFu, (paint >> 16) & 0xFFu);
}

uint32_t PaintHyperTerrainVertexColorCommand::EditColor(V_HyperTerrain2Layer&, float, float,
                                                        const BrushFootprintEntry& entry, uint32_t color)
{
    // The inner blend finds the goal for this entry's weight and the outer one goes toward it by
    // the rate. From 0 toward 200 with weight 0.5 and rate 0.5, the goal is 100 and the result 50.
    // Each factor is clamped separately, so a weight above 1 cannot make up for a low rate.
    return LerpColor(color, LerpColor(color, m_PaintColor, entry.m_Weight), m_Brush.m_Rate);
}

SmoothHyperTerrainVertexColorCommand::SmoothHyperTerrainVertexColorCommand()
    : HyperTerrainColorCmd(u"Smooth HyperTerrain Vertex Color")
{
}

void SmoothHyperTerrainVertexColorCommand::Init(CMedDoc* pDoc, int32_t centreWeight)
{
    if (!InitColor(pDoc))
        return;
    m_CentreWeight = centreWeight;
}

uint32_t SmoothHyperTerrainVertexColorCommand::EditColor(V_HyperTerrain2Layer& layer, float x, float y,
                                                         const BrushFootprintEntry&, uint32_t color)
{
    // The outer ring of the 5 × 5 kernel weighs nothing: only the vertex and its eight neighbours count.
    float red = 0.0f, green = 0.0f, blue = 0.0f;
    for (int32_t v = -kColorSmoothReach; v <= kColorSmoothReach; ++v)
        for (int32_t u = -kColorSmoothReach; u <= kColorSmoothReach; ++u)
        {
            const float weight = u == 0 && v == 0 ? static_cast<float>(m_CentreWeight) : 1.0f;
            const float sampleX = x + static_cast<float>(u);
            const float sampleY = y + static_cast<float>(v);
            // A sample below 0 on either axis takes the vertex's own colour, so the divisor stays
            // the same at the low edges.
            const uint32_t sample = sampleX < 0.0f || sampleY < 0.0f ? color : ColorAt(layer, sampleX, sampleY);
            red += weight * static_cast<float>(Channel(sample, 16));
            green += weight * static_cast<float>(Channel(sample, 8));
            blue += weight * static_cast<float>(Channel(sample, 0));
        }
    // The sum of all nine weights. With centre weight 8 it is 16, so a red of 255 among neighbours
    // of 0 becomes 8 × 255 / 16 = 127.5, rounded to 128.
    const float weights = static_cast<float>(m_CentreWeight + 8);
    // A centre weight of -8 would divide by zero and a lower one would flip the signs, so both end
    // here.
    if (weights <= 0.0f)
        return V_Color::MakeColor(0, 0, 0);
    return V_Color::MakeColor(ToByte(red / weights), ToByte(green / weights), ToByte(blue / weights));
}
