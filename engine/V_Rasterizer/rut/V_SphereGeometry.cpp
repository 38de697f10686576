/*
 * Builds a unit sphere at four levels of detail in static arrays and hands out pointers into them.
 * Init loads the icosahedron tables into level 1, Subdivide makes each finer level from the one
 * before, and ComputeTextureCoordinates then fills u and v from the finished vertices. The count
 * tables size both the building and the queries, so they must agree with what Subdivide produces.
 * Until Init has run, the queries assert and give 0 or null.
 */
#include "V_Rasterizer/rut/V_SphereGeometry.h"

#include "V_Standard/system/V_Assert.h"

#include <array>

bool V_SphereGeometry::m_IsInitialized = false;

namespace
{
// A split adds one vertex per edge and turns each triangle into four. The icosahedron has 30
// edges, so level 2 has 12 + 30 = 42 vertices and 60 * 4 = 240 indices. Entry 0 is the empty
// resolution.
constexpr uint32_t kVertexCounts[V_SPHERE_RESOLUTION_TOTAL] = {0, 12, 42, 162, 642};
constexpr uint32_t kIndexCounts[V_SPHERE_RESOLUTION_TOTAL] = {0, 60, 240, 960, 3840};

// One resolution's arrays, sized for the finest.
struct Level
{
    std::array<V_Vector, 642> vertices;
    std::array<uint16_t, 3840> indices;
    std::array<float, 642> us;
    std::array<float, 642> vs;
};
Level s_Levels[V_SPHERE_RESOLUTION_TOTAL];

const float kBaseVertices[12][3] = {
    {0.0f, 0.0f, 1.0f},
    {-0.525731f, -0.723607f, 0.447214f},
    {0.525731f, -0.723607f, 0.447214f},
    {0.850651f, 0.276393f, 0.447214f},
    {0.0f, 0.894427f, 0.447214f},
    {-0.850651f, 0.276393f, 0.447214f},
    {-0.850651f, -0.276393f, -0.447214f},
    {0.0f, -0.894427f, -0.447214f},
    {0.850651f, -0.276393f, -0.447214f},
    {0.525731f, 0.723607f, -0.447214f},
    {-0.525731f, 0.723607f, -0.447214f},
    {0.0f, 0.0f, -1.0f},
};

const uint16_t kBaseTriangles[20][3] = {{0, 1, 2},   {0, 5, 1},  {0, 4, 5},   {0, 3, 4},   {0, 2, 3},
                                        {1, 6, 7},   {6, 1, 5},  {5, 10, 6},  {10, 5, 4},  {4, 9, 10},
                                        {9, 4, 3},   {3, 8, 9},  {8, 3, 2},   {2, 7, 8},   {7, 2, 1},
                                        {9, 8, 11},  {10, 9, 11}, {6, 10, 11}, {7, 6, 11}, {8, 7, 11}};

// The index of the vertex among the first count, appended when it is not there yet (exact compare).
uint16_t FindOrAppend(V_Vector* pVertices, uint32_t& count, const V_Vector& vertex)
{
    // The exact compare works because float addition gives the same sum in either order: two
    // triangles that walk a shared edge in opposite directions get identical midpoints. Without a
    // match the edge would get two vertices and the count would outgrow its table entry.
    for (uint32_t i = 0; i < count; ++i)
    {
        if (pVertices[i].x == vertex.x && pVertices[i].y == vertex.y && pVertices[i].z == vertex.z)
            return static_cast<uint16_t>(i);
    }
    pVertices[count] = vertex;
    return static_cast<uint16_t>(count++);
}

V_Vector Midpoint(const V_Vector& a, const V_Vector& b)
{
    // The middle of a chord lies inside the sphere, about 0.85 from the centre for an icosahedron
    // edge, so it is pushed out to length 1.
    V_Vector middle((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, (a.z + b.z) * 0.5f);
    middle.Normalize();
    return middle;
}
} // namespace

void V_SphereGeometry::Init()
{
    if (m_IsInitialized)
        return;
    Level& base = s_Levels[1];
    for (uint32_t i = 0; i < 12; ++i)
    {
        base.vertices[i] = V_Vector(kBaseVertices[i][0], kBaseVertices[i][1], kBaseVertices[i][2]);
        base.vertices[i].Normalize();
    }
    for (uint32_t t = 0; t < 20; ++t)
    {
        for (uint32_t k = 0; k < 3; ++k)
            base.indices[t * 3 + k] = kBaseTriangles[t][k];
    }
    m_IsInitialized = true;
    // Coarse to fine, as each pass reads the level the pass before it wrote; the last pass has r =
    // 3 and fills level 4.
    for (V_SPHERE_RESOLUTION r = 1; r + 1 < V_SPHERE_RESOLUTION_TOTAL; ++r)
        Subdivide(s_Levels[r].vertices.data(), kVertexCounts[r], s_Levels[r].indices.data(), kIndexCounts[r],
                  s_Levels[r + 1].vertices.data(), s_Levels[r + 1].indices.data());
    for (V_SPHERE_RESOLUTION r = 1; r < V_SPHERE_RESOLUTION_TOTAL; ++r)
        ComputeTextureCoordinates(s_Levels[r].vertices.data(), kVertexCounts[r], s_Levels[r].us.data(),
                                  s_Levels[r].vs.data());
}

void V_SphereGeometry::Subdivide(const V_Vector* pVertices, uint32_t numVertices, const uint16_t* pIndices,
                                 uint32_t numIndices, V_Vector* pNewVertices, uint16_t* pNewIndices)
{
    V_ASSERT(pVertices);
    V_ASSERT(pIndices);
    V_ASSERT(pNewVertices);
    V_ASSERT(pNewIndices);
    uint32_t count = numVertices;
    // The old vertices keep their places at the front, so i0, i1 and i2 mean the same corners in
    // the new level.
    for (uint32_t i = 0; i < numVertices; ++i)
        pNewVertices[i] = pVertices[i];
    for (uint32_t t = 0; t + 2 < numIndices; t += 3)
    {
        const uint16_t i0 = pIndices[t];
        const uint16_t i1 = pIndices[t + 1];
        const uint16_t i2 = pIndices[t + 2];
        const uint16_t a = FindOrAppend(pNewVertices, count, Midpoint(pVertices[i0], pVertices[i1]));
        const uint16_t b = FindOrAppend(pNewVertices, count, Midpoint(pVertices[i1], pVertices[i2]));
        const uint16_t c = FindOrAppend(pNewVertices, count, Midpoint(pVertices[i0], pVertices[i2]));
        // With a, b and c as the midpoints of i0-i1, i1-i2 and i0-i2, these are one corner
        // triangle, the middle one and the other two corners, all wound like the original.
        const uint16_t triangles[12] = {i0, a, c, a, b, c, a, i1, b, b, i2, c};
        // t counts indices, not triangles: the triangle at t = 3 fills places 12 to 23.
        for (uint32_t k = 0; k < 12; ++k)
            pNewIndices[t * 4 + k] = triangles[k];
    }
}

void V_SphereGeometry::ComputeTextureCoordinates(const V_Vector* pVertices, uint32_t numVertices, float* pUs,
                                                 float* pVs)
{
    V_ASSERT(pVertices);
    V_ASSERT(pUs);
    V_ASSERT(pVs);
    const V_Vector down(0.0f, -1.0f, 0.0f);
    for (uint32_t i = 0; i < numVertices; ++i)
    {
        const V_Vector& p = pVertices[i];
        // A full turn maps to 1; the poles, with no horizontal part, get a quarter turn.
        pUs[i] = down.GetSignedAngleBetween(V_Vector(p.x, p.y, 0.0f)) * 0.15915494f;
        // v runs from 0 at the top to 1 at the bottom: z = 0.447214 gives 1 - 1.447214 / 2, about
        // 0.276.
        pVs[i] = 1.0f - (p.z + 1.0f) * 0.5f;
    }
}

bool V_SphereGeometry::HasGeometry(V_SPHERE_RESOLUTION resolution)
{
    V_ASSERT(m_IsInitialized);
    V_ASSERT(resolution > V_SPHERE_RESOLUTION_INVALID);
    V_ASSERT(resolution < V_SPHERE_RESOLUTION_TOTAL);
    // Resolution 0 passes the assertions but has no geometry. The tests are repeated so that a bad
    // index does not reach the tables if execution goes on after an assertion.
    return m_IsInitialized && resolution > 0 && resolution < V_SPHERE_RESOLUTION_TOTAL;
}

uint32_t V_SphereGeometry::GetNumVertices(V_SPHERE_RESOLUTION resolution)
{
    return HasGeometry(resolution) ? kVertexCounts[resolution] : 0;
}

uint32_t V_SphereGeometry::GetNumIndices(V_SPHERE_RESOLUTION resolution)
{
    return HasGeometry(resolution) ? kIndexCounts[resolution] : 0;
}

const V_Vector* V_SphereGeometry::GetVertices(V_SPHERE_RESOLUTION resolution)
{
    return HasGeometry(resolution) ? s_Levels[resolution].vertices.data() : nullptr;
}

const uint16_t* V_SphereGeometry::GetIndices(V_SPHERE_RESOLUTION resolution)
{
    return HasGeometry(resolution) ? s_Levels[resolution].indices.data() : nullptr;
}

const float* V_SphereGeometry::GetUs(V_SPHERE_RESOLUTION resolution)
{
    return HasGeometry(resolution) ? s_Levels[resolution].us.data() : nullptr;
}

const float* V_SphereGeometry::GetVs(V_SPHERE_RESOLUTION resolution)
{
    return HasGeometry(resolution) ? s_Levels[resolution].vs.data() : nullptr;
}
