/*
 * Loads the building types and their hierarchy and creates buildings for a player, leaving row
 * conversion and object construction to shared code; Initialize comes first, as it loads the
 * records and sets up the per-player counts.
 */
#include "editor/objects/Editor_BuildingManager.h"

#include "editor/document/CMedDoc.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"
#include "game/LevelContentRecords.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

bool Editor_BuildingManager::Initialize(CMedDoc* pDoc)
{
    Editor_PlaceableManager::Initialize(pDoc);
    if (!LoadBuildingTable())
        V_Assert::RaiseAndBreak(u"result", V_THIS_FILE, __LINE__, u"");
    const bool result = LoadHierarchyTable();
    if (!result)
        V_Assert::RaiseAndBreak(u"result", V_THIS_FILE, __LINE__, u"");
    m_PlayerCounts.assign(MAX_PLAYERS, 0);
    return result;
}

bool Editor_BuildingManager::LoadBuildingTable()
{
    // The two flags make a building placeable unless its row says otherwise, and leave the
    // minimap, place-of-power, jump-link and trap fields at their defaults.
    return LoadTypeRows(
        {u"Buildings", PLACEABLE_OBJECT_TYPE_BUILDING, EditorObjectTypeLoader::BuildingColumns(), true, false});
}

bool Editor_BuildingManager::LoadHierarchyTable()
{
    return LoadHierarchyRows(u"Editor_BuildingHierarchies");
}

Editor_Object* Editor_BuildingManager::CreateBuilding(uint32_t typeIndex, uint32_t guid, uint32_t modelVariant,
                                                      uint32_t modelResourceID, uint32_t playerID)
{
    // The player is checked before the shared build, as the int it takes.
    if (playerID >= MAX_PLAYERS)
    {
        V_Assert::RaiseAndBreak(u"playerID < MAX_PLAYERS", V_THIS_FILE, __LINE__, u"");
        // Creation goes on with the last player: with ten players, 12 becomes 9, which also keeps
        // the cast below in range.
        playerID = MAX_PLAYERS - 1;
    }
    return CreatePlayerObject(PLACEABLE_OBJECT_TYPE_BUILDING, typeIndex, guid, modelVariant, modelResourceID,
                              static_cast<int32_t>(playerID));
}
