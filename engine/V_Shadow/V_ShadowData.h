#pragma once
// The topology of a shadow-casting mesh that does not change while the mesh animates, built once per caster:
// neighbours across every edge for a closed mesh (V_ShadowMeshData), the boundary edges for an open one
// (V_ShadowStencilData). Pooled and shared by V_ShadowDataManager.

#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class V_MeshData;

class V_ShadowData
{
public:
    virtual ~V_ShadowData() = default;
    virtual bool IsMeshData() const = 0;
    virtual void Reset() = 0;

    // The entry of the manager's reference table that shares this data, -1 for none.
    int32_t m_ReferenceIndex = -1;

protected:
    V_ShadowData() = default;
    V_ShadowData(const V_ShadowData&) = default;
    V_ShadowData& operator=(const V_ShadowData&) = default;
};

// Corners are position-pool indices in the mesh's winding; neighbour j lies across the edge from corner j to
// corner (j + 1) mod 3.
struct V_ShadowMeshFaceData
{
    uint16_t m_Indices[3];
    int32_t m_Neighbours[3];
};

class V_ShadowMeshData : public V_ShadowData
{
public:
    V_ShadowMeshData() = default;
    V_ShadowMeshData(const V_ShadowMeshData&) = delete;
    V_ShadowMeshData& operator=(const V_ShadowMeshData&) = delete;
    ~V_ShadowMeshData() override { Reset(); }

    bool IsMeshData() const override { return true; }
    void Reset() override;
    bool Create(uint32_t vertexTotal, uint32_t faceCount);
    // False, with a report, for a mesh that is not closed or holds double-sided faces. Vertices that share a
    // position count as one.
    bool Build(const V_MeshData& mesh);

    uint32_t GetVertexTotal() const { return m_VertexTotal; }
    uint32_t GetFaceCount() const { return m_FaceCount; }
    const V_ShadowMeshFaceData* GetFaces() const { return m_pShadowMeshFaceDatas; }

private:
    uint32_t m_VertexTotal = 0;
    uint32_t m_FaceCount = 0;
    V_ShadowMeshFaceData* m_pShadowMeshFaceDatas = nullptr;
};

class V_ShadowStencilData : public V_ShadowData
{
public:
    V_ShadowStencilData() = default;
    V_ShadowStencilData(const V_ShadowStencilData&) = delete;
    V_ShadowStencilData& operator=(const V_ShadowStencilData&) = delete;
    ~V_ShadowStencilData() override { Reset(); }

    bool IsMeshData() const override { return false; }
    void Reset() override;
    bool Create(uint32_t vertexTotal, uint32_t silhouetteEdgeCount, uint32_t capTriangleCount, bool isStatic);
    // False for a mesh without a boundary edge.
    bool Build(const V_MeshData& mesh);

    bool IsStatic() const { return m_IsStatic; }
    uint32_t GetSilhouetteEdgeCount() const { return m_SilhouetteEdgeCount; }
    uint32_t GetCapTriangleCount() const { return m_CapTriangleCount; }
    uint32_t GetVertexTotal() const { return m_VertexTotal; }
    const uint16_t* GetSilhouetteIndices() const { return m_pSilhouetteIndices; }
    const uint16_t* GetCapIndices() const { return m_pCapIndices; }
    // A copy of the mesh's positions, static data only.
    const V_Vector* GetShadowVolumeVertices() const { return m_pShadowVolumeVertices; }

private:
    bool m_IsStatic = true;
    uint32_t m_SilhouetteEdgeCount = 0;
    uint32_t m_CapTriangleCount = 0;
    uint32_t m_VertexTotal = 0;
    uint16_t* m_pSilhouetteIndices = nullptr;
    uint16_t* m_pCapIndices = nullptr;
    V_Vector* m_pShadowVolumeVertices = nullptr;
};
