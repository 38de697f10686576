#pragma once
// Level records the document holds as read instead of as editor items: every record of a kind whose edit mode does
// not exist yet, and every record of the other kinds that the import cannot place (a type the tables lack, a layer
// without ground, a model that does not load). A kept record remembers the texts of the names it refers to; a save
// writes it back unchanged with those names indexed in the new string table, so opening and saving a level never
// loses what it holds.

#include "game/Level.h"

#include "V_Standard/containers/V_Pool.h"
#include "V_Standard/files/V_StringTable.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstdint>
#include <functional>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <vector>

// A name a kept record refers to: its text, or none when the stored index named nothing.
struct MedKeptName
{
    bool m_IsResolved = false;
    V_String m_Text;
};

template <typename Record> struct MedKeptRecord
{
    Record m_Record;
    // One per name index of the record, in the order MedKeptRecords::VisitNameIDs gives them.
    std::vector<MedKeptName> m_Names;
};

class MedKeptRecords
{
public:
    using NameIDVisitor = std::function<void(uint32_t& nameID)>;

    MedKeptRecords() = default;
    ~MedKeptRecords() { Clear(); }
    MedKeptRecords(const MedKeptRecords&) = delete;
    MedKeptRecords& operator=(const MedKeptRecords&) = delete;

    // Forgets every kept record; kept lakes give their water surfaces back to the water manager.
    void Clear();

    // A copy of the record, its names looked up in the table they index.
    template <typename Record> void Keep(const Record& record, const V_StringTable& names);
    template <typename Record> void KeepAll(const Record* pRecords, uint32_t count, const V_StringTable& names);
    // A lake carries no name index but its water surface, which moves from the record into the store (hidden: no
    // editor lake shows it) and is lent to the level's record again while a save writes it.
    void KeepLake(LakeData& record);

    template <typename Record> const std::vector<MedKeptRecord<Record>>& Get() const
    {
        return std::get<std::vector<MedKeptRecord<Record>>>(m_Kinds);
    }
    template <typename Record> uint32_t GetCount() const { return static_cast<uint32_t>(Get<Record>().size()); }
    bool IsEmpty() const;
    // The kept lake of the ID, or null: its terrain vertices are its own, not an editor lake's, and its water
    // stands at its stored level.
    const LakeData* FindLake(uint32_t lakeID) const;

    // The dungeon room an item of the level lay in, by the item's GUID, until the dungeon mode finds the room of an
    // item itself: the save stores it again. -1 for an item the level put in no room.
    void KeepRoom(uint32_t itemGUID, uint32_t roomGUID);
    uint32_t GetRoom(uint32_t itemGUID) const;

    // The text of every resolved name of every kept record, for the save's string table.
    void CollectNames(V_Pool<V_String>& pool) const;
    // Copies of the kept records into pRecords[0 .. count), their name indices those of the table (-1 for a name
    // the table lacks or that was never resolved).
    template <typename Record> void CopyInto(Record* pRecords, const V_StringTable& table) const;
    // A level array of `placed` records for the caller to fill followed by copies of the kept ones; count is their
    // sum, and the array is null when that is 0.
    template <typename Record> Record* NewLevelArray(uint32_t placed, const V_StringTable& table, uint32_t& count) const
    {
        count = placed + GetCount<Record>();
        if (count == 0)
            return nullptr;
        Record* pRecords = V_NewArray<Record>(count, V_THIS_FILE, __LINE__);
        CopyInto(pRecords + placed, table);
        return pRecords;
    }

    // Every name index inside a record, nested ones (joins, rooms, caps, points, nodes) included.
    static void VisitNameIDs(ObjectData& record, const NameIDVisitor& visit);
    static void VisitNameIDs(DecalData& record, const NameIDVisitor& visit);
    static void VisitNameIDs(MarkerData& record, const NameIDVisitor& visit);
    static void VisitNameIDs(SoundData& record, const NameIDVisitor& visit);
    static void VisitNameIDs(LightData& record, const NameIDVisitor& visit);
    static void VisitNameIDs(LakeData& record, const NameIDVisitor& visit);
    static void VisitNameIDs(CameraBoundaryData& record, const NameIDVisitor& visit);
    static void VisitNameIDs(TransLevelCylinderData& record, const NameIDVisitor& visit);
    static void VisitNameIDs(DungeonData& record, const NameIDVisitor& visit);
    static void VisitNameIDs(NexusGridData& record, const NameIDVisitor& visit);
    static void VisitNameIDs(TrapData& record, const NameIDVisitor& visit);
    static void VisitNameIDs(MonsterSpawnData& record, const NameIDVisitor& visit);

private:
    // The level's reader lists a light's key frames in the reverse of the file's order and its writer writes the
    // list as it stands: a light kept as read is turned round once, so that it is written as it was read.
    static void TurnKeyFramesAsWritten(LightData& record);

    template <typename Record> std::vector<MedKeptRecord<Record>>& Of()
    {
        return std::get<std::vector<MedKeptRecord<Record>>>(m_Kinds);
    }

    std::tuple<std::vector<MedKeptRecord<ObjectData>>, std::vector<MedKeptRecord<DecalData>>,
               std::vector<MedKeptRecord<MarkerData>>, std::vector<MedKeptRecord<SoundData>>,
               std::vector<MedKeptRecord<LightData>>, std::vector<MedKeptRecord<LakeData>>,
               std::vector<MedKeptRecord<CameraBoundaryData>>, std::vector<MedKeptRecord<TransLevelCylinderData>>,
               std::vector<MedKeptRecord<DungeonData>>, std::vector<MedKeptRecord<NexusGridData>>,
               std::vector<MedKeptRecord<TrapData>>, std::vector<MedKeptRecord<MonsterSpawnData>>>
        m_Kinds;
    std::unordered_map<uint32_t, uint32_t> m_Rooms;
};

template <typename Record> void MedKeptRecords::Keep(const Record& record, const V_StringTable& names)
{
    static_assert(!std::is_same_v<Record, LakeData>, "a lake is kept with KeepLake");
    MedKeptRecord<Record> kept{record, {}};
    if constexpr (std::is_same_v<Record, LightData>)
        TurnKeyFramesAsWritten(kept.m_Record);
    VisitNameIDs(kept.m_Record,
                 [&](uint32_t& nameID)
                 {
                     MedKeptName name;
                     if (const V_String* pText = names.GetString(nameID))
                     {
                         name.m_IsResolved = true;
                         name.m_Text = *pText;
                     }
                     kept.m_Names.push_back(name);
                 });
    Of<Record>().push_back(std::move(kept));
}

template <typename Record>
void MedKeptRecords::KeepAll(const Record* pRecords, uint32_t count, const V_StringTable& names)
{
    for (uint32_t i = 0; pRecords && i < count; ++i)
        Keep(pRecords[i], names);
}

template <typename Record> void MedKeptRecords::CopyInto(Record* pRecords, const V_StringTable& table) const
{
    uint32_t i = 0;
    for (const MedKeptRecord<Record>& kept : Get<Record>())
    {
        Record& record = pRecords[i++];
        record = kept.m_Record;
        size_t name = 0;
        VisitNameIDs(record,
                     [&](uint32_t& nameID)
                     {
                         const MedKeptName* pName = name < kept.m_Names.size() ? &kept.m_Names[name] : nullptr;
                         ++name;
                         uint32_t index = V_MAX_ULONG;
                         nameID =
                             pName && pName->m_IsResolved && table.Find(pName->m_Text, index) ? index : V_MAX_ULONG;
                     });
    }
}
