// The buffers a mesh data shares with all its instances: one per attribute that no animation replaces per frame,
// filled from the pools through the pool-to-vertex runs, and the index buffer of every primitive.
#include "v_modelsystem/data/V_MeshData.h"

#include "V_Rasterizer/buffers/V_IndexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexBuffer.h"
#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Standard/system/V_Assert.h"

#include <cstring>

namespace
{
// Walks the runs of a pool: for each entry, each vertex it is shared by. The loaded runs cover each vertex once.
template <typename Write>
void ForEachRun(uint32_t poolSize, const uint32_t* pPTVCounts, const uint32_t* pPTVIndices, Write write)
{
    // The cursor runs on across entries and never restarts, so pPTVIndices is one flat list and
    // must hold as many values as all the counts add up to. With counts {2, 1} and indices {0, 3,
    // 1}, entry 0 is written to vertices 0 and 3 and entry 1 to vertex 1. An entry with count 0
    // writes nothing and consumes no index.
    uint32_t cursor = 0;
    for (uint32_t entry = 0; entry < poolSize; ++entry)
        for (uint32_t n = 0; n < pPTVCounts[entry]; ++n)
            write(entry, pPTVIndices[cursor++]);
}

// The stride is in bytes while count is in floats of 4 bytes each. Vertex 5 at stride 12 starts at
// byte 60. The vertex is widened to size_t before the multiplication, so the offset is not
// computed in 32 bits.
void WriteFloats(uint8_t* pData, uint32_t stride, uint32_t vertex, const float* values, uint32_t count)
{
    std::memcpy(pData + static_cast<size_t>(vertex) * stride, values, 4 * count);
}
} // namespace

namespace
{
using V_ComponentSetter = void (V_VertexHelper::*)(void*, uint32_t, float) const;

// Positions and normals share this walk: the caller passes the three setters as member pointers,
// and the vertex helper decides where in the vertex each component lands. The fourth component of
// a pool entry is not used.
void WriteVectorsToVertices(const V_Vector* pPool, uint32_t poolSize, const uint32_t* pPTVCounts,
                            const uint32_t* pPTVIndices, const V_VertexHelper* pVertexHelper, void* pData,
                            V_ComponentSetter setX, V_ComponentSetter setY, V_ComponentSetter setZ)
{
    // A missing table, helper or target means nothing is written at all, so the vertices keep what
    // they held.
    if (!pPool || !pPTVCounts || !pPTVIndices || !pVertexHelper || !pData)
        return;
    ForEachRun(poolSize, pPTVCounts, pPTVIndices,
               [&](uint32_t entry, uint32_t vertex)
               {
                   (pVertexHelper->*setX)(pData, vertex, pPool[entry].x);
                   (pVertexHelper->*setY)(pData, vertex, pPool[entry].y);
                   (pVertexHelper->*setZ)(pData, vertex, pPool[entry].z);
               });
}
} // namespace

void V_MeshData::WritePositionsToVertices(const V_Vector* pPool, uint32_t poolSize, const uint32_t* pPTVCounts,
                                          const uint32_t* pPTVIndices, const V_VertexHelper* pVertexHelper,
                                          void* pData)
{
    WriteVectorsToVertices(pPool, poolSize, pPTVCounts, pPTVIndices, pVertexHelper, pData,
                           &V_VertexHelper::SetPositionX, &V_VertexHelper::SetPositionY, &V_VertexHelper::SetPositionZ);
}

void V_MeshData::WriteNormalsToVertices(const V_Vector* pPool, uint32_t poolSize, const uint32_t* pPTVCounts,
                                        const uint32_t* pPTVIndices, const V_VertexHelper* pVertexHelper, void* pData)
{
    WriteVectorsToVertices(pPool, poolSize, pPTVCounts, pPTVIndices, pVertexHelper, pData, &V_VertexHelper::SetNormalX,
                           &V_VertexHelper::SetNormalY, &V_VertexHelper::SetNormalZ);
}

// A colour is one packed 32-bit value, so it goes through a single setter call per vertex instead
// of one per component.
void V_MeshData::WriteDiffuseToVertices(const uint32_t* pPool, uint32_t poolSize, const uint32_t* pPTVCounts,
                                        const uint32_t* pPTVIndices, const V_VertexHelper* pVertexHelper, void* pData)
{
    if (!pPool || !pPTVCounts || !pPTVIndices || !pVertexHelper || !pData)
        return;
    ForEachRun(poolSize, pPTVCounts, pPTVIndices,
               [&](uint32_t entry, uint32_t vertex) { pVertexHelper->SetDiffuse(pData, vertex, pPool[entry]); });
}

void V_MeshData::WriteSpecularToVertices(const uint32_t* pPool, uint32_t poolSize, const uint32_t* pPTVCounts,
                                         const uint32_t* pPTVIndices, const V_VertexHelper* pVertexHelper, void* pData)
{
    if (!pPool || !pPTVCounts || !pPTVIndices || !pVertexHelper || !pData)
        return;
    ForEachRun(poolSize, pPTVCounts, pPTVIndices,
               [&](uint32_t entry, uint32_t vertex) { pVertexHelper->SetSpecular(pData, vertex, pPool[entry]); });
}

// The pool is a flat float array with dimension floats per entry, and set selects which texture
// coordinates of the vertex receive them.
void V_MeshData::WriteTextureCoordinatesToVertices(const float* pPool, uint32_t poolSize, uint32_t dimension,
                                                   uint32_t set, const uint32_t* pPTVCounts,
                                                   const uint32_t* pPTVIndices, const V_VertexHelper* pVertexHelper,
                                                   void* pData)
{
    if (!pPool || !pPTVCounts || !pPTVIndices || !pVertexHelper || !pData)
        return;
    ForEachRun(poolSize, pPTVCounts, pPTVIndices,
               [&](uint32_t entry, uint32_t vertex)
               {
                   // With dimension 2, entry 3 starts at float 6.
                   const float* value = pPool + static_cast<size_t>(entry) * dimension;
                   // Only the components the pool really has are read and written. With dimension
                   // 2, X and Y are set, while Z and W of the vertex stay as they were; reading
                   // value[2] there would already belong to the next entry.
                   if (dimension > 0)
                       pVertexHelper->SetTextureCoordinateX(pData, vertex, set, value[0]);
                   if (dimension > 1)
                       pVertexHelper->SetTextureCoordinateY(pData, vertex, set, value[1]);
                   if (dimension > 2)
                       pVertexHelper->SetTextureCoordinateZ(pData, vertex, set, value[2]);
                   if (dimension > 3)
                       pVertexHelper->SetTextureCoordinateW(pData, vertex, set, value[3]);
               });
}

// One animation that replaces the channel per frame is enough to rule out a shared buffer for it.
// A mesh without animation data gives false, since the pointer is tested in the loop condition.
bool V_MeshData::IsChannelPerFrameInAnyAnimation(uint32_t channel) const
{
    for (uint32_t a = 0; a < m_AnimationTotal && m_pAnimationData; ++a)
        if (m_pAnimationData[a].IsPerFrame(channel))
            return true;
    return false;
}

// Fills the handle slot of the channel at most once: an existing buffer trips the assert and is
// then returned as it is, not replaced. If creation fails, the invalid handle stays in the slot
// and FillBuffers passes over the channel.
HVVERTEXBUFFER V_MeshData::CreateChannelBuffer(uint32_t channel, DWORD fvf, uint32_t stride)
{
    V_ASSERT(m_hBuffers[channel] == V_INVALID_HANDLE);
    if (m_hBuffers[channel] != V_INVALID_HANDLE)
        return m_hBuffers[channel];
    m_hBuffers[channel] = V_VertexBufferManager::CreateDynamicVertexBuffer(fvf, stride, m_VertexTotal, true);
    V_ASSERT(m_hBuffers[channel] != V_INVALID_HANDLE);
    return m_hBuffers[channel];
}

// Decides which attributes get a shared buffer and creates the buffers empty; FillBuffers copies
// the data in afterwards. It must run first, because filling goes by the handles set here.
void V_MeshData::CreateBuffers(const V_VertexHelper* pVertexHelper, bool requestSkinning)
{
    // Hidden meshes are not drawn and get no buffers.
    if (IsHidden() || !pVertexHelper)
        return;
    // Only the pointer is kept, so the helper has to outlive its use through this mesh data.
    m_pVertexHelper = pVertexHelper;
    // UpdateNormalBuffer reads this later to decide whether the normal buffer may be dropped.
    m_UsesSkinning = requestSkinning && IsSkinned();
    const DWORD flags = pVertexHelper->m_FVFFlags;
    // Positions do not depend on the format flags. A skinned mesh gets no shared position buffer,
    // whether or not skinning was requested. The stride of 12 is three floats of 4 bytes.
    if (!IsChannelPerFrameInAnyAnimation(V_MESH_CHANNEL_POSITION) && !IsSkinned())
        CreateChannelBuffer(V_MESH_CHANNEL_POSITION, V_FVF_XYZ, 12);
    // Normals are withheld for skinning only when the mesh is skinned, skinning was requested and
    // the normal skinning system is on. If one of these is missing, the normals do not change per
    // instance here and the shared buffer is made.
    if ((flags & V_FVF_NORMAL) != 0 && !IsChannelPerFrameInAnyAnimation(V_MESH_CHANNEL_NORMAL) &&
        !(IsSkinned() && requestSkinning && sm_IsNormalSkinningSystemEnabled))
        CreateChannelBuffer(V_MESH_CHANNEL_NORMAL, V_FVF_NORMAL, 12);
    if ((flags & V_FVF_DIFFUSE) != 0 && !IsChannelPerFrameInAnyAnimation(V_MESH_CHANNEL_DIFFUSE))
        CreateChannelBuffer(V_MESH_CHANNEL_DIFFUSE, V_FVF_DIFFUSE, 4);
    if ((flags & V_FVF_SPECULAR) != 0 && !IsChannelPerFrameInAnyAnimation(V_MESH_CHANNEL_SPECULAR))
        CreateChannelBuffer(V_MESH_CHANNEL_SPECULAR, V_FVF_SPECULAR, 4);
    for (uint32_t set = 0; set < V_TEXTURE_COORDINATE_SET_TOTAL; ++set)
    {
        const uint32_t channel = V_MESH_CHANNEL_TEXTURE_0 + set;
        if (!pVertexHelper->HasTextureCoordinates(set) || IsChannelPerFrameInAnyAnimation(channel))
            continue;
        // FillChannelBuffer writes 4 * dimension bytes per vertex, so the format's size must match
        // the pool exactly: dimension 2 needs 8 bytes. On a mismatch the set gets no buffer, as
        // packed writes would not line up with the stride.
        if (pVertexHelper->GetTextureCoordinateSize(set) == 4 * m_TextureCoordinateDimensions[set])
            CreateChannelBuffer(channel, pVertexHelper->GetTextureCoordinateFVF(set),
                                pVertexHelper->GetTextureCoordinateSize(set));
    }
    // All primitives share one index buffer, sized by the sum of their index counts. A sum of 0
    // creates none.
    uint32_t indexTotal = 0;
    for (uint32_t i = 0; i < m_PrimitiveTotal && m_pPrimitiveData; ++i)
        indexTotal += m_pPrimitiveData[i].m_IndexCount;
    V_ASSERT(m_hIndexBuffer == V_INVALID_HANDLE);
    if (m_hIndexBuffer == V_INVALID_HANDLE && indexTotal > 0)
    {
        m_hIndexBuffer = V_IndexBufferManager::CreateIndexBuffer(indexTotal, true);
        V_ASSERT(m_hIndexBuffer != V_INVALID_HANDLE);
    }
}

// Rewrites the whole buffer of one channel from the static pool. A pool with entries needs its
// count and index tables too, as the walk reads them directly.
void V_MeshData::FillChannelBuffer(uint32_t channel)
{
    V_VertexBuffer* pBuffer = V_VertexBufferManager::GetVertexBuffer(m_hBuffers[channel]);
    if (!pBuffer)
        return;
    // Discarding gives up the old contents, so every vertex has to be written before the unlock.
    // The runs do this by covering each vertex.
    void* pData = pBuffer->LockAll(D3DLOCK_DISCARD);
    V_ASSERT(pData);
    if (!pData)
        return;
    // Each buffer holds one attribute alone, tightly packed.
    const uint32_t poolSize = m_PoolSizes[channel];
    const void* pPool = m_StaticPools.Get(channel);
    // Without pool data no run would write anything, and the discarded memory would be left
    // undefined, so the attribute is zeroed for all vertices.
    if (poolSize == 0 || !pPool)
    {
        std::memset(pData, 0, static_cast<size_t>(m_VertexTotal) * pBuffer->GetStride());
        pBuffer->Unlock();
        return;
    }
    const uint32_t* pCounts = m_pPTVCounts[channel];
    const uint32_t* pIndices = m_pPTVIndices[channel];
    auto* pBytes = static_cast<uint8_t*>(pData);
    switch (channel)
    {
    case V_MESH_CHANNEL_POSITION:
    case V_MESH_CHANNEL_NORMAL:
    {
        const auto* pVectors = static_cast<const V_Vector*>(pPool);
        // Pool vectors carry a fourth component that the 12-byte vertex element has no room for,
        // so three floats are copied starting at x.
        ForEachRun(poolSize, pCounts, pIndices, [&](uint32_t entry, uint32_t vertex)
                   { WriteFloats(pBytes, 12, vertex, &pVectors[entry].x, 3); });
        break;
    }
    case V_MESH_CHANNEL_DIFFUSE:
    case V_MESH_CHANNEL_SPECULAR:
    {
        const auto* pColors = static_cast<const uint32_t*>(pPool);
        ForEachRun(poolSize, pCounts, pIndices, [&](uint32_t entry, uint32_t vertex)
                   { std::memcpy(pBytes + 4 * static_cast<size_t>(vertex), &pColors[entry], 4); });
        break;
    }
    default:
    {
        // Channels from V_MESH_CHANNEL_TEXTURE_0 on are coordinate sets, so the difference is the
        // set number. The stride of 4 * dimension equals the buffer's stride because CreateBuffers
        // checked it.
        const uint32_t dimension = m_TextureCoordinateDimensions[channel - V_MESH_CHANNEL_TEXTURE_0];
        const auto* pFloats = static_cast<const float*>(pPool);
        ForEachRun(poolSize, pCounts, pIndices, [&](uint32_t entry, uint32_t vertex)
                   { WriteFloats(pBytes, 4 * dimension, vertex, pFloats + static_cast<size_t>(entry) * dimension, dimension); });
        break;
    }
    }
    pBuffer->Unlock();
}

// Channels without a shared buffer are skipped, which leaves out the ones that CreateBuffers ruled
// out.
void V_MeshData::FillBuffers()
{
    for (uint32_t channel = 0; channel < V_MESH_CHANNEL_TOTAL; ++channel)
        if (m_hBuffers[channel] != V_INVALID_HANDLE)
            FillChannelBuffer(channel);
    V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetIndexBuffer(m_hIndexBuffer);
    if (!pIndexBuffer)
        return;
    V_ASSERT(m_pPrimitiveData);
    auto* pIndices = static_cast<uint16_t*>(pIndexBuffer->LockAll(D3DLOCK_DISCARD));
    V_ASSERT(pIndices);
    if (!pIndices || !m_pPrimitiveData)
        return;
    // Primitives are packed back to back in array order, and their indices are copied unchanged.
    // With counts 6 and 3, the second primitive starts at index 6, so a primitive's start is the
    // sum of the counts before it.
    for (uint32_t i = 0; i < m_PrimitiveTotal; ++i)
    {
        const V_MeshDataPrimitive& primitive = m_pPrimitiveData[i];
        // A primitive without indices may have no array, and memcpy must not be given a null
        // pointer even for zero bytes.
        if (primitive.m_IndexCount)
            std::memcpy(pIndices, primitive.m_pIndices, sizeof(uint16_t) * primitive.m_IndexCount);
        pIndices += primitive.m_IndexCount;
    }
    pIndexBuffer->Unlock();
}

// Brings the shared normal buffer in line with the current state of the normal skinning system. It
// relies on m_UsesSkinning from CreateBuffers, and does nothing for formats without normals.
void V_MeshData::UpdateNormalBuffer(uint32_t vertexFormatFlags)
{
    if ((vertexFormatFlags & V_FVF_NORMAL) == 0)
        return;
    if (!sm_IsNormalSkinningSystemEnabled)
    {
        // With the system off, a shared buffer is needed unless it exists already, an animation
        // replaces the normals per frame, or the mesh is hidden.
        if (m_hBuffers[V_MESH_CHANNEL_NORMAL] != V_INVALID_HANDLE ||
            IsChannelPerFrameInAnyAnimation(V_MESH_CHANNEL_NORMAL) || IsHidden())
            return;
        // The new buffer is filled at once, since no FillBuffers call follows here.
        CreateChannelBuffer(V_MESH_CHANNEL_NORMAL, V_FVF_NORMAL, 12);
        FillChannelBuffer(V_MESH_CHANNEL_NORMAL);
        return;
    }
    // With the system on, only a mesh that uses skinning gives up its shared normals; others keep
    // theirs. The slot takes the handle that the destroy call returns.
    if (m_UsesSkinning && m_hBuffers[V_MESH_CHANNEL_NORMAL] != V_INVALID_HANDLE)
        m_hBuffers[V_MESH_CHANNEL_NORMAL] = V_VertexBufferManager::DestroyVertexBuffer(m_hBuffers[V_MESH_CHANNEL_NORMAL]);
}
