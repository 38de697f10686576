// Seeds of the effect system's fuzz target: the three sample effects, which hold every kind of record, and a file
// with no definitions.
#include "FuzzSeedSet.h"

#include "V_Effects/data/V_EffectData.h"
#include "sampledata/effects/SampleEffects.h"

void AddEffectSeeds(FuzzSeedSet& seeds)
{
    const std::string target = "fuzz_effect_data";
    seeds.Add(target, SampleEffects::CampfireFile());
    seeds.Add(target, SampleEffects::LightningFile());
    seeds.Add(target, SampleEffects::FireworksFile());
    V_EffectData empty;
    seeds.Add(target, SampleEffects::EffectFile(empty));
}
