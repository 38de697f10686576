#pragma once
// Changing a trigger's or guard point's name, position, angles and radius.

#include "editor/markup/Editor_MonsterSpawnEntity.h"
#include "editor/markup/MonsterSpawnParametersCommand.h"

class ModifyMonsterSpawnEntityCommand
    : public MonsterSpawnParametersCommand<Editor_MonsterSpawnEntity, MonsterSpawnEntityParameters>
{
public:
    ModifyMonsterSpawnEntityCommand();

    // Whether the two records give an entity the same name, place, angles and radius.
    static bool SameEntityParameters(const MonsterSpawnEntityParameters& a, const MonsterSpawnEntityParameters& b);

protected:
    // A trigger, else a guard point.
    Editor_MonsterSpawnEntity* Find(uint32_t guid) const override;
    void TakeOldParameters(const Editor_MonsterSpawnEntity& entity,
                           MonsterSpawnEntityParameters& parameters) const override;
    bool SameParameters(const MonsterSpawnEntityParameters& a, const MonsterSpawnEntityParameters& b) const override;
};
