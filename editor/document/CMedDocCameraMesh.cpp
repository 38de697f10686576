/*
 * Keeps a smoothed height grid for each terrain layer, with planes and normals derived from it,
 * and draws, queries, saves and loads it. The heights come either from the terrain and the camera
 * planes or from the level's stored data. Planes are then built from the heights and normals from
 * the planes, so that order must be kept. Changed areas are gathered per layer and built when the
 * layer is next drawn, if not before. The vertex array and its two counts describe one mesh and
 * are set and cleared together.
 */
#include "editor/document/CMedDoc.h"
#include "editor/terrain/Editor_TerrainManager.h"
#include "game/Level.h"

#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/geometry/V_AABBox.h"
#include "V_Standard/geometry/V_Frustum.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Standard/system/V_ParallelFor.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <vector>

// The camera mesh of each terrain layer: a smoothed copy of the ground (and of the camera planes laid over it) with
// a vertex on every second terrain vertex each way, which the game camera follows instead of the raw terrain.

namespace
{
// A grid value no terrain reaches: where no camera plane lies, the terrain's own height stands.
constexpr float kCameraMeshNoPlane = -5000.0f;
// The smoothing window at terrain resolution is 17 x 17 vertices, then 3 x 3 at mesh resolution.
constexpr int64_t kCameraMeshSmoothRadius = 8;
// A target rather than a limit: UpdateCameraMeshBuffers rounds it down to whole blocks but takes
// at least one block, however many vertices that needs.
constexpr uint32_t kCameraMeshBatchVertices = 1200;
constexpr DWORD kCameraMeshVertexFormat = D3DFVF_XYZ | D3DFVF_NORMAL | D3DFVF_DIFFUSE;
// Three floats of position, three of normal and four bytes of colour: 12 + 12 + 4. It must agree
// with the vertex format above and with the order in which DrawCameraMesh writes the fields.
constexpr uint32_t kCameraMeshVertexSize = 28;
constexpr uint32_t kCameraMeshColor = 0x804080FFu; // half transparent
// Fewer vertices than this to a thread are built on the calling one.
constexpr uint64_t kCameraMeshVertsPerThread = 16384;

// The mean of the values of a row-major grid inside a window cut to the grid, from the grid's summed-area table
// (one row and column of zeros ahead).
class CameraMeshWindowMean
{
public:
    // Each entry holds the sum of all values above and to the left of it. For the grid 1 2 / 3 4
    // the last entry is 4 + 4 + 3 - 1 = 10: the value, the sums to its left and above it, less the
    // part both of those hold. The sums are doubles because they grow over the whole grid, and a
    // float would lose the small differences Mean takes between them.
    CameraMeshWindowMean(const std::vector<float>& values, uint32_t across, uint32_t deep)
        : m_Across(across), m_Deep(deep), m_Sums((static_cast<size_t>(across) + 1) * (deep + 1), 0.0)
    {
        // An entry reads its neighbours to the left and above, so rows and columns must both run
        // upwards.
        for (uint32_t row = 0; row < deep; ++row)
            for (uint32_t column = 0; column < across; ++column)
                Sum(column + 1, row + 1) = values[static_cast<size_t>(row) * across + column] + Sum(column, row + 1) +
                                           Sum(column + 1, row) - Sum(column, row);
    }

    // Both ends of the window are inclusive and signed, so that a window round a vertex near the
    // border can begin before zero. The cost is four reads whatever the window's size.
    float Mean(int64_t firstColumn, int64_t lastColumn, int64_t firstRow, int64_t lastRow) const
    {
        const uint32_t c0 = static_cast<uint32_t>(std::max<int64_t>(firstColumn, 0));
        const uint32_t c1 = static_cast<uint32_t>(std::min<int64_t>(lastColumn, m_Across - 1));
        const uint32_t r0 = static_cast<uint32_t>(std::max<int64_t>(firstRow, 0));
        const uint32_t r1 = static_cast<uint32_t>(std::min<int64_t>(lastRow, m_Deep - 1));
        // A window that begins past the last column or row holds no values, and its mean is taken
        // as zero instead of dividing by a meaningless count.
        if (c0 > c1 || r0 > r1)
            return 0.0f;
        // The sum up to the far corner, less the part to the left and the part above, plus the
        // corner that was taken away twice. In the grid 1 2 / 3 4 the second column alone gives 10
        // - 4 - 0 + 0 = 6, and a mean of 3.
        const double sum = Sum(c1 + 1, r1 + 1) - Sum(c0, r1 + 1) - Sum(c1 + 1, r0) + Sum(c0, r0);
        // The divisor is the number of values left after the cut, so heights at the border are not
        // pulled towards zero: a window of radius 8 round the corner vertex averages 9 x 9 values,
        // not 17 x 17.
        return static_cast<float>(sum / (static_cast<double>(c1 - c0 + 1) * (r1 - r0 + 1)));
    }

private:
    // A row of the table is one entry longer than a row of the grid, because of the leading column
    // of zeros.
    double& Sum(uint32_t column, uint32_t row) { return m_Sums[static_cast<size_t>(row) * (m_Across + 1) + column]; }
    double Sum(uint32_t column, uint32_t row) const
    {
        return m_Sums[static_cast<size_t>(row) * (m_Across + 1) + column];
    }

    uint32_t m_Across, m_Deep;
    std::vector<double> m_Sums;
};

// The area runs to the largest index there is, so it can be made without knowing the mesh's
// counts; BuildCameraMesh cuts it to the mesh it finds.
CameraMeshArea WholeCameraMesh()
{
    CameraMeshArea whole;
    whole.Add(0, 0);
    whole.Add(V_MAX_ULONG, V_MAX_ULONG);
    return whole;
}

// The plane of a triangle from its corner and its edges along x and along y, facing up.
void CameraMeshTrianglePlane(const V_Vector& corner, const V_Vector& alongX, const V_Vector& alongY,
                             V_Vector& normal, float& distance)
{
    // The sign of the cross product depends on the order of the edges, so a normal that comes out
    // pointing down is turned over.
    normal.Cross(alongX, alongY);
    if (normal.z < 0.0f)
        normal = -normal;
    normal.Normalize();
    // Points p of the plane satisfy normal.Dot(p) + distance = 0. The normal must be of unit
    // length by now, or the distance would not be in world units.
    distance = -normal.Dot(corner);
}
} // namespace

// Leaves the layer as if no mesh had been made, and may be called when there is none. The counts
// go with the array, as other functions size their reads by them.
void CMedDoc::FreeCameraMesh(uint32_t terrainLayer)
{
    if (terrainLayer >= V_TERRAIN_LAYER_TOTAL)
        return;
    if (m_pCameraMeshVertexData[terrainLayer] != nullptr)
        V_DeleteArray(m_pCameraMeshVertexData[terrainLayer]);
    m_pCameraMeshVertexData[terrainLayer] = nullptr;
    m_CameraMeshVertsAcross[terrainLayer] = m_CameraMeshVertsDeep[terrainLayer] = 0;
    // A pending area speaks of the heights just freed; whoever makes a new mesh has to mark or
    // build it afresh.
    m_ChangedCameraMesh[terrainLayer] = CameraMeshArea();
}

// Makes the heights only: planes and normals hold nothing usable until BuildCameraMesh has run
// over the mesh. The old mesh is freed first, so every early return leaves the layer without one.
void CMedDoc::InitCameraMesh(uint32_t terrainLayer)
{
    FreeCameraMesh(terrainLayer);
    const Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(terrainLayer);
    const V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t across = pTerrain->GetNumVertsAcross(), deep = pTerrain->GetNumVertsDeep();
    if (across < 3 || deep < 3)
        return;

    // Filled with the no-plane value so that, where no plane is laid, the maximum taken with the
    // terrain below yields the terrain.
    std::vector<float> grid(static_cast<size_t>(across) * deep, kCameraMeshNoPlane);
    // Planes are written over one another in list order: where two overlap, the later one stands
    // even if it is lower.
    for (V_CopyList<CameraPlane>::Node* hNode = m_CameraPlanes.GetHeadNode(); hNode; hNode = hNode->next)
    {
        CameraPlane& plane = hNode->element;
        if (plane.m_TerrainLayer != terrainLayer)
            continue;
        // The stored bounds are cut to the grid for good, so the camera panel shows what the mesh uses.
        plane.m_FirstColumn = std::clamp(plane.m_FirstColumn, 0.0f, static_cast<float>(across));
        plane.m_LastColumn = std::clamp(plane.m_LastColumn, 0.0f, static_cast<float>(across));
        plane.m_FirstRow = std::clamp(plane.m_FirstRow, 0.0f, static_cast<float>(deep));
        plane.m_LastRow = std::clamp(plane.m_LastRow, 0.0f, static_cast<float>(deep));
        // Bounds are rounded to whole vertices and the last is exclusive: 2.4 to 6.5 covers
        // columns 2 to 6. The clamp above keeps the end at or below the grid's size, so the loops
        // stay inside it, and bounds in reverse order cover nothing.
        const uint32_t c0 = static_cast<uint32_t>(std::lround(plane.m_FirstColumn));
        const uint32_t c1 = static_cast<uint32_t>(std::lround(plane.m_LastColumn));
        const uint32_t r0 = static_cast<uint32_t>(std::lround(plane.m_FirstRow));
        const uint32_t r1 = static_cast<uint32_t>(std::lround(plane.m_LastRow));
        // The height runs from the first value at the first column to the second at the last one covered.
        const float span = c1 > c0 + 1 ? static_cast<float>(c1 - c0 - 1) : 1.0f;
        // The slope runs along the columns only; the rows of a plane are alike. With heights 10
        // and 30 over columns 2 to 6 the span is 4, and column 4 gets 10 + 20 * (2 / 4) = 20. A
        // plane one column wide takes the first height.
        const float rise = plane.m_Heights[1] - plane.m_Heights[0];
        for (uint32_t row = r0; row < r1; ++row)
            for (uint32_t column = c0; column < c1; ++column)
                grid[static_cast<size_t>(row) * across + column] =
                    plane.m_Heights[0] + rise * (static_cast<float>(column - c0) / span);
    }

    // The higher of plane and ground is kept, so a plane can raise the camera mesh but not sink it
    // into the terrain. This has to come before smoothing, which then also rounds off the steps at
    // the planes' borders.
    for (uint32_t i = 0; i < across * deep; ++i)
        grid[i] = std::max(grid[i], pTerrain->GetVertexHeight(i));
    // Smoothing writes to a second grid, and its sums are taken once from the finished first one,
    // so no vertex averages values already smoothed.
    std::vector<float> smoothed(grid.size());
    const CameraMeshWindowMean terrainMean(grid, across, deep);
    for (uint32_t row = 0; row < deep; ++row)
        for (uint32_t column = 0; column < across; ++column)
            smoothed[static_cast<size_t>(row) * across + column] =
                terrainMean.Mean(int64_t{column} - kCameraMeshSmoothRadius, int64_t{column} + kCameraMeshSmoothRadius,
                                 int64_t{row} - kCameraMeshSmoothRadius, int64_t{row} + kCameraMeshSmoothRadius);

    const uint32_t meshAcross = CameraMeshVertexCount(across), meshDeep = CameraMeshVertexCount(deep);
    CameraMeshVertex* pVertices = V_NewArray<CameraMeshVertex>(meshAcross * meshDeep, V_THIS_FILE, __LINE__);
    // The old mesh is already gone, so a failed allocation leaves the layer with no mesh and zero
    // counts, a state the other functions test for.
    if (pVertices == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pCameraMeshVertexData[ terrainLayer ]", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // Mesh vertex i stands on terrain vertex 2 * i and averages it with its direct neighbours:
    // vertex 3 takes columns 5 to 7, and vertex 0 only columns 0 and 1.
    const CameraMeshWindowMean meshMean(smoothed, across, deep);
    for (uint32_t j = 0; j < meshDeep; ++j)
        for (uint32_t i = 0; i < meshAcross; ++i)
            pVertices[j * meshAcross + i].m_Height =
                meshMean.Mean(2 * int64_t{i} - 1, 2 * int64_t{i} + 1, 2 * int64_t{j} - 1, 2 * int64_t{j} + 1);
    m_pCameraMeshVertexData[terrainLayer] = pVertices;
    m_CameraMeshVertsAcross[terrainLayer] = meshAcross;
    m_CameraMeshVertsDeep[terrainLayer] = meshDeep;
}

// Builds every plane and normal, which covers whatever was pending, so the pending area is emptied
// and the next draw does not repeat the work.
void CMedDoc::BuildCameraMesh(uint32_t terrainLayer)
{
    BuildCameraMesh(terrainLayer, WholeCameraMesh());
    if (terrainLayer < V_TERRAIN_LAYER_TOTAL)
        m_ChangedCameraMesh[terrainLayer] = CameraMeshArea();
}

// Only notes the area, in mesh columns and rows rather than terrain ones, so it costs little to
// call often during an edit. The heights must be changed by the caller; the build does not read
// the terrain's heights.
void CMedDoc::MarkCameraMeshChanged(uint32_t terrainLayer, const CameraMeshArea& area)
{
    if (terrainLayer < V_TERRAIN_LAYER_TOTAL)
        m_ChangedCameraMesh[terrainLayer].Add(area);
}

void CMedDoc::BuildChangedCameraMesh(uint32_t terrainLayer)
{
    if (terrainLayer >= V_TERRAIN_LAYER_TOTAL || m_ChangedCameraMesh[terrainLayer].IsEmpty())
        return;
    // The pending area is emptied even if the layer has no mesh, so a mark does not carry over to
    // a mesh made later.
    const CameraMeshArea area = m_ChangedCameraMesh[terrainLayer];
    m_ChangedCameraMesh[terrainLayer] = CameraMeshArea();
    if (m_pCameraMeshVertexData[terrainLayer] != nullptr)
        BuildCameraMesh(terrainLayer, area);
}

// Derives planes, then normals, from the heights already in the array, for the vertices the area
// can affect. The heights themselves are left alone, and the array stays where it is, so pointers
// into it remain valid.
void CMedDoc::BuildCameraMesh(uint32_t terrainLayer, const CameraMeshArea& area)
{
    if (terrainLayer >= V_TERRAIN_LAYER_TOTAL)
        return;
    const Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(terrainLayer);
    const V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    if (pTerrain == nullptr)
        return;
    CameraMeshVertex* pVertices = m_pCameraMeshVertexData[terrainLayer];
    if (pVertices == nullptr)
    {
        V_Assert::RaiseAndBreak(u"m_pCameraMeshVertexData[ terrainLayer ]", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const uint32_t across = m_CameraMeshVertsAcross[terrainLayer], deep = m_CameraMeshVertsDeep[terrainLayer];
    if (across == 0 || deep == 0 || area.IsEmpty())
        return;
    const uint32_t firstColumn = area.m_FirstColumn, firstRow = area.m_FirstRow;
    const uint32_t lastColumn = area.m_LastColumn, lastRow = area.m_LastRow;
    // A vertex's planes read its own height and those after it; its normal the planes of the cells round it. So the
    // planes change one column and row before the heights that changed, and the normals one further each way.
    const uint32_t planeColumn = firstColumn > 0 ? std::min(firstColumn, across) - 1 : 0;
    // A worked case for columns, in a mesh 10 across where only height 5 changed: planes are built
    // for columns 4 and 5, since cell 4 reads height 5 as its right neighbour, and normals for
    // columns 4 to 6, since vertex 6 reads the planes of cell 5.
    const uint32_t planeRow = firstRow > 0 ? std::min(firstRow, deep) - 1 : 0;
    // The cut to the mesh comes before the one is added; the other way round, the whole-mesh
    // area's largest index would wrap to zero and nothing would be built.
    const uint32_t planeColumnEnd = std::min(lastColumn, across - 1) + 1;
    const uint32_t planeRowEnd = std::min(lastRow, deep - 1) + 1;
    // Normals need no earlier start than planes: a vertex reads the cells at its own index and the
    // one before, so a vertex ahead of the first rebuilt plane reads none that changed.
    const uint32_t normalColumn = planeColumn;
    const uint32_t normalRow = planeRow;
    const uint32_t normalColumnEnd = std::min(planeColumnEnd + 1, across);
    const uint32_t normalRowEnd = std::min(planeRowEnd + 1, deep);
    // A mesh cell spans two terrain cells each way, hence twice the terrain's spacing.
    const float cellSize = 2.0f * pTerrain->GetGridResolution();
    const V_Vector& origin = pTerrain->GetOrigin();
    const auto position = [&](uint32_t i, uint32_t j)
    {
        // A neighbour past the last column or row stands at the vertex's own height, so the edge cells are flat
        // that way.
        const float height = pVertices[std::min(j, deep - 1) * across + std::min(i, across - 1)].m_Height;
        return V_Vector(origin.x + static_cast<float>(i) * cellSize, origin.y + static_cast<float>(j) * cellSize,
                        origin.z + height);
    };
    // Rows side by side: each vertex's planes read the heights, each normal the planes, and both write only the
    // vertex.
    const uint32_t threads = V_ParallelThreadsFor(uint64_t{planeColumnEnd - planeColumn} * (planeRowEnd - planeRow),
                                                  kCameraMeshVertsPerThread);
    V_ParallelFor(
        planeRowEnd - planeRow,
        [&](uint32_t row)
        {
            const uint32_t j = planeRow + row;
            for (uint32_t i = planeColumn; i < planeColumnEnd; ++i)
            {
                CameraMeshVertex& vertex = pVertices[j * across + i];
                V_Vector p00 = position(i, j), p10 = position(i + 1, j), p01 = position(i, j + 1),
                         p11 = position(i + 1, j + 1);
                // In the last column and row the cell hangs over the mesh's edge, so its missing
                // corners take this vertex's height. The normals below do not read these planes,
                // as they take only cells whose four corners exist.
                if (i + 1 >= across)
                    p10.z = p11.z = p00.z;
                if (j + 1 >= deep)
                    p01.z = p11.z = p00.z;
                // Triangle 0 holds the corner at (i, j) and triangle 1 the one at (i + 1, j + 1);
                // they share the diagonal between the other two corners, the same split that
                // GetCameraMeshHeight and DrawCameraMesh use.
                CameraMeshTrianglePlane(p00, p10 - p00, p01 - p00, vertex.m_PlaneNormals[0],
                                        vertex.m_PlaneDistances[0]);
                // The edges are taken towards p11, so they too point along x and y as the plane
                // function expects.
                CameraMeshTrianglePlane(p11, p11 - p01, p11 - p10, vertex.m_PlaneNormals[1],
                                        vertex.m_PlaneDistances[1]);
            }
        },
        threads);
    // A second pass, because a normal reads planes of the row before it, which another thread may
    // have been writing: all planes must be finished first.
    V_ParallelFor(
        normalRowEnd - normalRow,
        [&](uint32_t row)
        {
            const uint32_t j = normalRow + row;
            for (uint32_t i = normalColumn; i < normalColumnEnd; ++i)
            {
                V_Vector sum;
                uint32_t count = 0;
                const auto add = [&](uint32_t ci, uint32_t cj, uint32_t triangle)
                {
                    sum += pVertices[cj * across + ci].m_PlaneNormals[triangle];
                    ++count;
                };
                // Six triangles meet at an inner vertex: one in each of the cells (i, j) and (i -
                // 1, j - 1), and two in each of the other cells, where the vertex lies on the
                // diagonal. At the border the missing cells drop out, so the vertex at (0, 0) has
                // a single triangle.
                const bool belowLastRow = j + 1 < deep, belowLastColumn = i + 1 < across;
                if (belowLastRow && belowLastColumn)
                    add(i, j, 0);
                if (belowLastRow && i > 0)
                {
                    add(i - 1, j, 0);
                    add(i - 1, j, 1);
                }
                if (j > 0 && i > 0)
                    add(i - 1, j - 1, 1);
                if (j > 0 && belowLastColumn)
                {
                    add(i, j - 1, 0);
                    add(i, j - 1, 1);
                }
                // The count can be zero only in a mesh one vertex wide or deep, which has no
                // cells; the normal then points straight up instead of dividing by zero.
                V_ASSERT(count > 0);
                CameraMeshVertex& vertex = pVertices[j * across + i];
                vertex.m_Normal = count > 0 ? sum * (1.0f / static_cast<float>(count)) : V_Vector(0.0f, 0.0f, 1.0f);
                vertex.m_Normal.Normalize();
            }
        },
        threads);
}

// Interpolates on the two triangles of the cell under the point. The result is measured from the
// terrain origin's z, which DrawCameraMesh adds for itself, and is 0 when the layer has no mesh
// with at least one cell. Only heights are read, so it answers correctly while planes and normals
// are still pending.
float CMedDoc::GetCameraMeshHeight(uint32_t terrainLayer, float x, float y) const
{
    const Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pEditorTerrain", V_THIS_FILE, __LINE__, u"");
        return 0.0f;
    }
    const V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
        return 0.0f;
    }
    const CameraMeshVertex* pVertices = m_pCameraMeshVertexData[terrainLayer];
    const uint32_t across = m_CameraMeshVertsAcross[terrainLayer], deep = m_CameraMeshVertsDeep[terrainLayer];
    if (pVertices == nullptr || across < 2 || deep < 2)
        return 0.0f;

    // A point off the mesh is taken to its edge: the 3D view and the camera tools ask beyond the map's border,
    // and a cell past the last row or column has no vertices to read.
    const float cellSize = 2.0f * pTerrain->GetGridResolution();
    const float maxX = static_cast<float>(across - 1) * cellSize, maxY = static_cast<float>(deep - 1) * cellSize;
    // std::clamp passes a NaN through, and converting that to an index is undefined, so a NaN is
    // taken to the first edge.
    const float localX = std::isnan(x) ? 0.0f : std::clamp(x - pTerrain->GetOrigin().x, 0.0f, maxX);
    const float localY = std::isnan(y) ? 0.0f : std::clamp(y - pTerrain->GetOrigin().y, 0.0f, maxY);
    // A point on the far edge belongs to the last cell: with 5 vertices 4 units apart, x = 16
    // gives 16 / 4 = 4, which is cut to cell 3 with fx = 4.
    const uint32_t i = std::min(static_cast<uint32_t>(localX / cellSize), across - 2);
    const uint32_t j = std::min(static_cast<uint32_t>(localY / cellSize), deep - 2);
    const float fx = localX - static_cast<float>(i) * cellSize, fy = localY - static_cast<float>(j) * cellSize;
    const float t = fy / cellSize;
    const float h00 = pVertices[j * across + i].m_Height, h10 = pVertices[j * across + i + 1].m_Height;
    const float h01 = pVertices[(j + 1) * across + i].m_Height, h11 = pVertices[(j + 1) * across + i + 1].m_Height;
    // The diagonal from (i + 1, j) to (i, j + 1) splits the cell; v is its height on this row and e its offset.
    const float v = h10 + t * (h01 - h10);
    // With a cell of 4 and fy = 1, t is 0.25 and the diagonal is met at e = 3. For heights h00 =
    // 0, h10 = 3, h01 = 0 and h11 = 7, v is 2.25.
    const float e = cellSize - cellSize * t;
    // Beyond the diagonal the height runs from v to w, the height on the cell's right side. In the
    // example fx = 3.5 gives w = 4 and 2.25 + 0.5 / 1 * (4 - 2.25) = 3.125.
    if (fx + fy > cellSize)
    {
        const float w = h10 + t * (h11 - h10);
        return v + (fx - e) / (cellSize * t) * (w - v);
    }
    // Before the diagonal it runs from o, on the cell's left side, to v: in the example fx = 1
    // gives 0 + 1 / 3 * 2.25 = 0.75. At the cell's far row e is 0 and the triangle narrows to the
    // corner of h01, which v already equals, so the division is skipped.
    const float o = h00 + t * (h01 - h00);
    return e > 0.0f ? o + fx / e * (v - o) : v;
}

// One pair of buffers serves every layer, sized by the leaf of the top layer's terrain. The old
// pair is destroyed before a new one is made, so this can be called again when the terrain
// changes; without a terrain or rasterizer the present buffers stay.
void CMedDoc::UpdateCameraMeshBuffers()
{
    const Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(V_TERRAIN_LAYER_TOP);
    const V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    if (pTerrain == nullptr || !V_Rasterizer::IsInitialized())
        return;
    // A block is a terrain leaf's worth of mesh cells; a batch as many blocks as 1,200 vertices hold.
    const uint32_t cellsAcross = std::max(pTerrain->GetNumTilesAcrossPerLeafNode() / 2, 1u);
    const uint32_t cellsDeep = std::max(pTerrain->GetNumTilesDeepPerLeafNode() / 2, 1u);
    const uint32_t cellsPerBlock = cellsAcross * cellsDeep;
    // With leaves of 16 x 16 tiles a block is 8 x 8 = 64 cells or 256 vertices, so 1200 / 256
    // gives 4 blocks: 1024 vertices and 1536 indices. Cells share no vertices, hence 4 vertices
    // and 6 indices to each.
    const uint32_t blocks = std::max(kCameraMeshBatchVertices / (4 * cellsPerBlock), 1u);
    m_NumCameraMeshVertices = blocks * 4 * cellsPerBlock;
    m_NumCameraMeshIndices = blocks * 6 * cellsPerBlock;
    V_VertexBufferManager::DestroyVertexBuffer(m_hCameraMeshVertexBuffer);
    V_IndexBufferManager::DestroyIndexBuffer(m_hCameraMeshIndexBuffer);
    m_hCameraMeshVertexBuffer = V_VertexBufferManager::CreateDynamicVertexBuffer(
        kCameraMeshVertexFormat, kCameraMeshVertexSize, m_NumCameraMeshVertices, true);
    if (m_hCameraMeshVertexBuffer == V_INVALID_HANDLE)
        V_Assert::RaiseAndBreak(u"m_hCameraMeshVertexBuffer != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
    m_hCameraMeshIndexBuffer = V_IndexBufferManager::CreateDynamicIndexBuffer(m_NumCameraMeshIndices, true);
    if (m_hCameraMeshIndexBuffer == V_INVALID_HANDLE)
        V_Assert::RaiseAndBreak(u"m_hCameraMeshIndexBuffer != V_INVALID_HANDLE", V_THIS_FILE, __LINE__, u"");
}

// Sends the mesh through the shared dynamic buffers one batch of cells at a time, refilling them
// for each batch. The blend state it finds is put back at the end, so exits from the loop must be
// breaks, not returns.
void CMedDoc::DrawCameraMesh(uint32_t terrainLayer)
{
    if (terrainLayer == V_TERRAIN_LAYER_INVALID || terrainLayer >= V_TERRAIN_LAYER_TOTAL)
    {
        V_Assert::RaiseAndBreak(u"terrainLayer != V_TERRAIN_LAYER_INVALID", V_THIS_FILE, __LINE__, u"");
        return;
    }
    const Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(terrainLayer);
    const V_Terrain* pTerrain = pEditorTerrain ? pEditorTerrain->GetTerrain() : nullptr;
    const CameraMeshVertex* pMesh = m_pCameraMeshVertexData[terrainLayer];
    const uint32_t across = m_CameraMeshVertsAcross[terrainLayer], deep = m_CameraMeshVertsDeep[terrainLayer];
    if (pTerrain == nullptr || pMesh == nullptr || across < 2 || deep < 2)
        return;
    // Must come before any vertex is read, as imported or edited heights have no matching normals
    // until then. It builds in place, so pMesh still points at the mesh.
    BuildChangedCameraMesh(terrainLayer);
    V_VertexBuffer* pVertexBuffer = V_VertexBufferManager::GetVertexBuffer(m_hCameraMeshVertexBuffer);
    V_IndexBuffer* pIndexBuffer = V_IndexBufferManager::GetIndexBuffer(m_hCameraMeshIndexBuffer);
    if (pVertexBuffer == nullptr)
        V_Assert::RaiseAndBreak(u"pVertexBuffer", V_THIS_FILE, __LINE__, u"");
    if (pIndexBuffer == nullptr)
        V_Assert::RaiseAndBreak(u"pIndexBuffer", V_THIS_FILE, __LINE__, u"");
    // A batch has to fit both buffers. A batch of zero cells would keep the loop below from
    // advancing, so the draw stops here instead.
    const uint32_t cellsPerBatch = std::min(m_NumCameraMeshVertices / 4, m_NumCameraMeshIndices / 6);
    if (pVertexBuffer == nullptr || pIndexBuffer == nullptr || cellsPerBatch == 0)
        return;

    V_Rasterizer::SetDefaultMaterial();
    // The vertices are written in world coordinates, and a matrix left by an earlier draw would
    // move them.
    V_Rasterizer::SetWorldMatrix(V_Matrix());
    const bool wasBlending = V_Rasterizer::EnableAlphaBlend(true);
    DWORD previousSource = 0, previousDestination = 0;
    V_Rasterizer::SetBlendModes(D3DBLEND_SRCALPHA, previousSource, D3DBLEND_INVSRCALPHA, previousDestination);

    const float cellSize = 2.0f * pTerrain->GetGridResolution();
    const V_Vector& origin = pTerrain->GetOrigin();
    // Cells are numbered row by row, one fewer to a row than there are vertices.
    const uint32_t numCells = (across - 1) * (deep - 1);
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    for (uint32_t firstCell = 0; firstCell < numCells; firstCell += cellsPerBatch)
    {
        const uint32_t cells = std::min(cellsPerBatch, numCells - firstCell);
        // A batch wholly outside the view fills no pixel: its rows' box, a cell larger all round, is tested first.
        const uint32_t firstRow = firstCell / (across - 1), lastRow = (firstCell + cells - 1) / (across - 1) + 1;
        // Whole rows are measured even if the batch begins or ends within one. With 11 vertices
        // across, cells 25 to 44 lie in cell rows 2 to 4, so vertex rows 2 to 5 are read.
        float lowest = pMesh[firstRow * across].m_Height, highest = lowest;
        for (uint32_t v = firstRow * across; v < (lastRow + 1) * across; ++v)
        {
            lowest = std::min(lowest, pMesh[v].m_Height);
            highest = std::max(highest, pMesh[v].m_Height);
        }
        const V_Vector low(origin.x - cellSize, origin.y + (static_cast<float>(firstRow) - 1.0f) * cellSize,
                           origin.z + lowest - cellSize);
        const V_Vector high(origin.x + static_cast<float>(across) * cellSize,
                            origin.y + (static_cast<float>(lastRow) + 1.0f) * cellSize, origin.z + highest + cellSize);
        // The box is given by half its size and its centre.
        if (!frustum.IntersectsAABBox(V_AABBox((high - low) * 0.5f, (high + low) * 0.5f)))
            continue;
        // Discarding hands out fresh memory while the card may still be drawing the previous batch
        // from the old, so the refill neither waits nor disturbs that draw.
        auto* pVertexData = static_cast<uint8_t*>(pVertexBuffer->LockAll(D3DLOCK_DISCARD));
        if (pVertexData == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pVertexBufferData", V_THIS_FILE, __LINE__, u"");
            break;
        }
        auto* pIndexData = static_cast<uint16_t*>(pIndexBuffer->LockAll(D3DLOCK_DISCARD));
        if (pIndexData == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pIndexBufferData", V_THIS_FILE, __LINE__, u"");
            // The vertex buffer is already locked at this point and would stay so if the loop were
            // left without this.
            pVertexBuffer->Unlock();
            break;
        }
        for (uint32_t c = 0; c < cells; ++c)
        {
            const uint32_t cell = firstCell + c;
            const uint32_t i = cell % (across - 1), j = cell / (across - 1);
            const uint32_t corners[4][2] = {{i, j}, {i + 1, j}, {i, j + 1}, {i + 1, j + 1}};
            for (uint32_t k = 0; k < 4; ++k)
            {
                const CameraMeshVertex& vertex = pMesh[corners[k][1] * across + corners[k][0]];
                // Position and then normal, with the colour after them at byte 24: the order the
                // fixed vertex format lays down.
                const float fields[6] = {origin.x + static_cast<float>(corners[k][0]) * cellSize,
                                         origin.y + static_cast<float>(corners[k][1]) * cellSize,
                                         origin.z + vertex.m_Height,
                                         vertex.m_Normal.x,
                                         vertex.m_Normal.y,
                                         vertex.m_Normal.z};
                uint8_t* pOut = pVertexData + (4 * c + k) * kCameraMeshVertexSize;
                std::memcpy(pOut, fields, sizeof(fields));
                std::memcpy(pOut + sizeof(fields), &kCameraMeshColor, sizeof(kCameraMeshColor));
            }
            // The two triangles share the diagonal from (i + 1, j) to (i, j + 1), as the height query has it.
            const uint16_t first = static_cast<uint16_t>(4 * c);
            // Indices count from the start of the batch: cell 2 uses vertices 8 to 11, as
            // triangles 8, 10, 9 and 9, 10, 11. Both triangles wind the same way, or culling would
            // drop one of them.
            const uint16_t indices[6] = {first,
                                         static_cast<uint16_t>(first + 2),
                                         static_cast<uint16_t>(first + 1),
                                         static_cast<uint16_t>(first + 1),
                                         static_cast<uint16_t>(first + 2),
                                         static_cast<uint16_t>(first + 3)};
            std::memcpy(pIndexData + 6 * c, indices, sizeof(indices));
        }
        pVertexBuffer->Unlock();
        pIndexBuffer->Unlock();
        V_Rasterizer::DrawTriangleList(m_hCameraMeshVertexBuffer, m_hCameraMeshIndexBuffer, 0, 2 * cells, 0,
                                       4 * cells);
    }
    V_Rasterizer::ApplyBlendModes(previousSource, previousDestination);
    V_Rasterizer::EnableAlphaBlend(wasBlending);
}

// Puts one height per mesh vertex into a new array and hands it to m_LevelSystem; it is not freed
// here.
void CMedDoc::FillCameraMeshData(uint32_t terrainLayer)
{
    const Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(terrainLayer);
    if (pEditorTerrain == nullptr)
        return;
    const V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
    if (pTerrain == nullptr)
    {
        V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
        return;
    }
    // The file's counts are the terrain's; a mesh never built stores the terrain's own heights at its vertices.
    const uint32_t across = CameraMeshVertexCount(pTerrain->GetNumVertsAcross());
    const uint32_t deep = CameraMeshVertexCount(pTerrain->GetNumVertsDeep());
    const CameraMeshVertex* pMesh = m_pCameraMeshVertexData[terrainLayer];
    // A mesh made for a terrain of other counts cannot be read with this one's row length, so it
    // is treated like a missing one.
    const bool fits = pMesh != nullptr && m_CameraMeshVertsAcross[terrainLayer] == across &&
                      m_CameraMeshVertsDeep[terrainLayer] == deep;
    float* pHeights = V_NewArray<float>(across * deep, V_THIS_FILE, __LINE__);
    for (uint32_t j = 0; j < deep; ++j)
        for (uint32_t i = 0; i < across; ++i)
        {
            // Cut to the last terrain vertex, should twice the mesh index run past it.
            const uint32_t column = std::min(2 * i, pTerrain->GetNumVertsAcross() - 1);
            const uint32_t row = std::min(2 * j, pTerrain->GetNumVertsDeep() - 1);
            pHeights[j * across + i] = fits ? pMesh[j * across + i].m_Height
                                            : pTerrain->GetVertexHeight(row * pTerrain->GetNumVertsAcross() + column);
        }
    // The terrain's counts are stored, not the mesh's; ImportCameraMeshData compares these same
    // counts before it accepts the heights.
    m_LevelSystem.SetCameraMeshData(terrainLayer, pTerrain->GetWorldWidth(), pTerrain->GetWorldDepth(),
                                    pTerrain->GetNumVertsAcross(), pTerrain->GetNumVertsDeep(), pHeights);
}

// Takes each layer's mesh from the level's stored heights, or makes it from the ground where they
// are missing or do not match. Either way the whole mesh is marked rather than built, which leaves
// planes and normals to the first draw.
void CMedDoc::ImportCameraMeshData()
{
    for (uint32_t layer = 0; layer < V_TERRAIN_LAYER_TOTAL; ++layer)
    {
        const Editor_Terrain* pEditorTerrain = m_TerrainManager.GetEditorTerrain(layer);
        if (pEditorTerrain == nullptr)
            continue;
        const V_Terrain* pTerrain = pEditorTerrain->GetTerrain();
        if (pTerrain == nullptr)
        {
            V_Assert::RaiseAndBreak(u"pTerrain", V_THIS_FILE, __LINE__, u"");
            continue;
        }
        FreeCameraMesh(layer);
        // A stored mesh of other counts than the terrain's would be read past its end or leave vertices unset: the
        // mesh is made again from the ground instead.
        float* pHeights = nullptr;
        m_LevelSystem.GetCameraMeshData(layer, &pHeights);
        if (pHeights == nullptr || m_LevelSystem.m_CameraMeshCountX[layer] != pTerrain->GetNumVertsAcross() ||
            m_LevelSystem.m_CameraMeshCountY[layer] != pTerrain->GetNumVertsDeep())
        {
            InitCameraMesh(layer);
            // The mark has to follow InitCameraMesh, which empties the pending area when it frees
            // the old mesh.
            MarkCameraMeshChanged(layer, WholeCameraMesh());
            continue;
        }
        const uint32_t across = CameraMeshVertexCount(pTerrain->GetNumVertsAcross());
        const uint32_t deep = CameraMeshVertexCount(pTerrain->GetNumVertsDeep());
        // Tens of megabytes on a large layer: made row by row side by side, each row's records by the thread that
        // fills them.
        CameraMeshVertex* pVertices = V_NewArrayStorage<CameraMeshVertex>(across * deep, V_THIS_FILE, __LINE__);
        V_ParallelFor(
            deep,
            [&](uint32_t row)
            {
                for (uint32_t v = row * across; v < (row + 1) * across; ++v)
                {
                    // The record is constructed in place before its height is assigned; in the
                    // other order the constructor could undo the height.
                    new (&pVertices[v]) CameraMeshVertex();
                    pVertices[v].m_Height = pHeights[v];
                }
            },
            V_ParallelThreadsFor(uint64_t{across} * deep, kCameraMeshVertsPerThread));
        m_pCameraMeshVertexData[layer] = pVertices;
        m_CameraMeshVertsAcross[layer] = across;
        m_CameraMeshVertsDeep[layer] = deep;
        // Only the heights are read before the mesh is first drawn, and the draw builds what was marked.
        MarkCameraMeshChanged(layer, WholeCameraMesh());
    }
}
