/*
 * Takes a spawn out of the manager together with its triggers and groups, and rebuilds it on undo.
 * Execute refreshes the kept settings, runs a delete command for each child and removes the spawn
 * last; a failed child delete rolls the others back. UnExecute works from the outside in: the
 * spawn is added first, then the child commands are undone into it.
 */
#include "editor/markup/DeleteMonsterSpawnCommand.h"

#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/MonsterSpawnChildCommands.h"

#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr uint32_t kDeleteSpawnChildBlock = 10;
} // namespace

DeleteMonsterSpawnCommand::DeleteMonsterSpawnCommand() : MonsterSpawnCmd(u"Delete Spawn")
{
    m_DeleteTriggerCmds.Init(kDeleteSpawnChildBlock, kDeleteSpawnChildBlock);
    m_DeleteGroupCmds.Init(kDeleteSpawnChildBlock, kDeleteSpawnChildBlock);
}

DeleteMonsterSpawnCommand::~DeleteMonsterSpawnCommand()
{
    DeleteSpawnChildCommands(m_DeleteTriggerCmds);
    DeleteSpawnChildCommands(m_DeleteGroupCmds);
    m_DeleteTriggerCmds.FreeAll();
    m_DeleteGroupCmds.FreeAll();
}

// Called by Init and again by Execute, so undo restores the values the spawn had when it was
// deleted, not those at Init.
void DeleteMonsterSpawnCommand::KeepSettings(const Editor_MonsterSpawn& spawn)
{
    m_SpawnGUID = spawn.GetGUID();
    spawn.GetName(m_SpawnName);
    m_Charges = spawn.m_Charges;
    m_IsHidden = spawn.m_IsHidden;
}

void DeleteMonsterSpawnCommand::Init(CMedDoc* pDoc, const Editor_MonsterSpawn* pSpawn)
{
    if (!StoreDocument(pDoc) || !Found(pSpawn, u"pSpawn"))
        return;
    DeleteSpawnChildCommands(m_DeleteTriggerCmds);
    DeleteSpawnChildCommands(m_DeleteGroupCmds);
    KeepSettings(*pSpawn);
}

bool DeleteMonsterSpawnCommand::Execute()
{
    if (!CheckDocument(false))
        return false;
    Editor_MonsterSpawn* pSpawn = Spawns().GetSpawn(m_SpawnGUID);
    if (!Found(pSpawn, u"pSpawn"))
        return false;
    KeepSettings(*pSpawn);
    if (!RunSpawnChildDeletes(m_pDoc, pSpawn->GetTriggers(), m_DeleteTriggerCmds) ||
        !RunSpawnChildDeletes(m_pDoc, pSpawn->GetGroups(), m_DeleteGroupCmds))
    {
        // Rolled back in the opposite order, groups before triggers, so the spawn stays with its
        // children.
        UndoSpawnChildDeletes(m_DeleteGroupCmds);
        UndoSpawnChildDeletes(m_DeleteTriggerCmds);
        return false;
    }
    // Removed only after the child commands have run, since a trigger's delete command looks up
    // its owning spawn by GUID and fails without it.
    Editor_MonsterSpawn* pRemoved = Spawns().RemoveSpawn(m_SpawnGUID);
    if (!Found(pRemoved, u"pSpawnToDelete"))
        return false;
    V_DeleteObject(pRemoved);
    NotifyPanel();
    return ExecuteChildren();
}

bool DeleteMonsterSpawnCommand::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    auto* pSpawn = V_NewObject<Editor_MonsterSpawn>(V_THIS_FILE, __LINE__);
    pSpawn->SetGUID(m_SpawnGUID);
    pSpawn->SetName(m_SpawnName);
    pSpawn->SetCharges(m_Charges);
    pSpawn->m_IsHidden = m_IsHidden;
    // The spawn must be in the manager before the child commands are undone, because they look for
    // their owner there.
    if (!Spawns().AddSpawn(pSpawn))
    {
        V_DeleteObject(pSpawn);
        return false;
    }
    // Both lists are undone even if the first reports a failure, so the groups still return when a
    // trigger does not.
    const bool triggers = UndoSpawnChildDeletes(m_DeleteTriggerCmds);
    const bool groups = UndoSpawnChildDeletes(m_DeleteGroupCmds);
    NotifyPanel();
    return triggers && groups;
}

uint32_t DeleteMonsterSpawnCommand::GetMemorySize() const
{
    // The size grows with the kept child commands: 2 groups and 3 triggers add 24 + 1824 + 1200 =
    // 3048 to the base size.
    return UndoableCmd::GetMemorySize() + 24 + 912 * m_DeleteGroupCmds.GetSize() + 400 * m_DeleteTriggerCmds.GetSize();
}
