/*
 * Finds, reads and compares triggers and guard points for the shared parameters command, which
 * works on either through their common entity type. The comparison is static and public so that
 * other commands can use it for the entity part of their records.
 */
#include "editor/markup/ModifyMonsterSpawnEntityCommand.h"

#include "editor/markup/Editor_MonsterSpawnManager.h"

#include <algorithm>

ModifyMonsterSpawnEntityCommand::ModifyMonsterSpawnEntityCommand()
    : MonsterSpawnParametersCommand(u"Modify Spawn Entity", u"pSpawnEntity", u"pSpawnEntity", 128)
{
}

Editor_MonsterSpawnEntity* ModifyMonsterSpawnEntityCommand::Find(uint32_t guid) const
{
    if (Editor_MonsterSpawnEntity* pTrigger = Spawns().FindTrigger(guid))
        return pTrigger;
    return Spawns().FindGuardPoint(guid);
}

void ModifyMonsterSpawnEntityCommand::TakeOldParameters(const Editor_MonsterSpawnEntity& entity,
                                                        MonsterSpawnEntityParameters& parameters) const
{
    // Set before the call, so that the flag is already in the record when the entity fills it in.
    parameters.m_UseSavedTransform = 1;
    entity.GetParameters(parameters);
}

bool ModifyMonsterSpawnEntityCommand::SameEntityParameters(const MonsterSpawnEntityParameters& a,
                                                           const MonsterSpawnEntityParameters& b)
{
    // Floats are compared exactly, without tolerance: angles of 0 and 360 count as a difference.
    return a.m_Name == b.m_Name && a.m_Position == b.m_Position &&
           std::equal(std::begin(a.m_RotationAngles), std::end(a.m_RotationAngles), std::begin(b.m_RotationAngles)) &&
           a.m_Radius == b.m_Radius;
}

bool ModifyMonsterSpawnEntityCommand::SameParameters(const MonsterSpawnEntityParameters& a,
                                                     const MonsterSpawnEntityParameters& b) const
{
    return SameEntityParameters(a, b);
}
