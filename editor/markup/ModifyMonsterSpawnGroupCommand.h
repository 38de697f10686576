/*
 * Binds the parameters command template to spawn groups: its overrides look a group up by GUID,
 * read its values into a record and tell whether two records differ, leaving the running of the
 * command to the base.
 */
#pragma once
// Changing a spawn group's name, delay until the next spawn and priority.

#include "editor/markup/Editor_MonsterSpawnGroup.h"
#include "editor/markup/MonsterSpawnParametersCommand.h"

class ModifyMonsterSpawnGroupCommand
    : public MonsterSpawnParametersCommand<Editor_MonsterSpawnGroup, MonsterSpawnGroupParameters>
{
public:
    ModifyMonsterSpawnGroupCommand();

protected:
    Editor_MonsterSpawnGroup* Find(uint32_t guid) const override;
    void TakeOldParameters(const Editor_MonsterSpawnGroup& group,
                           MonsterSpawnGroupParameters& parameters) const override;
    bool SameParameters(const MonsterSpawnGroupParameters& a, const MonsterSpawnGroupParameters& b) const override;
};
