// Seeds of the hyper-terrain block's fuzz target: blocks written by the layer's own writer over the sample level's
// terrain (an empty one, and one with two small patches, raised and coloured), and one with a raw version-1.0 patch.
// Seeds of the first-generation record's target: small grids of both versions.
#include "FuzzSeedSet.h"

#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/fuzz/FuzzHeadlessRasterizer.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/V_TerrainManager.h"
#include "game/Level.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "sampledata/level/SampleLevel.h"
#include "sampledata/terrain/HyperTerrainRecordWriter.h"

#include <cstdlib>

namespace
{
std::vector<uint8_t> BlockBytes(V_HyperTerrain2Layer& layer)
{
    V_File file;
    uint64_t size = 0;
    if (!file.OpenMemoryForWrite(u"block.bin") || !layer.Write(file) || !file.GetSize64(size))
        return {};
    std::vector<uint8_t> bytes(file.GetMemoryData(), file.GetMemoryData() + size);
    file.AbandonWriting();
    file.Close();
    return bytes;
}

// One patch of size 2 at (8, 8), its 289 vertices stored raw (20 bytes each), as version 1.0 wrote them.
std::vector<uint8_t> RawBlock()
{
    LittleEndianBuffer out;
    out.AppendF32(1.0f);
    out.AppendU32(1);
    for (float value : {1.0f, 8.0f, 8.0f})
        out.AppendF32(value);
    out.AppendI32(2);
    for (float value : {2.0f, 2.0f, 8.0f, 10.0f, 10.0f, 8.0f, 9.0f, 9.0f, 0.5f, 1.0f, 3.0f})
        out.AppendF32(value);
    for (uint32_t count : {17u, 17u, 289u})
        out.AppendU32(count);
    for (uint32_t i = 0; i < 289; ++i)
    {
        for (float value : {1.0f, 0.75f, 0.5f, 0.0f})
            out.AppendF32(value);
        out.AppendU32(0xFF000000u | i);
    }
    out.AppendU32(0xFFFFFFFFu);
    out.AppendI32(4);
    out.AppendU32(50);
    out.AppendF32(0.0f);
    out.AppendF32(0.75f);
    return out.TakeBytes();
}
} // namespace

void AddHyperTerrainSeeds(FuzzSeedSet& seeds)
{
    for (uint32_t version : {100u, 101u})
    {
        HyperTerrainRecordWriter record;
        record.version = version;
        record.tilesAcross = record.tilesDeep = 4;
        record.vertsPerTileEdge = version == 100 ? 3 : 7;
        // No texture (0xFFFFFFFF) loads nothing: the target has no texture archive.
        record.textureIDs = {0xFFFFFFFFu, 0xFFFFFFFFu};
        record.tileTextureIDs = {0xFFFFFFFFu, 5};
        record.levels = {0, 10, 200, 255, 3};
        record.visibility = {1, 0, 1};
        seeds.Add("fuzz_hyper_terrain_record", record.Build());
    }
    if (!FuzzInitHeadlessDevice())
        return;
    if (V_TerrainManager::Init(1, V_TerrainArchives()) && V_HyperTerrain2Manager::Init())
    {
        Level level;
        if (SampleLevel::AddTerrainLayers(level, 1, 64.0f, 64.0f))
        {
            const HVHYPERTERRAINLAYER hLayer = V_HyperTerrain2Manager::CreateLayer(level.GetTerrain(V_TERRAIN_LAYER_TOP));
            if (V_HyperTerrain2Layer* pLayer = V_HyperTerrain2Manager::GetLayer(hLayer))
            {
                seeds.Add("fuzz_hyper_terrain_block", BlockBytes(*pLayer));
                pLayer->CreatePatch(8.0f, 8.0f, 3, 0.25f, 3, 40, V_HYPER_TERRAIN_NO_TEXTURE);
                pLayer->CreatePatch(16.0f, 8.0f, 2, 0.0f, 4, 40, V_HYPER_TERRAIN_NO_TEXTURE);
                pLayer->AdjustHeightAt(16.0f, 8.25f, 0.5f);
                pLayer->AdjustHeightAt(9.0f, 9.0f, 0.5f);
                pLayer->SetVertexColorAt(17.0f, 9.0f, 0x80402010u);
                seeds.Add("fuzz_hyper_terrain_block", BlockBytes(*pLayer));
            }
            V_HyperTerrain2Manager::ReleaseLayer(hLayer);
        }
        seeds.Add("fuzz_hyper_terrain_block", RawBlock());
    }
    V_HyperTerrain2Manager::Shutdown();
    V_TerrainManager::Shutdown();
    V_Rasterizer::Kill();
}
