/*
 * Gives a new guard point its placeable type and blue colour.
 */
#include "editor/markup/Editor_MonsterSpawnGuardPoint.h"

Editor_MonsterSpawnGuardPoint::Editor_MonsterSpawnGuardPoint()
{
    SetKind(PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_GUARD_POINT, 10.0f, V_Color(0xFF0000FFu), false);
}
