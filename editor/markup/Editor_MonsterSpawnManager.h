#pragma once
// The document's keeper of monster spawns: every spawn (with its groups, triggers, spawn points and guard points) in
// GUID order, the selected spawn, group and entity, the entities picked in the 3D view, the one under the cursor,
// what the next click places, and the frame's in-view entities, which it draws on the current layer.

#include "editor/markup/Editor_MonsterSpawn.h"

#include "V_Standard/containers/V_PointerList.h"
#include "V_Standard/math/V_Vector.h"

#include "win32/Win32Types.h"

#include <cstdint>

class CMedDoc;

// The kinds of item the spawn panel's tree shows (the others are its folders).
enum MonsterSpawnTreeItem : uint32_t
{
    SPAWN_TREE_ITEM_SPAWN = 1,
    SPAWN_TREE_ITEM_GROUP = 2,
    SPAWN_TREE_ITEM_TRIGGER = 4,
    SPAWN_TREE_ITEM_SPAWN_POINT = 6,
    SPAWN_TREE_ITEM_GUARD_POINT = 8,
};

// What a click in the place sub-mode creates.
enum MonsterSpawnPlacementKind : int32_t
{
    SPAWN_PLACE_NOTHING = -1,
    SPAWN_PLACE_TRIGGER = 0,
    SPAWN_PLACE_SPAWN_POINT = 1,
    SPAWN_PLACE_GUARD_POINT = 2,
};

class Editor_MonsterSpawnManager
{
public:
    Editor_MonsterSpawnManager();
    ~Editor_MonsterSpawnManager();
    Editor_MonsterSpawnManager(const Editor_MonsterSpawnManager&) = delete;
    Editor_MonsterSpawnManager& operator=(const Editor_MonsterSpawnManager&) = delete;

    // Nothing selected or placed, the document's manager; spawns still listed (none after the document's clear)
    // are deleted rather than lost.
    void Reset(CMedDoc* pDoc);
    // Deletes every spawn with everything it owns; nothing refers to them afterwards.
    void Clear();
    void Free();

    // False (nothing changed) for a GUID already listed; the name joins the document's pool.
    bool AddSpawn(Editor_MonsterSpawn* pSpawn);
    // Unlinks and returns the spawn (with its children, selected flag and GUID), or null; its name leaves the pool
    // and nothing of the manager refers to it or its entities any more.
    Editor_MonsterSpawn* RemoveSpawn(uint32_t guid);
    V_PointerList<Editor_MonsterSpawn>::Node* FindSpawn(uint32_t guid) const;
    Editor_MonsterSpawn* GetSpawn(uint32_t guid) const;
    const V_PointerList<Editor_MonsterSpawn>& GetSpawns() const { return m_Spawns; }

    // Lookups across every spawn; null when absent.
    Editor_MonsterSpawnGroup* FindGroup(uint32_t guid) const;
    Editor_MonsterSpawnTrigger* FindTrigger(uint32_t guid) const;
    Editor_MonsterSpawnPoint* FindSpawnPoint(uint32_t guid) const;
    Editor_MonsterSpawnGuardPoint* FindGuardPoint(uint32_t guid) const;
    // The entity of the kind (14, 15 or 16) with the GUID; null for another kind.
    Editor_MonsterSpawnEntity* FindEntity(uint32_t placeableType, uint32_t guid) const;
    // The entity kinds by placeable type (14 trigger, 15 spawn point, 16 guard point): a new entity of the kind (null
    // for another type); its owner's GUID (the spawn of a trigger, the group of a point); whether that owner exists;
    // attaching to and detaching from it (false, null: no such owner, or the owner refused or lacks the entity).
    static Editor_MonsterSpawnEntity* NewEntity(uint32_t placeableType);
    static uint32_t GetOwnerGUID(const Editor_MonsterSpawnEntity& entity);
    bool HasOwner(uint32_t placeableType, uint32_t ownerGUID) const;
    bool AttachEntity(uint32_t ownerGUID, Editor_MonsterSpawnEntity* pEntity);
    Editor_MonsterSpawnEntity* DetachEntity(uint32_t placeableType, uint32_t ownerGUID, uint32_t guid);
    // The entity named by m_SelectedEntityGUID and m_SelectedEntityType; null when only a spawn or group is.
    Editor_MonsterSpawnEntity* GetSelectedEntity() const;
    // Whether the entity's spawn or group is hidden (or missing, after the assertion of the owner).
    bool IsHidden(const Editor_MonsterSpawnEntity& entity) const;

    // Deselects every picked entity and the selected spawn, group and entity.
    void ClearSelection();
    // The entity joins the picked entities, selected, with its transform snapshot taken; an entity already there is
    // not touched.
    void SelectItem(Editor_MonsterSpawnEntity* pItem);
    // The panel's tree: the selection cleared, then the item of the kind selected (a group with its spawn).
    void SelectTreeItem(uint32_t guid, uint32_t treeItemKind);
    // A click in the select sub-mode: unless adding, the selection goes first (but not when the click is on the
    // selected entity under the cursor); the ray's hit, a spawn point before a trigger before a guard point, on any
    // layer, is selected. False when nothing is hit.
    bool PickEntity(bool addToSelection, const V_Vector& start, const V_Vector& direction);
    // Rubber band: every in-view entity is deselected, then those of the current layer whose sphere meets the
    // rectangle's frustum are selected.
    void SelectInFrustum(const RECT& rect);
    // The in-view entity of the current layer under the cursor is highlighted: a spawn point before a trigger before
    // a guard point, and within a kind the one nearest the ray's start (the camera).
    void UpdateHover(const V_Vector& start, const V_Vector& direction);
    V_PointerList<Editor_MonsterSpawnEntity>& GetSelectedEntities() { return m_SelectedEntities; }
    Editor_MonsterSpawnEntity* GetHoveredEntity() const { return m_pHoveredEntity; }

    // The frame's in-view entities: emptied before the culling, filled by it, drawn on the current layer.
    void ClearVisibleLists();
    void AddToVisibleList(Editor_MonsterSpawnEntity* pEntity);
    void Draw();
    void RemoveFromVisibleLists(Editor_MonsterSpawnEntity* pEntity);
    // Nothing of the manager refers to the entity any more: out of the in-view lists, the picked entities and the
    // hover.
    void ForgetEntity(Editor_MonsterSpawnEntity* pEntity);
    // Forgets every entity of the spawn (its groups' too) or of the group.
    void ForgetEntitiesOf(const Editor_MonsterSpawn& spawn);
    void ForgetEntitiesOf(const Editor_MonsterSpawnGroup& group);
    // The entity enters the document's culler, once the level has one.
    void JoinCuller(Editor_MonsterSpawnEntity& entity) const;

    CMedDoc* GetDocument() const { return m_pDoc; }

    uint32_t m_SelectedSpawnGUID = 0xFFFFFFFFu;
    uint32_t m_SelectedGroupGUID = 0xFFFFFFFFu;
    uint32_t m_SelectedEntityGUID = 0xFFFFFFFFu;
    int32_t m_SelectedEntityType = -1;
    // Set by the panel's radio buttons.
    int32_t m_PlacementKind = SPAWN_PLACE_NOTHING;

private:
    void ResetSelectionFields();

    CMedDoc* m_pDoc = nullptr;
    V_PointerList<Editor_MonsterSpawn> m_Spawns;
    V_PointerList<Editor_MonsterSpawnEntity> m_SelectedEntities;
    V_PointerList<Editor_MonsterSpawnEntity> m_VisibleTriggers;
    V_PointerList<Editor_MonsterSpawnEntity> m_VisibleSpawnPoints;
    V_PointerList<Editor_MonsterSpawnEntity> m_VisibleGuardPoints;
    Editor_MonsterSpawnEntity* m_pHoveredEntity = nullptr;
};
