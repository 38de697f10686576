// Reads arbitrary bytes as the path-data section of a level whose two layers have small terrain grids and the
// sample pathing categories, and writes the section again, as opening and saving a level do. The first byte is a
// selector: when its two low bits are 01, the regions are rebuilt from the maps read before the write, as the editor
// does after opening (the build costs far more than the read, so it is done for a quarter of the inputs). Every
// outcome must be a clean true or false with no report: any message box aborts.
#include "game/Level.h"
#include "game/pathing/PathingData.h"
#include "sampledata/level/SampleLevel.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/fuzz/FuzzEngine.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

namespace
{
constexpr float kGridTiles = 16.0f;

struct Grids
{
    Grids()
    {
        FuzzStartEngine();
        level = std::make_unique<Level>();
        SampleLevel::AttachGrids(*level, terrains, MAX_TERRAIN_LEVELS_PER_MAP, kGridTiles, kGridTiles);
    }
    V_Terrain terrains[MAX_TERRAIN_LEVELS_PER_MAP];
    // The categories the level's records are made from, as the document keeps its table.
    const std::vector<PathingCategory> categories = SampleLevel::PathingCategories();
    // One level for every input (it is large to make); each input starts from fresh path data.
    std::unique_ptr<Level> level;
};

Grids& SharedGrids()
{
    static Grids grids;
    return grids;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0 || size > 1u << 20)
        return 0;
    const bool rebuildRegions = (data[0] & 3) == 1;
    ++data;
    --size;
    Grids& grids = SharedGrids();
    Level* level = grids.level.get();
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        level->CreatePathData(layer, grids.categories.data(), static_cast<uint32_t>(grids.categories.size()));
    V_File file;
    if (file.OpenMemoryBytes(data, static_cast<uint32_t>(size), u"fuzz.bin") && level->LoadPathData(file))
    {
        if (rebuildRegions)
            level->BuildRegions(SampleLevel::SampleWaterDepth, 0);
        V_File output;
        if (output.OpenMemoryForWrite(u"out.bin"))
            level->SavePathData(output);
    }
    // What one input allocated is all freed before the next.
    for (uint32_t layer = 0; layer < MAX_TERRAIN_LEVELS_PER_MAP; ++layer)
        level->FreePathData(layer);
    return 0;
}
