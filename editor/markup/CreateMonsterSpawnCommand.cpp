/*
 * Adds a spawn to the document's spawn manager and takes it out again on undo. Init must run
 * first, because Execute builds a new object each time from the GUID and name stored there.
 */
#include "editor/markup/CreateMonsterSpawnCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"

#include "V_Standard/system/V_MemoryManager.h"

CreateMonsterSpawnCommand::CreateMonsterSpawnCommand() : MonsterSpawnCmd(u"Create Spawn") {}

void CreateMonsterSpawnCommand::Init(CMedDoc* pDoc)
{
    if (!StoreDocument(pDoc))
        return;
    m_SpawnGUID = pDoc->TakeNextGUID();
    m_SpawnName = NewName(u"Spawn");
}

bool CreateMonsterSpawnCommand::Execute()
{
    if (!CheckDocument(false))
        return false;
    auto* pSpawn = V_NewObject<Editor_MonsterSpawn>(V_THIS_FILE, __LINE__);
    pSpawn->SetName(m_SpawnName);
    pSpawn->SetGUID(m_SpawnGUID);
    if (!Spawns().AddSpawn(pSpawn))
    {
        // A spawn the manager did not accept still belongs to this command and is freed here.
        V_DeleteObject(pSpawn);
        return false;
    }
    Spawns().ClearSelection();
    pSpawn->SetSelected(true);
    NotifyPanel();
    return ExecuteChildren();
}

bool CreateMonsterSpawnCommand::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    // RemoveSpawn hands the object back, and the command deletes it; redo builds another with the
    // same GUID.
    Editor_MonsterSpawn* pSpawn = Spawns().RemoveSpawn(m_SpawnGUID);
    if (pSpawn == nullptr)
        return false;
    V_DeleteObject(pSpawn);
    NotifyPanel(false);
    return true;
}

uint32_t CreateMonsterSpawnCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 4;
}
