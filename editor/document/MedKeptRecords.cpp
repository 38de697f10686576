#include "editor/document/MedKeptRecords.h"

#include "V_Terrain/water/V_Water.h"
#include "V_Terrain/water/V_WaterManager.h"

namespace
{
template <typename Element, typename Visit> void VisitListNameIDs(V_CopyList<Element>& list, Visit&& visit)
{
    for (auto* pNode = list.GetHeadNode(); pNode; pNode = pNode->next)
        visit(pNode->element);
}
} // namespace

void MedKeptRecords::Clear()
{
    for (MedKeptRecord<LakeData>& kept : Of<LakeData>())
        V_WaterManager::DestroyWater(kept.m_Record.m_hWaterObject);
    std::apply([](auto&... kinds) { (kinds.clear(), ...); }, m_Kinds);
    m_Rooms.clear();
}

void MedKeptRecords::KeepRoom(uint32_t itemGUID, uint32_t roomGUID)
{
    if (roomGUID != V_MAX_ULONG)
        m_Rooms[itemGUID] = roomGUID;
}

uint32_t MedKeptRecords::GetRoom(uint32_t itemGUID) const
{
    const auto room = m_Rooms.find(itemGUID);
    return room != m_Rooms.end() ? room->second : V_MAX_ULONG;
}

void MedKeptRecords::KeepLake(LakeData& record)
{
    MedKeptRecord<LakeData> kept{record, {}};
    record.m_hWaterObject = nullptr;
    if (V_Water* pWater = kept.m_Record.m_hWaterObject)
        pWater->m_IsVisible = 0;
    Of<LakeData>().push_back(std::move(kept));
}

void MedKeptRecords::TurnKeyFramesAsWritten(LightData& record)
{
    V_CopyList<LightKeyFrameData> turned;
    for (auto* pNode = record.m_KeyFrameList.GetHeadNode(); pNode; pNode = pNode->next)
        turned.AddHead(pNode->element);
    record.m_KeyFrameList = turned;
}

const LakeData* MedKeptRecords::FindLake(uint32_t lakeID) const
{
    for (const MedKeptRecord<LakeData>& kept : Get<LakeData>())
        if (kept.m_Record.m_LakeID == lakeID)
            return &kept.m_Record;
    return nullptr;
}

bool MedKeptRecords::IsEmpty() const
{
    return m_Rooms.empty() && std::apply([](const auto&... kinds) { return (kinds.empty() && ...); }, m_Kinds);
}

void MedKeptRecords::CollectNames(V_Pool<V_String>& pool) const
{
    std::apply(
        [&pool](const auto&... kinds)
        {
            const auto collect = [&pool](const auto& kind)
            {
                for (const auto& kept : kind)
                    for (const MedKeptName& name : kept.m_Names)
                        if (name.m_IsResolved)
                            pool.Add(name.m_Text, false);
            };
            (collect(kinds), ...);
        },
        m_Kinds);
}

void MedKeptRecords::VisitNameIDs(ObjectData& record, const NameIDVisitor& visit)
{
    visit(record.m_NameID);
    // A join names the joined object.
    for (uint32_t i = 0; record.m_ScriptNameIDs && i < record.m_NumJoints; ++i)
        visit(record.m_ScriptNameIDs[i]);
}

void MedKeptRecords::VisitNameIDs(DecalData& record, const NameIDVisitor& visit)
{
    visit(record.m_NameID);
}

void MedKeptRecords::VisitNameIDs(MarkerData& record, const NameIDVisitor& visit)
{
    visit(record.m_NameID);
}

void MedKeptRecords::VisitNameIDs(SoundData& record, const NameIDVisitor& visit)
{
    visit(record.m_NameID);
}

void MedKeptRecords::VisitNameIDs(LightData& record, const NameIDVisitor& visit)
{
    visit(record.m_NameID);
}

void MedKeptRecords::VisitNameIDs(LakeData&, const NameIDVisitor&)
{
    // A lake keeps its name as text.
}

void MedKeptRecords::VisitNameIDs(CameraBoundaryData& record, const NameIDVisitor& visit)
{
    visit(record.m_NameID);
}

void MedKeptRecords::VisitNameIDs(TransLevelCylinderData&, const NameIDVisitor&)
{
    // Cylinders are known by their identifier alone.
}

void MedKeptRecords::VisitNameIDs(DungeonData& record, const NameIDVisitor& visit)
{
    visit(record.m_NameID);
    for (uint32_t r = 0; record.m_pRooms && r < record.m_NumRooms; ++r)
    {
        DungeonRoomData& room = record.m_pRooms[r];
        visit(room.m_NameID);
        VisitNameIDs(room.m_Object, visit);
        for (uint32_t c = 0; room.m_pCaps && c < room.m_NumCaps; ++c)
        {
            DungeonCapData& cap = room.m_pCaps[c];
            visit(cap.m_NameID);
            VisitNameIDs(cap.m_Object, visit);
        }
    }
}

void MedKeptRecords::VisitNameIDs(NexusGridData& record, const NameIDVisitor& visit)
{
    visit(record.m_NameID);
    VisitNameIDs(record.m_Object, visit);
}

void MedKeptRecords::VisitNameIDs(TrapData& record, const NameIDVisitor& visit)
{
    visit(record.m_NameID);
    for (V_CopyList<TrapPointData>* pPoints : {&record.m_DisarmPoints, &record.m_TriggerPoints, &record.m_EffectPoints})
        VisitListNameIDs(*pPoints, [&](TrapPointData& point) { visit(point.m_NameID); });
}

void MedKeptRecords::VisitNameIDs(MonsterSpawnData& record, const NameIDVisitor& visit)
{
    visit(record.m_NameID);
    VisitListNameIDs(record.m_Triggers, [&](SpawnPointData& trigger) { visit(trigger.m_NameID); });
    VisitListNameIDs(record.m_Groups,
                     [&](MonsterSpawnSubData& group)
                     {
                         visit(group.m_NameID);
                         VisitListNameIDs(group.m_SpawnPoints, [&](SpawnEntryData& entry) { visit(entry.m_NameID); });
                         VisitListNameIDs(group.m_GuardPoints, [&](SpawnPointData& guard) { visit(guard.m_NameID); });
                     });
}
