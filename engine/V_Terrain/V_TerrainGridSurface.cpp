#include "V_Terrain/V_TerrainGridSurface.h"

#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_ParallelFor.h"

#include <algorithm>
#include <cmath>

#include <emmintrin.h>

namespace
{
// A plane through the point with the normal (x, y, z) made unit length; z is never 0 for a grid triangle.
void SetPlane(V_Plane& plane, float x, float y, float z, const V_Vector& point)
{
    const float inverse = 1.0f / std::sqrt(x * x + y * y + z * z);
    plane.m_Normal.Set(x * inverse, y * inverse, z * inverse);
    plane.d = -plane.m_Normal.Dot(point);
}

// The row passes below work on four vertices at a time. Every lane performs the same operations in the same order
// as the one-vertex forms above, and SSE arithmetic rounds exactly as scalar arithmetic does, so both give the same
// bits; the one-vertex forms serve the grid's last row and column and the ends of runs.
constexpr uint32_t GRID_SURFACE_LANES = 4;
// Whole rebuilds share the rows out in bands of this many.
constexpr uint32_t GRID_SURFACE_BAND_ROWS = 64;
// A listed rebuild gives each thread at least this many vertices of planes and normals together.
constexpr uint64_t GRID_SURFACE_VERTS_PER_THREAD = 4096;

__m128 GridSurfaceHeights(const V_TerrainVertex* pFirst)
{
    return _mm_setr_ps(pFirst[0].m_Height, pFirst[1].m_Height, pFirst[2].m_Height, pFirst[3].m_Height);
}

// The heights of four consecutive vertices from records or from compact copies, `stride` floats apart.
__m128 GridSurfaceHeights(const float* pFirst, size_t stride)
{
    return _mm_setr_ps(pFirst[0], pFirst[stride], pFirst[2 * stride], pFirst[3 * stride]);
}

// ((x·x + y·y) + z·z), as V_Vector::MagnitudeSquared adds.
__m128 GridSurfaceMagnitudeSquared(__m128 x, __m128 y, __m128 z)
{
    return _mm_add_ps(_mm_add_ps(_mm_mul_ps(x, x), _mm_mul_ps(y, y)), _mm_mul_ps(z, z));
}

// Square roots and divisions keep the processor waiting long for their results, and a group's whole arithmetic
// hangs on them; so a run is done in batches of groups of four: a pass that computes what goes into the roots, a
// short loop of roots and divisions alone (many of them under way at once), and a pass that uses what comes out.
constexpr uint32_t GRID_SURFACE_GROUPS = 32;

// 1 / √m of every lane, in place, as SetPlane divides.
void GridSurfaceInverseLengths(__m128* pValues, uint32_t count)
{
    for (uint32_t i = 0; i < count; ++i)
        pValues[i] = _mm_div_ps(_mm_set1_ps(1.0f), _mm_sqrt_ps(pValues[i]));
}

// SetPlane for four lanes, given the inverse length of (x, y, z): the unit normal and d of each lane's plane, stored
// into the lanes' planes.
void GridSurfaceSetPlanes(V_TerrainVertex* pFirst, V_Plane V_TerrainVertex::*plane, __m128 x, __m128 y, __m128 z,
                          __m128 inverse, __m128 px, __m128 py, __m128 pz)
{
    const __m128 nx = _mm_mul_ps(x, inverse), ny = _mm_mul_ps(y, inverse), nz = _mm_mul_ps(z, inverse);
    const __m128 dot = _mm_add_ps(_mm_add_ps(_mm_mul_ps(nx, px), _mm_mul_ps(ny, py)), _mm_mul_ps(nz, pz));
    alignas(16) float lanes[4][GRID_SURFACE_LANES];
    _mm_store_ps(lanes[0], nx);
    _mm_store_ps(lanes[1], ny);
    _mm_store_ps(lanes[2], nz);
    _mm_store_ps(lanes[3], _mm_xor_ps(dot, _mm_set1_ps(-0.0f)));
    for (uint32_t lane = 0; lane < GRID_SURFACE_LANES; ++lane)
    {
        V_Plane& target = pFirst[lane].*plane;
        target.m_Normal.Set(lanes[0][lane], lanes[1][lane], lanes[2][lane]);
        target.d = lanes[3][lane];
    }
}
} // namespace

// The cross products written out, as this runs for every vertex a brush touches: (P10 − P00) × (P01 − P00) for the
// lower-left triangle, (P11 − P10) × (P01 − P10) for the upper-right one.
void V_TerrainGridSurface::RebuildPlanes(uint32_t column, uint32_t row) const
{
    const float res = m_GridResolution;
    const float x0 = m_Origin.x + static_cast<float>(column) * res, y0 = m_Origin.y + static_cast<float>(row) * res;
    const bool lastColumn = column == m_NumTilesAcross, lastRow = row == m_NumTilesDeep;
    const float h00 = GetWorldHeight(column, row);
    const float h10 = lastColumn ? h00 : GetWorldHeight(column + 1, row);
    const float h01 = lastRow ? h00 : GetWorldHeight(column, row + 1);
    const float h11 = lastColumn || lastRow ? h00 : GetWorldHeight(column + 1, row + 1);

    V_TerrainVertex& vertex = VertexAt(column, row);
    SetPlane(vertex.m_LowerLeftPlane, -res * (h10 - h00), -res * (h01 - h00), res * res, V_Vector(x0, y0, h00));
    SetPlane(vertex.m_UpperRightPlane, res * (h01 - h11), -res * (h11 - h10), res * res,
             V_Vector(x0 + res, y0 + res, h11));
}

void V_TerrainGridSurface::RebuildNormal(uint32_t column, uint32_t row) const
{
    V_Vector sum;
    uint32_t numberOfComponents = 0;
    const auto add = [&](const V_Vector& normal)
    {
        sum += normal;
        ++numberOfComponents;
    };
    if (row < m_NumTilesDeep && column < m_NumTilesAcross)
        add(VertexAt(column, row).m_LowerLeftPlane.m_Normal);
    if (row < m_NumTilesDeep && column > 0)
    {
        add(VertexAt(column - 1, row).m_LowerLeftPlane.m_Normal);
        add(VertexAt(column - 1, row).m_UpperRightPlane.m_Normal);
    }
    if (row > 0 && column > 0)
        add(VertexAt(column - 1, row - 1).m_UpperRightPlane.m_Normal);
    if (row > 0 && column < m_NumTilesAcross)
    {
        add(VertexAt(column, row - 1).m_LowerLeftPlane.m_Normal);
        add(VertexAt(column, row - 1).m_UpperRightPlane.m_Normal);
    }
    V_ASSERT(numberOfComponents);
    V_TerrainVertex& vertex = VertexAt(column, row);
    if (numberOfComponents)
    {
        sum /= static_cast<float>(numberOfComponents);
        const float length = std::sqrt(sum.MagnitudeSquared());
        if (length > 0.0f)
            sum *= 1.0f / length;
        vertex.m_Normal = sum;
    }
    if (m_pShapes)
    {
        V_TerrainVertexShape& shape = m_pShapes[column + row * (m_NumTilesAcross + 1)];
        shape.m_Height = vertex.m_Height;
        shape.m_Normal[0] = vertex.m_Normal.x;
        shape.m_Normal[1] = vertex.m_Normal.y;
        shape.m_Normal[2] = vertex.m_Normal.z;
    }

    // The plane is set field by field: heights from a file may give a normal that is not unit length, which is
    // no reason to stop.
    const V_Vector position(m_Origin.x + static_cast<float>(column) * m_GridResolution,
                            m_Origin.y + static_cast<float>(row) * m_GridResolution, GetWorldHeight(column, row));
    const auto continuePlane = [&](const V_Plane& plane)
    {
        vertex.m_LowerLeftPlane.m_Normal = plane.m_Normal;
        vertex.m_LowerLeftPlane.d = -plane.m_Normal.Dot(position);
    };
    if (column == m_NumTilesAcross && column > 0)
        continuePlane(VertexAt(column - 1, row).m_UpperRightPlane);
    if (row == m_NumTilesDeep && row > 0)
        continuePlane(VertexAt(column, row - 1).m_UpperRightPlane);
}

namespace
{
// Groups listed row-major indices into runs of consecutive columns within one row, skipping those past the grid.
template <typename Run> class V_GridRunCollector
{
public:
    V_GridRunCollector(uint32_t across, uint32_t numVerts, std::vector<Run>& runs)
        : m_Across(across), m_NumVerts(numVerts), m_Runs(runs)
    {
        m_Runs.clear();
    }
    void Add(uint32_t index)
    {
        if (index >= m_NumVerts)
            return;
        if (m_End > m_First && index == m_Row * m_Across + m_End && m_End < m_Across)
        {
            ++m_End;
            return;
        }
        Finish();
        m_Row = index / m_Across;
        m_First = index - m_Row * m_Across;
        m_End = m_First + 1;
    }
    // Add for each in turn; the consecutive indices that extend an open run are taken in a tight loop.
    void AddAll(const std::vector<uint32_t>& indices)
    {
        const uint32_t* p = indices.data();
        const uint32_t* const pEnd = p + indices.size();
        while (p != pEnd)
        {
            Add(*p++);
            if (m_End <= m_First)
                continue;
            const uint32_t rowStart = m_Row * m_Across;
            const uint32_t rowEnd = rowStart + m_Across;
            uint32_t next = rowStart + m_End;
            // Four at a time while all four go on the run; a brush's lists are runs of about a hundred.
            const __m128i steps = _mm_setr_epi32(0, 1, 2, 3);
            while (pEnd - p >= 4 && next + 4 <= rowEnd && next + 4 > next &&
                   _mm_movemask_epi8(_mm_cmpeq_epi32(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)),
                                                     _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(next)),
                                                                   steps))) == 0xFFFF)
                p += 4, next += 4;
            for (; p != pEnd && *p == next && next < rowEnd; ++p)
                ++next;
            m_End = next - rowStart;
        }
    }
    void Finish()
    {
        if (m_End > m_First)
            m_Runs.push_back({m_Row, m_First, m_End});
        m_First = m_End = 0;
    }

private:
    uint32_t m_Across, m_NumVerts;
    std::vector<Run>& m_Runs;
    uint32_t m_Row = 0, m_First = 0, m_End = 0;
};
} // namespace

namespace
{
// Copies a list's indices out, walking its nodes from both ends at once: each walk waits on a node for the next, and
// the two waits overlap.
struct V_GridListWalk
{
    V_CopyList<uint32_t>::Node* pFront;
    V_CopyList<uint32_t>::Node* pBack;
    uint32_t front, back;
    std::vector<uint32_t>& indices;

    V_GridListWalk(V_CopyList<uint32_t>& list, std::vector<uint32_t>& target)
        : pFront(list.GetHeadNode()), pBack(list.GetTailNode()), front(0), back(list.GetSize()), indices(target)
    {
        indices.resize(back);
    }
    // A node from each end; false once the ends meet.
    bool Step()
    {
        if (front < back && pFront)
        {
            indices[front++] = pFront->element;
            pFront = pFront->next;
        }
        if (front < back && pBack)
        {
            indices[--back] = pBack->element;
            pBack = pBack->prev;
        }
        return front < back && (pFront || pBack);
    }
    // A chain shorter than the list's count leaves a gap between the ends, which holds nothing.
    void Finish() { indices.erase(indices.begin() + front, indices.begin() + back); }
};
} // namespace

void V_TerrainGridSurface::CollectRuns(const std::vector<uint32_t>& planeVertices,
                                       const std::vector<uint32_t>& normalVertices, std::vector<Run>& planeRuns,
                                       std::vector<Run>& normalRuns) const
{
    const uint32_t across = m_NumTilesAcross + 1;
    const uint32_t numVerts = across * (m_NumTilesDeep + 1);
    V_GridRunCollector<Run> planes(across, numVerts, planeRuns), normals(across, numVerts, normalRuns);
    planes.AddAll(planeVertices);
    normals.AddAll(normalVertices);
    planes.Finish();
    normals.Finish();
}

void V_TerrainGridSurface::Rebuild() const
{
    V_ASSERT(m_pVertices);
    if (!m_pVertices)
        return;
    // A row's planes read heights alone and are written to that row; a row's normals read the planes of that row and
    // the row before (never the planes a normal pass replaces on the last column and row) and are written to that
    // row. So each pass runs by bands of rows side by side, the planes all done before the normals start.
    const uint32_t numBands = V_CeilDivide(m_NumTilesDeep + 1, GRID_SURFACE_BAND_ROWS);
    const uint32_t numThreads =
        V_ParallelThreadsFor(uint64_t(m_NumTilesAcross + 1) * (m_NumTilesDeep + 1), V_GRID_VERTS_PER_THREAD);
    const auto forEachBand = [&](auto rebuildRow)
    {
        V_ParallelFor(numBands,
                      [&](uint32_t band)
                      {
                          const uint32_t first = band * GRID_SURFACE_BAND_ROWS;
                          const uint32_t end = std::min(first + GRID_SURFACE_BAND_ROWS, m_NumTilesDeep + 1);
                          for (uint32_t row = first; row < end; ++row)
                              rebuildRow(row);
                      },
                      numThreads);
    };
    forEachBand([this](uint32_t row) { RebuildPlanesOfRun(row, 0, m_NumTilesAcross + 1); });
    forEachBand([this](uint32_t row) { RebuildNormalsOfRun(row, 0, m_NumTilesAcross + 1); });
}

// The two lists are walked side by side, each from both ends, so that four waits for nodes overlap.
void V_TerrainGridSurface::Rebuild(V_CopyList<uint32_t>& planeVertices, V_CopyList<uint32_t>& normalVertices,
                                   V_TerrainVertexRect* pNormalsRebuilt) const
{
    thread_local std::vector<uint32_t> planeIndices, normalIndices;
    V_GridListWalk planeWalk(planeVertices, planeIndices), normalWalk(normalVertices, normalIndices);
    for (bool more = true; more;)
    {
        const bool morePlanes = planeWalk.Step();
        more = normalWalk.Step() || morePlanes;
    }
    planeWalk.Finish();
    normalWalk.Finish();
    Rebuild(planeIndices, normalIndices, pNormalsRebuilt);
}

void V_TerrainGridSurface::Rebuild(const std::vector<uint32_t>& planeVertices,
                                   const std::vector<uint32_t>& normalVertices, V_TerrainVertexRect* pNormalsRebuilt) const
{
    V_ASSERT(m_pVertices);
    if (!m_pVertices)
        return;
    // Each vertex's planes depend on heights alone and its normal on the planes of its own row and the row before,
    // so the listed vertices are rebuilt run by run: consecutive indices within a row go to the row passes together.
    // When the plane runs come row by row, a normal run follows as soon as the planes of its rows are done, while
    // those records are still at hand; the result is that of all planes first.
    thread_local std::vector<Run> planeRuns, normalRuns;
    CollectRuns(planeVertices, normalVertices, planeRuns, normalRuns);
    if (RebuildRunsSideBySide(planeRuns, normalRuns, pNormalsRebuilt))
        return;
    const bool planesInRowOrder = std::is_sorted(planeRuns.begin(), planeRuns.end(),
                                                 [](const Run& a, const Run& b) { return a.m_Row < b.m_Row; });
    size_t nextPlaneRun = 0;
    const auto rebuildPlanesTo = [&](uint32_t lastRow)
    {
        for (; nextPlaneRun < planeRuns.size() && planeRuns[nextPlaneRun].m_Row <= lastRow; ++nextPlaneRun)
        {
            const Run& run = planeRuns[nextPlaneRun];
            RebuildPlanesOfRun(run.m_Row, run.m_First, run.m_End);
        }
    };
    if (!planesInRowOrder)
        rebuildPlanesTo(V_MAX_ULONG);
    for (const Run& run : normalRuns)
    {
        rebuildPlanesTo(run.m_Row);
        RebuildNormalsOfRun(run.m_Row, run.m_First, run.m_End);
        if (pNormalsRebuilt)
            pNormalsRebuilt->Add(run.m_First, run.m_Row, run.m_End - 1, run.m_Row);
    }
    rebuildPlanesTo(V_MAX_ULONG);
}

// A brush step's thousands of vertices are split by rows among a few threads, the planes all done before the normals
// start, as the whole-grid rebuild does: a run's planes read heights alone and are written to its own vertices, and
// a row's normals read the planes of that row and the row before. Smaller lists stay on the calling thread.
bool V_TerrainGridSurface::RebuildRunsSideBySide(std::vector<Run>& planeRuns, std::vector<Run>& normalRuns,
                                                 V_TerrainVertexRect* pNormalsRebuilt) const
{
    const auto countVertices = [](const std::vector<Run>& runs)
    {
        uint64_t count = 0;
        for (const Run& run : runs)
            count += run.m_End - run.m_First;
        return count;
    };
    const uint32_t numThreads =
        V_ParallelThreadsFor(countVertices(planeRuns) + countVertices(normalRuns), GRID_SURFACE_VERTS_PER_THREAD);
    if (numThreads < 2)
        return false;
    // Whole rows to each share, so that a vertex listed twice is never written by two threads.
    const auto byRow = [](const Run& a, const Run& b) { return a.m_Row < b.m_Row; };
    std::stable_sort(planeRuns.begin(), planeRuns.end(), byRow);
    std::stable_sort(normalRuns.begin(), normalRuns.end(), byRow);
    // Two shares a thread, taken as threads come free: a thread the system puts aside holds up the pass by half its
    // part, not all of it. Finer shares cost more than they save: a row's normals read the planes of the row before,
    // which then more often lie in another processor's cache.
    const uint32_t numShares = numThreads * 2;
    const auto forEachShare = [numThreads, numShares](const std::vector<Run>& runs, auto rebuildRun)
    {
        const size_t perShare = runs.size() / numShares + 1;
        V_ParallelFor(
            numShares,
            [&](uint32_t share)
            {
                size_t first = std::min(runs.size(), share * perShare);
                size_t end = std::min(runs.size(), first + perShare);
                // A share starts at the first run of a row and takes the rest of the row it ends in.
                while (first > 0 && first < runs.size() && runs[first].m_Row == runs[first - 1].m_Row)
                    ++first;
                while (end > first && end < runs.size() && runs[end].m_Row == runs[end - 1].m_Row)
                    ++end;
                for (size_t i = first; i < end; ++i)
                    rebuildRun(runs[i]);
            },
            numThreads);
    };
    forEachShare(planeRuns, [this](const Run& run) { RebuildPlanesOfRun(run.m_Row, run.m_First, run.m_End); });
    forEachShare(normalRuns, [this](const Run& run) { RebuildNormalsOfRun(run.m_Row, run.m_First, run.m_End); });
    if (pNormalsRebuilt)
        for (const Run& run : normalRuns)
            pNormalsRebuilt->Add(run.m_First, run.m_Row, run.m_End - 1, run.m_Row);
    return true;
}

void V_TerrainGridSurface::RebuildPlanesOfRun(uint32_t row, uint32_t first, uint32_t end) const
{
    uint32_t column = first;
    // Four lanes need the heights one column and one row further, which the last column and row do not have.
    const uint32_t stop = std::min(end, m_NumTilesAcross);
    if (row < m_NumTilesDeep)
    {
        const float res = m_GridResolution;
        const __m128 resolution = _mm_set1_ps(res), negativeResolution = _mm_set1_ps(-res);
        const __m128 z = _mm_set1_ps(res * res), base = _mm_set1_ps(m_Origin.z);
        const __m128 y0 = _mm_set1_ps(m_Origin.y + static_cast<float>(row) * res);
        const __m128 y1 = _mm_add_ps(y0, resolution);
        V_TerrainVertex* pRow = &VertexAt(0, row);
        const size_t across = m_NumTilesAcross + 1;
        const bool fromShapes = m_HeightsFromShapes && m_pShapes;
        const size_t stride = fromShapes ? sizeof(V_TerrainVertexShape) / sizeof(float)
                                         : sizeof(V_TerrainVertex) / sizeof(float);
        const float* pHeights = fromShapes ? &m_pShapes[row * across].m_Height : &pRow->m_Height;
        const float* pNextHeights = pHeights + across * stride;
        // The normals' x and y before they are made unit length (z is the same for all), lower-left then upper-right,
        // and the heights of the points the planes pass through.
        struct Group
        {
            __m128 m_LowerLeftX, m_LowerLeftY, m_UpperRightX, m_UpperRightY, m_H00, m_H11;
        };
        Group groups[GRID_SURFACE_GROUPS];
        __m128 inverses[2 * GRID_SURFACE_GROUPS];
        while (column + GRID_SURFACE_LANES <= stop)
        {
            uint32_t count = 0;
            for (uint32_t c = column; count < GRID_SURFACE_GROUPS && c + GRID_SURFACE_LANES <= stop;
                 ++count, c += GRID_SURFACE_LANES)
            {
                Group& group = groups[count];
                group.m_H00 = _mm_add_ps(GridSurfaceHeights(pHeights + c * stride, stride), base);
                const __m128 h10 = _mm_add_ps(GridSurfaceHeights(pHeights + (c + 1) * stride, stride), base);
                const __m128 h01 = _mm_add_ps(GridSurfaceHeights(pNextHeights + c * stride, stride), base);
                group.m_H11 = _mm_add_ps(GridSurfaceHeights(pNextHeights + (c + 1) * stride, stride), base);
                group.m_LowerLeftX = _mm_mul_ps(negativeResolution, _mm_sub_ps(h10, group.m_H00));
                group.m_LowerLeftY = _mm_mul_ps(negativeResolution, _mm_sub_ps(h01, group.m_H00));
                group.m_UpperRightX = _mm_mul_ps(resolution, _mm_sub_ps(h01, group.m_H11));
                group.m_UpperRightY = _mm_mul_ps(negativeResolution, _mm_sub_ps(group.m_H11, h10));
                inverses[2 * count] = GridSurfaceMagnitudeSquared(group.m_LowerLeftX, group.m_LowerLeftY, z);
                inverses[2 * count + 1] = GridSurfaceMagnitudeSquared(group.m_UpperRightX, group.m_UpperRightY, z);
            }
            GridSurfaceInverseLengths(inverses, 2 * count);
            for (uint32_t i = 0; i < count; ++i, column += GRID_SURFACE_LANES)
            {
                const Group& group = groups[i];
                const __m128 columns = _mm_cvtepi32_ps(
                    _mm_add_epi32(_mm_set1_epi32(static_cast<int32_t>(column)), _mm_setr_epi32(0, 1, 2, 3)));
                const __m128 x0 = _mm_add_ps(_mm_set1_ps(m_Origin.x), _mm_mul_ps(columns, resolution));
                GridSurfaceSetPlanes(pRow + column, &V_TerrainVertex::m_LowerLeftPlane, group.m_LowerLeftX,
                                     group.m_LowerLeftY, z, inverses[2 * i], x0, y0, group.m_H00);
                GridSurfaceSetPlanes(pRow + column, &V_TerrainVertex::m_UpperRightPlane, group.m_UpperRightX,
                                     group.m_UpperRightY, z, inverses[2 * i + 1], _mm_add_ps(x0, resolution), y1,
                                     group.m_H11);
            }
        }
    }
    for (; column < end; ++column)
        RebuildPlanes(column, row);
}

// Inside the grid every vertex has all six triangles; the sums are made per vertex in the order RebuildNormal adds,
// then scaled and made unit length four at a time.
void V_TerrainGridSurface::RebuildNormalsOfRun(uint32_t row, uint32_t first, uint32_t end) const
{
    uint32_t column = first;
    if (row > 0 && row < m_NumTilesDeep)
    {
        const uint32_t stop = std::min(end, m_NumTilesAcross);
        for (; column < stop && column == 0; ++column)
            RebuildNormal(column, row);
        V_TerrainVertex* pRow = &VertexAt(0, row);
        const V_TerrainVertex* pLastRow = pRow - (m_NumTilesAcross + 1);
        const __m128 inverseCount = _mm_set1_ps(1.0f / 6.0f);
        // The means of the groups, and the squares of their lengths, then the scales.
        struct Group
        {
            __m128 m_X, m_Y, m_Z;
        };
        Group groups[GRID_SURFACE_GROUPS];
        __m128 scales[GRID_SURFACE_GROUPS], positives[GRID_SURFACE_GROUPS];
        while (column + GRID_SURFACE_LANES <= stop)
        {
            uint32_t count = 0;
            for (uint32_t c0 = column; count < GRID_SURFACE_GROUPS && c0 + GRID_SURFACE_LANES <= stop;
                 ++count, c0 += GRID_SURFACE_LANES)
            {
                __m128 sums[GRID_SURFACE_LANES];
                for (uint32_t lane = 0; lane < GRID_SURFACE_LANES; ++lane)
                {
                    const uint32_t c = c0 + lane;
                    __m128 sum = _mm_setzero_ps();
                    sum = _mm_add_ps(sum, _mm_loadu_ps(&pRow[c].m_LowerLeftPlane.m_Normal.x));
                    sum = _mm_add_ps(sum, _mm_loadu_ps(&pRow[c - 1].m_LowerLeftPlane.m_Normal.x));
                    sum = _mm_add_ps(sum, _mm_loadu_ps(&pRow[c - 1].m_UpperRightPlane.m_Normal.x));
                    sum = _mm_add_ps(sum, _mm_loadu_ps(&pLastRow[c - 1].m_UpperRightPlane.m_Normal.x));
                    sum = _mm_add_ps(sum, _mm_loadu_ps(&pLastRow[c].m_LowerLeftPlane.m_Normal.x));
                    sums[lane] = _mm_add_ps(sum, _mm_loadu_ps(&pLastRow[c].m_UpperRightPlane.m_Normal.x));
                }
                _MM_TRANSPOSE4_PS(sums[0], sums[1], sums[2], sums[3]);
                Group& group = groups[count];
                group.m_X = _mm_mul_ps(sums[0], inverseCount);
                group.m_Y = _mm_mul_ps(sums[1], inverseCount);
                group.m_Z = _mm_mul_ps(sums[2], inverseCount);
                scales[count] = GridSurfaceMagnitudeSquared(group.m_X, group.m_Y, group.m_Z);
            }
            // A zero length keeps the mean as it is; its lane divides by 1 instead, so no lane divides by zero.
            for (uint32_t i = 0; i < count; ++i)
            {
                const __m128 length = _mm_sqrt_ps(scales[i]);
                const __m128 positive = _mm_cmpgt_ps(length, _mm_setzero_ps());
                positives[i] = positive;
                scales[i] = _mm_div_ps(_mm_set1_ps(1.0f), _mm_or_ps(_mm_and_ps(positive, length),
                                                                    _mm_andnot_ps(positive, _mm_set1_ps(1.0f))));
            }
            for (uint32_t i = 0; i < count; ++i, column += GRID_SURFACE_LANES)
            {
                const Group& group = groups[i];
                const __m128 positive = positives[i], scale = scales[i];
                const auto scaled = [&](__m128 value)
                { return _mm_or_ps(_mm_and_ps(positive, _mm_mul_ps(value, scale)), _mm_andnot_ps(positive, value)); };
                const __m128 nx = scaled(group.m_X), ny = scaled(group.m_Y), nz = scaled(group.m_Z);
                // The normal's fourth float is the zero of a fresh vector, as RebuildNormal stores it.
                __m128 normals[GRID_SURFACE_LANES] = {nx, ny, nz, _mm_setzero_ps()};
                _MM_TRANSPOSE4_PS(normals[0], normals[1], normals[2], normals[3]);
                for (uint32_t lane = 0; lane < GRID_SURFACE_LANES; ++lane)
                    _mm_storeu_ps(&pRow[column + lane].m_Normal.x, normals[lane]);
                if (m_pShapes)
                {
                    __m128 shapes[GRID_SURFACE_LANES] = {GridSurfaceHeights(pRow + column), nx, ny, nz};
                    _MM_TRANSPOSE4_PS(shapes[0], shapes[1], shapes[2], shapes[3]);
                    V_TerrainVertexShape* pShapes = m_pShapes + column + row * (m_NumTilesAcross + 1);
                    for (uint32_t lane = 0; lane < GRID_SURFACE_LANES; ++lane)
                        _mm_storeu_ps(reinterpret_cast<float*>(pShapes + lane), shapes[lane]);
                }
            }
        }
    }
    for (; column < end; ++column)
        RebuildNormal(column, row);
}
