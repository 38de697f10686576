/*
 * Owns the per-attribute arrays of a mesh and loads them from a file. A channel number selects the
 * array, and the same number indexes the caller's tables of entry counts, while dimensions are
 * given per texture set. These tables are not stored, so the size query has to be given the ones
 * used for reading.
 */
#include "v_modelsystem/data/V_MeshPools.h"

#include "v_modelsystem/data/V_ModelFileFields.h"

#include "V_Standard/system/V_MemoryManager.h"

void V_MeshPools::Free()
{
    V_FreeArray(m_pPositionPool);
    V_FreeArray(m_pNormalPool);
    V_FreeArray(m_pDiffusePool);
    V_FreeArray(m_pSpecularPool);
    for (float*& pool : m_pTextureMappingPool)
        V_FreeArray(pool);
}

const void* V_MeshPools::Get(uint32_t channel) const
{
    switch (channel)
    {
    case V_MESH_CHANNEL_POSITION:
        return m_pPositionPool;
    case V_MESH_CHANNEL_NORMAL:
        return m_pNormalPool;
    case V_MESH_CHANNEL_DIFFUSE:
        return m_pDiffusePool;
    case V_MESH_CHANNEL_SPECULAR:
        return m_pSpecularPool;
    default:
        // Texture sets follow the four fixed channels, so channel 6 is set 2. Numbers past the
        // last set give null.
        return channel < V_MESH_CHANNEL_TOTAL ? m_pTextureMappingPool[channel - V_MESH_CHANNEL_TEXTURE_0] : nullptr;
    }
}

uint32_t V_MeshPools::GetEntryBytes(uint32_t channel, const uint32_t* dimensions)
{
    // The comparisons depend on the enum order: vectors first, then colours, then texture sets.
    if (channel <= V_MESH_CHANNEL_NORMAL)
        return 16;
    if (channel <= V_MESH_CHANNEL_SPECULAR)
        return 4;
    return 4 * dimensions[channel - V_MESH_CHANNEL_TEXTURE_0];
}

// Expects empty pools, as a new array simply takes the place of the old pointer.
bool V_MeshPools::Read(V_File& file, const bool* wanted, const uint32_t* sizes, const uint32_t* dimensions,
                       const char16_t* source)
{
    for (uint32_t channel = 0; channel < V_MESH_CHANNEL_TOTAL; ++channel)
    {
        const uint32_t size = sizes[channel];
        const uint32_t entryBytes = GetEntryBytes(channel, dimensions);
        // A skipped channel consumes no bytes and keeps a null pool, so the wanted flags and sizes
        // must match what was written.
        if (!wanted[channel] || size == 0 || entryBytes == 0)
            continue;
        if (!V_ModelFile::HasBytes(file, size, entryBytes))
            return false;
        bool read = false;
        switch (channel)
        {
        case V_MESH_CHANNEL_POSITION:
            m_pPositionPool = V_NewArray<V_Vector>(size, source, __LINE__);
            read = V_ModelFile::ReadVectors(file, m_pPositionPool, size);
            break;
        case V_MESH_CHANNEL_NORMAL:
            m_pNormalPool = V_NewArray<V_Vector>(size, source, __LINE__);
            read = V_ModelFile::ReadVectors(file, m_pNormalPool, size);
            break;
        case V_MESH_CHANNEL_DIFFUSE:
            m_pDiffusePool = V_NewArray<uint32_t>(size, source, __LINE__);
            read = V_ModelFile::ReadU32s(file, m_pDiffusePool, size);
            break;
        case V_MESH_CHANNEL_SPECULAR:
            m_pSpecularPool = V_NewArray<uint32_t>(size, source, __LINE__);
            read = V_ModelFile::ReadU32s(file, m_pSpecularPool, size);
            break;
        default:
        {
            // 100 entries of dimension 2 take 8 bytes each, which makes 200 floats.
            const uint32_t floats = size * (entryBytes / 4);
            float*& pool = m_pTextureMappingPool[channel - V_MESH_CHANNEL_TEXTURE_0];
            pool = V_NewArray<float>(floats, source, __LINE__);
            read = V_ModelFile::ReadFloats(file, pool, floats);
            break;
        }
        }
        // Pools allocated so far stay in place after a failure, until Free or the destructor
        // releases them.
        if (!read)
            return false;
    }
    return true;
}

uint32_t V_MeshPools::GetMemorySize(const uint32_t* sizes, const uint32_t* dimensions) const
{
    uint32_t size = 0;
    for (uint32_t channel = 0; channel < V_MESH_CHANNEL_TOTAL; ++channel)
        if (Has(channel))
            size += sizes[channel] * GetEntryBytes(channel, dimensions);
    return size;
}
