/*
 * Holds the spawn points and guard points of one group and deletes both sets with it. Adding,
 * removing and finding go through shared helpers keyed by GUID, and an attached point is handed
 * the group's own GUID. Selecting the group also reaches its spawn and the manager's
 * selected-group field, so the three change together. Parameters travel as a copy whose delay is
 * in seconds, while the group stores milliseconds.
 */
#include "editor/markup/Editor_MonsterSpawnGroup.h"

#include "editor/markup/Editor_MonsterSpawnManager.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_Limits.h"

namespace
{
constexpr uint32_t kSpawnPointBlock = 10;
constexpr uint32_t kGuardPointBlock = 128;
} // namespace

Editor_MonsterSpawnGroup::Editor_MonsterSpawnGroup()
{
    m_SpawnPoints.Init(kSpawnPointBlock, kSpawnPointBlock);
    m_GuardPoints.Init(kGuardPointBlock, kGuardPointBlock);
}

Editor_MonsterSpawnGroup::~Editor_MonsterSpawnGroup()
{
    DeleteListedPlaceables(m_SpawnPoints);
    DeleteListedPlaceables(m_GuardPoints);
    m_SpawnPoints.FreeAll();
    m_GuardPoints.FreeAll();
}

bool Editor_MonsterSpawnGroup::AddSpawnPoint(Editor_MonsterSpawnPoint* pPoint)
{
    return AttachSpawnEntity(m_SpawnPoints, pPoint, V_MAX_ULONG, m_GUID);
}

bool Editor_MonsterSpawnGroup::AddGuardPoint(Editor_MonsterSpawnGuardPoint* pPoint)
{
    return AttachSpawnEntity(m_GuardPoints, pPoint, V_MAX_ULONG, m_GUID);
}

Editor_MonsterSpawnPoint* Editor_MonsterSpawnGroup::RemoveSpawnPoint(uint32_t guid)
{
    return DetachSpawnEntity(m_SpawnPoints, guid);
}

Editor_MonsterSpawnGuardPoint* Editor_MonsterSpawnGroup::RemoveGuardPoint(uint32_t guid)
{
    return DetachSpawnEntity(m_GuardPoints, guid);
}

Editor_MonsterSpawnPoint* Editor_MonsterSpawnGroup::FindSpawnPoint(uint32_t guid) const
{
    auto* node = FindPlaceableNode(m_SpawnPoints, guid);
    return node != nullptr ? node->element : nullptr;
}

Editor_MonsterSpawnGuardPoint* Editor_MonsterSpawnGroup::FindGuardPoint(uint32_t guid) const
{
    auto* node = FindPlaceableNode(m_GuardPoints, guid);
    return node != nullptr ? node->element : nullptr;
}

void Editor_MonsterSpawnGroup::SetSelected(bool selected)
{
    Editor_Placeable::SetSelected(selected);
    Editor_MonsterSpawnManager* pSpawns = FindActiveSpawnManager();
    // The group's own flag is already set here; without an active manager that is all that
    // changes.
    if (pSpawns == nullptr)
        return;
    if (m_SpawnGUID != V_MAX_ULONG)
        if (Editor_MonsterSpawn* pSpawn = pSpawns->GetSpawn(m_SpawnGUID))
            pSpawn->SetSelected(selected);
    // Deselecting clears the field only while it still names this group, so a later deselect
    // cannot wipe another group's selection.
    if (selected)
        pSpawns->m_SelectedGroupGUID = m_GUID;
    else if (pSpawns->m_SelectedGroupGUID == m_GUID)
        pSpawns->m_SelectedGroupGUID = V_MAX_ULONG;
}

void Editor_MonsterSpawnGroup::GetParameters(MonsterSpawnGroupParameters& parameters) const
{
    parameters.m_GUID = m_GUID;
    parameters.m_Name = m_Name;
    // The default delay of 10000 ms is reported as 10 s.
    parameters.m_SpawnDelay = static_cast<float>(m_SpawnDelay) * 0.001f;
    parameters.m_Priority = m_Priority;
}

void Editor_MonsterSpawnGroup::SetParameters(const MonsterSpawnGroupParameters& parameters)
{
    // The old name must leave the pool while m_Name still holds it, hence before the assignment.
    RemoveSpawnName(*this);
    m_Name = parameters.m_Name;
    AddSpawnName(*this);
    // For example, 2.5 s becomes 2500 ms.
    m_SpawnDelay = SpawnRoundedUnsigned(parameters.m_SpawnDelay * 1000.0f);
    SetPriority(parameters.m_Priority);
}
