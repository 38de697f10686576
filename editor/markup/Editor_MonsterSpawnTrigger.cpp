/*
 * Gives the spawn trigger its placeable type and yellow look.
 */
#include "editor/markup/Editor_MonsterSpawnTrigger.h"

Editor_MonsterSpawnTrigger::Editor_MonsterSpawnTrigger()
{
    SetKind(PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_TRIGGER, 10.0f, V_Color(0xFFFFFF00u), false);
}
