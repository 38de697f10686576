/*
 * Builds and queries one triangle of a walkable mesh. The cell holds vertex indices, and GetCorner
 * turns them into positions through the mesh, so m_pMesh and the indices must be set before
 * ComputeGeometry. Height and ray queries then use the stored plane, while neighbour links depend
 * on the indices alone.
 */
#include "game/MeshCell.h"

#include "game/WalkableMesh.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/rut/V_RUTLine.h"
#include "V_Rasterizer/rut/V_RUTTriangle.h"
#include "V_Standard/geometry/V_Intersection.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"

namespace
{
// Hits this close outside a cell's edges still count as inside, so a ray down a shared edge finds a cell.
constexpr float kMeshCellHitTolerance = 0.002f;
// The overlay floats this far above the surface so it is not hidden by it.
constexpr float kMeshCellOverlayLift = 0.25f;

// The overlay colour of a corner, by its vertex index.
V_Color MeshCellCornerColor(uint32_t vertexIndex)
{
    static constexpr V_Color kColors[] = {V_COLOR_RED,    V_COLOR_GREEN,   V_COLOR_BLUE,
                                          V_COLOR_YELLOW, V_COLOR_MAGENTA, V_COLOR_CYAN};
    // The modulo repeats the six colours, so vertex 7 gets the green of vertex 1.
    return kColors[vertexIndex % 6];
}
} // namespace

void MeshCellEdge::Set(const V_Vector& start, const V_Vector& end)
{
    m_Start = start;
    m_End = end;
    V_Vector direction = end - start;
    // An edge of zero length is not normalised; its direction and normal stay zero.
    if (!direction.IsZero())
        direction.Normalize();
    // An edge along +x, (1, 0, 0), gives (0, -1, 0). With corners running counter-clockwise seen
    // from above, this points out of the triangle.
    m_Normal = V_Vector(direction.y, -direction.x, direction.z);
}

const V_Vector& MeshCell::GetCorner(uint32_t corner) const
{
    // Static because a reference to it is returned, which must outlive the call.
    static const V_Vector kNoCorner;
    if (m_pMesh == nullptr || corner >= MESH_CELL_EDGE_TOTAL)
        return kNoCorner;
    return m_pMesh->GetVertex(m_VertexIndices[corner]);
}

// The results are copies, so this must run again after a corner moves.
void MeshCell::ComputeGeometry()
{
    const V_Vector& a = GetCorner(0);
    const V_Vector& b = GetCorner(1);
    const V_Vector& c = GetCorner(2);
    m_Plane.SetFromPoints(a, b, c);
    m_Edges[0].Set(a, b);
    m_Edges[1].Set(b, c);
    m_Edges[2].Set(c, a);
    m_EdgeMidpoints[0] = (a + b) * 0.5f;
    m_EdgeMidpoints[1] = (b + c) * 0.5f;
    m_EdgeMidpoints[2] = (c + a) * 0.5f;
    // Each corner is half of two midpoints, so this equals (a + b + c) / 3.
    m_Center = (m_EdgeMidpoints[0] + m_EdgeMidpoints[1] + m_EdgeMidpoints[2]) * (1.0f / 3.0f);
}

float MeshCell::GetHeightAt(const V_Vector& point) const
{
    return m_Plane.GetZ(point.x, point.y);
}

bool MeshCell::IntersectRay(const V_Ray& ray, V_Vector& hit) const
{
    // The stored plane is passed along with the corners and must match them.
    return V_Intersection::RayIntersectsTriangle(ray, GetCorner(0), GetCorner(1), GetCorner(2), m_Plane, hit,
                                                 kMeshCellHitTolerance);
}

void MeshCell::Draw() const
{
    V_Matrix world;
    world.SetTranslation(0.0f, 0.0f, kMeshCellOverlayLift);
    V_Rasterizer::SetWorldMatrix(world);
    V_Rasterizer::EnableLighting(false);
    const V_Vector& a = GetCorner(0);
    const V_Vector& b = GetCorner(1);
    const V_Vector& c = GetCorner(2);
    if (m_Highlighted)
    {
        V_RUTLine::DrawBlended(c, a, V_COLOR_WHITE, V_COLOR_WHITE);
        V_RUTLine::DrawBlended(c, b, V_COLOR_WHITE, V_COLOR_WHITE);
        V_RUTLine::DrawBlended(a, b, V_COLOR_WHITE, V_COLOR_WHITE);
        V_RUTTriangle::Draw(c, a, b, V_COLOR_RED);
    }
    else
    {
        for (uint32_t edge = 0; edge < MESH_CELL_EDGE_TOTAL; ++edge)
        {
            const uint32_t next = (edge + 1) % MESH_CELL_EDGE_TOTAL;
            V_RUTLine::DrawBlended(GetCorner(edge), GetCorner(next), MeshCellCornerColor(m_VertexIndices[edge]),
                                   MeshCellCornerColor(m_VertexIndices[next]));
        }
    }
    // Lighting is left on whatever it was before, and the lifted world matrix stays set.
    V_Rasterizer::EnableLighting(true);
}

void MeshCell::SetNeighbor(uint32_t edge, MeshCell* pCell)
{
    // Null is refused, so a link can be replaced here but not cleared.
    if (pCell == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pCell", V_THIS_FILE, __LINE__, u"");
        return;
    }
    if (edge < MESH_CELL_EDGE_TOTAL)
        m_pNeighborCells[edge] = pCell;
}

int32_t MeshCell::FindEdge(uint32_t first, uint32_t second) const
{
    for (uint32_t edge = 0; edge < MESH_CELL_EDGE_TOTAL; ++edge)
    {
        const uint32_t start = m_VertexIndices[edge];
        const uint32_t end = m_VertexIndices[(edge + 1) % MESH_CELL_EDGE_TOTAL];
        // Two triangles wound the same way run along their shared edge in opposite directions, so
        // both orders match. With indices {4, 7, 9}, the pair (9, 7) finds edge 1.
        if ((start == first && end == second) || (start == second && end == first))
            return static_cast<int32_t>(edge);
    }
    return -1;
}

bool MeshCell::LinkSharedEdge(MeshCell* pOther, uint32_t first, uint32_t second)
{
    const int32_t edge = FindEdge(first, second);
    if (edge < 0)
        return false;
    // Only this cell's side is linked; the other cell needs its own call.
    SetNeighbor(static_cast<uint32_t>(edge), pOther);
    return true;
}
