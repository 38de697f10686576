// The level-of-detail mesh of a patch: a binary triangle tree over the patch, split to the minimum depth
// everywhere and further, to the maximum depth, where the eye is near; written as plain triangles into the layer's
// locked shared buffer.

#include "V_HyperTerrain/V_HyperTerrain2.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Standard/math/V_Color.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <cmath>

namespace
{
struct MeshDepths
{
    int32_t size;
    uint32_t maxDepth;
    uint32_t minDepth;
};
// Each row is patch size, maximum depth, minimum depth. The maximum must stay above the minimum,
// since InitMeshDepths divides by their difference.
constexpr MeshDepths kMeshDepths[] = {{2, 6, 2},   {3, 7, 3},   {4, 8, 3},   {5, 9, 4},    {8, 10, 4},
                                      {10, 11, 5}, {14, 12, 5}, {18, 13, 6}, {32, 14, 8}, {46, 15, 9}};
// Where the terrain's specular alpha reaches this, the terrain is lit and the mesh shows the animated heights.
constexpr uint32_t kLitSpecular = 0x50000000u;
constexpr float kLayerTextureScale = 0.015625f;
constexpr float kHeightTextureScale = 6.6666665f;
} // namespace

struct V_HyperTerrain2::MeshPoint
{
    // The height is kept with the position, so child triangles reuse their parent's corners and
    // only the new midpoint needs a height lookup.
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

void V_HyperTerrain2::InitMeshDepths()
{
    // A size that is not in the table leaves both depths as they were.
    for (const MeshDepths& depths : kMeshDepths)
        if (depths.size == m_Size)
        {
            m_MaxDepth = depths.maxDepth;
            m_MinDepth = depths.minDepth;
        }
    V_FreeArray(m_pSplitDistances);
    if (m_MaxDepth == 0)
        return;
    m_pSplitDistances = V_NewArray<float>(m_MaxDepth, V_THIS_FILE, __LINE__);
    // Split distances shrink evenly with depth down to 35. Size 2 has depths 2 to 6, so step is 25
    // and entries 2 to 5 become 110, 85, 60 and 35. Entries below m_MinDepth are not set, as
    // TessellateNode splits there without reading them.
    const float step = 100.0f / static_cast<float>(m_MaxDepth - m_MinDepth);
    float running = 100.0f;
    for (uint32_t i = m_MinDepth; i < m_MaxDepth; ++i)
    {
        running -= step;
        m_pSplitDistances[i] = running + 35.0f;
    }
}

float V_HyperTerrain2::GetMeshHeight(float x, float y)
{
    V_Color specular;
    if (m_pTerrain)
        m_pTerrain->GetSpecularColorAt(x, y, specular);
    // Alpha is the top byte of the packed colour, so comparing the whole value compares alpha
    // first and the lower bytes cannot change the outcome.
    return specular.GetPacked() < kLitSpecular ? GetCurrentHeight(x, y) : SyncCurrentHeight(x, y);
}

void V_HyperTerrain2::Tessellate()
{
    m_NumTriangles = 0;
    if (!m_pLayer)
        return;
    // The layer's count still covers only the patches before this one: after 100 triangles this
    // patch starts at vertex 300. Its own triangles are added at the end, so patches have to be
    // tessellated one after another.
    m_FirstVertex = 3 * m_pLayer->GetNumTriangles();
    m_pWriteVertex = nullptr;
    V_Vector eye;
    V_Vector target;
    V_Vector up;
    V_Rasterizer::GetViewMatrixParameters(eye, target, up);
    const auto corner = [this](float x, float y) { return MeshPoint{x, y, GetMeshHeight(x, y)}; };
    const MeshPoint c0 = corner(m_X, m_Y);
    const MeshPoint c1 = corner(m_X + m_Width, m_Y);
    const MeshPoint c2 = corner(m_X, m_Y + m_Depth);
    const MeshPoint c3 = corner(m_X + m_Width, m_Y + m_Depth);
    // The two halves share the diagonal from c0 to c3, passed as the a and c of both, so they
    // split at the same midpoint.
    TessellateNode(0, c0, c1, c3, true, eye);
    TessellateNode(0, c3, c2, c0, true, eye);
    m_pLayer->AddMeshTriangles(m_NumTriangles);
}

void V_HyperTerrain2::TessellateNode(uint32_t depth, const MeshPoint& a, const MeshPoint& b, const MeshPoint& c,
                                     bool culling, const V_Vector& eye)
{
    // The right angle is at b, and m halves the longest side from a to c. Each child takes one
    // short side as its longest and m as its right angle. Two triangles sharing a longest side
    // test the same m and so decide alike.
    const float mx = (a.x + c.x) * 0.5f;
    const float my = (a.y + c.y) * 0.5f;
    const MeshPoint m{mx, my, GetMeshHeight(mx, my)};
    const auto distanceSq = [](const MeshPoint& p, float x, float y, float z)
    { return (p.x - x) * (p.x - x) + (p.y - y) * (p.y - y) + (p.z - z) * (p.z - z); };
    if (culling)
    {
        // The sphere around m reaches the farthest corner. Once it is fully in view, the triangles
        // below are no longer tested.
        const float radiusSq = std::max({distanceSq(a, m.x, m.y, m.z), distanceSq(b, m.x, m.y, m.z),
                                         distanceSq(c, m.x, m.y, m.z)});
        bool isFullyInside = false;
        if (!V_Rasterizer::TestSphere(V_Vector(m.x, m.y, m.z), std::sqrt(radiusSq), isFullyInside))
            return;
        if (isFullyInside)
            culling = false;
    }
    bool split = depth < m_MinDepth;
    if (!split && depth < m_MaxDepth && m_pSplitDistances)
    {
        const float splitDistance = m_pSplitDistances[depth];
        // Both sides are squared, which saves the root; m_LODScale therefore acts on the squared
        // distance, and a scale of 4 doubles the split distance.
        split = distanceSq(m, eye.x, eye.y, eye.z) < splitDistance * splitDistance * m_pLayer->m_LODScale;
    }
    if (split)
    {
        TessellateNode(depth + 1, a, m, b, culling, eye);
        TessellateNode(depth + 1, b, m, c, culling, eye);
        return;
    }
    V_HyperTerrain2MeshVertex* pVertices = m_pLayer->ReserveMeshVertices(3);
    // With the buffer full the triangle is dropped and not counted, so m_NumTriangles matches what
    // was written.
    if (!pVertices)
        return;
    V_Color specular;
    // Read once at the midpoint, so the specular colour is the same across the triangle; only
    // alpha varies by vertex.
    if (m_pTerrain)
        m_pTerrain->GetSpecularColorAt(m.x, m.y, specular);
    WriteMeshVertex(pVertices[0], a, specular.GetPacked());
    WriteMeshVertex(pVertices[1], b, specular.GetPacked());
    WriteMeshVertex(pVertices[2], c, specular.GetPacked());
    m_pWriteVertex = pVertices + 3;
    ++m_NumTriangles;
}

void V_HyperTerrain2::WriteMeshVertex(V_HyperTerrain2MeshVertex& vertex, const MeshPoint& point,
                                      uint32_t specular) const
{
    V_Vector normal;
    GetCurrentNormal(point.x, point.y, normal);
    const int32_t index = GetVertexIndex(point.x, point.y);
    const V_HyperTerrain2Vertex& patchVertex = index >= 0 ? m_pVertexHeightBuffer[index] : VertexAt(point.x, point.y);
    V_Color alpha;
    if (m_pTerrain)
        m_pTerrain->GetInterpolatedSpecularAlpha(point.x, point.y, alpha);
    vertex.x = point.x;
    vertex.y = point.y;
    vertex.z = point.z;
    vertex.nx = normal.x;
    vertex.ny = normal.y;
    vertex.nz = normal.z;
    vertex.diffuse = patchVertex.m_Color;
    // Colour from the triangle, alpha from the vertex: 0x20112233 with 0x80445566 gives
    // 0x80112233.
    vertex.specular = (specular & 0x00FFFFFFu) | (alpha.GetPacked() & 0xFF000000u);
    vertex.u0 = point.x * V_HYPER_TERRAIN_GRID_STEP;
    vertex.v0 = point.y * V_HYPER_TERRAIN_GRID_STEP;
    vertex.u1 = point.x * kLayerTextureScale;
    vertex.v1 = -(point.y * kLayerTextureScale);
    // Without pixel shaders the third set is not read; it is written as zeros rather than left undefined.
    const bool hasShaders = V_Rasterizer::IsPixelShaderVersionSupported(1.1f);
    // The height above the terrain becomes a texture coordinate, which reaches 1 at about 0.15
    // units.
    vertex.u2 = hasShaders ? (point.z - patchVertex.m_TerrainHeight) * kHeightTextureScale : 0.0f;
    vertex.v2 = 0.0f;
}
