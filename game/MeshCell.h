#pragma once
// One walkable triangle of a placed object's walkable mesh, in world space: its corners (indices into the mesh's
// vertices), plane, edges, edge midpoints and centre, and the cells across each of its edges.

#include "V_Standard/geometry/V_Plane.h"
#include "V_Standard/geometry/V_Ray.h"
#include "V_Standard/math/V_Vector.h"

#include <cstdint>

class WalkableMesh;

// Edge 0 runs from corner a to b, edge 1 from b to c, edge 2 from c to a.
inline constexpr uint32_t MESH_CELL_EDGE_TOTAL = 3;

class MeshCellEdge
{
public:
    // The normal is the unit direction turned a quarter to the right about the vertical: (d.y, -d.x, d.z).
    void Set(const V_Vector& start, const V_Vector& end);

    V_Vector m_Start;
    V_Vector m_End;
    V_Vector m_Normal;
};

class MeshCell
{
public:
    MeshCell() = default;
    MeshCell(const MeshCell&) = delete;
    MeshCell& operator=(const MeshCell&) = delete;

    // Plane, edges, midpoints and centre from the three corners.
    void ComputeGeometry();
    // The height of the cell's plane at the point's x and y; 0 when the plane is vertical or degenerate.
    float GetHeightAt(const V_Vector& point) const;
    // False when the ray runs parallel to the plane or meets it behind its origin; otherwise the hit point is
    // written and the result says whether it lies in the triangle.
    bool IntersectRay(const V_Ray& ray, V_Vector& hit) const;
    // The overlay: highlighted cells white-edged and filled red, others edged in their corners' colours.
    void Draw() const;

    void SetNeighbor(uint32_t edge, MeshCell* pCell);
    bool HasNeighbor(uint32_t edge) const { return edge < MESH_CELL_EDGE_TOTAL && m_pNeighborCells[edge] != nullptr; }
    MeshCell* GetNeighbor(uint32_t edge) const { return edge < MESH_CELL_EDGE_TOTAL ? m_pNeighborCells[edge] : nullptr; }
    // The edge of this cell joining the two vertex indices in either direction; -1 when it has none.
    int32_t FindEdge(uint32_t first, uint32_t second) const;
    // When this cell has the edge (first, second), the other cell becomes its neighbour across it; true then.
    bool LinkSharedEdge(MeshCell* pOther, uint32_t first, uint32_t second);
    const V_Vector& GetCorner(uint32_t corner) const;

    int32_t m_Index = -1;
    WalkableMesh* m_pMesh = nullptr;
    uint8_t m_Highlighted = 0;
    uint32_t m_FaceProperties = 0;
    uint32_t m_VertexIndices[MESH_CELL_EDGE_TOTAL] = {};
    MeshCell* m_pNeighborCells[MESH_CELL_EDGE_TOTAL] = {};
    V_Vector m_Center;
    V_Vector m_EdgeMidpoints[MESH_CELL_EDGE_TOTAL];
    V_Plane m_Plane;
    MeshCellEdge m_Edges[MESH_CELL_EDGE_TOTAL];
};
