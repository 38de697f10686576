// Seeds of the platform layers' fuzz targets.
#include "FuzzSeedSet.h"

#include "pkware/PkWare.h"
#include "sampledata/effects/SampleShaderEffects.h"

#include <string>

namespace
{
// The text mixes a path repeated in full, a short two-letter cycle, digits and two near-equal
// phrases, so the compressor meets both near and far matches as well as unrepeated bytes.
const std::string kText = "Terrain\\Sets\\Grassland.vts Terrain\\Sets\\Grassland.vts AIAIAIAIAIAIA 0123456789 "
                          "the quick brown fox jumps over the lazy dog, the quick brown fox jumps again";
}

void AddPlatformSeeds(FuzzSeedSet& seeds)
{
    for (unsigned int dictionary : {1024u, 2048u, 4096u})
    {
        // Twice the text plus 64 bytes leaves room for a result that grows instead of shrinking. A
        // failed call adds no seed for that dictionary size.
        std::vector<uint8_t> packed(kText.size() * 2 + 64);
        uint32_t packedSize = 0;
        if (PkImplodeBuffer(kText.data(), uint32_t(kText.size()), packed.data(), uint32_t(packed.size()),
                            &packedSize, dictionary))
        {
            // Cuts the buffer to the bytes really produced; otherwise the seed would carry a tail
            // of zeros.
            packed.resize(packedSize);
            seeds.Add("fuzz_pkware_explode", packed);
        }
    }
    const std::vector<uint8_t> text(kText.begin(), kText.end());
    for (uint8_t dictionary = 0; dictionary < 3; ++dictionary)
        seeds.AddWithSelector("fuzz_pkware_roundtrip", dictionary, text);
    for (const auto* list : {&SampleShaderEffects::Effects(), &SampleShaderEffects::Includes()})
        for (const SampleShaderEffect& effect : *list)
        {
            const std::string source = effect.m_Source;
            seeds.Add("fuzz_effect_source", std::vector<uint8_t>(source.begin(), source.end()));
        }
}
