/*
 * Gives the entity its effect type and red colour, leaving shape and behaviour to the base entity.
 */
#include "editor/markup/Editor_TrapEffectPoint.h"

Editor_TrapEffectPoint::Editor_TrapEffectPoint()
{
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT;
}

void Editor_TrapEffectPoint::Reset()
{
    Editor_TrapEntity::Reset();
    m_PlaceableType = PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT;
}

void Editor_TrapEffectPoint::Draw()
{
    DrawInColour(V_Color(0xFFFF0000u));
}
