/*
 * Keeps a square patch of height vertices over the terrain, each with the ground height beside a
 * target, an animated and a current surface height. Create or Load resets the object and fills the
 * grid. Edits such as AdjustTargetHeight then move the target, Update walks the animated height
 * towards it, and SyncCurrentHeight copies the animated height into the current one. Raising a
 * target above the ground sets m_IsVisible, without which Draw does nothing. Draw also needs the
 * owning layer, for its material, and takes the triangles from the manager's vertex buffer.
 */
#include "V_HyperTerrain/V_HyperTerrain2.h"

#include "V_HyperTerrain/V_HyperTerrain2Layer.h"
#include "V_HyperTerrain/V_HyperTerrain2Manager.h"
#include "V_Rasterizer/V_Rasterizer.h"
#include "V_Rasterizer/materials/V_MaterialManager.h"
#include "V_Rasterizer/materials/V_ShaderEffectManager.h"
#include "V_Rasterizer/textures/V_TextureManager.h"
#include "V_Standard/geometry/V_Geometry.h"
#include "V_Standard/math/V_Matrix.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Standard/system/V_MemoryManager.h"
#include "V_Terrain/V_Terrain.h"

#include <algorithm>
#include <vector>

namespace
{
// Height a vertex moves in one accepted Update: a target 0.1 away is reached after 25 of them.
constexpr float kAnimationStep = 0.004f;
constexpr float kBoundsHalfHeight = 2.0f;
} // namespace

V_HyperTerrain2::V_HyperTerrain2()
{
    m_Extent.Set(0.0f, 0.0f, 0.0f);
}

V_HyperTerrain2::~V_HyperTerrain2()
{
    Reset();
}

// The order matters: InitVertices needs the position and the vertex counts, and ComputeBounds
// averages the target heights InitVertices wrote.
bool V_HyperTerrain2::Create(V_HyperTerrain2Layer* pLayer, V_Terrain* pTerrain, float x0, float y0, int32_t size,
                             float initialHeightOffset, int32_t type, uint32_t updateInterval, uint32_t textureID)
{
    Reset();
    m_pLayer = pLayer;
    m_pTerrain = pTerrain;
    m_Width = m_Depth = static_cast<float>(size);
    m_X = x0;
    m_Y = y0;
    m_Size = size;
    m_Rect.Set(x0, y0 + m_Depth, x0 + m_Width, y0);
    // Eight cells per unit of size, plus the closing vertex: a size of 2 gives 17 vertices along
    // an edge and 289 in all.
    m_NumVertsAcross = m_NumVertsDeep = static_cast<uint32_t>(size) * 8 + 1;
    m_NumVerts = m_NumVertsAcross * m_NumVertsDeep;
    InitVertices(initialHeightOffset);
    ComputeBounds();
    SetTexture(textureID);
    m_Type = type;
    m_UpdateInterval = updateInterval;
    ComputeNormalZ();
    InitMeshDepths();
    return true;
}

bool V_HyperTerrain2::Load(V_File& file, V_HyperTerrain2Layer* pLayer, V_Terrain* pTerrain)
{
    Reset();
    m_pLayer = pLayer;
    m_pTerrain = pTerrain;
    // A failed read may have filled some members already, so the object is reset again and holds
    // no half-loaded patch.
    if (!Read(file))
    {
        Reset();
        return false;
    }
    InitMeshDepths();
    ComputeNormalZ();
    return true;
}

// Reads m_Center and m_Size, so both must be set first. The qualified calls go straight to
// V_BaseObject, past any override.
void V_HyperTerrain2::PlaceInSort()
{
    V_BaseObject::SetPosition(m_Center);
    V_BaseObject::SetScale(V_Vector(1.0f, 1.0f, 1.0f));
    V_BaseObject::SetSecondScale(V_Vector(1.0f, 1.0f, 1.0f));
    // The margin of 0.1 makes the box slightly larger than the patch: a size of 4 gives 2.1 in
    // each direction, height included, whatever the vertex heights are.
    const float half = static_cast<float>(m_Size) * 0.5f + 0.1f;
    SetExtent(V_Vector(half, half, half));
}

// Only forgets the sort handle and does not take the object out of the layer's sort. An object
// that is still sorted has to be removed before this, while m_pLayer is set, because
// RemoveFromSortAt finds the sort through the layer.
void V_HyperTerrain2::Reset()
{
    m_pLayer = nullptr;
    m_pTerrain = nullptr;
    m_X = m_Y = m_Width = m_Depth = 0.0f;
    m_Center.Set(0.0f, 0.0f, 0.0f);
    m_CenterW = 0.0f;
    m_Radius = 0.0f;
    m_NumVertsAcross = m_NumVertsDeep = m_NumVerts = 0;
    V_FreeArray(m_pVertexHeightBuffer);
    m_TextureID = V_HYPER_TERRAIN_NO_TEXTURE;
    m_FirstVertex = m_NumTriangles = 0;
    m_pWriteVertex = nullptr;
    if (m_hTexture != V_INVALID_HANDLE)
        V_TextureManager::ReleaseTexture(m_hTexture);
    m_hTexture = V_INVALID_HANDLE;
    m_Type = -1;
    m_Reserved = m_NormalZ = 0.0f;
    m_LastUpdateTime = 0;
    m_IsVisible = false;
    m_MaxDepth = m_MinDepth = 0;
    V_FreeArray(m_pSplitDistances);
    m_SortID = V_OBJECT_SORT_INVALID_HANDLE;
}

// ---- The layer's sort --------------------------------------------------------------------------------------------

bool V_HyperTerrain2::AddToSort(V_ObjectSort* pSort, uint32_t id)
{
    V_ASSERT_MSG(pSort, u"pSort");
    if (!pSort)
        return false;
    // The handle is kept because RemoveFromSort uses it to tell whether there is anything to
    // remove; an invalid one means the sort did not take the object.
    m_SortID = pSort->AddObject(id, this);
    return m_SortID != V_OBJECT_SORT_INVALID_HANDLE;
}

void V_HyperTerrain2::RemoveFromSortAt(uint32_t index)
{
    V_ASSERT_MSG(index == 0, u"sortIndex <= 0");
    if (m_pLayer)
        RemoveFromSort(&m_pLayer->GetObjectSort());
}

// Can be called twice: the first call invalidates the handle, and the second then skips
// RemoveObject. A null sort still clears the handle.
void V_HyperTerrain2::RemoveFromSort(V_ObjectSort* pSort)
{
    V_ASSERT_MSG(pSort, u"pSort");
    if (pSort && m_SortID != V_OBJECT_SORT_INVALID_HANDLE)
        pSort->RemoveObject(this);
    m_SortID = V_OBJECT_SORT_INVALID_HANDLE;
}

uint16_t V_HyperTerrain2::GetSortHandleAt(uint32_t) const
{
    return m_SortID;
}

uint16_t V_HyperTerrain2::GetSortHandle(const V_ObjectSort*) const
{
    return m_SortID;
}

// A patch belongs to one sort, its layer's, which is why the handle getters ignore their argument
// and index 0 is the one valid sort index.
uint32_t V_HyperTerrain2::GetNumSorts() const
{
    return 1;
}

V_ObjectSort* V_HyperTerrain2::GetSortAt(uint32_t index) const
{
    V_ASSERT_MSG(index == 0, u"sortIndex <= 0");
    return m_pLayer ? &m_pLayer->GetObjectSort() : nullptr;
}

// ---- Shape and placement -----------------------------------------------------------------------------------------

void V_HyperTerrain2::InitVertices(float offset)
{
    V_FreeArray(m_pVertexHeightBuffer);
    m_pVertexHeightBuffer = V_NewArray<V_HyperTerrain2Vertex>(m_NumVerts, V_THIS_FILE, __LINE__);
    V_ASSERT_MSG(m_pVertexHeightBuffer, u"m_pVertexHeightBuffer");
    if (!m_pVertexHeightBuffer)
        return;
    for (uint32_t r = 0; r < m_NumVertsDeep; ++r)
        for (uint32_t c = 0; c < m_NumVertsAcross; ++c)
        {
            V_HyperTerrain2Vertex& vertex = m_pVertexHeightBuffer[r * m_NumVertsAcross + c];
            const float h = m_pTerrain ? m_pTerrain->GetHeightAt(m_X + static_cast<float>(c) * V_HYPER_TERRAIN_GRID_STEP,
                                                                 m_Y + static_cast<float>(r) * V_HYPER_TERRAIN_GRID_STEP)
                                       : 0.0f;
            // All three surface heights start equal, so Update has nothing to animate: ground 3.0
            // with an offset of 0.5 gives 3.5 in each.
            vertex.m_TargetHeight = vertex.m_AnimatedHeight = vertex.m_CurrentHeight = h + offset;
            vertex.m_TerrainHeight = h;
            vertex.m_Color = 0xFFFFFFFFu;
        }
}

// Works from target heights, so the bounds describe where the surface is heading, not where the
// animation stands. The height edits below do not refresh them; UpdateBounds does.
void V_HyperTerrain2::ComputeBounds()
{
    if (!m_pVertexHeightBuffer || m_NumVerts == 0)
        return;
    std::vector<V_Vector> points(m_NumVerts);
    V_Vector sum(0.0f, 0.0f, 0.0f);
    for (uint32_t r = 0; r < m_NumVertsDeep; ++r)
        for (uint32_t c = 0; c < m_NumVertsAcross; ++c)
        {
            const uint32_t i = r * m_NumVertsAcross + c;
            points[i].Set(m_X + static_cast<float>(c) * V_HYPER_TERRAIN_GRID_STEP,
                          m_Y + static_cast<float>(r) * V_HYPER_TERRAIN_GRID_STEP,
                          m_pVertexHeightBuffer[i].m_TargetHeight);
            sum += points[i];
        }
    const float inverse = 1.0f / static_cast<float>(m_NumVerts);
    // The centre is the mean of all vertices, so its height follows the surface, while x and y
    // fall in the middle of the evenly spaced grid.
    m_Center.Set(sum.x * inverse, sum.y * inverse, sum.z * inverse);
    m_Radius = V_Geometry::GetBoundingRadiusWithHeight(m_Center, points.data(), m_NumVerts, kBoundsHalfHeight);
}

void V_HyperTerrain2::UpdateBounds()
{
    ComputeBounds();
    SetPosition(m_Center);
}

void V_HyperTerrain2::MoveTo(float x0, float y0)
{
    m_X = x0;
    m_Y = y0;
    // The larger y goes second and the smaller last, as Contains expects: a patch of size 4 at
    // (10, 20) is stored as 10, 24, 14, 20.
    m_Rect.Set(x0, y0 + m_Depth, x0 + m_Width, y0);
    UpdateBounds();
    RebaseOnTerrain();
}

// Changes the ground reference alone and leaves the surface where it is, so the height above
// ground changes: with a target of 3.5, ground rising from 2 to 3 cuts the offset from 1.5 to 0.5.
// RebaseOnTerrain keeps the offset instead.
void V_HyperTerrain2::RefreshTerrainHeights()
{
    if (!m_pTerrain || !m_pVertexHeightBuffer)
        return;
    for (uint32_t r = 0; r < m_NumVertsDeep; ++r)
        for (uint32_t c = 0; c < m_NumVertsAcross; ++c)
            m_pVertexHeightBuffer[r * m_NumVertsAcross + c].m_TerrainHeight =
                m_pTerrain->GetHeightAt(m_X + static_cast<float>(c) * V_HYPER_TERRAIN_GRID_STEP,
                                        m_Y + static_cast<float>(r) * V_HYPER_TERRAIN_GRID_STEP);
}

void V_HyperTerrain2::RebaseOnTerrain()
{
    if (!m_pTerrain || !m_pVertexHeightBuffer)
        return;
    for (uint32_t r = 0; r < m_NumVertsDeep; ++r)
        for (uint32_t c = 0; c < m_NumVertsAcross; ++c)
        {
            V_HyperTerrain2Vertex& vertex = m_pVertexHeightBuffer[r * m_NumVertsAcross + c];
            const float h = m_pTerrain->GetHeightAt(m_X + static_cast<float>(c) * V_HYPER_TERRAIN_GRID_STEP,
                                                    m_Y + static_cast<float>(r) * V_HYPER_TERRAIN_GRID_STEP);
            // The old offset has to be taken before m_TerrainHeight is overwritten. With ground 2
            // and target 3.5, new ground at 5 gives 6.5.
            const float e = h + (vertex.m_TargetHeight - vertex.m_TerrainHeight);
            vertex.m_TerrainHeight = h;
            // Setting all three ends any animation in progress, so the surface does not glide to
            // its new place.
            vertex.m_TargetHeight = vertex.m_AnimatedHeight = vertex.m_CurrentHeight = e;
        }
}

// Replaces every individual height by one uniform offset, measured from the stored ground heights;
// the terrain is not sampled again.
void V_HyperTerrain2::ConstrainHeights(float offset)
{
    for (uint32_t i = 0; m_pVertexHeightBuffer && i < m_NumVerts; ++i)
    {
        V_HyperTerrain2Vertex& vertex = m_pVertexHeightBuffer[i];
        vertex.m_TargetHeight = vertex.m_AnimatedHeight = vertex.m_CurrentHeight = vertex.m_TerrainHeight + offset;
    }
}

void V_HyperTerrain2::SetTexture(uint32_t textureID)
{
    // Reset puts m_TextureID back to V_HYPER_TERRAIN_NO_TEXTURE, so Create's first real ID passes
    // this test. Asking for V_HYPER_TERRAIN_NO_TEXTURE straight after a reset loads nothing and
    // leaves the handle invalid.
    if (textureID == m_TextureID)
        return;
    m_hTexture = V_TextureManager::LoadTexture(textureID);
    V_ASSERT_MSG(m_hTexture != V_INVALID_HANDLE, u"m_hTexture != V_INVALID_HANDLE");
    m_TextureID = textureID;
}

void V_HyperTerrain2::SetTexturePan(float u, float v)
{
    m_TexturePanU = u;
    m_TexturePanV = v;
}

// Computes the z part GetNormal puts beside its height differences; a larger value flattens the
// shading. Any square terrain gives 0.75, and one 128 tiles across and 64 deep gives (1/512 +
// 1/1024) * 96 * 4 = 1.125. Without a terrain the value stays as it was.
void V_HyperTerrain2::ComputeNormalZ()
{
    if (!m_pTerrain)
        return;
    const float across = static_cast<float>(m_pTerrain->GetNumTilesAcross());
    const float deep = static_cast<float>(m_pTerrain->GetNumTilesDeep());
    m_NormalZ = (1.0f / (8.0f * deep) + 1.0f / (8.0f * across)) * (across * 0.75f) * 4.0f;
}

// ---- Vertices at a point -----------------------------------------------------------------------------------------

int32_t V_HyperTerrain2::GetVertexIndex(float x, float y, uint32_t& column, uint32_t& row) const
{
    const float dx = x - m_X;
    const float dy = y - m_Y;
    // The negated comparisons also reject NaN. The extra grid step keeps a point exactly on the
    // far edge, where dx equals m_Width, because the last column and row of vertices lie there.
    if (!(dx >= 0.0f) || !(dy >= 0.0f) || dx >= m_Width + V_HYPER_TERRAIN_GRID_STEP ||
        dy >= m_Depth + V_HYPER_TERRAIN_GRID_STEP)
        return -1;
    // Truncation picks the vertex at the low corner of the cell, not the nearest one. Both outputs
    // are written before the range check, so they mean something only when the result is not -1.
    column = static_cast<uint32_t>(V_HYPER_TERRAIN_CELLS_PER_UNIT * dx);
    row = static_cast<uint32_t>(V_HYPER_TERRAIN_CELLS_PER_UNIT * dy);
    // A width that is not the vertex grid's (a record that lies) must not index past the buffer.
    if (column >= m_NumVertsAcross || row >= m_NumVertsDeep)
        return -1;
    return static_cast<int32_t>(row * m_NumVertsAcross + column);
}

int32_t V_HyperTerrain2::GetVertexIndex(float x, float y) const
{
    uint32_t column = 0;
    uint32_t row = 0;
    return GetVertexIndex(x, y, column, row);
}

// The readers' callers check Contains first; the index is still clamped into the grid, so a point on the far edge
// of a patch whose extent is not a whole number of cells cannot read past the buffer.
const V_HyperTerrain2Vertex& V_HyperTerrain2::VertexAt(float x, float y) const
{
    static const V_HyperTerrain2Vertex kNone;
    if (!m_pVertexHeightBuffer || m_NumVerts == 0)
        return kNone;
    const float dx = V_HYPER_TERRAIN_CELLS_PER_UNIT * (x - m_X);
    const float dy = V_HYPER_TERRAIN_CELLS_PER_UNIT * (y - m_Y);
    // Capping at 1.0e6 comes before the cast because converting a float too large for uint32_t is
    // undefined. Negative and NaN distances fail the test and give column 0.
    const uint32_t column = dx > 0.0f ? std::min(static_cast<uint32_t>(std::min(dx, 1.0e6f)), m_NumVertsAcross - 1) : 0;
    const uint32_t row = dy > 0.0f ? std::min(static_cast<uint32_t>(std::min(dy, 1.0e6f)), m_NumVertsDeep - 1) : 0;
    return m_pVertexHeightBuffer[row * m_NumVertsAcross + column];
}

// All four edges count as inside, so a point on the border between two adjoining patches belongs
// to both.
bool V_HyperTerrain2::Contains(float x, float y) const
{
    return m_Rect.x0 <= x && x <= m_Rect.x1 && m_Rect.y1 <= y && y <= m_Rect.y0;
}

// Compares targets, so a vertex still rising already counts, and one exactly level with the ground
// does not.
bool V_HyperTerrain2::HasRaisedVertex() const
{
    for (uint32_t i = 0; m_pVertexHeightBuffer && i < m_NumVerts; ++i)
        if (m_pVertexHeightBuffer[i].m_TargetHeight > m_pVertexHeightBuffer[i].m_TerrainHeight)
            return true;
    return false;
}

bool V_HyperTerrain2::IsInView() const
{
    V_Frustum frustum;
    V_Rasterizer::GetViewFrustum(frustum);
    return frustum.IntersectsSphere(m_Center, m_Radius);
}

// ---- Per-vertex edits --------------------------------------------------------------------------------------------

void V_HyperTerrain2::MarkRaised(const V_HyperTerrain2Vertex& vertex)
{
    if (vertex.m_TargetHeight > vertex.m_TerrainHeight)
        m_IsVisible = true;
}

void V_HyperTerrain2::SetVertexColor(float x, float y, uint32_t color)
{
    if (V_HyperTerrain2Vertex* pVertex = VertexForEdit(x, y))
        pVertex->m_Color = color;
}

// Moves only the animated height; the target stays, so later Updates draw the vertex back towards
// it. A result under the ground is put 0.1 below it.
void V_HyperTerrain2::AdjustAnimatedHeight(float x, float y, float delta)
{
    V_HyperTerrain2Vertex* pVertex = VertexForEdit(x, y);
    if (!pVertex)
        return;
    pVertex->m_AnimatedHeight += delta;
    if (pVertex->m_AnimatedHeight < pVertex->m_TerrainHeight)
        pVertex->m_AnimatedHeight = pVertex->m_TerrainHeight - 0.1f;
}

// Unlike VertexAt, a point off the grid gives null instead of the nearest border vertex, so an
// edit beside the patch changes nothing.
V_HyperTerrain2Vertex* V_HyperTerrain2::VertexForEdit(float x, float y)
{
    const int32_t i = GetVertexIndex(x, y);
    return i >= 0 ? &m_pVertexHeightBuffer[i] : nullptr;
}

// A target under the ground stays just below it; edits that show at once move the animated and current heights too.
void V_HyperTerrain2::SetTarget(V_HyperTerrain2Vertex& vertex, float target, float belowGround, bool showAtOnce)
{
    // With ground at 5.0 and belowGround 0.1, a target of 4.2 becomes 4.9: repeated lowering
    // cannot sink the vertex further, and a later rise starts close to the surface.
    vertex.m_TargetHeight = target < vertex.m_TerrainHeight ? vertex.m_TerrainHeight - belowGround : target;
    if (showAtOnce)
        vertex.m_AnimatedHeight = vertex.m_CurrentHeight = vertex.m_TargetHeight;
    MarkRaised(vertex);
}

void V_HyperTerrain2::SetHeight(float x, float y, float height)
{
    if (V_HyperTerrain2Vertex* pVertex = VertexForEdit(x, y))
        SetTarget(*pVertex, height, 0.001f, true);
}

// Leaves the animated height behind for Update to catch up, where AdjustHeight jumps at once. Both
// add to the target, so a movement still under way is not lost: target 3 and animated 2 with a
// delta of 0.5 aim for 3.5.
void V_HyperTerrain2::AdjustTargetHeight(float x, float y, float delta)
{
    if (V_HyperTerrain2Vertex* pVertex = VertexForEdit(x, y))
        SetTarget(*pVertex, pVertex->m_TargetHeight + delta, 0.1f, false);
}

void V_HyperTerrain2::AdjustHeight(float x, float y, float delta)
{
    if (V_HyperTerrain2Vertex* pVertex = VertexForEdit(x, y))
        SetTarget(*pVertex, pVertex->m_TargetHeight + delta, 0.001f, true);
}

// ---- Value readers -----------------------------------------------------------------------------------------------

float V_HyperTerrain2::GetTargetHeight(float x, float y) const
{
    return VertexAt(x, y).m_TargetHeight;
}

// Never reports less than the ground, whereas GetTargetHeight returns the raw value, which may lie
// just below it.
float V_HyperTerrain2::GetHeight(float x, float y) const
{
    const V_HyperTerrain2Vertex& vertex = VertexAt(x, y);
    return std::max(vertex.m_TargetHeight, vertex.m_TerrainHeight);
}

float V_HyperTerrain2::GetAnimatedHeight(float x, float y) const
{
    const V_HyperTerrain2Vertex& vertex = VertexAt(x, y);
    return std::max(vertex.m_AnimatedHeight, vertex.m_TerrainHeight);
}

float V_HyperTerrain2::GetCurrentHeight(float x, float y) const
{
    const V_HyperTerrain2Vertex& vertex = VertexAt(x, y);
    // The floor lies slightly under the ground, so a lowered vertex stays beneath the terrain
    // without being reported far down.
    const float floor = vertex.m_TerrainHeight - 0.01f;
    return vertex.m_CurrentHeight >= floor ? vertex.m_CurrentHeight : floor;
}

float V_HyperTerrain2::SyncCurrentHeight(float x, float y)
{
    V_HyperTerrain2Vertex& vertex = const_cast<V_HyperTerrain2Vertex&>(VertexAt(x, y));
    // Without a buffer VertexAt returned its shared constant, which the assignment below would
    // modify, so the method leaves first.
    if (!m_pVertexHeightBuffer)
        return vertex.m_AnimatedHeight;
    vertex.m_CurrentHeight = vertex.m_AnimatedHeight;
    // The floor limits only the returned value; the stored current height keeps the unclamped
    // animated one.
    const float floor = vertex.m_TerrainHeight - 0.01f;
    return vertex.m_AnimatedHeight >= floor ? vertex.m_AnimatedHeight : floor;
}

float V_HyperTerrain2::GetTerrainHeight(float x, float y) const
{
    return VertexAt(x, y).m_TerrainHeight;
}

uint32_t V_HyperTerrain2::GetVertexColor(float x, float y) const
{
    return VertexAt(x, y).m_Color;
}

void V_HyperTerrain2::GetNormal(float x, float y, bool animated, V_Vector& normal) const
{
    if (!m_pVertexHeightBuffer || m_NumVerts == 0)
    {
        normal.Set(0.0f, 0.0f, 1.0f);
        return;
    }
    const V_HyperTerrain2Vertex& centre = VertexAt(x, y);
    // VertexAt returns a reference into the buffer, so the pointer difference recovers the index,
    // and from it the column and row.
    const uint32_t index = static_cast<uint32_t>(&centre - m_pVertexHeightBuffer);
    const uint32_t c = index % m_NumVertsAcross;
    const uint32_t r = index / m_NumVertsAcross;
    // At a border the missing neighbour is replaced by the vertex itself, so the slope there spans
    // one cell instead of two.
    const uint32_t left = c == 0 ? c : c - 1;
    const uint32_t right = c + 1 < m_NumVertsAcross ? c + 1 : c;
    const uint32_t below = r == 0 ? r : r - 1;
    const uint32_t above = r + 1 < m_NumVertsDeep ? r + 1 : r;
    const auto height = [&](uint32_t column, uint32_t row)
    {
        const V_HyperTerrain2Vertex& vertex = m_pVertexHeightBuffer[row * m_NumVertsAcross + column];
        return animated ? vertex.m_AnimatedHeight : vertex.m_CurrentHeight;
    };
    // Left minus right and below minus above tilt the normal away from the rising side; on level
    // ground both are 0 and it points straight up.
    normal.Set(height(left, r) - height(right, r), height(c, below) - height(c, above), m_NormalZ);
    normal.NormalizeFast();
}

void V_HyperTerrain2::GetCurrentNormal(float x, float y, V_Vector& normal) const
{
    GetNormal(x, y, false, normal);
}

void V_HyperTerrain2::GetAnimatedNormal(float x, float y, V_Vector& normal) const
{
    GetNormal(x, y, true, normal);
}

// ---- Animation and drawing ---------------------------------------------------------------------------------------

void V_HyperTerrain2::MarkLayerDirtyWhenInView()
{
    // A patch outside the view leaves the layer's flag alone, so its animation does not mark the
    // layer.
    if (m_pLayer && IsInView())
        m_pLayer->m_IsDirty = true;
}

void V_HyperTerrain2::Update(uint32_t time)
{
    // With an interval of 50 and the last update at 1000, the next step comes at 1050. A late call
    // still moves one step only, since the time missed is not made up.
    if (time < m_UpdateInterval + m_LastUpdateTime)
        return;
    for (uint32_t i = 0; m_pVertexHeightBuffer && i < m_NumVerts; ++i)
    {
        V_HyperTerrain2Vertex& vertex = m_pVertexHeightBuffer[i];
        // Clamping to the target makes the last, shorter step land exactly on it, so the height
        // does not swing around the target.
        if (vertex.m_AnimatedHeight < vertex.m_TargetHeight)
            vertex.m_AnimatedHeight = std::min(vertex.m_AnimatedHeight + kAnimationStep, vertex.m_TargetHeight);
        else if (vertex.m_AnimatedHeight > vertex.m_TargetHeight)
            vertex.m_AnimatedHeight = std::max(vertex.m_AnimatedHeight - kAnimationStep, vertex.m_TargetHeight);
    }
    MarkLayerDirtyWhenInView();
    m_LastUpdateTime = time;
}

void V_HyperTerrain2::Draw()
{
    if (!m_IsVisible || !m_pLayer)
        return;
    V_Material* pMaterial = V_MaterialManager::GetMaterial(m_pLayer->GetMaterial());
    V_ASSERT_MSG(pMaterial, u"pMaterial");
    if (!pMaterial)
        return;
    // The layer's patches share its material, so every draw puts its own texture and pan on it
    // before SetMaterial.
    pMaterial->SetTexture(0, m_hTexture);
    const DWORD previousCull = V_Rasterizer::SetCullMode(D3DCULL_NONE);
    // The grid positions already include m_X and m_Y, so no further placement is applied. The
    // world matrix stays at identity afterwards; the cull mode and the shader-effect switch are
    // restored.
    V_Matrix identity;
    identity.SetIdentity();
    V_Rasterizer::SetWorldMatrix(identity);
    const HVSHADEREFFECT hEffect = V_HyperTerrain2Manager::GetShaderEffect();
    bool previousEffects = false;
    if (hEffect != V_INVALID_HANDLE)
    {
        previousEffects = V_ShaderEffectManager::EnableShaderEffects(true);
        V_ShaderEffectManager::SetCurrentShaderEffect(hEffect);
    }
    pMaterial->SetTexturePan(0, m_TexturePanU, m_TexturePanV);
    V_Rasterizer::SetMaterial(m_pLayer->GetMaterial());
    // The range lies in a vertex buffer owned by the manager, and Reset empties it, so a patch
    // with no triangles issues no draw call.
    if (m_NumTriangles > 0)
        V_Rasterizer::DrawTriangleList(V_HyperTerrain2Manager::GetVertexBuffer(), m_FirstVertex, m_NumTriangles);
    V_Rasterizer::SetCullMode(previousCull);
    if (hEffect != V_INVALID_HANDLE)
        V_ShaderEffectManager::EnableShaderEffects(previousEffects);
}
