/*
 * Swaps a spawn's name and charges between an old and a new pair, one routine serving both
 * directions. Init must run first, since it captures the old pair that the undo writes back.
 * Children run after the spawn's own change and are undone before it.
 */
#include "editor/markup/ModifyMonsterSpawnCommand.h"

#include "editor/document/CMedDoc.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"

ModifyMonsterSpawnCommand::ModifyMonsterSpawnCommand() : MonsterSpawnCmd(u"Modify Spawn") {}

void ModifyMonsterSpawnCommand::Init(CMedDoc* pDoc, uint32_t spawnGUID, const V_String& newName, uint32_t newCharges)
{
    if (!StoreDocument(pDoc))
        return;
    m_SpawnGUID = spawnGUID;
    const Editor_MonsterSpawn* pSpawn = Spawns().GetSpawn(spawnGUID);
    if (!Found(pSpawn, u"pSpawn"))
        return;
    pSpawn->GetName(m_OldName);
    m_NewName = newName;
    m_OldCharges = pSpawn->m_Charges;
    m_NewCharges = newCharges;
}

bool ModifyMonsterSpawnCommand::ChangesAnything() const
{
    // A request for 0 charges counts as 1, so a spawn that has 1 charge and is given 0 under the
    // same name is unchanged.
    const uint32_t charges = m_NewCharges == 0 ? 1 : m_NewCharges;
    return !(m_NewName == m_OldName) || charges != m_OldCharges;
}

bool ModifyMonsterSpawnCommand::Apply(const V_String& from, const V_String& to, uint32_t charges)
{
    if (!CheckDocument(false))
        return false;
    Editor_MonsterSpawn* pSpawn = Spawns().GetSpawn(m_SpawnGUID);
    if (!Found(pSpawn, u"pSpawn"))
        return false;
    // Removing before adding keeps the name registered when only the charges change and both names
    // are equal.
    m_pDoc->m_UsedNames.Remove(from);
    pSpawn->SetName(to);
    m_pDoc->m_UsedNames.Add(to, false);
    pSpawn->SetCharges(charges);
    NotifyPanel();
    return true;
}

bool ModifyMonsterSpawnCommand::Execute()
{
    return Apply(m_OldName, m_NewName, m_NewCharges) && ExecuteChildren();
}

bool ModifyMonsterSpawnCommand::UnExecute()
{
    return UnExecuteChildren() && Apply(m_NewName, m_OldName, m_OldCharges);
}

uint32_t ModifyMonsterSpawnCommand::GetMemorySize() const
{
    return UndoableCmd::GetMemorySize() + 52;
}
