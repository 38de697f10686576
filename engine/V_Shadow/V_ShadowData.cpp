/*
 * Turns a mesh's triangles into the edge tables that shadow volumes are made from. Both Build
 * methods read the faces through ShadowMeshSource, so they compare edges by position and not by
 * mesh vertex, and look for each edge among the other faces. The closed-mesh build needs a partner
 * for every edge and stores it, while the open-mesh build keeps the edges without one. Create
 * sizes the arrays and resets the object first, so an object can be built again.
 */
#include "V_Shadow/V_ShadowData.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "v_modelsystem/data/V_MeshData.h"

#include <algorithm>
#include <vector>

namespace
{
// What both analyses read of the mesh: its faces as position-pool indices.
struct ShadowMeshSource
{
    uint32_t meshFaceTotal = 0;
    uint32_t meshVertexTotal = 0;
    std::vector<uint16_t> corners;

    // Maps each face corner through the pool offsets, so vertices that share a pool entry get the
    // same number. If vertices 4 and 9 both map to entry 2, both corners become 2 and the faces on
    // either side of that seam still share their edge.
    bool Read(const V_MeshData& mesh)
    {
        meshFaceTotal = mesh.GetFaceTotal();
        meshVertexTotal = mesh.GetPositionPoolSize();
        const uint16_t* pFaces = mesh.GetFaces();
        const uint32_t* pPoolOffsets = mesh.GetVTP(V_MESH_CHANNEL_POSITION);
        V_ASSERT(meshFaceTotal);
        V_ASSERT(meshVertexTotal);
        V_ASSERT(pFaces);
        V_ASSERT(pPoolOffsets);
        // Shadow indices are 16-bit: a larger pool could not be named.
        if (!meshFaceTotal || !meshVertexTotal || !pFaces || !pPoolOffsets || meshVertexTotal > 0x10000)
            return false;
        corners.resize(size_t{meshFaceTotal} * 3);
        for (size_t i = 0; i < corners.size(); ++i)
            corners[i] = static_cast<uint16_t>(pPoolOffsets[pFaces[i]]);
        return true;
    }

    // Whether face k other than face i has the edge (a, b) in either direction.
    bool HasEdge(uint32_t k, uint16_t a, uint16_t b) const
    {
        // Both directions count because two faces with the same winding run along their common
        // edge in opposite ways. A face matches its own edges too, so callers must leave out k ==
        // i.
        const uint16_t* c = &corners[size_t{k} * 3];
        for (int j = 0; j < 3; ++j)
        {
            const uint16_t p = c[j];
            const uint16_t q = c[(j + 1) % 3];
            if ((p == a && q == b) || (p == b && q == a))
                return true;
        }
        return false;
    }
};
} // namespace

void V_ShadowMeshData::Reset()
{
    V_FreeArray(m_pShadowMeshFaceDatas);
    m_VertexTotal = 0;
    m_FaceCount = 0;
}

// Zero counts are refused before Reset, so such a call leaves the existing data as it was.
bool V_ShadowMeshData::Create(uint32_t vertexTotal, uint32_t faceCount)
{
    if (vertexTotal == 0 || faceCount == 0)
        return false;
    Reset();
    m_VertexTotal = vertexTotal;
    m_FaceCount = faceCount;
    m_pShadowMeshFaceDatas = V_NewArray<V_ShadowMeshFaceData>(faceCount, V_THIS_FILE, __LINE__);
    V_ASSERT(m_pShadowMeshFaceDatas);
    return m_pShadowMeshFaceDatas != nullptr;
}

bool V_ShadowMeshData::Build(const V_MeshData& mesh)
{
    ShadowMeshSource source;
    if (!source.Read(mesh) || !Create(source.meshVertexTotal, source.meshFaceTotal))
        return false;
    for (uint32_t i = 0; i < m_FaceCount; ++i)
    {
        V_ShadowMeshFaceData& face = m_pShadowMeshFaceDatas[i];
        const uint16_t* c = &source.corners[size_t{i} * 3];
        for (int j = 0; j < 3; ++j)
        {
            face.m_Indices[j] = c[j];
            face.m_Neighbours[j] = -1;
        }
        // The lowest-numbered face that has the edge becomes the neighbour. In a tetrahedron of
        // faces (0,1,2), (0,3,1), (1,3,2) and (2,3,0), face 0 gets neighbours 1, 2 and 3.
        for (int j = 0; j < 3; ++j)
        {
            for (uint32_t k = 0; k < m_FaceCount; ++k)
            {
                if (k != i && source.HasEdge(k, c[j], c[(j + 1) % 3]))
                {
                    face.m_Neighbours[j] = static_cast<int32_t>(k);
                    break;
                }
            }
        }
        const int32_t* n = face.m_Neighbours;
        if (n[0] == -1 || n[1] == -1 || n[2] == -1)
        {
            V_ASSERT_MSG(false, u"The source mesh for a shadow is not closed.");
            return false;
        }
        // Two edges of a triangle already name all three corners, so a neighbour found twice is
        // the same triangle again: (0,1,2) and (2,1,0) alone give each other as neighbour on all
        // three edges.
        if (n[0] == n[1] || n[1] == n[2] || n[0] == n[2])
        {
            V_ASSERT_MSG(false, u"The source mesh contains double sided polygons.");
            return false;
        }
    }
    return true;
}

void V_ShadowStencilData::Reset()
{
    V_FreeArray(m_pSilhouetteIndices);
    V_FreeArray(m_pCapIndices);
    V_FreeArray(m_pShadowVolumeVertices);
    m_IsStatic = true;
    m_SilhouetteEdgeCount = 0;
    m_CapTriangleCount = 0;
    m_VertexTotal = 0;
}

bool V_ShadowStencilData::Create(uint32_t vertexTotal, uint32_t silhouetteEdgeCount, uint32_t capTriangleCount,
                                 bool isStatic)
{
    if (vertexTotal == 0 || silhouetteEdgeCount == 0 || capTriangleCount == 0)
        return false;
    Reset();
    m_VertexTotal = vertexTotal;
    m_SilhouetteEdgeCount = silhouetteEdgeCount;
    m_CapTriangleCount = capTriangleCount;
    m_IsStatic = isStatic;
    m_pSilhouetteIndices = V_NewArray<uint16_t>(silhouetteEdgeCount * 2, V_THIS_FILE, __LINE__);
    V_ASSERT(m_pSilhouetteIndices);
    m_pCapIndices = V_NewArray<uint16_t>(capTriangleCount * 3, V_THIS_FILE, __LINE__);
    V_ASSERT(m_pCapIndices);
    // Positions are kept only for a static mesh; Build tests this pointer to decide whether to
    // copy them.
    if (isStatic)
    {
        m_pShadowVolumeVertices = V_NewArray<V_Vector>(vertexTotal, V_THIS_FILE, __LINE__);
        V_ASSERT(m_pShadowVolumeVertices);
    }
    return true;
}

bool V_ShadowStencilData::Build(const V_MeshData& mesh)
{
    Reset();
    ShadowMeshSource source;
    if (!source.Read(mesh))
        return false;
    const V_Vector* pVertices = mesh.GetStaticPositionPool();
    V_ASSERT(pVertices);
    if (!pVertices)
        return false;
    std::vector<uint16_t> edges;
    edges.reserve(size_t{source.meshFaceTotal} * 6);
    for (uint32_t i = 0; i < source.meshFaceTotal; ++i)
    {
        const uint16_t* c = &source.corners[size_t{i} * 3];
        // Keeps the edges no other face has, in the face's own direction. A quad of faces (0,1,2)
        // and (0,2,3) drops its diagonal and leaves 0-1, 1-2, 2-3 and 3-0: four edges in eight
        // indices, with both faces as the cap.
        for (int j = 0; j < 3; ++j)
        {
            const uint16_t a = c[j];
            const uint16_t b = c[(j + 1) % 3];
            bool shared = false;
            for (uint32_t k = 0; k < source.meshFaceTotal && !shared; ++k)
                shared = k != i && source.HasEdge(k, a, b);
            if (!shared)
                edges.insert(edges.end(), {a, b});
        }
    }
    if (edges.empty())
        return false;
    if (!Create(source.meshVertexTotal, static_cast<uint32_t>(edges.size() / 2), source.meshFaceTotal,
                mesh.IsStatic()))
        return false;
    std::copy(source.corners.begin(), source.corners.end(), m_pCapIndices);
    std::copy(edges.begin(), edges.end(), m_pSilhouetteIndices);
    if (m_pShadowVolumeVertices)
        std::copy(pVertices, pVertices + m_VertexTotal, m_pShadowVolumeVertices);
    return true;
}
