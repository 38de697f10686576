// Seeds of the terrain library's fuzz target: small terrain sections of every version the reader takes, written
// by the section writer of the sample-data tools around material records of the rasterizer's own writer.
#include "FuzzSeedSet.h"

#include "V_Rasterizer/materials/V_Material.h"
#include "V_Standard/files/V_File.h"
#include "sampledata/terrain/TerrainSectionWriter.h"
#include "win32/Win32Path.h"

#include <string>
#include <unistd.h>

namespace
{
// Writes a default material to a temporary disk file and returns its bytes. A failure anywhere
// gives an empty record, which the caller still puts into its sections.
std::vector<uint8_t> MaterialRecord()
{
    const std::string native = "/tmp/fuzzseeds_material_" + std::to_string(getpid());
    const std::u16string path = Win32FromNativePath(native);
    std::vector<uint8_t> bytes;
    V_Material material;
    V_File file;
    if (file.OpenForWrite(path.c_str()) && material.Write(file) && file.Close())
    {
        // 64 KiB of room for the read, cut afterwards to the length that came back.
        bytes.resize(1 << 16);
        bytes.resize(V_File::ReadWholeFile(path.c_str(), bytes.data(), uint32_t(bytes.size())));
    }
    unlink(native.c_str());
    return bytes;
}
} // namespace

void AddTerrainSeeds(FuzzSeedSet& seeds)
{
    // Made once, so the sections of all versions embed the same material bytes.
    const std::vector<uint8_t> material = MaterialRecord();
    for (uint32_t version : {105u, 104u, 103u, 102u, 100u})
    {
        TerrainSectionWriter section;
        section.m_Version = version;
        // 81 vertices form a grid of 9 by 9. The column i % 9 sets the height, so each row climbs
        // from 0 to 4 in steps of 0.5: vertex 13 is in column 4 and has height 2.
        section.m_Vertices.resize(81);
        for (uint32_t i = 0; i < 81; ++i)
            section.m_Vertices[i].height = static_cast<float>(i % 9) * 0.5f;
        section.m_CompositionKeys = {1, 2, 3};
        section.m_LegacyMaterial = material;
        section.m_OldRecordBits = {33};
        // From version 103 on the section gets coordinate sets and passes beside its channels; an
        // older one is described by channels alone. The channel records differ between the
        // branches too, so a new version needs its branch chosen with care.
        if (version >= 103)
        {
            section.m_Channels = {{102, 2, 2, false, true, 2, {0, -1, 1}}, {101, 8, 8, true, false, 2, {1}}};
            section.m_CoordinateSets = {{101, 2, 2, 0, {0, 1, 0.5f, 1, 1, 1}, true, {0.25f}, {0.5f}},
                                        {100, 4, 4, 1, {}, false, {}, {}}};
            section.m_Passes = {{{{0, 0}, {1, 1}}, material}, {{{1, 0}}, material}};
            section.m_ActiveCoordinateSets = 2;
            section.m_CompositionTypes = {{1, 10}, {3, 30}};
        }
        else
        {
            section.m_Channels = {{101, 4, 4, false, true, 2, {0}},
                                  {100, 64, 64, true, true, 1, {1}},
                                  {101, 4, 4, false, true, 1, {}},
                                  {101, 4, 4, false, true, 2, {-1, 1}}};
        }
        seeds.Add("fuzz_terrain_section", section.Build());
    }
}
