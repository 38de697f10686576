// fuzzseeds <folder>: writes the seed corpus of every fuzz target into <folder>/<target>/.
#include "FuzzSeedSet.h"

#include "V_Standard/V_Standard.h"

#include <cstdio>

int main(int argc, char** argv)
{
    // The exit code is 2 for wrong arguments, 1 when the corpus could not be written and 0 on
    // success.
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: fuzzseeds <folder>\n");
        return 2;
    }
    // The engine core has to be up before the seeds are built, as many come from engine classes.
    V_Standard::Init();
    FuzzSeedSet seeds;
    AddPlatformSeeds(seeds);
    AddStandardSeeds(seeds);
    AddResourceSeeds(seeds);
    AddRasterizerSeeds(seeds);
    AddSoundSeeds(seeds);
    AddLevelSeeds(seeds);
    AddTerrainSetSeeds(seeds);
    AddTerrainSeeds(seeds);
    AddModelSeeds(seeds);
    AddWaterSeeds(seeds);
    AddHyperTerrainSeeds(seeds);
    AddLevelTerrainSeeds(seeds);
    AddEffectSeeds(seeds);
    AddClothSeeds(seeds);
    AddEditorSeeds(seeds);
    // The result is kept rather than returned at once, so the shutdown below also runs after a
    // failed write.
    const bool written = seeds.WriteTo(argv[1]);
    V_Standard::Shutdown();
    if (!written)
    {
        std::fprintf(stderr, "fuzzseeds: could not write into %s\n", argv[1]);
        return 1;
    }
    std::printf("fuzzseeds: seeds of %zu fuzz targets written to %s\n", seeds.GetNumTargets(), argv[1]);
    return 0;
}
