/*
 * Reads a terrain set from its file and turns it into the parameters a terrain layer is created
 * with. Load and LoadBaseTextures both open the file in memory and pass it to Read, which takes
 * the fields strictly in file order; the two embedded images follow the last group, so
 * LoadBaseTextures carries on from where Read stopped. DescribeNewLayer fills in a layout that
 * depends on no set, while DescribeTiles adds the name and used tiles of a set read before.
 */
#include "game/TerrainSet.h"

#include "game/LevelFileFields.h"

#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_TerrainInitParams.h"

#include <cstring>
#include <iterator>

namespace
{
bool ReadTile(V_File& file, TerrainSetTile& tile)
{
    // The chain of && fixes the order of the fields in the file and stops at the first failed
    // read, which leaves the earlier fields overwritten and the later ones as they were.
    return V_ReadU32(file, tile.m_Value) && V_ReadU8(file, tile.m_IsUsed) && V_ReadF32(file, tile.m_OffsetU) &&
           V_ReadF32(file, tile.m_OffsetV) && V_ReadU32(file, tile.m_Amount) && V_ReadU32(file, tile.m_Index) &&
           V_ReadU32(file, tile.m_ExtraValue) && LevelFile::ReadString(file, tile.m_Name);
}

bool ReadGroup(V_File& file, TerrainSetGroup& group)
{
    // In a group the name comes first, while a tile has it last.
    if (!LevelFile::ReadString(file, group.m_Name) || !V_ReadU8(file, group.m_IsUsed) || !V_ReadU32(file, group.m_Index))
        return false;
    // 16 rows of 4 names, so 64 strings stored row by row.
    for (auto& row : group.m_TextureNames)
        for (V_String& name : row)
            if (!LevelFile::ReadString(file, name))
                return false;
    return true;
}
// A texture in the file's embedded form: a u32 the reader skips, then a DDS or a TGA image.
HVTEXTURE LoadEmbeddedTexture(V_File& file)
{
    uint32_t skipped = 0;
    // Remembers where the image begins, after the skipped u32, so that looking at its magic can be
    // undone.
    int64_t start = 0;
    if (!V_ReadU32(file, skipped) || !file.GetPosition(start))
        return V_INVALID_HANDLE;
    char magic[4] = {};
    // An image too short for the magic counts as not DDS and is left to the TGA loader to judge.
    const bool isDDS = file.Read(magic, 1, sizeof(magic)) && std::memcmp(magic, "DDS ", 4) == 0;
    // The four bytes just read are part of the image, so the loader has to start before them.
    if (!file.Seek(start))
        return V_INVALID_HANDLE;
    return isDDS ? V_TextureManager::LoadDDS(file) : V_TextureManager::LoadTGA(file);
}
} // namespace

void TerrainSetTile::Reset(uint32_t index)
{
    m_Name.Clear();
    m_Value = 0;
    m_Index = index;
    m_Amount = 100;
    // A 4 x 4 grid of quarter-size cells on the base texture.
    m_OffsetU = static_cast<float>(index % 4) * 256.0f / 1024.0f;
    // Index 6, for example, lies in column 2 of row 1, which gives the offsets U = 0.5 and V =
    // 0.25.
    m_OffsetV = static_cast<float>(index / 4) * 256.0f / 1024.0f;
    m_IsUsed = 0;
    m_ExtraValue = 0;
    m_RuntimeValue = 0;
}

void TerrainSetGroup::Reset(uint32_t index)
{
    m_Name.Clear();
    for (auto& row : m_TextureNames)
        for (V_String& name : row)
            name.Clear();
    m_IsUsed = 0;
    m_Index = index;
    m_RuntimeValue = 0;
}

TerrainSet::TerrainSet()
{
    // The member initialisers give every tile index 0 and the same offsets; Reset numbers the
    // tiles and spreads them over the grid.
    Reset();
}

void TerrainSet::Reset()
{
    m_NumTiles = kNumTiles;
    m_HeaderValue1 = 0;
    m_NumGroups = kNumGroups;
    m_HeaderValue2 = 0;
    for (uint32_t i = 0; i < kNumTiles; ++i)
        m_Tiles[i].Reset(i);
    for (uint32_t i = 0; i < kNumGroups; ++i)
        m_Groups[i].Reset(i);
}

bool TerrainSet::Load(const char16_t* fileName, V_ArkHandle hArchive)
{
    // The set is read from memory: its many small fields would each be a read of the archive otherwise.
    V_File file;
    if (!file.OpenMemoryFrom(nullptr, 0, fileName, hArchive))
        return false;
    // The result is held back so that the file is closed after a failed read too.
    const bool read = Read(file);
    file.Close();
    return read;
}

bool TerrainSet::Read(V_File& file)
{
    // The counts are only stored. The loops below run over the fixed arrays, so a different count
    // in the header changes neither how much is read nor where it goes.
    if (!LevelFile::ReadString(file, m_Name) || !V_ReadU32(file, m_NumTiles) || !V_ReadU32(file, m_HeaderValue1) ||
        !V_ReadU32(file, m_NumGroups) || !V_ReadU32(file, m_HeaderValue2))
        return false;
    for (TerrainSetTile& tile : m_Tiles)
        if (!ReadTile(file, tile))
            return false;
    for (TerrainSetGroup& group : m_Groups)
        if (!ReadGroup(file, group))
            return false;
    return true;
}

bool TerrainSet::LoadBaseTextures(const char16_t* fileName, V_ArkHandle hArchive, HVTEXTURE& hBaseTexture,
                                  HVTEXTURE& hAlphaTexture, TerrainSet* pReadSet)
{
    V_File file;
    if (!file.OpenMemoryFrom(nullptr, 0, fileName, hArchive))
        return false;
    // Without a set to take them, the tiles and groups are read past into a set of their own.
    TerrainSet skipped;
    // When this fails, neither texture handle is written, and a set given by the caller holds the
    // fields read up to that point.
    bool loaded = (pReadSet != nullptr ? *pReadSet : skipped).Read(file);
    if (loaded)
    {
        // The base image comes before the alpha image, and each load moves the file on, so the two
        // calls cannot change places.
        hBaseTexture = LoadEmbeddedTexture(file);
        if (hBaseTexture == V_INVALID_HANDLE)
        {
            V_Assert::RaiseAndBreak(u"hBaseTexture != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
            loaded = false;
        }
    }
    if (loaded)
    {
        hAlphaTexture = LoadEmbeddedTexture(file);
        if (hAlphaTexture == V_INVALID_HANDLE)
        {
            V_Assert::RaiseAndBreak(u"hAlphaTexture != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
            loaded = false;
        }
    }
    file.Close();
    return loaded;
}

void TerrainSet::DescribeNewLayer(V_TerrainInitParams& params, float width, float depth, const V_Vector& origin)
{
    struct Tiles
    {
        uint32_t across;
        bool flag;
    };
    // Per channel its tiles per texture; per coordinate set its tiles and whether it takes per-patch offsets.
    static constexpr Tiles kChannels[] = {{2, true}, {64, true}, {2, true}};
    static constexpr Tiles kCoordinateSets[] = {{2, true},  {2, true},  {2, true},  {2, true},
                                                {2, true},  {2, true},  {2, true},  {2, true},
                                                {64, false}, {64, false}, {64, false}, {64, false}};
    params.SetGridResolution(1.0f);
    params.SetWorldSize(width, depth);
    params.m_Origin.Set(origin.x, origin.y, origin.z);
    params.SetNumTextureChannels(std::size(kChannels));
    for (uint32_t channel = 0; channel < std::size(kChannels); ++channel)
    {
        params.SetTextureChannelCommon(channel, kChannels[channel].flag);
        params.SetTextureChannelTiles(channel, kChannels[channel].across, kChannels[channel].across);
    }
    params.SetNumTextureCoordinateSets(std::size(kCoordinateSets));
    for (uint32_t set = 0; set < std::size(kCoordinateSets); ++set)
    {
        params.SetNumTextureCoordinates(set, 2);
        params.SetTextureCoordinateSetUsesOffsets(set, kCoordinateSets[set].flag);
        params.SetTextureCoordinateSetTiles(set, kCoordinateSets[set].across, kCoordinateSets[set].across);
    }
    params.SetNumTilesPerSubQuadTree(32, 32);
    params.SetNumTilesPerTerrainComposition(2, 2);
    params.m_MaxTilesAcrossPerLeafNode = params.m_MaxTilesDeepPerLeafNode = 2;
    // Twelve coordinate sets are described above, but only three are active at first.
    params.m_NumActiveTextureCoordinateSets = 3;
}

void TerrainSet::DescribeTiles(V_TerrainInitParams& params, uint32_t terrainSetID) const
{
    params.m_TerrainSetID = terrainSetID;
    params.m_TerrainSetName = m_Name;
    // The composition type is the tile's place in the array, not the m_Index read from the file.
    // The places 0 to 15 fit the uint8_t.
    for (uint32_t tile = 0; tile < kNumTiles; ++tile)
        if (m_Tiles[tile].m_IsUsed)
            params.AddCompositionType(static_cast<uint8_t>(tile), m_Tiles[tile].m_Value);
}
