/*
 * Keeps the record of one triangle, with V_MAX_ULONG standing for an index that is not set.
 * Changes to the neighbours go through setters that recount them, so the stored count agrees with
 * the three sides.
 */
#include "v_modelsystem/data/V_MeshFaceData.h"

#include "V_Standard/system/V_Assert.h"

void V_MeshFaceData::Clear()
{
    m_FaceIndex = V_MAX_ULONG;
    m_FaceValue = 0;
    m_NeighborCount = 0;
    for (uint32_t side = 0; side < 3; ++side)
    {
        m_NeighborIndices[side] = V_MAX_ULONG;
        m_VertexIndices[side] = V_MAX_ULONG;
    }
    m_Centroid = V_Vector();
    m_Plane = V_Plane();
}

void V_MeshFaceData::SetVertexIndices(uint32_t v0, uint32_t v1, uint32_t v2)
{
    m_VertexIndices[0] = v0;
    m_VertexIndices[1] = v1;
    m_VertexIndices[2] = v2;
}

void V_MeshFaceData::CountNeighbors()
{
    m_NeighborCount = 0;
    for (uint32_t neighbor : m_NeighborIndices)
        if (neighbor != V_MAX_ULONG)
            ++m_NeighborCount;
}

void V_MeshFaceData::SetNeighborIndices(const uint32_t* pNeighborIndices)
{
    V_ASSERT(pNeighborIndices);
    if (!pNeighborIndices)
        return;
    for (uint32_t side = 0; side < 3; ++side)
        m_NeighborIndices[side] = pNeighborIndices[side];
    CountNeighbors();
}

void V_MeshFaceData::SetNeighbor(uint32_t sideIndex, uint32_t face)
{
    V_ASSERT(sideIndex < 3);
    if (sideIndex >= 3)
        return;
    m_NeighborIndices[sideIndex] = face;
    // A full recount covers each case: replacing one face by another keeps the count, while
    // setting V_MAX_ULONG on a used side lowers it by one.
    CountNeighbors();
}

uint32_t V_MeshFaceData::GetNeighbor(uint32_t sideIndex) const
{
    V_ASSERT(sideIndex < 3);
    return sideIndex < 3 ? m_NeighborIndices[sideIndex] : V_MAX_ULONG;
}
