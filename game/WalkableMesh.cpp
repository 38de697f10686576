/*
 * Turns the faces of a mesh into triangular cells in world space, links the cells that share an
 * edge, and finds the cell a ray hits. Create moves the vertices into the world, sorts the faces
 * into walkable and blocked, fills one array for each kind and finishes with LinkCells. Cells name
 * their corners by index into the mesh's vertex array and refer back to the mesh, so Free drops
 * vertices, cells and segments together.
 */
#include "game/WalkableMesh.h"

#include "v_modelsystem/data/V_MeshData.h"

#include "V_Standard/containers/V_BitArray.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

#include <cmath>
#include <limits>

namespace
{
// Two corners closer than this in every coordinate count as one when a blocked face's segment is chosen.
constexpr float kWalkableSegmentTolerance = 0.01f;
} // namespace

bool WalkableMesh::Create(const V_MeshData* pMeshData, V_BaseObject* pParentObject, const V_Vector& position,
                          const V_Quat& rotation)
{
    V_ASSERT(pMeshData);
    V_ASSERT(pParentObject);
    if (pMeshData == nullptr)
        return false;
    // Allows Create to be called again on the same object, and sets the blocked-face count to
    // zero, which the loop below counts up from. Missing mesh data returns before this and leaves
    // the previous surface in place.
    Free();
    m_pParentObject = pParentObject;
    m_Position = position;
    m_Rotation = rotation;

    const V_Matrix transform(m_Position, m_Rotation);
    m_NumVertices = pMeshData->GetPositionPoolSize();
    const V_Vector* pPositions = pMeshData->GetStaticPositionPool();
    // Without positions the count goes back to zero, so GetVertex answers with its fallback
    // instead of indexing a null array.
    if (m_NumVertices != 0 && pPositions != nullptr)
    {
        m_pVertices = V_NewArray<V_Vector>(m_NumVertices, V_THIS_FILE, __LINE__);
        for (uint32_t vertex = 0; vertex < m_NumVertices; ++vertex)
        {
            m_pVertices[vertex] = pPositions[vertex];
            m_pVertices[vertex].TransformCoord(transform);
        }
    }
    else
        m_NumVertices = 0;

    const V_MeshFaceData* pFaces = pMeshData->GetFaceData();
    if (pFaces == nullptr)
        return false;
    const uint32_t numFaces = pMeshData->GetFaceTotal();
    const uint32_t* pSlotToPosition = pMeshData->GetPositionVTP();
    const uint32_t numSlots = pMeshData->GetVertexTotal();
    // Faces name vertex slots, and several slots may stand for one position, for example where
    // texture coordinates differ. Going through the table gives faces that meet at a corner the
    // same index, which LinkCells relies on. A slot outside the table, or a mesh without one, uses
    // the slot number itself.
    auto positionOf = [&](const V_MeshFaceData& face, uint32_t corner) {
        const uint32_t slot = face.GetVertexIndex(corner);
        return pSlotToPosition != nullptr && slot < numSlots ? pSlotToPosition[slot] : slot;
    };

    // A first pass marks and counts the blocked faces so that both arrays can be allocated at
    // their exact size: 10 faces with 3 blocked give 7 cells and 3 segments.
    V_BitArray blocked;
    blocked.Create(numFaces);
    for (uint32_t face = 0; face < numFaces; ++face)
        if (pFaces[face].GetFaceValue() & WALKABLE_FACE_BLOCKED)
        {
            blocked.SetBit(face, true);
            ++m_NumBlockedFaces;
        }
    m_NumCells = numFaces - m_NumBlockedFaces;

    if (m_NumCells != 0)
        m_pCells = V_NewArray<MeshCell>(m_NumCells, V_THIS_FILE, __LINE__);
    uint32_t cellIndex = 0;
    for (uint32_t face = 0; face < numFaces; ++face)
    {
        if (blocked.IsBitSet(face))
            continue;
        MeshCell& cell = m_pCells[cellIndex];
        // The cell number drifts from the face number after a blocked face: with face 1 of 0, 1
        // and 2 blocked, face 2 becomes cell 1.
        cell.m_Index = static_cast<int32_t>(cellIndex++);
        cell.m_pMesh = this;
        for (uint32_t corner = 0; corner < MESH_CELL_EDGE_TOTAL; ++corner)
            cell.m_VertexIndices[corner] = positionOf(pFaces[face], corner);
        cell.m_FaceProperties = pFaces[face].GetFaceValue();
        V_ASSERT(cell.m_FaceProperties > 0);
        cell.ComputeGeometry();
    }

    if (m_NumBlockedFaces != 0)
    {
        m_pBlockedSegments = V_NewArray<WalkableMeshSegment>(m_NumBlockedFaces, V_THIS_FILE, __LINE__);
        m_pBlockedFaceProperties = V_NewArray<uint32_t>(m_NumBlockedFaces, V_THIS_FILE, __LINE__);
    }
    uint32_t blockedIndex = 0;
    for (uint32_t face = 0; face < numFaces; ++face)
    {
        if (!blocked.IsBitSet(face))
            continue;
        const V_Vector& first = GetVertex(positionOf(pFaces[face], 0));
        const V_Vector& second = GetVertex(positionOf(pFaces[face], 1));
        const V_Vector& third = GetVertex(positionOf(pFaces[face], 2));
        m_pBlockedFaceProperties[blockedIndex] = pFaces[face].GetFaceValue();
        WalkableMeshSegment& segment = m_pBlockedSegments[blockedIndex++];
        segment.m_Points[0] = first;
        // Corners at x = 0, 0.005 and 1 on one line give a segment from the first to the third,
        // since the second lies within the tolerance.
        segment.m_Points[1] = first.IsEqual(second, kWalkableSegmentTolerance) ? third : second;
    }

    LinkCells();
    return true;
}

void WalkableMesh::LinkCells()
{
    // Compares each pair of cells once, so the work grows with the square of the count: 1000 cells
    // make 499,500 pairs.
    for (uint32_t i = 0; i < m_NumCells; ++i)
    {
        MeshCell& current = m_pCells[i];
        const uint32_t a = current.m_VertexIndices[0];
        const uint32_t b = current.m_VertexIndices[1];
        const uint32_t c = current.m_VertexIndices[2];
        for (uint32_t j = i + 1; j < m_NumCells; ++j)
        {
            MeshCell* pCellToCheck = &m_pCells[j];
            // The free-edge test comes first because a successful LinkSharedEdge is a link made on
            // the other cell, which must not point at an edge already taken. The else-if chain
            // links a pair across one edge at most.
            if (!current.HasNeighbor(0) && pCellToCheck->LinkSharedEdge(&current, a, b))
                current.SetNeighbor(0, pCellToCheck);
            else if (!current.HasNeighbor(1) && pCellToCheck->LinkSharedEdge(&current, b, c))
                current.SetNeighbor(1, pCellToCheck);
            else if (!current.HasNeighbor(2) && pCellToCheck->LinkSharedEdge(&current, c, a))
                current.SetNeighbor(2, pCellToCheck);
        }
    }
}

MeshCell* WalkableMesh::GetClosestCell(const V_Ray& ray, V_Vector& hit, float height) const
{
    float bestDistance = std::numeric_limits<float>::max();
    MeshCell* pBest = nullptr;
    V_Vector bestHit;
    for (uint32_t i = 0; i < m_NumCells; ++i)
    {
        V_Vector cellHit;
        if (!m_pCells[i].IntersectRay(ray, cellHit))
            continue;
        // The distance is measured along z, not along the ray: with hits at z = 2 and z = 9 and a
        // height of 8, the second one wins.
        const float distance = std::fabs(cellHit.z - height);
        if (distance < bestDistance)
        {
            bestDistance = distance;
            pBest = &m_pCells[i];
            bestHit = cellHit;
        }
    }
    if (pBest != nullptr)
        hit = bestHit;
    return pBest;
}

void WalkableMesh::Draw() const
{
    for (uint32_t i = 0; i < m_NumCells; ++i)
        m_pCells[i].Draw();
}

void WalkableMesh::Free()
{
    V_FreeArray(m_pCells);
    V_FreeArray(m_pVertices);
    V_FreeArray(m_pBlockedSegments);
    V_FreeArray(m_pBlockedFaceProperties);
    // With the counts at zero, GetCell returns null and GetVertex its fallback, so neither touches
    // the freed arrays.
    m_NumCells = 0;
    m_NumVertices = 0;
    m_NumBlockedFaces = 0;
}

const V_Vector& WalkableMesh::GetVertex(uint32_t index) const
{
    // Static because the function returns a reference, which has to outlive the call.
    static const V_Vector kNoVertex;
    return index < m_NumVertices ? m_pVertices[index] : kNoVertex;
}
