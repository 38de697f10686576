/*
 * Deletes a whole dungeon and builds it again on undo. Init writes the dungeon into a record while
 * it still exists; after that Execute needs only the GUID, and UnExecute fills a new dungeon from
 * the record and hands it to the manager.
 */
#include "editor/dungeons/DeleteDungeonCmd.h"

#include "editor/document/CMedDoc.h"
#include "editor/dungeons/Editor_DungeonManager.h"
#include "editor/objects/Editor_PlaceableObjectsManager.h"

#include "V_Standard/containers/V_Pool.h"
#include "V_Standard/system/V_MemoryManager.h"

DeleteDungeonCmd::DeleteDungeonCmd() : DungeonCmd(u"Delete Dungeon")
{
}

bool DeleteDungeonCmd::Init(CMedDoc* pDoc, Editor_Dungeon& dungeon)
{
    if (!TakeDocument(pDoc))
        return false;
    m_DungeonGUID = dungeon.m_DungeonGUID;
    m_DungeonName = dungeon.m_Name;
    // The names are gathered before the record is written, because DungeonToRecord is given the
    // finished table.
    V_Pool<V_String> names(4, 4);
    if (!m_DungeonName.IsEmpty())
        names.Add(m_DungeonName, false);
    for (auto* node = dungeon.m_Rooms.GetHeadNode(); node != nullptr; node = node->next)
        pDoc->CollectDungeonRoomNames(*node->element, names);
    m_StringTable = names;
    m_DungeonData = DungeonData();
    pDoc->DungeonToRecord(m_DungeonData, dungeon, m_StringTable);
    return true;
}

bool DeleteDungeonCmd::Execute()
{
    if (!CheckDocument(false) || !Found(Dungeons().FindDungeon(m_DungeonGUID), u"pDungeon") ||
        !Hub().DeleteDungeon(m_DungeonGUID))
        return false;
    Refresh(DUNGEON_CODE_CHANGED);
    return ExecuteChildren();
}

bool DeleteDungeonCmd::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    Editor_DungeonManager& dungeons = Dungeons();
    // Found tests a pointer, so the condition "no such dungeon yet" is passed as this or null.
    if (!Found(dungeons.FindDungeon(m_DungeonGUID) == nullptr ? this : nullptr, u"success"))
        return false;
    auto* pDungeon = V_NewObject<Editor_Dungeon>(V_THIS_FILE, __LINE__);
    // Set before AdoptDungeon, as dungeons are ordered by GUID.
    pDungeon->m_DungeonGUID = m_DungeonGUID;
    pDungeon->m_Name = m_DungeonName;
    m_pDoc->DungeonFromRecord(m_DungeonData, *pDungeon, &m_StringTable);
    dungeons.AdoptDungeon(pDungeon);
    dungeons.ShareLinkedCapObjects();
    Refresh(DUNGEON_CODE_CHANGED);
    return true;
}
