// The bindings of a placed object to the ground it stands on: the impassable tiles of its footprint.

#include "editor/objects/Editor_Object.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "editor/terrain/Editor_Terrain.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"
#include "game/pathing/TileMap.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_Terrain.h"

namespace
{
// Calls the visit with the map bit of every tile under the box that the map holds.
template <typename Visit> void ForFootprintBits(const V_BBox& box, const V_Terrain& terrain, const V_BitArray& map,
                                                Visit&& visit)
{
    TileMap tiles;
    TileMap::BuildFromFootprint(tiles, box, &terrain);
    const uint64_t across = terrain.GetNumTilesAcross();
    for (auto* node = tiles.GetHeadNode(); node; node = node->next)
    {
        const uint64_t bit = node->element.m_TileX + node->element.m_TileY * across;
        if (bit < map.GetNumBits())
            visit(static_cast<uint32_t>(bit));
    }
}
} // namespace

void Editor_Object::MarkImpassable(V_BitArray& map, const V_Terrain& terrain, bool noteBits)
{
    V_BBox footprint;
    GetFootprintBox(footprint);
    ForFootprintBits(footprint, terrain, map,
                     [&](uint32_t bit)
                     {
                         if (!map.IsBitSet(bit))
                             return;
                         map.ClearBit(bit);
                         if (noteBits)
                             m_ImpassableBits.push_back(bit);
                     });
    if (noteBits)
        m_ImpassableTiles = ImpassableTiles::Noted;
}

bool Editor_Object::ApplyImpassability(bool impassable, uint32_t pathingCategory)
{
    CMedDoc* pDoc = GetActiveDocument();
    if (pDoc == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pDoc", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (m_pTypeData == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pObjectData", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    if (!m_pTypeData->m_CreatesImpassable)
        return false;
    const uint32_t layer = GetTerrainLayer();
    V_BitArray* pMap = pDoc->m_LevelSystem.GetUserImpassabilityMap(layer, pathingCategory);
    if (pMap == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pPassMap", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const Editor_Terrain* pEditorTerrain = pDoc->m_TerrainManager.GetEditorTerrain(layer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }
    const V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pActualTerrain", V_THIS_FILE, __LINE__, u"");
        return false;
    }

    if (impassable)
        MarkImpassable(*pMap, *pTerrain, true);
    else
    {
        V_BBox footprint;
        GetFootprintBox(footprint);
        if (m_ImpassableTiles == ImpassableTiles::Noted)
        {
            for (uint32_t bit : m_ImpassableBits)
                if (bit < pMap->GetNumBits())
                    pMap->SetBit(bit, true);
        }
        else if (m_ImpassableTiles == ImpassableTiles::Footprint)
            ForFootprintBits(footprint, *pTerrain, *pMap, [&](uint32_t bit) { pMap->SetBit(bit, true); });
        m_ImpassableBits.clear();
        m_ImpassableTiles = ImpassableTiles::None;

        // What shares a tile with this footprint keeps its tiles impassable: footprints a tile apart may share one.
        V_BBox reach = footprint;
        reach.m_HalfDims.x += pTerrain->GetGridResolution();
        reach.m_HalfDims.y += pTerrain->GetGridResolution();
        Editor_PlaceableObjectsManager& hub = pDoc->m_EditorObjectManager;
        Editor_ObjectManager* const managers[] = {&hub.m_UnitManager, &hub.m_BuildingManager, &hub.m_ObjectManager};
        for (Editor_ObjectManager* pManager : managers)
            for (auto* node = pManager->GetItems().GetHeadNode(); node; node = node->next)
            {
                auto* pOther = static_cast<Editor_Object*>(node->element);
                if (pOther == this || pOther->GetGUID() == GetGUID() || pOther->GetTerrainLayer() != layer ||
                    pOther->m_pTypeData == nullptr || !pOther->m_pTypeData->m_CreatesImpassable)
                    continue;
                V_BBox otherFootprint;
                pOther->GetFootprintBox(otherFootprint);
                // One read from the level still owns its whole footprint: it notes nothing.
                if (pOther->m_ImpassableTiles != ImpassableTiles::None && reach.IntersectsBBox2D(otherFootprint))
                    pOther->MarkImpassable(*pMap, *pTerrain, pOther->m_ImpassableTiles == ImpassableTiles::Noted);
            }
    }

    const uint32_t shownCategory = pDoc->m_CurrentPathingCategory;
    if (shownCategory < pDoc->m_NumEditorPathingCategoryDatas)
        pDoc->RebuildPassability(layer, shownCategory);
    return true;
}
