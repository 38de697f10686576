#include "V_Terrain/V_TerrainVertexBlock.h"

#include "V_Standard/V_Compress.h"
#include "V_Standard/V_FileFields.h"
#include "V_Standard/V_LittleEndian.h"

#include <bit>
#include <vector>

bool V_WriteCompressedBlock(V_File& file, const std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> pCompressedVertDataBuffer(raw.size() + 1);
    V_CompressHeader header;
    const uint32_t storedSize =
        V_Compress::Compress(raw.data(), static_cast<uint32_t>(raw.size()), pCompressedVertDataBuffer.data(),
                             static_cast<uint32_t>(pCompressedVertDataBuffer.size()), header);
    if (storedSize == 0 && !raw.empty())
        return false;
    uint8_t head[V_COMPRESS_HEADER_SIZE];
    header.WriteToMemory(head);
    return file.Write(head, 1, V_COMPRESS_HEADER_SIZE) && file.Write(pCompressedVertDataBuffer.data(), 1, storedSize);
}

bool V_ReadCompressedBlockHead(V_File& file, uint64_t originalSize, V_CompressHeader& header)
{
    uint8_t head[V_COMPRESS_HEADER_SIZE];
    if (!file.Read(head, 1, V_COMPRESS_HEADER_SIZE))
        return false;
    header.ReadFromMemory(head);
    uint64_t remaining = 0;
    return header.m_OriginalSize == originalSize && header.m_StoredSize <= header.m_OriginalSize &&
           header.m_OriginalSize <= uint64_t(header.m_StoredSize) * V_COMPRESS_MAX_EXPANSION &&
           V_GetRemainingBytes(file, remaining) && header.m_StoredSize <= remaining;
}

bool V_ReadCompressedBlockData(V_File& file, const V_CompressHeader& header, std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> stored(header.m_StoredSize);
    raw.assign(header.m_OriginalSize, 0);
    return file.Read(stored.data(), 1, header.m_StoredSize) &&
           V_Compress::Decompress(stored.data(), header.m_StoredSize, raw.data(), header.m_OriginalSize, header) ==
               header.m_OriginalSize;
}

bool V_ReadCompressedBlock(V_File& file, uint64_t originalSize, std::vector<uint8_t>& raw)
{
    V_CompressHeader header;
    return V_ReadCompressedBlockHead(file, originalSize, header) && V_ReadCompressedBlockData(file, header, raw);
}

bool V_WriteVertexBlock(V_File& file, const V_TerrainVertex* pVertices, uint32_t numVerts)
{
    std::vector<uint8_t> pVertDataBuffer(static_cast<size_t>(numVerts) * V_TERRAIN_VERTEX_RECORD_SIZE);
    for (uint32_t i = 0; i < numVerts; ++i)
    {
        const V_TerrainVertex& vertex = pVertices[i];
        uint8_t* pRecord = pVertDataBuffer.data() + static_cast<size_t>(i) * V_TERRAIN_VERTEX_RECORD_SIZE;
        V_WriteU32(pRecord, std::bit_cast<uint32_t>(vertex.m_Height));
        V_WriteU32(pRecord + 4, vertex.m_DiffuseColor.GetPacked());
        V_WriteU32(pRecord + 8, vertex.m_SpecularColor.GetPacked());
        V_WriteU32(pRecord + 12, vertex.m_Flags);
        V_WriteU32(pRecord + 16, vertex.m_ApplicationFlags);
    }
    return V_WriteCompressedBlock(file, pVertDataBuffer);
}

bool V_ReadVertexBlock(V_File& file, V_TerrainVertex* pVertices, uint32_t numVerts)
{
    V_CompressHeader header;
    return V_ReadVertexBlockHead(file, numVerts, header) && V_ReadVertexBlockData(file, header, pVertices, numVerts);
}

bool V_ReadVertexBlockHead(V_File& file, uint32_t numVerts, V_CompressHeader& header)
{
    return V_ReadCompressedBlockHead(file, uint64_t(numVerts) * V_TERRAIN_VERTEX_RECORD_SIZE, header);
}

bool V_ReadVertexBlockData(V_File& file, const V_CompressHeader& header, V_TerrainVertex* pVertices,
                           uint32_t numVerts)
{
    std::vector<uint8_t> pRawVertexData;
    if (header.m_OriginalSize != uint64_t(numVerts) * V_TERRAIN_VERTEX_RECORD_SIZE ||
        !V_ReadCompressedBlockData(file, header, pRawVertexData))
        return false;
    for (uint32_t i = 0; i < numVerts; ++i)
    {
        const uint8_t* pRecord = pRawVertexData.data() + static_cast<size_t>(i) * V_TERRAIN_VERTEX_RECORD_SIZE;
        V_TerrainVertex& vertex = pVertices[i];
        vertex.m_Height = std::bit_cast<float>(V_ReadU32(pRecord));
        vertex.m_DiffuseColor = V_Color(V_ReadU32(pRecord + 4));
        vertex.m_SpecularColor = V_Color(V_ReadU32(pRecord + 8));
        vertex.m_Flags = V_ReadU32(pRecord + 12);
        vertex.m_ApplicationFlags = V_ReadU32(pRecord + 16);
    }
    return true;
}
