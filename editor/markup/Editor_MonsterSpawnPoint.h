#pragma once
// The red solid sphere, with a line the way it faces, where a spawn group creates one unit (or object) of the
// tables' rows with its owner, scale, drop, experience and override parameters; owned by the group.

#include "editor/markup/Editor_MonsterSpawnEntity.h"

#include <cfloat>
#include <cstdint>

// A spawn point's editable state: the entity's, then its own values as the panel shows them.
struct MonsterSpawnPointParameters : MonsterSpawnEntityParameters
{
    uint32_t m_ScalePercent = 100;
    int32_t m_Player = -1;
    int32_t m_UnitType = -1;
    int32_t m_ObjectType = -1;
    float m_StaggerOffset = 0.0f; // seconds
    int32_t m_ObjectDrop = -1;
    float m_Experience = FLT_MAX; // FLT_MAX: the unit's own
    int32_t m_UnitOverrideParameters = -1;
};

class Editor_MonsterSpawnPoint : public Editor_MonsterSpawnEntity
{
public:
    static constexpr int32_t kDefaultPlayer = 8;

    Editor_MonsterSpawnPoint();

    // The spawned unit's scale: kept here, the placeable's own scale stays as it is.
    void SetScale(const V_Vector& scale) override { m_Scale = scale; }
    const V_Vector& GetSpawnScale() const { return m_Scale; }
    // The entity's, and a spawn point's own eight values when the other is a spawn point too.
    void CopyFrom(const Editor_MonsterSpawnEntity& other) override;

    // The scale as whole percent of x, the stagger offset in seconds.
    void GetParameters(MonsterSpawnPointParameters& parameters) const;
    void SetParameters(const MonsterSpawnPointParameters& parameters);

    V_Vector m_Scale{1.0f, 1.0f, 1.0f};
    int32_t m_Player = kDefaultPlayer;
    int32_t m_UnitType = -1;
    int32_t m_ObjectType = -1;
    uint32_t m_StaggerOffset = 0; // milliseconds
    int32_t m_ObjectDrop = -1;
    float m_Experience = FLT_MAX;
    int32_t m_UnitOverrideParameters = -1;
};
