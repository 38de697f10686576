/*
 * Takes a group out of its spawn along with its spawn points and guard points, and puts it all
 * back on undo. Execute stores the group's current settings, deletes the points through commands
 * of their own, and only then removes the group. UnExecute finds the spawn by the stored GUID,
 * adds a rebuilt group and undoes the point commands into it. Deleting a whole spawn runs this
 * command for its groups, so it must also work as a child.
 */
#include "editor/markup/DeleteMonsterSpawnGroupCommand.h"

#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/MonsterSpawnChildCommands.h"

#include "V_Standard/system/V_MemoryManager.h"

namespace
{
constexpr uint32_t kDeleteGroupChildBlock = 10;
} // namespace

DeleteMonsterSpawnGroupCommand::DeleteMonsterSpawnGroupCommand() : MonsterSpawnCmd(u"Delete Spawn Group")
{
    m_DeleteSpawnPointCmds.Init(kDeleteGroupChildBlock, kDeleteGroupChildBlock);
    m_DeleteGuardPointCmds.Init(kDeleteGroupChildBlock, kDeleteGroupChildBlock);
}

DeleteMonsterSpawnGroupCommand::~DeleteMonsterSpawnGroupCommand()
{
    DeleteSpawnChildCommands(m_DeleteSpawnPointCmds);
    DeleteSpawnChildCommands(m_DeleteGuardPointCmds);
    m_DeleteSpawnPointCmds.FreeAll();
    m_DeleteGuardPointCmds.FreeAll();
}

void DeleteMonsterSpawnGroupCommand::KeepSettings(const Editor_MonsterSpawnGroup& group)
{
    m_GroupGUID = group.GetGUID();
    group.GetName(m_GroupName);
    // The parent is kept as well, because undo has no group left to ask which spawn it belonged
    // to.
    m_SpawnGUID = group.m_SpawnGUID;
    m_SpawnDelay = group.m_SpawnDelay;
    m_Priority = group.m_Priority;
    m_IsHidden = group.m_IsHidden;
    m_IsTethered = group.m_IsTethered;
}

void DeleteMonsterSpawnGroupCommand::Init(CMedDoc* pDoc, const Editor_MonsterSpawnGroup* pGroup)
{
    if (!StoreDocument(pDoc) || !Found(pGroup, u"pGroup"))
        return;
    // Point commands left from an earlier use may concern another group, so they are dropped
    // before the new one is recorded.
    DeleteSpawnChildCommands(m_DeleteSpawnPointCmds);
    DeleteSpawnChildCommands(m_DeleteGuardPointCmds);
    KeepSettings(*pGroup);
}

bool DeleteMonsterSpawnGroupCommand::Execute()
{
    if (!CheckDocument(false))
        return false;
    Editor_MonsterSpawnGroup* pGroup = Spawns().FindGroup(m_GroupGUID);
    if (!Found(pGroup, u"pSpawnGroup"))
        return false;
    // The parent is read from the live group instead of the field stored at Init, so the lookup
    // follows the group's present owner.
    Editor_MonsterSpawn* pSpawn = Spawns().GetSpawn(pGroup->m_SpawnGUID);
    if (!Found(pSpawn, u"pParentSpawn"))
        return false;
    // The group as it is now (renamed or re-flagged since Init) is what undo brings back.
    KeepSettings(*pGroup);
    if (!RunSpawnChildDeletes(m_pDoc, pGroup->GetSpawnPoints(), m_DeleteSpawnPointCmds) ||
        !RunSpawnChildDeletes(m_pDoc, pGroup->GetGuardPoints(), m_DeleteGuardPointCmds))
    {
        // If a point cannot be deleted, those already gone are brought back and the group itself
        // is not touched.
        UndoSpawnChildDeletes(m_DeleteGuardPointCmds);
        UndoSpawnChildDeletes(m_DeleteSpawnPointCmds);
        return false;
    }
    // The group goes last because the commands for its points need to find it as their owner, both
    // when they run and when they are rolled back.
    if (Editor_MonsterSpawnGroup* pRemoved = pSpawn->RemoveGroup(m_GroupGUID))
        V_DeleteObject(pRemoved);
    NotifyPanel();
    return ExecuteChildren();
}

bool DeleteMonsterSpawnGroupCommand::UnExecute()
{
    if (!UnExecuteChildren() || !CheckDocument(false))
        return false;
    Editor_MonsterSpawn* pSpawn = Spawns().GetSpawn(m_SpawnGUID);
    if (!Found(pSpawn, u"pParentSpawn"))
        return false;
    auto* pGroup = V_NewObject<Editor_MonsterSpawnGroup>(V_THIS_FILE, __LINE__);
    pGroup->SetGUID(m_GroupGUID);
    pGroup->SetName(m_GroupName);
    pGroup->m_SpawnDelay = m_SpawnDelay;
    pGroup->SetPriority(m_Priority);
    pGroup->m_IsHidden = m_IsHidden;
    pGroup->m_IsTethered = m_IsTethered;
    // The group has to be in its spawn before the points return, as each point command checks for
    // its owner first. A refused group is deleted here.
    if (!pSpawn->AddGroup(pGroup))
    {
        V_DeleteObject(pGroup);
        return false;
    }
    const bool points = UndoSpawnChildDeletes(m_DeleteSpawnPointCmds);
    const bool guards = UndoSpawnChildDeletes(m_DeleteGuardPointCmds);
    NotifyPanel();
    // False means some point did not come back, although the group itself is in place by then.
    return points && guards;
}

uint32_t DeleteMonsterSpawnGroupCommand::GetMemorySize() const
{
    // With 3 spawn points and 2 guard points this adds 36 + 1344 + 800 = 2180 to the base size.
    return UndoableCmd::GetMemorySize() + 36 + 448 * m_DeleteSpawnPointCmds.GetSize() +
           400 * m_DeleteGuardPointCmds.GetSize();
}
