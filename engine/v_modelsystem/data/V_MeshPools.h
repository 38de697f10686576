#pragma once
// The attribute pools of a mesh, of one vertex animation's first frame or of one of its later key frames:
// positions and normals (V_Vector each), diffuse and specular colours (packed u32 each) and up to eight
// texture-coordinate sets (as many floats per entry as the set's dimension). Channels number them for the tables
// that are kept per attribute.

#include "V_Rasterizer/buffers/V_VertexHelper.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_File;

enum V_MESH_CHANNEL : uint32_t
{
    V_MESH_CHANNEL_POSITION,
    V_MESH_CHANNEL_NORMAL,
    V_MESH_CHANNEL_DIFFUSE,
    V_MESH_CHANNEL_SPECULAR,
    V_MESH_CHANNEL_TEXTURE_0,
    V_MESH_CHANNEL_TOTAL = V_MESH_CHANNEL_TEXTURE_0 + V_TEXTURE_COORDINATE_SET_TOTAL
};

// Floats per texture coordinate of a set: at most four.
inline constexpr uint32_t V_MESH_TEXTURE_DIMENSION_MAX = 4;

struct V_MeshPools
{
    V_Vector* m_pPositionPool = nullptr;
    V_Vector* m_pNormalPool = nullptr;
    uint32_t* m_pDiffusePool = nullptr;
    uint32_t* m_pSpecularPool = nullptr;
    float* m_pTextureMappingPool[V_TEXTURE_COORDINATE_SET_TOTAL] = {};

    V_MeshPools() = default;
    V_MeshPools(const V_MeshPools&) = delete;
    V_MeshPools& operator=(const V_MeshPools&) = delete;
    ~V_MeshPools() { Free(); }

    void Free();
    bool Has(uint32_t channel) const { return Get(channel) != nullptr; }
    const void* Get(uint32_t channel) const;
    // Bytes of one entry of a channel: 16 for vectors, 4 for colours, 4 per float of a coordinate set.
    static uint32_t GetEntryBytes(uint32_t channel, const uint32_t* dimensions);
    // Reads, in channel order, the pool of every channel that is wanted and has entries; sizes are entries per
    // channel. Each pool is checked against the bytes left before it is allocated.
    bool Read(V_File& file, const bool* wanted, const uint32_t* sizes, const uint32_t* dimensions, const char16_t* source);
    uint32_t GetMemorySize(const uint32_t* sizes, const uint32_t* dimensions) const;
};
