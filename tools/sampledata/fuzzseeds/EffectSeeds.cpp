// Seeds of the effect system's fuzz targets: the three sample effects, which hold every kind of record, and a file
// with no definitions; the sample UV-animation and texture-animation files behind the animation target's selector
// (0 UV, 1 texture).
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

    const std::string animations = "fuzz_animation_files";
    seeds.AddWithSelector(animations, 0, SampleEffects::WaterBumpUVAFile());
    seeds.AddWithSelector(animations, 0, SampleEffects::GrassSwayUVAFile());
    seeds.AddWithSelector(animations, 1, SampleEffects::StillWaterTextureAnimationFile());
}
