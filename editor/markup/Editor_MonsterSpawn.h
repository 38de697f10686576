#pragma once
// A monster spawn: where and on what terms the game creates units. It owns its spawn groups and the triggers that
// set it off; it has a name, charges and a hidden flag but no place of its own.

#include "editor/markup/Editor_MonsterSpawnGroup.h"
#include "editor/markup/Editor_MonsterSpawnTrigger.h"
#include "editor/placeables/Editor_Placeable.h"

#include "V_Standard/containers/V_PointerList.h"

#include <cstdint>

class Editor_MonsterSpawn : public Editor_Placeable
{
public:
    // Charges of a spawn that fires for ever.
    static constexpr uint32_t kInfiniteCharges = 0xFFFFFFFFu;

    Editor_MonsterSpawn();
    // Deletes the spawn's groups and triggers.
    ~Editor_MonsterSpawn() override;

    // False (nothing changed) for a GUID the list holds; otherwise the group joins the name pool, owned by this
    // spawn.
    bool AddGroup(Editor_MonsterSpawnGroup* pGroup);
    // Unlinks and returns the group, or null: its name leaves the pool, it is deselected (its spawn with it), its
    // points leave the manager's lists and the selection, and it carries GUID -1. The caller owns it.
    Editor_MonsterSpawnGroup* RemoveGroup(uint32_t guid);
    Editor_MonsterSpawnGroup* FindGroup(uint32_t guid) const;
    // As the groups', and a trigger also joins the culler.
    bool AddTrigger(Editor_MonsterSpawnTrigger* pTrigger);
    Editor_MonsterSpawnTrigger* RemoveTrigger(uint32_t guid);
    Editor_MonsterSpawnTrigger* FindTrigger(uint32_t guid) const;
    const V_PointerList<Editor_MonsterSpawnGroup>& GetGroups() const { return m_Groups; }
    const V_PointerList<Editor_MonsterSpawnTrigger>& GetTriggers() const { return m_Triggers; }

    // Names the spawn the manager's selected spawn, or no longer.
    void SetSelected(bool selected) override;
    // 0 charges are stored as 1: a spawn that can never fire is no spawn.
    void SetCharges(uint32_t charges) { m_Charges = charges == 0 ? 1 : charges; }

    uint8_t m_IsHidden = 0;
    uint32_t m_Charges = kInfiniteCharges;

private:
    V_PointerList<Editor_MonsterSpawnGroup> m_Groups;
    V_PointerList<Editor_MonsterSpawnTrigger> m_Triggers;
};
