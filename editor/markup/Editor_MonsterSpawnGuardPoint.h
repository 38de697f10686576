#pragma once
// The blue wire sphere a spawn group's units keep to; owned by the group.

#include "editor/markup/Editor_MonsterSpawnEntity.h"

class Editor_MonsterSpawnGuardPoint : public Editor_MonsterSpawnEntity
{
public:
    Editor_MonsterSpawnGuardPoint();
};
