/*
 * Turns each monster spawn, a tree of triggers and groups with their spawn points and guard
 * points, into nested level records and back. On save the names are collected first; the records
 * then refer to them by string table ID and share one array with the kept records. On import a
 * whole tree is checked before any of it is built, so a record is either placed or handed to
 * m_KeptRecords. Each item is filled in before its owner adopts it, and the finished spawn joins
 * m_MonsterSpawnManager last. GUIDs must be unique across all five kinds of item, not just within
 * one.
 */
#include "editor/document/CMedDoc.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/markup/Editor_MonsterSpawnManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <unordered_set>

// Monster spawns with their groups, triggers, spawn points and guard points between the editor and the level's
// records. A spawn's hidden flags travel as the records' inactive flags. A spawn the editor cannot hold as stored (a
// GUID already taken or given twice, an entity on a layer past the last) is kept as read and saved back unchanged;
// a name that resolves to nothing gives the item a fresh name of its kind.

namespace
{
void CollectSpawnEntityName(const Editor_Placeable& item, V_Pool<V_String>& pool)
{
    V_String name;
    item.GetName(name);
    pool.Add(name, false);
}

// A template because each kind of entity has its own list type, though the elements all pass as
// Editor_Placeable.
template <typename Entity> void CollectSpawnEntityNames(const V_PointerList<Entity>& entities, V_Pool<V_String>& pool)
{
    for (auto* node = entities.GetHeadNode(); node != nullptr; node = node->next)
        CollectSpawnEntityName(*node->element, pool);
}

// A trigger's or guard point's record: its owner is the spawn or the group.
template <typename Entity>
void FillSpawnPointRecords(const V_PointerList<Entity>& entities, uint32_t ownerGUID, const V_StringTable& table,
                           V_CopyList<SpawnPointData>& stored)
{
    V_String name;
    for (auto* node = entities.GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_MonsterSpawnEntity& entity = *node->element;
        SpawnPointData record;
        record.m_GUID = entity.GetGUID();
        // Written for the record's sake: the import does not read it, but takes the owner from the
        // list in which the record sits.
        record.m_ParentGUID = ownerGUID;
        entity.GetName(name);
        record.m_NameID = CMedDoc::FindNameID(table, name);
        record.m_TerrainLayer = entity.GetTerrainLayer();
        record.m_Position = entity.GetPosition();
        record.m_Radius = entity.GetRadius();
        stored.AddTail(record);
    }
}

// Spawn points need a record of their own, since they carry rotation, scale, player and unit
// settings besides what triggers and guard points store. The list is appended to, so it should
// come from a fresh group record.
void FillSpawnEntryRecords(const Editor_MonsterSpawnGroup& group, const V_StringTable& table,
                           V_CopyList<SpawnEntryData>& stored)
{
    V_String name;
    for (auto* node = group.GetSpawnPoints().GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_MonsterSpawnPoint& point = *node->element;
        SpawnEntryData record;
        record.m_GUID = point.GetGUID();
        record.m_GroupGUID = group.GetGUID();
        point.GetName(name);
        record.m_NameID = CMedDoc::FindNameID(table, name);
        record.m_TerrainLayer = point.GetTerrainLayer();
        record.m_Position = point.GetPosition();
        point.GetRotationAngles(record.m_RotationAngles[0], record.m_RotationAngles[1], record.m_RotationAngles[2]);
        record.m_Scale = point.GetSpawnScale();
        // The editor holds these as signed numbers and the record as unsigned ones. A -1 is stored
        // as 4294967295, and the cast back on import makes it -1 again.
        record.m_Player = static_cast<uint32_t>(point.m_Player);
        record.m_UnitType = static_cast<uint32_t>(point.m_UnitType);
        record.m_StaggerOffset = point.m_StaggerOffset;
        record.m_ObjectDrop = static_cast<uint32_t>(point.m_ObjectDrop);
        record.m_ObjectType = static_cast<uint32_t>(point.m_ObjectType);
        record.m_Experience = point.m_Experience;
        // A constant, since no member of the point feeds this field; the import does not read it
        // either.
        record.m_EntryValue = V_MAX_ULONG;
        record.m_OverrideParameters = static_cast<uint32_t>(point.m_UnitOverrideParameters);
        stored.AddTail(record);
    }
}

// Whether the GUID is new to the record and to every kind of the manager, and the layer one items can be placed on.
bool IsPlaceableSpawnItem(const CMedDoc& doc, uint32_t guid, uint32_t terrainLayer, std::unordered_set<uint32_t>& guids)
{
    const Editor_MonsterSpawnManager& spawns = doc.m_MonsterSpawnManager;
    // The insert catches a GUID repeated inside the record, the five lookups one that an already
    // placed item holds. The GUID stays in the set even when a later test fails, which does no
    // harm because the callers then refuse the whole record.
    return doc.CanPlaceItemsOnLayer(terrainLayer) && guids.insert(guid).second && spawns.GetSpawn(guid) == nullptr &&
           spawns.FindGroup(guid) == nullptr && spawns.FindTrigger(guid) == nullptr &&
           spawns.FindSpawnPoint(guid) == nullptr && spawns.FindGuardPoint(guid) == nullptr;
}

// An empty list passes. The set is the caller's, so GUIDs seen here also count against the items
// checked afterwards.
bool CanPlaceSpawnPoints(const CMedDoc& doc, const V_CopyList<SpawnPointData>& stored,
                         std::unordered_set<uint32_t>& guids)
{
    for (auto* node = stored.GetHeadNode(); node != nullptr; node = node->next)
        if (!IsPlaceableSpawnItem(doc, node->element.m_GUID, node->element.m_TerrainLayer, guids))
            return false;
    return true;
}

// Decides for the whole tree before anything is created, so the import has no half-built spawn to
// undo. One set of GUIDs runs through all checks: spawn 10, trigger 11 and group 12 pass, but a
// guard point that is also 11 fails its insert, and the record is refused.
bool CanPlaceMonsterSpawn(const CMedDoc& doc, const MonsterSpawnData& record)
{
    // Starts empty for each record; clashes with earlier records show up in the manager, which
    // already holds their spawns.
    std::unordered_set<uint32_t> guids;
    // Spawns and groups have no layer of their own: they stand with the top layer.
    if (!IsPlaceableSpawnItem(doc, record.m_GUID, V_TERRAIN_LAYER_TOP, guids) ||
        !CanPlaceSpawnPoints(doc, record.m_Triggers, guids))
        return false;
    for (auto* node = record.m_Groups.GetHeadNode(); node != nullptr; node = node->next)
    {
        const MonsterSpawnSubData& group = node->element;
        if (!IsPlaceableSpawnItem(doc, group.m_GUID, V_TERRAIN_LAYER_TOP, guids) ||
            !CanPlaceSpawnPoints(doc, group.m_GuardPoints, guids))
            return false;
        for (auto* entry = group.m_SpawnPoints.GetHeadNode(); entry != nullptr; entry = entry->next)
            if (!IsPlaceableSpawnItem(doc, entry->element.m_GUID, entry->element.m_TerrainLayer, guids))
                return false;
    }
    return true;
}

// A trigger or guard point of the record, not yet attached.
template <typename Entity>
Entity* NewImportedSpawnEntity(CMedDoc& doc, const SpawnPointData& record, const char16_t* unresolvedBase)
{
    auto* pEntity = V_NewObject<Entity>(V_THIS_FILE, __LINE__);
    pEntity->SetGUID(record.m_GUID);
    // This also marks the name as used, so an item restored later under the same stored name gets
    // a different one.
    pEntity->SetName(doc.RestoreImportedName(record.m_NameID, nullptr, unresolvedBase));
    pEntity->SetTerrainLayer(record.m_TerrainLayer);
    pEntity->SetPosition(record.m_Position);
    pEntity->SetRadius(record.m_Radius);
    // Comes after the setters, so that the snapshot is taken of the stored placement and not of a
    // new object's defaults.
    pEntity->SnapshotTransform();
    return pEntity;
}

// Reverses FillSpawnEntryRecords field by field; a field added to one has to be added to the
// other, or it is lost on a save and load. The caller owns the returned point until a group adopts
// it.
Editor_MonsterSpawnPoint* NewImportedSpawnPoint(CMedDoc& doc, const SpawnEntryData& record)
{
    auto* pPoint = V_NewObject<Editor_MonsterSpawnPoint>(V_THIS_FILE, __LINE__);
    pPoint->SetGUID(record.m_GUID);
    pPoint->SetName(doc.RestoreImportedName(record.m_NameID, nullptr, u"Spawn Point"));
    pPoint->SetTerrainLayer(record.m_TerrainLayer);
    pPoint->SetPosition(record.m_Position);
    pPoint->SetRotationAngles(record.m_RotationAngles[0], record.m_RotationAngles[1], record.m_RotationAngles[2]);
    pPoint->SetScale(record.m_Scale);
    pPoint->m_Player = static_cast<int32_t>(record.m_Player);
    pPoint->m_UnitType = static_cast<int32_t>(record.m_UnitType);
    pPoint->m_ObjectType = static_cast<int32_t>(record.m_ObjectType);
    pPoint->m_Experience = record.m_Experience;
    pPoint->m_StaggerOffset = record.m_StaggerOffset;
    pPoint->m_ObjectDrop = static_cast<int32_t>(record.m_ObjectDrop);
    pPoint->m_UnitOverrideParameters = static_cast<int32_t>(record.m_OverrideParameters);
    pPoint->SnapshotTransform();
    return pPoint;
}

// Adds the item to its owner; an item the owner refuses is deleted (the import checked every GUID first).
template <typename Owner, typename Item>
void AdoptImportedSpawnItem(Owner& owner, bool (Owner::*add)(Item*), Item* pItem)
{
    // The add method must return true exactly when the owner has taken the pointer. Callers must
    // not use the item after this call, as it may be gone.
    if (!(owner.*add)(pItem))
        V_DeleteObject(pItem);
}

// Builds a group together with its points, which it adopts before it is returned; the group itself
// still belongs to the caller. Deleting or refusing it later therefore concerns the whole branch.
Editor_MonsterSpawnGroup* NewImportedSpawnGroup(CMedDoc& doc, const MonsterSpawnSubData& record)
{
    auto* pGroup = V_NewObject<Editor_MonsterSpawnGroup>(V_THIS_FILE, __LINE__);
    pGroup->SetGUID(record.m_GUID);
    pGroup->m_IsHidden = record.m_GroupFlag;
    // Any nonzero stored value becomes 1, so a stored 5 is saved as 1 the next time.
    pGroup->m_IsTethered = record.m_IsTethered != 0 ? 1 : 0;
    pGroup->SetName(doc.RestoreImportedName(record.m_NameID, nullptr, u"Spawn Group"));
    pGroup->SetPriority(record.m_Priority);
    pGroup->m_SpawnDelay = record.m_SpawnDelay;
    for (auto* node = record.m_SpawnPoints.GetHeadNode(); node != nullptr; node = node->next)
        AdoptImportedSpawnItem(*pGroup, &Editor_MonsterSpawnGroup::AddSpawnPoint,
                               NewImportedSpawnPoint(doc, node->element));
    for (auto* node = record.m_GuardPoints.GetHeadNode(); node != nullptr; node = node->next)
        AdoptImportedSpawnItem(
            *pGroup, &Editor_MonsterSpawnGroup::AddGuardPoint,
            NewImportedSpawnEntity<Editor_MonsterSpawnGuardPoint>(doc, node->element, u"Spawn Guard Point"));
    return pGroup;
}
} // namespace

// Has to visit the same items that FillMonsterSpawnData writes. An item left out here could find
// no ID for its name, would be stored with V_MAX_ULONG and would come back under a fresh name. The
// names of kept records are not gathered here but by m_KeptRecords.
void CMedDoc::CollectMonsterSpawnNames(V_Pool<V_String>& pool)
{
    for (auto* node = m_MonsterSpawnManager.GetSpawns().GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_MonsterSpawn& spawn = *node->element;
        CollectSpawnEntityName(spawn, pool);
        for (auto* group = spawn.GetGroups().GetHeadNode(); group != nullptr; group = group->next)
        {
            CollectSpawnEntityName(*group->element, pool);
            CollectSpawnEntityNames(group->element->GetSpawnPoints(), pool);
            CollectSpawnEntityNames(group->element->GetGuardPoints(), pool);
        }
        CollectSpawnEntityNames(spawn.GetTriggers(), pool);
    }
}

// Rebuilds the level's spawn array from the placed spawns and the kept records. It needs the table
// built from the names collected for this same save, since the IDs written here are valid in that
// table alone.
void CMedDoc::FillMonsterSpawnData(const V_StringTable& table)
{
    m_LevelSystem.FreeMonsterSpawnData();
    const V_PointerList<Editor_MonsterSpawn>& spawns = m_MonsterSpawnManager.GetSpawns();
    const uint32_t placed = spawns.GetSize();
    uint32_t count = 0;
    // Takes the number of placed spawns and reports the size of the whole array in count. With 3
    // placed spawns, the loop below fills indices 0 to 2 and leaves any further records as this
    // call made them.
    MonsterSpawnData* pRecords = m_KeptRecords.NewLevelArray<MonsterSpawnData>(placed, table, count);
    if (pRecords == nullptr)
        return;
    uint32_t i = 0;
    V_String name;
    // The bound on i keeps the loop out of the records that follow the placed ones.
    for (auto* node = spawns.GetHeadNode(); node != nullptr && i < placed; node = node->next, ++i)
    {
        const Editor_MonsterSpawn& spawn = *node->element;
        MonsterSpawnData& record = pRecords[i];
        record.m_GUID = spawn.GetGUID();
        record.m_SpawnFlag = spawn.m_IsHidden;
        record.m_Charges = spawn.m_Charges;
        spawn.GetName(name);
        record.m_NameID = FindNameID(table, name);
        FillSpawnPointRecords(spawn.GetTriggers(), spawn.GetGUID(), table, record.m_Triggers);
        for (auto* groupNode = spawn.GetGroups().GetHeadNode(); groupNode != nullptr; groupNode = groupNode->next)
        {
            const Editor_MonsterSpawnGroup& group = *groupNode->element;
            // A local that the list copies, so both inner lists must be filled before AddTail;
            // what is added to them afterwards would not reach the record.
            MonsterSpawnSubData stored;
            stored.m_GUID = group.GetGUID();
            stored.m_SpawnGUID = spawn.GetGUID();
            stored.m_IsTethered = group.m_IsTethered;
            stored.m_Priority = group.m_Priority;
            group.GetName(name);
            stored.m_NameID = FindNameID(table, name);
            stored.m_GroupFlag = group.m_IsHidden;
            stored.m_SpawnDelay = group.m_SpawnDelay;
            FillSpawnEntryRecords(group, table, stored.m_SpawnPoints);
            FillSpawnPointRecords(group.GetGuardPoints(), group.GetGUID(), table, stored.m_GuardPoints);
            record.m_Groups.AddTail(stored);
        }
    }
    m_LevelSystem.m_pMonsterSpawnData = pRecords;
    // Uses count and not placed, or the kept records at the end of the array would be left out of
    // the save.
    m_LevelSystem.m_NumMonsterSpawns = count;
}

// Takes the records in array order, so of two spawns with the same GUID the first is placed and
// the second is kept. The level's string table must still be the loaded one, because the name IDs
// are looked up in it.
void CMedDoc::ImportMonsterSpawnData()
{
    const MonsterSpawnData* pRecords = m_LevelSystem.m_pMonsterSpawnData;
    for (uint32_t i = 0; pRecords != nullptr && i < m_LevelSystem.m_NumMonsterSpawns; ++i)
    {
        const MonsterSpawnData& record = pRecords[i];
        if (!CanPlaceMonsterSpawn(*this, record))
        {
            // The table goes along because the record names its items by ID. The next save builds
            // a new table, in which the same ID may stand for another name.
            m_KeptRecords.Keep(record, m_LevelSystem.m_StringTable);
            continue;
        }
        auto* pSpawn = V_NewObject<Editor_MonsterSpawn>(V_THIS_FILE, __LINE__);
        pSpawn->SetGUID(record.m_GUID);
        pSpawn->m_IsHidden = record.m_SpawnFlag;
        pSpawn->SetCharges(record.m_Charges);
        pSpawn->SetName(RestoreImportedName(record.m_NameID, nullptr, u"Spawn"));
        for (auto* node = record.m_Triggers.GetHeadNode(); node != nullptr; node = node->next)
            AdoptImportedSpawnItem(
                *pSpawn, &Editor_MonsterSpawn::AddTrigger,
                NewImportedSpawnEntity<Editor_MonsterSpawnTrigger>(*this, node->element, u"Spawn Trigger"));
        for (auto* node = record.m_Groups.GetHeadNode(); node != nullptr; node = node->next)
            AdoptImportedSpawnItem(*pSpawn, &Editor_MonsterSpawn::AddGroup,
                                   NewImportedSpawnGroup(*this, node->element));
        // Added only when complete, so the checks on the following records can find its groups and
        // points as well as the spawn itself.
        AdoptImportedSpawnItem(m_MonsterSpawnManager, &Editor_MonsterSpawnManager::AddSpawn, pSpawn);
    }
    // Ends the life of the array that pRecords points into, so it has to follow the last read of a
    // record.
    m_LevelSystem.FreeMonsterSpawnData();
}
