/*
 * Writes a terrain section in the layout its version asks for. Build puts down the placement and
 * the compressed vertex grid, then the texture data, the composition grid, the quad tree settings
 * and the material data. Versions up to 102 use the legacy texture records and end early with a
 * single material; later ones have channels, coordinate sets and passes, and 105 adds further
 * fields. Lists shorter than the grid calls for are padded and longer ones cut in the vertex, ID,
 * coordinate and composition data, so those blocks keep the length that the written dimensions
 * imply.
 */
#include "sampledata/terrain/TerrainSectionWriter.h"

#include "V_Standard/files/V_Compress.h"
#include "sampledata/common/LittleEndianBuffer.h"

#include <algorithm>

namespace
{
// Rounds up, so 9 tiles in patches of 4 need 3. A size of 0 gives 0 instead of a division by zero,
// and adding the remainder test afterwards cannot overflow as count + size - 1 could.
uint32_t CeilDivide(uint32_t count, uint32_t size)
{
    return size == 0 ? 0 : count / size + (count % size != 0 ? 1 : 0);
}

void AppendVertexBlock(LittleEndianBuffer& out, const TerrainSectionWriter& section)
{
    // A grid has one more vertex than tiles on each axis: 8 by 8 tiles have 81 vertices, 1620
    // bytes before compression at 20 bytes each. A grid of no tiles still has one vertex.
    const uint32_t numVerts = (section.TilesAcross() + 1) * (section.TilesDeep() + 1);
    LittleEndianBuffer raw;
    for (uint32_t i = 0; i < numVerts; ++i)
    {
        const TerrainSectionWriter::Vertex vertex =
            i < section.m_Vertices.size() ? section.m_Vertices[i] : TerrainSectionWriter::Vertex();
        raw.AppendF32(vertex.height);
        raw.AppendU32(vertex.diffuse);
        raw.AppendU32(vertex.specular);
        raw.AppendU32(vertex.flags);
        raw.AppendU32(vertex.applicationFlags);
    }
    const std::vector<uint8_t>& bytes = raw.GetBytes();
    // One byte larger than the raw data; its full size is passed to Compress as the room
    // available.
    std::vector<uint8_t> stored(bytes.size() + 1);
    V_CompressHeader header;
    const uint32_t storedSize = V_Compress::Compress(bytes.data(), static_cast<uint32_t>(bytes.size()), stored.data(),
                                                     static_cast<uint32_t>(stored.size()), header);
    // Compress comes first because the header it is given is stored in front of the data. Only the
    // storedSize bytes it returns are written, not the whole buffer.
    uint8_t head[V_COMPRESS_HEADER_SIZE];
    header.WriteToMemory(head);
    out.AppendBytes(head, V_COMPRESS_HEADER_SIZE);
    out.AppendBytes(stored.data(), storedSize);
}

// Writes exactly count IDs whatever the length of the list: missing ones become -1 and surplus
// ones are left out.
void AppendIDs(LittleEndianBuffer& out, const std::vector<int32_t>& ids, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        out.AppendI32(i < ids.size() ? ids[i] : -1);
}

// Only the number of these floats matters to the layout. A channel of 8 by 8 with 2 coordinates
// per vertex takes 9 * 9 * 2 = 162 of them.
void AppendUnusedCoordinates(LittleEndianBuffer& out, const TerrainSectionWriter::Channel& channel)
{
    for (uint32_t i = 0; i < (channel.across + 1) * (channel.deep + 1) * channel.coordinatesPerVertex; ++i)
        out.AppendF32(0.5f);
}

void AppendChannel(LittleEndianBuffer& out, const TerrainSectionWriter& section,
                   const TerrainSectionWriter::Channel& channel)
{
    out.AppendU32(channel.version);
    // Before 102 a channel carries its own coordinates, so their number per vertex here and the
    // block at the end come and go together.
    if (channel.version < 102)
        out.AppendU32(channel.coordinatesPerVertex);
    out.AppendU32(channel.across);
    out.AppendU32(channel.deep);
    out.AppendU8(channel.common ? 1 : 0);
    if (channel.version >= 101)
        out.AppendU8(channel.enabled ? 1 : 0);
    // One ID per patch, with at least one patch on each axis even when the channel's size or the
    // grid is 0. 16 by 8 tiles in patches of 8 by 8 take 2 IDs.
    AppendIDs(out, channel.textureIDs,
              std::max(CeilDivide(section.TilesAcross(), channel.across), 1u) *
                  std::max(CeilDivide(section.TilesDeep(), channel.deep), 1u));
    if (channel.version < 102)
        AppendUnusedCoordinates(out, channel);
}

void AppendCoordinateSet(LittleEndianBuffer& out, const TerrainSectionWriter& section,
                         const TerrainSectionWriter::CoordinateSet& set)
{
    out.AppendU32(set.version);
    out.AppendU32(set.across);
    out.AppendU32(set.deep);
    out.AppendU32(2);
    out.AppendU32(set.streamIndex);
    // Two floats for each corner of the set's cells, which is why the constant 2 was written above
    // as the coordinates per vertex.
    for (uint32_t i = 0; i < (set.across + 1) * (set.deep + 1) * 2; ++i)
        out.AppendF32(i < set.coordinates.size() ? set.coordinates[i] : 0.0f);
    if (set.version < 101)
        return;
    out.AppendU8(set.offsets ? 1 : 0);
    if (!set.offsets)
        return;
    // Offsets go by patch of the section, counted as for a channel's IDs, not by vertex of the
    // set.
    const uint32_t patches = std::max(CeilDivide(section.TilesAcross(), set.across), 1u) *
                             std::max(CeilDivide(section.TilesDeep(), set.deep), 1u);
    // All the u offsets come before the first v offset; they are not stored in pairs.
    for (const std::vector<float>* pOffsets : {&set.uOffsets, &set.vOffsets})
        for (uint32_t i = 0; i < patches; ++i)
            out.AppendF32(i < pOffsets->size() ? (*pOffsets)[i] : 0.0f);
}

// The composition grid has one more cell row and column than whole cells of tiles; the first version kept one less.
void AppendComposition(LittleEndianBuffer& out, const TerrainSectionWriter& section)
{
    const uint32_t cell = section.m_CompositionCellSize;
    out.AppendU32(section.m_CompositionVersion);
    out.AppendU32(cell);
    out.AppendU32(cell);
    // Adding 1 before rounding up gives the extra cell even when the tiles divide evenly: 8 tiles
    // in cells of 4 give 3, and version 100 keeps 2.
    uint32_t across = CeilDivide(section.TilesAcross() + 1, cell), deep = CeilDivide(section.TilesDeep() + 1, cell);
    if (section.m_CompositionVersion == 100)
        --across, --deep;
    for (uint32_t i = 0; i < across * deep; ++i)
        out.AppendU8(i < section.m_CompositionKeys.size() ? section.m_CompositionKeys[i] : 0);
}

void AppendPasses(LittleEndianBuffer& out, const TerrainSectionWriter& section)
{
    out.AppendU32(static_cast<uint32_t>(section.m_Passes.size()));
    for (const TerrainSectionWriter::Pass& pass : section.m_Passes)
    {
        out.AppendU32(static_cast<uint32_t>(pass.stages.size()));
        // Stages refer to a channel and a coordinate set by number; nothing here checks that those
        // exist.
        for (const auto& [channel, set] : pass.stages)
        {
            out.AppendU32(channel);
            out.AppendU32(set);
        }
        // No length is written for the material, so its bytes must already form a complete record
        // that a reader can measure by itself.
        out.AppendBytes(pass.material.data(), pass.material.size());
    }
}

// Versions 100 to 102: old records (101 and 102), then texture records that fill three fixed channels.
void AppendLegacyTextures(LittleEndianBuffer& out, const TerrainSectionWriter& section)
{
    // Version 100 has no old records at all, not even a zero count.
    if (section.m_Version >= 101)
    {
        out.AppendU32(static_cast<uint32_t>(section.m_OldRecordBits.size()));
        for (uint32_t bits : section.m_OldRecordBits)
        {
            out.AppendU32(7);
            out.AppendU32(8);
            out.AppendU8(1);
            out.AppendU32(0);
            out.AppendU32(bits);
            // The bits fill whole 32-bit words: 33 bits take 2 words, 8 bytes, and 0 bits take
            // none.
            out.AppendZeros((bits + 31) / 32 * 4);
            out.AppendF32(1.0f);
            out.AppendF32(2.0f);
            out.AppendF32(3.0f);
        }
    }
    out.AppendU32(static_cast<uint32_t>(section.m_Channels.size()));
    out.AppendU32(0);
    for (const TerrainSectionWriter::Channel& channel : section.m_Channels)
    {
        out.AppendU32(channel.version);
        out.AppendU32(channel.coordinatesPerVertex);
        out.AppendU32(channel.across);
        out.AppendU32(channel.deep);
        out.AppendU8(channel.common ? 1 : 0);
        if (channel.version > 100)
            out.AppendU8(0);
        // Unlike in AppendChannel there is no minimum of one patch, so a grid of no tiles gets no
        // IDs.
        AppendIDs(out, channel.textureIDs,
                  CeilDivide(section.TilesAcross(), channel.across) * CeilDivide(section.TilesDeep(), channel.deep));
        // The coordinates are written here for every channel version.
        AppendUnusedCoordinates(out, channel);
    }
}
} // namespace

// A section may describe a grid the engine refuses; it still gets a vertex block, of no vertices.
static uint32_t TileCount(float extent, float resolution)
{
    // A resolution of 0, a negative one or NaN gives no tiles. A partial tile is dropped: an
    // extent of 10 at a resolution of 3 gives 3.
    const float tiles = resolution > 0.0f ? extent / resolution : 0.0f;
    // The range is tested before the cast because converting a float that does not fit the integer
    // is undefined. NaN fails both comparisons and ends up as 0.
    return tiles >= 0.0f && tiles < 65536.0f ? static_cast<uint32_t>(tiles) : 0;
}

uint32_t TerrainSectionWriter::TilesAcross() const
{
    return TileCount(m_WorldWidth, m_GridResolution);
}

uint32_t TerrainSectionWriter::TilesDeep() const
{
    return TileCount(m_WorldDepth, m_GridResolution);
}

std::vector<uint8_t> TerrainSectionWriter::Build() const
{
    LittleEndianBuffer out;
    out.AppendU32(m_Version);
    out.AppendF32(m_GridResolution);
    out.AppendF32(m_WorldWidth);
    out.AppendF32(m_WorldDepth);
    for (float value : m_Origin)
        out.AppendF32(value);
    out.AppendString(m_TerrainSetName);
    out.AppendU32(m_TerrainSetID);
    if (m_Version >= 102)
        out.AppendU32(m_ShadowColor);
    AppendVertexBlock(out, *this);
    if (m_Version >= 104)
        out.AppendU8(0);
    // The two texture layouts share no structure, so the version has to pick the whole block.
    if (m_Version <= 102)
    {
        AppendLegacyTextures(out, *this);
    }
    else
    {
        out.AppendU32(static_cast<uint32_t>(m_Channels.size()));
        // The second count covers only the channels not marked common, while all of them follow:
        // three channels with one common give 3 and 2.
        uint32_t nonCommon = 0;
        for (const Channel& channel : m_Channels)
            nonCommon += channel.common ? 0 : 1;
        out.AppendU32(nonCommon);
        for (const Channel& channel : m_Channels)
            AppendChannel(out, *this, channel);
        out.AppendU32(static_cast<uint32_t>(m_CoordinateSets.size()));
        for (const CoordinateSet& set : m_CoordinateSets)
            AppendCoordinateSet(out, *this, set);
    }
    AppendComposition(out, *this);
    // An empty extension record.
    out.AppendU32(100);
    out.AppendU32(0);
    out.AppendU32(0);
    if (m_Version <= 102)
    {
        // Each setting is written twice in a row, so both fields of a pair hold the same number.
        for (uint32_t value : {m_TilesPerSubQuadTree, m_TilesPerSubQuadTree, m_TilesPerLeafNode, m_TilesPerLeafNode})
            out.AppendU32(value);
        out.AppendZeros(12);
        // The legacy layout ends with this one material, written without a length; it has no
        // passes, hence the early return.
        out.AppendBytes(m_LegacyMaterial.data(), m_LegacyMaterial.size());
        return out.TakeBytes();
    }
    // Version 105 adds fields in three separate places: here, after the tile settings and after
    // the passes. Each must stay where it is, as readers go by position.
    if (m_Version >= 105)
    {
        out.AppendU8(0);
        out.AppendU32(m_ActiveCoordinateSets);
    }
    for (uint32_t value : {m_TilesPerSubQuadTree, m_TilesPerSubQuadTree, m_TilesPerLeafNode, m_TilesPerLeafNode})
        out.AppendU32(value);
    if (m_Version >= 105)
    {
        out.AppendU32(m_MaxTilesPerLeafNode);
        out.AppendU32(m_MaxTilesPerLeafNode);
    }
    AppendPasses(out, *this);
    if (m_Version >= 105)
    {
        out.AppendU32(static_cast<uint32_t>(m_CompositionTypes.size()));
        // Each entry takes five bytes, a one-byte key and a four-byte value, in the container's
        // own order.
        for (const auto& [key, value] : m_CompositionTypes)
        {
            out.AppendU8(key);
            out.AppendU32(value);
        }
    }
    return out.TakeBytes();
}
