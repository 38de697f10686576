#include "SampleTerrainSets.h"

#include "sampledata/TerrainSetWriter.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/textures/TextureFileWriter.h"

#include <string>

namespace
{
// A small grey 24-bit image: the sets' tile atlas and alpha texture.
std::vector<uint8_t> SmallImage(uint8_t grey)
{
    TgaFile tga;
    tga.m_Width = 4;
    tga.m_Height = 4;
    tga.m_Body.assign(4 * 4 * 3, grey);
    return tga.Build();
}

void AddSet(ArkWriter& writer, const std::u16string& name)
{
    TerrainSetWriter set(name);
    for (uint32_t i = 0; i < 4; ++i)
    {
        set.m_Tiles[i].m_IsUsed = 1;
        set.m_Tiles[i].m_Name = name + u" " + std::u16string(1, static_cast<char16_t>(u'A' + i));
    }
    set.m_Groups[0].m_Name = name;
    set.m_Groups[0].m_IsUsed = 1;
    set.m_Groups[0].m_TextureNames[0][0] = name + u"Base";
    set.m_BaseTexture = SmallImage(0x80);
    set.m_AlphaTexture = SmallImage(0xFF);
    const std::vector<uint8_t> bytes = set.Build();
    writer.AddFile(name + u".tst", bytes.data(), static_cast<uint32_t>(bytes.size()), true);
}
} // namespace

void SampleTerrainSets::AddTerrainSets(ArkWriter& writer)
{
    // The rows of the TerrainSets table (SampleEditorTables).
    AddSet(writer, u"Grassland");
    AddSet(writer, u"Cavern");
}
