#pragma once
// The shared skinning description of one mesh: per position of the mesh's position pool its (joint, weight)
// pairs, and per joint the bind position (negated, so that adding it takes a position into the joint's frame).
// Read from the "0VWT" file; optionally owns a vertex buffer of positions with blend weights and joint indices.

#include "V_Rasterizer/buffers/V_VertexBufferManager.h"
#include "V_Standard/files/V_FileHeader.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_File;
class V_MeshData;
class V_VertexHelper;
template <typename E> struct V_ListNode;
struct V_ArkNode;

inline constexpr uint32_t V_WEIGHT_FILE_TAG = V_MakeFileTag('0', 'V', 'W', 'T');

struct V_WeightVertexInfo
{
    uint32_t weightOffsetIndex = 0;
    uint32_t weightCount = 0;
};

struct V_VertexWeight
{
    uint32_t jointIndex = 0;
    float weightValue = 0.0f;
};

// The pairs a blend-buffer vertex holds; more pairs of a vertex, or more weight slots of a layout, are dropped.
inline constexpr uint32_t V_WEIGHT_BLEND_PAIRS_MAX = 4;

class V_WeightData
{
public:
    V_WeightData() { Clear(); }
    V_WeightData(const V_WeightData&) = delete;
    V_WeightData& operator=(const V_WeightData&) = delete;
    ~V_WeightData() { Destroy(); }

    void Clear();
    void Destroy();
    void Reset();

    bool ReadFromFile(V_File& file);
    bool LoadFromFile(const char16_t* path);
    bool LoadFromArchive(uint32_t resourceID, V_ListNode<V_ArkNode*>* hArchive);

    // Weights are written for one mesh and one skeleton: one record per position of the mesh's pool, and joints the
    // skeleton has. Skinning reads them without looking again, so a pairing that does not fit is refused.
    bool FitsMesh(const V_MeshData& meshData) const;
    bool FitsSkeleton(uint32_t jointCount) const;

    void CreateBlendBuffer(const V_MeshData* pMeshData, const V_VertexHelper* pVertexHelper);
    void FillBlendBuffer();
    void RefillBlendBuffer();

    uint32_t GetVertexCount() const { return m_VertexCount; }
    uint32_t GetBindPoseVectorCount() const { return m_BindPoseVectorCount; }
    uint32_t GetWeightCount() const { return m_WeightCount; }
    const V_WeightVertexInfo* GetVertexInfo() const { return m_pVertexInfo; }
    const V_VertexWeight* GetVertexWeights() const { return m_pVertexWeights; }
    const V_Vector* GetBindPoseVectors() const { return m_pBindPoseVectors; }
    HVVERTEXBUFFER GetPositionBuffer() const { return m_hPositionBuffer; }

    uint32_t m_VertexCount;
    uint32_t m_BindPoseVectorCount;
    uint32_t m_WeightCount;
    V_WeightVertexInfo* m_pVertexInfo;
    V_VertexWeight* m_pVertexWeights;
    V_Vector* m_pBindPoseVectors;
    HVVERTEXBUFFER m_hPositionBuffer;
    const V_MeshData* m_pMeshData;
    const V_VertexHelper* m_pVertexHelper;
};
