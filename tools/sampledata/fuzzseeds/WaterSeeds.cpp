// Seeds of the water record's fuzz target: water surfaces written by the water's own writer, one with channels of
// every coordinate count, waves and an effect, and a small one with a single channel.
#include "FuzzSeedSet.h"

#include "V_Rasterizer/fuzz/FuzzHeadlessRasterizer.h"
#include "V_Standard/files/V_File.h"
#include "V_Terrain/water/V_Water.h"
#include "V_Terrain/water/V_WaterInitParams.h"

#include <cstdlib>
#include <initializer_list>

namespace
{
// Each number in coordinates makes one texture channel with that many coordinates, so {1, 2, 3, 4}
// gives four channels. The grid resolution is 1, so the world size in units is also the number of
// cells.
std::vector<uint8_t> WaterBytes(uint32_t across, uint32_t deep, std::initializer_list<uint32_t> coordinates,
                                uint32_t numWaves, uint32_t numEffects)
{
    V_WaterInitParams params;
    params.SetGridResolution(1.0f);
    params.SetWorldSize(static_cast<float>(across), static_cast<float>(deep));
    params.SetPosition(V_Vector(4.0f, 8.0f, 2.0f, 0.0f));
    params.SetLeafNodeSize(4, 4);
    params.SetSubQuadTreeSize(8, 8);
    params.SetNumTextureChannels(static_cast<uint32_t>(coordinates.size()));
    uint32_t i = 0;
    for (const uint32_t count : coordinates)
    {
        params.SetTextureChannelCommon(i, i % 2 == 0);
        params.SetTextureChannelNumCoordinates(i, count);
        // The increment sits in the last use of i; a further channel call has to go above this
        // line or it would address the next channel.
        params.SetTextureChannelTilesPerTexture(i++, 4, 4);
    }
    params.SetNumWaveFunctions(numWaves);
    for (uint32_t wave = 0; wave < numWaves; ++wave)
    {
        params.SetWaveAmplitude(wave, 0.25f * static_cast<float>(wave + 1));
        params.SetWavelength(wave, 2.0f);
        params.SetWaveSpeed(wave, 1.5f);
    }
    params.SetNumWaterEffects(numEffects);
    for (uint32_t effect = 0; effect < numEffects; ++effect)
        params.SetEffectID(effect, 10 + effect);
    V_Water water;
    V_File file;
    uint64_t size = 0;
    // Each step needs the one before it, and the first failure yields an empty vector.
    if (!water.Init(params) || !file.OpenMemoryForWrite(u"water.bin") || !water.Save(file) || !file.GetSize64(size))
        return {};
    return std::vector<uint8_t>(file.GetMemoryData(), file.GetMemoryData() + size);
}
} // namespace

void AddWaterSeeds(FuzzSeedSet& seeds)
{
    // Without a device no water seeds are added and nothing is reported.
    if (!FuzzInitHeadlessDevice())
        return;
    seeds.Add("fuzz_water_record", WaterBytes(12, 8, {1, 2, 3, 4}, 2, 1));
    seeds.Add("fuzz_water_record", WaterBytes(4, 4, {2}, 0, 0));
    // Both water objects are local to WaterBytes and already gone here, so none outlives the
    // device.
    V_Rasterizer::Kill();
}
