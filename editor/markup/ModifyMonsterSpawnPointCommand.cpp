/*
 * Finds, reads and compares spawn points for the shared parameters command. A point's record also
 * passes as an entity record, so its name, place, angles and radius are compared by the entity
 * command's static function and only the unit's values are compared here.
 */
#include "editor/markup/ModifyMonsterSpawnPointCommand.h"

#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "editor/markup/ModifyMonsterSpawnEntityCommand.h"

ModifyMonsterSpawnPointCommand::ModifyMonsterSpawnPointCommand()
    : MonsterSpawnParametersCommand(u"Modify Spawn Point", u"pSpawnPoint", u"pSpawnPoint", 192)
{
}

Editor_MonsterSpawnPoint* ModifyMonsterSpawnPointCommand::Find(uint32_t guid) const
{
    return Spawns().FindSpawnPoint(guid);
}

void ModifyMonsterSpawnPointCommand::TakeOldParameters(const Editor_MonsterSpawnPoint& point,
                                                       MonsterSpawnPointParameters& parameters) const
{
    parameters.m_UseSavedTransform = 1;
    point.GetParameters(parameters);
}

bool ModifyMonsterSpawnPointCommand::SameParameters(const MonsterSpawnPointParameters& a,
                                                    const MonsterSpawnPointParameters& b) const
{
    // The stagger offset is compared in rounded thousandths, so 0.25 and 0.2501 are equal; the
    // other values must match exactly. A new field of the record has to be added here, or a change
    // to it alone goes unnoticed.
    return ModifyMonsterSpawnEntityCommand::SameEntityParameters(a, b) && a.m_ScalePercent == b.m_ScalePercent &&
           a.m_Player == b.m_Player && a.m_UnitType == b.m_UnitType && a.m_ObjectType == b.m_ObjectType &&
           SpawnRoundedUnsigned(a.m_StaggerOffset * 1000.0f) == SpawnRoundedUnsigned(b.m_StaggerOffset * 1000.0f) &&
           a.m_ObjectDrop == b.m_ObjectDrop && a.m_Experience == b.m_Experience &&
           a.m_UnitOverrideParameters == b.m_UnitOverrideParameters;
}
