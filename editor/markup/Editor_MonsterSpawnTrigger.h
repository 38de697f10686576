#pragma once
// The yellow wire sphere whose entry sets its spawn off; owned by the spawn.

#include "editor/markup/Editor_MonsterSpawnEntity.h"

class Editor_MonsterSpawnTrigger : public Editor_MonsterSpawnEntity
{
public:
    Editor_MonsterSpawnTrigger();
};
