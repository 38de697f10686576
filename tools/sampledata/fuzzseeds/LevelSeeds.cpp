// Seeds of the level file's fuzz target: levels written by the level's own writer, one with a record of every kind
// and a small one without images or nested records; and terrain-set files.
#include "FuzzSeedSet.h"

#include "sampledata/TerrainSetWriter.h"
#include "sampledata/level/SampleLevel.h"
#include "win32/Win32MessageBox.h"

void AddLevelSeeds(FuzzSeedSet& seeds)
{
    Level full;
    SampleLevel::Fill(full);
    seeds.Add("fuzz_level_file", SampleLevel::SaveToBytes(full));

    // Saving without a camera boundary raises a report; it is expected here.
    MessageBoxHandler previous =
        SetMessageBoxHandler([](HWND, const std::u16string&, const std::u16string&, UINT) { return IDIGNORE; });
    Level small;
    SampleLevel::Fill(small);
    small.m_NumMiniMaps = 0;
    small.FreeCameraBoundaryData();
    small.FreeDungeonData();
    small.FreeMonsterSpawnData();
    seeds.Add("fuzz_level_file", SampleLevel::SaveToBytes(small));
    SetMessageBoxHandler(previous);
}

void AddTerrainSetSeeds(FuzzSeedSet& seeds)
{
    TerrainSetWriter plain(u"Grassland");
    seeds.Add("fuzz_terrain_set", plain.Build());
    TerrainSetWriter named(u"Cavern");
    named.m_Tiles[3].m_Name = u"Rock";
    named.m_Groups[1].m_TextureNames[15][3] = u"RockDetail";
    named.m_BaseTexture = {1, 2, 3};
    seeds.Add("fuzz_terrain_set", named.Build());
}
