/*
 * Checks the level file format by building levels in memory, saving them to bytes, loading those
 * bytes back and comparing the result. Helpers turn single section writers into byte strings, so a
 * test can join sections into files of older versions or compare a section with bytes written by
 * hand. Loads are also judged by what they leave unread: a section read too short or too long
 * shows up there even when the fields look right. The last tests go through real files and
 * folders, and through the terrain manager, whose state is shared by the whole process and must be
 * initialised before a level can create a terrain.
 */
#include "game/Level.h"

#include "RecordFile.h"
#include "ScriptedMessageBoxes.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_PathName.h"
#include "V_Terrain/V_TerrainManager.h"
#include "Win32TestFolder.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "sampledata/level/SampleLevel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

// Loads the first size bytes of a level file from memory, as Load does after opening it.
bool LoadBytes(Level& level, const Bytes& bytes, size_t size, uint64_t* pUnread = nullptr)
{
    // One test loads into the same level thousands of times, so what the previous load left,
    // complete or cut short, is cleared before the next.
    level.ClearStorage();
    V_File file;
    if (!file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(size), u"level.hvm"))
        return false;
    // The result is held back so that the unread count can be taken while the file is still open,
    // after a failed load too. If the file does not open, *pUnread is not touched, which is why
    // callers start it at 1 and expect 0.
    const bool loaded = level.LoadFromFile(file);
    if (pUnread)
        V_GetRemainingBytes(file, *pUnread);
    return loaded;
}

// Loads the whole vector. The type of the third argument picks the overload, a size or a pointer;
// a literal 0 would fit both equally well and not compile.
bool LoadBytes(Level& level, const Bytes& bytes, uint64_t* pUnread = nullptr)
{
    return LoadBytes(level, bytes, bytes.size(), pUnread);
}

// The bytes one section writer puts in a file.
Bytes Section(const std::function<bool(V_File&)>& write)
{
    return VorneTest::Record(write);
}

// Joins the parts in the order given, with nothing between them, as sections lie in a level file.
Bytes Concat(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// Four bytes, lowest first: 112 becomes 70 00 00 00 in hexadecimal.
Bytes U32(uint32_t value)
{
    LittleEndianBuffer b;
    b.AppendU32(value);
    return b.TakeBytes();
}

// The offset of the first byte in which two files differ; the shorter one's size when one begins the other.
size_t FirstDifference(const Bytes& a, const Bytes& b)
{
    size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i])
        ++i;
    // SIZE_MAX stands for equal files, since no offset can have that value. {1, 2, 3} against {1,
    // 2, 4} gives 2, and so does {1, 2} against {1, 2, 3}. A failed comparison thus prints where
    // the files part instead of dumping them whole.
    return i == a.size() && i == b.size() ? SIZE_MAX : i;
}

// A level file that saving an empty level writes; the missing camera boundary is reported while it is written.
Bytes SaveEmpty(Level& level)
{
    // The announcement has to come before the save that raises the assertion, and is made anew for
    // each save.
    VorneTest::ExpectAssertion(u"m_NumCameraBoundaries");
    return SampleLevel::SaveToBytes(level);
}
} // namespace

TEST(LevelFile, SampleLevelSavesLoadsAndSavesAgainByteForByte)
{
    Level original;
    SampleLevel::Fill(original);
    const Bytes first = SampleLevel::SaveToBytes(original);
    ASSERT_FALSE(first.empty());
    // The file version is the first thing in the file, ahead of the header's own sub-version.
    EXPECT_EQ(V_ReadU32(first.data()), 112u);

    Level loaded;
    uint64_t unread = 1;
    ASSERT_TRUE(LoadBytes(loaded, first, &unread));
    EXPECT_EQ(unread, 0u);
    // These two steps lie between the load and the second save, so the byte comparison holds for a
    // level prepared this way, not for one saved straight after loading.
    loaded.SetStringBuffer(loaded.m_StringTable);
    SampleLevel::TurnLightKeyFramesRound(loaded);
    EXPECT_EQ(FirstDifference(SampleLevel::SaveToBytes(loaded), first), SIZE_MAX);

    // Byte identity alone would not see two fields read into each other's place and written back the same way.
    EXPECT_EQ(loaded.m_MapName, V_String(u"Sample map"));
    EXPECT_EQ(loaded.m_NumMiniMaps, 2u);
    EXPECT_EQ(loaded.m_MapWidth, 512u);
    EXPECT_EQ(loaded.m_GameTypes, 0x0005u);
    // Counts are checked with ASSERT where the lines below index the array, so a wrong count ends
    // the test instead of reading past the end.
    ASSERT_EQ(loaded.m_StringTable.GetCount(), 4u);
    EXPECT_EQ(*loaded.GetString(0), V_String(u"Gate"));
    // Index 4 is one past the last of the four strings and must give null.
    EXPECT_EQ(loaded.GetString(4), nullptr);
    ASSERT_EQ(loaded.m_NumPlayers, 2u);
    EXPECT_EQ(loaded.m_pPlayerData[1].m_PlayerIndex, 1u);
    // The two alliance entries differ, 2 and 0, so reading them in swapped order would show.
    EXPECT_EQ(loaded.m_pPlayerData[1].m_Alliances[1], 0u);
    EXPECT_EQ(loaded.m_pPlayerData[1].m_Alliances[0], 2u);
    ASSERT_EQ(loaded.m_NumLakeStructs, 1u);
    EXPECT_EQ(loaded.m_pLakeData[0].m_Fraction, 0.25f);
    EXPECT_EQ(loaded.m_pLakeData[0].m_Name, V_String(u"Mirror lake"));
    EXPECT_EQ(loaded.m_LakeSectionValue, V_MAX_ULONG);
    ASSERT_EQ(loaded.m_NumObjects, 2u);
    EXPECT_EQ(loaded.m_pObjectData[1].m_NumJoints, 2u);
    EXPECT_EQ(loaded.m_pObjectData[1].m_ScriptNameIDs[1], original.m_pObjectData[1].m_ScriptNameIDs[1]);
    EXPECT_EQ(loaded.m_pObjectData[0].m_JointIndices, nullptr);
    EXPECT_EQ(loaded.m_PassabilityMargins[1].y1, original.m_PassabilityMargins[1].y1);
    EXPECT_EQ(loaded.m_TerrainObjects[1].m_CloudsEnabled, 1u);
}

// An empty level has no camera boundary, and neither has the one loaded from its file, so both
// saves raise the same assertion and SaveEmpty serves for both.
TEST(LevelFile, EmptyLevelSavesLoadsAndSavesAgainByteForByte)
{
    Level original;
    const Bytes first = SaveEmpty(original);
    ASSERT_FALSE(first.empty());
    Level loaded;
    ASSERT_TRUE(LoadBytes(loaded, first));
    EXPECT_EQ(FirstDifference(SaveEmpty(loaded), first), SIZE_MAX);
}

TEST(LevelFile, EveryCutOfASavedLevelFailsToLoad)
{
    Level original;
    SampleLevel::Fill(original);
    const Bytes whole = SampleLevel::SaveToBytes(original);
    ASSERT_FALSE(whole.empty());
    Level level;
    // The two mini-map images and the boundary image make most of the file; a cut inside one fails as any other
    // does, so only every 251st offset inside them is tried, and every offset elsewhere.
    std::vector<std::pair<size_t, size_t>> images;
    for (const uint8_t* image : {original.m_MiniMapImages[0], original.m_MiniMapImages[1],
                                 original.m_pCameraBoundaryData[0].m_MiniMapImage})
    {
        // Finds where the saver put each image by its first 64 bytes. The search returns the first
        // match, so the images have to differ within those bytes for each to be found at its own
        // place.
        const auto found = std::search(whole.begin(), whole.end(), image, image + 64);
        ASSERT_NE(found, whole.end());
        const size_t begin = static_cast<size_t>(found - whole.begin());
        // Both bounds are exclusive in insideImage: an image found at offset 1000 gives a stretch
        // that starts at 1016, and 1017 is its first offset to take the long step.
        images.emplace_back(begin + 16, begin + Level::kMiniMapImageSize - 16);
    }
    auto insideImage = [&](size_t offset)
    {
        for (const auto& [begin, end] : images)
            if (offset > begin && offset < end)
                return true;
        return false;
    };
    // Starts at size 0, so an empty file has to fail as well. ASSERT stops at the first cut that
    // loads, and the message names its offset.
    for (size_t size = 0; size < whole.size(); size += insideImage(size) ? 251 : 1)
        ASSERT_FALSE(LoadBytes(level, whole, size)) << "cut at " << size;
    // The counterpart to the loop: the uncut bytes load, so the failures came from the cuts, and a
    // level that has been through all those failed loads can still take a good one.
    EXPECT_TRUE(LoadBytes(level, whole));
}

// Each file version holds the sections its gates open, and nothing else: a file built of exactly those sections
// loads and is read to its last byte.
TEST(LevelFile, VersionGatesChooseTheSectionsRead)
{
    Level source;
    SampleLevel::Fill(source);
    using Writer = bool (Level::*)(V_File&) const;
    // Records one section of the sample level through a pointer to its writer, so the lists below
    // can name sections in file order.
    auto sec = [&](Writer writer) { return Section([&](V_File& f) { return (source.*writer)(f); }); };
    // The header's bytes do not include the file version; each case puts its own in front.
    const Bytes header = Section([&](V_File& f) { return source.SaveHeader(f); });
    // The order is part of the format: the loader reads the sections one after another, and a
    // swapped pair would be read as each other.
    const Bytes upToGrass =
        Concat({header, sec(&Level::SaveMarkers), sec(&Level::SaveTerrainLayers), sec(&Level::SaveStringBuffer),
                sec(&Level::SavePlayers), sec(&Level::SaveObjects), sec(&Level::SaveEffects), sec(&Level::SaveSounds),
                sec(&Level::SavePathData), sec(&Level::SaveLakes), sec(&Level::SaveCameraWaypoints),
                sec(&Level::SaveCameraPaths), sec(&Level::SaveCameraMeshes), sec(&Level::SaveTimeOfDay),
                sec(&Level::SaveLights), sec(&Level::SaveGrassSettings)});
    // Written by hand because a version 112 file has no camera plane section. It takes 4 + 1 + 4 +
    // 48 = 57 bytes, and the values run from 100 to 111, so each can be told from the others.
    LittleEndianBuffer planes; // sub-version 2, two planes of six values
    planes.AppendU32(2);
    planes.AppendU8(1);
    planes.AppendU32(2);
    for (uint32_t i = 0; i < 12; ++i)
        planes.AppendU32(100 + i);
    // The sections are grouped by where the gates fall: the planes of older files go between the
    // grass settings and the decals, and later additions go at the end.
    const Bytes toEnvironment =
        Concat({sec(&Level::SaveDecals), sec(&Level::SaveCameraBoundaries), sec(&Level::SaveEnvironment)});
    const Bytes slopes = sec(&Level::SaveSlopeNodeSets);
    const Bytes dungeonsAndGrids = Concat({sec(&Level::SaveDungeons), sec(&Level::SaveNexusGrids)});
    const Bytes cylinders = sec(&Level::SaveTransLevelCylinders);
    const Bytes traps = sec(&Level::SaveTraps);
    const Bytes unitPaths = sec(&Level::SaveUnitMovementPaths);
    const Bytes scenes = sec(&Level::SaveCameraScenes);
    const Bytes spawns = sec(&Level::SaveMonsterSpawns);

    struct Case
    {
        uint32_t version;
        Bytes body;
        // The counts expected after loading, 0 where the version lacks the section. The dungeons
        // column serves for the nexus grids too, since both come in together.
        uint32_t planes, slopeSets, dungeons, cylinders, traps, unitPaths, scenes, spawns;
    };
    // Neighbouring versions pin a gate from both sides: 102 and 103 for the slope sets, 108 and
    // 109 for the end of the camera planes, 109 and 110 for the unit paths. Version 150 shows that
    // a number above 112 is read with the same sections as 112.
    const Case cases[] = {
        {102, Concat({upToGrass, planes.GetBytes(), toEnvironment}), 2, 0, 0, 0, 0, 0, 0, 0},
        {103, Concat({upToGrass, planes.GetBytes(), toEnvironment, slopes}), 2, 1, 0, 0, 0, 0, 0, 0},
        {106, Concat({upToGrass, planes.GetBytes(), toEnvironment, slopes, dungeonsAndGrids}), 2, 1, 1, 0, 0, 0, 0, 0},
        {108, Concat({upToGrass, planes.GetBytes(), toEnvironment, slopes, dungeonsAndGrids, cylinders, traps}), 2, 1,
         1, 1, 1, 0, 0, 0},
        {109, Concat({upToGrass, toEnvironment, slopes, dungeonsAndGrids, cylinders, traps}), 0, 1, 1, 1, 1, 0, 0, 0},
        {110, Concat({upToGrass, toEnvironment, slopes, dungeonsAndGrids, cylinders, traps, unitPaths}), 0, 1, 1, 1, 1,
         1, 0, 0},
        {112, Concat({upToGrass, toEnvironment, slopes, dungeonsAndGrids, cylinders, traps, unitPaths, scenes, spawns}),
         0, 1, 1, 1, 1, 1, 1, 1},
        {150, Concat({upToGrass, toEnvironment, slopes, dungeonsAndGrids, cylinders, traps, unitPaths, scenes, spawns}),
         0, 1, 1, 1, 1, 1, 1, 1},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.version);
        Level level;
        uint64_t unread = 1;
        ASSERT_TRUE(LoadBytes(level, Concat({U32(c.version), c.body}), &unread));
        // Catches a section that the file holds but the loader passes over, which a successful
        // load alone would not reveal.
        EXPECT_EQ(unread, 0u);
        EXPECT_EQ(level.m_NumCameraPlanes, c.planes);
        EXPECT_EQ(level.m_NumSlopeNodeSets, c.slopeSets);
        EXPECT_EQ(level.m_NumDungeons, c.dungeons);
        EXPECT_EQ(level.m_NumNexusGrids, c.dungeons);
        EXPECT_EQ(level.m_NumTransLevelCylinders, c.cylinders);
        EXPECT_EQ(level.m_NumTraps, c.traps);
        EXPECT_EQ(level.m_NumUnitMovementPaths, c.unitPaths);
        EXPECT_EQ(level.m_NumCameraScenes, c.scenes);
        EXPECT_EQ(level.m_NumMonsterSpawns, c.spawns);
        // Plane 1, value 5 is the twelfth number written, 100 + 11 = 111, so it is right only if
        // both planes were read in full and in order.
        if (c.planes)
            EXPECT_EQ(level.m_pCameraPlaneData[1].m_Values[5], 111u);
    }
}

TEST(LevelFile, OlderHeadersReadWithoutTheFieldsTheyLack)
{
    struct Case
    {
        uint32_t subVersion;
        bool hasCount;
        uint32_t count;
        bool hasUniqueID;
        bool loads;
        uint32_t expectedMaps;
    };
    // Sub-version 4 has a mini-map count and a unique ID, 3 has only the ID, and 1 has neither.
    // Without a count there is exactly one image. A count of 3 is more than a level takes, and the
    // load must fail.
    const Case cases[] = {
        {4, true, 2, true, true, 2}, {4, true, 1, true, true, 1}, {3, false, 0, true, true, 1},
        {1, false, 0, false, true, 1}, {4, true, 3, true, false, 0},
    };
    for (const Case& c : cases)
    {
        // Packs both numbers into the trace: sub-version 4 with count 2 shows as 42.
        SCOPED_TRACE(c.subVersion * 10 + c.count);
        LittleEndianBuffer b;
        b.AppendU32(c.subVersion);
        b.AppendString(u"Name");
        b.AppendString(u"");
        b.AppendU32(V_MAX_ULONG);
        b.AppendU32(V_MAX_ULONG);
        b.AppendU16(300);
        b.AppendU16(200);
        b.AppendU16(3);
        b.AppendU32(4);
        b.AppendU8(1);
        const uint32_t maps = c.hasCount ? c.count : 1;
        if (c.hasCount)
            b.AppendU32(c.count);
        // The second condition keeps the case with count 3 from writing images; its load is
        // expected to fail anyway.
        for (uint32_t i = 0; i < maps && maps <= 2; ++i)
        {
            // Each image is filled with its own value, 0x40 or 0x41, so the check on the last
            // image also proves that the two were not swapped.
            Bytes image(Level::kMiniMapImageSize, static_cast<uint8_t>(0x40 + i));
            b.AppendBytes(image.data(), image.size());
        }
        if (c.hasUniqueID)
            b.AppendU32(77);
        Level level;
        // A value set beforehand shows whether the loader touched the field: a header without the
        // ID must leave the 5 standing.
        level.m_LastUniqueID = 5;
        const bool loaded = VorneTest::ReadRecord(b.GetBytes(), [&](V_File& f) { return level.LoadHeader(f); });
        ASSERT_EQ(loaded, c.loads);
        if (!c.loads)
            continue;
        EXPECT_EQ(level.m_MapName, V_String(u"Name"));
        EXPECT_EQ(level.m_MapWidth, 300u);
        EXPECT_EQ(level.m_MapDepth, 200u);
        EXPECT_EQ(level.m_GameTypes, 3u);
        EXPECT_EQ(level.m_MarkerType1Count, 4u);
        EXPECT_EQ(level.m_NumMiniMaps, c.expectedMaps);
        EXPECT_EQ(level.m_MiniMapImages[c.expectedMaps - 1][100], 0x40 + c.expectedMaps - 1);
        EXPECT_EQ(level.m_LastUniqueID, c.hasUniqueID ? 77u : 5u);
    }
}

TEST(LevelFile, SmallSectionsHaveTheirStatedBytes)
{
    Level level;
    // No players: the sub-version and the flag 0.
    EXPECT_EQ(Section([&](V_File& f) { return level.SavePlayers(f); }), Concat({U32(1), Bytes{0}}));
    // The empty string table is the 8-byte buffer {0, 8}.
    level.SetStringBuffer(level.m_StringTable);
    EXPECT_EQ(Section([&](V_File& f) { return level.SaveStringBuffer(f); }),
              Concat({U32(1), U32(8), U32(0), U32(8)}));
    // A player record is 80 bytes with its padding zeroed.
    level.m_NumPlayers = 1;
    level.m_pPlayerData = V_NewArray<PlayerData>(1, u"test", __LINE__);
    level.m_pPlayerData[0].m_IsActive = 1;
    const Bytes players = Section([&](V_File& f) { return level.SavePlayers(f); });
    // Sub-version, flag and count take 4 + 1 + 4 = 9 bytes, so the record begins at offset 9. Its
    // active flag is byte 72, and the 7 bytes of padding after it fill the record up to 80.
    ASSERT_EQ(players.size(), 4u + 1 + 4 + 80);
    EXPECT_EQ(players[9 + 72], 1u);
    EXPECT_EQ(Bytes(players.begin() + 9 + 73, players.end()), Bytes(7, 0));
    // Without terrain, each layer record of the terrain-layers section is its two flag bytes, and each layer's path
    // data block is the one byte 0.
    level.m_TerrainObjects[1].m_CloudsEnabled = 0;
    const Bytes layers = Section([&](V_File& f) { return level.SaveTerrainLayers(f); });
    // Sub-version, layer count, two bytes for each of two layers and 64 bytes more make 76, which
    // leaves no room for the weather values that older sub-versions keep in this section.
    ASSERT_EQ(layers.size(), 4u + 4 + 2 + 2 + 64);
    // Each pair is the terrain flag and the clouds flag. Only the second layer's clouds were
    // turned off, so the 1 in the first pair is the default of a new level.
    EXPECT_EQ(Bytes(layers.begin() + 8, layers.begin() + 12), (Bytes{0, 1, 0, 0}));
    EXPECT_EQ(Section([&](V_File& f) { return level.SavePathData(f); }), Concat({U32(2), U32(2), Bytes{0, 0}}));
}

TEST(LevelFile, OldTerrainLayerSectionsCopyTheirWeatherToTheBottomLayer)
{
    // Sub-versions 1 and 2 describe a single layer, with its clouds flag at the very end.
    // Sub-version 3 begins with a layer count and gives both flags of each layer before the
    // weather.
    for (uint32_t subVersion : {1u, 2u, 3u})
    {
        SCOPED_TRACE(subVersion);
        LittleEndianBuffer b;
        b.AppendU32(subVersion);
        if (subVersion == 3)
        {
            b.AppendU32(2);
            b.AppendU8(0); // no terrain, clouds off
            b.AppendU8(0);
            b.AppendU8(0);
            b.AppendU8(1);
        }
        else
            b.AppendU8(0);
        b.AppendU32(2);     // precipitation
        b.AppendU32(3);     // wind type
        // Minimum, maximum and value are all different, so a loader that took them in another
        // order would fail the checks on 40 and 60.
        b.AppendF32(10.0f); // humidity min, max, value
        b.AppendF32(90.0f);
        b.AppendF32(40.0f);
        b.AppendF32(5.0f); // wind speed min, max, value
        b.AppendF32(60.0f);
        b.AppendF32(30.0f);
        for (float v : {0.0f, 1.0f, 0.0f, 0.0f})
            b.AppendF32(v);
        b.AppendF32(0.5f); // variance
        if (subVersion == 3)
            b.AppendZeros(64); // rectangles and margins
        else
            b.AppendZeros(33); // two blocks and a byte nothing reads
        b.AppendU32(0x11223344u);
        b.AppendF32(0.75f);
        if (subVersion != 3)
            b.AppendU8(0); // clouds off
        Level level;
        uint64_t unread = 1;
        // The unread count is taken inside the callback because the file is only at hand there.
        ASSERT_TRUE(VorneTest::ReadRecord(b.GetBytes(), [&](V_File& f)
                                          { return level.LoadTerrainLayers(f) && V_GetRemainingBytes(f, unread); }));
        EXPECT_EQ(unread, 0u);
        // The weather is in the file once, yet every layer's environment must hold it.
        for (const EnvironmentObjectStruct& e : level.m_EnvironmentObjects)
        {
            EXPECT_EQ(e.m_PrecipitationType, 2u);
            EXPECT_EQ(e.m_Humidity, 40.0f);
            EXPECT_EQ(e.m_MaxWindSpeed, 60.0f);
            EXPECT_EQ(e.m_WindDirection.y, 1.0f);
            EXPECT_EQ(e.m_FogOfWarColor.GetPacked(), 0x11223344u);
            EXPECT_EQ(e.m_FogOfWarValue, 0.75f);
        }
        // Clouds are on in a new level, so a 0 here was read from the file: from the layer's
        // second flag in sub-version 3, from the last byte in the older ones.
        EXPECT_EQ(level.m_TerrainObjects[0].m_CloudsEnabled, 0u);
    }
}

TEST(LevelFile, SaveWritesTheFileAndAFailedSaveKeepsTheOldOne)
{
    Win32TestFolder folder;
    V_String path;
    path = folder.Path(u"map.hvm").c_str();
    Level level;
    SampleLevel::Fill(level);
    ASSERT_TRUE(level.Save(path));
    const uint32_t savedSize = V_File::GetFileSize(path.GetBuffer());
    Level loaded;
    ASSERT_TRUE(loaded.Load(path));
    // The level keeps its file's name without folder and extension.
    EXPECT_EQ(loaded.m_LevelFileName, V_String(u"map"));
    EXPECT_EQ(loaded.m_NumTraps, 1u);

    // A marker with more properties than a record holds fails the markers section, after the header was written.
    level.m_pMarkerDataVersion2[0].m_NumProperties = MAX_MARKER_PROPERTIES + 1;
    EXPECT_FALSE(level.Save(path));
    // The size alone could match by chance, so the file is also loaded again. As the header is
    // written before the markers fail, a save straight onto the old file would have spoilt it by
    // now.
    EXPECT_EQ(V_File::GetFileSize(path.GetBuffer()), savedSize);
    ASSERT_TRUE(loaded.Load(path));
    EXPECT_EQ(loaded.m_NumTraps, 1u);

    // A file that cannot be opened is an answer for the caller to give, with no assertion: no name, a folder of the
    // name, a read-only file (the file layer refuses an immutable file and a read-only mount the same way).
    Level fresh;
    // The first level can no longer be saved because of its marker, so a refusal would prove
    // nothing with it. This one saves well, and only the target can be the cause.
    SampleLevel::Fill(fresh);
    V_String readOnly;
    readOnly = folder.Path(u"read-only.hvm").c_str();
    ASSERT_TRUE(fresh.Save(readOnly));
    const uint32_t readOnlySize = V_File::GetFileSize(readOnly.GetBuffer());
    // Set only after the file has been saved, since a save to a read-only file is what must fail
    // below.
    ASSERT_TRUE(V_File::SetAttributes(V_FILE_ATTRIBUTE_READONLY, readOnly.GetBuffer()));
    ASSERT_TRUE(V_File::CreateFolder(folder.Path(u"folder.hvm").c_str()));
    V_String folderPath;
    folderPath = folder.Path(u"folder.hvm").c_str();
    for (const V_String& target : {V_String(), folderPath, readOnly})
        EXPECT_FALSE(fresh.Save(target)) << VorneTest::ToUtf8(target.GetBuffer());
    // The refused saves must leave their targets alone: the file keeps its size and the folder is
    // still a folder.
    EXPECT_EQ(V_File::GetFileSize(readOnly.GetBuffer()), readOnlySize);
    EXPECT_TRUE(V_File::IsFolder(folderPath.GetBuffer()));
}

TEST(LevelFile, ABareNameMissingHereOpensFromTheMultiplayerFolder)
{
    Win32TestFolder folder;
    Level level;
    SampleLevel::Fill(level);
    V_String inMultiplayer;
    inMultiplayer = folder.Path(u"Levels\\Multiplayer\\duel.hvm").c_str();
    ASSERT_TRUE(V_File::CreateFolder(folder.Path(u"Levels\\Multiplayer").c_str()));
    ASSERT_TRUE(level.Save(inMultiplayer));

    char16_t previous[V_PATHNAME_CAPACITY + 1];
    // The current folder belongs to the whole process, and V_PathName has a start folder besides.
    // Both are noted here and put back below, or later tests would run inside this test's folder.
    ASSERT_TRUE(V_File::GetCurrentFolder(previous, V_PATHNAME_CAPACITY + 1));
    const V_PathName previousStart(V_PathName::GetStartFolder());
    ASSERT_TRUE(V_PathName::SetCurrentFolder(folder.Path().c_str()));
    Level loaded;
    // The results are kept and checked only after the folders are restored, so nothing between
    // here and there can leave the test early.
    const bool loadedBare = loaded.Load(V_String(u"duel.hvm"));
    const bool loadedMissing = loaded.Load(V_String(u"absent.hvm"));
    V_PathName::SetCurrentFolder(previousStart.GetBuffer());
    V_File::SetCurrentFolder(previous);
    EXPECT_TRUE(loadedBare);
    EXPECT_FALSE(loadedMissing);
}

TEST(LevelTerrain, LayersTakeTheirTerrainsFromTheManagerAndGiveThemBack)
{
    // Room for one terrain only, which lets the test run into the limit with the second layer.
    ASSERT_TRUE(V_TerrainManager::Init(1, V_TerrainArchives()));
    {
        Level level;
        EXPECT_FALSE(level.DoesTerrainExist());
        ASSERT_TRUE(level.CreateTerrain(V_TERRAIN_LAYER_BOTTOM));
        EXPECT_TRUE(level.DoesTerrainExist());
        EXPECT_NE(level.GetTerrain(V_TERRAIN_LAYER_BOTTOM), nullptr);
        EXPECT_EQ(level.GetTerrain(V_TERRAIN_LAYER_TOP), nullptr);
        EXPECT_EQ(V_TerrainManager::GetNumTerrains(), 1u);

        // The bottom layer already has a terrain, so a second one is refused before the manager
        // comes into it.
        VorneTest::ExpectAssertion(u"m_TerrainObjects[ terrainLayer ].m_hTerrainObject == V_INVALID_HANDLE");
        EXPECT_FALSE(level.CreateTerrain(V_TERRAIN_LAYER_BOTTOM));
        // The top layer is free, but the manager's only terrain is taken, so this time the
        // assertion is about the handle that came back invalid.
        VorneTest::ExpectAssertion(u"m_TerrainObjects[ terrainLayer ].m_hTerrainObject != V_INVALID_HANDLE");
        EXPECT_FALSE(level.CreateTerrain(V_TERRAIN_LAYER_TOP));
        // No assertion is announced for this call: an invalid layer is simply answered with false.
        EXPECT_FALSE(level.CreateTerrain(V_TERRAIN_LAYER_INVALID));

        level.DestroyTerrain(V_TERRAIN_LAYER_BOTTOM);
        EXPECT_FALSE(level.DoesTerrainExist());
        EXPECT_EQ(V_TerrainManager::GetNumTerrains(), 0u);
        // Succeeds where it failed above, because the bottom layer has given its terrain back. It
        // is left in place on purpose, for the end of the block to release.
        ASSERT_TRUE(level.CreateTerrain(V_TERRAIN_LAYER_TOP));
        // The level gives its terrains back when it shuts down, as when a map is closed.
    }
    // Checked outside the block, once the level's destructor has run, and while the manager is
    // still up to be asked.
    EXPECT_EQ(V_TerrainManager::GetNumTerrains(), 0u);

    // A manager shut down first has taken the terrain with it; the level only forgets its handle.
    ASSERT_TRUE(V_TerrainManager::Init(1, V_TerrainArchives()));
    {
        Level level;
        ASSERT_TRUE(level.CreateTerrain(V_TERRAIN_LAYER_TOP));
        // The level outlives the manager here: its destructor runs at the closing brace, when the
        // terrain behind its handle is already gone.
        V_TerrainManager::Shutdown();
    }
}
