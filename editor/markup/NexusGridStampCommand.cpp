/*
 * Turns on the user passability bits under a grid object's footprint box and later takes back
 * exactly those bits. Stamping keeps the corner of each tile whose bit it sets, and removal works
 * from these corners alone, so it needs neither the grid nor its box again. Both directions get
 * the map and the terrain from one lookup through m_pDoc, and both end by rebuilding the layer's
 * category. The corners carry no layer, so removal must be given the layer that was stamped.
 */
#include "editor/markup/NexusGridStampCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_NexusGrid.h"
#include "editor/markup/MarkupHints.h"
#include "editor/objects/Editor_Object.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/geometry/V_BBox.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>

namespace
{
constexpr uint32_t kGridPathingCategory = 0;
constexpr uint32_t kFootprintPointBlock = 128;
// A corner on the edge of the footprint box counts as inside.
constexpr float kFootprintCornerTolerance = 0.002f;
} // namespace

NexusGridStampCommand::NexusGridStampCommand(const char16_t* name)
{
    m_Name = name;
    m_IconIndex = MARKUP_COMMAND_ICON;
    m_FootprintPoints.Init(kFootprintPointBlock, kFootprintPointBlock);
}

bool NexusGridStampCommand::FindStampTarget(uint32_t terrainLayer, V_BitArray*& pUserMap,
                                            const V_Terrain*& pTerrain) const
{
    // Set before the first early return, so the caller gets a null terrain and not a stale one
    // when the map is not found.
    pTerrain = nullptr;
    pUserMap = m_pDoc->m_LevelSystem.GetUserPassabilityMap(terrainLayer, kGridPathingCategory);
    if (!Found(pUserMap, u"pUserMap"))
        return false;
    const Editor_Terrain* pEditorTerrain = m_pDoc->m_TerrainManager.GetEditorTerrain(terrainLayer);
    if (!Found(pEditorTerrain, u"pEditorTerrain"))
        return false;
    pTerrain = pEditorTerrain->GetTerrain();
    return Found(pTerrain, u"pTerrain");
}

void NexusGridStampCommand::ShowStamp(uint32_t terrainLayer) const
{
    m_pDoc->RebuildPassability(terrainLayer, kGridPathingCategory);
    m_pDoc->SetModifiedFlag(TRUE);
}

void NexusGridStampCommand::StampFootprint(const Editor_NexusGrid& grid, uint32_t terrainLayer)
{
    // Emptied before the lookups that can fail: after a failed stamp, a removal finds no corners
    // and clears no bits.
    m_FootprintPoints.Clear();
    V_BitArray* pUserMap = nullptr;
    const V_Terrain* pTerrain = nullptr;
    if (!FindStampTarget(terrainLayer, pUserMap, pTerrain))
        return;
    const Editor_Object* pObject = grid.GetGridObject();
    if (!Found(pObject, u"pObject"))
        return;
    V_BBox box;
    pObject->GetFootprintBox(box);
    float minX = 0.0f, minY = 0.0f, maxX = 0.0f, maxY = 0.0f;
    box.GetFootprintBounds(minX, minY, maxX, maxY);
    // Only the tiles of the box's bounds are visited; the terrain keeps them on the map.
    uint32_t firstColumn = 0, firstRow = 0, lastColumn = 0, lastRow = 0;
    pTerrain->GetTileAt(minX, minY, firstColumn, firstRow);
    pTerrain->GetTileAt(maxX, maxY, lastColumn, lastRow);
    const uint32_t across = pTerrain->GetNumTilesAcross();
    const uint32_t deep = pTerrain->GetNumTilesDeep();
    const V_Vector& origin = pTerrain->GetOrigin();
    const float resolution = pTerrain->GetGridResolution();
    for (uint32_t i = firstColumn; i <= lastColumn; ++i)
        for (uint32_t j = firstRow; j <= lastRow; ++j)
        {
            // An index past the last tile is pulled back onto it. With 64 tiles across, column 64
            // of row 2 would otherwise give bit 192, which is column 0 of row 3. A tile reached
            // twice this way is stamped once, as its bit is already set the second time.
            const uint32_t column = std::min(i, across - 1);
            const uint32_t row = std::min(j, deep - 1);
            const float x = origin.x + static_cast<float>(column) * resolution;
            const float y = origin.y + static_cast<float>(row) * resolution;
            if (!box.ContainsPoint2D(x, y, kFootprintCornerTolerance))
                continue;
            const uint64_t bit = uint64_t{row} * across + column;
            // A bit that is already set belongs to painting or another grid. It is left out of the
            // kept corners, or the undo would clear it.
            if (bit >= pUserMap->GetNumBits() || pUserMap->IsBitSet(static_cast<uint32_t>(bit)))
                continue;
            pUserMap->SetBit(static_cast<uint32_t>(bit), true);
            m_FootprintPoints.AddTail(V_Vector(x, y, 0.0f));
        }
    ShowStamp(terrainLayer);
}

void NexusGridStampCommand::RemoveFootprint(uint32_t terrainLayer)
{
    V_BitArray* pUserMap = nullptr;
    const V_Terrain* pTerrain = nullptr;
    if (!FindStampTarget(terrainLayer, pUserMap, pTerrain))
        return;
    const uint32_t across = pTerrain->GetNumTilesAcross();
    const V_Vector& origin = pTerrain->GetOrigin();
    const float resolution = pTerrain->GetGridResolution();
    for (auto* node = m_FootprintPoints.GetHeadNode(); node; node = node->next)
    {
        // The corners lie on the grid: the nearest line is theirs.
        const float column = (node->element.x - origin.x) / resolution + 0.5f;
        const float row = (node->element.y - origin.y) / resolution + 0.5f;
        // The negated tests also turn away NaN, which must not reach the integer casts. A column
        // past the edge would land in the next row; a row past the edge is caught by the bit count
        // below.
        if (!(column >= 0.0f) || !(row >= 0.0f) || column >= static_cast<float>(across))
            continue;
        // The cast cuts off the fraction, so the half added above rounds to the nearest line: with
        // origin 10 and resolution 2, x = 16 gives 3.5 and so column 3, and a quotient of 2.999
        // still gives 3.
        const uint64_t bit = static_cast<uint64_t>(row) * across + static_cast<uint64_t>(column);
        if (bit < pUserMap->GetNumBits())
            pUserMap->SetBit(static_cast<uint32_t>(bit), false);
    }
    ShowStamp(terrainLayer);
}
