/*
 * Gives trigger points their placeable type, at construction and again after the base Reset, and
 * their yellow colour.
 */
#include "editor/markup/Editor_TrapTriggerPoint.h"

Editor_TrapTriggerPoint::Editor_TrapTriggerPoint()
{
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT;
}

void Editor_TrapTriggerPoint::Reset()
{
    Editor_TrapEntity::Reset();
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT;
}

void Editor_TrapTriggerPoint::Draw()
{
    DrawInColour(V_Color(0xFFFFFF00u));
}
