#pragma once
// One group of a monster spawn: the units its spawn points create together, the guard point they keep to, the delay
// until the group spawns again and its priority. A container with a name: it has no place of its own and is never
// drawn.

#include "editor/markup/Editor_MonsterSpawnGuardPoint.h"
#include "editor/markup/Editor_MonsterSpawnPoint.h"
#include "editor/placeables/Editor_Placeable.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

// A group's editable state, the delay in seconds.
struct MonsterSpawnGroupParameters
{
    uint32_t m_GUID = 0xFFFFFFFFu;
    V_String m_Name;
    float m_SpawnDelay = 0.0f;
    uint32_t m_Priority = 100;
};

class Editor_MonsterSpawnGroup : public Editor_Placeable
{
public:
    static constexpr uint32_t kDefaultSpawnDelay = 10000;
    static constexpr uint32_t kMaxPriority = 100;

    Editor_MonsterSpawnGroup();
    // Deletes the group's spawn points and guard points.
    ~Editor_MonsterSpawnGroup() override;

    // False (nothing changed) for a GUID the list holds; otherwise the point joins the name pool and the culler,
    // owned by this group.
    bool AddSpawnPoint(Editor_MonsterSpawnPoint* pPoint);
    bool AddGuardPoint(Editor_MonsterSpawnGuardPoint* pPoint);
    // Unlinks and returns the point, or null: its name leaves the pool, it leaves the culler, the manager's lists
    // and the selection, and carries GUID -1. The caller owns it.
    Editor_MonsterSpawnPoint* RemoveSpawnPoint(uint32_t guid);
    Editor_MonsterSpawnGuardPoint* RemoveGuardPoint(uint32_t guid);
    Editor_MonsterSpawnPoint* FindSpawnPoint(uint32_t guid) const;
    Editor_MonsterSpawnGuardPoint* FindGuardPoint(uint32_t guid) const;
    const V_PointerList<Editor_MonsterSpawnPoint>& GetSpawnPoints() const { return m_SpawnPoints; }
    const V_PointerList<Editor_MonsterSpawnGuardPoint>& GetGuardPoints() const { return m_GuardPoints; }

    // Selects (or deselects) the group's spawn with it and names it the manager's selected group.
    void SetSelected(bool selected) override;
    void GetParameters(MonsterSpawnGroupParameters& parameters) const;
    // The name is exchanged in the pool; the delay is rounded to milliseconds, the priority kept at 100 at most.
    void SetParameters(const MonsterSpawnGroupParameters& parameters);
    void SetPriority(uint32_t priority) { m_Priority = priority > kMaxPriority ? kMaxPriority : priority; }

    uint32_t m_SpawnGUID = 0xFFFFFFFFu;
    uint32_t m_SpawnDelay = kDefaultSpawnDelay; // milliseconds
    uint32_t m_Priority = kMaxPriority;
    uint8_t m_IsHidden = 0;
    uint32_t m_IsTethered = 0;

private:
    V_PointerList<Editor_MonsterSpawnPoint> m_SpawnPoints;
    V_PointerList<Editor_MonsterSpawnGuardPoint> m_GuardPoints;
};
