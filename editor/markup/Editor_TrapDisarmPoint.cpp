/*
 * Gives the entity its disarm type and green colour; the base entity does the rest by function
 * mode.
 */
#include "editor/markup/Editor_TrapDisarmPoint.h"

Editor_TrapDisarmPoint::Editor_TrapDisarmPoint()
{
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT;
}

void Editor_TrapDisarmPoint::Reset()
{
    Editor_TrapEntity::Reset();
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT;
}

void Editor_TrapDisarmPoint::Draw()
{
    DrawInColour(V_Color(0xFF00FF00u));
}
