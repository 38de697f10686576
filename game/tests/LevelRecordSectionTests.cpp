// The record sections read hand-built files of older sub-versions with their stated values, keep the file orders
// that differ from memory, and refuse what a record cannot hold.

#include "game/Level.h"

#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "V_Standard/files/V_FileFields.h"
#include "sampledata/common/LittleEndianBuffer.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <functional>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Takes 16 bytes even for a three-component position, because w is written as well. Callers that
// need just three floats, such as for angles, append them one by one.
void AppendVector(LittleEndianBuffer& b, float x, float y, float z, float w = 0.0f)
{
    for (float v : {x, y, z, w})
        b.AppendF32(v);
}

// Reads the bytes with the reader and says whether it consumed all of them.
bool ReadsExactly(const Bytes& bytes, const std::function<bool(V_File&)>& read)
{
    // Success of the reader alone is not enough: zero bytes must be left over. A hand-built record
    // with one field too many for its sub-version therefore fails here, which is how the tests
    // prove the absence of a field and not just its default.
    return VorneTest::ReadRecord(bytes,
                                 [&](V_File& file)
                                 {
                                     uint64_t unread = 1;
                                     return read(file) && V_GetRemainingBytes(file, unread) && unread == 0;
                                 });
}

// An object record of the given sub-version, every field set to a value that differs from its older default.
void AppendObject(LittleEndianBuffer& b, uint32_t subVersion)
{
    for (uint32_t v : {1u, 2u, 3u, 4u})
        b.AppendU32(v);
    AppendVector(b, 1, 2, 3);
    AppendVector(b, 4, 5, 6);
    for (float v : {7.0f, 8.0f, 9.0f})
        b.AppendF32(v);
    for (uint32_t v : {10u, 11u, 12u})
        b.AppendU32(v);
    b.AppendU32(5);    // player
    b.AppendU32(1);    // one joint
    b.AppendF32(1.5f); // height offset
    b.AppendU32(100);  // hitpoints
    b.AppendU8(1);
    b.AppendU8(0);
    b.AppendU32(9);
    b.AppendU8(0);
    b.AppendU32(30); // the joint's index and name
    b.AppendU32(31);
    // Each later sub-version only appends to the end, so a record of sub-version 4 is the first
    // part of one of sub-version 10. The order of these blocks is the file order and must not
    // change.
    if (subVersion >= 2)
    {
        b.AppendU32(1);
        // A w of 0.5 can be told from both starting states, the constructed 1 and the cleared 0.
        AppendVector(b, 0.5f, 0.5f, 0.5f, 0.5f);
        b.AppendU8(1);
    }
    if (subVersion >= 3)
        b.AppendU32(20);
    if (subVersion >= 4)
        b.AppendU32(21);
    if (subVersion >= 5)
        b.AppendU32(22);
    if (subVersion >= 6)
        b.AppendU32(23);
    if (subVersion >= 7)
    {
        AppendVector(b, 2, 2, 2);
        b.AppendU8(1);
    }
    if (subVersion >= 8)
    {
        b.AppendU32(24);
        b.AppendU8(1);
    }
    if (subVersion >= 9)
        b.AppendU8(1);
    if (subVersion >= 10)
        b.AppendU32(25);
}

// Nine bytes: the sub-version, a one-byte flag that says records follow, and their count. With the
// flag at 0 the section ends after five bytes and has no count, so this helper is for lists that
// have records.
void AppendListHead(LittleEndianBuffer& b, uint32_t subVersion, uint32_t count)
{
    b.AppendU32(subVersion);
    b.AppendU8(1);
    b.AppendU32(count);
}
} // namespace

// The older-layout tests below lean on these values: where a file lacks a field and the reader
// leaves it alone, the constructed value is what they expect to find.
TEST(LevelRecordSections, FreshRecordsHoldTheirConstructedValues)
{
    const ObjectData object;
    EXPECT_EQ(object.m_IsGroupMaster, 1u);
    EXPECT_EQ(object.m_Player, 0u);
    EXPECT_EQ(object.m_TerrainLayer, V_MAX_ULONG);
    EXPECT_EQ(object.m_Rotation.w, 1.0f);
    EXPECT_EQ(object.m_JointIndices, nullptr);
    const LightKeyFrameData key;
    EXPECT_EQ(key.m_IsEnabled, 1u);
    EXPECT_EQ(key.m_Color.GetPacked(), 0xFFFFFFFFu);
    EXPECT_EQ(key.m_Intensity, 1.0f);
    EXPECT_EQ(key.m_Radius, 8.0f);
    const PlayerData player;
    EXPECT_EQ(player.m_PlayerIndex, V_MAX_ULONG);
    EXPECT_EQ(player.m_Control, 1u);
    EXPECT_EQ(player.m_Alliances[9], 2u);
    const TrapData trap;
    EXPECT_EQ(trap.m_PhysicalDamage, FLT_MAX);
    EXPECT_EQ(trap.m_Player, V_MAX_ULONG);
}

// Older object layouts: section 6 keeps the constructed rotation, jump-link target and trap point where the file has
// none; a nexus grid's object, which starts cleared, keeps zeros there.
TEST(LevelRecordSections, OlderObjectRecordsReadWithTheirDefaults)
{
    struct Case
    {
        uint32_t subVersion;
        bool inNexusGrid;
    };
    // The sub-versions stand on both sides of the steps where fields come in, and 4 and 1 run in
    // both containers because the expected leftovers differ there.
    for (const Case c : {Case{10, false}, Case{7, false}, Case{6, false}, Case{4, false}, Case{4, true},
                         Case{1, false}, Case{1, true}})
    {
        // Folds both parts of the case into one number: sub-version 4 in a nexus grid shows as 41,
        // sub-version 10 in section 6 as 100.
        SCOPED_TRACE(c.subVersion * 10 + c.inNexusGrid);
        LittleEndianBuffer b;
        Level level;
        if (c.inNexusGrid)
        {
            // The 3 is the grid list's own sub-version. The object inside carries a separate one
            // in front of the grid's GUID, so an old object can sit in a new list.
            AppendListHead(b, 3, 1);
            b.AppendU32(c.subVersion);
            b.AppendU32(40); // grid GUID
            b.AppendU32(2);  // grid name
            AppendObject(b, c.subVersion);
            b.AppendU32(1); // expansion grid
        }
        else
        {
            // In section 6 the list's sub-version is also that of its objects, so no further
            // version word is written.
            AppendListHead(b, c.subVersion, 1);
            AppendObject(b, c.subVersion);
        }
        ASSERT_TRUE(ReadsExactly(b.GetBytes(), [&](V_File& f)
                                 { return c.inNexusGrid ? level.LoadNexusGrids(f) : level.LoadObjects(f); }));
        const ObjectData& o = c.inNexusGrid ? level.m_pNexusGridData[0].m_Object : level.m_pObjectData[0];
        const uint32_t s = c.subVersion;
        // Marks the fields the reader does not touch when the file lacks them, so that what the
        // container started with shows through: 0 in the cleared grid object, V_MAX_ULONG in a
        // constructed one.
        const uint32_t untouched = c.inNexusGrid ? 0u : V_MAX_ULONG;
        EXPECT_EQ(o.m_Player, 5u);
        ASSERT_EQ(o.m_NumJoints, 1u);
        EXPECT_EQ(o.m_ScriptNameIDs[0], 31u);
        EXPECT_EQ(o.m_TerrainLayer, s >= 2 ? 1u : 0u);
        EXPECT_EQ(o.m_Rotation.w, s >= 2 ? 0.5f : (c.inNexusGrid ? 0.0f : 1.0f));
        EXPECT_EQ(o.m_HasQuaternion, s >= 2 ? 1u : 0u);
        // Expected as V_MAX_ULONG in both containers. The grid's object starts at zero, so the
        // reader has to set this default itself for a file below sub-version 3; leaving the field
        // alone would give 0 there.
        EXPECT_EQ(o.m_GUID, s >= 3 ? 20u : V_MAX_ULONG);
        EXPECT_EQ(o.m_ExtraID, s >= 4 ? 21u : V_MAX_ULONG);
        EXPECT_EQ(o.m_JumpLinkTargetGUID, s >= 5 ? 22u : untouched);
        EXPECT_EQ(o.m_ExtraValue1, s >= 6 ? 23u : untouched);
        // The third of the words 10, 11 and 12 is in the file at every sub-version, but it counts
        // only from 7 on. Below that the reader must step over it and still report V_MAX_ULONG.
        EXPECT_EQ(o.m_ObjectValues[2], s >= 7 ? 12u : V_MAX_ULONG);
        EXPECT_EQ(o.m_BaseScale.y, s >= 7 ? 2.0f : FLT_MAX);
        EXPECT_EQ(o.m_HasBaseScale, s >= 7 ? 1u : 0u);
        EXPECT_EQ(o.m_ExtraValue2, s >= 8 ? 24u : V_MAX_ULONG);
        EXPECT_EQ(o.m_ExtraFlag2, s >= 9 ? 1u : 0u);
        EXPECT_EQ(o.m_ExtraValue3, s >= 10 ? 25u : V_MAX_ULONG);
    }
}

TEST(LevelRecordSections, NexusGridsOfTheFirstLayoutHaveNoNameOrType)
{
    LittleEndianBuffer b;
    AppendListHead(b, 1, 1);
    // The object's sub-version 10 is independent of the list's 1. After it come the GUID and the
    // object with nothing between or behind them, so a reader that looked for a name would take
    // the object's first word for it.
    b.AppendU32(10);
    b.AppendU32(40);
    AppendObject(b, 10);
    Level level;
    ASSERT_TRUE(ReadsExactly(b.GetBytes(), [&](V_File& f) { return level.LoadNexusGrids(f); }));
    EXPECT_EQ(level.m_pNexusGridData[0].m_GUID, 40u);
    EXPECT_EQ(level.m_pNexusGridData[0].m_NameID, V_MAX_ULONG);
    EXPECT_EQ(level.m_pNexusGridData[0].m_GridType, 0u);
}

TEST(LevelRecordSections, SoundSectionsReadTheFarRangeExceptInSubVersionFour)
{
    for (uint32_t subVersion : {2u, 3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(subVersion);
        LittleEndianBuffer b;
        AppendListHead(b, subVersion, 1);
        b.AppendU32(1);
        b.AppendU32(2);
        b.AppendU32(3);
        b.AppendF32(0.5f);
        b.AppendF32(10.0f);
        // Sub-versions 2, 3, 5 and 6 carry this float. A reader that expected it in 4 too would
        // take the height offset 1.0 as the range and read everything after it four bytes late.
        if (subVersion != 4)
            b.AppendF32(50.0f);
        b.AppendF32(1.0f);
        b.AppendU32(1);
        b.AppendU32(77);
        b.AppendU32(1); // one node: GUID, position, flag
        b.AppendU32(78);
        AppendVector(b, 1, 2, 3);
        b.AppendU32(4);
        if (subVersion >= 3)
            b.AppendU32(79);
        if (subVersion >= 6)
            b.AppendU8(1);
        Level level;
        ASSERT_TRUE(ReadsExactly(b.GetBytes(), [&](V_File& f) { return level.LoadSounds(f); }));
        const SoundData& s = level.m_pSoundData[0];
        // In sub-version 4 the range is 0, not the 50 of the others, while the height offset below
        // must still be 1.
        EXPECT_EQ(s.m_SoundValue2, subVersion == 4 ? 0.0f : 50.0f);
        EXPECT_EQ(s.m_HeightOffset, 1.0f);
        EXPECT_EQ(s.m_GUID, 77u);
        ASSERT_EQ(s.m_NumSoundNodes, 1u);
        EXPECT_EQ(s.m_pSoundNodes[0].m_GUID, 78u);
        EXPECT_EQ(s.m_pSoundNodes[0].m_Position.z, 3.0f);
        EXPECT_EQ(s.m_RoomGUID, subVersion >= 3 ? 79u : V_MAX_ULONG);
        EXPECT_EQ(s.m_SoundFlag, subVersion >= 6 ? 1u : 0u);
    }
}

TEST(LevelRecordSections, TooOldSoundsAndMarkersFailTheLoad)
{
    LittleEndianBuffer b;
    AppendListHead(b, 1, 1);
    // A sound record of sub-version 2 without nodes takes 40 bytes, so 64 zeros are enough for one
    // and the refusal need not come from a lack of data.
    b.AppendZeros(64);
    // Refused without an assertion: a file is no programming error.
    Level level;
    EXPECT_FALSE(VorneTest::ReadRecord(b.GetBytes(), [&](V_File& f) { return level.LoadSounds(f); }));
    EXPECT_FALSE(VorneTest::ReadRecord(b.GetBytes(), [&](V_File& f) { return level.LoadMarkers(f); }));
    // Without records an old section is simply empty.
    const Bytes empty = {1, 0, 0, 0, 0};
    EXPECT_TRUE(ReadsExactly(empty, [&](V_File& f) { return level.LoadSounds(f); }));
    EXPECT_TRUE(ReadsExactly(empty, [&](V_File& f) { return level.LoadMarkers(f); }));
}

TEST(LevelRecordSections, MarkerPropertiesStandInReverseAndAtMostFive)
{
    Level level;
    // The count and the array are set by hand and must agree, because the section is written from
    // the level's own fields.
    level.m_NumMarkers = 1;
    level.m_pMarkerDataVersion2 = V_NewArray<MarkerData>(1, u"test", __LINE__);
    MarkerData& m = level.m_pMarkerDataVersion2[0];
    m.m_NumProperties = 3;
    for (uint32_t i = 0; i < 3; ++i)
        m.m_Properties[i] = {i, {100 + i, 200 + i}};
    const Bytes bytes = VorneTest::Record([&](V_File& f) { return level.SaveMarkers(f); });
    // The sizes add up to 9 bytes of list head, 36 of fixed marker fields and three properties of
    // 12 bytes, 81 in all.
    const size_t head = 4 + 1 + 4, record = 4 + 4 + 16 + 4 + 4 + 4;
    ASSERT_EQ(bytes.size(), head + record + 3 * 12);
    // Byte 57, the middle property. It has index 1 whichever way the list runs, so the three
    // checks show the order of the words inside a property: the second value 201, the first value
    // 101, then the 1 that stands first in memory.
    const uint8_t* second = bytes.data() + head + record + 12;
    EXPECT_EQ(V_ReadU32(second), 201u);
    EXPECT_EQ(V_ReadU32(second + 4), 101u);
    EXPECT_EQ(V_ReadU32(second + 8), 1u);

    Level loaded;
    ASSERT_TRUE(ReadsExactly(bytes, [&](V_File& f) { return loaded.LoadMarkers(f); }));
    EXPECT_EQ(loaded.m_pMarkerDataVersion2[0].m_Properties[2].m_PropertyValue[1], 202u);

    Bytes six = bytes;
    // The property count lies 24 bytes into the record, after two words and a 16-byte vector. The
    // file also grows by three more properties, so the six are really there and the count itself
    // is what must be refused.
    V_WriteU32(six.data() + head + 24, 6);
    six.resize(six.size() + 3 * 12);
    EXPECT_FALSE(VorneTest::ReadRecord(six, [&](V_File& f) { return loaded.LoadMarkers(f); }));
}

TEST(LevelRecordSections, LightKeyFramesComeBackReversed)
{
    Level level;
    level.m_NumLights = 1;
    level.m_pLightData = V_NewArray<LightData>(1, u"test", __LINE__);
    // Three different times in rising order, so that a reversal shows in the list read back.
    for (float time : {1.0f, 2.0f, 3.0f})
    {
        LightKeyFrameData key;
        key.m_Time = time;
        level.m_pLightData[0].m_KeyFrameList.AddTail(key);
    }
    const Bytes bytes = VorneTest::Record([&](V_File& f) { return level.SaveLights(f); });
    // Written from the head: A, B, C.
    EXPECT_EQ(std::bit_cast<float>(V_ReadU32(bytes.data() + 9 + 28 + 30)), 2.0f);
    Level loaded;
    ASSERT_TRUE(ReadsExactly(bytes, [&](V_File& f) { return loaded.LoadLights(f); }));
    std::vector<float> times;
    // GetNext takes no argument: the list keeps the current place itself, so nothing inside the
    // loop may start another walk over the same list.
    for (LightKeyFrameData* key = loaded.m_pLightData[0].m_KeyFrameList.GetFirst(); key;
         key = loaded.m_pLightData[0].m_KeyFrameList.GetNext())
        times.push_back(key->m_Time);
    // The file holds 1, 2, 3 and the loaded list 3, 2, 1. A loaded level therefore saves its key
    // frames the other way round unless they are turned first, which tests that compare whole
    // saves have to do.
    EXPECT_EQ(times, (std::vector<float>{3.0f, 2.0f, 1.0f}));
}

TEST(LevelRecordSections, OlderTrapsReadWithTheirDefaults)
{
    for (uint32_t subVersion : {1u, 2u, 3u, 4u, 5u, 6u})
    {
        SCOPED_TRACE(subVersion);
        LittleEndianBuffer b;
        AppendListHead(b, subVersion, 1);
        b.AppendU32(1);
        b.AppendU32(2);
        b.AppendU32(3);
        // A trap has three point lists in a row, each led by its count. Only the middle one gets a
        // point, and it must arrive in m_TriggerPoints; the zero counts around it would expose
        // lists read in another order.
        for (uint32_t list = 0; list < 3; ++list)
        {
            b.AppendU32(list == 1 ? 1 : 0);
            if (list != 1)
                continue;
            b.AppendU32(50);
            b.AppendU32(51);
            AppendVector(b, 1, 2, 3);
            b.AppendU32(0);
            b.AppendU32(1);
            b.AppendF32(4.0f);
            b.AppendU32(52);
            // The point itself grows here, in the middle of the trap: three rotation angles, then
            // width and length. Below sub-version 3 the angles are expected as 0 but width and
            // length as FLT_MAX.
            if (subVersion >= 3)
            {
                for (float v : {10.0f, 20.0f, 30.0f, 2.0f, 3.0f})
                    b.AppendF32(v);
            }
        }
        if (subVersion >= 2)
        {
            for (uint32_t v : {5u, 6u, 7u, 8u})
                b.AppendU32(v);
            b.AppendF32(1.0f);
            b.AppendF32(2.0f);
            // Sub-versions 2 and 3 have one more word at this place. The reader must skip it, and
            // from 4 on must not look for it; otherwise the magic damage behind it would not come
            // out as 3.
            if (subVersion < 4)
                b.AppendU32(0xDEAD);
            b.AppendF32(3.0f);
            b.AppendF32(4.0f);
            b.AppendU32(9);
            if (subVersion >= 5)
                b.AppendF32(5.0f);
            if (subVersion >= 6)
                b.AppendU32(2);
        }
        Level level;
        ASSERT_TRUE(ReadsExactly(b.GetBytes(), [&](V_File& f) { return level.LoadTraps(f); }));
        const TrapData& t = level.m_pTrapData[0];
        ASSERT_EQ(t.m_TriggerPoints.GetSize(), 1u);
        TrapPointData point;
        // The cast is needed because GetFirst is not a const call on the list; it fills point with
        // the first entry.
        const_cast<TrapData&>(t).m_TriggerPoints.GetFirst(point);
        EXPECT_EQ(point.m_EditorObjectGUID, 52u);
        EXPECT_EQ(point.m_RotationAngles[1], subVersion >= 3 ? 20.0f : 0.0f);
        EXPECT_EQ(point.m_Width, subVersion >= 3 ? 2.0f : FLT_MAX);
        EXPECT_EQ(point.m_Length, subVersion >= 3 ? 3.0f : FLT_MAX);
        EXPECT_EQ(t.m_Skill, subVersion >= 2 ? 5u : V_MAX_ULONG);
        EXPECT_EQ(t.m_MagicDamage, subVersion >= 2 ? 3.0f : FLT_MAX);
        EXPECT_EQ(t.m_TrapValue, subVersion >= 2 ? 9u : V_MAX_ULONG);
        EXPECT_EQ(t.m_FreezeUnitsDuration, subVersion >= 5 ? 5.0f : FLT_MAX);
        // From sub-version 6 the last word, 2, gives the player. Sub-versions 2 to 5 lack it and
        // use the 8, the fourth of the words 5, 6, 7 and 8; sub-version 1 has neither and keeps
        // V_MAX_ULONG.
        EXPECT_EQ(t.m_Player, subVersion >= 6 ? 2u : (subVersion >= 2 ? 8u : V_MAX_ULONG));
    }
}

TEST(LevelRecordSections, OlderMonsterSpawnsReadWithTheirDefaults)
{
    for (uint32_t subVersion : {1u, 2u, 3u})
    {
        SCOPED_TRACE(subVersion);
        LittleEndianBuffer b;
        AppendListHead(b, subVersion, 1);
        b.AppendU32(1);
        b.AppendU32(2);
        b.AppendU8(1);
        // New fields go into the middle here, at three depths: charges in the spawn and override
        // parameters in the spawn point from sub-version 2, the tether flag in the group from 3.
        // An older record is thus no mere prefix of a newer one, and one wrong test shifts all
        // that follows.
        if (subVersion >= 2)
            b.AppendU32(3);
        b.AppendU32(0); // no triggers
        b.AppendU32(1); // one group
        b.AppendU32(10);
        b.AppendU32(1);
        b.AppendU32(2);
        b.AppendU8(0);
        if (subVersion >= 3)
            b.AppendU32(1);
        b.AppendU32(100);
        b.AppendU32(10000);
        b.AppendU32(1); // one spawn point
        for (uint32_t v : {20u, 10u, 1u, 0u})
            b.AppendU32(v);
        AppendVector(b, 1, 2, 3);
        for (float v : {0.0f, 90.0f, 0.0f})
            b.AppendF32(v);
        AppendVector(b, 1, 1, 1);
        for (uint32_t v : {8u, 4u, 250u, 6u, 7u})
            b.AppendU32(v);
        b.AppendF32(12.5f);
        b.AppendU32(V_MAX_ULONG);
        if (subVersion >= 2)
            b.AppendU32(11);
        // The guard points come after the spawn points of the same group, so their radius of 2 is
        // right only if the spawn point before them was read to its exact length.
        b.AppendU32(1); // one guard point
        for (uint32_t v : {30u, 10u, 1u, 0u})
            b.AppendU32(v);
        AppendVector(b, 4, 5, 6);
        b.AppendF32(2.0f);
        Level level;
        ASSERT_TRUE(ReadsExactly(b.GetBytes(), [&](V_File& f) { return level.LoadMonsterSpawns(f); }));
        MonsterSpawnData& s = level.m_pMonsterSpawnData[0];
        // Missing charges and override parameters become V_MAX_ULONG, whereas a missing tether
        // flag becomes 0.
        EXPECT_EQ(s.m_Charges, subVersion >= 2 ? 3u : V_MAX_ULONG);
        MonsterSpawnSubData* group = s.m_Groups.GetFirst();
        ASSERT_NE(group, nullptr);
        EXPECT_EQ(group->m_IsTethered, subVersion >= 3 ? 1u : 0u);
        SpawnEntryData* entry = group->m_SpawnPoints.GetFirst();
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->m_Experience, 12.5f);
        EXPECT_EQ(entry->m_OverrideParameters, subVersion >= 2 ? 11u : V_MAX_ULONG);
        ASSERT_NE(group->m_GuardPoints.GetFirst(), nullptr);
        EXPECT_EQ(group->m_GuardPoints.GetFirst()->m_Radius, 2.0f);
    }
}

TEST(LevelRecordSections, OlderCameraPathsReadInTheirForm)
{
    // Freshly constructed splines are written once and their bytes pasted into the records below,
    // so this test need not know how a spline is laid out, only where one stands.
    V_VectorSpline spline;
    const Bytes splineBytes = VorneTest::Record([&](V_File& f) { return spline.WriteToFile(f); });
    V_QuatSpline quatSpline;
    const Bytes quatBytes = VorneTest::Record([&](V_File& f) { return quatSpline.WriteToFile(f); });
    for (uint32_t subVersion : {1u, 2u, 3u})
    {
        SCOPED_TRACE(subVersion);
        LittleEndianBuffer b;
        AppendListHead(b, subVersion, 1);
        b.AppendU32(4);
        b.AppendU8(1);
        if (subVersion == 1)
            b.AppendU8(1);
        b.AppendU32(2);
        b.AppendU32(3000);
        b.AppendBytes(splineBytes.data(), splineBytes.size());
        // Only the first sub-version has a quaternion spline, and it stands between the two vector
        // splines. Its flag byte above is likewise gone from sub-version 2 on.
        if (subVersion == 1)
            b.AppendBytes(quatBytes.data(), quatBytes.size());
        b.AppendBytes(splineBytes.data(), splineBytes.size());
        b.AppendU32(1);
        b.AppendU32(6);
        AppendVector(b, 1, 2, 3);
        // The two forms order a node differently after the eye position. The old one has two more
        // vectors before the four floats; the newer one has the floats first and the target after
        // them. The roll is the first of the four floats, 0.1, in both.
        if (subVersion == 1)
        {
            AppendVector(b, 7, 8, 9);
            AppendVector(b, 1, 0, 0, 0);
            for (float v : {0.1f, 0.2f, 0.3f, 0.4f})
                b.AppendF32(v);
        }
        else
        {
            for (float v : {0.1f, 0.2f, 0.3f, 0.4f})
                b.AppendF32(v);
            AppendVector(b, 4, 5, 6);
            for (float v : {0.5f, 0.6f, 0.7f})
                b.AppendF32(v);
            b.AppendU32(99);
            b.AppendBytes(splineBytes.data(), splineBytes.size());
            b.AppendBytes(splineBytes.data(), splineBytes.size());
            b.AppendU8(0);
            b.AppendU8(1);
            b.AppendU32(0xFF0000FFu);
            b.AppendU32(0xFF00FF00u);
            if (subVersion >= 3)
                b.AppendU32(12);
        }
        Level level;
        ASSERT_TRUE(ReadsExactly(b.GetBytes(), [&](V_File& f) { return level.LoadCameraPaths(f); }));
        const CameraPathData& p = level.m_pCameraPathData[0];
        EXPECT_EQ(p.m_IsOldForm, subVersion == 1 ? 1u : 0u);
        EXPECT_EQ(p.m_OldFlag, subVersion == 1 ? 1u : 0u);
        EXPECT_EQ(p.m_TotalTime, 3000u);
        EXPECT_EQ(p.m_FurtherValue, subVersion >= 3 ? 12u : V_MAX_ULONG);
        CameraPathNodeData node;
        ASSERT_NE(const_cast<CameraPathData&>(p).m_NodeList.GetFirst(node), nullptr);
        EXPECT_EQ(node.m_Eye.y, 2.0f);
        EXPECT_EQ(node.m_Roll, 0.1f);
        // Each form leaves the other's vector at zero: sub-version 1 fills m_Vector with 7, 8, 9
        // and has no target, later ones fill the target with 4, 5, 6.
        EXPECT_EQ(node.m_Vector.z, subVersion == 1 ? 9.0f : 0.0f);
        EXPECT_EQ(node.m_Target.x, subVersion == 1 ? 0.0f : 4.0f);
        EXPECT_EQ(p.m_PathFlags[1], subVersion == 1 ? 0u : 1u);
    }
}

TEST(LevelRecordSections, CylindersTakeFiftyTwoBytesAndPathsAndSlopesTheirOlderDefaults)
{
    Level level;
    level.m_NumTransLevelCylinders = 2;
    level.m_pTransLevelCylinderData = V_NewArray<TransLevelCylinderData>(2, u"test", __LINE__);
    // Only the second cylinder gets this ID, so finding 44 at byte 9 + 52 = 61 proves both the
    // record length and that the ID comes first.
    level.m_pTransLevelCylinderData[1].m_CylinderID = 44;
    const Bytes cylinders = VorneTest::Record([&](V_File& f) { return level.SaveTransLevelCylinders(f); });
    EXPECT_EQ(cylinders.size(), 9u + 2 * 52);
    EXPECT_EQ(V_ReadU32(cylinders.data() + 9 + 52), 44u);
    Level loaded;
    ASSERT_TRUE(ReadsExactly(cylinders, [&](V_File& f) { return loaded.LoadTransLevelCylinders(f); }));
    // Never set in this test, so 0.25 is the constructed radius after a trip through the file.
    EXPECT_EQ(loaded.m_pTransLevelCylinderData[1].m_Radius, 0.25f);

    // A unit path of the first layout has no arc-length byte and uses arc length.
    V_VectorSpline spline;
    const Bytes splineBytes = VorneTest::Record([&](V_File& f) { return spline.WriteToFile(f); });
    LittleEndianBuffer path;
    AppendListHead(path, 1, 1);
    path.AppendU32(1);
    path.AppendU32(2);
    path.AppendU32(10000);
    path.AppendBytes(splineBytes.data(), splineBytes.size());
    path.AppendBytes(splineBytes.data(), splineBytes.size());
    path.AppendU32(0);
    path.AppendU32(0xFFFFFFFFu);
    ASSERT_TRUE(ReadsExactly(path.GetBytes(), [&](V_File& f) { return loaded.LoadUnitMovementPaths(f); }));
    EXPECT_EQ(loaded.m_pUnitMovementPathData[0].m_UseArcLength, 1u);

    for (uint32_t subVersion : {1u, 2u, 3u})
    {
        SCOPED_TRACE(subVersion);
        LittleEndianBuffer slopes;
        AppendListHead(slopes, subVersion, 1);
        slopes.AppendU32(1);
        slopes.AppendU32(5);
        // Sub-version 3 adds a terrain layer in two places, here in the set and again at the end
        // of the node. Both are expected to be 0 in older files.
        if (subVersion >= 3)
            slopes.AppendU32(1);
        slopes.AppendU32(1);
        slopes.AppendU32(2);
        slopes.AppendF32(3.0f);
        slopes.AppendF32(0.5f);
        AppendVector(slopes, 1, 2, 3);
        if (subVersion >= 2)
            slopes.AppendU32(60);
        if (subVersion >= 3)
            slopes.AppendU32(1);
        // The same Level takes all three loads, so each one has to replace the sets of the load
        // before; the checks look at index 0 every time.
        ASSERT_TRUE(ReadsExactly(slopes.GetBytes(), [&](V_File& f) { return loaded.LoadSlopeNodeSets(f); }));
        const SlopeNodeSetData& set = loaded.m_pSlopeNodeSetData[0];
        EXPECT_EQ(set.m_TerrainLayer, subVersion >= 3 ? 1u : 0u);
        SlopeNodeData node;
        const_cast<SlopeNodeSetData&>(set).m_NodeList.GetFirst(node);
        EXPECT_EQ(node.m_GUID, subVersion >= 2 ? 60u : V_MAX_ULONG);
        EXPECT_EQ(node.m_TerrainLayer, subVersion >= 3 ? 1u : 0u);
    }
}

TEST(LevelRecordSections, CameraMeshesAndBoundariesKeepTheirLayouts)
{
    // Two meshes of 5 x 3 vertices: 3 x 2 heights each.
    LittleEndianBuffer meshes;
    // The sub-version and the number of meshes follow each other without the flag byte of the
    // other lists, so AppendListHead does not fit here.
    meshes.AppendU32(2);
    meshes.AppendU32(2);
    for (uint32_t layer = 0; layer < 2; ++layer)
    {
        meshes.AppendF32(64.0f);
        meshes.AppendF32(32.0f);
        meshes.AppendU32(5);
        meshes.AppendU32(3);
        // The values tell mesh and place apart: the last height of the second mesh is 1 * 10 + 5 =
        // 15, which is checked below.
        for (uint32_t i = 0; i < 6; ++i)
            meshes.AppendF32(static_cast<float>(layer * 10 + i));
    }
    Level level;
    ASSERT_TRUE(ReadsExactly(meshes.GetBytes(), [&](V_File& f) { return level.LoadCameraMeshes(f); }));
    EXPECT_EQ(level.m_pCameraMeshData[1][5], 15.0f);
    EXPECT_EQ(level.m_CameraMeshCountX[1], 5u);
    Bytes three = meshes.GetBytes();
    // Byte 4 holds the number of meshes. It now claims three while the bytes still hold two, and
    // the load must fail.
    V_WriteU32(three.data() + 4, 3);
    EXPECT_FALSE(VorneTest::ReadRecord(three, [&](V_File& f) { return level.LoadCameraMeshes(f); }));

    // A boundary of the first layout has no layer and no active flag.
    LittleEndianBuffer boundaries;
    // Again no flag byte: sub-version 1, a count of 1, then the name 3 and the rectangle.
    boundaries.AppendU32(1);
    boundaries.AppendU32(1);
    boundaries.AppendU32(3);
    for (float v : {1.0f, 2.0f, 3.0f, 4.0f})
        boundaries.AppendF32(v);
    // The image has a fixed size and no length in front, so the reader must take exactly this many
    // bytes for nothing to be left over.
    boundaries.AppendZeros(CAMERA_BOUNDARY_IMAGE_SIZE);
    ASSERT_TRUE(ReadsExactly(boundaries.GetBytes(), [&](V_File& f) { return level.LoadCameraBoundaries(f); }));
    EXPECT_EQ(level.m_pCameraBoundaryData[0].m_NameID, 3u);
    EXPECT_EQ(level.m_pCameraBoundaryData[0].m_CameraRect[1], 2.0f);
    EXPECT_EQ(level.m_pCameraBoundaryData[0].m_TerrainLayer, 0u);
    EXPECT_EQ(level.m_pCameraBoundaryData[0].m_IsDefault, 0u);
}

TEST(LevelRecordSections, EmptyListsWriteTheirShortForms)
{
    Level level;
    // No lakes: the sub-version and the flag, without the counter after the lakes.
    EXPECT_EQ(VorneTest::Record([&](V_File& f) { return level.SaveLakes(f); }), (Bytes{2, 0, 0, 0, 0}));

    // A dungeon without rooms, and a room whose cap has no object.
    level.m_NumDungeons = 2;
    // The first dungeon stays as constructed, and the second gets one room with one cap. The
    // counts are set together with their arrays, as the writer has only these to go by.
    level.m_pDungeonData = V_NewArray<DungeonData>(2, u"test", __LINE__);
    DungeonData& withRoom = level.m_pDungeonData[1];
    withRoom.m_NumRooms = 1;
    withRoom.m_pRooms = V_NewArray<DungeonRoomData>(1, u"test", __LINE__);
    withRoom.m_pRooms[0].m_NumCaps = 1;
    withRoom.m_pRooms[0].m_pCaps = V_NewArray<DungeonCapData>(1, u"test", __LINE__);
    const Bytes dungeons = VorneTest::Record([&](V_File& f) { return level.SaveDungeons(f); });
    // Byte 17, where the first dungeon starts: 9 bytes of list head and 8 more before it. Its room
    // count is its third word, so it ends after 12 bytes.
    const uint8_t* first = dungeons.data() + 4 + 1 + 4 + 8;
    EXPECT_EQ(V_ReadU32(first + 8), 0u);
    // The 95 are the bytes AppendObject writes before its joint, and the terms after it are what
    // sub-versions 2 to 10 add. An object without joints comes to 163 bytes here.
    const size_t objectBytes = 4 + 95 + 4 + 16 + 1 + 4 + 4 + 4 + 4 + 16 + 1 + 4 + 1 + 1 + 4;
    const size_t roomBytes = 4 + 12 + 16 + 16 + 12 + 16 + 12 + objectBytes + 4;
    // The last byte is the flag for the cap's object. It is 0 here, so no object bytes follow,
    // whereas a room always includes its 163.
    const size_t capBytes = 4 + 12 + 16 + 16 + 12 + 16 + 20 + 1;
    // In numbers: 17 + 12 + 12 + 255 + 97 = 393 bytes.
    EXPECT_EQ(dungeons.size(), 4 + 1 + 4 + 8 + 12 + 12 + roomBytes + capBytes);
    Level loaded;
    ASSERT_TRUE(ReadsExactly(dungeons, [&](V_File& f) { return loaded.LoadDungeons(f); }));
    ASSERT_EQ(loaded.m_pDungeonData[1].m_NumRooms, 1u);
    EXPECT_EQ(loaded.m_pDungeonData[1].m_pRooms[0].m_pCaps[0].m_HasObject, 0u);
}
