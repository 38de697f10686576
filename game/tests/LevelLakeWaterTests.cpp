/*
 * Puts a water surface on the first lake of the sample level, saves the level to memory and reads
 * it back, whole or cut short. One test demands that the reloaded level saves to the same bytes;
 * the other shortens the bytes step by step and watches the number of live waters. That number is
 * global to V_WaterManager, so the original level's own water is counted in it too.
 */
#include "game/Level.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Terrain/tests/WaterTestBuilders.h"
#include "sampledata/level/SampleLevel.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

bool LoadLevelBytes(Level& level, const Bytes& bytes, size_t size)
{
    level.ClearStorage();
    V_File file;
    return file.OpenMemoryBytes(bytes.data(), static_cast<uint32_t>(size), u"level.hvm") && level.LoadFromFile(file);
}

// The sample level with a water surface on its first lake.
Bytes SaveLevelWithLakeWater(Level& level)
{
    SampleLevel::Fill(level);
    V_WaterInitParams params;
    WaterTest::FillParams(params, 24, 16, {2, 1});
    params.SetNumWaveFunctions(1);
    params.SetWaveAmplitude(0, 0.3f);
    level.m_pLakeData[0].m_hWaterObject = V_WaterManager::GetWaterObject(V_WaterManager::CreateWater(params));
    return level.m_pLakeData[0].m_hWaterObject ? SampleLevel::SaveToBytes(level) : Bytes();
}
} // namespace

using LevelLakeWater = WaterTest::WaterFixture;

TEST_F(LevelLakeWater, ALevelWithALakeSurfaceSavesLoadsAndSavesAgainByteForByte)
{
    Level original;
    const Bytes first = SaveLevelWithLakeWater(original);
    ASSERT_FALSE(first.empty());

    Level loaded;
    ASSERT_TRUE(LoadLevelBytes(loaded, first, first.size()));
    loaded.SetStringBuffer(loaded.m_StringTable);
    // Loading reverses each light's key frames, so they are turned back before the byte
    // comparison.
    SampleLevel::TurnLightKeyFramesRound(loaded);
    EXPECT_EQ(SampleLevel::SaveToBytes(loaded), first);
    const LakeData& lake = loaded.m_pLakeData[0];
    ASSERT_NE(lake.m_hWaterObject, nullptr);
    EXPECT_EQ(lake.m_hWaterObject->GetUserID(), lake.m_LakeID);
    EXPECT_EQ(lake.m_hWaterObject->m_NumTilesAcross, 24u);
    EXPECT_EQ(lake.m_hWaterObject->GetWaveAmplitude(0), 0.3f);
}

TEST_F(LevelLakeWater, EveryCutOfALevelWithALakeSurfaceFailsAndGivesItsWaterBack)
{
    Level original;
    const Bytes bytes = SaveLevelWithLakeWater(original);
    ASSERT_FALSE(bytes.empty());
    const uint32_t live = V_WaterManager::GetNumWaters();
    Level loaded;
    // Steps of 37 over the last 6000 bytes give 163 cuts. The bound is unsigned, so the level must
    // hold at least 6000 bytes.
    for (size_t cut = bytes.size() - 1; cut > bytes.size() - 6000; cut -= 37)
    {
        EXPECT_FALSE(LoadLevelBytes(loaded, bytes, cut)) << cut;
        // The original's water is already in live.
        EXPECT_LE(V_WaterManager::GetNumWaters(), live + 1) << "a failed read holds at most the water it read";
    }
    loaded.ClearStorage();
    EXPECT_EQ(V_WaterManager::GetNumWaters(), live);
}
