#pragma once
// Per triangle of a mesh: its index, its value from the file, its vertices, its neighbours across each side
// (side 0 runs from vertex 0 to 1, side 1 from 1 to 2, side 2 from 2 to 0) and its centroid.

#include "V_Standard/geometry/V_Plane.h"
#include "V_Standard/math/V_Vector.h"
#include "V_Standard/system/V_Limits.h"

#include <cstdint>

class V_MeshFaceData
{
public:
    V_MeshFaceData() { Clear(); }

    void Clear();
    void SetFaceIndex(uint32_t face) { m_FaceIndex = face; }
    void SetFaceValue(uint32_t value) { m_FaceValue = value; }
    void SetVertexIndices(uint32_t v0, uint32_t v1, uint32_t v2);
    void SetCentroid(const V_Vector& centroid) { m_Centroid = centroid; }
    void SetPlane(const V_Plane& plane) { m_Plane = plane; }
    void SetNeighborIndices(const uint32_t* pNeighborIndices);
    void SetNeighbor(uint32_t sideIndex, uint32_t face);
    uint32_t GetNeighbor(uint32_t sideIndex) const;

    uint32_t GetFaceIndex() const { return m_FaceIndex; }
    uint32_t GetFaceValue() const { return m_FaceValue; }
    uint32_t GetNeighborCount() const { return m_NeighborCount; }
    uint32_t GetVertexIndex(uint32_t corner) const { return corner < 3 ? m_VertexIndices[corner] : V_MAX_ULONG; }
    const V_Vector& GetCentroid() const { return m_Centroid; }
    const V_Plane& GetPlane() const { return m_Plane; }

private:
    void CountNeighbors();

    uint32_t m_FaceIndex;
    uint32_t m_FaceValue;
    uint32_t m_NeighborCount;
    uint32_t m_NeighborIndices[3];
    uint32_t m_VertexIndices[3];
    V_Vector m_Centroid;
    V_Plane m_Plane;
};
