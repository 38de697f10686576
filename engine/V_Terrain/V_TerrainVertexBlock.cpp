/*
 * Moves terrain vertices and other raw bytes to and from a file as compressed blocks, each a head
 * followed by its stored bytes. Writing turns vertices into little-endian records, packs them and
 * writes the result in one go, with an empty vector carrying a failed pack to the write. Reading
 * checks the head against the size the caller expects before it allocates, then decompresses and
 * decodes. V_VertexBlockReader takes a checked head, reads the stored bytes at once and may
 * decompress on another thread, so its results are fetched through a wait.
 */
#include "V_Terrain/V_TerrainVertexBlock.h"

#include "V_Standard/files/V_Compress.h"
#include "V_Standard/files/V_FileFields.h"
#include "V_Standard/files/V_LittleEndian.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_TerrainGrid.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <memory>
#include <vector>

std::vector<uint8_t> V_PackCompressedBlock(const uint8_t* pRaw, uint32_t size)
{
    // The stored bytes go straight behind the head; one byte more than the input lets the compressor tell a
    // block that does not shrink.
    std::vector<uint8_t> packed(V_COMPRESS_HEADER_SIZE + size_t{size} + 1);
    V_CompressHeader header;
    // Empty input skips the compressor and packs to a head alone, so a stored size of 0 means
    // failure only when there was something to compress.
    const uint32_t storedSize =
        size == 0 ? 0 : V_Compress::Compress(pRaw, size, packed.data() + V_COMPRESS_HEADER_SIZE, size + 1, header);
    if (storedSize == 0 && size != 0)
        return {};
    header.WriteToMemory(packed.data());
    packed.resize(V_COMPRESS_HEADER_SIZE + size_t{storedSize});
    return packed;
}

bool V_WriteCompressedBlock(V_File& file, const std::vector<uint8_t>& raw)
{
    return V_WritePackedBlock(file, V_PackCompressedBlock(raw.data(), static_cast<uint32_t>(raw.size())));
}

bool V_ReadCompressedBlockHead(V_File& file, uint64_t originalSize, V_CompressHeader& header)
{
    uint8_t head[V_COMPRESS_HEADER_SIZE];
    if (!file.Read(head, 1, V_COMPRESS_HEADER_SIZE))
        return false;
    header.ReadFromMemory(head);
    uint64_t remaining = 0;
    // These bounds hold back the allocations that follow: a damaged head can claim neither more
    // stored bytes than the file has left nor more output than they could expand to. The product
    // is taken in 64 bits so that it cannot wrap.
    return header.m_OriginalSize == originalSize && header.m_StoredSize <= header.m_OriginalSize &&
           header.m_OriginalSize <= uint64_t(header.m_StoredSize) * V_COMPRESS_MAX_EXPANSION &&
           V_GetRemainingBytes(file, remaining) && header.m_StoredSize <= remaining;
}

namespace
{
// pRaw holds the header's original size.
bool ExplodeStoredBlock(const std::vector<uint8_t>& stored, const V_CompressHeader& header, uint8_t* pRaw)
{
    return V_Compress::Decompress(stored.data(), header.m_StoredSize, pRaw, header.m_OriginalSize, header) ==
           header.m_OriginalSize;
}

// Vertex records decoded by runs of this many, side by side on a large grid.
constexpr uint32_t VERTEX_BLOCK_DECODE_RUN = 32768;

void DecodeVertexRecords(const uint8_t* pRaw, V_TerrainVertex* pVertices, uint32_t numVerts)
{
    const auto decodeRun = [&](uint32_t run)
    {
        // With 70000 vertices the third run starts at 65536 and, as only 4464 remain, ends at
        // 70000. Runs share no vertex, so they need no lock.
        const uint32_t first = run * VERTEX_BLOCK_DECODE_RUN;
        const uint32_t end = numVerts - first < VERTEX_BLOCK_DECODE_RUN ? numVerts : first + VERTEX_BLOCK_DECODE_RUN;
        for (uint32_t i = first; i < end; ++i)
        {
            V_DecodeVertexRecord(pRaw + static_cast<size_t>(i) * V_TERRAIN_VERTEX_RECORD_SIZE, pVertices[i]);
        }
    };
    V_ParallelFor(V_CeilDivide(numVerts, VERTEX_BLOCK_DECODE_RUN), decodeRun,
                  V_ParallelThreadsFor(numVerts, V_GRID_VERTS_PER_THREAD));
}
} // namespace

// Expects the file right behind the head, and a head that V_ReadCompressedBlockHead accepted,
// since both buffers are sized from it. After a failure raw may hold partial data.
bool V_ReadCompressedBlockData(V_File& file, const V_CompressHeader& header, std::vector<uint8_t>& raw)
{
    std::vector<uint8_t> stored(header.m_StoredSize);
    if (!file.Read(stored.data(), 1, header.m_StoredSize))
        return false;
    raw.assign(header.m_OriginalSize, 0);
    return ExplodeStoredBlock(stored, header, raw.data());
}

bool V_ReadCompressedBlock(V_File& file, uint64_t originalSize, std::vector<uint8_t>& raw)
{
    V_CompressHeader header;
    return V_ReadCompressedBlockHead(file, originalSize, header) && V_ReadCompressedBlockData(file, header, raw);
}

std::vector<uint8_t> V_VertexBlockRecords(const V_TerrainVertex* pVertices, uint32_t numVerts)
{
    const size_t size = static_cast<size_t>(numVerts) * V_TERRAIN_VERTEX_RECORD_SIZE;
    // The head and the packing work with 32-bit sizes; at 20 bytes a record the limit is 214748364
    // vertices.
    if (size > UINT32_MAX)
        return {};
    std::vector<uint8_t> records(size);
    // Runs of records side by side: each reads its 112-byte vertices and writes its own 20-byte records.
    V_ParallelFor(
        V_CeilDivide(numVerts, VERTEX_BLOCK_DECODE_RUN),
        [&](uint32_t run)
        {
            const uint32_t first = run * VERTEX_BLOCK_DECODE_RUN;
            const uint32_t end = std::min(first + VERTEX_BLOCK_DECODE_RUN, numVerts);
            for (uint32_t i = first; i < end; ++i)
            {
                const V_TerrainVertex& vertex = pVertices[i];
                uint8_t* pRecord = records.data() + static_cast<size_t>(i) * V_TERRAIN_VERTEX_RECORD_SIZE;
                // The float's bits are stored as they are, so a height comes back exactly. Order
                // and offsets must match what V_DecodeVertexRecord reads.
                V_WriteU32(pRecord, std::bit_cast<uint32_t>(vertex.m_Height));
                V_WriteU32(pRecord + 4, vertex.m_DiffuseColor.GetPacked());
                V_WriteU32(pRecord + 8, vertex.m_SpecularColor.GetPacked());
                V_WriteU32(pRecord + 12, vertex.m_Flags);
                V_WriteU32(pRecord + 16, vertex.m_ApplicationFlags);
            }
        },
        V_ParallelThreadsFor(numVerts, V_GRID_VERTS_PER_THREAD));
    return records;
}

std::vector<uint8_t> V_PackVertexBlockRecords(const std::vector<uint8_t>& records)
{
    return V_PackCompressedBlock(records.data(), static_cast<uint32_t>(records.size()));
}

std::vector<uint8_t> V_PackVertexBlock(const V_TerrainVertex* pVertices, uint32_t numVerts)
{
    // Tested here as well because V_VertexBlockRecords reports this case with an empty vector,
    // which would otherwise pack as a valid block of no vertices.
    if (static_cast<size_t>(numVerts) * V_TERRAIN_VERTEX_RECORD_SIZE > UINT32_MAX)
        return {};
    return V_PackVertexBlockRecords(V_VertexBlockRecords(pVertices, numVerts));
}

bool V_WriteVertexBlock(V_File& file, const V_TerrainVertex* pVertices, uint32_t numVerts)
{
    return V_WritePackedBlock(file, V_PackVertexBlock(pVertices, numVerts));
}

bool V_WritePackedBlock(V_File& file, const std::vector<uint8_t>& packed)
{
    // Even a block of no data has its head, so an empty vector can only mean that packing failed;
    // nothing is written then.
    return !packed.empty() && file.Write(packed.data(), 1, static_cast<uint32_t>(packed.size()));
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

bool V_ReadVertexBlockData(V_File& file, const V_CompressHeader& header, V_TerrainVertex* pVertices, uint32_t numVerts)
{
    std::vector<uint8_t> pRawVertexData;
    // Decoding reads numVerts records without a bounds check, so the sizes must agree first. On
    // failure the vertices stay untouched.
    if (header.m_OriginalSize != uint64_t(numVerts) * V_TERRAIN_VERTEX_RECORD_SIZE ||
        !V_ReadCompressedBlockData(file, header, pRawVertexData))
        return false;
    DecodeVertexRecords(pRawVertexData.data(), pVertices, numVerts);
    return true;
}

bool V_VertexBlockReader::Start(V_File& file, const V_CompressHeader& header)
{
    // An earlier job may still be using the header and buffers replaced below.
    m_Explode.Wait();
    m_Header = header;
    m_Exploded = false;
    m_Stored.resize(header.m_StoredSize);
    if (!file.Read(m_Stored.data(), 1, header.m_StoredSize))
        return false;
    // A small grid's block explodes sooner than another thread takes it.
    if (header.m_OriginalSize < uint64_t(V_GRID_VERTS_PER_THREAD) * V_TERRAIN_VERTEX_RECORD_SIZE)
    {
        Explode();
        return true;
    }
    // The job holds this pointer, so the reader must stay in place until it ends. The file is
    // already past the block and free for further reads; true says only that the bytes were read,
    // not that they decompressed.
    m_Explode.Start([this] { Explode(); });
    return true;
}

void V_VertexBlockReader::Explode()
{
    // Left uninitialised, since decompression must fill the whole buffer to count as a success.
    m_pRaw = std::make_unique_for_overwrite<uint8_t[]>(m_Header.m_OriginalSize);
    m_Exploded = ExplodeStoredBlock(m_Stored, m_Header, m_pRaw.get());
    m_Stored = {};
    if (!m_Exploded)
        m_pRaw.reset();
}

bool V_VertexBlockReader::WaitForExplode()
{
    // The job writes m_Exploded, so it may be read only after the wait.
    m_Explode.Wait();
    return m_Exploded;
}

// The reader keeps ownership of the records: the pointer holds until a later Start replaces the
// buffer. Null means a failed block or another vertex count.
const uint8_t* V_VertexBlockReader::GetRecords(uint32_t numVerts)
{
    if (!WaitForExplode() || m_Header.m_OriginalSize != uint64_t(numVerts) * V_TERRAIN_VERTEX_RECORD_SIZE)
        return nullptr;
    return m_pRaw.get();
}
