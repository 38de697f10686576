#include "editor/objects/Editor_BuildingManager.h"

#include "game/LevelContentRecords.h"

#include "V_Standard/system/V_Assert.h"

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
    return LoadTypeRows(
        {u"Buildings", PLACEABLE_OBJECT_TYPE_BUILDING, EditorObjectTypeLoader::BuildingColumns(), true, false});
}

bool Editor_BuildingManager::LoadHierarchyTable()
{
    return LoadHierarchyRows(u"Editor_BuildingHierarchies");
}
