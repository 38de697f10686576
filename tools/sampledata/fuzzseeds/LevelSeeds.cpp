// Seeds of the level file's fuzz target: levels written by the level's own writer, one with a record of every kind, a
// small one without images or nested records, and two with terrain layers (one with a hyper-terrain patch), which
// the target reads with the terrain managers running; and terrain-set files.
#include "FuzzSeedSet.h"

#include "game/pathing/PathingData.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/fuzz/FuzzHeadlessRasterizer.h"
#include "V_Terrain/V_TerrainManager.h"
#include "V_Terrain/water/V_WaterManager.h"
#include "sampledata/TerrainSetWriter.h"
#include "sampledata/level/SampleLevel.h"
#include "win32/Win32MessageBox.h"
#include "win32/Win32MessageBoxHandler.h"

#include <cstdlib>

namespace
{
// The path-data section of a level over the 16 x 16 grids the path-data target reads into, with the sample
// categories (or the first count of them), roadblocks, forbidden tiles and built regions, behind the target's
// selector byte (1: the regions are rebuilt before the section is written again).
std::vector<uint8_t> PathDataSection(uint32_t count, uint8_t selector)
{
    V_Terrain grids[MAX_TERRAIN_LEVELS_PER_MAP];
    Level level;
    SampleLevel::AttachGrids(level, grids, MAX_TERRAIN_LEVELS_PER_MAP, 16.0f, 16.0f);
    const std::vector<PathingCategory> categories = SampleLevel::PathingCategories();
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        level.CreatePathData(layer, categories.data(), count);
    for (uint32_t y = 3; y < 12; ++y)
    {
        level.GetRoadBlockMap(0, 0)->SetBit(y * 16 + 9, false);
        level.GetUserImpassabilityMap(1, 0)->SetBit(y * 16 + 12, false);
    }
    level.BuildRegions(SampleLevel::SampleWaterDepth, 0);
    std::vector<uint8_t> bytes{selector};
    V_File file;
    uint64_t size = 0;
    if (file.OpenMemoryForWrite(u"path.bin") && level.SavePathData(file) && file.GetSize64(size))
        bytes.insert(bytes.end(), file.GetMemoryData(), file.GetMemoryData() + size);
    SampleLevel::DetachGrids(level);
    return bytes;
}
} // namespace

void AddLevelSeeds(FuzzSeedSet& seeds)
{
    for (const uint8_t selector : {uint8_t{0}, uint8_t{1}})
    {
        seeds.Add("fuzz_path_data", PathDataSection(4, selector));
        seeds.Add("fuzz_path_data", PathDataSection(2, selector));
    }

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

void AddLevelTerrainSeeds(FuzzSeedSet& seeds)
{
    if (!FuzzInitHeadlessDevice())
        return;
    if (V_TerrainManager::Init(MAX_TERRAIN_LEVELS_PER_MAP, V_TerrainArchives()) && V_HyperTerrain2Manager::Init() &&
        V_WaterManager::Init(8, V_WaterArchives(), nullptr, nullptr))
    {
        // One sub-quad-tree, and three by three of them: small grids, since every input of a level with ground
        // explodes and builds its whole vertex blocks.
        const struct
        {
            float tiles;
            uint32_t tilesPerSubQuadTree;
        } grounds[] = {{16.0f, 16}, {24.0f, 8}};
        for (const auto& ground : grounds)
        {
            Level level;
            SampleLevel::Fill(level);
            if (!SampleLevel::AddTerrainLayers(level, MAX_TERRAIN_LEVELS_PER_MAP, ground.tiles, ground.tiles,
                                               ground.tilesPerSubQuadTree))
                continue;
            SampleLevel::AddPathData(level);
            TerrainObjectStruct& top = level.m_TerrainObjects[V_TERRAIN_LAYER_TOP];
            if (!top.m_pHyperTerrainLayer)
            {
                top.m_hHyperTerrainLayer = V_HyperTerrain2Manager::CreateLayer(top.m_pTerrainObject);
                top.m_pHyperTerrainLayer = V_HyperTerrain2Manager::GetLayer(top.m_hHyperTerrainLayer);
            }
            if (top.m_pHyperTerrainLayer)
                top.m_pHyperTerrainLayer->CreatePatch(-8.0f, -8.0f, 2, 0.25f, 3, 40, V_HYPER_TERRAIN_NO_TEXTURE);
            seeds.Add("fuzz_level_file", SampleLevel::SaveToBytes(level));
        }
    }
    V_WaterManager::Shutdown();
    V_HyperTerrain2Manager::Shutdown();
    V_TerrainManager::Shutdown();
    V_Rasterizer::Kill();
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
