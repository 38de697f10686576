/*
 * Checks the per-layer environment, time-of-day and grass settings of a level, in memory and
 * through their file sections, and a few game constants. The file tests write a section to one
 * file in a temporary folder, reopen it and load it into a level. Sections carry on from one
 * another in the same open file, so they must be loaded in the order they were saved. Older
 * layouts are written field by field, which fixes the byte order the loaders have to accept.
 */
#include "game/GameConstants.h"
#include "game/Level.h"

#include "ScriptedMessageBoxes.h"
#include "V_Standard/files/V_FileFields.h"
#include "Win32TestFolder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

namespace
{
// Writes with the given writer into a file of the folder, then opens it for reading.
bool WriteThenOpen(const Win32TestFolder& folder, V_File& file, const std::function<bool(V_File&)>& write)
{
    // ReadAll opens this same name, so it sees whatever the latest call wrote.
    const std::u16string path = folder.Path(u"section.bin");
    V_File out;
    // The writer is closed before the file is opened for reading, so no bytes are left waiting in
    // a buffer. The first failing step ends the chain and file is not opened.
    if (!out.OpenForWrite(path.c_str(), false, false) || !write(out) || !out.Close())
        return false;
    return file.OpenForRead(path.c_str());
}

std::vector<uint8_t> ReadAll(const Win32TestFolder& folder)
{
    V_File file;
    std::vector<uint8_t> bytes;
    // A file that can't be opened or measured gives an empty vector, the same result as an empty
    // file.
    if (!file.OpenForRead(folder.Path(u"section.bin").c_str()))
        return bytes;
    uint32_t size = 0;
    if (!file.GetSize(size))
        return bytes;
    bytes.resize(size);
    if (!bytes.empty())
        file.Read(bytes.data(), 1, static_cast<uint32_t>(bytes.size()));
    return bytes;
}
} // namespace

TEST(Level, HumidityAndWindBoundsPushEachOther)
{
    Level level;
    level.SetMaxHumidity(0, 50.0f);
    // A minimum of 99 is above the maximum of 50, so the maximum is pushed up to 100. Below, a
    // maximum of 1 pushes the minimum of 20 down to 0 in the same way.
    level.SetMinHumidity(0, 99.0f);
    EXPECT_EQ(level.GetMinHumidity(0), 99.0f);
    EXPECT_EQ(level.GetMaxHumidity(0), 100.0f);
    level.SetMinHumidity(0, 20.0f);
    level.SetMaxHumidity(0, 1.0f);
    EXPECT_EQ(level.GetMaxHumidity(0), 1.0f);
    EXPECT_EQ(level.GetMinHumidity(0), 0.0f);
    // The humidity itself is held within the bounds: 70 is cut to the maximum of 1 set above.
    level.SetHumidity(0, 70.0f);
    EXPECT_EQ(level.GetHumidity(0), 1.0f);

    level.SetMaxWindSpeed(1, 40.0f);
    // The requested 120 is cut to 99, not 100, which leaves the maximum room to stay above it.
    level.SetMinWindSpeed(1, 120.0f);
    EXPECT_EQ(level.GetMinWindSpeed(1), 99.0f);
    EXPECT_EQ(level.GetMaxWindSpeed(1), 100.0f);

    // A bad layer changes nothing and reads the neutral values.
    level.SetHumidity(2, 10.0f);
    level.SetMinHumidity(V_TERRAIN_LAYER_INVALID, 10.0f);
    EXPECT_EQ(level.GetHumidity(2), 0.0f);
    EXPECT_EQ(level.GetPrecipitationType(2), V_MAX_ULONG);
    // The expected assertion text is registered before the call that raises it.
    VorneTest::ExpectAssertion(u"terrainLayer != V_TERRAIN_LAYER_INVALID");
    EXPECT_EQ(level.GetEnvironmentMap(V_TERRAIN_LAYER_INVALID), V_MAX_ULONG);
    VorneTest::ExpectAssertion(u"terrainLayer < MAX_TERRAIN_LEVELS_PER_MAP");
    level.SetGrassDensity(2, 6);
}

TEST(Level, EnvironmentSectionsRoundTripByteForByte)
{
    Win32TestFolder folder;
    Level level;
    level.SetMinHumidity(1, 10.0f);
    level.SetWindType(0, 3);
    level.m_EnvironmentObjects[1].m_EnvironmentIDList.AddTail(7);
    level.m_EnvironmentObjects[1].m_EnvironmentIDList.AddTail(9);
    level.SetGrassHeight(1, 2.5f);
    // A count of two takes in index 1, where the key frame goes.
    level.m_NumTimeOfDayDatas = 2;
    LightKeyFrameData key;
    key.m_Time = 0.5f;
    key.m_Radius = 3.0f;
    level.m_TimeOfDayData[1].m_KeyFrameList.AddTail(key);
    // The count is a separate field beside the list, so adding to the list by hand means setting
    // it too.
    level.m_TimeOfDayData[1].m_NumberOfKeyFrames = 1;

    // The && chain stops at the first section that fails; the loads below follow the same order.
    const auto save = [&level](V_File& file)
    { return level.SaveEnvironment(file) && level.SaveTimeOfDay(file) && level.SaveGrassSettings(file); };
    V_File file;
    ASSERT_TRUE(WriteThenOpen(folder, file, save));
    // ReadAll uses its own V_File, so the read position of file stays at the start for the loads
    // that follow.
    const std::vector<uint8_t> first = ReadAll(folder);

    Level loaded;
    ASSERT_TRUE(loaded.LoadEnvironment(file));
    ASSERT_TRUE(loaded.LoadTimeOfDay(file));
    ASSERT_TRUE(loaded.LoadGrassSettings(file));
    file.Close();
    EXPECT_EQ(loaded.GetMinHumidity(1), 10.0f);
    EXPECT_EQ(loaded.GetWindType(0), 3u);
    EXPECT_EQ(loaded.m_EnvironmentObjects[1].m_EnvironmentIDList.GetSize(), 2u);
    EXPECT_EQ(loaded.GetGrassHeight(1), 2.5f);
    ASSERT_EQ(loaded.m_TimeOfDayData[1].m_KeyFrameList.GetSize(), 1u);
    EXPECT_EQ(loaded.m_TimeOfDayData[1].m_KeyFrameList.GetFirst()->m_Radius, 3.0f);

    const auto saveLoaded = [&loaded](V_File& out)
    { return loaded.SaveEnvironment(out) && loaded.SaveTimeOfDay(out) && loaded.SaveGrassSettings(out); };
    V_File again;
    ASSERT_TRUE(WriteThenOpen(folder, again, saveLoaded));
    again.Close();
    // Comparing whole files also covers the stored fields that have no check of their own above.
    EXPECT_EQ(ReadAll(folder), first);

    // Read again into the same level, as the editor's document reads one level after another: the identifier lists
    // are the file's alone.
    loaded.m_EnvironmentObjects[0].m_EnvironmentIDList.AddTail(5);
    V_File reread;
    ASSERT_TRUE(reread.OpenForRead(folder.Path(u"section.bin").c_str()));
    // The environment section comes first in the file, so it can be read again without the other
    // two.
    ASSERT_TRUE(loaded.LoadEnvironment(reread));
    reread.Close();
    // Loading has to empty the lists first: otherwise the 5 would remain here, and layer 1 would
    // hold four identifiers instead of two.
    EXPECT_EQ(loaded.m_EnvironmentObjects[0].m_EnvironmentIDList.GetSize(), 0u);
    EXPECT_EQ(loaded.m_EnvironmentObjects[1].m_EnvironmentIDList.GetSize(), 2u);

    // Cut anywhere, the sections fail instead of reading past the end.
    for (size_t size = 0; size < first.size(); size += 7)
    {
        // Sizes run 0, 7, 14 and so on, staying below the full length, so at least one byte is
        // missing each time.
        V_File cut;
        const std::vector<uint8_t> bytes(first.begin(), first.begin() + static_cast<long>(size));
        ASSERT_TRUE(WriteThenOpen(folder, cut, [&bytes](V_File& out)
                                  { return bytes.empty() || out.Write(bytes.data(), 1, static_cast<uint32_t>(bytes.size())); }));
        Level partial;
        // Sections that lie wholly before the cut may load; it is enough that one of the three
        // fails.
        EXPECT_FALSE(partial.LoadEnvironment(cut) && partial.LoadTimeOfDay(cut) && partial.LoadGrassSettings(cut))
            << size;
    }
}

TEST(Level, OlderSubVersionsReadWithTheirDefaults)
{
    Win32TestFolder folder;
    // Grass sub-version 1: one record, both layers get it with UV animation 547.
    {
        V_File file;
        ASSERT_TRUE(WriteThenOpen(folder, file,
                                  [](V_File& out)
                                  {
                                      GrassSettingsStruct grass;
                                      grass.m_UVAnimationID = 12;
                                      grass.m_Density = 6;
                                      // The five floats are written straight from the struct,
                                      // starting at m_Springiness, so this relies on them being
                                      // adjacent members in file order.
                                      return V_WriteU32(out, 1) && V_WriteU32(out, grass.m_UVAnimationID) &&
                                             V_WriteU32(out, grass.m_Density) && V_WriteF32s(out, &grass.m_Springiness, 5) &&
                                             V_WriteU32(out, grass.m_Tint.GetPacked()) && V_WriteU8(out, 0);
                                  }));
        Level level;
        ASSERT_TRUE(level.LoadGrassSettings(file));
        // The stored animation 12 is dropped for 547, while the density of 6 and the use flag of 0
        // reach layer 1 as well.
        EXPECT_EQ(level.GetGrassUVAnimation(0), 547u);
        EXPECT_EQ(level.GetGrassUVAnimation(1), 547u);
        EXPECT_EQ(level.GetGrassDensity(1), 6u);
        EXPECT_FALSE(level.GetUseGrass(1));
    }
    // Time of day sub-version 1: one record, the position vector (64, 0, 128, 0), the rim colour white.
    {
        V_File file;
        ASSERT_TRUE(WriteThenOpen(folder, file,
                                  [](V_File& out)
                                  {
                                      return V_WriteU32(out, 1) && V_WriteU8(out, 1) && V_WriteU32(out, 0xFF102030u) &&
                                             V_WriteF32(out, 0.5f) && V_WriteF32(out, 0.2f) && V_WriteF32(out, 100.0f) &&
                                             V_WriteF32(out, 0.8f) && V_WriteF32(out, 0.4f) && V_WriteF32(out, 0.9f) &&
                                             V_WriteU32(out, 0);
                                  }));
        Level level;
        ASSERT_TRUE(level.LoadTimeOfDay(file));
        EXPECT_EQ(level.m_NumTimeOfDayDatas, 1u);
        // The position and both extra colours are not in the record, so they come from defaults.
        // The day duration is the third float written.
        EXPECT_EQ(level.m_TimeOfDayData[0].m_PositionVector.z, 128.0f);
        EXPECT_EQ(level.m_TimeOfDayData[0].m_ExtraColor1.GetPacked(), 0xFFFFFFFFu);
        EXPECT_EQ(level.m_TimeOfDayData[0].m_ExtraColor2.GetPacked(), 0x88000000u);
        EXPECT_EQ(level.m_TimeOfDayData[0].m_DayDuration, 100.0f);
    }
    // Environment sub-version 1: the top layer only; the bottom layer takes its sky, keeps its own defaults.
    {
        V_File file;
        ASSERT_TRUE(WriteThenOpen(folder, file,
                                  [](V_File& out)
                                  {
                                      return V_WriteU32(out, 1) && V_WriteU8(out, 0) && V_WriteU32(out, 0xFF336699u) &&
                                             V_WriteF32(out, 8.0f) && V_WriteF32(out, 4.0f) && V_WriteU32(out, 3);
                                  }));
        Level level;
        // Set before the load to show that only the sky is copied to the bottom layer; its
        // humidity must survive.
        level.SetHumidity(1, 20.0f);
        ASSERT_TRUE(level.LoadEnvironment(file));
        EXPECT_EQ(level.m_EnvironmentObjects[1].m_UseSkyBox, 0);
        EXPECT_EQ(level.m_EnvironmentObjects[1].m_SkyID, 3u);
        EXPECT_EQ(level.m_EnvironmentObjects[1].m_SkyDomeWrapU, 8.0f);
        EXPECT_EQ(level.GetHumidity(1), 20.0f);
        // The old record holds no wind values, so this is the default maximum.
        EXPECT_EQ(level.GetMaxWindSpeed(0), 100.0f);
    }
    // A time-of-day count above the two layers fails the section.
    {
        V_File file;
        // Sub-version 2 puts a record count after the version. A count of 3 would reach index 2,
        // past the last layer, 1.
        ASSERT_TRUE(WriteThenOpen(folder, file, [](V_File& out) { return V_WriteU32(out, 2) && V_WriteU32(out, 3); }));
        Level level;
        EXPECT_FALSE(level.LoadTimeOfDay(file));
    }
}

TEST(GameConstants, TextsFitTheirStringsAndTeamColoursAreBounded)
{
    EXPECT_EQ(GAME_INI_FILE_NAME.GetSize(), 7u);
    EXPECT_TRUE(GAME_MULTIPLAYER_LEVELS_FOLDER.IsEqual(V_String(u"\\Levels\\Multiplayer\\")));
    // Comparing bits leaves no room for rounding: these are the floats nearest to 1/15, 1/30 and
    // 1/60.
    EXPECT_EQ(std::bit_cast<uint32_t>(GAME_FLOAT_3), 0x3D888889u);
    EXPECT_EQ(std::bit_cast<uint32_t>(GAME_FLOAT_9), 0x3D088889u);
    EXPECT_EQ(std::bit_cast<uint32_t>(GAME_FLOAT_8), 0x3C888889u);
    SetTeamColor(2, V_Color(0xFF112233u));
    EXPECT_EQ(GetTeamColor(2).GetPacked(), 0xFF112233u);
    // Index 8 is out of range: the write is ignored and the read gives a packed 0, not the white
    // just passed.
    SetTeamColor(8, V_Color(0xFFFFFFFFu));
    EXPECT_EQ(GetTeamColor(8).GetPacked(), 0u);
    // Team colours outlive the test, so the changed one is set to a default colour for whatever
    // runs next in the process.
    SetTeamColor(2, V_Color());
}
