/*
 * Adds a group to one spawn and removes it on undo. The spawn is remembered by GUID and looked up
 * on each run, and the group is rebuilt each time from the GUID and name that Init stored.
 */
#include "editor/markup/CreateMonsterSpawnGroupCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"

#include "V_Standard/system/V_MemoryManager.h"

CreateMonsterSpawnGroupCommand::CreateMonsterSpawnGroupCommand() : MonsterSpawnCmd(u"Create Spawn Group") {}

void CreateMonsterSpawnGroupCommand::Init(CMedDoc* pDoc, uint32_t spawnGUID)
{
    if (!StoreDocument(pDoc))
        return;
    m_SpawnGUID = spawnGUID;
    m_GroupGUID = pDoc->TakeNextGUID();
    m_GroupName = NewName(u"Spawn Group");
}

bool CreateMonsterSpawnGroupCommand::Execute()
{
    if (!CheckDocument(false))
        return false;
    // An undone and redone spawn is a different object with the same GUID, so a pointer kept from
    // Init would not do.
    Editor_MonsterSpawn* pSpawn = Spawns().GetSpawn(m_SpawnGUID);
    if (pSpawn == nullptr)
        return false;
    auto* pGroup = V_NewObject<Editor_MonsterSpawnGroup>(V_THIS_FILE, __LINE__);
    pGroup->SetName(m_GroupName);
    pGroup->SetGUID(m_GroupGUID);
    if (!pSpawn->AddGroup(pGroup))
    {
        V_DeleteObject(pGroup);
        return false;
    }
    // The old selection is dropped only after the group is in, so a failed attempt leaves it as it
    // was.
    Spawns().ClearSelection();
    pGroup->SetSelected(true);
    NotifyPanel();
    return ExecuteChildren();
}

bool CreateMonsterSpawnGroupCommand::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    Editor_MonsterSpawn* pSpawn = Spawns().GetSpawn(m_SpawnGUID);
    // A missing spawn and a missing group both end as null, so one test covers them.
    Editor_MonsterSpawnGroup* pGroup = pSpawn != nullptr ? pSpawn->RemoveGroup(m_GroupGUID) : nullptr;
    if (pGroup == nullptr)
        return false;
    V_DeleteObject(pGroup);
    NotifyPanel(false);
    return true;
}

uint32_t CreateMonsterSpawnGroupCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 8;
}
