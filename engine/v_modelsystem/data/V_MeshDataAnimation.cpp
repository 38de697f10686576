/*
 * Loads one vertex animation from an open mesh file, owns its memory and answers queries about it.
 * Flags, texture-set masks and pool sizes are read first, because they decide which pools follow
 * in the file and how long each is. The animation's own pools come next, then one record per later
 * key frame, and each frame borrows the sizes and masks of the animation that owns it. Presence is
 * decided in one place for both kinds of pool. The link to the mesh is set only when the whole
 * read succeeds.
 */
#include "v_modelsystem/data/V_MeshDataAnimation.h"

#include "v_modelsystem/V_ModelSystem.h"
#include "v_modelsystem/data/V_MeshData.h"
#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Standard/files/V_File.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cstring>

namespace
{
// Sizes of the 32-bit layouts the memory reports count.
constexpr uint32_t kAnimationSize = 164;
constexpr uint32_t kFrameSize = 52;
// Three 32-bit tool values and the one-byte tool flag: 3 * 4 + 1 = 13. The name is counted
// separately.
constexpr uint32_t kToolValuesSize = 13;

// The flag bit of each of the four attribute channels within a group.
constexpr uint32_t kChannelBits[4] = {V_MESH_ANIMATION_POSITION, V_MESH_ANIMATION_NORMAL, V_MESH_ANIMATION_DIFFUSE,
                                      V_MESH_ANIMATION_SPECULAR};

// Files before 3.1 have one texture bit per group, standing for all eight sets.
uint32_t OldSetMask(uint32_t flags, uint32_t shift)
{
    // The shift brings the wanted group down to the low bits: flags 0x00080000 with shift 16 give
    // 0x08, so the result is 0xFF.
    return (flags >> shift & V_MESH_ANIMATION_TEXTURE) != 0 ? 0xFF : 0;
}
} // namespace

// ---------------------------------------------------------------------------------------------------------------
// V_MeshDataFrame

void V_MeshDataFrame::Reset()
{
    Free();
    Clear();
}

// The animation's flags, set masks and pool sizes must already be filled in, since a frame record
// carries none of its own.
bool V_MeshDataFrame::ReadFromFile(V_File& file, float version, const V_MeshData& meshData,
                                   V_MeshDataAnimation& animation)
{
    bool present[V_MESH_CHANNEL_TOTAL];
    animation.GetPresentChannels(version, V_MESH_ANIMATION_PER_FRAME_SHIFT, animation.m_AnimatedTextureMappingSets,
                                 meshData, present);
    if (!Read(file, present, animation.m_PoolSizes, meshData.GetTextureCoordinateDimensions(), V_THIS_FILE))
        return false;
    // A non-owning link back, set only after a successful read; the sizes of this frame's pools
    // are known only through it.
    m_pAnimation = &animation;
    return true;
}

const float* V_MeshDataFrame::GetTextureCoordinatePool(uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return set < V_TEXTURE_COORDINATE_SET_TOTAL ? m_pTextureMappingPool[set] : nullptr;
}

uint32_t V_MeshDataFrame::GetMemorySize() const
{
    // Without both links the pool sizes or dimensions are unknown, so only the fixed part is
    // counted.
    if (!m_pAnimation || !m_pAnimation->m_pMeshData)
        return kFrameSize;
    return kFrameSize +
           V_MeshPools::GetMemorySize(m_pAnimation->m_PoolSizes,
                                      m_pAnimation->m_pMeshData->GetTextureCoordinateDimensions());
}

// ---------------------------------------------------------------------------------------------------------------
// V_MeshDataAnimation

V_MeshAnimationToolData* V_MeshDataAnimation::NewToolData()
{
    return V_NewObject<V_MeshAnimationToolData>(V_THIS_FILE, __LINE__);
}

V_MeshDataAnimation::V_MeshDataAnimation()
{
    // The global is consulted only here; afterwards the presence of the object itself decides
    // whether tool data is kept.
    m_pToolData = g_KeepModelToolData ? NewToolData() : nullptr;
    m_pFrameAlphas = nullptr;
    m_pFrames = nullptr;
    Clear();
}

V_MeshDataAnimation::~V_MeshDataAnimation()
{
    V_DeleteObject(m_pToolData);
    FreeArrays();
}

// Overwrites the array pointers without freeing them, so FreeArrays must run first on a filled
// object. The own pools and the tool data are left alone.
void V_MeshDataAnimation::Clear()
{
    m_pMeshData = nullptr;
    m_FrameTotal = 0;
    m_Flags = 0;
    m_Length = 0.0f;
    m_pFrameAlphas = nullptr;
    m_IsSynchronized = 0;
    m_AnimatedTextureMappingSets = 0;
    m_InterpolatedTextureMappingSets = 0;
    m_OwnTextureMappingSets = 0;
    std::memset(m_PoolSizes, 0, sizeof(m_PoolSizes));
    m_pFrames = nullptr;
}

void V_MeshDataAnimation::FreeArrays()
{
    V_FreeArray(m_pFrameAlphas);
    m_OwnPools.Free();
    V_FreeArray(m_pFrames);
}

void V_MeshDataAnimation::Reset()
{
    if (m_pToolData)
    {
        // A fresh object brings the name, values and flag back to their defaults.
        V_DeleteObject(m_pToolData);
        m_pToolData = NewToolData();
    }
    FreeArrays();
    Clear();
}

// The four attribute channels look in m_Flags and ignore setMask; texture channels look in setMask
// and ignore shift. Channel 3 with shift 16, for instance, tests 0x10 << 16 = 0x100000. A channel
// out of range gives false.
bool V_MeshDataAnimation::HasBit(uint32_t channel, uint32_t shift, uint32_t setMask) const
{
    if (channel < V_MESH_CHANNEL_TEXTURE_0)
        return (m_Flags >> shift & kChannelBits[channel]) != 0;
    return channel < V_MESH_CHANNEL_TOTAL && (setMask >> (channel - V_MESH_CHANNEL_TEXTURE_0) & 1) != 0;
}

void V_MeshDataAnimation::GetPresentChannels(float version, uint32_t shift, uint32_t setMask,
                                             const V_MeshData& meshData, bool* present) const
{
    (void)version;
    for (uint32_t channel = 0; channel < V_MESH_CHANNEL_TOTAL; ++channel)
    {
        const bool isSet = channel >= V_MESH_CHANNEL_TEXTURE_0;
        // An old file's mask of 0xFF names eight sets even when the mesh has two; this limit keeps
        // the other six from being read.
        const bool inMesh = !isSet || channel - V_MESH_CHANNEL_TEXTURE_0 < meshData.GetTextureCoordinateSetTotal();
        present[channel] = inMesh && HasBit(channel, shift, setMask) && m_PoolSizes[channel] > 0;
    }
}

bool V_MeshDataAnimation::ReadFromFile(V_File& file, float version, V_MeshData& meshData)
{
    Reset();
    if (version < 3.0f)
    {
        // The name has to be consumed even when no tool data is kept, or the following fields
        // would be read from the wrong position.
        V_String name;
        if (!V_ReadStringRecord(file, m_pToolData ? m_pToolData->m_Name : name))
            return false;
    }
    uint32_t frameTotal = 0;
    // Zero frames are refused, so m_FrameTotal - 1 cannot wrap below, and the byte check comes
    // before the allocation that depends on this count.
    if (!V_ReadU32(file, frameTotal) || frameTotal == 0 || !V_ReadU32(file, m_Flags) || !V_ReadF32(file, m_Length) ||
        !V_ModelFile::HasBytes(file, frameTotal, 4))
        return false;
    m_FrameTotal = frameTotal;
    m_pFrameAlphas = V_NewArray<float>(frameTotal, V_THIS_FILE, __LINE__);
    if (!V_ModelFile::ReadFloats(file, m_pFrameAlphas, frameTotal) ||
        !V_ModelFile::AreAlphasAscending(m_pFrameAlphas, frameTotal))
        return false;

    if (version >= 3.1f)
    {
        if (!V_ReadU32(file, m_AnimatedTextureMappingSets) || !V_ReadU32(file, m_InterpolatedTextureMappingSets) ||
            !V_ReadU32(file, m_OwnTextureMappingSets))
            return false;
    }
    else
    {
        m_AnimatedTextureMappingSets = OldSetMask(m_Flags, V_MESH_ANIMATION_PER_FRAME_SHIFT);
        m_InterpolatedTextureMappingSets = OldSetMask(m_Flags, V_MESH_ANIMATION_INTERPOLATED_SHIFT);
        m_OwnTextureMappingSets = OldSetMask(m_Flags, V_MESH_ANIMATION_OWN_POOL_SHIFT);
    }

    const uint32_t setTotal = meshData.GetTextureCoordinateSetTotal();
    if (version >= 2.0f)
    {
        // A mesh with two sets has six sizes here. The entries of absent sets keep the zero that
        // Reset gave them.
        if (!V_ModelFile::ReadU32s(file, m_PoolSizes, 4 + setTotal))
            return false;
    }
    else
        std::memcpy(m_PoolSizes, meshData.m_LegacyAnimatedPoolSizes, sizeof(m_PoolSizes));
    for (uint32_t channel = 0; channel < V_MESH_CHANNEL_TOTAL; ++channel)
    {
        // An animation replaces leading entries of the mesh's pools, through the mesh's pool-to-vertex runs.
        if (m_PoolSizes[channel] > meshData.GetPoolSize(channel))
            return false;
        // From 2.0 a pool that is flagged has entries.
        if (version >= 2.0f && channel < V_MESH_CHANNEL_TEXTURE_0 && m_PoolSizes[channel] == 0 &&
            (HasBit(channel, V_MESH_ANIMATION_PER_FRAME_SHIFT, 0) || HasBit(channel, V_MESH_ANIMATION_OWN_POOL_SHIFT, 0)))
            return false;
    }

    bool present[V_MESH_CHANNEL_TOTAL];
    GetPresentChannels(version, V_MESH_ANIMATION_OWN_POOL_SHIFT, m_OwnTextureMappingSets, meshData, present);
    if (!m_OwnPools.Read(file, present, m_PoolSizes, meshData.GetTextureCoordinateDimensions(), V_THIS_FILE))
        return false;

    if (m_FrameTotal > 1)
    {
        // The first key frame has no record, so five key frames make four elements and element i
        // holds key frame i + 1.
        m_pFrames = V_NewArray<V_MeshDataFrame>(m_FrameTotal - 1, V_THIS_FILE, __LINE__);
        for (uint32_t frame = 0; frame + 1 < m_FrameTotal; ++frame)
            if (!m_pFrames[frame].ReadFromFile(file, version, meshData, *this))
                return false;
    }
    if (version >= 3.0f &&
        !V_ModelFile::ReadToolBlock(file, m_pToolData, m_pToolData ? &m_pToolData->m_ToolFlag : nullptr))
        return false;
    // Set last, so it stays null after a failed read. Arrays read up to that point remain owned
    // here until the next Reset or the destructor.
    m_pMeshData = &meshData;
    return true;
}

const V_MeshDataFrame* V_MeshDataAnimation::GetFrame(uint32_t frame) const
{
    // Key frame 3 is element 2. Frame 0 gives null because its pools, if any, are the own pools.
    return frame > 0 && frame < m_FrameTotal && m_pFrames ? &m_pFrames[frame - 1] : nullptr;
}

uint32_t V_MeshDataAnimation::GetTextureCoordinatePoolSize(uint32_t set) const
{
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return set < V_TEXTURE_COORDINATE_SET_TOTAL ? m_PoolSizes[V_MESH_CHANNEL_TEXTURE_0 + set] : 0;
}

const float* V_MeshDataAnimation::GetTextureCoordinatePool(uint32_t set) const
{
    // The test below repeats the assert's condition, so a bad set yields null wherever execution
    // continues past the assert.
    V_ASSERT(set < V_TEXTURE_COORDINATE_SET_TOTAL);
    return set < V_TEXTURE_COORDINATE_SET_TOTAL ? m_OwnPools.m_pTextureMappingPool[set] : nullptr;
}

void V_MeshDataAnimation::GetName(V_String& out) const
{
    if (m_pToolData)
        out = m_pToolData->m_Name;
    else
        out.Clear();
}

uint32_t V_MeshDataAnimation::GetMemorySize() const
{
    // Four bytes per key-frame alpha: three key frames without tool data start at 164 + 12 = 176,
    // before two frame records and the own pools are added.
    uint32_t size = kAnimationSize + 4 * m_FrameTotal;
    if (m_pToolData)
        size += kToolValuesSize + m_pToolData->m_Name.GetMemoryUsage();
    if (m_pFrames)
        for (uint32_t frame = 0; frame + 1 < m_FrameTotal; ++frame)
            size += m_pFrames[frame].GetMemorySize();
    if (m_pMeshData)
        size += m_OwnPools.GetMemorySize(m_PoolSizes, m_pMeshData->GetTextureCoordinateDimensions());
    return size;
}
