/*
 * Carries traps both ways between the trap manager's linked objects and the flat TrapData array of
 * the level. On saving, CollectTrapNames puts the names into a pool and FillTrapData then turns
 * each name into an ID of the string table it is given, so the names have to be gathered before
 * that table is used. On opening, ImportTrapData asks CanPlaceTrap about a record before it
 * creates anything, and either builds the trap with its points or hands the record to
 * m_KeptRecords. The three kinds of point share the templates below, which differ by point type,
 * placeable type and the add methods passed in.
 */
#include "editor/document/CMedDoc.h"
#include "editor/document/MedKeptRecords.h"
#include "editor/markup/Editor_TrapManager.h"
#include "game/Level.h"

#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <unordered_set>

// Traps with their disarm, trigger and effect points between the editor and the level's records. A trap the editor
// cannot hold as stored (a type the table lacks, a GUID already taken, a point of no known mode or layer) is kept as
// read and saved back unchanged; a name that resolves to nothing gives the item a fresh name of its kind.

namespace
{
template <typename Point> void CollectPointNames(const V_PointerList<Point>& points, V_Pool<V_String>& pool)
{
    V_String name;
    for (auto* node = points.GetHeadNode(); node != nullptr; node = node->next)
    {
        node->element->GetName(name);
        pool.Add(name, false);
    }
}

// Appends to the stored list without clearing it, so the list must be empty on entry for the
// record to match the trap. The order of the points is the order of the trap's own list, and
// ImportPoints adds them back in that order.
template <typename Point>
void FillPointRecords(const V_PointerList<Point>& points, const V_StringTable& table, V_CopyList<TrapPointData>& stored)
{
    V_String name;
    for (auto* node = points.GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_TrapEntity& point = *node->element;
        TrapPointData record;
        record.m_GUID = point.GetGUID();
        record.m_Position = point.GetPosition();
        record.m_TerrainLayer = point.GetTerrainLayer();
        record.m_FunctionMode = static_cast<uint32_t>(point.GetFunctionMode());
        record.m_EditorObjectGUID = point.GetEditorObjectGUID();
        record.m_Radius = point.GetRadius();
        point.GetRotationAngles(record.m_RotationAngles[0], record.m_RotationAngles[1], record.m_RotationAngles[2]);
        record.m_Length = point.GetLength();
        record.m_Width = point.GetWidth();
        point.GetName(name);
        // The record holds a table ID instead of text, so the point's name should already have
        // gone through CollectPointNames when the table was made.
        record.m_NameID = CMedDoc::FindNameID(table, name);
        stored.AddTail(record);
    }
}

// Whether every stored point of a kind can become a point of the manager as stored: a known mode and layer, and a
// GUID neither the manager nor an earlier point of the record holds.
template <typename Point>
bool CanPlacePoints(const V_CopyList<TrapPointData>& stored, const V_PointerList<Point>& placed,
                    std::unordered_set<uint32_t>& guids)
{
    for (auto* node = stored.GetHeadNode(); node != nullptr; node = node->next)
    {
        const TrapPointData& record = node->element;
        // The mode is unsigned here, so one upper bound also refuses a negative mode: -1 reads as
        // 4294967295. The insert stands last because it changes the set, and its second result is
        // false when an earlier point of the record already took the GUID.
        if (record.m_FunctionMode > V_TRAP_ENTITY_FUNCTION_MODE_POINT_ORIENTATION ||
            record.m_TerrainLayer >= V_TERRAIN_LAYER_TOTAL || !guids.insert(record.m_GUID).second)
            return false;
        for (auto* pPlaced = placed.GetHeadNode(); pPlaced != nullptr; pPlaced = pPlaced->next)
            if (pPlaced->element->GetGUID() == record.m_GUID)
                return false;
    }
    // A trap without points of this kind gets here at once and passes.
    return true;
}

// Builds one point per record, adds it to the manager first and to the trap second, so the trap
// never lists a point the manager refused. The member pointers must belong to the same kind as
// Point, since they decide which lists of the trap and the manager receive it.
template <typename Point>
void ImportPoints(CMedDoc& doc, const V_CopyList<TrapPointData>& stored, uint32_t placeableType,
                  const char16_t* unresolvedBase, Editor_Trap& trap, void (Editor_Trap::*addToTrap)(Point*),
                  bool (Editor_TrapManager::*addToManager)(Point*))
{
    for (auto* node = stored.GetHeadNode(); node != nullptr; node = node->next)
    {
        const TrapPointData& record = node->element;
        Point* pPoint = V_NewObject<Point>(V_THIS_FILE, __LINE__);
        pPoint->SetGUID(record.m_GUID);
        pPoint->SetFunctionMode(static_cast<int32_t>(record.m_FunctionMode));
        pPoint->SetRadius(record.m_Radius);
        pPoint->SetEditorObjectGUID(record.m_EditorObjectGUID);
        pPoint->SetWidth(record.m_Width);
        pPoint->SetLength(record.m_Length);
        // The qualified name picks the version of Editor_Placeable even if the point's class has
        // one of its own.
        pPoint->Editor_Placeable::SetRotationAngles(record.m_RotationAngles[0], record.m_RotationAngles[1],
                                                    record.m_RotationAngles[2]);
        // The tied object was read with its own place: the point takes its stored place without moving it.
        pPoint->SetPositionFromObject(record.m_Position);
        // Size, angles and position already hold the stored values here, so the box and its
        // handles are not worked out from those of a new point.
        if (pPoint->GetFunctionMode() == V_TRAP_ENTITY_FUNCTION_MODE_BOUNDING_BOX)
        {
            pPoint->UpdateBoundingBox();
            pPoint->UpdateHandles();
        }
        pPoint->SetTerrainLayer(record.m_TerrainLayer);
        pPoint->SetPlaceableType(placeableType);
        pPoint->SetName(doc.RestoreImportedName(record.m_NameID, nullptr, unresolvedBase));
        // Until the manager accepts the point, this function owns it. A refused point is deleted,
        // and the loop goes on with the next one.
        if (!(doc.m_TrapManager.*addToManager)(pPoint))
        {
            V_DeleteObject(pPoint);
            continue;
        }
        (trap.*addToTrap)(pPoint);
    }
}
} // namespace

// Must visit the same names FillTrapData looks up: the trap's own and those of its three point
// lists. A further named part of a trap has to be added in both places. Traps held in
// m_KeptRecords are not visited here, as the walk covers the manager's list.
void CMedDoc::CollectTrapNames(V_Pool<V_String>& pool)
{
    V_String name;
    for (auto* node = m_TrapManager.GetTraps().GetHeadNode(); node != nullptr; node = node->next)
    {
        const Editor_Trap& trap = *node->element;
        trap.GetName(name);
        pool.Add(name, false);
        CollectPointNames(trap.GetDisarmPoints(), pool);
        CollectPointNames(trap.GetTriggerPoints(), pool);
        CollectPointNames(trap.GetEffectPoints(), pool);
    }
}

void CMedDoc::FillTrapData(const V_StringTable& table)
{
    m_LevelSystem.FreeTrapData();
    const uint32_t placed = m_TrapManager.GetTraps().GetSize();
    uint32_t count = 0;
    // Two sizes are in play: placed is the number of traps in the manager, while count is set by
    // NewLevelArray and becomes the level's total. Should placed be 3 and count 5, the loop below
    // fills entries 0 to 2 and leaves 3 and 4 as NewLevelArray returned them.
    TrapData* pRecords = m_KeptRecords.NewLevelArray<TrapData>(placed, table, count);
    if (pRecords == nullptr)
        return;
    uint32_t i = 0;
    V_String name;
    for (auto* node = m_TrapManager.GetTraps().GetHeadNode(); node != nullptr && i < placed; node = node->next, ++i)
    {
        const Editor_Trap& trap = *node->element;
        TrapData& record = pRecords[i];
        record.m_GUID = trap.GetGUID();
        record.m_TypeIndex = trap.GetTypeIndex();
        trap.GetName(name);
        record.m_NameID = FindNameID(table, name);
        FillPointRecords(trap.GetDisarmPoints(), table, record.m_DisarmPoints);
        FillPointRecords(trap.GetTriggerPoints(), table, record.m_TriggerPoints);
        FillPointRecords(trap.GetEffectPoints(), table, record.m_EffectPoints);
        // The signed values are stored as unsigned and ImportTrapData casts them back, so a
        // negative one survives the round trip: -1 is stored as 4294967295 and read as -1 again.
        record.m_Skill = static_cast<uint32_t>(trap.GetSkill());
        record.m_Intricacy = static_cast<uint32_t>(trap.GetIntricacy());
        record.m_Charges = static_cast<uint32_t>(trap.GetCharges());
        record.m_AttackDelay = static_cast<uint32_t>(trap.GetAttackDelay());
        record.m_PhysicalDamage = trap.GetPhysicalDamage();
        record.m_FireDamage = trap.GetFireDamage();
        record.m_MagicDamage = trap.GetMagicDamage();
        record.m_PoisonDamage = trap.GetPoisonDamage();
        record.m_FreezeUnitsDuration = trap.GetFreezeUnitsDuration();
        record.m_Player = static_cast<uint32_t>(trap.m_PlayerID);
    }
    // The level gets the array once its placed entries are filled, and FreeTrapData is what
    // releases it later.
    m_LevelSystem.m_pTrapData = pRecords;
    m_LevelSystem.m_NumTraps = count;
}

// Decides for the trap as a whole: a single point that cannot be placed refuses the record, so no
// trap is opened with part of its points and nothing has to be undone. The answer depends on what
// the manager holds at that moment, so of two records with the same GUID the first can be placed
// and the second is then refused.
bool CMedDoc::CanPlaceTrap(const TrapData& record) const
{
    const EditorTrapData* pType = m_TrapManager.GetTrapData(record.m_TypeIndex);
    if (pType == nullptr || !pType->m_IsFilled || m_TrapManager.FindTrap(record.m_GUID) != nullptr)
        return false;
    // A GUID names one point of any kind.
    std::unordered_set<uint32_t> guids;
    // The one set runs through the three calls, which is how a clash between kinds is found: if a
    // disarm point and a trigger point both have GUID 7, the second call fails on its insert.
    return CanPlacePoints(record.m_DisarmPoints, m_TrapManager.GetDisarmPoints(), guids) &&
           CanPlacePoints(record.m_TriggerPoints, m_TrapManager.GetTriggerPoints(), guids) &&
           CanPlacePoints(record.m_EffectPoints, m_TrapManager.GetEffectPoints(), guids) &&
           m_TrapManager.FindEntityForObject(record.m_GUID) == nullptr;
}

void CMedDoc::ImportTrapData()
{
    const TrapData* pRecords = m_LevelSystem.m_pTrapData;
    for (uint32_t i = 0; pRecords != nullptr && i < m_LevelSystem.m_NumTraps; ++i)
    {
        const TrapData& record = pRecords[i];
        if (!CanPlaceTrap(record))
        {
            // The name IDs in the record mean something only against the table they were read
            // with, so that table goes along. This has to happen before FreeTrapData below
            // releases the records.
            m_KeptRecords.Keep(record, m_LevelSystem.m_StringTable);
            continue;
        }
        Editor_Trap* pTrap = V_NewObject<Editor_Trap>(V_THIS_FILE, __LINE__);
        pTrap->SetGUID(record.m_GUID);
        pTrap->SetPlaceableType(PLACEABLE_OBJECT_TYPE_TRAP);
        pTrap->SetTypeIndex(record.m_TypeIndex);
        pTrap->SetName(RestoreImportedName(record.m_NameID, nullptr, u"Trap"));
        ImportPoints(*this, record.m_DisarmPoints, PLACEABLE_OBJECT_TYPE_TRAP_DISARM_POINT, u"Disarm Point", *pTrap,
                     &Editor_Trap::AddDisarmPoint, &Editor_TrapManager::AddDisarmPoint);
        ImportPoints(*this, record.m_TriggerPoints, PLACEABLE_OBJECT_TYPE_TRAP_TRIGGER_POINT, u"Trigger Point",
                     *pTrap, &Editor_Trap::AddTriggerPoint, &Editor_TrapManager::AddTriggerPoint);
        ImportPoints(*this, record.m_EffectPoints, PLACEABLE_OBJECT_TYPE_TRAP_EFFECT_POINT, u"Effect Point", *pTrap,
                     &Editor_Trap::AddEffectPoint, &Editor_TrapManager::AddEffectPoint);
        pTrap->SetSkill(static_cast<int32_t>(record.m_Skill), m_TrapManager);
        pTrap->SetIntricacy(static_cast<int32_t>(record.m_Intricacy), m_TrapManager);
        pTrap->SetCharges(static_cast<int32_t>(record.m_Charges), m_TrapManager);
        pTrap->SetAttackDelay(static_cast<int32_t>(record.m_AttackDelay), m_TrapManager);
        pTrap->SetPhysicalDamage(record.m_PhysicalDamage, m_TrapManager);
        pTrap->SetFireDamage(record.m_FireDamage, m_TrapManager);
        pTrap->SetMagicDamage(record.m_MagicDamage, m_TrapManager);
        pTrap->SetPoisonDamage(record.m_PoisonDamage, m_TrapManager);
        pTrap->SetFreezeUnitsDuration(record.m_FreezeUnitsDuration, m_TrapManager);
        pTrap->m_PlayerID = static_cast<int32_t>(record.m_Player);
        // The trap joins the manager last, with its values set; its points joined one by one in
        // ImportPoints.
        m_TrapManager.AddTrap(pTrap);
    }
    m_LevelSystem.FreeTrapData();
}
