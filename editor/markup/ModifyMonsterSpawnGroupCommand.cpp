/*
 * Finds, reads and compares spawn groups for the shared parameters command. Priority and delay are
 * normalised before the comparison, so a request that would store the same values counts as no
 * change.
 */
#include "editor/markup/ModifyMonsterSpawnGroupCommand.h"

#include "editor/markup/Editor_MonsterSpawnManager.h"

ModifyMonsterSpawnGroupCommand::ModifyMonsterSpawnGroupCommand()
    : MonsterSpawnParametersCommand(u"Modify Spawn Group", u"pGroup", u"pSpawnGroup", 64)
{
}

Editor_MonsterSpawnGroup* ModifyMonsterSpawnGroupCommand::Find(uint32_t guid) const
{
    return Spawns().FindGroup(guid);
}

void ModifyMonsterSpawnGroupCommand::TakeOldParameters(const Editor_MonsterSpawnGroup& group,
                                                       MonsterSpawnGroupParameters& parameters) const
{
    group.GetParameters(parameters);
}

bool ModifyMonsterSpawnGroupCommand::SameParameters(const MonsterSpawnGroupParameters& a,
                                                    const MonsterSpawnGroupParameters& b) const
{
    // Compared as they would be stored.
    const uint32_t priorityA = a.m_Priority > Editor_MonsterSpawnGroup::kMaxPriority ? 100 : a.m_Priority;
    const uint32_t priorityB = b.m_Priority > Editor_MonsterSpawnGroup::kMaxPriority ? 100 : b.m_Priority;
    // Delays are compared in rounded thousandths: 1.5 and 1.5001 become 1500 and 1500.1 and count
    // as equal. Names must match exactly.
    return a.m_Name == b.m_Name && priorityA == priorityB &&
           SpawnRoundedUnsigned(a.m_SpawnDelay * 1000.0f) == SpawnRoundedUnsigned(b.m_SpawnDelay * 1000.0f);
}
