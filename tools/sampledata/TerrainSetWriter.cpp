/*
 * Prepares a terrain set with default tiles and groups, which the caller may change, and then
 * writes its fields in a fixed order. Build is Append into a fresh buffer; Append alone places the
 * set inside a larger one.
 */
#include "sampledata/TerrainSetWriter.h"

#include "sampledata/common/LittleEndianBuffer.h"

#include <utility>

TerrainSetWriter::TerrainSetWriter(std::u16string name) : m_Name(std::move(name)), m_Tiles(16), m_Groups(4)
{
    for (uint32_t i = 0; i < m_Tiles.size(); ++i)
    {
        m_Tiles[i].m_Index = i;
        // The sixteen tiles form a 4 x 4 grid with steps of a quarter: tile 6 gets U 0.5 and V
        // 0.25.
        m_Tiles[i].m_OffsetU = static_cast<float>(i % 4) * 0.25f;
        m_Tiles[i].m_OffsetV = static_cast<float>(i / 4) * 0.25f;
    }
    for (uint32_t i = 0; i < m_Groups.size(); ++i)
        m_Groups[i].m_Index = i;
}

std::vector<uint8_t> TerrainSetWriter::Build() const
{
    LittleEndianBuffer out;
    Append(out);
    return out.TakeBytes();
}

void TerrainSetWriter::Append(LittleEndianBuffer& out) const
{
    out.AppendString(m_Name);
    // The counts come from their own fields, not from the vectors, so resizing a vector does not
    // change them.
    out.AppendU32(m_NumTiles);
    out.AppendU32(m_HeaderValue1);
    out.AppendU32(m_NumGroups);
    out.AppendU32(m_HeaderValue2);
    for (const TerrainSetFileTile& tile : m_Tiles)
    {
        out.AppendU32(tile.m_Value);
        out.AppendU8(tile.m_IsUsed);
        out.AppendF32(tile.m_OffsetU);
        out.AppendF32(tile.m_OffsetV);
        out.AppendU32(tile.m_Amount);
        out.AppendU32(tile.m_Index);
        out.AppendU32(tile.m_ExtraValue);
        out.AppendString(tile.m_Name);
    }
    for (const TerrainSetFileGroup& group : m_Groups)
    {
        out.AppendString(group.m_Name);
        out.AppendU8(group.m_IsUsed);
        out.AppendU32(group.m_Index);
        // Each group writes 16 x 4 = 64 names, empty ones included, with no count.
        for (const auto& row : group.m_TextureNames)
            for (const std::u16string& name : row)
                out.AppendString(name);
    }
    out.AppendU32(0);
    out.AppendBytes(m_BaseTexture.data(), m_BaseTexture.size());
    out.AppendU32(0);
    out.AppendBytes(m_AlphaTexture.data(), m_AlphaTexture.size());
}
