/*
 * Reads a mesh from a versioned binary file, optionally builds vertex and index buffers from it,
 * and answers lookups on the result. Both load calls end in LoadOpened, where ReadFromFile takes
 * the sections in file order; later sections rely on totals read earlier, and a failed read ends
 * in Reset. Vertex attributes sit in one pool per channel, and per-channel tables map a vertex to
 * its pool entry and an entry back to its vertices. GetPool chooses between an animation frame's
 * pool, the animation's own pool and the static one. Face data builds neighbours and centroids
 * from the face and position tables.
 */
#include "v_modelsystem/data/V_MeshData.h"

#include "v_modelsystem/V_ModelSystem.h"
#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstring>

namespace
{
// Sizes of the 32-bit layouts the memory reports count.
constexpr uint32_t kMeshDataSize = 420;
constexpr uint32_t kPrimitiveSize = 16;
constexpr uint32_t kFaceDataSize = 64;
// The least an animation record takes: frame total, flags, length and one alpha.
constexpr uint32_t kAnimationRecordMinSize = 16;
} // namespace

bool V_MeshData::sm_IsNormalSkinningSystemEnabled = false;

// A primitive owns its index list. The list must not be shared with another primitive or with
// m_pFaces, which V_MeshData::Destroy frees separately.
V_MeshDataPrimitive::~V_MeshDataPrimitive()
{
    V_FreeArray(m_pIndices);
}

// The counts go to zero together with the list, so that no loop over m_IndexCount runs into freed
// memory.
void V_MeshDataPrimitive::Reset()
{
    V_FreeArray(m_pIndices);
    m_Type = V_MESH_PRIMITIVE_TRIANGLE_LIST;
    m_PrimitiveCount = 0;
    m_IndexCount = 0;
}

V_MeshData::V_MeshData()
{
    m_pPrimitiveData = nullptr;
    m_pFaces = nullptr;
    m_pFaceData = nullptr;
    m_pAnimationData = nullptr;
    std::memset(m_pVTP, 0, sizeof(m_pVTP));
    std::memset(m_pPTVCounts, 0, sizeof(m_pPTVCounts));
    std::memset(m_pPTVIndices, 0, sizeof(m_pPTVIndices));
    for (HVVERTEXBUFFER& handle : m_hBuffers)
        handle = V_INVALID_HANDLE;
    m_hIndexBuffer = V_INVALID_HANDLE;
    Clear();
    // Clear leaves this flag alone, so the constructor and Reset each set it. The load methods
    // read it to decide whether old contents have to be dropped first.
    m_IsLoaded = 0;
}

// Forgets the contents without freeing them: pointers and handles are simply overwritten. On a
// mesh that holds data, Destroy has to run first, as in Reset, or the arrays and buffers leak.
void V_MeshData::Clear()
{
    m_UsesSkinning = 0;
    m_AnimationTotal = 0;
    m_FaceTotal = 0;
    m_VertexTotal = 0;
    m_PrimitiveTotal = 0;
    m_Flags = 0;
    m_TextureCoordinateSetTotal = 0;
    m_Name.Clear();
    std::memset(m_TextureCoordinateDimensions, 0, sizeof(m_TextureCoordinateDimensions));
    std::memset(m_PoolSizes, 0, sizeof(m_PoolSizes));
    std::memset(m_LegacyAnimatedPoolSizes, 0, sizeof(m_LegacyAnimatedPoolSizes));
    m_pPrimitiveData = nullptr;
    m_pFaces = nullptr;
    m_pFaceData = nullptr;
    std::memset(m_pVTP, 0, sizeof(m_pVTP));
    std::memset(m_pPTVCounts, 0, sizeof(m_pPTVCounts));
    std::memset(m_pPTVIndices, 0, sizeof(m_pPTVIndices));
    m_pAnimationData = nullptr;
    for (HVVERTEXBUFFER& handle : m_hBuffers)
        handle = V_INVALID_HANDLE;
    m_hIndexBuffer = V_INVALID_HANDLE;
    m_pVertexHelper = nullptr;
}

// Releases the arrays, pools and buffers but leaves the totals, pool sizes and name as they were.
// Clear has to follow before the mesh is used again, because other methods loop up to those
// totals.
void V_MeshData::Destroy()
{
    V_FreeArray(m_pPrimitiveData);
    m_StaticPools.Free();
    V_FreeArray(m_pFaces);
    V_FreeArray(m_pFaceData);
    for (uint32_t channel = 0; channel < V_MESH_CHANNEL_TOTAL; ++channel)
    {
        V_FreeArray(m_pVTP[channel]);
        V_FreeArray(m_pPTVCounts[channel]);
        V_FreeArray(m_pPTVIndices[channel]);
        // V_INVALID_HANDLE marks a channel that has no buffer. The handle is replaced by what the
        // manager returns, so the old value is not kept.
        if (m_hBuffers[channel] != V_INVALID_HANDLE)
            m_hBuffers[channel] = V_VertexBufferManager::DestroyVertexBuffer(m_hBuffers[channel]);
    }
    V_FreeArray(m_pAnimationData);
    if (m_hIndexBuffer != V_INVALID_HANDLE)
        m_hIndexBuffer = V_IndexBufferManager::DestroyIndexBuffer(m_hIndexBuffer);
}

void V_MeshData::Reset()
{
    Destroy();
    Clear();
    m_IsLoaded = 0;
}

bool V_MeshData::LoadFromFile(const char16_t* path, const V_VertexHelper* pVertexHelper, bool requestSkinning)
{
    // The old contents go before the new file is opened, so a path that fails to open leaves an
    // empty mesh, not the previous one.
    if (m_IsLoaded)
        Reset();
    V_File file;
    return file.OpenForRead(path) && LoadOpened(file, pVertexHelper, requestSkinning);
}

bool V_MeshData::LoadFromArchive(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive,
                                 const V_VertexHelper* pVertexHelper, bool requestSkinning)
{
    if (m_IsLoaded)
        Reset();
    V_File file;
    // A null archive handle fails before any open is tried, but by then the previous contents are
    // already gone.
    return hArchive && file.OpenInArchive(resourceID, hArchive) && LoadOpened(file, pVertexHelper, requestSkinning);
}

bool V_MeshData::LoadOpened(V_File& file, const V_VertexHelper* pVertexHelper, bool requestSkinning)
{
    if (!ReadFromFile(file))
    {
        // ReadFromFile stops at the first bad section and leaves behind the arrays it had
        // allocated so far; this frees them and clears the half-read totals.
        Reset();
        return false;
    }
    file.Close();
    // Without a vertex helper only the data in memory is loaded: no buffers are made and
    // requestSkinning has no effect.
    if (pVertexHelper)
    {
        CreateBuffers(pVertexHelper, requestSkinning);
        FillBuffers();
    }
    m_IsLoaded = 1;
    return true;
}

bool V_MeshData::ReadFromFile(V_File& file)
{
    V_FileHeader header;
    if (!header.ReadFromFile(file) || !header.IsType(V_MESH_FILE_TAG))
        return false;
    const float version = header.GetVersion();
    // The order of this chain is the layout of the file, and the version decides which sections
    // exist. A 3.1 file has a primitive list and a face data section, a 3.0 file only the latter,
    // a 1.0 file neither. The short circuit stops at the first failure, so a section can count on
    // the totals before it being read and checked.
    if (!ReadCounts(file, version) || (version >= 3.1f && !ReadPrimitives(file)) || !ReadPools(file, version) ||
        !ReadTables(file) || !ReadAnimations(file, version) || (version >= 1.1f && !ReadFaceData(file)))
        return false;
    // Older files carry no primitive list, so one is made from the faces. This has to wait until
    // ReadTables has filled m_pFaces.
    if (version < 3.1f)
        MakeSinglePrimitive();
    return true;
}

bool V_MeshData::ReadCounts(V_File& file, float version)
{
    // A mesh without animations, faces or vertices is refused. GetAnimation and GetPrimitive fall
    // back to entry 0, which needs at least one entry to exist.
    if (!V_ReadU32(file, m_AnimationTotal) || !V_ReadU32(file, m_FaceTotal) || !V_ReadU32(file, m_VertexTotal) ||
        m_AnimationTotal == 0 || m_FaceTotal == 0 || m_VertexTotal == 0)
        return false;
    if (version >= 3.1f && (!V_ReadU32(file, m_PrimitiveTotal) || m_PrimitiveTotal == 0))
        return false;
    // The set total is checked before the dimensions are read because it is also the number of
    // values written into a fixed array of V_TEXTURE_COORDINATE_SET_TOTAL entries.
    if (!V_ReadU32(file, m_Flags) || !V_ReadU32(file, m_TextureCoordinateSetTotal) ||
        m_TextureCoordinateSetTotal > V_TEXTURE_COORDINATE_SET_TOTAL ||
        !V_ModelFile::ReadU32s(file, m_TextureCoordinateDimensions, m_TextureCoordinateSetTotal))
        return false;
    // A dimension of 0 passes here; ReadPools then accepts it only for a set whose pool is empty.
    for (uint32_t set = 0; set < m_TextureCoordinateSetTotal; ++set)
        if (m_TextureCoordinateDimensions[set] > V_MESH_TEXTURE_DIMENSION_MAX)
            return false;
    return V_ReadStringRecord(file, m_Name);
}

bool V_MeshData::ReadPrimitives(V_File& file)
{
    // Twelve bytes are the three 32-bit fields each record starts with, the least a primitive can
    // take. Testing this first keeps a false total from causing a huge allocation.
    if (!V_ModelFile::HasBytes(file, m_PrimitiveTotal, 12))
        return false;
    m_pPrimitiveData = V_NewArray<V_MeshDataPrimitive>(m_PrimitiveTotal, V_THIS_FILE, __LINE__);
    for (uint32_t i = 0; i < m_PrimitiveTotal; ++i)
    {
        V_MeshDataPrimitive& primitive = m_pPrimitiveData[i];
        if (!V_ReadU32(file, primitive.m_Type) || !V_ReadU32(file, primitive.m_PrimitiveCount) ||
            !V_ReadU32(file, primitive.m_IndexCount) || !V_ModelFile::HasBytes(file, primitive.m_IndexCount, 2))
            return false;
        if (primitive.m_IndexCount == 0)
            continue;
        primitive.m_pIndices = V_NewArray<uint16_t>(primitive.m_IndexCount, V_THIS_FILE, __LINE__);
        if (!V_ModelFile::ReadU16s(file, primitive.m_pIndices, primitive.m_IndexCount))
            return false;
        // Each index must name an existing vertex, so code that walks the list can use it without
        // a further range check. With 100 vertices, 99 is accepted and 100 is refused.
        for (uint32_t index = 0; index < primitive.m_IndexCount; ++index)
            if (primitive.m_pIndices[index] >= m_VertexTotal)
                return false;
    }
    return true;
}

// Reads the size of each channel's pool, then the static pools themselves. The channels before the
// texture coordinates come first as a block, followed by one size for each coordinate set in use.
bool V_MeshData::ReadPools(V_File& file, float version)
{
    for (uint32_t channel = 0; channel < V_MESH_CHANNEL_TEXTURE_0; ++channel)
        if (!V_ReadU32(file, m_PoolSizes[channel]))
            return false;
    // Files before version 2.0 also store a second set of sizes. For the fixed channels it follows
    // as a block, while for texture coordinates it alternates with the static size, so the two
    // reads in the loop below must stay paired.
    if (version < 2.0f && !V_ModelFile::ReadU32s(file, m_LegacyAnimatedPoolSizes, V_MESH_CHANNEL_TEXTURE_0))
        return false;
    for (uint32_t set = 0; set < m_TextureCoordinateSetTotal; ++set)
    {
        if (!V_ReadU32(file, m_PoolSizes[V_MESH_CHANNEL_TEXTURE_0 + set]))
            return false;
        if (version < 2.0f && !V_ReadU32(file, m_LegacyAnimatedPoolSizes[V_MESH_CHANNEL_TEXTURE_0 + set]))
            return false;
        // Coordinates of no floats have no pool to hold them.
        if (m_TextureCoordinateDimensions[set] == 0 && m_PoolSizes[V_MESH_CHANNEL_TEXTURE_0 + set] != 0)
            return false;
    }
    // Every channel is requested here, since the static pools are the last choice GetPool has.
    bool all[V_MESH_CHANNEL_TOTAL];
    for (bool& wanted : all)
        wanted = true;
    return m_StaticPools.Read(file, all, m_PoolSizes, m_TextureCoordinateDimensions, V_THIS_FILE);
}

bool V_MeshData::ReadTables(V_File& file)
{
    // Six bytes are one face: three 16-bit vertex indices.
    if (!V_ModelFile::HasBytes(file, m_FaceTotal, 6))
        return false;
    m_pFaces = V_NewArray<uint16_t>(m_FaceTotal * 3, V_THIS_FILE, __LINE__);
    if (!V_ModelFile::ReadU16s(file, m_pFaces, m_FaceTotal * 3))
        return false;
    for (uint32_t i = 0; i < m_FaceTotal * 3; ++i)
        if (m_pFaces[i] >= m_VertexTotal)
            return false;

    // The file holds the vertex-to-pool tables of all channels first and the reverse tables after
    // them, hence two separate loops. A channel with an empty pool has no table in the file, and
    // its pointers stay null.
    for (uint32_t channel = 0; channel < V_MESH_CHANNEL_TOTAL; ++channel)
    {
        const uint32_t poolSize = m_PoolSizes[channel];
        if (poolSize == 0)
            continue;
        if (!V_ModelFile::HasBytes(file, m_VertexTotal, 4))
            return false;
        m_pVTP[channel] = V_NewArray<uint32_t>(m_VertexTotal, V_THIS_FILE, __LINE__);
        if (!V_ModelFile::ReadU32s(file, m_pVTP[channel], m_VertexTotal))
            return false;
        // Entries are checked against the channel's own pool size, because later code uses them
        // directly as pool indices, as ComputeFaceData does with positions.
        for (uint32_t vertex = 0; vertex < m_VertexTotal; ++vertex)
            if (m_pVTP[channel][vertex] >= poolSize)
                return false;
    }

    // The runs: every pool entry's count of vertices, then all those vertices, covering each vertex exactly once
    // between them, so that walking the runs never leaves the index table.
    for (uint32_t channel = 0; channel < V_MESH_CHANNEL_TOTAL; ++channel)
    {
        const uint32_t poolSize = m_PoolSizes[channel];
        if (poolSize == 0)
            continue;
        // The sum is widened to 64 bits so that two large 32-bit totals cannot wrap round to a
        // small one and pass the check.
        if (!V_ModelFile::HasBytes(file, uint64_t{poolSize} + m_VertexTotal, 4))
            return false;
        m_pPTVCounts[channel] = V_NewArray<uint32_t>(poolSize, V_THIS_FILE, __LINE__);
        m_pPTVIndices[channel] = V_NewArray<uint32_t>(m_VertexTotal, V_THIS_FILE, __LINE__);
        if (!V_ModelFile::ReadU32s(file, m_pPTVCounts[channel], poolSize) ||
            !V_ModelFile::ReadU32s(file, m_pPTVIndices[channel], m_VertexTotal))
            return false;
        // With 4 vertices and a pool of 2, counts {3, 1} and indices {0, 2, 3, 1} mean that entry
        // 0 serves vertices 0, 2 and 3 and entry 1 serves vertex 1. The counts add up to 4, as
        // required. The sum is 64 bits wide so that it cannot overflow back to the vertex total.
        uint64_t covered = 0;
        for (uint32_t entry = 0; entry < poolSize; ++entry)
            covered += m_pPTVCounts[channel][entry];
        if (covered != m_VertexTotal)
            return false;
        for (uint32_t i = 0; i < m_VertexTotal; ++i)
            if (m_pPTVIndices[channel][i] >= m_VertexTotal)
                return false;
    }
    return true;
}

bool V_MeshData::ReadAnimations(V_File& file, float version)
{
    if (!V_ModelFile::HasBytes(file, m_AnimationTotal, kAnimationRecordMinSize))
        return false;
    m_pAnimationData = V_NewArray<V_MeshDataAnimation>(m_AnimationTotal, V_THIS_FILE, __LINE__);
    // Each record gets the file version and the mesh itself, whose totals and pool sizes are
    // already filled in at this point.
    for (uint32_t i = 0; i < m_AnimationTotal; ++i)
        if (!m_pAnimationData[i].ReadFromFile(file, version, *this))
            return false;
    return true;
}

bool V_MeshData::ReadFaceData(V_File& file)
{
    uint8_t hasFaceData = 0;
    if (!V_ReadU8(file, hasFaceData))
        return false;
    // A zero byte means the file has no face values. That is a successful read, and m_pFaceData
    // stays null.
    if (!hasFaceData)
        return true;
    if (!V_ModelFile::HasBytes(file, m_FaceTotal, 4))
        return false;
    uint32_t* values = V_NewArray<uint32_t>(m_FaceTotal, V_THIS_FILE, __LINE__);
    const bool read = V_ModelFile::ReadU32s(file, values, m_FaceTotal);
    if (read)
        ComputeFaceData(values);
    // The values are only needed while ComputeFaceData copies them into the faces, so the array is
    // freed whether or not the read succeeded.
    V_DeleteArray(values);
    return read;
}

// Describes the whole mesh as one triangle list: 2 faces give a primitive count of 2 and an index
// count of 6.
void V_MeshData::MakeSinglePrimitive()
{
    V_FreeArray(m_pPrimitiveData);
    m_pPrimitiveData = V_NewArray<V_MeshDataPrimitive>(1, V_THIS_FILE, __LINE__);
    V_MeshDataPrimitive& primitive = m_pPrimitiveData[0];
    primitive.m_Type = V_MESH_PRIMITIVE_TRIANGLE_LIST;
    primitive.m_PrimitiveCount = m_FaceTotal;
    primitive.m_IndexCount = m_FaceTotal * 3;
    primitive.m_pIndices = V_NewArray<uint16_t>(primitive.m_IndexCount, V_THIS_FILE, __LINE__);
    // The face indices are copied, not shared, because the primitive frees its list itself and
    // Destroy frees m_pFaces.
    std::memcpy(primitive.m_pIndices, m_pFaces, sizeof(uint16_t) * primitive.m_IndexCount);
    m_PrimitiveTotal = 1;
}

// -------------------------------------------------------------------------------------------------------------
// Pools and queries

const V_MeshDataAnimation& V_MeshData::GetAnimation(uint32_t a) const
{
    V_ASSERT(m_pAnimationData);
    V_ASSERT(a < m_AnimationTotal);
    // Where the asserts do not stop the program, an index out of range yields animation 0: index 7
    // of 3 animations returns the first one.
    return m_pAnimationData[a < m_AnimationTotal ? a : 0];
}

// Finds the values of a channel for one frame, from the most specific source to the most general:
// the frame's pool, the animation's own pool, then the static pool. Pools are untyped here, and
// the channel determines what the elements are, so callers must cast to the type that belongs to
// it.
const void* V_MeshData::GetPool(uint32_t channel, uint32_t animation, uint32_t frame) const
{
    const V_MeshDataAnimation& data = GetAnimation(animation);
    V_ASSERT(frame < data.GetFrameTotal());
    // Pools that an old file flagged but left out fall through to the next choice.
    const void* pPool = nullptr;
    // Frame 0 has no pool of its own to look up: its values are in the animation's own pool, and
    // separate frame pools start at frame 1.
    if (data.IsPerFrame(channel) && frame > 0)
        if (const V_MeshDataFrame* pFrame = data.GetFrame(frame))
            pPool = pFrame->Get(channel);
    if (!pPool && data.HasOwnPool(channel))
        pPool = data.GetOwnPools().Get(channel);
    if (!pPool)
        pPool = m_StaticPools.Get(channel);
    V_ASSERT(pPool);
    return pPool;
}

const V_Vector* V_MeshData::GetPositionPool(uint32_t a, uint32_t f) const
{
    return static_cast<const V_Vector*>(GetPool(V_MESH_CHANNEL_POSITION, a, f));
}

const V_Vector* V_MeshData::GetNormalPool(uint32_t a, uint32_t f) const
{
    return static_cast<const V_Vector*>(GetPool(V_MESH_CHANNEL_NORMAL, a, f));
}

const uint32_t* V_MeshData::GetDiffusePool(uint32_t a, uint32_t f) const
{
    return static_cast<const uint32_t*>(GetPool(V_MESH_CHANNEL_DIFFUSE, a, f));
}

const uint32_t* V_MeshData::GetSpecularPool(uint32_t a, uint32_t f) const
{
    return static_cast<const uint32_t*>(GetPool(V_MESH_CHANNEL_SPECULAR, a, f));
}

const float* V_MeshData::GetTextureCoordinatePool(uint32_t a, uint32_t f, uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    // A set out of range is turned away here, since adding it to V_MESH_CHANNEL_TEXTURE_0 would
    // give a channel number past the last one.
    if (set >= V_TEXTURE_COORDINATE_SET_TOTAL)
        return nullptr;
    return static_cast<const float*>(GetPool(V_MESH_CHANNEL_TEXTURE_0 + set, a, f));
}

// True when the coordinates change from frame to frame. This is a separate flag from
// HasOwnTextureCoordinatePool, which tells only that the animation does not use the static pool.
bool V_MeshData::HasAnimatingTextureMapping(uint32_t a, uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return GetAnimation(a).IsPerFrame(V_MESH_CHANNEL_TEXTURE_0 + set);
}

bool V_MeshData::IsTextureCoordinateSetInterpolated(uint32_t a, uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return GetAnimation(a).IsInterpolated(V_MESH_CHANNEL_TEXTURE_0 + set);
}

bool V_MeshData::HasOwnTextureCoordinatePool(uint32_t a, uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return GetAnimation(a).HasOwnPool(V_MESH_CHANNEL_TEXTURE_0 + set);
}

uint32_t V_MeshData::GetAnimatedTextureCoordinateCount(uint32_t a, uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return GetAnimation(a).GetPoolSize(V_MESH_CHANNEL_TEXTURE_0 + set);
}

// Returns the first animation whose two tool values both match, or V_MAX_ULONG for none. With
// g_KeepModelToolData off the search is not made at all, so callers must be ready for V_MAX_ULONG
// even when the animation exists.
uint32_t V_MeshData::FindAnimation(uint32_t value1, uint32_t value2) const
{
    if (!g_KeepModelToolData || !m_pAnimationData)
        return V_MAX_ULONG;
    for (uint32_t i = 0; i < m_AnimationTotal; ++i)
        if (m_pAnimationData[i].GetToolValue1() == value1 && m_pAnimationData[i].GetToolValue2() == value2)
            return i;
    return V_MAX_ULONG;
}

const V_MeshDataPrimitive& V_MeshData::GetPrimitive(uint32_t primitive) const
{
    V_ASSERT(m_pPrimitiveData);
    V_ASSERT(primitive < m_PrimitiveTotal);
    return m_pPrimitiveData[primitive < m_PrimitiveTotal ? primitive : 0];
}

uint32_t V_MeshData::GetTextureCoordinateCount(uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return GetPoolSize(V_MESH_CHANNEL_TEXTURE_0 + set);
}

uint32_t V_MeshData::GetTextureCoordinateDimension(uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return set < V_TEXTURE_COORDINATE_SET_TOTAL ? m_TextureCoordinateDimensions[set] : 0;
}

// Goes straight to the static pool and ignores animations, unlike GetTextureCoordinatePool.
const float* V_MeshData::GetStaticTextureCoordinatePool(uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return set < V_TEXTURE_COORDINATE_SET_TOTAL ? m_StaticPools.m_pTextureMappingPool[set] : nullptr;
}

const uint32_t* V_MeshData::GetTextureCoordinateVTP(uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return GetVTP(V_MESH_CHANNEL_TEXTURE_0 + set);
}

const uint32_t* V_MeshData::GetTextureCoordinatePTVCounts(uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return GetPTVCounts(V_MESH_CHANNEL_TEXTURE_0 + set);
}

const uint32_t* V_MeshData::GetTextureCoordinatePTVIndices(uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return GetPTVIndices(V_MESH_CHANNEL_TEXTURE_0 + set);
}

void V_MeshData::GetPoolBounds(const V_Vector* pPool, uint32_t poolSize, V_Vector& min, V_Vector& max)
{
    min = V_Vector();
    max = V_Vector();
    if (!pPool || poolSize == 0)
        return;
    // Starting from the first entry, not from the default vector, keeps the origin out of a box
    // that does not contain it.
    min = pPool[0];
    max = pPool[0];
    for (uint32_t i = 1; i < poolSize; ++i)
    {
        V_Vector::Min(min, pPool[i], min);
        V_Vector::Max(max, pPool[i], max);
    }
}

// Covers the positions of all animations and frames, not just the static pose: the static box is
// widened by each animation's own pool and then by each of its frame pools.
void V_MeshData::GetBoundingBox(V_Vector& min, V_Vector& max) const
{
    GetPoolBounds(m_StaticPools.m_pPositionPool, GetPositionPoolSize(), min, max);
    auto grow = [&](const V_Vector* pPool, uint32_t size)
    {
        // An animation without its own positions adds nothing; growing by the default vectors that
        // GetPoolBounds gives for an empty pool would stretch the box.
        if (!pPool || size == 0)
            return;
        V_Vector poolMin;
        V_Vector poolMax;
        GetPoolBounds(pPool, size, poolMin, poolMax);
        V_Vector::Min(min, poolMin, min);
        V_Vector::Max(max, poolMax, max);
    };
    for (uint32_t a = 0; a < m_AnimationTotal && m_pAnimationData; ++a)
    {
        const V_MeshDataAnimation& animation = m_pAnimationData[a];
        const uint32_t size = animation.GetPoolSize(V_MESH_CHANNEL_POSITION);
        grow(animation.GetOwnPools().m_pPositionPool, size);
        // Frames start at 1 because frame 0 is the own pool just added.
        for (uint32_t frame = 1; frame < animation.GetFrameTotal(); ++frame)
            grow(animation.GetFrame(frame)->m_pPositionPool, size);
    }
}

// Adds up the sizes by formula from the counts, using the fixed 32-bit layout sizes above, so the
// result does not depend on the pointer size of the build.
uint32_t V_MeshData::GetMemorySize() const
{
    uint32_t size = kMeshDataSize + m_Name.GetMemoryUsage();
    for (uint32_t i = 0; i < m_PrimitiveTotal && m_pPrimitiveData; ++i)
        size += kPrimitiveSize + 2 * m_pPrimitiveData[i].m_IndexCount;
    size += m_StaticPools.GetMemorySize(m_PoolSizes, m_TextureCoordinateDimensions);
    if (m_pFaces)
        size += 6 * m_FaceTotal;
    if (m_pFaceData)
        size += kFaceDataSize * m_FaceTotal;
    for (uint32_t channel = 0; channel < V_MESH_CHANNEL_TOTAL; ++channel)
        if (m_pVTP[channel])
            size += 4 * (2 * m_VertexTotal + m_PoolSizes[channel]);
    for (uint32_t a = 0; a < m_AnimationTotal && m_pAnimationData; ++a)
        size += m_pAnimationData[a].GetMemorySize();
    return size;
}

// -------------------------------------------------------------------------------------------------------------
// Face data

uint32_t V_MeshData::PositionEntry(uint32_t vertex) const
{
    // Without a position table, or for a vertex out of range, the vertex number stands for itself.
    const uint32_t* pVTP = m_pVTP[V_MESH_CHANNEL_POSITION];
    return pVTP && vertex < m_VertexTotal ? pVTP[vertex] : vertex;
}

// Builds the per-face records once; a second call, or one without faces, does nothing. The face
// and position tables must be loaded before it. A null pValues leaves the face values at their
// defaults.
void V_MeshData::ComputeFaceData(const uint32_t* pValues)
{
    if (m_pFaceData || !m_pFaces)
        return;
    m_pFaceData = V_NewArray<V_MeshFaceData>(m_FaceTotal, V_THIS_FILE, __LINE__);
    const V_Vector* pPositions = m_StaticPools.m_pPositionPool;
    for (uint32_t face = 0; face < m_FaceTotal; ++face)
    {
        V_MeshFaceData& data = m_pFaceData[face];
        const uint16_t* corners = m_pFaces + 3 * face;
        data.SetFaceIndex(face);
        if (pValues)
            data.SetFaceValue(pValues[face]);
        data.SetVertexIndices(corners[0], corners[1], corners[2]);
        // Going through the faces in rising order lets FindNeighbors look only at lower faces,
        // since each match links both sides.
        FindNeighbors(face);
        if (pPositions)
        {
            V_Vector centroid = pPositions[PositionEntry(corners[0])] + pPositions[PositionEntry(corners[1])] +
                                pPositions[PositionEntry(corners[2])];
            centroid *= 0.33333334f;
            // The sum and the scaling also act on w, so it is set to zero explicitly.
            centroid.w = 0.0f;
            data.SetCentroid(centroid);
        }
    }
}

// Links each open side of a face to a lower-numbered face that has the same edge, and writes the
// link back into that face. Face 0 has no lower face and gets its neighbours from later calls.
// Because every face is compared with those before it, the work grows with the square of the face
// total.
void V_MeshData::FindNeighbors(uint32_t face)
{
    if (face == 0 || face >= m_FaceTotal || !m_pFaceData)
        return;
    const uint16_t* corners = m_pFaces + 3 * face;
    for (uint32_t side = 0; side < 3; ++side)
    {
        // V_MAX_ULONG marks a side that has no neighbour; a side already linked is left as it is.
        if (m_pFaceData[face].GetNeighbor(side) != V_MAX_ULONG)
            continue;
        const uint32_t a = corners[side];
        const uint32_t b = corners[side == 2 ? 0 : side + 1];
        // Counts down from face - 1 to 0, so the nearest lower face wins. The test before the
        // decrement keeps the unsigned counter from running past zero.
        for (uint32_t other = face; other-- > 0;)
        {
            const int32_t otherSide = FindSharedEdge(other, a, b);
            if (otherSide < 0)
                continue;
            m_pFaceData[face].SetNeighbor(side, other);
            m_pFaceData[other].SetNeighbor(static_cast<uint32_t>(otherSide), face);
            break;
        }
    }
}

// Returns which side of the face matches the edge from a to b, or -1. Adjoining faces with the
// same winding run along their common edge in opposite directions, so the match is against the
// reversed side. For face (0, 1, 2) and the edge 2 to 1 of face (2, 1, 3), a equals the third
// corner and b the second, which gives side 1.
int32_t V_MeshData::FindSharedEdge(uint32_t face, uint32_t a, uint32_t b) const
{
    if (face >= m_FaceTotal || !m_pFaces)
        return -1;
    const uint16_t* corners = m_pFaces + 3 * face;
    // Position entries are compared instead of vertex numbers, so that vertices split because of
    // different normals or texture coordinates still count as the same corner.
    const uint32_t pa = PositionEntry(a);
    const uint32_t pb = PositionEntry(b);
    const uint32_t pA = PositionEntry(corners[0]);
    const uint32_t pB = PositionEntry(corners[1]);
    const uint32_t pC = PositionEntry(corners[2]);
    if (pa == pB && pb == pA)
        return 0;
    if (pa == pC && pb == pB)
        return 1;
    if (pa == pA && pb == pC)
        return 2;
    return -1;
}
