#pragma once
// Writes a terrain-set file: name, the four header values, sixteen tiles, four groups of 16 x 4 texture names, then
// the base and alpha textures, each after a u32 the reader skips. Fields left at their defaults are those of a set
// just reset.

#include <cstdint>
#include <string>
#include <vector>

class LittleEndianBuffer;

struct TerrainSetFileTile
{
    std::u16string m_Name;
    uint32_t m_Value = 0;
    uint8_t m_IsUsed = 0;
    float m_OffsetU = 0.0f;
    float m_OffsetV = 0.0f;
    uint32_t m_Amount = 100;
    uint32_t m_Index = 0;
    uint32_t m_ExtraValue = 0;
};

struct TerrainSetFileGroup
{
    std::u16string m_Name;
    uint8_t m_IsUsed = 0;
    uint32_t m_Index = 0;
    std::u16string m_TextureNames[16][4];
};

class TerrainSetWriter
{
public:
    // A set whose tiles and groups have their indices and default offsets.
    explicit TerrainSetWriter(std::u16string name);

    std::u16string m_Name;
    uint32_t m_NumTiles = 16;
    uint32_t m_HeaderValue1 = 0;
    uint32_t m_NumGroups = 4;
    uint32_t m_HeaderValue2 = 0;
    std::vector<TerrainSetFileTile> m_Tiles;
    std::vector<TerrainSetFileGroup> m_Groups;
    // The embedded textures, written as they stand after their skipped words.
    std::vector<uint8_t> m_BaseTexture;
    std::vector<uint8_t> m_AlphaTexture;

    std::vector<uint8_t> Build() const;
    void Append(LittleEndianBuffer& out) const;
};
