#pragma once
// The compressed block of grid vertices that terrain and water records carry: per vertex its height, diffuse and
// specular colours, flags and application flags (20 bytes), the whole run imploded as one block.

#include "V_Standard/files/V_Compress.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_ThreadPool.h"
#include "V_Terrain/V_TerrainVertex.h"

#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

inline constexpr uint32_t V_TERRAIN_VERTEX_RECORD_SIZE = 20;

// One compressed block of records: the 12-byte header, then the stored bytes.
bool V_WriteCompressedBlock(V_File& file, const std::vector<uint8_t>& raw);
// The block as it is written, packed apart from any file (blocks are independent, so several can be packed at
// once on other threads); empty when the records could not be packed.
std::vector<uint8_t> V_PackCompressedBlock(const uint8_t* pRaw, uint32_t size);
bool V_WritePackedBlock(V_File& file, const std::vector<uint8_t>& packed);
// The block must expand to exactly originalSize bytes; its stored size is checked against the bytes left and the
// largest expansion before anything is allocated.
bool V_ReadCompressedBlock(V_File& file, uint64_t originalSize, std::vector<uint8_t>& raw);
// Its two halves: the head checked, then the stored bytes expanded.
bool V_ReadCompressedBlockHead(V_File& file, uint64_t originalSize, V_CompressHeader& header);
bool V_ReadCompressedBlockData(V_File& file, const V_CompressHeader& header, std::vector<uint8_t>& raw);

bool V_WriteVertexBlock(V_File& file, const V_TerrainVertex* pVertices, uint32_t numVerts);
std::vector<uint8_t> V_PackVertexBlock(const V_TerrainVertex* pVertices, uint32_t numVerts);
// The records V_PackVertexBlock packs (the stored words of each vertex), and their packing: the two halves of it.
std::vector<uint8_t> V_VertexBlockRecords(const V_TerrainVertex* pVertices, uint32_t numVerts);
std::vector<uint8_t> V_PackVertexBlockRecords(const std::vector<uint8_t>& records);
// The stored fields of one vertex from its record.
inline void V_DecodeVertexRecord(const uint8_t* pRecord, V_TerrainVertex& vertex)
{
    vertex.m_Height = std::bit_cast<float>(V_ReadU32(pRecord));
    vertex.m_DiffuseColor = V_Color(V_ReadU32(pRecord + 4));
    vertex.m_SpecularColor = V_Color(V_ReadU32(pRecord + 8));
    vertex.m_Flags = V_ReadU32(pRecord + 12);
    vertex.m_ApplicationFlags = V_ReadU32(pRecord + 16);
}

// The block must expand to exactly the records of numVerts vertices; only the stored fields are set.
bool V_ReadVertexBlock(V_File& file, V_TerrainVertex* pVertices, uint32_t numVerts);
// The two halves of V_ReadVertexBlock, so that a reader can refuse a block whose head does not fit the bytes present
// before it allocates the vertices the head claims.
bool V_ReadVertexBlockHead(V_File& file, uint32_t numVerts, V_CompressHeader& header);
bool V_ReadVertexBlockData(V_File& file, const V_CompressHeader& header, V_TerrainVertex* pVertices, uint32_t numVerts);

// V_ReadVertexBlockData in two steps, so that the explode runs while the caller goes on: Start reads the stored bytes
// (after a head V_ReadVertexBlockHead checked) and explodes them as a background task, which touches nothing but
// this reader's own memory; GetRecords waits for it and hands out the records, which the caller decodes with
// V_DecodeVertexRecord as it makes its vertices. A reader that was started waits for its explode however it ends,
// also when it is dropped unfinished.
class V_VertexBlockReader
{
public:
    V_VertexBlockReader() = default;
    V_VertexBlockReader(const V_VertexBlockReader&) = delete;
    V_VertexBlockReader& operator=(const V_VertexBlockReader&) = delete;

    bool Start(V_File& file, const V_CompressHeader& header);
    // Waits for the explode; false when the stored bytes did not expand to what the head claims.
    bool WaitForExplode();
    // The exploded records of numVerts vertices, V_TERRAIN_VERTEX_RECORD_SIZE bytes each; null when the block did
    // not expand or holds another count. They live as long as the reader.
    const uint8_t* GetRecords(uint32_t numVerts);

private:
    void Explode();

    V_CompressHeader m_Header;
    std::vector<uint8_t> m_Stored;
    // Not cleared first: the stored bytes write every byte or the block is refused, so memory that a bad block only
    // claims is never touched.
    std::unique_ptr<uint8_t[]> m_pRaw;
    bool m_Exploded = false;
    // Last, so that the explode ends before the memory it writes goes.
    V_BackgroundTask m_Explode;
};
