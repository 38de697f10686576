// The 3D view's recomposition of terrain texture layers: after cells change their slot, every tile round them is
// laid again from the slots of its four corners.
#include "editor/shell/RasterView.h"

#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"

#include "V_Terrain/V_Terrain.h"
#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/system/V_Assert.h"

namespace
{
// A tile's layers: at most one per corner.
constexpr uint32_t kMaxTileLayers = 4;
// Base coordinates of layer i go to coordinate set i, its alpha coordinates to set i + 4.
constexpr uint32_t kRecomposeAlphaSets = 4;

// The editor terrain and engine terrain of the layer, each asserted; false when either is missing.
bool FindRecomposeTerrains(CMedDoc* pDoc, uint32_t terrainLayer, Editor_Terrain*& pEditorTerrain, V_Terrain*& pTerrain)
{
    // Each caller sets both pointers to null first, because a failure here can leave pTerrain
    // unwritten.
    pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    return true;
}
} // namespace

// The records only say which vertices changed. Their tiles are gathered first and then laid one by
// one from the slots the terrain's composition channel holds now, so the new slots must be in that
// channel before this is called.
bool CRasterView::RecomposeTextureCells(CMedDoc* pDoc, uint32_t terrainLayer,
                                        const V_CopyList<TextureCellRecord>& records)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // Nothing to lay counts as success, and it is answered before the terrain is looked up, so an
    // empty list succeeds even for a layer without one.
    if (records.IsEmpty())
        return true;
    V_CopyList<uint32_t> cells;
    cells.Init(128, 128);
    if (!CollectTextureCells(pDoc, terrainLayer, records, cells))
    {
        V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindRecomposeTerrains(pDoc, terrainLayer, pEditorTerrain, pTerrain))
        return false;
    // Cell numbers are y * w + x. They are split here with the same vertex width
    // CollectTextureCells built them with; any other width would send the work to the wrong tiles.
    const uint32_t w = pTerrain->GetNumVertsAcross();
    for (auto* node = cells.GetHeadNode(); node; node = node->next)
        if (!RecomposeTextureCell(pDoc, terrainLayer, node->element % w, node->element / w))
        {
            V_Assert::RaiseAndBreak(u"success", V_THIS_FILE, __LINE__, u"");
            // Tiles laid before the failing one keep their new layers; nothing is rolled back.
            return false;
        }
    return true;
}

// Lists each tile that has a changed vertex as a corner, once, in the order first met. A tile goes
// by the number of its corner with the smallest x and y, and a vertex inside the terrain touches
// four tiles.
bool CRasterView::CollectTextureCells(CMedDoc* pDoc, uint32_t terrainLayer,
                                      const V_CopyList<TextureCellRecord>& records, V_CopyList<uint32_t>& cells)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    // Cleared before the empty test, so the caller never gets cells from an earlier use of the
    // list.
    cells.Clear();
    if (records.IsEmpty())
        return true;
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindRecomposeTerrains(pDoc, terrainLayer, pEditorTerrain, pTerrain))
        return false;
    const uint32_t w = pTerrain->GetNumVertsAcross();
    const uint32_t d = pTerrain->GetNumVertsDeep();
    const uint32_t k = pTerrain->GetNumTilesAcrossPerComposition();
    // A bit per vertex says which tiles are listed: a whole layer's cells (a switch of terrain sets) would take a
    // search of the list per cell.
    V_BitArray listed;
    listed.Create(w * d);
    const auto add = [&](uint32_t cell)
    {
        // The range test must come first, as it guards the bit lookup. It also drops an unsigned
        // subtraction below zero, which wraps to a number far above w * d.
        if (cell < w * d && !listed.IsBitSet(cell))
        {
            listed.SetBit(cell, true);
            cells.AddTail(cell);
        }
    };
    for (auto* node = records.GetHeadNode(); node; node = node->next)
    {
        const uint32_t v = node->element.m_VertexIndex;
        const uint32_t x = v % w, y = v / w;
        // No tile starts in the last row or column, so those vertices only count towards tiles
        // before them. With w = d = 9 and k = 2, vertex 20 is at x = 2, y = 2 and gives cells 20,
        // 18, 2 and 0.
        if (y < d - 1 && x < w - 1)
            add(v);
        if (y < d - 1 && x > 0)
            add(v - k);
        if (y > 0 && x < w - 1)
            add(v - w * k);
        if (x > 0 && y > 0)
            add(v - k * (w + 1));
    }
    return true;
}

// Here x and y are the vertex position of the tile's first corner, and the opposite corners are
// read k further on. The tile is rebuilt whole from its corners, so laying it again without a
// change of slots picks the same layers.
bool CRasterView::RecomposeTextureCell(CMedDoc* pDoc, uint32_t terrainLayer, uint32_t x, uint32_t y)
{
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindRecomposeTerrains(pDoc, terrainLayer, pEditorTerrain, pTerrain))
        return false;
    const TerrainSet* pTerrainSet = pEditorTerrain->GetTerrainSet();
    if (pTerrainSet == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrainSet", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const uint32_t k = pTerrain->GetNumTilesAcrossPerComposition();
    const V_TerrainCompositionChannel& composition = pTerrain->GetCompositionChannel();
    const uint8_t c00 = composition.GetCompositionAtTile(x, y);
    const uint8_t c10 = composition.GetCompositionAtTile(x + k, y);
    const uint8_t c01 = composition.GetCompositionAtTile(x, y + k);
    const uint8_t c11 = composition.GetCompositionAtTile(x + k, y + k);

    // The distinct corner slots, the first corner's already in. Corners 3, 3, 7, 3 shrink to 3 and
    // 7 with n = 2; four different ones just fill the array.
    uint8_t remaining[kMaxTileLayers] = {c00};
    uint32_t n = 1;
    for (uint8_t corner : {c10, c01, c11})
    {
        bool seen = false;
        for (uint32_t i = 0; i < n; ++i)
            seen = seen || remaining[i] == corner;
        if (!seen)
            remaining[n++] = corner;
    }
    // Lower order values are laid first; of two equal ones the larger slot.
    const auto orderValue = [&](uint8_t slot)
    { return slot < MAX_TEXTURES ? pTerrainSet->m_Tiles[slot].m_Amount : V_MAX_ULONG; };
    // A selection sort: each round takes the best slot left and fills its gap with the last one.
    // Slots 2, 5 and 9 with order values 30, 10 and 10 come out as 9, 5, 2. A slot of MAX_TEXTURES
    // or more never indexes m_Tiles and gets the highest value, which puts it at the end.
    uint8_t ordered[kMaxTileLayers] = {};
    for (uint32_t placed = 0; placed < n; ++placed)
    {
        uint32_t best = 0;
        for (uint32_t i = 1; i < n - placed; ++i)
            if (orderValue(remaining[i]) < orderValue(remaining[best]) ||
                (orderValue(remaining[i]) == orderValue(remaining[best]) && remaining[i] > remaining[best]))
                best = i;
        ordered[placed] = remaining[best];
        remaining[best] = remaining[n - placed - 1];
    }

    pTerrain->SetLeafNodeSinglePass(x, y);
    for (uint32_t i = 0; i < n; ++i)
    {
        const uint8_t s = ordered[i];
        float u = 0.0f, v = 0.0f;
        pEditorTerrain->GetBaseTextureCoords(s, x, y, u, v);
        // The bottom layer covers the whole tile, so no part is left bare. A later layer gets one
        // bit for each corner holding its slot: 1 for c10, 2 for c00, 4 for c11, 8 for c01. If
        // only c01 holds slot 7 and the rest hold 3, then 7 laid over 3 gets mask 8, while 3 laid
        // over 7 gets 1 + 2 + 4 = 7.
        const uint32_t mask =
            i == 0 ? 15u : (c10 == s ? 1u : 0u) | (c00 == s ? 2u : 0u) | (c11 == s ? 4u : 0u) | (c01 == s ? 8u : 0u);
        float alphaU = 0.0f, alphaV = 0.0f;
        pEditorTerrain->GetAlphaTextureCoords(s, mask, V_MAX_ULONG, alphaU, alphaV);
        pTerrain->SetTextureOffsets(i, x, y, u, v);
        pTerrain->SetTextureOffsets(i + kRecomposeAlphaSets, x, y, alphaU, alphaV);
    }
    return true;
}
