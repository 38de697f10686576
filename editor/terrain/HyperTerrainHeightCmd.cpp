/*
 * Runs one tick of a height brush over the hyper-terrain and restores the earlier heights on undo.
 * The base class holds the whole sequence: Execute finds the layers, lets the tool prepare in
 * BeginEdit, then for each entry records the height and adds the change that EditHeight returns.
 * UnExecute writes the recorded heights back as absolute values and then calls EndUndo. Flatten,
 * roughen and smooth fill in only these hooks and the settings they take at Init.
 */
#include "editor/terrain/HyperTerrainHeightCmd.h"

#include "editor/terrain/Editor_Terrain.h"

#include "V_HyperTerrain/V_HyperTerrain2.h"
#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>

namespace
{
constexpr uint32_t kFlattenHyperTerrainFixedSize = 162020;
constexpr uint32_t kRoughenHyperTerrainFixedSize = 162016;
constexpr uint32_t kSmoothHyperTerrainFixedSize = 162020;
constexpr float kHyperTerrainRoughness = 0.05f;
// The smoothing disc: grid steps from the vertex, and the squared radius of the samples that count.
constexpr int32_t kHyperSmoothReach = 10;
// This is 9 squared, so the outermost steps of the loop, at distance 10, are always skipped.
constexpr int32_t kHyperSmoothRadiusSquared = 81;
// The number of grid points with i² + j² <= 81, centre included. It must be counted again if the
// radius changes, or the average will be off.
constexpr int32_t kHyperSmoothDiscSamples = 253;
} // namespace

HyperTerrainHeightCmd::HyperTerrainHeightCmd(const char16_t* name, int32_t iconIndex, uint32_t fixedSize)
    : TerrainBrushCmd(name, iconIndex), m_FixedSize(fixedSize)
{
}

void HyperTerrainHeightCmd::Init(CMedDoc* pDoc)
{
    // Settings are taken only after the frame was set up, so a failed Init draws no seed from the
    // document's generator.
    if (InitFrame(pDoc, true))
        TakeSettings(*pDoc);
}

uint32_t HyperTerrainHeightCmd::GetMemorySize() const
{
    return m_FixedSize + 4 * (m_NumFootprintEntries + m_ChildCmds.GetSize());
}

bool HyperTerrainHeightCmd::BeginEdit(const Layers&)
{
    return true;
}

// By default each entry takes part. One that a tool refuses is neither recorded nor changed, so
// undo leaves it alone as well.
bool HyperTerrainHeightCmd::PrepareEntry(const Layers&, const Point&, const BrushFootprintEntry&)
{
    return true;
}

HyperTerrainHeightCmd::Point HyperTerrainHeightCmd::PointOf(const V_Terrain& terrain,
                                                            const BrushFootprintEntry& entry) const
{
    // With the origin at 4, column 20 lies at 20 × 0.125 + 4 = 6.5.
    const V_Vector& origin = terrain.GetOrigin();
    return {static_cast<float>(entry.m_Column) * HYPERTERRAIN_FOOTPRINT_SPACING + origin.x,
            static_cast<float>(entry.m_Row) * HYPERTERRAIN_FOOTPRINT_SPACING + origin.y};
}

float HyperTerrainHeightCmd::VertexHeight(const Layers& layers, float x, float y)
{
    // The patch found for the cell is used only if it really contains the point; otherwise the
    // layer's own query decides.
    if (const V_HyperTerrain2* pPatch = layers.pHyperTerrain->GetPatchAt(x, y); pPatch && pPatch->Contains(x, y))
        return pPatch->GetTargetHeight(x, y);
    return layers.pHyperTerrain->GetTargetHeight(x, y);
}

bool HyperTerrainHeightCmd::FindLayers(Layers& layers) const
{
    Editor_Terrain* pEditorTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, layers.pTerrain, u"pEditorTerrain"))
        return false;
    layers.pHyperTerrain = pEditorTerrain->GetHyperTerrainLayer();
    return Found(layers.pHyperTerrain, u"pHyperTerrain");
}

bool HyperTerrainHeightCmd::Execute()
{
    if (!CheckDocument(true) || m_NumFootprintEntries == 0)
        return false;
    PutFootprintBack();
    Layers layers;
    if (!FindLayers(layers))
        return false;
    // Cleared before BeginEdit, so that a refused run leaves no heights of an earlier run for undo
    // to write back.
    m_OldHeights.clear();
    m_OldHeights.reserve(m_NumFootprintEntries);
    if (!BeginEdit(layers))
        return false;
    V_HyperTerrain2Layer& hyperTerrain = *layers.pHyperTerrain;
    for (uint32_t i = 0; i < m_NumFootprintEntries; ++i)
    {
        const BrushFootprintEntry& entry = m_Footprint[i];
        const Point point = PointOf(*layers.pTerrain, entry);
        if (!PrepareEntry(layers, point, entry))
            continue;
        // Read right before the change and not for the whole footprint in advance. A vertex that
        // comes up twice is therefore recorded with its intermediate height the second time, which
        // is what the backward undo relies on.
        const float height = VertexHeight(layers, point.x, point.y);
        m_OldHeights.push_back({point, height});
        // EditHeight gives a difference and not a height: a vertex at 13 meant to reach 14 needs
        // +1.
        hyperTerrain.AdjustHeightAt(point.x, point.y, EditHeight(layers, point, entry, height));
    }
    hyperTerrain.m_IsDirty = true;
    m_pDoc->SetModifiedFlag(TRUE);
    ExecuteChildren();
    return true;
}

bool HyperTerrainHeightCmd::UnExecute()
{
    // The children ran after the heights were changed, so they are undone before the heights go
    // back.
    UnExecuteChildren();
    if (!CheckDocument(true) || m_NumFootprintEntries == 0)
        return false;
    Layers layers;
    if (!FindLayers(layers))
        return false;
    // Last to first: a vertex changed twice ends at the height it had before the first change.
    for (auto it = m_OldHeights.rbegin(); it != m_OldHeights.rend(); ++it)
        layers.pHyperTerrain->SetHeightAt(it->point.x, it->point.y, it->height);
    // Called only when the heights really went back, so a tool can reset its state for the next
    // redo.
    EndUndo();
    layers.pHyperTerrain->m_IsDirty = true;
    m_pDoc->SetModifiedFlag(TRUE);
    return true;
}

FlattenHyperTerrainHeightCmd::FlattenHyperTerrainHeightCmd()
    : HyperTerrainHeightCmd(u"Flatten HyperTerrain", 4, kFlattenHyperTerrainFixedSize)
{
}

void FlattenHyperTerrainHeightCmd::TakeSettings(CMedDoc& doc)
{
    // Copied into the command, so a redo flattens by the same constraint even if the document's
    // settings have changed since.
    m_ConstrainToHeight = doc.m_HyperTerrainConstrainToHeight;
    m_ConstrainToElevation = doc.m_HyperTerrainConstrainToElevation;
    m_ConstrainValue = doc.m_HyperTerrainConstrainValue;
}

// The elevation constraint wins when both are set. With the height constraint alone the target
// depends on the point and is left to EditHeight. Without either, the highest vertex is searched
// before any vertex changes: heights of -2, 1.5 and 3 give 3, while heights all below zero give 0.
bool FlattenHyperTerrainHeightCmd::BeginEdit(const Layers& layers)
{
    if (m_ConstrainToElevation)
    {
        m_TargetHeight = m_ConstrainValue;
        return true;
    }
    m_TargetHeight = 0.0f;
    if (m_ConstrainToHeight)
        return true;
    for (uint32_t i = 0; i < m_NumFootprintEntries; ++i)
    {
        const Point point = PointOf(*layers.pTerrain, m_Footprint[i]);
        m_TargetHeight = std::max(m_TargetHeight, VertexHeight(layers, point.x, point.y));
    }
    return true;
}

float FlattenHyperTerrainHeightCmd::EditHeight(const Layers& layers, const Point& point, const BrushFootprintEntry&,
                                               float height)
{
    // Worked out again for each entry, so the result follows the ground: terrain at 12 with a
    // constraint value of 2 gives 14 at that point.
    if (m_ConstrainToHeight && !m_ConstrainToElevation)
        m_TargetHeight = layers.pTerrain->GetHeightAt(point.x, point.y) + m_ConstrainValue;
    return m_TargetHeight - height;
}

RoughenHyperTerrainHeightCmd::RoughenHyperTerrainHeightCmd()
    : HyperTerrainHeightCmd(u"Roughen HyperTerrain", 5, kRoughenHyperTerrainFixedSize)
{
}

void RoughenHyperTerrainHeightCmd::TakeSettings(CMedDoc& doc)
{
    // The seed is drawn once per command and kept, since drawing it again on redo would give other
    // bumps than the first run.
    m_Seed = doc.m_Random.GetUnsigned();
    m_Random.Seed(m_Seed);
}

void RoughenHyperTerrainHeightCmd::EndUndo()
{
    m_Random.Seed(m_Seed);
}

// Takes exactly one random number per entry and ignores weight and height. A redo therefore
// repeats the changes only as long as the entries come in the same number and order.
float RoughenHyperTerrainHeightCmd::EditHeight(const Layers&, const Point&, const BrushFootprintEntry&, float)
{
    return m_Random.GetFloat(-kHyperTerrainRoughness, kHyperTerrainRoughness);
}

SmoothHyperTerrainHeightCmd::SmoothHyperTerrainHeightCmd()
    : HyperTerrainHeightCmd(u"Smooth HyperTerrain", 2, kSmoothHyperTerrainFixedSize)
{
}

// Smoothing must be set up through this overload; the base Init alone would leave the centre
// weight at 0.
void SmoothHyperTerrainHeightCmd::Init(CMedDoc* pDoc, int32_t centreWeight)
{
    m_CentreWeight = centreWeight;
    HyperTerrainHeightCmd::Init(pDoc);
}

float SmoothHyperTerrainHeightCmd::EditHeight(const Layers& layers, const Point& point, const BrushFootprintEntry&,
                                              float height)
{
    float sum = 0.0f;
    for (int32_t j = -kHyperSmoothReach; j <= kHyperSmoothReach; ++j)
        for (int32_t i = -kHyperSmoothReach; i <= kHyperSmoothReach; ++i)
        {
            // Cuts the square of 21 × 21 steps down to the disc. A step of (9, 0) gives 81 and
            // counts, while (9, 1) gives 82 and does not.
            if (i * i + j * j > kHyperSmoothRadiusSquared)
                continue;
            const float weight = i == 0 && j == 0 ? static_cast<float>(m_CentreWeight) : 1.0f;
            float x = point.x + static_cast<float>(i) * HYPERTERRAIN_FOOTPRINT_SPACING;
            float y = point.y + static_cast<float>(j) * HYPERTERRAIN_FOOTPRINT_SPACING;
            // Off the grid's low edges the vertex stands in for its missing neighbours.
            if (x < 0.0f || y < 0.0f)
            {
                x = point.x;
                y = point.y;
            }
            sum += weight * VertexHeight(layers, x, y);
        }
    // All samples but the centre weigh 1, which makes 252 plus the centre weight. With centre
    // weight 4, a vertex at 5 among samples at 1 has the sum 20 + 252 = 272; divided by 256 that
    // is 1.0625, so the change is -3.9375.
    const float divisor = static_cast<float>(kHyperSmoothDiscSamples - 1 + m_CentreWeight);
    // A centre weight of -252 or lower leaves no usable divisor, and the vertex then keeps its
    // height.
    return divisor > 0.0f ? sum / divisor - height : 0.0f;
}
