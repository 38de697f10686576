#pragma once
// A terrain set: the sixteen ground tiles a terrain layer is painted with, four groups of tile texture names, and
// the tile atlas (base texture) and alpha texture of the set. Each set is one file of the terrain-set archive, a
// plain little-endian stream without magic or version. What the unnamed tile and group values control belongs to
// the terrain edit mode.

#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class V_TerrainInitParams;

struct TerrainSetTile
{
    // The tile's place in its set, with its default cell on the base texture.
    void Reset(uint32_t index);

    V_String m_Name;
    uint32_t m_Value = 0;
    uint32_t m_Index = 0;
    uint32_t m_Amount = 100;
    float m_OffsetU = 0.0f;
    float m_OffsetV = 0.0f;
    uint8_t m_IsUsed = 0;
    uint32_t m_ExtraValue = 0;
    uint32_t m_RuntimeValue = 0; // not in the file
};

struct TerrainSetGroup
{
    static constexpr uint32_t kNumRows = 16;
    static constexpr uint32_t kNumColumns = 4;

    void Reset(uint32_t index);

    V_String m_Name;
    V_String m_TextureNames[kNumRows][kNumColumns];
    uint8_t m_IsUsed = 0;
    uint32_t m_Index = 0;
    uint32_t m_RuntimeValue = 0; // not in the file
};

class TerrainSet
{
public:
    static constexpr uint32_t kNumTiles = 16;
    static constexpr uint32_t kNumGroups = 4;

    TerrainSet();
    TerrainSet(const TerrainSet&) = delete;
    TerrainSet& operator=(const TerrainSet&) = delete;

    // The counts 16 and 4 and every tile and group at its defaults; the name is kept.
    void Reset();
    // Reads the name, header, tiles and groups from a file of the archive (a loose file without one). The counts of
    // the header are kept as read, but a set always has 16 tiles and 4 groups. On failure the set keeps what was
    // read so far.
    bool Load(const char16_t* fileName, V_ArkHandle hArchive);
    // The same fields from a file already open, positioned at its start.
    bool Read(V_File& file);
    // Creates the set's base (tile atlas) and alpha textures from the file, which the rasterizer's texture manager
    // must be able to make; the set itself is left as it is. Each texture follows a skipped u32, as a DDS image
    // (told by its magic) or else a TGA image. A base texture made before a failing alpha texture is the caller's.
    // pReadSet, when given, takes the fields read on the way (as Read), so that one read of the file serves both.
    static bool LoadBaseTextures(const char16_t* fileName, V_ArkHandle hArchive, HVTEXTURE& hBaseTexture,
                                 HVTEXTURE& hAlphaTexture, TerrainSet* pReadSet = nullptr);
    // The layout every new layer of a level gets (three texture channels, twelve coordinate sets, the tile, leaf
    // and composition sizes) over a ground of the given size at the given origin.
    static void DescribeNewLayer(V_TerrainInitParams& params, float width, float depth, const V_Vector& origin);
    // Names this set, by its row in the terrain-set table, as the layer's set, and makes its used tiles the layer's
    // composition types (those already in params are kept).
    void DescribeTiles(V_TerrainInitParams& params, uint32_t terrainSetID) const;

    V_String m_Name;
    uint32_t m_NumTiles = kNumTiles;
    uint32_t m_HeaderValue1 = 0;
    TerrainSetTile m_Tiles[kNumTiles];
    uint32_t m_NumGroups = kNumGroups;
    uint32_t m_HeaderValue2 = 0;
    TerrainSetGroup m_Groups[kNumGroups];
};
