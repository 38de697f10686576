/*
 * Loads the joint and weight pairs of a mesh's positions, checks them, and can expand them into a
 * dynamic vertex buffer for blending. The load functions empty the object and hand the opened file
 * to ReadFromFile, which fills three arrays that Destroy frees. CreateBlendBuffer remembers the
 * mesh and vertex helper by pointer, so both must stay alive for as long as the buffer may be
 * refilled. Filling copies each pool position, with its weights, to every mesh vertex that uses
 * it.
 */
#include "v_modelsystem/data/V_WeightData.h"

#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <bit>

namespace
{
} // namespace

// Frees nothing: it only gives the members their empty values, so on an object that owns arrays or
// a buffer Destroy has to run first, as Reset does.
void V_WeightData::Clear()
{
    m_VertexCount = 0;
    m_BindPoseVectorCount = 0;
    m_WeightCount = 0;
    m_pVertexInfo = nullptr;
    m_pVertexWeights = nullptr;
    m_pBindPoseVectors = nullptr;
    m_hPositionBuffer = V_INVALID_HANDLE;
    m_pMeshData = nullptr;
    m_pVertexHelper = nullptr;
}

void V_WeightData::Destroy()
{
    V_FreeArray(m_pVertexInfo);
    V_FreeArray(m_pVertexWeights);
    V_FreeArray(m_pBindPoseVectors);
    if (m_hPositionBuffer != V_INVALID_HANDLE)
        m_hPositionBuffer = V_VertexBufferManager::DestroyVertexBuffer(m_hPositionBuffer);
}

void V_WeightData::Reset()
{
    Destroy();
    Clear();
}

// Expects an empty object, because the array pointers are overwritten without freeing what they
// held. A false return can come after the counts and arrays are set, so the caller has to handle a
// partly filled object.
bool V_WeightData::ReadFromFile(V_File& file)
{
    V_FileHeader header;
    // Written as a negated comparison so that a NaN version is refused too.
    if (!header.ReadFromFile(file) || !header.IsType(V_WEIGHT_FILE_TAG) || !(header.GetVersion() >= 1.0f))
        return false;
    uint32_t vertexCount = 0;
    uint32_t weightCount = 0;
    uint32_t vectorCount = 0;
    if (!V_ReadU32(file, vertexCount) || !V_ReadU32(file, weightCount) || !V_ReadU32(file, vectorCount))
        return false;
    // Checked before allocating, so that a false count cannot ask for huge arrays. The sum is
    // 64-bit because 0x20000000 records of 8 bytes would wrap to 0 in 32 bits.
    if (!V_ModelFile::HasBytes(file, uint64_t{vertexCount} * 8 + uint64_t{weightCount} * 8 + uint64_t{vectorCount} * 16,
                               1))
        return false;
    m_VertexCount = vertexCount;
    m_WeightCount = weightCount;
    m_BindPoseVectorCount = vectorCount;
    m_pVertexInfo = V_NewArray<V_WeightVertexInfo>(vertexCount, V_THIS_FILE, __LINE__);
    m_pVertexWeights = V_NewArray<V_VertexWeight>(weightCount, V_THIS_FILE, __LINE__);
    m_pBindPoseVectors = V_NewArray<V_Vector>(vectorCount, V_THIS_FILE, __LINE__);
    static_assert(sizeof(V_WeightVertexInfo) == 8 && sizeof(V_VertexWeight) == 8);
    // Both record types are two 4-byte members, so each table is read as one run of words, two per
    // record; the weights arrive as their raw float bits.
    if (!V_ModelFile::ReadU32s(file, &m_pVertexInfo[0].weightOffsetIndex, vertexCount * 2) ||
        !V_ModelFile::ReadU32s(file, &m_pVertexWeights[0].jointIndex, weightCount * 2) ||
        !V_ModelFile::ReadVectors(file, m_pBindPoseVectors, vectorCount))
        return false;

    // Every pair a vertex names lies in the pair table, names a joint with a bind pose and has a weight its users
    // accept: skinning reads them without looking again.
    for (uint32_t vertex = 0; vertex < vertexCount; ++vertex)
    {
        const V_WeightVertexInfo& info = m_pVertexInfo[vertex];
        // Added in 64 bits: an offset of 0xFFFFFFFF with a count of 1 would wrap to 0 and pass.
        if (uint64_t{info.weightOffsetIndex} + info.weightCount > weightCount)
            return false;
    }
    for (uint32_t i = 0; i < weightCount; ++i)
    {
        const V_VertexWeight& pair = m_pVertexWeights[i];
        // The range test is phrased positively and then negated, so a NaN weight fails it as well.
        if (pair.jointIndex >= vectorCount || !(pair.weightValue > 0.0f && pair.weightValue <= 1.0f))
            return false;
    }
    for (uint32_t i = 0; i < vectorCount; ++i)
    {
        // A joint bound at (0, 2, 0) becomes (0, -2, 0); adding that to a position (0, 3, 0) gives
        // (0, 1, 0), relative to the joint.
        m_pBindPoseVectors[i].x *= -1.0f;
        m_pBindPoseVectors[i].y *= -1.0f;
        m_pBindPoseVectors[i].z *= -1.0f;
    }
    return true;
}

bool V_WeightData::LoadFromFile(const char16_t* path)
{
    Reset();
    V_File file;
    if (!file.OpenForRead(path))
        return false;
    const bool read = ReadFromFile(file);
    file.Close();
    return read;
}

bool V_WeightData::LoadFromArchive(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive)
{
    Reset();
    V_File file;
    if (!hArchive || !file.OpenInArchive(resourceID, hArchive))
        return false;
    const bool read = ReadFromFile(file);
    // Drops whatever a refused file had already filled in, leaving the object empty.
    if (!read)
        Reset();
    file.Close();
    return read;
}

bool V_WeightData::FitsMesh(const V_MeshData& meshData) const
{
    return m_VertexCount == meshData.GetPositionPoolSize();
}

// Reading checked the joints only against the file's own bind pose vectors; a skeleton with fewer
// joints than that can still be too small, so every pair is compared.
bool V_WeightData::FitsSkeleton(uint32_t jointCount) const
{
    for (uint32_t i = 0; i < m_WeightCount; ++i)
        if (m_pVertexWeights[i].jointIndex >= jointCount)
            return false;
    return true;
}

void V_WeightData::CreateBlendBuffer(const V_MeshData* pMeshData, const V_VertexHelper* pVertexHelper)
{
    // An existing buffer is kept, so a second call with another mesh or helper changes nothing
    // until Reset.
    if (m_hPositionBuffer != V_INVALID_HANDLE || !pMeshData || !pVertexHelper)
        return;
    m_pMeshData = pMeshData;
    m_pVertexHelper = pVertexHelper;
    // Only the position and blend bits of the format are passed on. The buffer has one entry per
    // mesh vertex, which can be more than the pool has positions.
    m_hPositionBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(
        pVertexHelper->m_FVFFlags & (D3DFVF_POSITION_MASK | V_FVF_LASTBETA_UBYTE4),
        pVertexHelper->m_PositionSize, pMeshData->GetVertexTotal(), true);
    V_ASSERT(m_hPositionBuffer != V_INVALID_HANDLE);
    FillBlendBuffer();
}

void V_WeightData::FillBlendBuffer()
{
    V_VertexBuffer* pBuffer = V_VertexBufferManager::GetVertexBuffer(m_hPositionBuffer);
    if (!pBuffer)
        return;
    V_ASSERT(m_pMeshData);
    V_ASSERT(m_pVertexHelper);
    V_ASSERT(m_pVertexInfo || m_VertexCount == 0);
    V_ASSERT(m_pVertexWeights || m_WeightCount == 0);
    if (!m_pMeshData || !m_pVertexHelper)
        return;
    const uint32_t* pPTVCounts = m_pMeshData->GetPositionPTVCounts();
    const uint32_t* pPTVIndices = m_pMeshData->GetPositionPTVIndices();
    const V_Vector* pPositionPool = m_pMeshData->GetStaticPositionPool();
    // A weight file made for another mesh is not written into this one's vertices.
    if (m_VertexCount != m_pMeshData->GetPositionPoolSize() || !pPTVCounts || !pPTVIndices || !pPositionPool)
        return;

    const uint32_t slots = m_pVertexHelper->m_BlendWeightSize / 4;
    const bool packedIndices = (m_pVertexHelper->m_FVFFlags & V_FVF_LASTBETA_UBYTE4) != 0;
    // Counted in 32-bit words: 12 bytes of blend weights give 3 slots, and with packed indices a
    // stride of 3 + 3 + 1 = 7 words.
    const uint32_t stride = 3 + slots + (packedIndices ? 1 : 0);
    const uint32_t vertexTotal = m_pMeshData->GetVertexTotal();

    // Discarding gives up the old contents, so the checks that may refuse the fill come before the
    // lock.
    auto* pData = static_cast<uint32_t*>(pBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pData);
    if (!pData)
        return;
    // Runs on across positions through the one index list: with counts 2 and 1, position 0 takes
    // entries 0 and 1 and position 1 takes entry 2. A skipped entry still advances it, or later
    // positions would read the wrong vertices.
    uint32_t run = 0;
    for (uint32_t position = 0; position < m_VertexCount; ++position)
    {
        // Slots beyond the pairs a vertex has, or beyond the four that are staged, hold 0.
        float weights[5] = {};
        uint8_t indices[V_WEIGHT_BLEND_PAIRS_MAX] = {};
        const V_WeightVertexInfo& info = m_pVertexInfo[position];
        const uint32_t pairs = info.weightCount < V_WEIGHT_BLEND_PAIRS_MAX ? info.weightCount : V_WEIGHT_BLEND_PAIRS_MAX;
        for (uint32_t k = 0; k < pairs; ++k)
        {
            // Pairs are taken in file order, so a vertex with more than four keeps its first four.
            const V_VertexWeight& pair = m_pVertexWeights[info.weightOffsetIndex + k];
            weights[k] = pair.weightValue;
            indices[k] = static_cast<uint8_t>(pair.jointIndex & 0xFF);
        }
        const V_Vector& p = pPositionPool[position];
        for (uint32_t n = 0; n < pPTVCounts[position] && run < vertexTotal; ++n, ++run)
        {
            const uint32_t vertex = pPTVIndices[run];
            if (vertex >= vertexTotal)
                continue;
            uint32_t* out = pData + static_cast<size_t>(vertex) * stride;
            out[0] = std::bit_cast<uint32_t>(p.x);
            out[1] = std::bit_cast<uint32_t>(p.y);
            out[2] = std::bit_cast<uint32_t>(p.z);
            for (uint32_t k = 0; k < slots; ++k)
                out[3 + k] = std::bit_cast<uint32_t>(weights[k]);
            if (packedIndices)
                out[3 + slots] = uint32_t{indices[0]} | uint32_t{indices[1]} << 8 | uint32_t{indices[2]} << 16 |
                                 uint32_t{indices[3]} << 24;
        }
    }
    pBuffer->Unlock();
}

// Writes the buffer again from the remembered mesh and helper; without a buffer it does nothing.
void V_WeightData::RefillBlendBuffer()
{
    if (m_hPositionBuffer != V_INVALID_HANDLE)
        FillBlendBuffer();
}
