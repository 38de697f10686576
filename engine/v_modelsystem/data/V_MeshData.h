#pragma once
// The shared geometry of one mesh, read from the "0VMS" file: a pool of distinct values per attribute, the tables
// that tie vertices to pool entries both ways, faces, primitives, vertex animations, optional face data with
// neighbour links, and the GPU buffers every instance shares for what no animation changes.
//
// Each attribute is a channel (V_MeshPools.h): positions, normals, diffuse, specular and the texture-coordinate
// sets. Per channel: the static pool size, the vertex-to-pool table (one entry per vertex) and the pool-to-vertex
// runs (per pool entry a count, and the vertices of all entries one after another). A loaded mesh has been checked
// throughout: every index and table entry lies inside the array it names and the runs cover every vertex once.

#include "v_modelsystem/data/V_MeshDataAnimation.h"
#include "v_modelsystem/data/V_MeshFaceData.h"
#include "v_modelsystem/data/V_MeshPools.h"

#include "V_Rasterizer/buffers/V_IndexBufferManager.h"
#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Standard/files/V_FileHeader.h"
#include "V_Standard/text/V_String.h"

#include <cstdint>

class V_File;
class V_VertexHelper;
template <typename E> struct V_ListNode;
struct V_ArkNode;

inline constexpr uint32_t V_MESH_FILE_TAG = V_MakeFileTag('0', 'V', 'M', 'S');

// Flag bits of a mesh.
inline constexpr uint32_t V_MESH_FLAG_SKINNED = 0x01;
inline constexpr uint32_t V_MESH_FLAG_ANIMATED = 0x02;
inline constexpr uint32_t V_MESH_FLAG_2 = 0x04;
inline constexpr uint32_t V_MESH_FLAG_3 = 0x08;
inline constexpr uint32_t V_MESH_FLAG_HIDDEN = 0x10;
inline constexpr uint32_t V_MESH_FLAG_5 = 0x20;

inline constexpr uint32_t V_MESH_PRIMITIVE_TRIANGLE_LIST = 4;

class V_MeshDataPrimitive
{
public:
    V_MeshDataPrimitive() = default;
    V_MeshDataPrimitive(const V_MeshDataPrimitive&) = delete;
    V_MeshDataPrimitive& operator=(const V_MeshDataPrimitive&) = delete;
    ~V_MeshDataPrimitive();
    void Reset();

    uint32_t m_Type = V_MESH_PRIMITIVE_TRIANGLE_LIST;
    uint32_t m_PrimitiveCount = 0;
    uint32_t m_IndexCount = 0;
    uint16_t* m_pIndices = nullptr;
};

class V_MeshData
{
public:
    V_MeshData();
    V_MeshData(const V_MeshData&) = delete;
    V_MeshData& operator=(const V_MeshData&) = delete;
    ~V_MeshData() { Destroy(); }

    void Clear();
    void Destroy();
    void Reset();

    bool LoadFromFile(const char16_t* path, const V_VertexHelper* pVertexHelper, bool requestSkinning);
    bool LoadFromArchive(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive, const V_VertexHelper* pVertexHelper,
                         bool requestSkinning);
    bool ReadFromFile(V_File& file);

    // Shared buffers (V_MeshDataBuffers.cpp).
    void CreateBuffers(const V_VertexHelper* pVertexHelper, bool requestSkinning);
    void FillBuffers();
    void UpdateNormalBuffer(uint32_t vertexFormatFlags);
    // Writes every pool entry into each vertex of its run through the layout; nothing when anything is missing.
    static void WritePositionsToVertices(const V_Vector* pPool, uint32_t poolSize, const uint32_t* pPTVCounts,
                                         const uint32_t* pPTVIndices, const V_VertexHelper* pVertexHelper, void* pData);
    static void WriteNormalsToVertices(const V_Vector* pPool, uint32_t poolSize, const uint32_t* pPTVCounts,
                                       const uint32_t* pPTVIndices, const V_VertexHelper* pVertexHelper, void* pData);
    static void WriteDiffuseToVertices(const uint32_t* pPool, uint32_t poolSize, const uint32_t* pPTVCounts,
                                       const uint32_t* pPTVIndices, const V_VertexHelper* pVertexHelper, void* pData);
    static void WriteSpecularToVertices(const uint32_t* pPool, uint32_t poolSize, const uint32_t* pPTVCounts,
                                        const uint32_t* pPTVIndices, const V_VertexHelper* pVertexHelper, void* pData);
    static void WriteTextureCoordinatesToVertices(const float* pPool, uint32_t poolSize, uint32_t dimension,
                                                  uint32_t set, const uint32_t* pPTVCounts,
                                                  const uint32_t* pPTVIndices, const V_VertexHelper* pVertexHelper,
                                                  void* pData);

    // The pool of a channel that animation a shows at key frame f: the frame's own pool when the animation keeps
    // one per frame and f is past the first, else the animation's first-frame pool, else the static pool.
    const void* GetPool(uint32_t channel, uint32_t animation, uint32_t frame) const;
    const V_Vector* GetPositionPool(uint32_t a, uint32_t f) const;
    const V_Vector* GetNormalPool(uint32_t a, uint32_t f) const;
    const uint32_t* GetDiffusePool(uint32_t a, uint32_t f) const;
    const uint32_t* GetSpecularPool(uint32_t a, uint32_t f) const;
    const float* GetTextureCoordinatePool(uint32_t a, uint32_t f, uint32_t set) const;

    // Per animation.
    const V_MeshDataAnimation& GetAnimation(uint32_t a) const;
    uint32_t GetFrameTotal(uint32_t a) const { return GetAnimation(a).GetFrameTotal(); }
    float GetAnimationLength(uint32_t a) const { return GetAnimation(a).GetLength(); }
    const float* GetFrameAlphas(uint32_t a) const { return GetAnimation(a).GetFrameAlphas(); }
    void GetAnimationName(uint32_t a, V_String& out) const { GetAnimation(a).GetName(out); }
    bool IsAnimationSynchronized(uint32_t a) const { return GetAnimation(a).IsSynchronized(); }
    bool HasAnimatingPositions(uint32_t a) const { return GetAnimation(a).IsPerFrame(V_MESH_CHANNEL_POSITION); }
    bool HasAnimatingNormals(uint32_t a) const { return GetAnimation(a).IsPerFrame(V_MESH_CHANNEL_NORMAL); }
    bool HasAnimatingDiffuse(uint32_t a) const { return GetAnimation(a).IsPerFrame(V_MESH_CHANNEL_DIFFUSE); }
    bool HasAnimatingSpecular(uint32_t a) const { return GetAnimation(a).IsPerFrame(V_MESH_CHANNEL_SPECULAR); }
    bool HasAnimatingTextureMapping(uint32_t a, uint32_t set) const;
    bool IsPositionInterpolated(uint32_t a) const { return GetAnimation(a).IsInterpolated(V_MESH_CHANNEL_POSITION); }
    bool IsNormalInterpolated(uint32_t a) const { return GetAnimation(a).IsInterpolated(V_MESH_CHANNEL_NORMAL); }
    bool IsDiffuseInterpolated(uint32_t a) const { return GetAnimation(a).IsInterpolated(V_MESH_CHANNEL_DIFFUSE); }
    bool IsSpecularInterpolated(uint32_t a) const { return GetAnimation(a).IsInterpolated(V_MESH_CHANNEL_SPECULAR); }
    bool IsTextureCoordinateSetInterpolated(uint32_t a, uint32_t set) const;
    bool HasOwnPositionPool(uint32_t a) const { return GetAnimation(a).HasOwnPool(V_MESH_CHANNEL_POSITION); }
    bool HasOwnNormalPool(uint32_t a) const { return GetAnimation(a).HasOwnPool(V_MESH_CHANNEL_NORMAL); }
    bool HasOwnDiffusePool(uint32_t a) const { return GetAnimation(a).HasOwnPool(V_MESH_CHANNEL_DIFFUSE); }
    bool HasOwnSpecularPool(uint32_t a) const { return GetAnimation(a).HasOwnPool(V_MESH_CHANNEL_SPECULAR); }
    bool HasOwnTextureCoordinatePool(uint32_t a, uint32_t set) const;
    uint32_t GetAnimatedPositionCount(uint32_t a) const { return GetAnimation(a).GetPoolSize(V_MESH_CHANNEL_POSITION); }
    uint32_t GetAnimatedNormalCount(uint32_t a) const { return GetAnimation(a).GetPoolSize(V_MESH_CHANNEL_NORMAL); }
    uint32_t GetAnimatedDiffuseCount(uint32_t a) const { return GetAnimation(a).GetPoolSize(V_MESH_CHANNEL_DIFFUSE); }
    uint32_t GetAnimatedSpecularCount(uint32_t a) const { return GetAnimation(a).GetPoolSize(V_MESH_CHANNEL_SPECULAR); }
    uint32_t GetAnimatedTextureCoordinateCount(uint32_t a, uint32_t set) const;
    uint32_t FindAnimation(uint32_t value1, uint32_t value2) const;

    // Static data.
    bool IsLoaded() const { return m_IsLoaded != 0; }
    bool UsesSkinning() const { return m_UsesSkinning != 0; }
    uint32_t GetAnimationTotal() const { return m_AnimationTotal; }
    uint32_t GetFaceTotal() const { return m_FaceTotal; }
    uint32_t GetVertexTotal() const { return m_VertexTotal; }
    uint32_t GetPrimitiveTotal() const { return m_PrimitiveTotal; }
    uint32_t GetFlags() const { return m_Flags; }
    bool IsSkinned() const { return (m_Flags & V_MESH_FLAG_SKINNED) != 0; }
    bool IsAnimated() const { return (m_Flags & V_MESH_FLAG_ANIMATED) != 0; }
    bool HasFlag2() const { return (m_Flags & V_MESH_FLAG_2) != 0; }
    bool HasFlag3() const { return (m_Flags & V_MESH_FLAG_3) != 0; }
    bool IsHidden() const { return (m_Flags & V_MESH_FLAG_HIDDEN) != 0; }
    bool HasFlag5() const { return (m_Flags & V_MESH_FLAG_5) != 0; }
    bool IsStatic() const { return (m_Flags & (V_MESH_FLAG_SKINNED | V_MESH_FLAG_ANIMATED)) == 0; }
    void GetName(V_String& out) const { out = m_Name; }
    uint32_t GetTextureCoordinateSetTotal() const { return m_TextureCoordinateSetTotal; }
    const uint32_t* GetTextureCoordinateDimensions() const { return m_TextureCoordinateDimensions; }
    const V_MeshDataPrimitive& GetPrimitive(uint32_t primitive) const;
    const uint16_t* GetFaces() const { return m_pFaces; }
    const V_MeshFaceData* GetFaceData() const { return m_pFaceData; }

    uint32_t GetPoolSize(uint32_t channel) const { return channel < V_MESH_CHANNEL_TOTAL ? m_PoolSizes[channel] : 0; }
    const void* GetStaticPool(uint32_t channel) const { return m_StaticPools.Get(channel); }
    const uint32_t* GetVTP(uint32_t channel) const { return channel < V_MESH_CHANNEL_TOTAL ? m_pVTP[channel] : nullptr; }
    const uint32_t* GetPTVCounts(uint32_t channel) const
    {
        return channel < V_MESH_CHANNEL_TOTAL ? m_pPTVCounts[channel] : nullptr;
    }
    const uint32_t* GetPTVIndices(uint32_t channel) const
    {
        return channel < V_MESH_CHANNEL_TOTAL ? m_pPTVIndices[channel] : nullptr;
    }
    HVVERTEXBUFFER GetBuffer(uint32_t channel) const
    {
        return channel < V_MESH_CHANNEL_TOTAL ? m_hBuffers[channel] : V_INVALID_HANDLE;
    }
    HVINDEXBUFFER GetIndexBuffer() const { return m_hIndexBuffer; }

    uint32_t GetPositionPoolSize() const { return m_PoolSizes[V_MESH_CHANNEL_POSITION]; }
    uint32_t GetNormalPoolSize() const { return m_PoolSizes[V_MESH_CHANNEL_NORMAL]; }
    uint32_t GetDiffusePoolSize() const { return m_PoolSizes[V_MESH_CHANNEL_DIFFUSE]; }
    uint32_t GetSpecularPoolSize() const { return m_PoolSizes[V_MESH_CHANNEL_SPECULAR]; }
    const V_Vector* GetStaticPositionPool() const { return m_StaticPools.m_pPositionPool; }
    const V_Vector* GetStaticNormalPool() const { return m_StaticPools.m_pNormalPool; }
    const uint32_t* GetStaticDiffusePool() const { return m_StaticPools.m_pDiffusePool; }
    const uint32_t* GetStaticSpecularPool() const { return m_StaticPools.m_pSpecularPool; }
    const uint32_t* GetPositionVTP() const { return m_pVTP[V_MESH_CHANNEL_POSITION]; }
    const uint32_t* GetPositionPTVCounts() const { return m_pPTVCounts[V_MESH_CHANNEL_POSITION]; }
    const uint32_t* GetPositionPTVIndices() const { return m_pPTVIndices[V_MESH_CHANNEL_POSITION]; }
    const uint32_t* GetNormalPTVCounts() const { return m_pPTVCounts[V_MESH_CHANNEL_NORMAL]; }
    const uint32_t* GetNormalPTVIndices() const { return m_pPTVIndices[V_MESH_CHANNEL_NORMAL]; }
    HVVERTEXBUFFER GetPositionBuffer() const { return m_hBuffers[V_MESH_CHANNEL_POSITION]; }
    HVVERTEXBUFFER GetNormalBuffer() const { return m_hBuffers[V_MESH_CHANNEL_NORMAL]; }
    HVVERTEXBUFFER GetDiffuseBuffer() const { return m_hBuffers[V_MESH_CHANNEL_DIFFUSE]; }
    HVVERTEXBUFFER GetSpecularBuffer() const { return m_hBuffers[V_MESH_CHANNEL_SPECULAR]; }

    uint32_t GetTextureCoordinateCount(uint32_t set) const;
    uint32_t GetTextureCoordinateDimension(uint32_t set) const;
    const float* GetStaticTextureCoordinatePool(uint32_t set) const;
    const uint32_t* GetTextureCoordinateVTP(uint32_t set) const;
    const uint32_t* GetTextureCoordinatePTVCounts(uint32_t set) const;
    const uint32_t* GetTextureCoordinatePTVIndices(uint32_t set) const;

    // The box round the static positions and every animation's own and per-frame positions; an empty static
    // pool starts the box at the origin.
    void GetBoundingBox(V_Vector& min, V_Vector& max) const;
    static void GetPoolBounds(const V_Vector* pPool, uint32_t poolSize, V_Vector& min, V_Vector& max);
    uint32_t GetMemorySize() const;

    // Face data: built once, when the file asks for it.
    void ComputeFaceData(const uint32_t* pValues);
    void FindNeighbors(uint32_t face);
    // The side of face n that runs the edge (a, b) the other way, comparing position entries; -1 when none does.
    int32_t FindSharedEdge(uint32_t face, uint32_t a, uint32_t b) const;

    // Whether normals are skinned on the processor; off in this system, so skinned meshes keep a normal buffer.
    static bool sm_IsNormalSkinningSystemEnabled;

    // The animated pool sizes of files before 2.0, which every animation of the file takes as its own.
    uint32_t m_LegacyAnimatedPoolSizes[V_MESH_CHANNEL_TOTAL];

private:
    bool LoadOpened(V_File& file, const V_VertexHelper* pVertexHelper, bool requestSkinning);
    bool ReadCounts(V_File& file, float version);
    bool ReadPrimitives(V_File& file);
    bool ReadPools(V_File& file, float version);
    bool ReadTables(V_File& file);
    bool ReadAnimations(V_File& file, float version);
    bool ReadFaceData(V_File& file);
    void MakeSinglePrimitive();
    uint32_t PositionEntry(uint32_t vertex) const;
    bool IsChannelPerFrameInAnyAnimation(uint32_t channel) const;
    HVVERTEXBUFFER CreateChannelBuffer(uint32_t channel, DWORD fvf, uint32_t stride);
    void FillChannelBuffer(uint32_t channel);

    uint8_t m_IsLoaded;
    uint8_t m_UsesSkinning;
    uint32_t m_AnimationTotal;
    uint32_t m_FaceTotal;
    uint32_t m_VertexTotal;
    uint32_t m_PrimitiveTotal;
    uint32_t m_Flags;
    uint32_t m_TextureCoordinateSetTotal;
    V_String m_Name;
    uint32_t m_TextureCoordinateDimensions[V_TEXTURE_COORDINATE_SET_TOTAL];
    V_MeshDataPrimitive* m_pPrimitiveData;
    uint32_t m_PoolSizes[V_MESH_CHANNEL_TOTAL];
    V_MeshPools m_StaticPools;
    uint16_t* m_pFaces;
    V_MeshFaceData* m_pFaceData;
    uint32_t* m_pVTP[V_MESH_CHANNEL_TOTAL];
    uint32_t* m_pPTVCounts[V_MESH_CHANNEL_TOTAL];
    uint32_t* m_pPTVIndices[V_MESH_CHANNEL_TOTAL];
    V_MeshDataAnimation* m_pAnimationData;
    HVVERTEXBUFFER m_hBuffers[V_MESH_CHANNEL_TOTAL];
    HVINDEXBUFFER m_hIndexBuffer;
    // The vertex layout the buffers were made for, for later refills.
    const V_VertexHelper* m_pVertexHelper;
};
