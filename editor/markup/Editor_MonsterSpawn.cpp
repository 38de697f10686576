/*
 * Ties groups and triggers to their spawn and keeps the name pool and the spawn manager in step as
 * they come and go. Triggers go through the shared attach and detach helpers, while groups, which
 * are not spawn entities, have the same kind of steps written out here.
 */
#include "editor/markup/Editor_MonsterSpawn.h"

#include "editor/markup/Editor_MonsterSpawnManager.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_Limits.h"

namespace
{
constexpr uint32_t kSpawnChildBlock = 10;
} // namespace

Editor_MonsterSpawn::Editor_MonsterSpawn()
{
    m_Groups.Init(kSpawnChildBlock, kSpawnChildBlock);
    m_Triggers.Init(kSpawnChildBlock, kSpawnChildBlock);
}

Editor_MonsterSpawn::~Editor_MonsterSpawn()
{
    // The children go while the lists still hold their pointers; FreeAll comes after.
    DeleteListedPlaceables(m_Groups);
    DeleteListedPlaceables(m_Triggers);
    m_Groups.FreeAll();
    m_Triggers.FreeAll();
}

bool Editor_MonsterSpawn::AddGroup(Editor_MonsterSpawnGroup* pGroup)
{
    if (!InsertPlaceableByGUID(m_Groups, pGroup))
        return false;
    // Reached only after the insertion succeeded, so a refused duplicate leaves the pool alone.
    AddSpawnName(*pGroup);
    pGroup->m_SpawnGUID = m_GUID;
    return true;
}

Editor_MonsterSpawnGroup* Editor_MonsterSpawn::RemoveGroup(uint32_t guid)
{
    Editor_MonsterSpawnGroup* pGroup = RemovePlaceableByGUID(m_Groups, guid);
    if (pGroup == nullptr)
        return nullptr;
    RemoveSpawnName(*pGroup);
    pGroup->SetSelected(false);
    if (Editor_MonsterSpawnManager* pSpawns = FindActiveSpawnManager())
        pSpawns->ForgetEntitiesOf(*pGroup);
    // Cleared last, so that the deselection and the manager still see the group's real GUID.
    pGroup->SetGUID(V_MAX_ULONG);
    return pGroup;
}

Editor_MonsterSpawnGroup* Editor_MonsterSpawn::FindGroup(uint32_t guid) const
{
    auto* node = FindPlaceableNode(m_Groups, guid);
    return node != nullptr ? node->element : nullptr;
}

bool Editor_MonsterSpawn::AddTrigger(Editor_MonsterSpawnTrigger* pTrigger)
{
    // A trigger belongs to no group, hence the -1 as group GUID.
    return AttachSpawnEntity(m_Triggers, pTrigger, m_GUID, V_MAX_ULONG);
}

Editor_MonsterSpawnTrigger* Editor_MonsterSpawn::RemoveTrigger(uint32_t guid)
{
    return DetachSpawnEntity(m_Triggers, guid);
}

Editor_MonsterSpawnTrigger* Editor_MonsterSpawn::FindTrigger(uint32_t guid) const
{
    auto* node = FindPlaceableNode(m_Triggers, guid);
    return node != nullptr ? node->element : nullptr;
}

void Editor_MonsterSpawn::SetSelected(bool selected)
{
    Editor_Placeable::SetSelected(selected);
    Editor_MonsterSpawnManager* pSpawns = FindActiveSpawnManager();
    if (pSpawns == nullptr)
        return;
    // Deselecting clears the manager's entry only if it still names this spawn. If 7 was selected
    // and then 9, deselecting 7 leaves 9 in place.
    if (selected)
        pSpawns->m_SelectedSpawnGUID = m_GUID;
    else if (pSpawns->m_SelectedSpawnGUID == m_GUID)
        pSpawns->m_SelectedSpawnGUID = V_MAX_ULONG;
}
