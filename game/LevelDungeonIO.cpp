// The dungeon (21), trap (24) and monster spawn (27) sections of the level file. Their inner lists are a count and
// the elements; every short read or write fails the section.

#include "game/Level.h"
#include "game/LevelFileFields.h"

#include <cfloat>

namespace
{
// The dungeon, trap and spawn numbers stand once at the head of their section, and the trap and
// spawn ones are handed down to the readers of the inner records. A room, a cap and an object each
// carry their own number in front of the record instead. A field added to a trap or spawn record
// needs a higher number here and a matching test in its reader, or files already saved would be
// read out of step.
constexpr uint32_t kDungeonSubVersion = 1;
constexpr uint32_t kRoomSubVersion = 1;
constexpr uint32_t kCapSubVersion = 1;
constexpr uint32_t kTrapSubVersion = 6;
constexpr uint32_t kSpawnSubVersion = 3;
// Level::WriteObjectRecord takes no version, so this number has to name the layout it writes;
// ReadObject passes the stored number on to Level::ReadObjectRecord.
constexpr uint32_t kDungeonObjectSubVersion = 10;
// Player 8 owns the traps of files older than the owner field.
constexpr uint32_t kDefaultTrapPlayer = 8;

// The least bytes one record can take, with its inner lists empty and its layout the oldest. These
// must stay lower bounds: LoadDungeons refuses a count whose records could not fit in the rest of
// the file, so too large a value would turn good files away. A dungeon is its GUID, name and room
// count, 3 * 4 = 12.
constexpr uint32_t kMinDungeonBytes = 12;
// 191 bytes: the subversion, three ids, position, scale, angles and quaternion make 76, then come
// 12 for the room values, 4 for the object's subversion, 95 for the object and 4 for the cap
// count.
constexpr uint32_t kMinRoomBytes = 4 + 12 + 16 + 16 + 12 + 16 + 12 + 4 + 95 + 4;
// 97 bytes: the same 76 up to the quaternion, 20 for the cap values and 1 for the object flag. The
// object is not counted, because a cap may have none.
constexpr uint32_t kMinCapBytes = 4 + 12 + 16 + 16 + 12 + 16 + 20 + 1;
// Three words and three list counts, 6 * 4 = 24, which is a whole trap of subversion 1 without
// points.
constexpr uint32_t kMinTrapBytes = 24;
constexpr uint32_t kMinTrapPointBytes = 40;
// Two words, the flag byte and two list counts, 8 + 1 + 8 = 17; the charges are left out because
// subversion 1 has none.
constexpr uint32_t kMinSpawnBytes = 17;
constexpr uint32_t kSpawnPointBytes = 36;
// Five words, the flag byte and two list counts, 20 + 1 + 8 = 29; the tether word exists only from
// subversion 3.
constexpr uint32_t kMinSpawnGroupBytes = 29;
// The size before subversion 2; the override parameters make it 92.
constexpr uint32_t kMinSpawnEntryBytes = 88;

// A counted inner list: the count, then each element read into a work record and appended at the tail.
template <typename T, typename Read> bool ReadList(V_File& file, uint32_t minBytes, V_CopyList<T>& list, Read read)
{
    uint32_t count = 0;
    if (!V_ReadCount(file, minBytes, count))
        return false;
    // Emptied only once the count has been read, so a bad count leaves the old list alone. A
    // failure further on leaves the elements read up to that point.
    list.FreeAll();
    for (uint32_t i = 0; i < count; ++i)
    {
        // Constructed anew on each pass, so a field that an older layout skips cannot carry over
        // from the element before.
        T element;
        if (!read(element))
            return false;
        list.AddTail(element);
    }
    return true;
}

template <typename T, typename Write> bool WriteList(V_File& file, const V_CopyList<T>& list, Write write)
{
    return V_WriteU32(file, list.GetSize()) && LevelFile::ForEach(list, write);
}

// Shared by rooms and caps, so a change of order or width here changes both layouts and has to be
// repeated in ReadPlacement and in both minimum sizes.
bool WritePlacement(V_File& file, uint32_t guid, uint32_t nameID, uint32_t terrainLayer, const V_Vector& position,
                    const V_Vector& scale, const float angles[3], const V_Quat& rotation)
{
    return V_WriteU32(file, guid) && V_WriteU32(file, nameID) && V_WriteU32(file, terrainLayer) &&
           V_WriteVector(file, position) && V_WriteVector(file, scale) && V_WriteF32s(file, angles, 3) &&
           V_WriteQuat(file, rotation);
}

bool ReadPlacement(V_File& file, uint32_t& guid, uint32_t& nameID, uint32_t& terrainLayer, V_Vector& position,
                   V_Vector& scale, float angles[3], V_Quat& rotation)
{
    return V_ReadU32(file, guid) && V_ReadU32(file, nameID) && V_ReadU32(file, terrainLayer) &&
           V_ReadVector(file, position) && V_ReadVector(file, scale) && V_ReadF32s(file, angles, 3) &&
           V_ReadQuat(file, rotation);
}

bool WriteObject(V_File& file, const ObjectData& object)
{
    return V_WriteU32(file, kDungeonObjectSubVersion) && Level::WriteObjectRecord(file, object);
}

bool ReadObject(V_File& file, ObjectData& object)
{
    uint32_t objectSubVersion = 0;
    return V_ReadU32(file, objectSubVersion) && Level::ReadObjectRecord(file, objectSubVersion, object);
}

bool WriteCap(V_File& file, const DungeonCapData& c)
{
    // The flag goes out before the object, since ReadCap decides by it whether an object follows.
    return V_WriteU32(file, kCapSubVersion) &&
           WritePlacement(file, c.m_GUID, c.m_NameID, c.m_TerrainLayer, c.m_Position, c.m_Scale, c.m_RotationAngles,
                          c.m_Rotation) &&
           LevelFile::WriteU32s(file, c.m_CapValues, NUM_DUNGEON_CAP_VALUES) && V_WriteU8(file, c.m_HasObject) &&
           (!c.m_HasObject || WriteObject(file, c.m_Object));
}

// Rooms and caps start cleared, so their objects keep zeros where an older object layout has nothing.
bool ReadCap(V_File& file, DungeonCapData& c)
{
    // A constructed ObjectData is not all zero: m_IsGroupMaster starts at 1 and m_ExtraID at
    // V_MAX_ULONG. A cap without an object also keeps this cleared record.
    c.m_Object.ClearToZero();
    uint32_t capSubVersion = 0;
    return V_ReadU32(file, capSubVersion) &&
           ReadPlacement(file, c.m_GUID, c.m_NameID, c.m_TerrainLayer, c.m_Position, c.m_Scale, c.m_RotationAngles,
                         c.m_Rotation) &&
           LevelFile::ReadU32s(file, c.m_CapValues, NUM_DUNGEON_CAP_VALUES) && V_ReadU8(file, c.m_HasObject) &&
           (!c.m_HasObject || ReadObject(file, c.m_Object));
}

bool WriteRoom(V_File& file, const DungeonRoomData& r)
{
    // A missing array counts as no caps, so the count written and the loop below agree whatever
    // m_NumCaps holds.
    const uint32_t numCaps = r.m_pCaps ? r.m_NumCaps : 0;
    if (!V_WriteU32(file, kRoomSubVersion) ||
        !WritePlacement(file, r.m_GUID, r.m_NameID, r.m_TerrainLayer, r.m_Position, r.m_Scale, r.m_RotationAngles,
                        r.m_Rotation) ||
        !LevelFile::WriteU32s(file, r.m_RoomValues, NUM_DUNGEON_ROOM_VALUES) || !WriteObject(file, r.m_Object) ||
        !V_WriteU32(file, numCaps))
        return false;
    for (uint32_t i = 0; i < numCaps; ++i)
        if (!WriteCap(file, r.m_pCaps[i]))
            return false;
    return true;
}

bool ReadRoom(V_File& file, DungeonRoomData& r)
{
    r.m_Object.ClearToZero();
    uint32_t roomSubVersion = 0;
    // Unlike a cap's, the room's object has no flag and is read every time. AllocateRecords comes
    // last because the cap count follows the object in the file; it sets up the array and the
    // count that the loop below relies on.
    if (!V_ReadU32(file, roomSubVersion) ||
        !ReadPlacement(file, r.m_GUID, r.m_NameID, r.m_TerrainLayer, r.m_Position, r.m_Scale, r.m_RotationAngles,
                       r.m_Rotation) ||
        !LevelFile::ReadU32s(file, r.m_RoomValues, NUM_DUNGEON_ROOM_VALUES) || !ReadObject(file, r.m_Object) ||
        !LevelFile::AllocateRecords(file, kMinCapBytes, r.m_pCaps, r.m_NumCaps, V_THIS_FILE, __LINE__))
        return false;
    for (uint32_t i = 0; i < r.m_NumCaps; ++i)
        if (!ReadCap(file, r.m_pCaps[i]))
            return false;
    return true;
}

bool WriteDungeon(V_File& file, const DungeonData& d)
{
    const uint32_t numRooms = d.m_pRooms ? d.m_NumRooms : 0;
    if (!V_WriteU32(file, d.m_GUID) || !V_WriteU32(file, d.m_NameID) || !V_WriteU32(file, numRooms))
        return false;
    for (uint32_t i = 0; i < numRooms; ++i)
        if (!WriteRoom(file, d.m_pRooms[i]))
            return false;
    return true;
}

bool ReadDungeon(V_File& file, DungeonData& d)
{
    // Each room brings its own subversion, so nothing about versions is passed down from the
    // section.
    if (!V_ReadU32(file, d.m_GUID) || !V_ReadU32(file, d.m_NameID) ||
        !LevelFile::AllocateRecords(file, kMinRoomBytes, d.m_pRooms, d.m_NumRooms, V_THIS_FILE, __LINE__))
        return false;
    for (uint32_t i = 0; i < d.m_NumRooms; ++i)
        if (!ReadRoom(file, d.m_pRooms[i]))
            return false;
    return true;
}

bool WriteTrapPoint(V_File& file, const TrapPointData& p)
{
    return V_WriteU32(file, p.m_GUID) && V_WriteU32(file, p.m_NameID) && V_WriteVector(file, p.m_Position) &&
           V_WriteU32(file, p.m_TerrainLayer) && V_WriteU32(file, p.m_FunctionMode) && V_WriteF32(file, p.m_Radius) &&
           V_WriteU32(file, p.m_EditorObjectGUID) && V_WriteF32s(file, p.m_RotationAngles, 3) &&
           V_WriteF32(file, p.m_Width) && V_WriteF32(file, p.m_Length);
}

bool ReadTrapPoint(V_File& file, uint32_t subVersion, TrapPointData& p)
{
    // Before subversion 3 a point ends at the editor object GUID; its angles, width and length
    // then stay as the record was constructed.
    return V_ReadU32(file, p.m_GUID) && V_ReadU32(file, p.m_NameID) && V_ReadVector(file, p.m_Position) &&
           V_ReadU32(file, p.m_TerrainLayer) && V_ReadU32(file, p.m_FunctionMode) && V_ReadF32(file, p.m_Radius) &&
           V_ReadU32(file, p.m_EditorObjectGUID) &&
           (subVersion < 3 || (V_ReadF32s(file, p.m_RotationAngles, 3) && V_ReadF32(file, p.m_Width) &&
                               V_ReadF32(file, p.m_Length)));
}

bool WriteTrap(V_File& file, const TrapData& t)
{
    auto point = [&](const TrapPointData& p) { return WriteTrapPoint(file, p); };
    return V_WriteU32(file, t.m_GUID) && V_WriteU32(file, t.m_NameID) && V_WriteU32(file, t.m_TypeIndex) &&
           WriteList(file, t.m_DisarmPoints, point) && WriteList(file, t.m_TriggerPoints, point) &&
           WriteList(file, t.m_EffectPoints, point) && V_WriteU32(file, t.m_Skill) &&
           V_WriteU32(file, t.m_Intricacy) && V_WriteU32(file, t.m_Charges) && V_WriteU32(file, t.m_AttackDelay) &&
           V_WriteF32(file, t.m_PhysicalDamage) && V_WriteF32(file, t.m_FireDamage) &&
           V_WriteF32(file, t.m_MagicDamage) && V_WriteF32(file, t.m_PoisonDamage) && V_WriteU32(file, t.m_TrapValue) &&
           V_WriteF32(file, t.m_FreezeUnitsDuration) && V_WriteU32(file, t.m_Player);
}

bool ReadTrap(V_File& file, uint32_t subVersion, TrapData& t)
{
    // Subversion 3 added three angles, a width and a length: 40 + 12 + 4 + 4 = 60.
    const uint32_t pointBytes = subVersion >= 3 ? 60 : kMinTrapPointBytes;
    auto point = [&](TrapPointData& p) { return ReadTrapPoint(file, subVersion, p); };
    if (!V_ReadU32(file, t.m_GUID) || !V_ReadU32(file, t.m_NameID) || !V_ReadU32(file, t.m_TypeIndex) ||
        !ReadList(file, pointBytes, t.m_DisarmPoints, point) || !ReadList(file, pointBytes, t.m_TriggerPoints, point) ||
        !ReadList(file, pointBytes, t.m_EffectPoints, point))
        return false;
    // The first layout ends with the three point lists.
    if (subVersion == 1)
        return true;
    uint32_t ignored = 0;
    // Set before the reads, so that a skipped read keeps the default: subversions 2 to 4 keep
    // FLT_MAX, and 2 to 5 keep the default player.
    t.m_FreezeUnitsDuration = FLT_MAX;
    t.m_Player = kDefaultTrapPlayer;
    // Files before subversion 4 hold one more word between fire and magic damage, which must be
    // consumed to stay in step. The part from the skill on is therefore 40 bytes in subversions 2
    // and 3, 36 in 4, 40 in 5 and 44 in 6, so equal length does not mean equal layout.
    return V_ReadU32(file, t.m_Skill) && V_ReadU32(file, t.m_Intricacy) && V_ReadU32(file, t.m_Charges) &&
           V_ReadU32(file, t.m_AttackDelay) && V_ReadF32(file, t.m_PhysicalDamage) && V_ReadF32(file, t.m_FireDamage) &&
           (subVersion >= 4 || V_ReadU32(file, ignored)) && V_ReadF32(file, t.m_MagicDamage) &&
           V_ReadF32(file, t.m_PoisonDamage) && V_ReadU32(file, t.m_TrapValue) &&
           (subVersion < 5 || V_ReadF32(file, t.m_FreezeUnitsDuration)) &&
           (subVersion < 6 || V_ReadU32(file, t.m_Player));
}

bool WriteSpawnPoint(V_File& file, const SpawnPointData& p)
{
    return V_WriteU32(file, p.m_GUID) && V_WriteU32(file, p.m_ParentGUID) && V_WriteU32(file, p.m_NameID) &&
           V_WriteU32(file, p.m_TerrainLayer) && V_WriteVector(file, p.m_Position) && V_WriteF32(file, p.m_Radius);
}

bool ReadSpawnPoint(V_File& file, SpawnPointData& p)
{
    return V_ReadU32(file, p.m_GUID) && V_ReadU32(file, p.m_ParentGUID) && V_ReadU32(file, p.m_NameID) &&
           V_ReadU32(file, p.m_TerrainLayer) && V_ReadVector(file, p.m_Position) && V_ReadF32(file, p.m_Radius);
}

bool WriteSpawnEntry(V_File& file, const SpawnEntryData& e)
{
    return V_WriteU32(file, e.m_GUID) && V_WriteU32(file, e.m_GroupGUID) && V_WriteU32(file, e.m_NameID) &&
           V_WriteU32(file, e.m_TerrainLayer) && V_WriteVector(file, e.m_Position) &&
           V_WriteF32s(file, e.m_RotationAngles, 3) && V_WriteVector(file, e.m_Scale) && V_WriteU32(file, e.m_Player) &&
           V_WriteU32(file, e.m_UnitType) && V_WriteU32(file, e.m_StaggerOffset) && V_WriteU32(file, e.m_ObjectDrop) &&
           V_WriteU32(file, e.m_ObjectType) && V_WriteF32(file, e.m_Experience) && V_WriteU32(file, e.m_EntryValue) &&
           V_WriteU32(file, e.m_OverrideParameters);
}

bool ReadSpawnEntry(V_File& file, uint32_t subVersion, SpawnEntryData& e)
{
    // Kept for files of subversion 1, whose entries end at m_EntryValue.
    e.m_OverrideParameters = V_MAX_ULONG;
    return V_ReadU32(file, e.m_GUID) && V_ReadU32(file, e.m_GroupGUID) && V_ReadU32(file, e.m_NameID) &&
           V_ReadU32(file, e.m_TerrainLayer) && V_ReadVector(file, e.m_Position) &&
           V_ReadF32s(file, e.m_RotationAngles, 3) && V_ReadVector(file, e.m_Scale) && V_ReadU32(file, e.m_Player) &&
           V_ReadU32(file, e.m_UnitType) && V_ReadU32(file, e.m_StaggerOffset) && V_ReadU32(file, e.m_ObjectDrop) &&
           V_ReadU32(file, e.m_ObjectType) && V_ReadF32(file, e.m_Experience) && V_ReadU32(file, e.m_EntryValue) &&
           (subVersion < 2 || V_ReadU32(file, e.m_OverrideParameters));
}

bool WriteSpawn(V_File& file, const MonsterSpawnData& s)
{
    auto point = [&](const SpawnPointData& p) { return WriteSpawnPoint(file, p); };
    // Triggers and guard points share one point layout, while a group's spawn points are the
    // larger entry records. The nesting order here is the one ReadSpawn follows.
    return V_WriteU32(file, s.m_GUID) && V_WriteU32(file, s.m_NameID) && V_WriteU8(file, s.m_SpawnFlag) &&
           V_WriteU32(file, s.m_Charges) && WriteList(file, s.m_Triggers, point) &&
           WriteList(file, s.m_Groups,
                     [&](const MonsterSpawnSubData& g)
                     {
                         return V_WriteU32(file, g.m_GUID) && V_WriteU32(file, g.m_SpawnGUID) &&
                                V_WriteU32(file, g.m_NameID) && V_WriteU8(file, g.m_GroupFlag) &&
                                V_WriteU32(file, g.m_IsTethered) && V_WriteU32(file, g.m_Priority) &&
                                V_WriteU32(file, g.m_SpawnDelay) &&
                                WriteList(file, g.m_SpawnPoints,
                                          [&](const SpawnEntryData& e) { return WriteSpawnEntry(file, e); }) &&
                                WriteList(file, g.m_GuardPoints, point);
                     });
}

bool ReadSpawn(V_File& file, uint32_t subVersion, MonsterSpawnData& s)
{
    auto point = [&](SpawnPointData& p) { return ReadSpawnPoint(file, p); };
    // Stands for spawns of subversion 1, which store no charges.
    s.m_Charges = V_MAX_ULONG;
    return V_ReadU32(file, s.m_GUID) && V_ReadU32(file, s.m_NameID) && V_ReadU8(file, s.m_SpawnFlag) &&
           (subVersion < 2 || V_ReadU32(file, s.m_Charges)) && ReadList(file, kSpawnPointBytes, s.m_Triggers, point) &&
           ReadList(file, kMinSpawnGroupBytes, s.m_Groups,
                    [&](MonsterSpawnSubData& g)
                    {
                        // Subversions 1 and 2 have no tether word, so their groups load as
                        // untethered.
                        g.m_IsTethered = 0;
                        return V_ReadU32(file, g.m_GUID) && V_ReadU32(file, g.m_SpawnGUID) &&
                               V_ReadU32(file, g.m_NameID) && V_ReadU8(file, g.m_GroupFlag) &&
                               (subVersion < 3 || V_ReadU32(file, g.m_IsTethered)) &&
                               V_ReadU32(file, g.m_Priority) && V_ReadU32(file, g.m_SpawnDelay) &&
                               ReadList(file, kMinSpawnEntryBytes, g.m_SpawnPoints,
                                        [&](SpawnEntryData& e) { return ReadSpawnEntry(file, subVersion, e); }) &&
                               ReadList(file, kSpawnPointBytes, g.m_GuardPoints, point);
                    });
}
} // namespace

bool Level::SaveDungeons(V_File& file) const
{
    // Without dungeons the section is just the subversion and a zero byte, 5 bytes in all.
    const bool present = m_pDungeonData && m_NumDungeons > 0;
    if (!V_WriteU32(file, kDungeonSubVersion) || !V_WriteU8(file, present ? 1 : 0))
        return false;
    if (!present)
        return true;
    // The two zero words keep the place of those LoadDungeons skips, so the first dungeon starts
    // 17 bytes into the section.
    if (!V_WriteU32(file, m_NumDungeons) || !V_WriteU32(file, 0) || !V_WriteU32(file, 0))
        return false;
    for (uint32_t i = 0; i < m_NumDungeons; ++i)
        if (!WriteDungeon(file, m_pDungeonData[i]))
            return false;
    return true;
}

bool Level::LoadDungeons(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, subVersion, present))
        return false;
    // An absent section counts as success and leaves the dungeons already held by the level
    // untouched.
    if (!present)
        return true;
    // Two words after the count that nothing reads.
    uint32_t count = 0;
    uint32_t ignored[2];
    if (!V_ReadU32(file, count) || !LevelFile::ReadU32s(file, ignored, 2))
        return false;
    uint64_t remaining = 0;
    // The product is taken in 64 bits: a count of 0x40000000 times 12 would wrap to 0 in 32 bits
    // and pass. The test stands before the delete, so a refused count keeps the old dungeons.
    if (!V_GetRemainingBytes(file, remaining) || static_cast<uint64_t>(count) * kMinDungeonBytes > remaining)
        return false;
    V_DeleteArray(m_pDungeonData);
    // A count of 0 gives a null array, which SaveDungeons later writes as an absent section.
    m_pDungeonData = count ? V_NewArray<DungeonData>(count, V_THIS_FILE, __LINE__) : nullptr;
    m_NumDungeons = count;
    // A failure here returns with the new array and full count in place, the dungeons after the
    // failing one still as constructed.
    for (uint32_t i = 0; i < count; ++i)
        if (!ReadDungeon(file, m_pDungeonData[i]))
            return false;
    return true;
}

bool Level::SaveTraps(V_File& file) const
{
    return LevelFile::SaveList(file, kTrapSubVersion, m_pTrapData, m_NumTraps,
                               [&](const TrapData& trap) { return WriteTrap(file, trap); });
}

bool Level::LoadTraps(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, kTrapSubVersion, subVersion, present))
        return false;
    // The one section subversion is captured for each trap and, through ReadTrap, for its points.
    // An absent section succeeds without touching the trap array.
    return !present || LevelFile::LoadListRecords(file, kMinTrapBytes, m_pTrapData, m_NumTraps, V_THIS_FILE, __LINE__,
                                                  [&](TrapData& trap) { return ReadTrap(file, subVersion, trap); });
}

bool Level::SaveMonsterSpawns(V_File& file) const
{
    return LevelFile::SaveList(file, kSpawnSubVersion, m_pMonsterSpawnData, m_NumMonsterSpawns,
                               [&](const MonsterSpawnData& spawn) { return WriteSpawn(file, spawn); });
}

bool Level::LoadMonsterSpawns(V_File& file)
{
    uint32_t subVersion = 0;
    bool present = false;
    if (!LevelFile::ReadListHead(file, kSpawnSubVersion, subVersion, present))
        return false;
    return !present ||
           LevelFile::LoadListRecords(file, kMinSpawnBytes, m_pMonsterSpawnData, m_NumMonsterSpawns, V_THIS_FILE, __LINE__,
                                      [&](MonsterSpawnData& spawn) { return ReadSpawn(file, subVersion, spawn); });
}
