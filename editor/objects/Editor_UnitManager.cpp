#include "editor/objects/Editor_UnitManager.h"

#include "editor/document/CMedDoc.h"

#include "V_Standard/system/V_Assert.h"

bool Editor_UnitManager::Initialize(CMedDoc* pDoc)
{
    Editor_PlaceableManager::Initialize(pDoc);
    if (!LoadUnitTable())
        V_Assert::RaiseAndBreak(u"result", V_THIS_FILE, __LINE__, u"");
    if (!LoadHierarchyTable())
        V_Assert::RaiseAndBreak(u"result", V_THIS_FILE, __LINE__, u"");
    m_PlayerCounts.assign(MAX_PLAYERS, 0);
    return true;
}

bool Editor_UnitManager::LoadUnitTable()
{
    return LoadTypeRows({u"Units", PLACEABLE_OBJECT_TYPE_UNIT, EditorObjectTypeLoader::UnitColumns(), true, false});
}

bool Editor_UnitManager::LoadHierarchyTable()
{
    return LoadHierarchyRows(u"Editor_UnitHierarchies");
}

Editor_Object* Editor_UnitManager::CreateUnit(uint32_t typeIndex, uint32_t guid, uint32_t modelVariant,
                                              uint32_t modelResourceID, int32_t player)
{
    return CreatePlayerObject(PLACEABLE_OBJECT_TYPE_UNIT, typeIndex, guid, modelVariant, modelResourceID, player);
}
