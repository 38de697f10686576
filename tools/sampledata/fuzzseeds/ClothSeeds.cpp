// Seeds of the cloth reader's fuzz target: cloth files written by the engine's own saver.
#include "FuzzSeedSet.h"

#include "V_Cloth/V_ClothClass.h"
#include "V_Standard/files/V_File.h"

namespace
{
// An empty result means that a step failed; AddClothSeeds still adds it, as a seed of no bytes.
std::vector<uint8_t> ClothSeedFile(uint16_t columns, uint16_t rows, bool pinned)
{
    V_ClothCreationProperties properties;
    properties.m_ClothColumns = columns;
    properties.m_ClothRows = rows;
    V_ClothClass cloth;
    V_File file;
    uint32_t size = 0;
    if (!cloth.Create(properties) || !file.OpenMemoryForWrite(u"seed.clo"))
        return {};
    if (pinned)
    {
        cloth.AddAttachment(0, 0);
        // The second index is the first one past columns - 1 full runs of rows: 9 for the 4 by 3
        // cloth.
        cloth.AddAttachment(static_cast<uint32_t>(columns - 1) * rows, 1);
    }
    if (!cloth.Save(file) || !file.GetSize(size))
        return {};
    // Copied before Close, because GetMemoryData points into memory that the file object manages.
    std::vector<uint8_t> bytes(file.GetMemoryData(), file.GetMemoryData() + size);
    file.Close();
    return bytes;
}
} // namespace

void AddClothSeeds(FuzzSeedSet& seeds)
{
    seeds.Add("fuzz_cloth_file", ClothSeedFile(2, 2, false));
    seeds.Add("fuzz_cloth_file", ClothSeedFile(4, 3, true));
}
