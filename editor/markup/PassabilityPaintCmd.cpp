/*
 * Paints or erases the cells of a brush footprint in one bit map of a terrain layer, with undo. A
 * MapKind constant chooses the map, the bit that means painted and whether passability is rebuilt,
 * so the three commands at the end differ only in their constants. Execute needs a filled
 * footprint and keeps just the cells it flips; UnExecute flips those back. Both go through Prepare
 * for the map and the tile counts.
 */
#include "editor/markup/PassabilityPaintCmd.h"

#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Terrain/V_Terrain.h"

namespace
{
constexpr int32_t kPassabilityIcon = 13;
constexpr int32_t kRoadblockIcon = 19;

const PassabilityPaintCmd::MapKind kImpassabilityBrush{&Level::GetUserImpassabilityMap, u"pUserMap", false, true,
                                                       324017};
const PassabilityPaintCmd::MapKind kPassabilityBrush{&Level::GetUserPassabilityMap, u"pUserMap", true, true, 324017};
const PassabilityPaintCmd::MapKind kRoadblockBrush{&Level::GetRoadBlockMap, u"pRoadblockMap", false, false, 324021};
} // namespace

PassabilityPaintCmd::PassabilityPaintCmd(const char16_t* name, int32_t iconIndex, const MapKind& kind)
    : TerrainBrushCmd(name, iconIndex), m_Kind(kind)
{
}

void PassabilityPaintCmd::Init(CMedDoc* pDoc, int32_t pathingCategory, bool paint)
{
    if (!InitFrame(pDoc, true))
        return;
    m_PathingCategory = pathingCategory;
    m_Paint = paint;
    m_ChangedCells.clear();
}

bool PassabilityPaintCmd::Prepare(V_BitArray*& pMap, uint32_t& tilesAcross, uint32_t& tilesDeep) const
{
    if (!CheckDocument(true))
        return false;
    m_pDoc->m_TerrainManager.ClearDirtySubQuadTrees();
    pMap = (m_pDoc->m_LevelSystem.*m_Kind.m_GetMap)(Layer(), static_cast<uint32_t>(m_PathingCategory));
    if (!Found(pMap, m_Kind.m_MapAssertion))
        return false;
    Editor_Terrain* pEditorTerrain = nullptr;
    V_Terrain* pTerrain = nullptr;
    if (!FindTerrains(pEditorTerrain, pTerrain, u"pEditorTerrain"))
        return false;
    tilesAcross = pTerrain->GetNumTilesAcross();
    tilesDeep = pTerrain->GetNumTilesDeep();
    return true;
}

void PassabilityPaintCmd::Rebuild() const
{
    // Roadblocks skip the rebuild, but the document still counts as modified.
    if (m_Kind.m_RebuildsPassability)
        m_pDoc->RebuildPassability(Layer(), static_cast<uint32_t>(m_PathingCategory));
    m_pDoc->SetModifiedFlag(TRUE);
}

bool PassabilityPaintCmd::Execute()
{
    V_BitArray* pMap = nullptr;
    uint32_t across = 0, deep = 0;
    // The footprint count is tested first, so an empty brush fails before Prepare does any work.
    if (m_NumFootprintEntries == 0 || !Prepare(pMap, across, deep))
        return false;
    // Painting writes the kind's painted bit, erasing its opposite. For impassability the painted
    // bit is false: painting gives true == false, so bits are cleared, and erasing gives false ==
    // false, so they are set.
    const bool target = m_Paint == m_Kind.m_PaintedBit;
    // A redo runs this again, so the list starts empty; otherwise each cell would be added a
    // second time.
    m_ChangedCells.clear();
    m_ChangedCells.reserve(m_NumFootprintEntries);
    for (uint32_t i = 0; i < m_NumFootprintEntries; ++i)
    {
        const BrushFootprintEntry& entry = m_Footprint[i];
        // The far row and column of vertices own no tile.
        if (entry.m_Column >= across || entry.m_Row >= deep)
            continue;
        const uint64_t bit = entry.m_Column + uint64_t{entry.m_Row} * across;
        // Cells that already hold the target are not recorded, so undo leaves them alone. This
        // also drops a cell the footprint lists twice.
        if (bit >= pMap->GetNumBits() || pMap->IsBitSet(static_cast<uint32_t>(bit)) == target)
            continue;
        pMap->SetBit(static_cast<uint32_t>(bit), target);
        m_ChangedCells.push_back(entry);
    }
    Rebuild();
    ExecuteChildren();
    return true;
}

bool PassabilityPaintCmd::UnExecute()
{
    UnExecuteChildren();
    V_BitArray* pMap = nullptr;
    uint32_t across = 0, deep = 0;
    if (!Prepare(pMap, across, deep))
        return false;
    // One value serves every recorded cell, since each held the opposite of the target before it
    // was flipped; no old bits need storing.
    const bool before = m_Paint != m_Kind.m_PaintedBit;
    for (const BrushFootprintEntry& cell : m_ChangedCells)
    {
        const uint64_t bit = cell.m_Column + uint64_t{cell.m_Row} * across;
        // The limits are tested again because the map and terrain are looked up afresh for the
        // undo.
        if (cell.m_Column < across && cell.m_Row < deep && bit < pMap->GetNumBits())
            pMap->SetBit(static_cast<uint32_t>(bit), before);
    }
    Rebuild();
    return true;
}

uint32_t PassabilityPaintCmd::GetMemorySize() const
{
    // Both fixed arrays of 8,100 entries are counted, however many are used.
    return m_Kind.m_FixedSize + 4 * m_ChildCmds.GetSize();
}

PaintImpassabilityCmd::PaintImpassabilityCmd()
    : PassabilityPaintCmd(u"Paint Impassability", kPassabilityIcon, kImpassabilityBrush)
{
}

PaintPassabilityCmd::PaintPassabilityCmd()
    : PassabilityPaintCmd(u"Paint Passability", kPassabilityIcon, kPassabilityBrush)
{
}

PaintRoadblocksCmd::PaintRoadblocksCmd() : PassabilityPaintCmd(u"Paint Roadblocks", kRoadblockIcon, kRoadblockBrush) {}
