#include "SampleTerrainSets.h"

#include "sampledata/TerrainSetWriter.h"
#include "sampledata/TileSetFileWriter.h"
#include "sampledata/common/LittleEndianBuffer.h"
#include "sampledata/ark/ArkWriter.h"
#include "sampledata/textures/TextureFileWriter.h"

#include <algorithm>
#include <string>

namespace
{
// The atlas holds the sixteen slot textures in 4 × 4 cells, each spanning 8 tiles of terrain.
constexpr int kAtlasSize = 256;
constexpr int kAtlasCell = kAtlasSize / 4;
constexpr int kAtlasTile = kAtlasCell / 8;
// The alpha texture: a column per corner mask, a row per variant of each of the 4 alpha sets.
constexpr int kAlphaSize = 256;
constexpr int kAlphaCell = kAlphaSize / 16;

struct Rgb
{
    uint8_t r, g, b;
};

// Each slot's ground: grass, sand, rock, dirt, then colours that tell the rest apart.
constexpr Rgb kSlotColours[16] = {{70, 140, 50},   {200, 180, 120}, {120, 120, 125}, {120, 80, 45},
                                  {235, 235, 240}, {60, 90, 160},   {160, 60, 60},   {150, 150, 40},
                                  {40, 130, 130},  {130, 60, 150},  {220, 120, 40},  {90, 90, 90},
                                  {180, 220, 120}, {100, 60, 30},   {200, 200, 60},  {20, 60, 30}};

// The atlas: every tile of a slot's cell a shade of the slot's colour, alternating like a chess board, so that the
// tiles and the repeat of the slot texture every 8 tiles can be seen on the ground.
std::vector<uint8_t> AtlasImage()
{
    TgaFile tga;
    tga.m_Width = tga.m_Height = kAtlasSize;
    tga.m_Body.resize(static_cast<size_t>(kAtlasSize) * kAtlasSize * 3);
    for (int y = 0; y < kAtlasSize; ++y)
        for (int x = 0; x < kAtlasSize; ++x)
        {
            const Rgb colour = kSlotColours[(y / kAtlasCell) * 4 + x / kAtlasCell];
            const bool dark = ((x % kAtlasCell) / kAtlasTile + (y % kAtlasCell) / kAtlasTile) % 2 == 1;
            const auto shade = [dark](uint8_t c) { return static_cast<uint8_t>(dark ? c * 3 / 4 : c); };
            // A TGA's rows run from the bottom of the image up.
            uint8_t* pixel = &tga.m_Body[(static_cast<size_t>(kAtlasSize - 1 - y) * kAtlasSize + x) * 3];
            pixel[0] = shade(colour.b);
            pixel[1] = shade(colour.g);
            pixel[2] = shade(colour.r);
        }
    return tga.Build();
}

// The alpha texture: in the cell of corner mask m the alpha is the bilinear weight of the tile corners m names (bit 0
// lower right, bit 1 lower left, bit 2 upper right, bit 3 upper left; the lower corners at the cell's bottom).
std::vector<uint8_t> AlphaImage()
{
    TgaFile tga;
    tga.m_Width = tga.m_Height = kAlphaSize;
    tga.m_Bits = 32;
    tga.m_Descriptor = 8;
    tga.m_Body.resize(static_cast<size_t>(kAlphaSize) * kAlphaSize * 4);
    for (int y = 0; y < kAlphaSize; ++y)
        for (int x = 0; x < kAlphaSize; ++x)
        {
            const int mask = x / kAlphaCell;
            const float s = static_cast<float>(x % kAlphaCell) / (kAlphaCell - 1);
            const float t = 1.0f - static_cast<float>(y % kAlphaCell) / (kAlphaCell - 1);
            const float weights[4] = {s * (1 - t), (1 - s) * (1 - t), s * t, (1 - s) * t};
            float alpha = 0.0f;
            for (int bit = 0; bit < 4; ++bit)
                if (mask & (1 << bit))
                    alpha += weights[bit];
            uint8_t* pixel = &tga.m_Body[(static_cast<size_t>(kAlphaSize - 1 - y) * kAlphaSize + x) * 4];
            pixel[0] = pixel[1] = pixel[2] = 0xFF;
            pixel[3] = static_cast<uint8_t>(std::clamp(alpha, 0.0f, 1.0f) * 255.0f);
        }
    return tga.Build();
}

void AddSet(ArkWriter& writer, const std::u16string& name)
{
    TerrainSetWriter set(name);
    for (uint32_t i = 0; i < 4; ++i)
    {
        set.m_Tiles[i].m_IsUsed = 1;
        set.m_Tiles[i].m_Name = name + u" " + std::u16string(1, static_cast<char16_t>(u'A' + i));
        // Alpha sets 0 to 3, one per used slot.
        set.m_Tiles[i].m_ExtraValue = i;
    }
    set.m_Groups[0].m_Name = name;
    set.m_Groups[0].m_IsUsed = 1;
    set.m_Groups[0].m_TextureNames[0][0] = name + u"Base";
    set.m_BaseTexture = AtlasImage();
    set.m_AlphaTexture = AlphaImage();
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

bool SampleTerrainSets::WriteTileSets(const std::u16string& root)
{
    // Types out of number order, as a tile-set file may hold them; the reader sorts them.
    TileSetFileWriter grassland;
    grassland.m_Types = {{u"Grass", 1, u"Grassland A", 1, 0},
                         {u"Dirt", 0, u"Grassland B", 2, 0},
                         {u"Rock", 3, u"Grassland C", 3, 0},
                         {u"Sand", 2, u"Grassland D", 4, 0}};
    grassland.m_Files = {u"Grassland.tst"};
    TileSetFileWriter cavern;
    cavern.m_Version = 2;
    cavern.m_Types = {
        {u"Stone", 0, u"Cavern A", 1, 0}, {u"Mud", 1, u"Cavern B", 2, 0}, {u"Crystal", 2, u"Cavern C", 3, 0}};
    cavern.m_Files = {u"Cavern.tst"};
    const std::u16string folder = root + u"\\Terrain\\";
    return LittleEndianBuffer::WriteFile((folder + u"Grassland.ter").c_str(), grassland.Build()) &&
           LittleEndianBuffer::WriteFile((folder + u"Cavern.ter").c_str(), cavern.Build());
}
