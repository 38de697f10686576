// Grid conversions, height and normal queries and the per-vertex accessors of the terrain.
// The lookups and change notes below are inline: a brush calls the setters once per vertex.
#include "V_Terrain/V_Terrain.h"

#include "V_Standard/math/V_Clamp.h"
#include "V_Standard/system/V_Assert.h"
#include "V_Terrain/V_TerrainGrid.h"

#include <algorithm>
#include <cmath>

// Turns world positions into grid columns and rows, reads heights, normals, colours, flags and
// shadow values from the vertex array, and writes them back. A call given a position converts it
// first and then works on the column and row. Writes to colours, vertex flags and shadow values
// also record the vertex in a change rectangle kept by the terrain. The rectangles gather until
// the Distribute methods copy, clear and hand them to the sub-quad-trees that hold the touched
// vertices. The conversions made by ToColumn and ToRow know nothing of the grid's size, so their
// callers must clamp or refuse what lies outside.
uint32_t V_Terrain::ToColumn(float x) const
{
    return V_TruncateToIndex((x - m_Origin.x) * m_InvGridResolution);
}

uint32_t V_Terrain::ToRow(float y) const
{
    return V_TruncateToIndex((y - m_Origin.y) * m_InvGridResolution);
}


// Looks the vertex up for writing and records the change before the caller writes. An index
// FindVertex does not accept gives null and records nothing, so a caller must test the result.
// Vertices are numbered row by row: with 17 vertices across, index 37 is column 37 % 17 = 3 of row
// 37 / 17 = 2.
inline V_TerrainVertex* V_Terrain::ChangeVertex(uint32_t vertexIndex, VertexChange change)
{
    V_TerrainVertex* pVertex = FindVertex(vertexIndex);
    if (pVertex)
        NoteVertexChanged(vertexIndex % m_NumVertsAcross, vertexIndex / m_NumVertsAcross, change);
    return pVertex;
}

inline V_TerrainVertex* V_Terrain::ChangeVertex(uint32_t tileX, uint32_t tileY, VertexChange change)
{
    V_TerrainVertex* pVertex = FindVertex(tileX, tileY);
    if (pVertex)
        NoteVertexChanged(tileX, tileY, change);
    return pVertex;
}

// Marks the whole grid in the hole and sphere rectangles. The hole rectangle makes
// DistributeVertexChanges declare whole buffers stale, so the colour and vertex rectangles need no
// entry here. The bounds are inclusive, hence the counts less one, and the test keeps a count of 0
// from wrapping round to a huge last column.
void V_Terrain::NoteAllVerticesChanged()
{
    if (m_NumVertsAcross > 0 && m_NumVertsDeep > 0)
    {
        m_ChangedHoles.Add(0, 0, m_NumVertsAcross - 1, m_NumVertsDeep - 1);
        m_StaleSphereVertices.Add(0, 0, m_NumVertsAcross - 1, m_NumVertsDeep - 1);
    }
}

// A sub-quad-tree holds the vertices of its tiles and of their far edge, so a vertex on a border belongs to the
// trees on both sides.
template <typename Visit> void V_Terrain::ForEachSubQuadTreeHolding(const V_TerrainVertexRect& vertices, Visit visit)
{
    // Finds the range of trees by division instead of testing each tree. The low end steps back
    // one vertex before dividing because a border vertex is also the far edge of the tree before
    // it. With 32 tiles per tree, vertex 32 gives (32 - 1) / 32 = 0 and 32 / 32 = 1, so trees 0
    // and 1 are both visited, while vertex 33 gives tree 1 at both ends.
    const uint32_t tilesAcross = m_NumTilesAcrossPerSubQuadTree, tilesDeep = m_NumTilesDeepPerSubQuadTree;
    const uint32_t treesAcross = m_SuperQuadTree.GetNumSubQuadTreesAcross();
    const uint32_t treesDeep = m_SuperQuadTree.GetNumSubQuadTreesDeep();
    if (vertices.IsEmpty() || tilesAcross == 0 || tilesDeep == 0 || treesAcross == 0 || treesDeep == 0)
        return;
    const uint32_t i0 = vertices.x0 == 0 ? 0 : (vertices.x0 - 1) / tilesAcross;
    const uint32_t j0 = vertices.y0 == 0 ? 0 : (vertices.y0 - 1) / tilesDeep;
    // The grid's last vertex column has no tree starting on it, so the high end is limited. With 4
    // trees of 32 tiles, vertex 128 gives 128 / 32 = 4, which is brought down to tree 3.
    const uint32_t i1 = std::min(vertices.x1 / tilesAcross, treesAcross - 1);
    const uint32_t j1 = std::min(vertices.y1 / tilesDeep, treesDeep - 1);
    for (uint32_t j = j0; j <= j1; ++j)
        for (uint32_t i = i0; i <= i1; ++i)
            if (V_TerrainSubQuadTree* pSubQuadTree = m_SuperQuadTree.GetSubQuadTree(i, j))
                visit(*pSubQuadTree);
}

// Empties the three rectangles into the trees. What a tree is told depends on the rectangle: a
// hole change makes its buffers stale as a whole, with no area given, while colour and vertex
// changes pass on the area. The area is not cut to the tree, so a tree can receive a rectangle
// that reaches past its own tiles.
void V_Terrain::DistributeVertexChanges()
{
    for (V_TerrainVertexRect* pChanged : {&m_ChangedVertices, &m_ChangedColors, &m_ChangedHoles})
    {
        // The copy must be taken before the clear, since the trees are told from it. An empty
        // rectangle visits no tree.
        const V_TerrainVertexRect changed = *pChanged;
        pChanged->Clear();
        ForEachSubQuadTreeHolding(changed,
                                  [&](V_TerrainSubQuadTree& subQuadTree)
                                  {
                                      if (pChanged == &m_ChangedHoles)
                                          subQuadTree.NoteBuffersStale();
                                      else if (pChanged == &m_ChangedColors)
                                          subQuadTree.NoteColorsChanged(changed);
                                      else
                                          subQuadTree.NoteVerticesChanged(changed);
                                  });
    }
}

// Does for one rectangle what DistributeVertexChanges does for its three, with the tree's method
// passed in. Because changed is a reference to the terrain's own rectangle, the trees are given
// the copy taken before it is cleared.
void V_Terrain::HandOutChanges(V_TerrainVertexRect& changed,
                               void (V_TerrainSubQuadTree::*note)(const V_TerrainVertexRect&))
{
    const V_TerrainVertexRect handed = changed;
    changed.Clear();
    ForEachSubQuadTreeHolding(handed, [&](V_TerrainSubQuadTree& subQuadTree) { (subQuadTree.*note)(handed); });
}

void V_Terrain::DistributeSphereChanges()
{
    // The spheres are computed from the compact copy.
    SyncVertexShapes();
    // ComputeLeafSpheresOf takes its heights from m_pVertexShapes and not from m_pTerrainVertices,
    // so trees told before the sync could fit their spheres to old heights.
    HandOutChanges(m_StaleSphereVertices, &V_TerrainSubQuadTree::NoteSpheresStale);
}

void V_Terrain::DistributeLookupChanges()
{
    // This rectangle counts tiles, yet it goes through the walk made for vertices, which also
    // takes in the tree before a border. With 32 tiles per tree, a change to tile 32 alone is
    // noted by trees 0 and 1.
    HandOutChanges(m_StaleLookupTiles, &V_TerrainSubQuadTree::NoteLookupsStale);
}

// --- World to grid ----------------------------------------------------------------------------------------------

void V_GetTerrainTileAt(const V_Terrain* pTerrain, float x, float y, uint32_t& tileX, uint32_t& tileY)
{
    // The outputs are zeroed before the null test so that they hold a value on either path. The
    // result is not limited to this terrain's tile counts: a caller that indexes with it must
    // clamp it, as GetShadowValue does.
    V_ASSERT(pTerrain);
    tileX = tileY = 0;
    if (!pTerrain)
        return;
    tileX = V_ClampedTileIndex((x - pTerrain->GetOrigin().x) * pTerrain->GetInvGridResolution());
    tileY = V_ClampedTileIndex((y - pTerrain->GetOrigin().y) * pTerrain->GetInvGridResolution());
}

// Gives the vertex at the low corner of the tile holding the point, not the nearest one, which
// GetClosestVertexIndices finds. The grid must have vertices both ways, because the limits are
// unsigned counts less one.
void V_Terrain::GetVertexIndicesAt(float x, float y, uint32_t& column, uint32_t& row) const
{
    column = std::min(V_ClampedTileIndex((x - m_Origin.x) * m_InvGridResolution), m_NumVertsAcross - 1);
    row = std::min(V_ClampedTileIndex((y - m_Origin.y) * m_InvGridResolution), m_NumVertsDeep - 1);
}

// The index is both stored in the output and returned, with the same value.
uint32_t V_Terrain::GetVertexIndexAt(float x, float y, uint32_t& index) const
{
    uint32_t column = 0, row = 0;
    GetVertexIndicesAt(x, y, column, row);
    index = row * m_NumVertsAcross + column;
    return index;
}

// Limits to the last tile where GetVertexIndicesAt limits to the last vertex, so a point on the
// far edge counts as part of the last tile.
void V_Terrain::GetTileAt(float x, float y, uint32_t& column, uint32_t& row) const
{
    column = std::min(V_ClampedTileIndex((x - m_Origin.x) * m_InvGridResolution), m_NumTilesAcross - 1);
    row = std::min(V_ClampedTileIndex((y - m_Origin.y) * m_InvGridResolution), m_NumTilesDeep - 1);
}

// Adding half a tile before the conversion turns truncation into rounding to the nearest vertex.
// With a resolution of 10 and the origin at 0, x = 14 gives 19 / 10, column 1, and x = 16 gives 21
// / 10, column 2. Points before the origin are moved onto it first. Note that the outputs come
// before the position here, unlike in GetVertexIndicesAt.
void V_Terrain::GetClosestVertexIndices(uint32_t& column, uint32_t& row, float x, float y) const
{
    const float dx = std::max(x - m_Origin.x, 0.0f), dy = std::max(y - m_Origin.y, 0.0f);
    column = std::min(V_ClampedTileIndex((dx + m_GridResolution * 0.5f) * m_InvGridResolution), m_NumVertsAcross - 1);
    row = std::min(V_ClampedTileIndex((dy + m_GridResolution * 0.5f) * m_InvGridResolution), m_NumVertsDeep - 1);
}

void V_Terrain::GetClosestVertexIndex(float x, float y, uint32_t& index) const
{
    uint32_t column = 0, row = 0;
    GetClosestVertexIndices(column, row, x, y);
    index = row * m_NumVertsAcross + column;
}

// Gives the world position of the tile's low corner. A column or row past the grid gives the last
// tile's corner, so the output is written whatever the input.
void V_Terrain::GetTilePosition(uint32_t column, uint32_t row, float& x, float& y) const
{
    column = std::min(column, m_NumTilesAcross - 1);
    row = std::min(row, m_NumTilesDeep - 1);
    x = static_cast<float>(column) * m_GridResolution + m_Origin.x;
    y = static_cast<float>(row) * m_GridResolution + m_Origin.y;
}

// --- Height and normal queries ----------------------------------------------------------------------------------

// The tile's nearer corner decides the triangle: P11's side is the upper-right one, and the diagonal belongs to it.
float V_Terrain::GetHeightAt(float x, float y) const
{
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return 0.0f;
    // The point is pulled onto the grid only to choose the tile and triangle. The plane is then
    // evaluated at the original x and y, so outside the grid the height continues the slope of the
    // border triangle.
    const float dx = std::max(x - m_Origin.x, 0.0f), dy = std::max(y - m_Origin.y, 0.0f);
    // The limit is the tile count itself, not one less, so a point on or past the far edge reads
    // the planes stored with the vertex at that column or row.
    const uint32_t column = std::min(V_ClampedTileIndex(dx * m_InvGridResolution), m_NumTilesAcross);
    const uint32_t row = std::min(V_ClampedTileIndex(dy * m_InvGridResolution), m_NumTilesDeep);
    const float x0 = static_cast<float>(column) * m_GridResolution, y0 = static_cast<float>(row) * m_GridResolution;
    const float ax = dx - x0, ay = dy - y0;
    const float bx = dx - (x0 + m_GridResolution), by = dy - (y0 + m_GridResolution);
    const V_TerrainVertex& vertex = VertexAt(column, row);
    // Compares squared distances to the tile's low corner (a) and high corner (b). In a tile from
    // 0 to 10, the point (7, 4) has 49 + 16 = 65 to the low corner and 9 + 36 = 45 to the high
    // one, so the upper-right plane is used. At (5, 5) both are 50, and the equality gives the
    // diagonal to the same plane.
    const V_Plane& plane = bx * bx + by * by <= ax * ax + ay * ay ? vertex.m_UpperRightPlane : vertex.m_LowerLeftPlane;
    return plane.GetZ(x, y);
}

// Finds the tile with the same clamping as GetHeightAt, so a point outside the grid still gets a
// normal. Without vertices the output keeps its old value.
void V_Terrain::GetNormalAt(float x, float y, V_Vector& normal) const
{
    V_ASSERT(m_pTerrainVertices);
    if (!m_pTerrainVertices)
        return;
    const float dx = std::max(x - m_Origin.x, 0.0f), dy = std::max(y - m_Origin.y, 0.0f);
    const uint32_t column = std::min(V_ClampedTileIndex(dx * m_InvGridResolution), m_NumTilesAcross);
    const uint32_t row = std::min(V_ClampedTileIndex(dy * m_InvGridResolution), m_NumTilesDeep);
    const float fx = std::fmod(x, m_GridResolution), fy = std::fmod(y, m_GridResolution);
    const V_TerrainVertex& vertex = VertexAt(column, row);
    normal = fx + fy < m_GridResolution ? vertex.m_LowerLeftPlane.m_Normal : vertex.m_UpperRightPlane.m_Normal;
}

// Refuses a point outside the grid instead of clamping it: the height is then 0 and the normal is
// left as it was. Since 0 can also be a real height, the return value alone does not tell the two
// apart.
float V_Terrain::GetHeightAndNormalAt(float x, float y, V_Vector& normal) const
{
    V_ASSERT(m_pTerrainVertices);
    const uint32_t column = ToColumn(x), row = ToRow(y);
    if (!m_pTerrainVertices || column > m_NumTilesAcross || row > m_NumTilesDeep)
        return 0.0f;
    const float fx = std::fmod(x, m_GridResolution), fy = std::fmod(y, m_GridResolution);
    const V_TerrainVertex& vertex = VertexAt(column, row);
    const V_Plane& plane = fx + fy < m_GridResolution ? vertex.m_LowerLeftPlane : vertex.m_UpperRightPlane;
    normal = plane.m_Normal;
    return plane.GetZ(x, y);
}

// The position is truncated, not rounded, so this reads the low corner of the tile. With a
// resolution of 10 and the origin at 0, x = 19 reads column 1, although column 2 is nearer.
float V_Terrain::GetNearestVertexHeight(float x, float y) const
{
    return GetVertexHeight(ToColumn(x), ToRow(y));
}

// Stored heights are relative to the terrain's origin, so m_Origin.z is added to give a world
// height. A missing vertex gives a plain 0, without the origin.
float V_Terrain::GetVertexHeight(uint32_t vertIndex) const
{
    const V_TerrainVertex* pVertex = FindVertex(vertIndex);
    return pVertex ? pVertex->m_Height + m_Origin.z : 0.0f;
}

float V_Terrain::GetVertexHeight(uint32_t tileX, uint32_t tileY) const
{
    const V_TerrainVertex* pVertex = FindVertex(tileX, tileY);
    return pVertex ? pVertex->m_Height + m_Origin.z : 0.0f;
}

void V_Terrain::GetVertexPosition(uint32_t vertexIndex, V_Vector& position) const
{
    if (FindVertex(vertexIndex))
        GetVertexPosition(vertexIndex % m_NumVertsAcross, vertexIndex / m_NumVertsAcross, position);
}

// Only the height is stored per vertex; x and y are worked out from the column and row. If there
// is no such vertex the output is untouched, so a caller needing a defined result must set it
// beforehand.
void V_Terrain::GetVertexPosition(uint32_t tileX, uint32_t tileY, V_Vector& position) const
{
    if (const V_TerrainVertex* pVertex = FindVertex(tileX, tileY))
        position.Set(static_cast<float>(tileX) * m_GridResolution + m_Origin.x,
                     static_cast<float>(tileY) * m_GridResolution + m_Origin.y, pVertex->m_Height + m_Origin.z);
}

void V_Terrain::GetVertexPositionAt(float x, float y, V_Vector& position) const
{
    GetVertexPosition(ToColumn(x), ToRow(y), position);
}

void V_Terrain::GetVertexNormal(uint32_t vertIndex, V_Vector& normal) const
{
    if (const V_TerrainVertex* pVertex = FindVertex(vertIndex))
        normal = pVertex->m_Normal;
}

// Clamps to the last tile, not the last vertex, and so differs from the index overload on the far
// edge: with 16 tiles and 17 vertices across, tileX 16 reads the normal of vertex column 15.
void V_Terrain::GetVertexNormal(uint32_t tileX, uint32_t tileY, V_Vector& normal) const
{
    tileX = std::min(tileX, m_NumTilesAcross - 1);
    tileY = std::min(tileY, m_NumTilesDeep - 1);
    GetVertexNormal(tileY * m_NumVertsAcross + tileX, normal);
}

void V_Terrain::GetVertexNormalAt(float x, float y, V_Vector& normal) const
{
    GetVertexNormal(ToColumn(x), ToRow(y), normal);
}

void V_Terrain::GetUpperRightTriangleNormal(uint32_t tileX, uint32_t tileY, V_Vector& normal) const
{
    V_ASSERT(tileX < m_NumTilesAcross);
    V_ASSERT(tileY < m_NumTilesDeep);
    V_ASSERT(m_pTerrainVertices);
    if (m_pTerrainVertices && tileX < m_NumTilesAcross && tileY < m_NumTilesDeep)
        normal = VertexAt(tileX, tileY).m_UpperRightPlane.m_Normal;
}

void V_Terrain::GetLowerLeftTriangleNormal(uint32_t tileX, uint32_t tileY, V_Vector& normal) const
{
    V_ASSERT(tileX < m_NumTilesAcross);
    V_ASSERT(tileY < m_NumTilesDeep);
    V_ASSERT(m_pTerrainVertices);
    if (m_pTerrainVertices && tileX < m_NumTilesAcross && tileY < m_NumTilesDeep)
        normal = VertexAt(tileX, tileY).m_LowerLeftPlane.m_Normal;
}

// Blends the alphas of the tile's four corner vertices and changes only the alpha of the colour
// passed in. Because the corners at tileX + 1 and tileY + 1 are read, the last vertex column and
// row are refused, leaving the colour untouched.
void V_Terrain::GetInterpolatedSpecularAlpha(float x, float y, V_Color& color) const
{
    const uint32_t tileX = ToColumn(x), tileY = ToRow(y);
    V_ASSERT(m_pTerrainVertices);
    V_ASSERT(tileX < m_NumVertsAcross - 1);
    V_ASSERT(tileY < m_NumVertsDeep - 1);
    if (!m_pTerrainVertices || tileX >= m_NumVertsAcross - 1 || tileY >= m_NumVertsDeep - 1)
        return;
    const float fx = (x - m_Origin.x) * m_InvGridResolution - static_cast<float>(tileX);
    const float fy = (y - m_Origin.y) * m_InvGridResolution - static_cast<float>(tileY);
    const auto alpha = [&](uint32_t column, uint32_t row)
    { return static_cast<float>(VertexAt(column, row).m_SpecularColor.GetAlpha()); };
    const float a00 = alpha(tileX, tileY), a10 = alpha(tileX + 1, tileY);
    const float a01 = alpha(tileX, tileY + 1), a11 = alpha(tileX + 1, tileY + 1);
    // Blends along y on both sides, then along x between them. With a00 = 0, a10 = 100, a01 = 100,
    // a11 = 200, fx = 0.5 and fy = 0.25, left is 25, right is 125 and the result is 75.
    const float left = a00 + fy * (a01 - a00), right = a10 + fy * (a11 - a10);
    const uint32_t value = V_TruncateToIndex(left + fx * (right - left));
    color.SetAlpha(static_cast<uint8_t>(value & 0xFF));
}

// --- Per-vertex accessors ---------------------------------------------------------------------------------------

void V_Terrain::SetVertexHeightAt(float x, float y, float height)
{
    SetVertexHeight(ToColumn(x), ToRow(y), height);
}

// Like the other colour getters, leaves the output alone when the vertex does not exist.
void V_Terrain::GetDiffuseColor(uint32_t vertexIndex, V_Color& color) const
{
    if (const V_TerrainVertex* pVertex = FindVertex(vertexIndex))
        color = pVertex->m_DiffuseColor;
}

void V_Terrain::GetDiffuseColor(uint32_t tileX, uint32_t tileY, V_Color& color) const
{
    if (const V_TerrainVertex* pVertex = FindVertex(tileX, tileY))
        color = pVertex->m_DiffuseColor;
}

void V_Terrain::GetDiffuseColorAt(float x, float y, V_Color& color) const
{
    GetDiffuseColor(ToColumn(x), ToRow(y), color);
}

// The colour setters note a colour change, which reaches the trees as an area through
// NoteColorsChanged instead of making their whole buffers stale.
void V_Terrain::SetDiffuseColor(uint32_t vertexIndex, const V_Color& color)
{
    if (V_TerrainVertex* pVertex = ChangeVertex(vertexIndex, VertexChange::Colors))
        pVertex->m_DiffuseColor = color;
}

void V_Terrain::SetDiffuseColor(uint32_t tileX, uint32_t tileY, const V_Color& color)
{
    if (V_TerrainVertex* pVertex = ChangeVertex(tileX, tileY, VertexChange::Colors))
        pVertex->m_DiffuseColor = color;
}

void V_Terrain::SetDiffuseColorAt(float x, float y, const V_Color& color)
{
    SetDiffuseColor(ToColumn(x), ToRow(y), color);
}

// A missing vertex gives 0, the same answer as a fully transparent one.
float V_Terrain::GetDiffuseAlpha(uint32_t vertexIndex) const
{
    const V_TerrainVertex* pVertex = FindVertex(vertexIndex);
    return pVertex ? pVertex->m_DiffuseColor.GetAlphaFloat() : 0.0f;
}

float V_Terrain::GetDiffuseAlpha(uint32_t tileX, uint32_t tileY) const
{
    const V_TerrainVertex* pVertex = FindVertex(tileX, tileY);
    return pVertex ? pVertex->m_DiffuseColor.GetAlphaFloat() : 0.0f;
}

float V_Terrain::GetDiffuseAlphaAt(float x, float y) const
{
    return GetDiffuseAlpha(ToColumn(x), ToRow(y));
}

void V_Terrain::SetDiffuseAlpha(uint32_t vertexIndex, float alpha)
{
    if (V_TerrainVertex* pVertex = ChangeVertex(vertexIndex, VertexChange::Colors))
        pVertex->m_DiffuseColor.SetAlpha(alpha);
}

void V_Terrain::SetDiffuseAlpha(uint32_t tileX, uint32_t tileY, float alpha)
{
    if (V_TerrainVertex* pVertex = ChangeVertex(tileX, tileY, VertexChange::Colors))
        pVertex->m_DiffuseColor.SetAlpha(alpha);
}

void V_Terrain::SetDiffuseAlphaAt(float x, float y, float alpha)
{
    SetDiffuseAlpha(ToColumn(x), ToRow(y), alpha);
}

void V_Terrain::GetSpecularColor(uint32_t vertexIndex, V_Color& color) const
{
    if (const V_TerrainVertex* pVertex = FindVertex(vertexIndex))
        color = pVertex->m_SpecularColor;
}

void V_Terrain::GetSpecularColor(uint32_t tileX, uint32_t tileY, V_Color& color) const
{
    if (const V_TerrainVertex* pVertex = FindVertex(tileX, tileY))
        color = pVertex->m_SpecularColor;
}

void V_Terrain::GetSpecularColorAt(float x, float y, V_Color& color) const
{
    GetSpecularColor(ToColumn(x), ToRow(y), color);
}

// Checked like the other colour setters: an index past the grid writes nothing.
void V_Terrain::SetSpecularColor(uint32_t vertexIndex, const V_Color& color)
{
    if (V_TerrainVertex* pVertex = ChangeVertex(vertexIndex, VertexChange::Colors))
        pVertex->m_SpecularColor = color;
}

void V_Terrain::SetSpecularColor(uint32_t tileX, uint32_t tileY, const V_Color& color)
{
    if (V_TerrainVertex* pVertex = ChangeVertex(tileX, tileY, VertexChange::Colors))
        pVertex->m_SpecularColor = color;
}

void V_Terrain::SetSpecularColorAt(float x, float y, const V_Color& color)
{
    SetSpecularColor(ToColumn(x), ToRow(y), color);
}

// Replaces the whole flag word, including the shadow bits that StoreShadowValue keeps there. The
// change is noted as a hole change, so the trees holding the vertex rebuild from stale buffers and
// not just from new colours.
void V_Terrain::SetVertexFlags(uint32_t tileX, uint32_t tileY, uint32_t flags)
{
    if (V_TerrainVertex* pVertex = ChangeVertex(tileX, tileY, VertexChange::Holes))
        pVertex->m_Flags = flags;
}

void V_Terrain::SetVertexFlagsAt(float x, float y, uint32_t flags)
{
    SetVertexFlags(ToColumn(x), ToRow(y), flags);
}

// Returns the application flags of the vertex at the low corner of the point's tile, not a vertex
// or its index; 0 when there is none.
uint32_t V_Terrain::GetNearestVertex(float x, float y) const
{
    const V_TerrainVertex* pVertex = FindVertex(ToColumn(x), ToRow(y));
    return pVertex ? pVertex->m_ApplicationFlags : 0;
}

// Uses FindVertex and not ChangeVertex, so writing these flags marks nothing stale in the trees.
void V_Terrain::SetApplicationFlags(uint32_t tileX, uint32_t tileY, uint32_t flags)
{
    if (V_TerrainVertex* pVertex = FindVertex(tileX, tileY))
        pVertex->m_ApplicationFlags = flags;
}

void V_Terrain::SetApplicationFlagsAt(float x, float y, uint32_t flags)
{
    SetApplicationFlags(ToColumn(x), ToRow(y), flags);
}

// Takes a column and row, although elsewhere the At methods take a world position.
uint32_t V_Terrain::GetVertexAppFlagsAt(uint32_t tileX, uint32_t tileY) const
{
    const V_TerrainVertex* pVertex = FindVertex(tileX, tileY);
    return pVertex ? pVertex->m_ApplicationFlags : 0;
}

uint32_t V_Terrain::GetVertexAppFlags(uint32_t vertexIndex) const
{
    const V_TerrainVertex* pVertex = FindVertex(vertexIndex);
    return pVertex ? pVertex->m_ApplicationFlags : 0;
}

// The caller may write any field through this pointer, so a hole change is noted in advance. The
// note covers only the next distribution: for a write after that, fetch the pointer again, or the
// trees will not hear of it.
V_TerrainVertex* V_Terrain::GetVertex(uint32_t vertexIndex)
{
    return ChangeVertex(vertexIndex, VertexChange::Holes);
}

// Copies shape, colours, normals, planes and both flag words as given. Nothing is recomputed, so
// the source's normal and planes must already suit the target's place and neighbours.
void V_Terrain::SetVertex(uint32_t vertexIndex, const V_TerrainVertex* pVertex)
{
    V_ASSERT(pVertex);
    V_TerrainVertex* pTarget = ChangeVertex(vertexIndex, VertexChange::Holes);
    if (!pVertex || !pTarget)
        return;
    pTarget->m_Height = pVertex->m_Height;
    pTarget->m_DiffuseColor = pVertex->m_DiffuseColor;
    pTarget->m_SpecularColor = pVertex->m_SpecularColor;
    pTarget->m_Normal = pVertex->m_Normal;
    pTarget->m_UpperRightPlane = pVertex->m_UpperRightPlane;
    pTarget->m_LowerLeftPlane = pVertex->m_LowerLeftPlane;
    pTarget->m_Flags = pVertex->m_Flags;
    pTarget->m_ApplicationFlags = pVertex->m_ApplicationFlags;
}

// --- Shadow values ----------------------------------------------------------------------------------------------

float V_Terrain::GetShadowValue(uint32_t tileX, uint32_t tileY) const
{
    // Must come before VertexAt, which is used here in place of the checked FindVertex.
    // Coordinates past the grid are clamped to the last tile, while the overload taking an index
    // answers 0 for a missing vertex.
    if (!m_pTerrainVertices)
        return 0.0f;
    tileX = std::min(tileX, m_NumTilesAcross - 1);
    tileY = std::min(tileY, m_NumTilesDeep - 1);
    return static_cast<float>(VertexAt(tileX, tileY).GetShadowValue());
}

// A point before the origin clamps to the first tile, as the other queries do, not to the far edge.
float V_Terrain::GetShadowValueAt(float x, float y) const
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(this, x, y, tileX, tileY);
    return GetShadowValue(tileX, tileY);
}

float V_Terrain::GetShadowValue(uint32_t vertIndex) const
{
    const V_TerrainVertex* pVertex = FindVertex(vertIndex);
    return pVertex ? static_cast<float>(pVertex->GetShadowValue()) : 0.0f;
}

namespace
{
// Writes the shadow bits of the flag word and keeps the others. The value is clamped before the
// cast because converting a negative float to an unsigned integer is undefined; the fraction is
// dropped, so 3.9 is stored as 3. The old bits are cleared first, since OR-ing 5 over an old 2
// would leave 7.
void StoreShadowValue(V_TerrainVertex& vertex, float value)
{
    const uint32_t shadow = static_cast<uint32_t>(V_Clamp(value, 0.0f, static_cast<float>(V_TERRAIN_MAX_SHADOW_VALUE)));
    vertex.m_Flags = (vertex.m_Flags & ~V_TERRAIN_SHADOW_MASK) | (shadow << V_TERRAIN_SHADOW_SHIFT);
}
} // namespace

void V_Terrain::SetShadowValue(uint32_t tileX, uint32_t tileY, float value)
{
    if (!m_pTerrainVertices)
        return;
    tileX = std::min(tileX, m_NumTilesAcross - 1);
    tileY = std::min(tileY, m_NumTilesDeep - 1);
    StoreShadowValue(VertexAt(tileX, tileY), value);
    // VertexAt records nothing, so the change is noted by hand, at the clamped coordinates.
    // Although the value lives in m_Flags, it is noted as a colour change, not a hole change.
    NoteVertexChanged(tileX, tileY, VertexChange::Colors);
}

void V_Terrain::SetShadowValueAt(float x, float y, float value)
{
    uint32_t tileX = 0, tileY = 0;
    V_GetTerrainTileAt(this, x, y, tileX, tileY);
    SetShadowValue(tileX, tileY, value);
}

// An index outside the grid writes nothing, whereas the tile overload would clamp and write to the
// last tile.
void V_Terrain::SetShadowValue(uint32_t vertIndex, float value)
{
    if (V_TerrainVertex* pVertex = ChangeVertex(vertIndex, VertexChange::Colors))
        StoreShadowValue(*pVertex, value);
}

// Notes the whole grid once instead of each vertex in turn, which makes every tree's buffers
// stale. The other flag bits survive the mask, and the pointer test in the loop condition ends it
// at once when there are no vertices.
void V_Terrain::ClearShadowValues()
{
    NoteAllVerticesChanged();
    for (uint32_t i = 0; m_pTerrainVertices && i < m_NumVertsAcross * m_NumVertsDeep; ++i)
        m_pTerrainVertices[i].m_Flags &= ~V_TERRAIN_SHADOW_MASK;
}
