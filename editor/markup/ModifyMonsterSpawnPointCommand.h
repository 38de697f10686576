#pragma once
// Changing a spawn point's name, place, angles, radius and every value of the unit it spawns.

#include "editor/markup/Editor_MonsterSpawnPoint.h"
#include "editor/markup/MonsterSpawnParametersCommand.h"

class ModifyMonsterSpawnPointCommand
    : public MonsterSpawnParametersCommand<Editor_MonsterSpawnPoint, MonsterSpawnPointParameters>
{
public:
    ModifyMonsterSpawnPointCommand();

protected:
    Editor_MonsterSpawnPoint* Find(uint32_t guid) const override;
    void TakeOldParameters(const Editor_MonsterSpawnPoint& point,
                           MonsterSpawnPointParameters& parameters) const override;
    bool SameParameters(const MonsterSpawnPointParameters& a, const MonsterSpawnPointParameters& b) const override;
};
