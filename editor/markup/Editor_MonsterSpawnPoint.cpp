/*
 * Keeps a spawn point's own values and converts them between the form stored here and the
 * parameter record. Each copy or exchange runs the base entity's part first, then the point's
 * eight values, so a new value needs a line in CopyFrom, GetParameters and SetParameters alike.
 */
#include "editor/markup/Editor_MonsterSpawnPoint.h"

Editor_MonsterSpawnPoint::Editor_MonsterSpawnPoint()
{
    SetKind(PLACEABLE_OBJECT_TYPE_MONSTER_SPAWN_POINT, 1.0f, V_Color(0xFFFF0000u), true);
}

void Editor_MonsterSpawnPoint::CopyFrom(const Editor_MonsterSpawnEntity& other)
{
    Editor_MonsterSpawnEntity::CopyFrom(other);
    const auto* pPoint = dynamic_cast<const Editor_MonsterSpawnPoint*>(&other);
    // Another kind of entity ends here: the shared part is already copied and this point keeps its
    // own values.
    if (pPoint == nullptr)
        return;
    m_Scale = pPoint->m_Scale;
    m_Player = pPoint->m_Player;
    m_UnitType = pPoint->m_UnitType;
    m_ObjectType = pPoint->m_ObjectType;
    m_StaggerOffset = pPoint->m_StaggerOffset;
    m_ObjectDrop = pPoint->m_ObjectDrop;
    m_Experience = pPoint->m_Experience;
    m_UnitOverrideParameters = pPoint->m_UnitOverrideParameters;
}

void Editor_MonsterSpawnPoint::GetParameters(MonsterSpawnPointParameters& parameters) const
{
    Editor_MonsterSpawnEntity::GetParameters(parameters);
    // Only x is read, so unequal axes come back from SetParameters uniform: (1.5, 2, 1) gives 150,
    // then 1.5 on all three.
    parameters.m_ScalePercent = SpawnRoundedUnsigned(m_Scale.x * 100.0f);
    parameters.m_Player = m_Player;
    parameters.m_UnitType = m_UnitType;
    parameters.m_ObjectType = m_ObjectType;
    // Milliseconds to seconds: 1500 becomes 1.5.
    parameters.m_StaggerOffset = static_cast<float>(m_StaggerOffset) * 0.001f;
    parameters.m_ObjectDrop = m_ObjectDrop;
    parameters.m_Experience = m_Experience;
    parameters.m_UnitOverrideParameters = m_UnitOverrideParameters;
}

void Editor_MonsterSpawnPoint::SetParameters(const MonsterSpawnPointParameters& parameters)
{
    Editor_MonsterSpawnEntity::SetParameters(parameters);
    const float scale = static_cast<float>(parameters.m_ScalePercent) * 0.01f;
    m_Scale = V_Vector(scale, scale, scale);
    m_Player = parameters.m_Player;
    m_UnitType = parameters.m_UnitType;
    m_ObjectType = parameters.m_ObjectType;
    // Rounded as the group's delay, so that parameters read and applied unchanged keep the value.
    m_StaggerOffset = SpawnRoundedUnsigned(parameters.m_StaggerOffset * 1000.0f);
    m_ObjectDrop = parameters.m_ObjectDrop;
    m_Experience = parameters.m_Experience;
    m_UnitOverrideParameters = parameters.m_UnitOverrideParameters;
}
